#pragma once

// The processor's FTP server for the tests: tests/support/ftpserver.py run by
// /usr/bin/python3 inside the test's network namespace, serving a temporary root.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "waits.h"

#include <atomic>
#include <memory>

namespace testsupport {

inline QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& name, const QByteArray& data)
{
    QFile file(name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(name));
}

// Sends an empty call through the event queue of worker's thread and waits for
// its answer here: whatever was queued there before has run, and whatever it
// emitted towards this thread has been delivered.
inline bool roundTrip(QObject* worker, int timeoutMs = WaitMs)
{
    auto answered = std::make_shared<std::atomic<bool>>(false);
    QObject* home = QCoreApplication::instance();
    QMetaObject::invokeMethod(
        worker,
        [answered, home] { QMetaObject::invokeMethod(home, [answered] { *answered = true; }, Qt::QueuedConnection); },
        Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return answered->load(); }, timeoutMs);
}

class FtpServer
{
public:
    explicit FtpServer(const QString& address, const QString& password, quint16 port = 21)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FTP_TEST_PASSWORD"), password);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        { qEnvironmentVariable("SORELLAN_FTPSERVER"), QStringLiteral("--address"), address,
                          QStringLiteral("--port"), QString::number(port), QStringLiteral("--root"), m_root.path() });
        if (!waitFor(QStringLiteral("listening on"), WaitMs))
            qFatal("the FTP server did not start");
    }

    ~FtpServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    QString root() const { return m_root.path(); }
    QString path(const QString& name) const { return m_root.filePath(name); }

    void write(const QString& name, const QByteArray& data) const { writeFile(path(name), data); }
    QByteArray read(const QString& name) const { return readFile(path(name)); }

    // Sends a fault command (see ftpserver.py: "refuse RETR", "more RETR", "echo PASS", "clear"...).
    bool command(const QString& line)
    {
        m_process.write(line.toUtf8() + '\n');
        return waitFor(QStringLiteral("ok ") + line, WaitMs);
    }

    // The commands received so far, in order, the password masked.
    QStringList commands()
    {
        poll();
        return m_commands;
    }
    // The received commands beginning with the given word.
    QStringList commands(const QString& verb)
    {
        QStringList result;
        for (const QString& line : commands()) {
            if (line == verb || line.startsWith(verb + QLatin1Char(' ')))
                result << line;
        }
        return result;
    }
    void clearCommands()
    {
        poll();
        m_commands.clear();
    }
    // As freshly started: no faults, an empty root, no commands.
    bool reset()
    {
        if (!command(QStringLiteral("clear")))
            return false;
        const QFileInfoList entries = QDir(root()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& entry : entries) {
            if (entry.isDir() ? !QDir(entry.filePath()).removeRecursively() : !QFile::remove(entry.filePath()))
                return false;
        }
        clearCommands();
        return true;
    }

    // Waits for a line of the server's own beginning with prefix and returns
    // it (empty when none came).
    QString waitForOutput(const QString& prefix, int timeoutMs = WaitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            poll();
            for (int i = 0; i < m_output.size(); ++i) {
                if (m_output.at(i).startsWith(prefix))
                    return m_output.takeAt(i);
            }
            QTest::qWait(10);
        }
        return QString();
    }

    // Waits until a command beginning with prefix has arrived.
    bool waitForCommand(const QString& prefix, int timeoutMs = WaitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            for (const QString& line : commands()) {
                if (line.startsWith(prefix))
                    return true;
            }
            QTest::qWait(10);
        }
        return false;
    }

private:
    void poll()
    {
        m_process.waitForReadyRead(0);
        m_pending += m_process.readAllStandardOutput();
        int end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            if (line.startsWith(QLatin1String("cmd ")))
                m_commands << line.mid(4);
            else
                m_output << line;
        }
    }

    bool waitFor(const QString& prefix, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            poll();
            for (int i = 0; i < m_output.size(); ++i) {
                if (m_output.at(i).startsWith(prefix)) {
                    m_output.removeAt(i);
                    return true;
                }
            }
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(10);
        }
        return false;
    }

    QTemporaryDir m_root;
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_commands;
    QStringList m_output;
};

} // namespace testsupport
