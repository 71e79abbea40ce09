#pragma once

// Measures the longest pass of the event loop while it lives: for reports,
// never for assertions.

#include <QElapsedTimer>
#include <QTimer>

namespace testsupport {

class LoopProbe
{
public:
    LoopProbe()
    {
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            if (m_pass.isValid())
                m_longestMs = qMax(m_longestMs, m_pass.elapsed());
            m_pass.start();
        });
        m_ticker.start(0);
    }
    void stop() { m_ticker.stop(); }
    qint64 longestMs() const { return m_longestMs; }

private:
    QTimer m_ticker;
    QElapsedTimer m_pass;
    qint64 m_longestMs = 0;
};

} // namespace testsupport
