// The FTP worker against a real FTP server in the test's namespace.

#include "base/constants.h"
#include "communication/ftpclientthread.h"
#include "ftpserverfixture.h"

#include <QDir>
#include <QMutex>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using testsupport::FtpServer;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The address the shared FTP server listens on in the test's network namespace; cases that need
// nobody to answer use other addresses of the same range.
const QString Address = QStringLiteral("10.77.0.10");
// The only password the server accepts; the logging cases search log lines and error texts for
// this exact string.
const QString Password = QStringLiteral("pw-for-tests@1");

// Random content, so a transfer that drops, repeats or reorders bytes fails the byte comparison.
QByteArray randomBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (char& c : data)
        c = char(QRandomGenerator::global()->bounded(256));
    return data;
}

// The FTP server, started once for every case.
std::unique_ptr<FtpServer> sharedServer;

// Returns the shared server after a reset and stops the whole run with qFatal if the reset fails,
// so no case sees another case's files, faults or command log.
FtpServer& freshServer()
{
    if (!sharedServer->reset())
        qFatal("the FTP server could not be reset");
    return *sharedServer;
}

// Log lines of every thread.
QMutex messagesLock;
// Written from any thread through collect; every read and write holds messagesLock.
QStringList messages;
// Message handler for the logging cases; it keeps only the text, dropping type and context.
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&messagesLock);
    messages << text;
}

} // namespace

// Brings the worker's results into the test thread, so the spies are fed there.
class Relay : public QObject
{
    Q_OBJECT
public:
    // Each worker signal is connected to the relay's signal of the same shape, which forwards the
    // arguments. The relay lives in the thread that creates it, so signals emitted in the worker's
    // thread reach it queued and are counted while the test thread runs its event loop.
    explicit Relay(FtpClientThread* worker)
    {
        connect(worker, &FtpClientThread::connected, this, &Relay::connected);
        connect(worker, &FtpClientThread::disconnected, this, &Relay::disconnected);
        connect(worker, &FtpClientThread::error, this, &Relay::error);
        connect(worker, &FtpClientThread::timedOut, this, &Relay::timedOut);
        connect(worker, &FtpClientThread::fileList, this, &Relay::fileList);
        connect(worker, &FtpClientThread::fileDownloaded, this, &Relay::fileDownloaded);
        connect(worker, &FtpClientThread::fileUploaded, this, &Relay::fileUploaded);
        connect(worker, &FtpClientThread::fileRemoved, this, &Relay::fileRemoved);
        connect(worker, &FtpClientThread::actionFinished, this, &Relay::actionFinished);
    }
signals:
    void connected();
    void disconnected();
    void error(const QString& text);
    void timedOut();
    void fileList(const QString& dir, const QStringList& list);
    void fileDownloaded(const QString& name);
    void fileUploaded(const QString& name);
    void fileRemoved(const QString& name);
    void actionFinished();
};

// Each case builds its own Worker on a freshly reset shared server, drives it only through queued
// requests or its thread-control calls, and judges it by the spies, the server's command log and
// the local files.
class TstFtpClientThread : public QObject
{
    Q_OBJECT

private:
    // A started worker, with spies on every result.
    struct Worker
    {
        // Declared first, so it is built before the relay and spies and destroyed after them; the
        // destructor's stop runs while all members still exist.
        FtpClientThread thread;
        Relay relay { &thread };
        // The spies watch the relay, not the worker, so each one records in the test thread.
        QSignalSpy connected { &relay, &Relay::connected };
        QSignalSpy disconnected { &relay, &Relay::disconnected };
        QSignalSpy error { &relay, &Relay::error };
        QSignalSpy timedOut { &relay, &Relay::timedOut };
        QSignalSpy fileList { &relay, &Relay::fileList };
        QSignalSpy downloaded { &relay, &Relay::fileDownloaded };
        QSignalSpy uploaded { &relay, &Relay::fileUploaded };
        QSignalSpy removed { &relay, &Relay::fileRemoved };
        // Upload and removal emit actionFinished as well as their own signal, as upload and
        // removeAndUpdate check.
        QSignalSpy finished { &relay, &Relay::actionFinished };

        Worker()
        {
            // No pacing, so a request starts without the pause watchSleepsWhileIdle sets on
            // purpose.
            thread.setPacingMs(0);
            thread.start();
        }
        ~Worker() { thread.stop(); }

        // Queues a request into the worker thread.
        void request(std::function<void(FtpClientThread&)> call)
        {
            // The lambda holds this and a copy of call; anything call captures by reference must
            // outlive the queued call, which the cases ensure by settling or stopping before their
            // locals go.
            QMetaObject::invokeMethod(&thread, [this, call] { call(thread); }, Qt::QueuedConnection);
        }
        bool login(const QString& password = Password)
        {
            request([password](FtpClientThread& t) { t.onConnectToHost(Address, USER, password); });
            // True when a connected signal arrives within WaitMs, or when exactly one has been
            // counted.
            return connected.wait(testsupport::WaitMs) || connected.count() == 1;
        }
        // Waits for any of the spies to grow, then for the worker to have run
        // every request queued so far (and their signals to have arrived); true if one grew.
        bool settle(int timeoutMs = 5000)
        {
            // Counts results before waiting, so only results from now on end the wait.
            const int before = total();
            QElapsedTimer clock;
            clock.start();
            // qWait runs the event loop, so the relayed signals are delivered to the spies between
            // the 10 ms polls.
            while (total() == before && clock.elapsed() < timeoutMs)
                QTest::qWait(10);
            // False if nothing grew before the timeout, even when the round trip succeeds.
            return testsupport::roundTrip(&thread) && total() != before;
        }
        // The worker has run every request queued so far, and none gave a signal.
        bool quiet()
        {
            const int before = total();
            // A count taken before and compared after the round trip catches a signal from any
            // request queued so far.
            return testsupport::roundTrip(&thread) && total() == before;
        }
        int total() const
        {
            // connected, disconnected and timedOut are left out, so settle and quiet wait on a
            // request's outcome and not on session changes; timedOut is always checked next to
            // error.
            return error.count() + fileList.count() + downloaded.count() + uploaded.count() + removed.count()
                + finished.count();
        }
    };

