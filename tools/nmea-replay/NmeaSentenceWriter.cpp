/*
 * Builds NMEA 0183 text: GGA and RMC sentences from a time and a position, the "$body*hh" checksum
 * framing, tag blocks, and existing sentences restamped with a new time. Positions go through
 * degreesMinutes, which gives ddmm.mmmm or dddmm.mmmm followed by a hemisphere letter. Every
 * sentence produced here, and the tag block, passes through withChecksum; restamped also uses it
 * after rewriting fields.
 */
#include "NmeaSentenceWriter.h"

#include <cmath>
#include <QStringList>

namespace {

QString degreesMinutes(double value, int degreeDigits)
{
    // The hemisphere letter carries the sign, so the sign is dropped here: -33.5 with 2 digits
    // gives 33 degrees and 30 minutes, "3330.0000", then ",S".
    const double magnitude = std::fabs(value);
    const int degrees = static_cast<int>(magnitude);
    const double minutes = (magnitude - degrees) * 60.0;
    // Minutes are zero-padded to 7 characters with 4 decimals, so 5.25 becomes "05.2500".
    return QStringLiteral("%1%2")
        .arg(degrees, degreeDigits, 10, QLatin1Char('0'))
        .arg(minutes, 7, 'f', 4, QLatin1Char('0'));
}

QString timeField(const QDateTime& utc)
{
    // Keeps only the first nine characters, "HHmmss.zz", which truncates the time to hundredths:
    // 12:34:56.789 becomes "123456.78".
    return utc.toString(QStringLiteral("HHmmss.zzz")).left(9);
}

} // namespace

QString NmeaSentenceWriter::latitudeField(double latitude)
{
    return degreesMinutes(latitude, 2) +
           (latitude < 0 ? QStringLiteral(",S") : QStringLiteral(",N"));
}

QString NmeaSentenceWriter::longitudeField(double longitude)
{
    return degreesMinutes(longitude, 3) +
           (longitude < 0 ? QStringLiteral(",W") : QStringLiteral(",E"));
}

QString NmeaSentenceWriter::withChecksum(const QString& body)
{
    // The checksum is the XOR of the low byte of each body character. A body of "A" gives 0x41 and
    // the sentence "$A*41".
    uint sum = 0;
    for (const QChar c : body) {
        sum ^= c.unicode() & 0xFF;
    }
    return QStringLiteral("$%1*%2").arg(
        body, QStringLiteral("%1").arg(sum, 2, 16, QLatin1Char('0')).toUpper());
}

QString NmeaSentenceWriter::gga(const QString& talker, const QDateTime& utc, double latitude,
                                double longitude)
{
    // Fixed GGA fields: fix quality 1, 09 satellites, HDOP 0.9, altitude 12.0 M, geoid separation
    // 8.5 M, and empty DGPS fields.
    return withChecksum(
        QStringLiteral("%1GGA,%2,%3,%4,1,09,0.9,12.0,M,8.5,M,,")
            .arg(talker, timeField(utc), latitudeField(latitude), longitudeField(longitude)));
}

QString NmeaSentenceWriter::rmc(const QString& talker, const QDateTime& utc, double latitude,
                                double longitude, double knots, double course)
{
    // RMC fields: status A, speed and course to one decimal, the date as ddMMyy, an empty magnetic
    // variation, and mode A.
    return withChecksum(
        QStringLiteral("%1RMC,%2,A,%3,%4,%5,%6,%7,,,A")
            .arg(talker, timeField(utc), latitudeField(latitude), longitudeField(longitude))
            .arg(knots, 0, 'f', 1)
            .arg(course, 0, 'f', 1)
            .arg(utc.toString(QStringLiteral("ddMMyy"))));
}

QString NmeaSentenceWriter::withTagBlock(const QString& line, const QString& source,
                                         const QDateTime& utc)
{
    // The tag block gets a checksum over its parameters just like a sentence. The "$" is then
    // dropped and the block is wrapped in backslashes: "\s:X,c:1700000000*hh\" followed by the
    // line.
    const QString parameters = QStringLiteral("s:%1,c:%2").arg(source).arg(utc.toSecsSinceEpoch());
    const QString block = withChecksum(parameters).mid(1); // without the "$"
    return QLatin1Char('\\') + block + QLatin1Char('\\') + line;
}

QString NmeaSentenceWriter::restamped(const QString& sentence, const QDateTime& utc)
{
    if (!sentence.startsWith(QLatin1Char('$'))) {
        return sentence;
    }
    const qsizetype star = sentence.indexOf(QLatin1Char('*'));
    // Takes the fields between "$" and "*", or up to the end when there is no "*". The old
    // checksum is thrown away and computed again below.
    QStringList fields = sentence.mid(1, star < 0 ? -1 : star - 1).split(QLatin1Char(','));
    if (fields.size() < 2) {
        return sentence;
    }
    // A non-empty second field is taken to be the time and is replaced. An empty one stays empty.
    if (!fields.at(1).isEmpty()) {
        fields[1] = timeField(utc);
    }
    // The RMC date is field 9 when the address field is counted as 0.
    if (fields.at(0).endsWith(QLatin1String("RMC")) && fields.size() > 9 &&
        !fields.at(9).isEmpty()) {
        fields[9] = utc.toString(QStringLiteral("ddMMyy"));
    }
    return withChecksum(fields.join(QLatin1Char(',')));
}
