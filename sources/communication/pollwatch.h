#pragma once

#include <QElapsedTimer>

// The liveness rule of a polled session: a poll still unanswered at the next
// tick is missed, and MissedLimit missed in a row mean the peer is gone. A
// tick that comes far later than the interval (this application stalled)
// counts no miss: the answer had no time to be heard.
class PollWatch
{
public:
    static constexpr int MissedLimit = 2;

    enum class Tick
    {
        Poll, // send the next poll
        Wait, // the poll still awaited gets another interval
        Lost  // the peer answered none of MissedLimit polls
    };

    // At each tick of the poll timer; a Poll answer counts the poll as sent.
    Tick tick(int intervalMs);
    // Anything that came from the peer.
    void answered();
    // Nothing awaited: a new session, or one whose polls pause.
    void reset();
    bool awaiting() const { return m_awaiting; }

private:
    bool m_awaiting = false;
    int m_missed = 0;
    QElapsedTimer m_sinceTick;
};
