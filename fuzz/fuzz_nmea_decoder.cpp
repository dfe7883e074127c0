// Each line of the input as a sentence from a GPS receiver: the checks and the decoding
// of GGA and RMC sentences into a fix, against a fixed clock. A valid fix must lie on
// the globe with a time near the clock.
#include "FuzzEnvironment.h"
#include "position/NmeaDecoder.h"

#include <cmath>

namespace {

void decode(const QString& sentence, const QDateTime& now)
{
    isNmeaPositionSentence(sentence);
    nmeaChecksumMatches(sentence);
    const LocationHandler::Location fix = parseNmeaSentence(sentence, now);
    FuzzEnvironment::require(
        fix.invalid || (std::abs(fix.latitude) <= 90.0 && std::abs(fix.longitude) <= 180.0),
        "a valid fix off the globe");
    const qint64 time = nmeaTimeToEpoch(sentence.section(QLatin1Char(','), 1, 1), now);
    FuzzEnvironment::require(time == 0 || std::abs(time - now.toSecsSinceEpoch()) <= 12 * 60 * 60,
                             "a time of day more than half a day from the clock");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    static const QDateTime clocks[] = {QDateTime(QDate(2024, 5, 1), QTime(14, 15, 9), Qt::UTC),
                                       QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::UTC)};
    const QString text = QString::fromUtf8(FuzzEnvironment::bytesOf(data, size));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString sentence = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
        for (const QDateTime& now : clocks) {
            decode(sentence, now);
        }
    }
    return 0;
}
