#include "NmeaDecoder.h"

#include "NmeaTalker.h"

#include <cmath>
#include <optional>
#include <QDebug>
#include <QStringList>
#include <QTime>

namespace {

constexpr qint64 halfDay = 12 * 60 * 60;
constexpr qint64 oneDay = 24 * 60 * 60;

// Degrees of an NMEA "ddmm.mmmm" (or "dddmm.mmmm") field with its hemisphere letter;
// nothing for what no receiver can mean: not a number, negative, minutes of 60 or more,
// beyond 90 (180) degrees, or a hemisphere other than N/S (E/W).
std::optional<double> degreesFromNmea(const QString& field, const QString& hemisphere,
                                      bool latitude)
{
    bool ok = false;
    const double value = field.toDouble(&ok);
    const QLatin1String positive(latitude ? "N" : "E");
    const QLatin1String negative(latitude ? "S" : "W");
    if (!ok || !std::isfinite(value) || value < 0 ||
        (hemisphere != positive && hemisphere != negative)) {
        return std::nullopt;
    }
    const double degrees = std::trunc(value / 100.0);
    const double minutes = value - degrees * 100.0;
    const double result = degrees + minutes / 60.0;
    if (minutes >= 60.0 || result > (latitude ? 90.0 : 180.0)) {
        return std::nullopt;
    }
    return hemisphere == negative ? -result : result;
}

// Knots of an RMC speed field: 0 when empty, missing (-999) when not a finite number.
float speedFromNmea(const QString& field)
{
    if (field.isEmpty()) {
        return 0.0f;
    }
    bool ok = false;
    const float speed = field.toFloat(&ok);
    return ok && std::isfinite(speed) && speed >= 0 ? speed : -999.0f;
}

// The sentence without its "*hh" suffix.
QString sentenceBody(const QString& text)
{
    const qsizetype star = text.indexOf(QLatin1Char('*'));
    return star < 0 ? text : text.left(star);
}

// A whole number field; -1 when empty or not a whole number of zero or more.
int countFromNmea(const QString& field)
{
    bool ok = false;
    const int value = field.toInt(&ok);
    return ok && value >= 0 ? value : -1;
}

// A dilution of precision; -1 when empty, not a finite number or not above zero (receivers
// without a fix send 0 or 99.99 as placeholders: 99.99 is kept, it says "useless").
double dilutionFromNmea(const QString& field)
{
    bool ok = false;
    const double value = field.toDouble(&ok);
    return ok && std::isfinite(value) && value > 0 ? value : -1.0;
}

// The quality fields of a GGA sentence: indicator, satellites used, HDOP.
void takeGgaQuality(const QStringList& fields, LocationHandler::Location& location)
{
    location.fixQuality = countFromNmea(fields.at(6));
    location.satellites = fields.size() > 7 ? countFromNmea(fields.at(7)) : -1;
    location.hdop = fields.size() > 8 ? dilutionFromNmea(fields.at(8)) : -1.0;
}

// A GSA sentence: "$xxGSA,<A|M>,<mode>,<12 satellite ids>,PDOP,HDOP,VDOP[,system]".
LocationHandler::Location precisionFromGsa(const QString& text)
{
    LocationHandler::Location precision;
    precision.hasPosition = false;
    const QStringList fields = sentenceBody(text).split(QLatin1Char(','));
    if (fields.size() < 18 || !nmeaChecksumMatches(text)) {
        precision.invalid = true;
        return precision;
    }
    const int mode = countFromNmea(fields.at(2));
    precision.fixMode = mode >= 1 && mode <= 3 ? mode : -1;
    precision.pdop = dilutionFromNmea(fields.at(15));
    precision.hdop = dilutionFromNmea(fields.at(16));
    precision.vdop = dilutionFromNmea(fields.at(17));
    return precision;
}

bool reportsNoFix(const QStringList& fields, bool gga)
{
    return gga ? fields.at(6) == QLatin1String("0") : fields.at(2) == QLatin1String("V");
}

} // namespace

bool isNmeaPositionSentence(const QString& text)
{
    const QString type = NmeaTalker::gnssSentenceType(text);
    return type == QLatin1String("GGA") || type == QLatin1String("RMC");
}

bool isNmeaPrecisionSentence(const QString& text)
{
    return text.size() >= 6 && text.startsWith(QLatin1Char('$')) &&
           text.mid(3, 3) == QLatin1String("GSA");
}

bool nmeaChecksumMatches(const QString& text)
{
    const qsizetype star = text.indexOf(QLatin1Char('*'));
    if (star < 0) {
        return true;
    }
    bool isHex = false;
    const QString given = text.mid(star + 1);
    const uint expected = given.toUInt(&isHex, 16);
    if (given.size() != 2 || !isHex) {
        return false;
    }
    const qsizetype start = text.startsWith(QLatin1Char('$')) ? 1 : 0;
    uint sum = 0;
    for (qsizetype i = start; i < star; ++i) {
        sum ^= text.at(i).unicode() & 0xFF;
    }
    return sum == expected;
}

LocationHandler::Location parseNmeaSentence(const QString& text)
{
    return parseNmeaSentence(text, QDateTime::currentDateTimeUtc());
}

LocationHandler::Location parseNmeaSentence(const QString& text, const QDateTime& nowUtc)
{
    if (isNmeaPrecisionSentence(text)) {
        return precisionFromGsa(text);
    }
    LocationHandler::Location location;
    const QStringList fields = sentenceBody(text).split(QLatin1Char(','));
    if (fields.size() < 8 || !nmeaChecksumMatches(text)) {
        location.invalid = true;
        return location;
    }
    location.timestamp = nmeaTimeToEpoch(fields.at(1), nowUtc);

    const bool gga = NmeaTalker::gnssSentenceType(fields.at(0)) == QLatin1String("GGA");
    if (gga) {
        takeGgaQuality(fields, location);
    }
    if (reportsNoFix(fields, gga)) {
        location.invalid = true;
        return location;
    }
    const int first = gga ? 2 : 3; // index of the latitude field
    const std::optional<double> latitude =
        degreesFromNmea(fields.at(first), fields.at(first + 1), true);
    const std::optional<double> longitude =
        degreesFromNmea(fields.at(first + 2), fields.at(first + 3), false);
    if (!latitude || !longitude || *latitude == 0.0 || *longitude == 0.0) {
        location.invalid = true;
        return location;
    }
    location.latitude = *latitude;
    location.longitude = *longitude;
    location.speed = gga ? -999.0f : speedFromNmea(fields.at(7));
    return location;
}

qint64 nmeaTimeToEpoch(const QString& field)
{
    return nmeaTimeToEpoch(field, QDateTime::currentDateTimeUtc());
}

qint64 nmeaTimeToEpoch(const QString& field, const QDateTime& nowUtc)
{
    const QTime time = QTime::fromString(field.left(6), QStringLiteral("HHmmss"));
    if (!time.isValid()) {
        qWarning().noquote() << "Invalid NMEA Date/Time:" << field;
        return 0;
    }
    const qint64 now = nowUtc.toSecsSinceEpoch();
    qint64 moment = QDateTime(nowUtc.date(), time, Qt::UTC).toSecsSinceEpoch();
    // A time of day read across midnight belongs to the neighbouring day.
    if (moment - now > halfDay) {
        moment -= oneDay;
    } else if (now - moment > halfDay) {
        moment += oneDay;
    }
    return moment;
}
