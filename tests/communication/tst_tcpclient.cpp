/*
 * Qt Test cases that drive the TCPClient singleton against a simulated processor, or against a
 * bare QTcpServer standing in for one, and check what reaches the wire and which signals come
 * back. Each case gets a fresh simulator, the default connect time-out, no stored password and an
 * empty message log, and every case ends with the session disconnected. A message handler
 * installed once records all log output, so a case can check that a password never appears in it.
 * Requests are built with request() and sent with sendRequest(). Replies are watched through
 * dataAvailable and enumsAvailable, and the bytes sent are read back from the simulator's received
 * lines.
 */
#include "sessionfixture.h"

#include "communication/metatypes.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

using namespace testsupport;

namespace {
// Holds every message logged during the current case, because init clears it;
// loginWithTheStoredPassword searches it for the password.
QStringList g_log;
// The handler that was active before initTestCase, kept so captured messages still reach it.
QtMessageHandler g_previousHandler = nullptr;

// Records the message first, then passes it on to the earlier handler if there was one.
void captureMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_log.append(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Writes to the native user-scope store that the client reads its admin password from. A null
// string removes the key, so nothing is stored; an empty but non-null string would be stored as a
// value.
void storeLoginPassword(const QString& password)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, ADMIN_SETTINGS_ORGANISATION,
                    ADMIN_SETTINGS_APPLICATION);
    if (password.isNull())
        store.remove(ADMIN_PASSWORD_KEY);
    else
        store.setValue(ADMIN_PASSWORD_KEY, password);
}

// Only command, path and stringValue are set; every other DataFromDevice field keeps its default,
// and the value defaults to a null string.
DataFromDevice request(const QString& verb, const QString& path, const QString& value = QString())
{
    DataFromDevice r;
    r.command = verb;
    r.path = path;
    r.stringValue = value;
    return r;
}
}

