#pragma once

#include <optional>
#include <QString>

// How fast and how long the replay plays: RATE seconds of data per second (any positive
// number), and a limit of N seconds of data (0: to the end of the log, or an hour of the
// synthetic cruise). Second k of the data is due k / RATE seconds after the start; the
// replay ends as soon as the limit's last second has been sent.
class ReplayPace
{
public:
    // Nothing, with a one-line reason, when a value is not acceptable: a rate that is
    // not a positive number (0, negative, NaN, infinite, a word) or a limit that is not
    // a whole number of seconds, 0 or more.
    static std::optional<ReplayPace> parse(const QString& rate, const QString& limit,
                                           QString* error);

    double rate() const { return m_rate; }
    int limitSeconds() const { return m_limit; }
    // Milliseconds after the start at which the batch of that second of data is due.
    qint64 dueMs(int batch) const;
    bool isLimitReached(int played) const { return m_limit > 0 && played >= m_limit; }

private:
    ReplayPace(double rate, int limit) : m_rate(rate), m_limit(limit) {}

    double m_rate = 1;
    int m_limit = 0;
};
