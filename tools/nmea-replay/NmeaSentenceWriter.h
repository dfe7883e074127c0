#pragma once

#include <QDateTime>
#include <QString>

// Writes GGA and RMC sentences with their checksums.
class NmeaSentenceWriter
{
public:
    static QString gga(const QString& talker, const QDateTime& utc, double latitude,
                       double longitude);
    static QString rmc(const QString& talker, const QDateTime& utc, double latitude,
                       double longitude, double knots, double course);
    // "$" + body + "*hh".
    static QString withChecksum(const QString& body);
    // The sentence with its time field (and the RMC date) replaced, checksum renewed.
    // Only "$" sentences are restamped; others (AIS's "!" sentences) come back unchanged.
    static QString restamped(const QString& sentence, const QDateTime& utc);
    // The line with an NMEA 0183 version 4 tag block before it, as on a ship's network:
    // "\s:SOURCE,c:seconds since 1970*hh\".
    static QString withTagBlock(const QString& line, const QString& source, const QDateTime& utc);

private:
    static QString latitudeField(double latitude);
    static QString longitudeField(double longitude);
};
