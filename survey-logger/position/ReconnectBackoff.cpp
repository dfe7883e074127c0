/*
 * Clamps the bounds, then doubles each pause until it reaches the longest.
 */
#include "ReconnectBackoff.h"

#include <algorithm>

ReconnectBackoff::ReconnectBackoff(int firstMs, int longestMs)
    : m_firstMs(std::max(1, firstMs)), m_longestMs(std::max(m_firstMs, longestMs)),
      m_nextMs(m_firstMs)
{
}

int ReconnectBackoff::next()
{
    const int pause = m_nextMs;
    // With the defaults, 16000 exceeds 15000, so 30000 follows it.
    m_nextMs = m_nextMs > m_longestMs / 2 ? m_longestMs : m_nextMs * 2;
    return pause;
}