class TestTcpClient : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all cases: the argument types are registered before any spy records them,
    // and the capturing handler is installed.
    void initTestCase()
    {
        registerDeviceLinkMetaTypes();
        g_previousHandler = qInstallMessageHandler(captureMessages);
    }

    // Resetting the time-out here means a case that shortens it cannot affect the cases that run
    // after it.
    void init()
    {
        sim = startSimulator();
        TCPClient::instance()->setConnectTimeout(TCPClient::DefaultConnectTimeoutMs);
        storeLoginPassword(QString());
        g_log.clear();
    }

    void cleanup()
    {
        QVERIFY(disconnectSession());
        sim.reset();
    }

    // A null password is expected to produce an empty quoted password, and a password with a space
    // is expected to be sent inside quotes unchanged.
    void loginWithTheStoredPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expectedLine");
        QTest::newRow("nothing stored") << QString() << R"(connect administrator "")";
        QTest::newRow("stored password") << "pa ss" << R"(connect administrator "pa ss")";
    }

    // The first line the simulator received must be the login. When a password is stored, no
    // captured message may contain it and the masked login line must appear instead.
    void loginWithTheStoredPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expectedLine);
        storeLoginPassword(stored);
        QSignalSpy timeOut(TCPClient::instance(), &TCPClient::timeOutError);
        QVERIFY(connectSession());
        QCOMPARE(sim->receivedLines().value(0), expectedLine);
        QVERIFY(TCPClient::instance()->isAuthenticated());
        QCOMPARE(TCPClient::instance()->hostAddress(), DeviceAddress);
        if (!stored.isEmpty()) {
            for (const QString& line : qAsConst(g_log))
                QVERIFY2(!line.contains(stored), qPrintable("password logged: " + line));
            QVERIFY(g_log.join('\n').contains(R"(connect administrator "***")"));
        }
        // The time-out was for the way to the login only.
        QTest::qWait(100);
        QCOMPARE(timeOut.count(), 0);
    }

    // Placed inside quotes, this password would close the login line and start a second command.
    // The client is expected to send nothing at all and to let the 500 ms time-out fire.
    void passwordThatWouldBreakTheLineIsNotSent()
    {
        storeLoginPassword("x\"\nset \"\\\\this\\Node\\SV\\MasterPassword\" \"1");
        TCPClient::instance()->setConnectTimeout(500);
        QSignalSpy timeOut(TCPClient::instance(), &TCPClient::timeOutError);
        Persistency().setValue(IPADDRESS, DeviceAddress);
        TCPClient::instance()->doConnect();
        QVERIFY(timeOut.wait(testsupport::WaitMs));
        QVERIFY(sim->receivedLines().isEmpty());
    }

    // A refused login leaves the socket connected but unauthenticated, so the connect time-out
    // still fires afterwards and authenticated is never emitted.
    void refusedLoginIsReportedAndTimesOut()
    {
        sim->setRefuseLogin(true);
        TCPClient* session = TCPClient::instance();
        session->setConnectTimeout(500);
        QSignalSpy refused(session, &TCPClient::incorrectPassword);
        QSignalSpy timeOut(session, &TCPClient::timeOutError);
        QSignalSpy authenticated(session, &TCPClient::authenticated);
        Persistency().setValue(IPADDRESS, DeviceAddress);
        session->doConnect();
        QVERIFY(refused.wait(testsupport::WaitMs));
        QVERIFY(session->isConnected());
        QVERIFY(!session->isAuthenticated());
        QVERIFY(timeOut.wait(testsupport::WaitMs));
        QCOMPARE(authenticated.count(), 0);
    }

    // The lines must arrive exactly as listed and in send order: the non-ASCII value is unchanged,
    // an empty value is sent as "", and a sub drops its value. Waiting for the last line is enough
    // because lines arrive in order.
    void requestsReachTheProcessorByteForByte()
    {
        QVERIFY(connectSession());
        TCPClient* session = TCPClient::instance();
        session->sendRequest(request("get", R"(\\this\Node\AT\Class_Name)"));
        session->sendRequest(request("set", R"(\\this\Node\AT\Instance_Name\$)", "Zoné 1"));
        session->sendRequest(request("set", R"(\\this\Node\AT\Instance_Name\$)", ""));
        session->sendRequest(request("bump", R"(\\this\Config\BassManager\SV\MasterGain\step)", "+1"));
        session->sendRequest(request("sub", R"(\\this\Node\SV\Configuration\*)", "ignored"));
        QVERIFY(waitForLine(*sim, R"(sub "\\this\Node\SV\Configuration\*")"));
        const QStringList expected{
            R"(connect administrator "")",
            R"(get "\\this\Node\AT\Class_Name")",
            R"(set "\\this\Node\AT\Instance_Name\$" "Zoné 1")",
            R"(set "\\this\Node\AT\Instance_Name\$" "")",
            R"(bump "\\this\Config\BassManager\SV\MasterGain\step" "+1")",
            R"(sub "\\this\Node\SV\Configuration\*")",
        };
        QCOMPARE(sim->receivedLines(), expected);
    }

    // Each row puts a CR, an LF or a quote into the verb, the path or the value; any of these
    // would end or split the quoted line on the wire.
    void requestsThatWouldBreakTheLineAreRefused_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::newRow("LF in value") << "set" << R"(\\this\Node\AT\Instance_Name\$)"
                                     << "a\nset \"\\\\this\\Node\\SV\\MasterPassword\" \"1";
        QTest::newRow("CR in value") << "set" << R"(\\this\Node\AT\Instance_Name\$)" << "a\rb";
        QTest::newRow("quote in value") << "set" << R"(\\this\Node\AT\Instance_Name\$)" << "The \"Big\" Room";
        QTest::newRow("LF in path") << "get" << "\\\\this\\Node\nset" << "";
        QTest::newRow("quote in path") << "sub" << "\\\\this\\Node\"\\*" << "";
        QTest::newRow("LF in verb") << "get\nset" << R"(\\this\Node\AT\Class_Name)" << "";
    }

    // The login line is cleared first, so the only line expected is the harmless get sent after
    // the refused request. This shows the refusal neither sends anything nor stops later requests.
    void requestsThatWouldBreakTheLineAreRefused()
    {
        QFETCH(QString, verb);
        QFETCH(QString, path);
        QFETCH(QString, value);
        QVERIFY(connectSession());
        sim->clearReceivedLines();
        TCPClient::instance()->sendRequest(request(verb, path, value));
        TCPClient::instance()->sendRequest(request("get", R"(\\this\Node\AT\Class_Name)"));
        QVERIFY(waitForLine(*sim, R"(get "\\this\Node\AT\Class_Name")"));
        QCOMPARE(sim->receivedLines(), QStringList{R"(get "\\this\Node\AT\Class_Name")"});
        // A quote in a value that is never sent does no harm.
        QVERIFY(TCPClient::isSafeRequest(request("get", R"(\\x)", "a\"b")));
    }

    // Records each reply with the thread it was delivered on, to check both the order of replies
    // and the thread they arrive on.
    void repliesArriveInOrderOnTheMainThread()
    {
        QVERIFY(connectSession());
        TCPClient* session = TCPClient::instance();
        QStringList paths;
        QList<QThread*> threads;
        QObject context; // The connections end with the case, also one that fails.
        connect(session, &TCPClient::dataAvailable, &context, [&](const DataFromDevice& data) {
            paths.append(data.path + '=' + data.stringValue);
            threads.append(QThread::currentThread());
        });
        // The subscription's first report is the current gain, -20 in the simulator. Waiting for
        // it keeps it at index 0, ahead of the changes that follow.
        session->sendRequest(request("sub", R"(\\this\Config\BassManager\SV\MasterGain\*)"));
        QTRY_COMPARE(paths.size(), 1);
        // Each of the 50 changes is pushed as one report: -1 to -50 at indices 1 to 50. The
        // closing get lands at index 51, which gives the 52 awaited below.
        for (int i = 1; i <= 50; ++i)
            QVERIFY(sim->setValue(R"(\\this\Config\BassManager\SV\MasterGain)", QString::number(-i)));
        session->sendRequest(request("get", R"(\\this\Node\AT\Class_Name\$)"));
        QTRY_COMPARE(paths.size(), 52);
        QCOMPARE(paths.first(), QStringLiteral(R"(\\this\Config\BassManager\SV\MasterGain=-20)"));
        for (int i = 1; i <= 50; ++i)
            QCOMPARE(paths.at(i), QStringLiteral(R"(\\this\Config\BassManager\SV\MasterGain=%1)").arg(-i));
        QCOMPARE(paths.last(), QStringLiteral(R"(\\this\Node\AT\Class_Name=Sorellan24)"));
        // Every record must have been delivered on the thread of the application object.
        for (QThread* thread : qAsConst(threads))
            QCOMPARE(thread, QCoreApplication::instance()->thread());
    }

    // A connect to another processor while the first one's burst is still being
    // decoded: nothing of the burst reaches the new session.
    void recordsOfAReplacedConnectionAreDropped()
    {
        const QHostAddress first(QStringLiteral("10.77.0.12"));
        // With 20000 lines in one write, decoding is still going on when the first record arrives
        // and triggers the switch to the second processor.
        QByteArray burst;
        for (int i = 0; i < 20000; ++i)
            burst += "subr \"\\\\this\\Stale\\SV\\Value_" + QByteArray::number(i) + "\" \"" + QByteArray::number(i) + "\"\n";
        QTcpServer processor;
        QVERIFY(processor.listen(first, quint16(DEVICE_PORT)));
        // The hand-made processor sends a greeting, and answers the login line with the login
        // reply and the whole burst in a single write.
        connect(&processor, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = processor.nextPendingConnection();
            socket->write("Kivnet Console\n");
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &burst] {
                if (socket->readAll().contains("connect administrator"))
                    socket->write("connect logged in as administrator\n" + burst);
            });
        });
        auto second = startSimulator(SecondDeviceAddress);

        TCPClient* session = TCPClient::instance();
        int staleAfterSwitch = 0;
        bool switched = false;
        QObject context; // The connections end with the case, also one that fails.
        // The first stale record starts a connect to the second address from inside the handler.
        // Any stale record after that counts as a leak into the new session.
        connect(session, &TCPClient::dataAvailable, &context, [&](const DataFromDevice& d) {
            if (!d.path.startsWith(QLatin1String(R"(\\this\Stale)")))
                return;
            if (switched) {
                ++staleAfterSwitch;
                return;
            }
            switched = true;
            Persistency().setValue(IPADDRESS, SecondDeviceAddress);
            session->doConnect();
        });
        QSignalSpy authenticated(session, &TCPClient::authenticated);
        Persistency().setValue(IPADDRESS, first.toString());
        session->doConnect();
        QTRY_VERIFY(switched);
        // Two authentications are expected: the first processor's and the second's.
        QTRY_COMPARE(authenticated.count(), 2);
        QCOMPARE(session->hostAddress(), SecondDeviceAddress);
        // Gives records that were still queued from the first connection time to arrive, so a leak
        // would be seen.
        QTest::qWait(300);
        QCOMPARE(staleAfterSwitch, 0);
        QVERIFY(disconnectSession());
    }

    // A processor that sends a burst and closes: once the closed session has
    // settled, every decoded report of it has been delivered, the last
    // list included, and nothing of it comes later.
    void aSettledSessionHasDeliveredEveryReport()
    {
        const QHostAddress address(QStringLiteral("10.77.0.12"));
        constexpr int Burst = 20000;
        // The answer is the login reply, 20000 value lines and one two-entry list closed by endlc,
        // all sent in one write before the close.
        QByteArray answer = "connect logged in as administrator\n";
        for (int i = 0; i < Burst; ++i)
            answer += "subr \"\\\\this\\Burst\\SV\\Value_" + QByteArray::number(i) + "\" \"" + QByteArray::number(i)
                + "\"\n";
        answer += "lc \"\\\\this\\Burst\\SV\\Last\\EN\"\n\tone\n\ttwo\nendlc\n";
        QTcpServer processor;
        QVERIFY(processor.listen(address, quint16(DEVICE_PORT)));
        connect(&processor, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = processor.nextPendingConnection();
            socket->write("Kivnet Console\n");
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &answer] {
                if (!socket->readAll().contains("connect administrator"))
                    return;
                socket->write(answer);
                socket->disconnectFromHost(); // after the last byte is written
            });
        });

        TCPClient* session = TCPClient::instance();
        int values = 0;
        int lists = 0;
        QObject context; // The connections end with the case, also one that fails.
        connect(session, &TCPClient::dataAvailable, &context, [&](const DataFromDevice& d) {
            if (d.path.startsWith(QLatin1String(R"(\\this\Burst)")))
                ++values;
        });
        connect(session, &TCPClient::enumsAvailable, &context, [&] { ++lists; });
        QSignalSpy authenticated(session, &TCPClient::authenticated);
        Persistency().setValue(IPADDRESS, address.toString());
        session->doConnect();
        QVERIFY(authenticated.wait(testsupport::WaitMs));
        // No wait follows, so once sessionClosed returns every value and the list must already
        // have been counted.
        QVERIFY(sessionClosed());
        QCOMPARE(values, Burst);
        QCOMPARE(lists, 1);
        QCOMPARE(authenticated.count(), 1);
    }

    // A single get of a limit yields two records. Both carry the parent path without the Min
    // suffix, with a minValue of -80.
    void limitRepliesArriveTwice()
    {
        QVERIFY(connectSession());
        TCPClient* session = TCPClient::instance();
        QList<DataFromDevice> replies;
        QObject context; // The connections end with the case, also one that fails.
        connect(session, &TCPClient::dataAvailable, &context, [&](const DataFromDevice& d) { replies.append(d); });
        session->sendRequest(request("get", R"(\\this\Config\BassManager\SV\MasterGain\Min)"));
        QTRY_COMPARE(replies.size(), 2);
        for (const DataFromDevice& d : qAsConst(replies)) {
            QCOMPARE(d.path, QStringLiteral(R"(\\this\Config\BassManager\SV\MasterGain)"));
            QCOMPARE(d.minValue, QStringLiteral("-80"));
        }
    }

    // The greeting is delayed past the time-out. The socket must stay open after timeOutError, and
    // the greeting that arrives later must still lead to a login.
    void silentProcessorTimesOutAndALateGreetingStillLogsIn()
    {
        // Real time: the default 5 s time-out, the greeting at 6 s.
        sim->setReplyDelay(6000);
        TCPClient* session = TCPClient::instance();
        QSignalSpy timeOut(session, &TCPClient::timeOutError);
        QSignalSpy authenticated(session, &TCPClient::authenticated);
        QElapsedTimer clock;
        clock.start();
        Persistency().setValue(IPADDRESS, DeviceAddress);
        session->doConnect();
        QVERIFY(timeOut.wait(7000));
        const qint64 elapsed = clock.elapsed();
        // Bounds around the 5 s default. Staying below 6000 ms shows the time-out fired before the
        // greeting was sent.
        QVERIFY2(elapsed >= 4500 && elapsed <= 6000, qPrintable(QString::number(elapsed)));
        QVERIFY(session->isConnected());
        sim->setReplyDelay(0); // the login answer comes at once
        QVERIFY(authenticated.wait(testsupport::WaitMs));
        QVERIFY(session->isAuthenticated());
    }

    // The simulator goes silent as soon as the client connects. The client still sends its login
    // line but gets no answer, so it stays unauthenticated and the 800 ms time-out fires.
    void greetingWithoutLoginAnswerTimesOut()
    {
        TCPClient* session = TCPClient::instance();
        session->setConnectTimeout(800);
        connect(sim.get(), &DeviceSimulator::clientConnected, this, [this] { sim->setSilent(true); });
        QSignalSpy timeOut(session, &TCPClient::timeOutError);
        Persistency().setValue(IPADDRESS, DeviceAddress);
        session->doConnect();
        QVERIFY(timeOut.wait(testsupport::WaitMs));
        QVERIFY(waitForLine(*sim, R"(connect administrator "")"));
        QVERIFY(!session->isAuthenticated());
    }

    // connectionLost must fire exactly once and come before disconnected, which may fire more than
    // once. After the drop the session is no longer authenticated.
    void droppedConnectionIsReportedOnce()
    {
        QVERIFY(connectSession());
        TCPClient* session = TCPClient::instance();
        QSignalSpy lost(session, &TCPClient::connectionLost);
        QSignalSpy disconnected(session, &TCPClient::disconnected);
        QStringList order;
        QObject context; // The connections end with the case, also one that fails.
        connect(session, &TCPClient::connectionLost, &context, [&] { order << "lost"; });
        connect(session, &TCPClient::disconnected, &context, [&] { order << "disconnected"; });
        sim->dropConnections();
        QTRY_COMPARE(lost.count(), 1);
        QTRY_VERIFY(disconnected.count() >= 1);
        QTest::qWait(200);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(order.first(), QStringLiteral("lost"));
        QVERIFY(!session->isAuthenticated());
    }

    // A connect that is refused outright is reported through connectionLost, not through a
    // time-out.
    void nobodyListening()
    {
        QVERIFY(sim->setListening(false));
        TCPClient* session = TCPClient::instance();
        QSignalSpy lost(session, &TCPClient::connectionLost);
        Persistency().setValue(IPADDRESS, DeviceAddress);
        session->doConnect();
        QVERIFY(lost.wait(testsupport::WaitMs));
        QVERIFY(!session->isAuthenticated());
    }

    // The simulator cuts the connection in the middle of a list. The next connection must not
    // carry over the half-read list.
    void reconnectAfterADropInsideAnEnumeration()
    {
        QVERIFY(connectSession());
        TCPClient* session = TCPClient::instance();
        const QString tuning = QStringLiteral(R"(\\this\Config\Mono_Strip_1\SV\SpeakerTuning)");
        sim->setDropInNextEnumeration(true);
        QSignalSpy lost(session, &TCPClient::connectionLost);
        session->sendRequest(request("lc", tuning + R"(\EN)"));
        QVERIFY(lost.wait(testsupport::WaitMs));

        // The next connection starts clean: greeting, login and a whole list.
        QVERIFY(connectSession());
        QSignalSpy enums(session, &TCPClient::enumsAvailable);
        session->sendRequest(request("lc", tuning + R"(\EN)"));
        QVERIFY(enums.wait(testsupport::WaitMs));
        // Argument 1 is the list's path without the EN suffix, and argument 0 holds the entries;
        // more than one entry shows the whole list arrived.
        QCOMPARE(enums.first().at(1).toString(), tuning);
        QVERIFY(enums.first().at(0).toStringList().size() > 1);
    }

    // Connecting to another processor while connected moves the session to the new host. The login
    // must reach the second simulator.
    void connectAgainWhileConnected()
    {
        auto second = startSimulator(SecondDeviceAddress);
        QVERIFY(connectSession());
        QSignalSpy lost(TCPClient::instance(), &TCPClient::connectionLost);
        QSignalSpy timeOut(TCPClient::instance(), &TCPClient::timeOutError);
        QVERIFY(connectSession(SecondDeviceAddress));
        QCOMPARE(TCPClient::instance()->hostAddress(), SecondDeviceAddress);
        QVERIFY(waitForLine(*second, R"(connect administrator "")"));
        // Replacing a connection is not a loss, and the new attempt keeps its time-out.
        QTest::qWait(100);
        QCOMPARE(lost.count(), 0);
        QCOMPARE(timeOut.count(), 0);
        QVERIFY(disconnectSession());
    }

private:
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_GUILESS_MAIN(TestTcpClient)
#include "tst_tcpclient.moc"
