#pragma once

#include <QList>
#include <QString>

// The ship's track as lines for GIS: one line per day, transect and effort state, its
// vertices the fixes in time order. A line is cut into parts where the track leaves it
// (another transect or effort state came between), where two of its fixes lie further
// apart in time than the gap bound (a gap is not a leg) and where it crosses 180 degrees
// (two parts ending at +180 and -180, never a line across the globe).
class TrackLines
{
public:
    struct Vertex
    {
        qint64 utc = 0;
        double latitude = 0;
        double longitude = 0;
        // The fix's quality where it is known (negative: not known).
        int satellites = -1;
        double hdop = -1;
        qint64 fixAge = -1; // seconds, at the stamp
    };
    using Part = QList<Vertex>;
    struct Line
    {
        QString date; // the local date the rows carry
        QString transect;
        bool onEffort = false;
        QList<Part> parts;
        int fixes = 0;
    };

    explicit TrackLines(qint64 gapSeconds);

    // The next fix in time order.
    void addFix(const QString& date, const QString& transect, bool onEffort, const Vertex& fix);
    // The lines in the order their first fix came; parts of one fix are left out.
    QList<Line> lines() const;

    // A part as drawn: cut where it crosses 180 degrees, longitudes in [-180, 180].
    static QList<Part> splitAtAntimeridian(const Part& part);

private:
    qint64 m_gapSeconds;
    QList<Line> m_lines;
    int m_current = -1; // the line the last fix went to
    qint64 m_lastUtc = 0;
};
