#pragma once

#include "LocationHandler.h"

#include <QDateTime>
#include <QString>

// Decoding of the NMEA 0183 position sentences GGA and RMC of the satellite receivers'
// talkers (NmeaTalker) into location records, with the fix's quality where the sentence
// reports it (GGA: quality indicator, satellites used, HDOP; GSA: fix mode, PDOP, HDOP,
// VDOP). A record is invalid when no trustworthy position can be made of the sentence:
// too few fields, a checksum that does not match, a receiver reporting no fix, or a
// position of exactly zero.

// True for a GGA or RMC sentence of a satellite receiver's talker ("$GPGGA,", "$GLRMC,", ...).
bool isNmeaPositionSentence(const QString& text);

// True for a GSA sentence of any talker ("$GPGSA", "$GNGSA", ...): the receiver's fix
// mode and dilutions of precision, decoded into a record without a position.
bool isNmeaPrecisionSentence(const QString& text);

// True when the sentence carries no "*hh" checksum, or one that matches its content.
bool nmeaChecksumMatches(const QString& text);

LocationHandler::Location parseNmeaSentence(const QString& text);
LocationHandler::Location parseNmeaSentence(const QString& text, const QDateTime& nowUtc);

// The moment of an NMEA time of day ("hhmmss" with optional fraction) on the UTC
// date of the clock, taken from the neighbouring day when that is within 12 hours
// of the clock; 0 (after a warning) when the field is no time of day.
qint64 nmeaTimeToEpoch(const QString& field);
qint64 nmeaTimeToEpoch(const QString& field, const QDateTime& nowUtc);
