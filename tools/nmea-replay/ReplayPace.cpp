/*
 * Turns the command-line rate and limit into a ReplayPace, and turns a count of played seconds
 * into the millisecond offset at which the next one is due.
 */
#include "ReplayPace.h"

#include <cmath>
#include <limits>

std::optional<ReplayPace> ReplayPace::parse(const QString& rate, const QString& limit,
                                            QString* error)
{
    bool rateOk = false;
    const double speedUp = rate.trimmed().toDouble(&rateOk);
    // The finiteness check rejects infinities and NaN even when the text parsed as a number.
    if (!rateOk || !std::isfinite(speedUp) || speedUp <= 0) {
        *error = QStringLiteral("--rate needs a positive number (10 plays ten times faster), "
                                "not \"%1\"")
                     .arg(rate);
        return std::nullopt;
    }
    bool limitOk = false;
    const int seconds = limit.trimmed().toInt(&limitOk);
    if (!limitOk || seconds < 0) {
        *error = QStringLiteral("--limit needs a whole number of seconds of data (0 for no "
                                "limit), not \"%1\"")
                     .arg(limit);
        return std::nullopt;
    }
    return ReplayPace(speedUp, seconds);
}

qint64 ReplayPace::dueMs(int batch) const
{
    // Batch 5 at rate 2 is due after 2500 ms. The value is capped at half the qint64 maximum so
    // that a tiny rate still gives a number the caller can subtract from.
    const double due = std::round(batch * 1000.0 / m_rate);
    return due < double(std::numeric_limits<qint64>::max() / 2)
               ? qint64(due)
               : std::numeric_limits<qint64>::max() / 2;
}