    // A socket of this namespace is opening a connection to the address (as
    // /proc/net/tcp writes it) and has no answer yet.
    static bool connectionBeingOpened(const QString& remote)
    {
        // Linux's table of this namespace's IPv4 TCP sockets; if it cannot be read, no connection
        // is reported.
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        const QStringList lines = QString::fromLatin1(table.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            // After simplified, field 2 is the remote address and field 3 the state, written in
            // hex; state 02 is SYN_SENT. The header line never matches.
            if (fields.size() > 3 && fields.at(2) == remote && fields.at(3) == QLatin1String("02"))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // The server address only exists inside the namespace that tools/netns-run sets up.
        QVERIFY2(!qEnvironmentVariableIsEmpty("SORELLAN_NETNS"), "run through tools/netns-run");
        // QStringList travels as a queued signal argument from the worker's thread, so it must be
        // a registered meta type.
        qRegisterMetaType<QStringList>();
        // The server starts once for the run; freshServer resets it per case.
        sharedServer = std::make_unique<FtpServer>(Address, Password);
    }

    // Stops the server before static destruction.
    void cleanupTestCase() { sharedServer.reset(); }

    void login_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("errorPrefix");
        // An empty errorPrefix means the login must succeed.
        QTest::newRow("right password") << Address << Password << QString();
        QTest::newRow("wrong password") << Address << QStringLiteral("wrong") << QStringLiteral("Login failed: ");
        QTest::newRow("nobody listening") << QStringLiteral("10.77.0.11") << Password
                                          << QStringLiteral("Connection failed: ");
        // An empty address fails at the connection stage, with the same prefix as an address
        // nobody answers.
        QTest::newRow("empty address") << QString() << Password << QStringLiteral("Connection failed: ");
    }

    void login()
    {
        QFETCH(QString, address);
        QFETCH(QString, password);
        QFETCH(QString, errorPrefix);
        FtpServer& server = freshServer();
        Worker w;
        // Capturing by reference is fine here because the case waits for the outcome before its
        // locals go.
        w.request([&](FtpClientThread& t) { t.onConnectToHost(address, USER, password); });
        if (errorPrefix.isEmpty()) {
            QVERIFY(w.connected.wait(testsupport::WaitMs));
            QVERIFY(w.thread.isConnected());
            // The server records the password only masked; QTRY because its log may lag the
            // connected signal.
            QTRY_VERIFY(server.commands().contains(QStringLiteral("PASS ******")));
            // Exactly one USER line, carrying the user name the worker sends.
            QCOMPARE(server.commands("USER"), QStringList { QStringLiteral("USER corvftp") });
            QCOMPARE(w.error.count(), 0);
        } else {
            QVERIFY(w.settle());
            QCOMPARE(w.error.count(), 1);
            // Only the prefix is fixed; the rest of the text comes from the server or the system.
            QVERIFY2(w.error.at(0).at(0).toString().startsWith(errorPrefix), qPrintable(w.error.at(0).at(0).toString()));
            QCOMPARE(w.connected.count(), 0);
            QVERIFY(!w.thread.isConnected());
        }
    }

    // A second connect ends the first session before the new login.
    void reconnectQuitsFirst()
    {
        FtpServer& server = freshServer();
        Worker w;
        QVERIFY(w.login());
        QVERIFY(w.login());
        // Two logins, so two USER lines in the server's log.
        QTRY_COMPARE(server.commands("USER").size(), 2);
        const QStringList log = server.commands();
        const int quit = log.indexOf(QStringLiteral("QUIT"));
        // QUIT is not the first command and comes before the second USER.
        QVERIFY(quit > 0);
        QVERIFY(quit < log.lastIndexOf(QStringLiteral("USER corvftp")));
        QCOMPARE(w.connected.count(), 2);
    }

    void listing()
    {
        FtpServer& server = freshServer();
        server.write(QStringLiteral("a"), "1");
        server.write(QStringLiteral("b"), "2");
        // A folder as well as files, to show it is listed by name too.
        QDir(server.root()).mkdir(QStringLiteral("empty"));
        Worker w;
        QVERIFY(w.login());

        w.request([](FtpClientThread& t) { t.onRequestFileList(QStringLiteral("/")); });
        QVERIFY(w.settle());
        QCOMPARE(w.fileList.count(), 1);
        QCOMPARE(w.fileList.at(0).at(0).toString(), QStringLiteral("/"));
        QStringList names = w.fileList.at(0).at(1).toStringList();
        // The listing ends with an empty entry, taken off here; the rest is sorted because the
        // server's order is not relied on.
        QCOMPARE(names.takeLast(), QString());
        names.sort();
        QCOMPARE(names, (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("empty") }));

        // The processor answers 450 for an empty folder: an empty list, no error.
        w.request([](FtpClientThread& t) { t.onRequestFileList(QStringLiteral("/empty")); });
        QVERIFY(w.settle());
        QCOMPARE(w.fileList.count(), 2);
        QCOMPARE(w.fileList.at(1).at(1).toStringList(), QStringList());
        // The worker changes into the folder before listing it.
        QVERIFY(server.commands().contains(QStringLiteral("CWD /empty")));

