/*
 * Builds the batches the player sends, one per second of data. loadLog groups the lines of a log
 * by the hhmmss of their time field. makeCruise makes up a straight track with one GGA and one RMC
 * per second. Each load replaces the earlier batches, except that loadLog keeps them when the file
 * cannot be opened.
 */
#include "ReplayScript.h"

#include "NmeaSentenceWriter.h"

#include <cmath>
#include <QFile>
#include <QTextStream>

namespace {

QString timeOf(const QString& line)
{
    // The sentence after any tag blocks ("\\...*hh\\").
    const QString sentence = line.startsWith(QLatin1Char('\\'))
                                 ? line.mid(line.lastIndexOf(QLatin1Char('\\')) + 1)
                                 : line;
    // Returns the first six characters of the second field, hhmmss for timed sentences, or an
    // empty string when the line has no comma.
    const QStringList fields = sentence.split(QLatin1Char(','));
    return fields.size() > 1 ? fields.at(1).left(6) : QString();
}

} // namespace

bool ReplayScript::loadLog(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    m_batches.clear();
    QTextStream in(&file);
    QString currentTime;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Sentences, AIS and other encapsulated sentences, and lines with tag blocks.
        if (!line.startsWith(QLatin1Char('$')) && !line.startsWith(QLatin1Char('!')) &&
            !line.startsWith(QLatin1Char('\\'))) {
            continue;
        }
        const QString time = timeOf(line);
        // A time counts only when it has six characters starting with a digit. The "1" of an AIS
        // "!" line is therefore untimed.
        const bool timed = time.size() == 6 && time.at(0).isDigit();
        // A new batch starts at the first line and whenever a timed line changes the second.
        // Untimed lines join the current batch, and timed lines that come after leading untimed
        // lines join the first batch.
        if (m_batches.isEmpty() || (timed && time != currentTime && !currentTime.isEmpty())) {
            m_batches.append(QStringList());
        }
        if (timed) {
            currentTime = time;
        }
        m_batches.last() << line;
    }
    // Fails when no line started with "$", "!" or "\".
    if (m_batches.isEmpty()) {
        *error = QStringLiteral("no NMEA sentences in ") + path;
        return false;
    }
    return true;
}

void ReplayScript::makeCruise(const QDateTime& startUtc, int seconds, const QString& talker,
                              double latitude, double longitude, double knots, double course)
{
    m_batches.clear();
    const double radians = course * M_PI / 180.0;
    // One nautical mile is one minute of arc, so 10 knots is 10/216000, about 4.63e-5 degrees per
    // second.
    const double degreesPerSecond = knots / 3600.0 / 60.0; // one minute of arc per nautical mile
    for (int i = 0; i < seconds; ++i) {
        // The milliseconds are dropped so that every batch falls on a whole second: 12:00:00.750
        // gives 12:00:00, 12:00:01, and so on.
        const QDateTime utc = startUtc.addMSecs(-startUtc.time().msec()).addSecs(i);
        // "mixed" switches the talker each minute: GP for seconds 0–59, GN for 60–119, and so on.
        const QString id = talker == QLatin1String("mixed")
                               ? ((i / 60) % 2 == 0 ? QStringLiteral("GP") : QStringLiteral("GN"))
                               : talker;
        const double lat = latitude + std::cos(radians) * degreesPerSecond * i;
        // The eastward part is divided by the cosine of the latitude because a degree of longitude
        // shrinks toward the poles.
        const double lon =
            longitude + std::sin(radians) * degreesPerSecond * i / std::cos(lat * M_PI / 180.0);
        m_batches.append({NmeaSentenceWriter::gga(id, utc, lat, lon),
                          NmeaSentenceWriter::rmc(id, utc, lat, lon, knots, course)});
    }
}
