/*
 * Runs one background thread that, while it has a target, wakes every TickMs or when notified, and
 * then either has the target judge the running request or, once a close's deadline has passed,
 * breaks all its connections. With no target it sleeps until watch() or the destructor notifies
 * it. watch() and run() share the mode, target and deadline under m_lock.
 */
#include "communication/ftpwatch.h"

#include <chrono>

// m_thread is declared last, so every other member is set before run() starts reading them.
FtpWatch::FtpWatch()
    : m_thread([this] { run(); })
{
}

FtpWatch::~FtpWatch()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock so run() cannot miss it between its check and its wait.
        m_ending = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void FtpWatch::watch(Mode mode, FtpWatched* target, int closeLimitMs)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A null target turns the watch off, whatever mode was asked.
        m_mode = target ? mode : Mode::Off;
        m_target = m_mode == Mode::Off ? nullptr : target;
        if (m_mode == Mode::Closing)
            m_closeDeadlineMs = nowMs() + closeLimitMs;
    }
    m_wake.notify_all();
}

void FtpWatch::run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_ending) {
        if (m_target)
            m_wake.wait_for(lock, std::chrono::milliseconds(TickMs));
        else
            m_wake.wait(lock);
        ++m_wakes;
        if (!m_target)
            continue;
        const qint64 now = nowMs();
        if (m_mode == Mode::Request)
            m_target->judge(now);
        else if (m_mode == Mode::Closing && now >= m_closeDeadlineMs && !m_target->isBroken())
            m_target->breakAll();
    }
}

bool FtpWatch::isFinalReply(const char* line, std::size_t length)
{
    const auto digit = [line](std::size_t i) { return line[i] >= '0' && line[i] <= '9'; };
    // length > 3 keeps line[3] in range; "226 Done\n" passes, "226-Done" does not.
    return length > 3 && digit(0) && digit(1) && digit(2) && line[3] == ' ';
}

qint64 FtpWatch::nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
