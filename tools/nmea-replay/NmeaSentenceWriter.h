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
    static QString restamped(const QString& sentence, const QDateTime& utc);

private:
    static QString latitudeField(double latitude);
    static QString longitudeField(double longitude);
};
