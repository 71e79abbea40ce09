#include "base/constants.h"
#include "communication/controllerhandle.h"
#include "communication/controllerline.h"
#include "communication/discoveryanswer.h"
#include "communication/socketqueue.h"
#include "desktopcontrollersim.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include "loopprobe.h"

#include <QtTest>

#include "waits.h"

#include <memory>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString controllerAddress = QStringLiteral("10.77.0.11");
const qint16 controllerPort = qint16(DEVICE_PORT);
// The largest image a test sends.
constexpr qint64 ImageBound = 16 * 1024 * 1024;
// The settle time for fakes that never break off, and the stall limit for
// controllers that stop reading for good.
const int shortSettleMs = 50;
const int shortStallMs = 300;

const QByteArray namePoll = "get \"\\\\this\\Node\\AT\\Instance_Name\"\n";

const QByteArray subscriptions = "sub \"\\\\this\\Node\\SV\\Controlled Node\\$\"\n"
                                 "sub \"\\\\this\\Node\\SV\\Label Brightness\\$\"\n"
                                 "sub \"\\\\this\\Node\\SV\\Button Brightness\\$\"\n"
                                 "sub \"\\\\this\\Node\\SV\\DisabelBMButton\\$\"\n"
                                 "sub \"\\\\this\\Node\\SV\\DisabelSpeakerSoloButton\\$\"\n"
                                 "sub \"\\\\this\\Node\\SV\\DisabelSpeakerMuteButton\\$\"\n";

// A controller that records every byte and writes what it is told to.
class FakeController : public QObject
{
public:
    FakeController()
    {
        m_ok = m_server.listen(QHostAddress(controllerAddress), DEVICE_PORT);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_peer = m_server.nextPendingConnection();
            connect(m_peer, &QTcpSocket::readyRead, this, [this] {
                const QByteArray bytes = m_peer->readAll();
                received += bytes;
                answerPolls(bytes);
            });
            connect(m_peer, &QTcpSocket::disconnected, this, [this] { peerClosed = true; });
        });
    }
    bool ok() const { return m_ok; }
    bool waitForPeer()
    {
        return QTest::qWaitFor([this] { return m_peer != nullptr; }, testsupport::WaitMs);
    }
    bool waitForBytes(int count, int timeoutMs = testsupport::WaitMs)
    {
        return QTest::qWaitFor([&] { return received.size() >= count; }, timeoutMs);
    }
    void sendRaw(const QByteArray& bytes)
    {
        m_peer->write(bytes);
        m_peer->flush();
    }
    QTcpSocket* peer() const { return m_peer; }

    QByteArray received;
    bool peerClosed = false;
    // Each name poll is answered this long after it arrived (-1: never).
    int pollAnswerMs = -1;
    int pollsAnswered = 0;

private:
    void answerPolls(const QByteArray& bytes)
    {
        m_lines += bytes;
        int end;
        while ((end = m_lines.indexOf('\n')) >= 0) {
            const bool poll = m_lines.left(end + 1) == namePoll;
            m_lines.remove(0, end + 1);
            if (!poll || pollAnswerMs < 0)
                continue;
            QTimer::singleShot(pollAnswerMs, this, [this] {
                if (!m_peer)
                    return;
                sendRaw("get \"\\\\this\\Node\\AT\\Instance_Name\" \"Desk\"\n");
                ++pollsAnswered;
            });
        }
        // Image bytes hold no line worth keeping.
        if (m_lines.size() > 4096)
            m_lines.clear();
    }

    QByteArray m_lines;
    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr;
    bool m_ok = false;
};

QString writeImage(const QTemporaryDir& dir, const QByteArray& bytes, const QString& name = QStringLiteral("fw.db"))
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray patternImage(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xff);
    return bytes;
}

// Every byte the fake wrote has reached the session and been read there.
bool sessionHasRead(const FakeController& fake, const ControllerHandle& handle)
{
    const QTcpSocket* socket = handle.findChild<QTcpSocket*>();
    return socket && QTest::qWaitFor([&] {
        int queued = -1;
        return fake.peer()->bytesToWrite() == 0 && viewConnection(fake.peer()->socketDescriptor(), 0).unacknowledged == 0
            && socket->bytesAvailable() == 0 && ::ioctl(int(socket->socketDescriptor()), FIONREAD, &queued) == 0
            && queued == 0;
    }, testsupport::WaitMs);
}

// Connects the session to the controller's address.
bool connectTo(ControllerHandle& handle)
{
    QSignalSpy connected(&handle, &ControllerHandle::connected);
    handle.connect(controllerAddress, controllerPort);
    return connected.wait(testsupport::WaitMs);
}

// True once the events posted before the call have been delivered.
bool drainPostedEvents()
{
    bool reached = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, testsupport::WaitMs);
}

// While it lives, the process can open one more descriptor and no other.
class OneDescriptorLeft
{
public:
    OneDescriptorLeft()
    {
        m_ok = ::getrlimit(RLIMIT_NOFILE, &m_saved) == 0;
        // The lowest free number is the one left below the new limit.
        const int lowest = ::fcntl(0, F_DUPFD, 0);
        m_ok = m_ok && lowest >= 0;
        if (!m_ok)
            return;
        ::close(lowest);
        struct rlimit lowered = m_saved;
        lowered.rlim_cur = rlim_t(lowest) + 1;
        m_ok = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~OneDescriptorLeft() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool ok() const { return m_ok; }

private:
    struct rlimit m_saved = {};
    bool m_ok = false;
};

DataFromDevice request(const QString& verb, const QString& path, const QString& value = QString())
{
    DataFromDevice r;
    r.command = verb;
    r.path = path;
    r.stringValue = value;
    return r;
}

} // namespace

class TestControllerHandle : public QObject
{
    Q_OBJECT

    // A session connected to the fake, its six subscriptions received.
    std::unique_ptr<ControllerHandle> connectedHandle(FakeController& fake)
    {
        auto handle = std::make_unique<ControllerHandle>();
        QSignalSpy connected(handle.get(), &ControllerHandle::connected);
        handle->connect(controllerAddress, controllerPort);
        if (!connected.wait(testsupport::WaitMs) || !fake.waitForPeer() || !fake.waitForBytes(subscriptions.size()))
            return nullptr;
        fake.received.clear();
        return handle;
    }

private slots:
    void initTestCase()
    {
        ControllerHandle::setStallLimit(1000);
    }

    void cleanup()
    {
        ControllerHandle::setStallLimit(1000);
        ControllerHandle::setSettleTime(ControllerHandle::SettleMs);
        ControllerHandle::setPollInterval(ControllerHandle::PollIntervalMs);
    }