        // A missing folder: one error, and no listing is asked for.
        server.clearCommands();
        // The log was cleared just before, so any NLST would come from this request.
        w.request([](FtpClientThread& t) { t.onRequestFileList(QStringLiteral("/missing")); });
        QVERIFY(w.settle());
        QCOMPARE(w.error.count(), 1);
        QVERIFY(w.error.at(0).at(0).toString().startsWith(QLatin1String("Change directory failed: ")));
        // Still 2: the failed listing adds no fileList signal.
        QCOMPARE(w.fileList.count(), 2);
        QCOMPARE(server.commands("NLST"), QStringList());
    }

    // A server that refuses SIZE still gets the RETR; the file is what arrived.
    void download_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("size known") << QString();
        QTest::newRow("SIZE refused") << QStringLiteral("refuse SIZE");
    }

    void download()
    {
        QFETCH(QString, fault);
        FtpServer& server = freshServer();
        const QByteArray archive = randomBytes(100 * 1024);
        server.write(QStringLiteral("x.bin"), archive);
        // The fault is set before the worker logs in and holds for the whole session.
        if (!fault.isEmpty())
            QVERIFY(server.command(fault));
        QTemporaryDir local;
        const QString target = local.filePath(QStringLiteral("saved.back"));
        Worker w;
        QVERIFY(w.login());

        w.request([&](FtpClientThread& t) { t.onGetFile(QStringLiteral("/"), target, QStringLiteral("x.bin")); });
        QVERIFY(w.settle());
        QCOMPARE(w.error.count(), 0);
        QCOMPARE(w.downloaded.count(), 1);
        QCOMPARE(w.downloaded.at(0).at(0).toString(), QStringLiteral("x.bin"));
        // The saved file must match the server's bytes exactly.
        QCOMPARE(readFile(target), archive);
        const QStringList log = server.commands();
        QVERIFY(log.contains(QStringLiteral("SIZE x.bin")));
        // SIZE is sent before RETR in both rows, the refused one included.
        QVERIFY(log.indexOf(QStringLiteral("SIZE x.bin")) < log.indexOf(QStringLiteral("RETR x.bin")));
    }

    // A failed download keeps what the target held; an unwritable target
    // fails before anything is fetched.
    void failedDownloadKeepsTarget_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("unwritable");
        QTest::newRow("missing remote file") << QString() << QStringLiteral("none.bin") << false;
        QTest::newRow("refused") << QStringLiteral("refuse RETR") << QStringLiteral("x.bin") << false;
        QTest::newRow("dropped mid-transfer") << QStringLiteral("drop RETR") << QStringLiteral("x.bin") << false;
        QTest::newRow("longer than announced") << QStringLiteral("more RETR") << QStringLiteral("x.bin") << false;
        QTest::newRow("shorter than announced") << QStringLiteral("fewer RETR") << QStringLiteral("x.bin") << false;
        QTest::newRow("unwritable folder") << QString() << QStringLiteral("x.bin") << true;
    }

    void failedDownloadKeepsTarget()
    {
        QFETCH(QString, fault);
        QFETCH(QString, remote);
        QFETCH(bool, unwritable);
        FtpServer& server = freshServer();
        server.write(QStringLiteral("x.bin"), randomBytes(100 * 1024));
        QTemporaryDir local;
        // A target inside folders that do not exist, so it cannot be written.
        const QString target = unwritable ? local.filePath(QStringLiteral("no/such/folder/saved.back"))
                                          : local.filePath(QStringLiteral("saved.back"));
        if (!unwritable)
            writeFile(target, "earlier good backup");
        if (!fault.isEmpty())
            QVERIFY(server.command(fault));
        Worker w;
        QVERIFY(w.login());

        w.request([&](FtpClientThread& t) { t.onGetFile(QStringLiteral("/"), target, remote); });
        // 15 seconds, enough for the slower faults to end.
        QVERIFY(w.settle(15000));
        QCOMPARE(w.downloaded.count(), 0);
        QCOMPARE(w.error.count(), 1);
        QVERIFY2(w.error.at(0).at(0).toString().startsWith(QLatin1String("File download failed: ")),
                 qPrintable(w.error.at(0).at(0).toString()));
        if (unwritable) {
            // No RETR at all: the target is checked before fetching.
            QCOMPARE(server.commands("RETR"), QStringList());
        } else {
            QCOMPARE(readFile(target), QByteArray("earlier good backup"));
            // Only saved.back remains in the folder, so no partial or temporary file is left
            // beside it.
            QCOMPARE(QDir(local.path()).entryList(QDir::Files), QStringList { QStringLiteral("saved.back") });
        }
    }

    // A data connection that cannot be opened is named by its own port, not
    // the control connection's.
    void passiveConnectionRefusedNamesItsPort()
    {
        FtpServer& server = freshServer();
        server.write(QStringLiteral("x.bin"), randomBytes(1000));
        // The server announces passive data ports that do not accept connections, and prints each
        // such port.
        QVERIFY(server.command(QStringLiteral("deaf PASV")));
        QTemporaryDir local;
        Worker w;
        QVERIFY(w.login());
        const QString target = local.filePath(QStringLiteral("x"));
        w.request([&](FtpClientThread& t) { t.onGetFile(QStringLiteral("/"), target, QStringLiteral("x.bin")); });
        QVERIFY(w.settle(15000));
        const QString line = server.waitForOutput(QStringLiteral("deaf port "));
        QVERIFY(!line.isEmpty());
        // mid(10) skips the ten characters of "deaf port ", leaving the port number.
        const QString port = line.mid(10);
        QCOMPARE(w.error.count(), 1);
        const QString text = w.error.at(0).at(0).toString();
        QVERIFY2(text.startsWith(QLatin1String("File download failed: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("port ") + port), qPrintable(text));
        // 21 is the standard FTP control port; the message must not name it instead of the data
        // port.
        QVERIFY2(!text.contains(QLatin1String("port 21 ")), qPrintable(text));
        QCOMPARE(w.downloaded.count(), 0);
    }

    void upload()
    {
        FtpServer& server = freshServer();
        const QByteArray data = randomBytes(100 * 1024);
        Worker w;
        QVERIFY(w.login());

        w.request([&](FtpClientThread& t) { t.onPutFile(data, QStringLiteral("/"), QStringLiteral("up.bin")); });
        QVERIFY(w.settle());
        QCOMPARE(w.error.count(), 0);
        QCOMPARE(w.finished.count(), 1);
        QCOMPARE(w.uploaded.count(), 1);
        QCOMPARE(w.uploaded.at(0).at(0).toString(), QStringLiteral("up.bin"));
        QCOMPARE(server.read(QStringLiteral("up.bin")), data);
        const QStringList log = server.commands();
        // ALLO carries the size, 100 × 1024 = 102400 bytes, and comes before STOR.
        QVERIFY(log.indexOf(QStringLiteral("ALLO 102400")) >= 0);
        QVERIFY(log.indexOf(QStringLiteral("ALLO 102400")) < log.indexOf(QStringLiteral("STOR up.bin")));

        // The same logged-in session, now with STOR refused.
        QVERIFY(server.command(QStringLiteral("refuse STOR")));
        w.request([&](FtpClientThread& t) { t.onPutFile(data, QStringLiteral("/"), QStringLiteral("two.bin")); });
        QVERIFY(w.settle());
        QCOMPARE(w.error.count(), 1);
        QVERIFY(w.error.at(0).at(0).toString().startsWith(QLatin1String("File upload failed: ")));
        // Still 1: the refused upload adds no uploaded signal.
        QCOMPARE(w.uploaded.count(), 1);
    }

    void removeAndUpdate()
    {
        FtpServer& server = freshServer();
        server.write(QStringLiteral("old.bin"), "old");
        Worker w;
        QVERIFY(w.login());

        w.request([](FtpClientThread& t) { t.onRemoveFile(QStringLiteral("/"), QStringLiteral("old.bin")); });
        QVERIFY(w.settle());
        QCOMPARE(w.removed.count(), 1);
        QCOMPARE(w.removed.at(0).at(0).toString(), QStringLiteral("old.bin"));
        QCOMPARE(w.finished.count(), 1);
        // The file is gone from the server's folder, not only reported removed.
        QVERIFY(!QFile::exists(server.path(QStringLiteral("old.bin"))));

        // Removing again fails; an update of the missing file uploads nothing.
        w.request([](FtpClientThread& t) { t.onRemoveFile(QStringLiteral("/"), QStringLiteral("old.bin")); });
        QVERIFY(w.settle());
        QCOMPARE(w.error.count(), 1);
        QVERIFY(w.error.at(0).at(0).toString().startsWith(QLatin1String("File remove failed: ")));
        // Update takes the data, the folder, the old name and the new name; the old file is
        // removed before anything is uploaded.
        w.request([](FtpClientThread& t) {
            t.onUpdateFile("new", QStringLiteral("/"), QStringLiteral("old.bin"), QStringLiteral("new.bin"));
        });
        QVERIFY(w.settle());
        QCOMPARE(w.error.count(), 2);
        QVERIFY(w.error.at(1).at(0).toString().startsWith(QLatin1String("File remove failed: ")));
        // No STOR at all: a failed removal ends the update.
        QCOMPARE(server.commands("STOR"), QStringList());

        // An update of an existing file: the removal is silent, the upload reported.
        server.write(QStringLiteral("old.bin"), "old");
        w.request([](FtpClientThread& t) {
            t.onUpdateFile("new", QStringLiteral("/"), QStringLiteral("old.bin"), QStringLiteral("new.bin"));
        });
        QVERIFY(w.settle());
        // Still 1: the update's removal adds no removed signal, while its upload adds one uploaded
        // signal.
        QCOMPARE(w.removed.count(), 1);
        QCOMPARE(w.uploaded.count(), 1);
        QCOMPARE(server.read(QStringLiteral("new.bin")), QByteArray("new"));
        // Logging in again after a lost connection is not a new connect.
        QCOMPARE(w.connected.count(), 1);
    }

    void rawCommandGivesNoSignal()
    {
        FtpServer& server = freshServer();
        Worker w;
        QVERIFY(w.login());
        // The padded NOOP reaches the server trimmed, as the check below shows.
        w.request([](FtpClientThread& t) { t.onRawCommand(QStringLiteral("  NOOP  ")); });
        w.request([](FtpClientThread& t) { t.onRawCommand(QStringLiteral("BOGUS")); });
        // Once BOGUS, the second request, has arrived, the first has been sent too.
        QVERIFY(server.waitForCommand(QStringLiteral("BOGUS")));
        // An unknown command gives no error signal either.
        QVERIFY(w.quiet());
        QVERIFY(server.commands().contains(QStringLiteral("NOOP")));
    }

    // FTP has no escaping: a line break or NUL would add commands.
    void unsafeArgumentsRefused_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("text");
        // Each input embeds a second command after a CR, an LF or a NUL; five requests for each
        // give 15 rows.
        const QString cr = QStringLiteral("x.bin\rDELE a");
        const QString lf = QStringLiteral("x.bin\nDELE a");
        const QString nul = QStringLiteral("x.bin") + QChar(0) + QStringLiteral("DELE a");
        for (const auto& [label, text] : { std::pair { "CR", cr }, std::pair { "LF", lf }, std::pair { "NUL", nul } }) {
            QTest::addRow("get %s", label) << QStringLiteral("get") << text;
            QTest::addRow("put %s", label) << QStringLiteral("put") << text;
            QTest::addRow("remove %s", label) << QStringLiteral("remove") << text;
            QTest::addRow("list %s", label) << QStringLiteral("list") << text;
            QTest::addRow("raw %s", label) << QStringLiteral("raw") << text;
        }
    }

    void unsafeArgumentsRefused()
    {
        QFETCH(QString, request);
        QFETCH(QString, text);
        FtpServer& server = freshServer();
        server.write(QStringLiteral("a"), "keep");
        QTemporaryDir local;
        Worker w;
        QVERIFY(w.login());
        // Cleared after login, so only this case's commands remain.
        server.clearCommands();
        const QString target = local.filePath(QStringLiteral("t"));
        w.request([&](FtpClientThread& t) {
            if (request == QLatin1String("get"))
                t.onGetFile(QStringLiteral("/"), target, text);
            else if (request == QLatin1String("put"))
                t.onPutFile("data", QStringLiteral("/"), text);
            else if (request == QLatin1String("remove"))
                t.onRemoveFile(QStringLiteral("/"), text);
            else if (request == QLatin1String("list"))
                t.onRequestFileList(text);
            else
                t.onRawCommand(text);
        });
        // A refusal is immediate: nothing before the next request.
        QVERIFY(testsupport::roundTrip(&w.thread));
        // Whether the refused request gave any result signal.
        const bool signalled = w.total() > 0;
        // Raw commands are refused without a signal; every other request gives exactly one error.
        QCOMPARE(signalled, request != QLatin1String("raw"));
        QCOMPARE(w.error.count(), signalled ? 1 : 0);
        // Whatever reached the server comes before the next command on the session.
        w.request([](FtpClientThread& t) { t.onRawCommand(QStringLiteral("NOOP")); });
        QVERIFY(server.waitForCommand(QStringLiteral("NOOP")));
        // Only the NOOP reached the server, so no part of the refused request was sent.
        QCOMPARE(server.commands(), QStringList { QStringLiteral("NOOP") });
        // File a still holds "keep", so the embedded DELE never ran.
        QCOMPARE(server.read(QStringLiteral("a")), QByteArray("keep"));
    }

    // The password reaches the server and no log line.
    void passwordNeverLogged()
    {
        FtpServer& server = freshServer();
        server.write(QStringLiteral("x.bin"), "abc");
        QTemporaryDir local;
        // Cleared before the handler goes in, so only this case's lines are checked.
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        {
            Worker w;
            // The result is kept and checked only after the handler is restored, so a failed check
            // cannot leave collect installed.
            const bool loggedIn = w.login();
            w.request([&](FtpClientThread& t) {
                t.onGetFile(QStringLiteral("/"), local.filePath(QStringLiteral("x")), QStringLiteral("x.bin"));
            });
            // Results of settle are ignored here; the case only needs the log lines these steps
            // produce.
            w.settle();
            // A failed login with another password, to show that password stays out of the log
            // too.
            w.request([](FtpClientThread& t) { t.onConnectToHost(Address, USER, QStringLiteral("wrong@pw")); });
            w.settle();
            w.request([](FtpClientThread& t) { t.onRawCommand(QStringLiteral("NOOP")); });
            // The round trip makes sure every request above has run, and logged, before the
            // handler is removed.
            QVERIFY(testsupport::roundTrip(&w.thread));
            qInstallMessageHandler(previous);
            QVERIFY(loggedIn);
        }
        qInstallMessageHandler(previous);
        QMutexLocker lock(&messagesLock);
        // An empty log would let the loop below pass without checking anything.
        QVERIFY(!messages.isEmpty());
        for (const QString& line : qAsConst(messages)) {
            QVERIFY2(!line.contains(Password) && !line.contains(QLatin1String("wrong@pw")), qPrintable(line));
        }
    }

    // A server that echoes the password in a reply: the texts that leave the
    // worker, and the log, show it masked.
    void echoedPasswordMasked_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("login") << QStringLiteral("echo PASS") << QStringLiteral("Login failed: ");
        QTest::newRow("download") << QStringLiteral("echo RETR") << QStringLiteral("File download failed: ");
    }

    void echoedPasswordMasked()
    {
        QFETCH(QString, fault);
        QFETCH(QString, prefix);
        FtpServer& server = freshServer();
        server.write(QStringLiteral("x.bin"), "abc");
        // The fault is set before the Worker exists, so it applies from the login on.
        QVERIFY(server.command(fault));
        QTemporaryDir local;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        // Error texts are copied out before the Worker and its spies are destroyed.
        QStringList errors;
        {
            Worker w;
            w.request([](FtpClientThread& t) { t.onConnectToHost(Address, USER, Password); });
            // The download is queued right after the connect and only for the RETR fault.
            if (fault == QLatin1String("echo RETR")) {
                w.request([&](FtpClientThread& t) {
                    t.onGetFile(QStringLiteral("/"), local.filePath(QStringLiteral("x")), QStringLiteral("x.bin"));
                });
            }
            // The settle result is ignored; errors.size below checks the outcome.
            w.settle(10000);
            for (const QList<QVariant>& e : qAsConst(w.error))
                errors << e.at(0).toString();
        }
        qInstallMessageHandler(previous);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.at(0).startsWith(prefix), qPrintable(errors.at(0)));
        // Either mask form passes, depending on which reply carried the password.
        QVERIFY2(errors.at(0).contains(QLatin1String(":******")) || errors.at(0).contains(QLatin1String("Password ******")),
                 qPrintable(errors.at(0)));
        QMutexLocker lock(&messagesLock);
        // Checks both the log and the error texts that left the worker.
        for (const QString& line : qAsConst(messages) + errors)
            QVERIFY2(!line.contains(Password), qPrintable(line));
    }

    // A listing is held in memory: one without end is refused at the limit,
    // and the session serves the next request.
    void endlessListingRefused()
    {
        FtpServer& server = freshServer();
        server.write(QStringLiteral("a"), "1");
        // The server sends a listing that never ends.
        QVERIFY(server.command(QStringLiteral("flood NLST")));
        Worker w;
        QVERIFY(w.login());
        w.request([](FtpClientThread& t) { t.onRequestFileList(QStringLiteral("/")); });
        QVERIFY(w.settle(20000));
        QCOMPARE(w.fileList.count(), 0);
        QCOMPARE(w.error.count(), 1);
        // 1048576 bytes is 1 MiB.
        QCOMPARE(w.error.at(0).at(0).toString(),
                 QStringLiteral("File listing failed: the listing is longer than 1048576 bytes."));

        QVERIFY(server.command(QStringLiteral("clear")));
        w.request([](FtpClientThread& t) { t.onRequestFileList(QStringLiteral("/")); });
        QVERIFY(w.settle(10000));
        QCOMPARE(w.fileList.count(), 1);
        // After the refusal the same session lists normally: a, then the closing empty entry.
        QCOMPARE(w.fileList.at(0).at(1).toStringList(), (QStringList { QStringLiteral("a"), QString() }));
    }

    // A request ends once nothing has moved for the stall limit, never after
    // a set time: transfers paced to last three times the limit end done;
    // one whose server stops taking bytes or answering ends timed out, and
    // the server sees its data connection end.
    void stallRule_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("done");
        QTest::newRow("paced upload") << QStringLiteral("slow STOR") << QStringLiteral("put") << true;
        QTest::newRow("paced download") << QStringLiteral("slow RETR") << QStringLiteral("get") << true;
        QTest::newRow("upload no longer read") << QStringLiteral("hang STOR") << QStringLiteral("put") << false;
        QTest::newRow("upload never confirmed") << QStringLiteral("mute 226") << QStringLiteral("put") << false;
        QTest::newRow("removal never answered") << QStringLiteral("hold DELE") << QStringLiteral("remove") << false;
    }

    void stallRule()
    {
        QFETCH(QString, fault);
        QFETCH(QString, request);
        QFETCH(bool, done);
        constexpr int StallS = 3;
        // Three stall limits at the paced server's 16 KiB a second.
        const QByteArray data = randomBytes(3 * StallS * 16 * 1024);
        FtpServer& server = freshServer();
        server.write(QStringLiteral("x.bin"), data);
        QTemporaryDir local;
        const QString target = local.filePath(QStringLiteral("saved"));
        Worker w;
        // The stall limit is set before login, so it applies to every request of the session.
        w.thread.setStallTimeoutS(StallS);
        QVERIFY(w.login());
        // The fault is set after login, so only the request meets it.
        QVERIFY(server.command(fault));
        w.request([&](FtpClientThread& t) {
            if (request == QLatin1String("put"))
                t.onPutFile(data, QStringLiteral("/"), QStringLiteral("up.bin"));
            else if (request == QLatin1String("get"))
                t.onGetFile(QStringLiteral("/"), target, QStringLiteral("x.bin"));
            else
                t.onRemoveFile(QStringLiteral("/"), QStringLiteral("x.bin"));
        });
        QVERIFY(w.settle(testsupport::WaitMs));
        if (done) {
            QCOMPARE(w.error.count(), 0);
            QCOMPARE(w.uploaded.count() + w.downloaded.count(), 1);
            // A finished transfer must deliver every byte, in either direction.
            QCOMPARE(request == QLatin1String("put") ? server.read(QStringLiteral("up.bin")) : readFile(target), data);
            return;
        }
        QCOMPARE(w.error.count(), 1);
        // Every stall ends with both an error and a timedOut signal.
        QCOMPARE(w.timedOut.count(), 1);
        const QString text = w.error.at(0).at(0).toString();
        // Only upload and removal rows reach here, since every download row finishes.
        QVERIFY2(text.startsWith(request == QLatin1String("put") ? QLatin1String("File upload failed: ")
                                                                  : QLatin1String("File remove failed: ")),
                 qPrintable(text));
        QCOMPARE(w.uploaded.count() + w.removed.count(), 0);
        // For the hung upload, the server must report that the data connection closed.
        if (fault == QLatin1String("hang STOR"))
            QVERIFY(!server.waitForOutput(QStringLiteral("hung STOR closed")).isEmpty());
    }

    // The watch thread sleeps while no request runs (here through the pause
    // before one), and judges a request as soon as it starts.
    void watchSleepsWhileIdle()
    {
        FtpServer& server = freshServer();
        server.write(QStringLiteral("x.bin"), "abc");
        QVERIFY(server.command(QStringLiteral("hold DELE")));
        Worker w;
        QVERIFY(w.login());
        // The login's own activity must be over before the baseline is taken.
        QVERIFY(w.quiet());
        // A one second pause before each request and a one second stall limit.
        w.thread.setPacingMs(1000);
        w.thread.setStallTimeoutS(1);
        // Baseline of wake-ups, taken while the worker is idle.
        const int before = w.thread.watchWakes();
        w.request([](FtpClientThread& t) { t.onRemoveFile(QStringLiteral("/"), QStringLiteral("x.bin")); });
        QVERIFY(server.waitForCommand(QStringLiteral("DELE x.bin")));
        // Woken by the request's start, and perhaps a tick of the request.
        const int idleWakes = w.thread.watchWakes() - before;
        // At most three wake-ups between queueing the request and the DELE reaching the server.
        QVERIFY2(idleWakes <= 3, qPrintable(QString::number(idleWakes)));
        QVERIFY(w.error.wait(testsupport::WaitMs));
        // The stall limit of 1 second appears in the message.
        QCOMPARE(w.error.at(0).at(0).toString(),
                 QStringLiteral("File remove failed: No reply and no data moved for 1 seconds."));
        QCOMPARE(w.timedOut.count(), 1);
    }

    // Stopping aborts a transfer that hangs, within the bound.
    void stopAbortsStalledTransfer()
    {
        FtpServer& server = freshServer();
        server.write(QStringLiteral("x.bin"), "abc");
        QVERIFY(server.command(QStringLiteral("stall RETR")));
        QTemporaryDir local;
        auto w = std::make_unique<Worker>();
        QVERIFY(w->login());
        w->request([&](FtpClientThread& t) {
            t.onGetFile(QStringLiteral("/"), local.filePath(QStringLiteral("x")), QStringLiteral("x.bin"));
        });
        // The download has started and hangs on the server's side.
        QVERIFY(server.waitForCommand(QStringLiteral("RETR")));
        QElapsedTimer clock;
        clock.start();
        // stop must return true and do so before StopWaitMs has passed.
        QVERIFY(w->thread.stop(FtpClientThread::StopWaitMs));
        QVERIFY(clock.elapsed() < FtpClientThread::StopWaitMs);
        QVERIFY(!w->thread.isConnected());
        // The stopped download leaves no file at its target.
        QVERIFY(!QFile::exists(local.filePath(QStringLiteral("x"))));

        // A stopped worker starts again with a fresh session.
        w->thread.start();
        QVERIFY(w->login());
    }

    // Whatever the server sends, a request ends by its rules and says how in
    // words of its own: lines before the final reply, lines libcurl does not
    // take for one (a bare code, a code after a blank) and bytes without a
    // line's end are no progress, a trickle is a stall also past the length
    // announced, a file without end is refused at the limit. Nothing is left
    // on disk, and the worker serves the next request.
    void hostileServerEnds_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<QByteArray>("file"); // what the download fetches; empty: 256 KiB
        const QString silent = QStringLiteral("No reply and no data moved for 3 seconds.");
        const QString slow = QStringLiteral("The transfer stalled: less than 64 KiB moved in 3 seconds.");
        // Each step's reply as a bare code ("226") and after a blank (" 226 ok").
        const QList<QPair<QString, QString>> steps { { "226", "put" }, { "226", "get" }, { "213", "get" },
                                                     { "227", "get" }, { "227", "put" } };
        for (const auto& step : steps) {
            for (const QString& form : { QStringLiteral("bare"), QStringLiteral("blank") }) {
                QTest::addRow("%s's %s answered %s", qPrintable(step.second), qPrintable(step.first), qPrintable(form))
                    << QStringList { form + QLatin1Char(' ') + step.first } << step.second << silent << true
                    << QByteArray();
            }
        }
        // The server announces a length of 1 byte, then sends more.
        QTest::newRow("trickled past the announced length")
            << QStringList { "short RETR" } << "get" << "The server sent more than the 1 byte it announced." << false
            << QByteArray();
        // The download's bytes have all come (its data connection ended) when
        // the rate floor breaks.
        QTest::newRow("trickled download without SIZE whose final reply never comes")
            << QStringList { "refuse SIZE", "trickle RETR", "mute 226" } << "get"
            << "All the data moved, but the server's final reply did not come." << true << QByteArray("abcd");
        QTest::newRow("upload's reply in continuation lines")
            << QStringList { "chatter 226" } << "put" << silent << true << QByteArray();
        QTest::newRow("download's reply in continuation lines")
            << QStringList { "chatter 226" } << "get" << silent << true << QByteArray();
        QTest::newRow("upload's reply a byte at a time")
            << QStringList { "drip 226" } << "put" << silent << true << QByteArray();
        QTest::newRow("download's reply a byte at a time")
            << QStringList { "drip 226" } << "get" << silent << true << QByteArray();
        // The rate floor of 64 KiB in 3 seconds ends a trickled upload with its own words.
        QTest::newRow("trickled upload") << QStringList { "trickle STOR" } << "put" << slow << true << QByteArray();
        QTest::newRow("trickled download") << QStringList { "trickle RETR" } << "get" << slow << true << QByteArray();
        // The download limit set below is 1 MiB; a file without end is stopped there.
        QTest::newRow("download without end") << QStringList { "endless RETR" } << "get"
                                              << "The file is larger than 1 MiB; the transfer was stopped." << false
                                              << QByteArray();
        // The refusal of the SIZE before is not the end of the RETR.
        QTest::newRow("silent download after a refused SIZE") << QStringList { "refuse SIZE", "stall RETR" } << "get"
                                                               << silent << true << QByteArray();
        // The server closes the connection during the upload.
        QTest::newRow("dropped upload") << QStringList { "drop STOR" } << "put"
                                        << "The server closed the connection before the end." << false << QByteArray();
    }

    void hostileServerEnds()
    {
        QFETCH(QStringList, faults);
        QFETCH(QString, request);
        QFETCH(QString, words);
        QFETCH(bool, timedOut);
        QFETCH(QByteArray, file);
        // 256 KiB to send or serve, unless the row gives a file of its own.
        const QByteArray data = randomBytes(256 * 1024);
        FtpServer& server = freshServer();
        server.write(QStringLiteral("x.bin"), file.isEmpty() ? data : file);
        // A small file, so the listing after the failure has something to return.
        server.write(QStringLiteral("a"), "1");
        QTemporaryDir local;
        Worker w;
        // Stall limit 3 s, rate floor 65536 bytes per 3000 ms, download limit 1048576 bytes.
        w.thread.setStallTimeoutS(3);
        w.thread.setRateFloor(64 * 1024, 3000);
        w.thread.setDownloadLimit(1024 * 1024);
        QVERIFY(w.login());
        // The faults are set after login, so the login itself is not affected.
        for (const QString& fault : faults)
            QVERIFY(server.command(fault));
        w.request([&](FtpClientThread& t) {
            if (request == QLatin1String("put"))
                t.onPutFile(data, QStringLiteral("/"), QStringLiteral("up.bin"));
            else
                t.onGetFile(QStringLiteral("/"), local.filePath(QStringLiteral("saved")), QStringLiteral("x.bin"));
        });
        QVERIFY(w.settle(testsupport::WaitMs));
        QCOMPARE(w.error.count(), 1);
        const QString prefix = request == QLatin1String("put") ? QStringLiteral("File upload failed: ")
                                                               : QStringLiteral("File download failed: ");
        // The whole text is compared, prefix and words both.
        QCOMPARE(w.error.at(0).at(0).toString(), prefix + words);
        QCOMPARE(w.timedOut.count(), timedOut ? 1 : 0);
        QCOMPARE(w.uploaded.count() + w.downloaded.count(), 0);
        // Hidden files count too, so no temporary file may remain.
        QCOMPARE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        // With the faults cleared, a listing on the same worker must succeed.
        QVERIFY(server.command(QStringLiteral("clear")));
        w.request([](FtpClientThread& t) { t.onRequestFileList(QStringLiteral("/")); });
        QVERIFY(w.settle(testsupport::WaitMs));
        QCOMPARE(w.fileList.count(), 1);
    }

    // An abort ends the request, and a stop the thread, within about a
    // second whatever the server does meanwhile; the close's QUIT waits no
    // longer for its reply.
    void abortAndStopHonoured_data()
    {
        QTest::addColumn<QStringList>("faults");
        // "put", "get", "" (only logged in) or "connect" (the connection is
        // still being opened: nobody answers at that address)
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("end"); // "abort", "stop", or "stall" (then stop)
        QTest::newRow("abort while the reply comes in continuation lines")
            << QStringList { "chatter 226" } << "put" << "abort";
        QTest::newRow("abort while the reply comes a byte at a time") << QStringList { "drip 226" } << "get" << "abort";
        QTest::newRow("abort a download without end") << QStringList { "endless RETR" } << "get" << "abort";
        QTest::newRow("abort a trickled upload") << QStringList { "trickle STOR" } << "put" << "abort";
        QTest::newRow("stop while the reply comes a byte at a time") << QStringList { "drip 226" } << "put" << "stop";
        QTest::newRow("stop a session whose QUIT is never answered") << QStringList { "deaf QUIT" } << "" << "stop";
        QTest::newRow("stop after a stall, QUIT never answered")
            << QStringList { "deaf QUIT", "chatter 226" } << "put" << "stall";
        QTest::newRow("abort while the connection is being opened") << QStringList {} << "connect" << "abort";
        QTest::newRow("stop while the connection is being opened") << QStringList {} << "connect" << "stop";
    }

    void abortAndStopHonoured()
    {
        QFETCH(QStringList, faults);
        QFETCH(QString, request);
        QFETCH(QString, end);
        // The two second bound, scaled for slower machines.
        const int promisedMs = testsupport::scaledWaitMs(2000);
        const QByteArray data = randomBytes(256 * 1024);
        FtpServer& server = freshServer();
        server.write(QStringLiteral("x.bin"), data);
        QTemporaryDir local;
        Worker w;
        // A two second stall limit, for the row that waits for a stall before stopping.
        w.thread.setStallTimeoutS(2);
        if (request == QLatin1String("connect")) {
            w.request([](FtpClientThread& t) { t.onConnectToHost(QStringLiteral("10.77.0.200"), USER, Password); });
            // The remote address is given in the hex form /proc/net/tcp uses; the wait ends once a
            // socket to it is still opening.
            QVERIFY2(QTest::qWaitFor([] { return connectionBeingOpened(QStringLiteral("C8004D0A:0015")); },
                                     testsupport::WaitMs),
                     "the worker never started to connect");
        } else {
            QVERIFY(w.login());
        }
        for (const QString& fault : faults)
            QVERIFY(server.command(fault));
        if (request == QLatin1String("put")) {
            w.request([&](FtpClientThread& t) { t.onPutFile(data, QStringLiteral("/"), QStringLiteral("up.bin")); });
            // Waits for STOR to reach the server before ending the request.
            QVERIFY(server.waitForCommand(QStringLiteral("STOR up.bin")));
            // Wholly taken, unless trickled: the final reply is awaited.
            if (!faults.contains(QStringLiteral("trickle STOR")))
                QTRY_COMPARE(QFileInfo(server.path(QStringLiteral("up.bin"))).size(), qint64(data.size()));
        } else if (request == QLatin1String("get")) {
            w.request([&](FtpClientThread& t) {
                t.onGetFile(QStringLiteral("/"), local.filePath(QStringLiteral("saved")), QStringLiteral("x.bin"));
            });
            QVERIFY(server.waitForCommand(QStringLiteral("RETR x.bin")));
        }
        // The stall row first waits for the stall's error, then stops.
        if (end == QLatin1String("stall"))
            QVERIFY(w.error.wait(testsupport::WaitMs));
        QElapsedTimer clock;
        clock.start();
        if (end == QLatin1String("abort")) {
            // abortRequest is called straight from the test thread, not queued.
            w.thread.abortRequest();
            QVERIFY(w.error.wait(testsupport::WaitMs));
            QVERIFY2(clock.elapsed() < promisedMs, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(w.error.count(), 1);
            const QString failed = request == QLatin1String("connect") ? QStringLiteral("Connection failed: ")
                : request == QLatin1String("put")                        ? QStringLiteral("File upload failed: ")
                                                                         : QStringLiteral("File download failed: ");
            // Connect, upload and download rows each add "Operation aborted." to their own prefix.
            QCOMPARE(w.error.at(0).at(0).toString(), failed + QStringLiteral("Operation aborted."));
            // After an aborted connect the worker must still log in.
            if (request == QLatin1String("connect"))
                QVERIFY(w.login());
            // The worker serves the next request.
            QVERIFY(server.command(QStringLiteral("clear")));
            w.request([](FtpClientThread& t) { t.onRequestFileList(QStringLiteral("/")); });
            QVERIFY(w.settle(testsupport::WaitMs));
            QCOMPARE(w.fileList.count(), 1);
        } else {
            // stop with its default wait must return true and end the thread.
            QVERIFY(w.thread.stop());
            QVERIFY2(clock.elapsed() < promisedMs, qPrintable(QString::number(clock.elapsed())));
            QVERIFY(w.thread.isFinished());
            QVERIFY(!w.thread.isConnected());
        }
        // No file, hidden or not, remains after any row.
        QCOMPARE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void commandNames()
    {
        // Each command code has a fixed name; code 15 gives the raw command's name and 16 gives an
        // empty string.
        QCOMPARE(FtpClientThread::commandName(FtpClientThread::NameList), QStringLiteral("QFtp::NameList"));
        QCOMPARE(FtpClientThread::commandName(15), QStringLiteral("QFtp::RawCommand"));
        QCOMPARE(FtpClientThread::commandName(16), QString());
    }
};

// No GUI application is needed, since the worker is tested without any window.
QTEST_GUILESS_MAIN(TstFtpClientThread)
#include "tst_ftpclientthread.moc"
