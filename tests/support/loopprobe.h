#pragma once

// Measures the longest pass of the event loop while it lives. With the
// default interval (0) it ticks as often as the loop runs: for reports, never
// for assertions. With an interval (50 ms, say) it measures the longest gap
// between two ticks, which a test may bound where it proves that the loop is
// never held for long (a bound of a second, far above the interval).

#include <QElapsedTimer>
#include <QTimer>

namespace testsupport {

class LoopProbe
{
public:
    explicit LoopProbe(int intervalMs = 0)
    {
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            if (m_pass.isValid())
                m_longestMs = qMax(m_longestMs, m_pass.elapsed());
            m_pass.start();
        });
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.start(intervalMs);
    }
    void stop() { m_ticker.stop(); }
    qint64 longestMs() const { return m_longestMs; }

private:
    QTimer m_ticker;
    QElapsedTimer m_pass;
    qint64 m_longestMs = 0;
};

} // namespace testsupport
