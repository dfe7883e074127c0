#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>

// What the replay plays: batches of sentences, one batch per second of the
// receiver's time, taken from a log file or made up as a synthetic cruise.
class ReplayScript
{
public:
    // Reads a log (sentences, "!" sentences such as AIS, lines with tag blocks); they are
    // grouped by their time field. Returns false when
    // the file cannot be read or holds no sentence.
    bool loadLog(const QString& path, QString* error);

    // A ship steaming at `knots` on `course` from the start position, one GGA and one
    // RMC per second. Talker "GP", "GN", or "mixed" (GP and GN by alternate minutes).
    void makeCruise(const QDateTime& startUtc, int seconds, const QString& talker,
                    double latitude = 57.15, double longitude = -170.25, double knots = 10.0,
                    double course = 45.0);

    int size() const { return static_cast<int>(m_batches.size()); }
    const QStringList& batch(int index) const { return m_batches.at(index); }

private:
    QList<QStringList> m_batches;
};
