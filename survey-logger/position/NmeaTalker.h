#pragma once

#include <QString>
#include <QStringList>

// The talkers of satellite receivers whose sentences give the ship's position: GPS (GP),
// several systems combined (GN), GLONASS (GL), Galileo (GA), BeiDou (GB, BD), QZSS (GQ)
// and NavIC (GI). Their GGA and RMC sentences all decode alike.
class NmeaTalker
{
public:
    static const QStringList& gnssTalkers();
    // "GGA" for "$GLGGA,..."; empty for a sentence of any other talker, an encapsulated
    // ("!") sentence or text that is no sentence.
    static QString gnssSentenceType(const QString& sentence);
};
