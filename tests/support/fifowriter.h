#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// A FIFO at path with a writer that opens it and closes it again, over and
// over: a reader that opens it blocking gets an empty file instead of waiting
// for ever, so a test of such a reader fails instead of hanging.
class FifoWriter
{
public:
    explicit FifoWriter(const QString& path)
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_thread = std::thread([this] {
                while (!m_stop) {
                    const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
                    if (fd >= 0)
                        ::close(fd);
                }
            });
    }
    ~FifoWriter()
    {
        if (!m_made)
            return;
        m_stop = true;
        // A reader of our own lets a writer that waits for one go.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_thread.join();
        if (fd >= 0)
            ::close(fd);
    }
    bool ok() const { return m_made; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{ false };
    bool m_made = false;
    std::thread m_thread;
};

} // namespace testsupport
