/*
 * tick() chooses poll, wait or lost from the awaited flag, the misses in a row and the gap since
 * the last tick; at 5000 ms, a gap over 7500 ms waits without counting a miss.
 */
#include "communication/pollwatch.h"

PollWatch::Tick PollWatch::tick(int intervalMs)
{
    const bool stalled = m_sinceTick.isValid() && m_sinceTick.elapsed() > intervalMs * 3 / 2;
    m_sinceTick.start();
    if (m_awaiting && stalled)
        return Tick::Wait;
    if (m_awaiting && ++m_missed >= MissedLimit)
        return Tick::Lost;
    m_awaiting = true;
    return Tick::Poll;
}

void PollWatch::answered()
{
    m_awaiting = false;
    m_missed = 0;
}

void PollWatch::reset()
{
    answered();
    m_sinceTick.start();
}
