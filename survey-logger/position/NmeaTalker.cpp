#include "NmeaTalker.h"

const QStringList& NmeaTalker::gnssTalkers()
{
    static const QStringList talkers = {
        QStringLiteral("GP"), QStringLiteral("GN"), QStringLiteral("GL"), QStringLiteral("GA"),
        QStringLiteral("GB"), QStringLiteral("BD"), QStringLiteral("GQ"), QStringLiteral("GI")};
    return talkers;
}

QString NmeaTalker::gnssSentenceType(const QString& sentence)
{
    // "$" + two letters of the talker + three of the sentence, then a comma or the end.
    if (sentence.size() < 6 || !sentence.startsWith(QLatin1Char('$')) ||
        (sentence.size() > 6 && sentence.at(6) != QLatin1Char(','))) {
        return QString();
    }
    return gnssTalkers().contains(sentence.mid(1, 2)) ? sentence.mid(3, 3) : QString();
}
