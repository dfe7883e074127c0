#pragma once

// The pauses between attempts to reach a server again: the first pause, then each one
// twice the one before, up to the longest; back to the first after a reset.
class ReconnectBackoff
{
public:
    explicit ReconnectBackoff(int firstMs = 1000, int longestMs = 30000);

    // The pause before the next attempt, counted as taken.
    int next();
    void reset() { m_nextMs = m_firstMs; }
    int firstMs() const { return m_firstMs; }
    int longestMs() const { return m_longestMs; }

private:
    int m_firstMs;
    int m_longestMs;
    int m_nextMs;
};
