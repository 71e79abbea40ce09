#pragma once

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

// What an FTP watch looks at; every call comes under the watch's lock.
class FtpWatched
{
public:
    virtual ~FtpWatched() = default;
    // Judges the running request by its rules; a broken rule breaks its
    // connection, which ends libcurl's wait.
    virtual void judge(qint64 nowMs) = 0;
    // Breaks every connection of the session.
    virtual void breakAll() = 0;
    virtual bool isBroken() const = 0;
};

// The watch thread of an FTP worker: it judges the running request (and
// the close by its limit) from outside libcurl's loop. With nothing to
// watch it sleeps until it is given something.
class FtpWatch
{
public:
    enum class Mode { Off, Request, Closing };
    // How often the watch looks at what it watches when nothing wakes it.
    static constexpr int TickMs = 100;

    FtpWatch();
    ~FtpWatch();
    FtpWatch(const FtpWatch&) = delete;
    FtpWatch& operator=(const FtpWatch&) = delete;

    // Guards the watched object's fields the watch reads.
    std::mutex& lock() { return m_lock; }
    // Watches the target from now on (Off: nothing); a close is broken once
    // it has taken closeLimitMs.
    void watch(Mode mode, FtpWatched* target, int closeLimitMs = 0);
    // Looks at the target now (an abort has been asked for).
    void wake() { m_wake.notify_all(); }
    // How often the thread has woken so far.
    int wakes() const { return m_wakes.load(); }

    // A line that ends libcurl's wait for a reply: three digits and a blank
    // at the fourth byte, nothing trimmed (the line as libcurl hands it
    // over, up to and with its LF). Every other line is no answer.
    static bool isFinalReply(const char* line, std::size_t length);
    static qint64 nowMs();

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_ending = false;
    Mode m_mode = Mode::Off;
    FtpWatched* m_target = nullptr;
    qint64 m_closeDeadlineMs = 0;
    std::atomic<int> m_wakes { 0 };
    std::thread m_thread;
};