    void connectSubscribesInOrderThenReports()
    {
        FakeController fake;
        QVERIFY(fake.ok());
        ControllerHandle handle;
        QSignalSpy connected(&handle, &ControllerHandle::connected);
        QSignalSpy sent(&handle, &ControllerHandle::messageSent);
        int sentAtSignal = -1;
        connect(&handle, &ControllerHandle::connected, this, [&] { sentAtSignal = sent.count(); });

        QVERIFY(!handle.isConnected());
        handle.connect(controllerAddress, controllerPort);
        QVERIFY(handle.isConnected()); // connecting counts
        // A second attempt while the first is pending changes nothing.
        handle.connect(QStringLiteral("10.77.0.12"), controllerPort);
        QVERIFY(connected.wait(testsupport::WaitMs));
        QCOMPARE(connected.count(), 1);
        QCOMPARE(connected.first().first().toString(), controllerAddress);
        QVERIFY(fake.waitForBytes(subscriptions.size()));
        QCOMPARE(fake.received, subscriptions);
        QCOMPARE(sentAtSignal, 6);
    }

    void reader_data()
    {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<QString>("brightness");
        QTest::addColumn<QString>("controlledNode");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QStringList>("locks"); // name=string/percent per lock report

        const QByteArray button = "subr \"\\\\this\\Node\\SV\\Button Brightness\\$\" \"3\"";
        const QByteArray node = "set \"\\\\this\\Node\\SV\\Controlled Node\\$\" \"12\"";
        QTest::newRow("CR LF split over two reads")
            << QList<QByteArray>{ button + "\r", "\n" } << "3" << "" << 1 << QStringList();
        QTest::newRow("lone CR ends a line") << QList<QByteArray>{ node + "\r" } << "" << "12" << 1 << QStringList();
        QTest::newRow("several lines in one read: the latest counts, announced once")
            << QList<QByteArray>{ button + "\n" + node + "\nget \"\\\\this\\Node\\SV\\Button Brightness\\$\" \"4\"\n" }
            << "4" << "12" << 1 << QStringList();
        QTest::newRow("label brightness is dropped")
            << QList<QByteArray>{ "subr \"\\\\this\\Node\\SV\\Label Brightness\\$\" \"3\"\n" } << "" << "" << 0
            << QStringList();
        QTest::newRow("writer OK is dropped") << QList<QByteArray>{ "writer OK\n" } << "" << "" << 0 << QStringList();
        QTest::newRow("verb and path only")
            << QList<QByteArray>{ "subr \"\\\\this\\Node\\SV\\Button Brightness\\$\"\n" } << "" << "" << 0
            << QStringList();
        QTest::newRow("verbs are exact")
            << QList<QByteArray>{ "SUBR \"\\\\this\\Node\\SV\\Button Brightness\\$\" \"3\"\nerror \"x\" \"y\"\n" } << ""
            << "" << 0 << QStringList();
        QTest::newRow("lock with percent field")
            << QList<QByteArray>{ "get \"\\\\this\\Node\\SV\\DisabelSpeakerMuteButton\\$\" \"1\" \"1.0\" \"100%\"\n" }
            << "" << "" << 0 << QStringList{ "DisabelSpeakerMuteButton=1/100" };
        QTest::newRow("a line beyond the bound is dropped, the next one is read")
            << QList<QByteArray>{ QByteArray(ControllerHandle::MaxPendingBytes + 10, 'x'), button + "\n" } << "3" << ""
            << 1 << QStringList();
    }

    void reader()
    {
        QFETCH(QList<QByteArray>, writes);
        FakeController fake;
        QVERIFY(fake.ok());
        auto handle = connectedHandle(fake);
        QVERIFY(handle);
        QSignalSpy messages(handle.get(), &ControllerHandle::messageReceived);
        QStringList locks;
        connect(handle.get(), &ControllerHandle::disableButtonInfo, this,
                [&](const QString& host, const QString& name, const DataFromDevice& data) {
                    QCOMPARE(host, controllerAddress);
                    QVERIFY(!data.path.contains(QLatin1String("\\$")));
                    locks << name + '=' + data.stringValue + '/' + data.percentValue;
                });

        // Each write is read before the next one goes out.
        for (const QByteArray& bytes : writes) {
            fake.sendRaw(bytes);
            QVERIFY(sessionHasRead(fake, *handle));
        }
        // A marker line proves everything before it was read.
        fake.sendRaw("get \"\\\\this\\Node\\SV\\DisabelBMButton\\$\" \"end\"\n");
        QTRY_VERIFY(locks.contains(QStringLiteral("DisabelBMButton=end/")));
        locks.removeAll(QStringLiteral("DisabelBMButton=end/"));

        QTEST(handle->brightness(), "brightness");
        QTEST(handle->controlledNode(), "controlledNode");
        QTEST(int(messages.count()), "messages");
        QTEST(locks, "locks");
    }

    // The controller's name and device id answered over the session, with or
    // without "\\this", are reported trimmed and cut as discovery cuts them;
    // the latest of each counts, announced once per pass.
    void attributeAnswers()
    {
        FakeController fake;
        QVERIFY(fake.ok());
        auto handle = connectedHandle(fake);
        QVERIFY(handle);
        QSignalSpy messages(handle.get(), &ControllerHandle::messageReceived);
        QStringList reported;
        connect(handle.get(), &ControllerHandle::attributeReported, this,
                [&](const QString& host, const QString& attribute, const QString& value) {
                    QCOMPARE(host, controllerAddress);
                    reported << attribute + '=' + value;
                });
        const QByteArray longName(DiscoveryMaxFieldLength + 10, 'n');
        fake.sendRaw("get \"\\\\this\\Node\\AT\\NodeAddress\" \"29\"\n"
                     "get \"\\\\this\\Node\\AT\\NodeAddress\" \" 30 \"\n"
                     "get \"\\\\Node\\AT\\Instance_Name\" \"" + longName + "\"\n"
                     "get \"\\\\this\\Node\\AT\\Software_Version\" \"2.0.4\"\n");
        QTRY_COMPARE(reported, QStringList({ "Instance_Name=" + longName.left(DiscoveryMaxFieldLength),
                                             QStringLiteral("NodeAddress=30") }));
        QVERIFY(sessionHasRead(fake, *handle));
        QCOMPARE(reported.size(), 2);
        QCOMPARE(messages.count(), 0);

        // Asked by name.
        fake.received.clear();
        handle->askAttribute(ControllerHandle::NodeAddressAttribute);
        QTRY_VERIFY(fake.received.contains("get \"\\\\this\\Node\\AT\\NodeAddress\"\n"));
    }

    // No aspect suffix survives in a read path, not even one that removing
    // another one joins together.
    void readPathsCarryNoAspect()
    {
        DataFromDevice record;
        QVERIFY(parseControllerLine("subr \"A\\\\rr\\\\t\" \"t\"", record));
        QCOMPARE(record.path, QStringLiteral("A\\\\t"));
        QVERIFY(parseControllerLine("get \"\\\\this\\Node\\SV\\Controlled Node\\$\" \"12\"", record));
        QCOMPARE(record.path, QStringLiteral("\\\\this\\Node\\SV\\Controlled Node"));
    }

    // A controller that pushes status lines without pause: each value's latest
    // is applied once per pass, and the flood is logged once per interval.
    void floodIsCoalescedAndLoggedOncePerInterval()
    {
        DesktopControllerSim controller(QHostAddress(controllerAddress), QStringLiteral("Desk"), QStringLiteral("1"));
        QVERIFY(controller.start());
        ControllerHandle handle;
        QVERIFY(connectTo(handle));
        QTRY_VERIFY(controller.device().subscriptions().size() >= 6);
        QSignalSpy messages(&handle, &ControllerHandle::messageReceived);
        QSignalSpy locks(&handle, &ControllerHandle::disableButtonInfo);

        static int floodLogs = 0;
        floodLogs = 0;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (text.contains(QLatin1String("status pushes in")))
                    ++floodLogs;
            });
        // The longest pass of the event loop (the controller's own pushes
        // included), reported, not asserted.
        testsupport::LoopProbe probe;
        QElapsedTimer clock;
        clock.start();
        controller.setFloodPushes(true);
        // A count, not a time: a busy machine floods more slowly. It goes on
        // until one interval was logged as a flood.
        const bool flooded = QTest::qWaitFor([&] { return floodLogs >= 1 && controller.floodLinesSent() >= 3000; },
                                             testsupport::scaledWaitMs(90000));
        controller.setFloodPushes(false);
        const qint64 elapsed = clock.elapsed();
        const qint64 pushed = controller.floodLinesSent() * 6 / 5;
        // The last pushes arrive.
        const bool settled = QTest::qWaitFor([&] {
            return handle.brightness() == controller.lastFloodBrightness() && controller.device().bytesToWrite() == 0;
        }, testsupport::WaitMs);
        probe.stop();
        qInstallMessageHandler(previous);
        qInfo("flood: %lld pushes in %lld ms, longest event-loop pass %lld ms", pushed, elapsed, probe.longestMs());

        QVERIFY(flooded);
        QVERIFY(settled);
        QVERIFY2(messages.count() + locks.count() < pushed / 10,
                 qPrintable(QStringLiteral("%1 announcements for %2 pushes").arg(messages.count() + locks.count()).arg(pushed)));
        QCOMPARE(locks.last().at(1).toString(), QStringLiteral("DisabelSpeakerMuteButton"));
        QCOMPARE(locks.last().at(2).value<DataFromDevice>().stringValue, controller.lastFloodMuteLock());
        QVERIFY(floodLogs >= 1);
        QVERIFY2(floodLogs <= elapsed / ControllerHandle::FloodIntervalMs + 2,
                 qPrintable(QStringLiteral("%1 flood lines in %2 ms").arg(floodLogs).arg(elapsed)));
    }

    void requestsAreEncodedAndUnsafeOnesRefused()
    {
        FakeController fake;
        QVERIFY(fake.ok());
        ControllerHandle idle;
        QSignalSpy idleSent(&idle, &ControllerHandle::messageSent);
        idle.send(request(SET, DC_BUTTON_BRIGHTNESS, QStringLiteral("1")));
        QCOMPARE(idleSent.count(), 0); // unconnected: dropped

        auto handle = connectedHandle(fake);
        QVERIFY(handle);
        QSignalSpy sent(handle.get(), &ControllerHandle::messageSent);
        handle->send(request(SET, DC_BUTTON_BRIGHTNESS, QStringLiteral("3\"\nset \"x\" \"y")));
        handle->send(request(SET, DC_LABEL_BRIGHTNESS, QStringLiteral("a\rb")));
        handle->send(request(SET, DC_BUTTON_BRIGHTNESS, QStringLiteral("4")));
        handle->send(request(GET, DC_CONTROLLED_NODE, QStringLiteral("ignored")));
        const QByteArray expected = "set \"\\\\this\\Node\\SV\\Button Brightness\\$\" \"4\"\n"
                                    "get \"\\\\this\\Node\\SV\\Controlled Node\\$\"\n";
        QCOMPARE(sent.count(), 2);
        // A request after them arrives right behind them: nothing else went out.
        handle->send(request(GET, DC_BUTTON_BRIGHTNESS));
        const QByteArray marker = "get \"\\\\this\\Node\\SV\\Button Brightness\\$\"\n";
        QVERIFY(fake.waitForBytes(expected.size() + marker.size()));
        QCOMPARE(fake.received, expected + marker);
    }

    void closingAndDeleting()
    {
        FakeController fake;
        QVERIFY(fake.ok());
        auto handle = connectedHandle(fake);
        QVERIFY(handle);
        fake.sendRaw("subr \"\\\\this\\Node\\SV\\Button Brightness\\$\" \"2\"\n"
                     "subr \"\\\\this\\Node\\SV\\Controlled Node\\$\" \"12\"\n");
        QTRY_COMPARE(handle->controlledNode(), QStringLiteral("12"));

        QSignalSpy disconnected(handle.get(), &ControllerHandle::disconnected);
        QStringList atClose;
        connect(handle.get(), &ControllerHandle::disconnected, this,
                [&] { atClose << handle->brightness() << handle->controlledNode(); });
        handle->disconnectFromHost();
        // Cleared at once, before the socket reports the close.
        QCOMPARE(handle->brightness(), QString());
        QCOMPARE(handle->controlledNode(), QString());
        QTRY_COMPARE(disconnected.count(), 1);
        QCOMPARE(atClose, QStringList({ QString(), QString() }));
        QCOMPARE(disconnected.first().first().toString(), controllerAddress);
        QTRY_VERIFY(fake.peerClosed);

        // A deleted session reports nothing, not even once the controller
        // has seen the close.
        QTcpSocket* first = fake.peer();
        auto other = std::make_unique<ControllerHandle>();
        QSignalSpy connected(other.get(), &ControllerHandle::connected);
        other->connect(controllerAddress, controllerPort);
        QVERIFY(connected.wait(testsupport::WaitMs));
        QTRY_VERIFY(fake.peer() != first);
        fake.peerClosed = false;
        bool reported = false;
        connect(other.get(), &ControllerHandle::disconnected, this, [&] { reported = true; });
        other.reset();
        QTRY_VERIFY(fake.peerClosed);
        QVERIFY(!reported);
    }

    // Input still unread at the close is dropped first: the close is an
    // orderly one, not a reset that would take from the controller what it
    // has not read yet.
    void closeWithUnreadInputIsOrderly()
    {
        FakeController fake;
        QVERIFY(fake.ok());
        auto handle = connectedHandle(fake);
        QVERIFY(handle);
        const qintptr watch = watchDescriptor(*fake.peer());
        QVERIFY(watch >= 0);
        // Written to the kernel at once; the session gets no chance to read it.
        fake.sendRaw("subr \"\\\\this\\Node\\SV\\Button Brightness\\$\" \"2\"\n");
        handle->disconnectFromHost();
        const bool orderly = QTest::qWaitFor([&] {
            const ConnectionView view = viewConnection(watch, 0);
            return view.state == ConnectionView::PeerClosed && view.unacknowledged == 0;
        }, testsupport::WaitMs);
        closeWatchDescriptor(watch);
        QVERIFY(orderly);
    }

    // Dropping unread input before a close takes one bounded pass, however
    // much the controller has written (and keeps writing).
    void dropBeforeCloseIsBounded()
    {
        FakeController fake;
        QVERIFY(fake.ok());
        QTcpSocket client;
        client.setReadBufferSize(4096);
        client.connectToHost(controllerAddress, DEVICE_PORT);
        QVERIFY(client.waitForConnected(testsupport::WaitMs));
        QVERIFY(fake.waitForPeer());
        fake.peer()->write(QByteArray(1 << 20, 'x'));
        const auto pending = [&client] {
            int queued = 0;
            ::ioctl(int(client.socketDescriptor()), FIONREAD, &queued);
            return client.bytesAvailable() + queued;
        };
        const qint64 limit = 16384;
        QTRY_VERIFY(pending() >= 4 * limit);
        const qint64 before = pending();
        dropPendingInput(client, limit);
        QCOMPARE(before - pending(), limit);
    }

    // A reconnect while the old connection cannot close (the controller
    // stopped reading, requests still to go out) returns at once and never
    // holds the loop: the old connection goes without waiting, the new
    // session comes up.
    void reconnectDoesNotWaitForTheOldConnection()
    {
        DesktopControllerSim controller(QHostAddress(controllerAddress), QStringLiteral("Desk"), QStringLiteral("3"));
        controller.device().setReceiveBuffer(4096);
        QVERIFY(controller.start());
        ControllerHandle handle;
        QVERIFY(connectTo(handle));
        QTRY_COMPARE(controller.device().connectionCount(), 1);
        controller.goSilent();
        // Far more than the systems hold for a peer that reads nothing.
        handle.send(request(SET, DC_LABEL_BRIGHTNESS, QString(8 << 20, QLatin1Char('x'))));
        handle.disconnectFromHost();
        auto* socket = handle.findChild<QTcpSocket*>();
        QVERIFY(socket);
        socket->flush();
        QCOMPARE(socket->state(), QAbstractSocket::ClosingState);
        QVERIFY(socket->bytesToWrite() > 0);

        QSignalSpy closed(&handle, &ControllerHandle::disconnected);
        QSignalSpy connected(&handle, &ControllerHandle::connected);
        QSignalSpy failed(&handle, &ControllerHandle::error);
        QSignalSpy timedOut(&handle, &ControllerHandle::timedOut);
        testsupport::LoopProbe probe(50);
        QElapsedTimer call;
        call.start();
        handle.connect(controllerAddress, controllerPort);
        QVERIFY2(call.elapsed() < 1000, qPrintable(QString::number(call.elapsed())));
        QTRY_VERIFY(connected.count() + failed.count() + timedOut.count() > 0);
        QCOMPARE(connected.count(), 1);
        QCOMPARE(closed.count(), 1); // the old connection's end, reported once
        QVERIFY2(probe.longestMs() < 1000, qPrintable(QString::number(probe.longestMs())));
    }

    void pollsNameExceptDuringTransfer()
    {
        FakeController fake;
        QVERIFY(fake.ok());
        fake.pollAnswerMs = 0;
        ControllerHandle::setPollInterval(20);
        auto handle = connectedHandle(fake);
        QVERIFY(handle);
        const QByteArray poll = namePoll;
        // The fake never breaks off: the connection need not stand long.
        ControllerHandle::setSettleTime(shortSettleMs);
        QTRY_VERIFY(fake.received.count(poll) >= 2);

        // Polls may come before the header, never inside the image.
        QTemporaryDir dir;
        const QByteArray image = patternImage(300000);
        QSignalSpy done(handle.get(), &ControllerHandle::uploadDone);
        handle->uploadDirectly(writeImage(dir, image), ImageBound, BoundedFile::Reach::Picked);
        QVERIFY(done.wait(testsupport::WaitMs));
        const QByteArray header = "write firmware 300000 \n";
        QVERIFY(fake.waitForBytes(header.size() + image.size()));
        const int at = fake.received.indexOf(header);
        QVERIFY(at >= 0);
        QCOMPARE(fake.received.mid(at + header.size(), image.size()), image);
        QTRY_VERIFY(fake.received.mid(at + header.size() + image.size()).count(poll) >= 1);
    }

    // A controller that stops answering without closing (switched off) ends
    // the session at the poll after MissedPollLimit unanswered ones, with a
    // reset; one that answers late, but before the next poll, keeps it.
    void unansweredPollsEndTheSession_data()
    {
        QTest::addColumn<int>("answerMs"); // -1: never
        QTest::addColumn<bool>("ends");
        QTest::newRow("silent") << -1 << true;
        QTest::newRow("answers late, within the interval") << 150 << false;
    }

    void unansweredPollsEndTheSession()
    {
        QFETCH(int, answerMs);
        QFETCH(bool, ends);
        FakeController fake;
        QVERIFY(fake.ok());
        fake.pollAnswerMs = answerMs;
        ControllerHandle::setPollInterval(400);
        auto handle = connectedHandle(fake);
        QVERIFY(handle);
        QSignalSpy closed(handle.get(), &ControllerHandle::disconnected);
        if (ends) {
            QVERIFY(closed.wait(testsupport::WaitMs));
            QCOMPARE(fake.received.count(namePoll), ControllerHandle::MissedPollLimit);
            QVERIFY(!handle->isConnected());
            QTRY_VERIFY(fake.peerClosed);
        } else {
            QTRY_VERIFY(fake.pollsAnswered >= 4);
            QCOMPARE(closed.count(), 0);
            QVERIFY(handle->isConnected());
        }
    }

    // While a transfer runs the polls pause, and their rule with them: a
    // controller that answers nothing while its kernel takes the image keeps
    // the session for many intervals; once the image is in, the rule holds again.
    void silenceDuringTransferKeepsTheSession()
    {
        DesktopControllerSim controller(QHostAddress(controllerAddress), QStringLiteral("Desk"), QStringLiteral("3"));
        controller.setImageReadPace(8192, 20);
        QVERIFY(controller.start());
        const int intervalMs = 50;
        ControllerHandle::setPollInterval(intervalMs);
        // The simulator never breaks off: the connection need not stand long.
        ControllerHandle::setSettleTime(shortSettleMs);
        ControllerHandle handle;
        QSignalSpy connected(&handle, &ControllerHandle::connected);
        handle.connect(controllerAddress, controllerPort);
        QVERIFY(connected.wait(testsupport::WaitMs));
        controller.device().setSilent(true);

        QSignalSpy closed(&handle, &ControllerHandle::disconnected);
        QSignalSpy done(&handle, &ControllerHandle::uploadDone);
        QTemporaryDir dir;
        QElapsedTimer transfer;
        transfer.start();
        handle.uploadDirectly(writeImage(dir, patternImage(300000)), ImageBound, BoundedFile::Reach::Picked);
        QVERIFY(done.wait(testsupport::WaitMs));
        QVERIFY2(transfer.elapsed() > 4 * intervalMs, qPrintable(QString::number(transfer.elapsed())));
        QCOMPARE(closed.count(), 0);
        QCOMPARE(controller.imagesReceived(), 1);
        QVERIFY(closed.wait(testsupport::WaitMs));
    }

    // A request sent while the image goes out waits for its end (the latest
    // per path): the image arrives byte for byte, the request after it.
    void requestsWaitForTheImage()
    {
        DesktopControllerSim controller(QHostAddress(controllerAddress), QStringLiteral("Desk"), QStringLiteral("3"));
        controller.setImageReadPace(8192, 20);
        QVERIFY(controller.start());
        ControllerHandle handle;
        QVERIFY(connectTo(handle));

        QTemporaryDir dir;
        const QByteArray image = patternImage(200000);
        QSignalSpy done(&handle, &ControllerHandle::uploadDone);
        QSignalSpy failed(&handle, &ControllerHandle::errorWhileUploading);
        // Right behind the header, and while the controller reads.
        handle.uploadDirectly(writeImage(dir, image), ImageBound, BoundedFile::Reach::Picked);
        handle.send(request(SET, DC_BUTTON_BRIGHTNESS, QStringLiteral("7")));
        QTRY_VERIFY(controller.imageBytesTaken() > 0);
        handle.send(request(SET, DC_BUTTON_BRIGHTNESS, QStringLiteral("8")));
        QVERIFY(controller.imageBytesTaken() < image.size());
        QTRY_COMPARE(done.count() + failed.count(), 1);
        QCOMPARE(done.count(), 1);
        QCOMPARE(controller.lastImage(), image);
        QTRY_COMPARE(controller.device().value(DC_BUTTON_BRIGHTNESS), QStringLiteral("8"));
        const QStringList lines = controller.device().receivedLines();
        const int header = lines.indexOf(QStringLiteral("write firmware 200000 "));
        QVERIFY(header >= 0);
        QCOMPARE(lines.mid(header + 1).filter(QStringLiteral("Button Brightness")),
                 QStringList{ QStringLiteral("set \"%1\" \"8\"").arg(DC_BUTTON_BRIGHTNESS) });
    }

    // A view the system refuses is no view: unknown, with the reason.
    void failedViewIsUnknown()
    {
        const ConnectionView none = viewConnection(-1, 0);
        QCOMPARE(none.state, ConnectionView::Unknown);
        QVERIFY(!none.failure.isEmpty());
        QTemporaryFile file;
        QVERIFY(file.open());
        const ConnectionView notSocket = viewConnection(file.handle(), 0);
        QCOMPARE(notSocket.state, ConnectionView::Unknown);
        QCOMPARE(notSocket.unacknowledged, -1);
        QVERIFY2(notSocket.failure.startsWith(QStringLiteral("TCP_INFO")), qPrintable(notSocket.failure));
    }

    // Keep-alive times the system refuses in part leave the connection with
    // the times it had: the options set before the refused one are undone.
    void refusedKeepAliveTimesChangeNothing_data()
    {
        QTest::addColumn<int>("idleMs");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("count");
        // The system's limits: 32767 s idle and apart, 127 probes.
        QTest::newRow("idle refused, after switching probes on") << 40000 * 1000 << 1000 << 5;
        QTest::newRow("interval refused, after the idle time") << 1000 << 40000 * 1000 << 5;
        QTest::newRow("count refused, after idle and interval") << 1000 << 1000 << 1000;
    }

    void refusedKeepAliveTimesChangeNothing()
    {
        QFETCH(int, idleMs);
        QFETCH(int, intervalMs);
        QFETCH(int, count);
        FakeController fake;
        QVERIFY(fake.ok());
        QTcpSocket client;
        client.connectToHost(controllerAddress, DEVICE_PORT);
        QVERIFY(client.waitForConnected(testsupport::WaitMs));
        const int descriptor = int(client.socketDescriptor());
        const auto probesOn = [descriptor] {
            int on = -1;
            socklen_t length = sizeof on;
            return ::getsockopt(descriptor, SOL_SOCKET, SO_KEEPALIVE, &on, &length) == 0 ? on : -1;
        };
        // Times of its own, probes off.
        QVERIFY(setKeepAliveTimes(descriptor, { 7000, 3000, 4 }));
        const int off = 0;
        QCOMPARE(::setsockopt(descriptor, SOL_SOCKET, SO_KEEPALIVE, &off, sizeof off), 0);

        QVERIFY(!setKeepAliveTimes(descriptor, { idleMs, intervalMs, count }));
        KeepAliveTimes now;
        QVERIFY(keepAliveTimes(descriptor, &now));
        QCOMPARE(now.idleMs, 7000);
        QCOMPARE(now.intervalMs, 3000);
        QCOMPARE(now.count, 4);
        QCOMPARE(probesOn(), 0);
    }

    void transfer_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<float>>("progress");

        QTest::newRow("10000 bytes: one full piece and one of 1808")
            << 10000 << QList<float>{ 0.22f, 82.14f, 100.22f };
        QTest::newRow("16384 bytes: two full pieces, then an empty read")
            << 16384 << QList<float>{ 22 * 100.0f / 16384, 8214 * 100.0f / 16384, 16406 * 100.0f / 16384 };
        QTest::newRow("empty image") << 0 << QList<float>{ 100.0f };
    }

    void transfer()
    {
        QFETCH(int, size);
        QFETCH(QList<float>, progress);
        FakeController fake;
        QVERIFY(fake.ok());
        auto handle = connectedHandle(fake);
        QVERIFY(handle);
        // The fake never breaks off: the connection need not stand long.
        ControllerHandle::setSettleTime(shortSettleMs);
        QTemporaryDir dir;
        const QByteArray image = patternImage(size);
        const QString path = writeImage(dir, image);

        QStringList events;
        QList<float> values;
        connect(handle.get(), &ControllerHandle::uploadInProgressChanged, this,
                [&](bool on) { events << (on ? "in progress" : "not in progress"); });
        connect(handle.get(), &ControllerHandle::uploadDone, this, [&] { events << "done"; });
        connect(handle.get(), &ControllerHandle::progressChanged, this, [&](float value) {
            events << "progress";
            values << value;
        });
        QSignalSpy failed(handle.get(), &ControllerHandle::errorWhileUploading);

        handle->uploadDirectly(path, ImageBound, BoundedFile::Reach::Picked);
        QTRY_COMPARE(values.size(), progress.size());
        QTRY_COMPARE(events.count(QStringLiteral("done")), 1);

        const QByteArray header = "write firmware " + QByteArray::number(size) + " \n";
        QCOMPARE(fake.received, header + image);
        QCOMPARE(values.size(), progress.size());
        for (int i = 0; i < values.size(); ++i)
            QVERIFY2(qAbs(values.at(i) - progress.at(i)) < 0.01f,
                     qPrintable(QStringLiteral("%1: %2 != %3").arg(i).arg(values.at(i)).arg(progress.at(i))));
        QCOMPARE(events.first(), QStringLiteral("in progress"));
        QCOMPARE(events.indexOf(QStringLiteral("not in progress")) + 1, events.indexOf(QStringLiteral("done")));
        QCOMPARE(failed.count(), 0);
        QVERIFY(!handle->uploadInProgress());
    }

    void transferFailures()
    {
        FakeController fake;
        QVERIFY(fake.ok());
        auto handle = connectedHandle(fake);
        QVERIFY(handle);
        QSignalSpy failed(handle.get(), &ControllerHandle::errorWhileUploading);
        QSignalSpy done(handle.get(), &ControllerHandle::uploadDone);

        // A missing file is reported and sends nothing.
        handle->uploadDirectly(QStringLiteral("/nonexistent/fw.db"), ImageBound, BoundedFile::Reach::Picked);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.takeFirst().first().toString(), QStringLiteral("Firmware file not found"));
        QVERIFY(!handle->uploadInProgress());

        // A file of the cache reached through a link of either kind, or a
        // file past the bound, is refused before anything is sent.
        QTemporaryDir dir;
        const QString elsewhere = writeImage(dir, patternImage(3000), QStringLiteral("elsewhere"));
        QVERIFY(QFile::link(elsewhere, dir.filePath(QStringLiteral("linked"))));
        QCOMPARE(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(dir.filePath("hard")).constData()), 0);
        const struct
        {
            QString path;
            qint64 bound;
            QString message;
        } refused[] = {
            { dir.filePath("linked"), ImageBound, QStringLiteral("Firmware file cannot be read: it is a link.") },
            { dir.filePath("hard"), ImageBound, QStringLiteral("Firmware file cannot be read: it is a hard link.") },
            { writeImage(dir, patternImage(3000)), 2999,
              QStringLiteral("Firmware file cannot be read: it is larger than 2999 bytes.") },
        };
        for (const auto& file : refused) {
            handle->uploadDirectly(file.path, file.bound, BoundedFile::Reach::Own);
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.takeFirst().first().toString(), file.message);
            QVERIFY(!handle->uploadInProgress());
        }

        QVERIFY(handle->isConnected());

        // A file that cannot be read is a failure, not a completed upload;
        // the controller has had the header, so the connection is reset.
        QSignalSpy closed(handle.get(), &ControllerHandle::disconnected);
        handle->uploadDirectly(QStringLiteral("/proc/self/mem"), ImageBound, BoundedFile::Reach::Picked);
        QTRY_COMPARE(failed.count(), 1);
        QTRY_VERIFY(fake.peerClosed);
        QVERIFY(drainPostedEvents());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(done.count(), 0);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!handle->uploadInProgress());
        QCOMPARE(fake.received, QByteArray("write firmware 0 \n"));
    }

    void controllerClosingMidTransfer()
    {
        DesktopControllerSim controller(QHostAddress(controllerAddress), QStringLiteral("Desk"), QStringLiteral("3"));
        QVERIFY(controller.start());
        controller.setCloseAfterImageBytes(4000);
        ControllerHandle handle;
        QVERIFY(connectTo(handle));

        QTemporaryDir dir;
        QSignalSpy failed(&handle, &ControllerHandle::errorWhileUploading);
        QSignalSpy errors(&handle, &ControllerHandle::error);
        QSignalSpy done(&handle, &ControllerHandle::uploadDone);
        QSignalSpy progress(&handle, &ControllerHandle::uploadInProgressChanged);
        handle.uploadDirectly(writeImage(dir, patternImage(1 << 20)), ImageBound, BoundedFile::Reach::Picked);
        QVERIFY(failed.wait(testsupport::WaitMs));
        QTRY_COMPARE(controller.incompleteTransfers(), 1);
        // The session has seen the reset, and what it posted before has run.
        QTRY_VERIFY(!handle.isConnected());
        QVERIFY(drainPostedEvents());
        // Reported once; the state is cleared, so later errors are plain ones.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(done.count(), 0);
        QVERIFY(!handle.uploadInProgress());
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.last().first().toBool(), false);
        QCOMPARE(controller.imagesReceived(), 0);
        handle.send(request(GET, DC_CONTROLLED_NODE));
        QCOMPARE(failed.count(), 1);
        Q_UNUSED(errors)
    }

    // A transfer that fails with the connection still standing resets it at
    // once: what was still queued (the rest of the image, the name poll) never
    // reaches the controller, which sees the reset right after the failure
    // message; the session ends as after any lost connection.
    void failureResetsTheConnection_data()
    {
        QTest::addColumn<qint64>("stopAfter"); // -1: reads on, slowly
        QTest::newRow("stalled: the controller stops reading") << qint64(4096);
        QTest::newRow("closed mid-transfer while the controller reads slowly") << qint64(-1);
    }

    void failureResetsTheConnection()
    {
        QFETCH(qint64, stopAfter);
        DesktopControllerSim controller(QHostAddress(controllerAddress), QStringLiteral("Desk"), QStringLiteral("3"));
        controller.setImageTaking(-1, stopAfter, stopAfter >= 0 ? 0 : 2048);
        QVERIFY(controller.start());
        ControllerHandle::setStallLimit(shortStallMs);
        ControllerHandle::setPollInterval(20);
        ControllerHandle handle;
        QVERIFY(connectTo(handle));

        QTemporaryDir dir;
        QSignalSpy closed(&handle, &ControllerHandle::disconnected);
        QSignalSpy done(&handle, &ControllerHandle::uploadDone);
        DesktopControllerSim::ImageLink atFailure;
        QElapsedTimer sinceFailure;
        connect(&handle, &ControllerHandle::errorWhileUploading, this, [&] {
            atFailure = controller.imageLink();
            sinceFailure.start();
        });
        handle.uploadDirectly(writeImage(dir, patternImage(1 << 20)), ImageBound, BoundedFile::Reach::Picked);
        if (stopAfter < 0) {
            QTRY_VERIFY(controller.imageBytesTaken() >= 16384);
            handle.disconnectFromHost();
        }
        QTRY_VERIFY(sinceFailure.isValid());
        QTRY_VERIFY(controller.imageLink().reset);
        QVERIFY2(sinceFailure.elapsed() < 1000, qPrintable(QString::number(sinceFailure.elapsed())));
        QCOMPARE(controller.imageLink().bytesReceived, atFailure.bytesReceived);
        QVERIFY(atFailure.bytesReceived < (1 << 20));
        QCOMPARE(done.count(), 0);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!handle.isConnected());
        QCOMPARE(controller.imagesReceived(), 0);
    }

    // Done only once the controller has the image; whatever keeps it from
    // getting all of it ends the transfer with an error.
    void transferEndsHonestly_data()
    {
        QTest::addColumn<qint64>("breakAfter");
        QTest::addColumn<qint64>("stopAfter");
        QTest::addColumn<int>("pacePerTick"); // bytes per 20 ms, 0: at once
        QTest::addColumn<int>("breakDelayMs"); // stops reading at breakAfter, resets this much later
        QTest::addColumn<int>("answerMs"); // "writer OK" this long after the header, -1: after the image
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("failure"); // empty: delivered; "*": any error text
        QTest::addColumn<int>("halfCloseMs"); // half-closes this long after "writer OK", -1: never
        QTest::addColumn<qint64>("halfCloseRead"); // then reads this much and closes, -1: all of it
        QTest::addColumn<bool>("resetLost"); // the reset of its break-off never arrives
        QTest::addColumn<bool>("fallsSilent"); // answers nothing once the image is in

        QTest::newRow("takes it all")
            << qint64(-1) << qint64(-1) << 0 << 0 << -1 << 60000 << "" << -1 << qint64(-1) << false << false;
        QTest::newRow("breaks off after 4096 bytes")
            << qint64(4096) << qint64(-1) << 0 << 0 << -1 << 60000 << "*" << -1 << qint64(-1) << false << false;
        QTest::newRow("reads slowly, breaks off after 20000 bytes")
            << qint64(20000) << qint64(-1) << 2048 << 0 << -1 << 60000 << "*" << -1 << qint64(-1) << false << false;
        QTest::newRow("reads slowly")
            << qint64(-1) << qint64(-1) << 8192 << 0 << -1 << 200000 << "" << -1 << qint64(-1) << false << false;
        QTest::newRow("stops reading after 4096 bytes")
            << qint64(-1) << qint64(4096) << 0 << 0 << -1 << 60000 << "The controller stopped taking the firmware."
            << -1 << qint64(-1) << false << false;
        // Its kernel takes every byte and its answer to the header comes
        // after the last one left: the answer proves nothing.
        QTest::newRow("answers the header 50 ms late, takes 4096 bytes, breaks off 300 ms later")
            << qint64(4096) << qint64(-1) << 0 << 300 << 50 << 60000 << "*" << -1 << qint64(-1) << false << false;
        QTest::newRow("answers the header 500 ms late, reads slowly, breaks off near the end")
            << qint64(27000) << qint64(-1) << 1000 << 300 << 500 << 30000 << "*" << -1 << qint64(-1) << false << false;
        QTest::newRow("answers the header 50 ms late, takes it all") << qint64(-1) << qint64(-1) << 0 << 0 << 50
                                                                    << 60000 << "" << -1 << qint64(-1) << false << false;
        // A half-close is no end: the controller can still reset the
        // connection with the image unread.
        QTest::newRow("answers the header 50 ms late, half-closes 300 ms later, reads 4096 bytes, closes")
            << qint64(-1) << qint64(-1) << 0 << 0 << 50 << 60000 << "*" << 300 << qint64(4096) << false << false;
        QTest::newRow("answers the header 50 ms late, half-closes 300 ms later, reads it all")
            << qint64(-1) << qint64(-1) << 0 << 0 << 50 << 60000 << "" << 300 << qint64(-1) << false << false;
        // Its kernel took every byte; only a probe draws a fresh reset.
        QTest::newRow("takes it all in its kernel, breaks off 300 ms later, the reset lost")
            << qint64(4096) << qint64(-1) << 0 << 300 << 50 << 60000 << "*" << -1 << qint64(-1) << true << false;
        // Its kernel acknowledged every byte, then nothing more comes: no
        // reset, no answer to the probes.
        QTest::newRow("takes it all, then falls silent")
            << qint64(-1) << qint64(-1) << 0 << 0 << -1 << 60000 << "The controller did not answer." << -1 << qint64(-1)
            << false << true;
    }

    void transferEndsHonestly()
    {
        QFETCH(qint64, breakAfter);
        QFETCH(qint64, stopAfter);
        QFETCH(int, pacePerTick);
        QFETCH(int, breakDelayMs);
        QFETCH(int, answerMs);
        QFETCH(int, size);
        QFETCH(QString, failure);
        QFETCH(int, halfCloseMs);
        QFETCH(qint64, halfCloseRead);
        QFETCH(bool, resetLost);
        QFETCH(bool, fallsSilent);
        DesktopControllerSim controller(QHostAddress(controllerAddress), QStringLiteral("Desk"), QStringLiteral("3"));
        controller.setImageTaking(breakAfter, stopAfter, pacePerTick);
        controller.setBreakDelay(breakDelayMs);
        controller.setHeaderAnswerDelay(answerMs);
        controller.setHalfClose(halfCloseMs, halfCloseRead);
        controller.setResetLost(resetLost);
        controller.setFallSilent(fallsSilent);
        QVERIFY(controller.start());
        // One that never reads again fails as well at a shorter limit.
        if (stopAfter >= 0)
            ControllerHandle::setStallLimit(shortStallMs);
        ControllerHandle handle;
        QVERIFY(connectTo(handle));

        QTemporaryDir dir;
        const QByteArray image = patternImage(size);
        QSignalSpy failed(&handle, &ControllerHandle::errorWhileUploading);
        QSignalSpy done(&handle, &ControllerHandle::uploadDone);
        QSignalSpy closed(&handle, &ControllerHandle::disconnected);
        qint64 takenAtDone = -1;
        int closedAtEnd = -1;
        const auto end = [&] {
            takenAtDone = controller.imageBytesTaken();
            closedAtEnd = closed.count();
        };
        connect(&handle, &ControllerHandle::uploadDone, this, end);
        connect(&handle, &ControllerHandle::errorWhileUploading, this, end);
        handle.uploadDirectly(writeImage(dir, image), ImageBound, BoundedFile::Reach::Picked);
        QTRY_COMPARE(done.count() + failed.count(), 1);
        QVERIFY(!handle.uploadInProgress());
        if (failure.isEmpty()) {
            QCOMPARE(done.count(), 1);
            QTRY_COMPARE(controller.lastImage(), image);
            // A slow reader holds little in its kernel buffer: it had taken
            // nearly all of the image when the transfer ended.
            if (pacePerTick > 0)
                QVERIFY2(takenAtDone >= size - 32768, qPrintable(QString::number(takenAtDone)));
        } else {
            QCOMPARE(done.count(), 0);
            if (failure != QLatin1String("*"))
                QCOMPARE(failed.first().first().toString(), failure);
            // One that fell silent had it all: it cannot be shown.
            QCOMPARE(controller.imagesReceived(), fallsSilent ? 1 : 0);
        }
        if (resetLost)
            QCOMPARE(controller.lostResets(), 1);
        // After the controller's close the session ends with the transfer.
        if (halfCloseMs >= 0) {
            QCOMPARE(closedAtEnd, 0);
            QTRY_COMPARE(closed.count(), 1);
        }
    }

    // With no descriptor to spare, the transfer reads the connection through
    // the socket's own: a controller that kept part of the image is no
    // success. Once the controller closes, nothing is left to watch the rest
    // through: a failure.
    void noDescriptorToSpare_data()
    {
        QTest::addColumn<qint64>("stopAfter");
        QTest::addColumn<int>("halfCloseMs"); // half-closes this long after "writer OK", then reads it all
        QTest::addColumn<QString>("failure"); // "*": any error text
        QTest::newRow("stops reading after 4096 bytes")
            << qint64(4096) << -1 << "The controller stopped taking the firmware.";
        QTest::newRow("answers the header 50 ms late, half-closes 300 ms later, reads it all")
            << qint64(-1) << 300 << "*";
    }

    void noDescriptorToSpare()
    {
        QFETCH(qint64, stopAfter);
        QFETCH(int, halfCloseMs);
        QFETCH(QString, failure);
        DesktopControllerSim controller(QHostAddress(controllerAddress), QStringLiteral("Desk"), QStringLiteral("3"));
        controller.setImageTaking(-1, stopAfter, 0);
        if (halfCloseMs >= 0) {
            controller.setHeaderAnswerDelay(50);
            controller.setHalfClose(halfCloseMs, -1);
        }
        QVERIFY(controller.start());
        ControllerHandle::setStallLimit(shortStallMs);
        ControllerHandle handle;
        QVERIFY(connectTo(handle));

        QTemporaryDir dir;
        const QString path = writeImage(dir, patternImage(60000));
        QSignalSpy failed(&handle, &ControllerHandle::errorWhileUploading);
        QSignalSpy done(&handle, &ControllerHandle::uploadDone);
        {
            // The image takes the last one.
            OneDescriptorLeft exhausted;
            QVERIFY(exhausted.ok());
            handle.uploadDirectly(path, ImageBound, BoundedFile::Reach::Picked);
        }
        QVERIFY(handle.uploadInProgress());
        QTRY_COMPARE(done.count() + failed.count(), 1);
        QCOMPARE(done.count(), 0);
        if (failure != QLatin1String("*"))
            QCOMPARE(failed.first().first().toString(), failure);
        QTRY_VERIFY(!handle.isConnected());
    }

    // What the system shows decides, through a view the test shapes. Where it
    // shows every connection, a view that fails is a failure. Where it shows
    // when the controller's last segment came, only one at the settle's end
    // or later answers the probe: the view places that arrival just before or
    // just after the end, and none after it. A failure resets the connection.
    void shapedViews_data()
    {
        QTest::addColumn<bool>("viewFails");
        QTest::addColumn<int>("arrivalMs"); // from the settle's end
        QTest::addColumn<QString>("failure"); // empty: done
        QTest::newRow("the view fails")
            << true << 0 << "The controller's receipt of the firmware cannot be checked.";
        QTest::newRow("the last segment came 10 ms before the settle's end")
            << false << -10 << "The controller did not answer.";
        QTest::newRow("the last segment came 10 ms after the settle's end") << false << 10 << "";
    }

    void shapedViews()
    {
        QFETCH(bool, viewFails);
        QFETCH(int, arrivalMs);
        QFETCH(QString, failure);
        FakeController fake;
        QVERIFY(fake.ok());
        auto handle = connectedHandle(fake);
        QVERIFY(handle);
        // Before the answer, the last segment came at the first look: the
        // settle, which begins once every byte is acknowledged, counts from it.
        qint64 firstLook = -1;
        handle->setViewFilter([&](ConnectionView view, qint64 now) {
            if (viewFails) {
                ConnectionView none;
                none.failure = QStringLiteral("TCP_INFO: Bad file descriptor");
                return none;
            }
            if (firstLook < 0)
                firstLook = now;
            const qint64 answer = firstLook + ControllerHandle::settleTime() + arrivalMs;
            view.sinceLastReceivedMs = now - (now >= answer ? answer : firstLook);
            return view;
        });
        QTemporaryDir dir;
        QSignalSpy failed(handle.get(), &ControllerHandle::errorWhileUploading);
        QSignalSpy done(handle.get(), &ControllerHandle::uploadDone);
        handle->uploadDirectly(writeImage(dir, patternImage(10000)), ImageBound, BoundedFile::Reach::Picked);
        QTRY_COMPARE(done.count() + failed.count(), 1);
        if (failure.isEmpty()) {
            QCOMPARE(done.count(), 1);
            return;
        }
        QCOMPARE(done.count(), 0);
        QCOMPARE(failed.first().first().toString(), failure);
        QTRY_VERIFY(fake.peerClosed);
    }
};

QTEST_GUILESS_MAIN(TestControllerHandle)
#include "tst_controllerhandle.moc"
