/*
 * Drives a device simulator over real TCP and UDP sockets and checks the exact lines it sends
 * back. Each test gets a fresh in-process simulator from init. It reaches the simulator through
 * the Client helper, which reads the text protocol line by line, and asserts replies, pushes,
 * logged lines and connection states. The UDP tests send discovery queries and sets from a socket
 * bound to the host address and keep only the answers from the expected sender. The executable
 * tests start the standalone simulator program named by an environment variable and talk to it
 * over TCP, UDP and its standard input, then check its output, log and exit code.
 */
#include "devicesimulator.h"

#include "base/constants.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include "waits.h"

#include <memory>

namespace {

// The host, the two device addresses and the broadcast address share one subnet. Simulators bind
// the device addresses, and the test sockets bind the host address.
const QHostAddress hostAddress(QStringLiteral("10.77.0.1"));
const QHostAddress deviceAddress(QStringLiteral("10.77.0.10"));
const QHostAddress secondDeviceAddress(QStringLiteral("10.77.0.11"));
const QHostAddress broadcastAddress(QStringLiteral("10.77.0.255"));

// Table keys as the simulator stores them, with two leading backslashes and no aspect suffix;
// requests add suffixes such as \f, \* or \$ on top of these.
const QString configuration = QStringLiteral(R"(\\this\Node\SV\Configuration)");
const QString gain = QStringLiteral(R"(\\this\Config\BassManager\SV\Input_1_Gain)");
const QString tuning = QStringLiteral(R"(\\this\Config\Mono_Strip_1\SV\SpeakerTuning)");
const QString instanceName = QStringLiteral(R"(\\this\Node\AT\Instance_Name)");

// Five lines: a delay line and four gets of node attributes using the \\Node prefix without \this.
// The size is 10 + 25 + 28 + 31 + 26 = 120 bytes, which the broadcast test checks before sending.
QByteArray discoveryQuery()
{
    return QByteArrayLiteral("delay 100\n"
                             "get \\\\Node\\AT\\Class_Name\n"
                             "get \\\\Node\\AT\\Instance_Name\n"
                             "get \\\\Node\\AT\\Software_Version\n"
                             "get \\\\Node\\AT\\NodeAddress\n");
}

// Expected single-datagram reply to discoveryQuery: each get echoes its quoted path followed by
// the quoted value, in the query's order, and the delay line produces no reply line.
QByteArray discoveryAnswer(const QString& className, const QString& name, const QString& version,
                           const QString& node)
{
    return QStringLiteral("get \"\\\\Node\\AT\\Class_Name\" \"%1\"\n"
                          "get \"\\\\Node\\AT\\Instance_Name\" \"%2\"\n"
                          "get \"\\\\Node\\AT\\Software_Version\" \"%3\"\n"
                          "get \"\\\\Node\\AT\\NodeAddress\" \"%4\"\n")
        .arg(className, name, version, node)
        .toUtf8();
}

// A plain TCP client that collects what the simulator sends, line by line.
// It waits with the event loop running, since the simulator lives in this thread.
class Client
{
public:
    // Starts connecting at once, but nothing arrives until the caller runs the event loop, for
    // example through waitConnected. Every readyRead appends to received, so data that comes
    // before nextLine is called is kept.
    explicit Client(const QHostAddress& address = deviceAddress)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(address, DEVICE_PORT);
    }

    // Both poll the socket state under QTest::qWaitFor, which processes events until the state
    // matches or testsupport::WaitMs passes, and return false on time-out.
    bool waitConnected() { return QTest::qWaitFor([this] { return socket.state() == QTcpSocket::ConnectedState; }, testsupport::WaitMs); }
    bool waitDisconnected() { return QTest::qWaitFor([this] { return socket.state() == QTcpSocket::UnconnectedState; }, testsupport::WaitMs); }

    void send(const QString& line) { socket.write(line.toUtf8() + '\n'); }

    // The next line, without its end; a null string after the time-out.
    QString nextLine(int timeoutMs = testsupport::WaitMs)
    {
        // Waits until at least one full line is buffered. With timeoutMs 0 it only checks what is
        // already there, which dropAndClose relies on after the peer has closed.
        if (!QTest::qWaitFor([this] { return received.contains('\n'); }, timeoutMs))
            return QString();
        const int end = received.indexOf('\n');
        QByteArray line = received.left(end);
        // Removes the line and its newline so the next call starts at the following line. A
        // trailing carriage return is dropped, so CR LF and LF endings compare the same.
        received.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        return QString::fromUtf8(line);
    }

    // Collects count lines in order. A time-out yields a null entry rather than stopping, so the
    // list always has count entries and a failed comparison shows which line was missing.
    QStringList lines(int count)
    {
        QStringList result;
        for (int i = 0; i < count; ++i)
            result << nextLine();
        return result;
    }

    // Connects, takes the greeting and logs in.
    bool login()
    {
        // Fails on any missing step: no connection, a different greeting, or a login answer other
        // than the success line. The empty password sent here is accepted by a simulator with no
        // password set.
        if (!waitConnected() || nextLine() != KIVNET_CONSOLE)
            return false;
        send(QStringLiteral("connect administrator \"\""));
        return nextLine() == CONNECT_ADMIN_LOGIN;
    }

    QTcpSocket socket;
    // Holds the bytes not yet taken by nextLine; tests compare it with an empty array to prove
    // that nothing extra arrived.
    QByteArray received;
};

// Gathers every datagram payload from sender over waitMs, checking in 20 ms steps, and reads and
// discards datagrams from anyone else. The comparison treats IPv4-mapped IPv6 sender addresses as
// plain IPv4. It always waits the full time, so an empty list means silence for that whole period.
QStringList datagramsFrom(QUdpSocket& socket, const QHostAddress& sender, int waitMs)
{
    QStringList result;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs) {
        QTest::qWait(20);
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            if (datagram.senderAddress().isEqual(sender, QHostAddress::ConvertV4MappedToIPv4))
                result << QString::fromUtf8(datagram.data());
        }
    }
    return result;
}

} // namespace

// QtTest runs these slots in declaration order, each wrapped in init and cleanup: in-process
// protocol tests first, then UDP discovery, then the standalone program.
class TestDeviceSimulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void greetingAndLogin_data();
    void greetingAndLogin();
    void requests_data();
    void requests();
    void subscriptionsReceivePushes();
    void jsonFile();
    void invalidJsonChangesNothing_data();
    void invalidJsonChangesNothing();
    void receivedLinesAreLogged();

    void silentDevice();
    void unansweredSv();
    void keptValue();
    void builtInNumbersAndNames();
    void delayedReplies();
    void dropAndClose();
    void dropInsideEnumeration();
    void stopListening();

    void discoveryBroadcastReachesEveryDevice();
    void discoveryProbeAndUdpSilence();
    void udpSetRenames();

    void executable();
    void executableEndsWithItsControlPipe();
    void executableControllerGoesSilent();
    void executableControllerDropsSessionsWhileTakingAnImage();
    void executableControllerTakesADatagramLate();
    void executableStartsInANamedState();
    void executableRefusesOutsideNamespace();

private:
    // The owned simulator is rebuilt by init before each test and destroyed by cleanup, so table
    // changes, subscriptions and flags never carry over between tests.
    std::unique_ptr<DeviceSimulator> m_simulator;
};

void TestDeviceSimulator::initTestCase()
{
    // Stops the whole run early unless the namespace variable is set, since every test uses the
    // fixed addresses as if they were configured.
    QVERIFY2(qEnvironmentVariableIsSet("SORELLAN_NETNS"), "run the test through tools/netns-run");
}

void TestDeviceSimulator::init()
{
    // Binding to deviceAddress and also setting the broadcast address lets the UDP tests reach the
    // simulator both directly and by broadcast. A failed start reports its error text.
    m_simulator = std::make_unique<DeviceSimulator>(deviceAddress);
    m_simulator->setBroadcastAddress(broadcastAddress);
    QString error;
    QVERIFY2(m_simulator->start(&error), qPrintable(error));
}

void TestDeviceSimulator::cleanup()
{
    m_simulator.reset();
}

void TestDeviceSimulator::greetingAndLogin_data()
{
    // A null password leaves the simulator's default, which accepts any password, as the first row
    // shows.
    QTest::addColumn<QString>("password");    // configured; null: any
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QString>("loginLine");
    QTest::addColumn<QString>("answer");

    const QString empty = QStringLiteral("connect administrator \"\"");
    const QString secret = QStringLiteral("connect administrator \"s3cret\"");
    // The rows cover an open password, a match, a mismatch, a user other than administrator, and a
    // simulator told to refuse. Every failure gets the same fail line.
    QTest::newRow("any password") << QString() << false << secret << CONNECT_ADMIN_LOGIN;
    QTest::newRow("matching password") << QStringLiteral("s3cret") << false << secret << CONNECT_ADMIN_LOGIN;
    QTest::newRow("wrong password") << QStringLiteral("s3cret") << false << empty << ADMIN_LOGIN_FAIL;
    QTest::newRow("other user") << QString() << false << QStringLiteral("connect guest \"\"") << ADMIN_LOGIN_FAIL;
    QTest::newRow("refused") << QString() << true << empty << ADMIN_LOGIN_FAIL;
}

void TestDeviceSimulator::greetingAndLogin()
{
    QFETCH(QString, password);
    QFETCH(bool, refuse);
    QFETCH(QString, loginLine);
    QFETCH(QString, answer);
    if (!password.isNull())
        m_simulator->setPassword(password);
    m_simulator->setRefuseLogin(refuse);

    Client client;
    QVERIFY(client.waitConnected());
    // Checks the first 16 raw bytes before nextLine strips the carriage return, so the greeting's
    // exact CR LF ending is tested; the nextLine call after it only discards the greeting.
    QVERIFY(QTest::qWaitFor([&] { return client.received.size() >= 16; }, testsupport::WaitMs));
    QCOMPARE(client.received.left(16), QByteArray("Kivnet Console\r\n"));
    client.nextLine();

    client.send(loginLine);
    QCOMPARE(client.nextLine(), answer);
    // A refused client stays connected and is still answered.
    client.send(QStringLiteral(R"(get "\\this\Node\AT\Class_Name")"));
    QCOMPARE(client.nextLine(), QStringLiteral(R"(get "\\this\Node\AT\Class_Name" "Sorellan24")"));
    QCOMPARE(client.socket.state(), QTcpSocket::ConnectedState);
}

void TestDeviceSimulator::requests_data()
{
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("replies");

    // Each row gives its requests and replies as newline-joined text. All requests are sent before
    // any reply is read, so the replies must come back in the listed order.
    auto row = [](const char* name, const QString& requests, const QString& replies) {
        QTest::newRow(name) << requests.split(QLatin1Char('\n')) << replies.split(QLatin1Char('\n'));
    };
    // A numeric reply carries the value, its six-decimal float form, its position in the range as
    // a percentage, and the value again. The replies imply that Configuration ranges from 0 to 6,
    // so 3 sits at 50%.
    row("get float aspect",
        R"(get "\\this\Node\SV\Configuration\f")",
        R"(get "\\this\Node\SV\Configuration\f" "3" "3.000000" "50%" "3")");
    // The single leading backslash is kept in the reply, and asyncget is answered as a plain get.
    row("asyncget, one leading backslash, no aspect",
        R"(asyncget "\this\Node\AT\Software_Version")",
        R"(get "\this\Node\AT\Software_Version" "1.2.0")");
    row("sub answers at once",
        R"(sub "\\this\Config\BassManager\SV\Input_1_Gain\*")",
        R"(subr "\\this\Config\BassManager\SV\Input_1_Gain\*" "0" "0.000000" "50%" "0")");
    // A limit aspect answers with a get line carrying only the bound, even when it is requested
    // with sub.
    row("limits",
        "get \"\\\\this\\Config\\BassManager\\SV\\Input_1_Gain\\Min\"\n"
        "sub \"\\\\this\\Config\\BassManager\\SV\\Input_1_Gain\\Max\"",
        "get \"\\\\this\\Config\\BassManager\\SV\\Input_1_Gain\\Min\" \"-20\"\n"
        "get \"\\\\this\\Config\\BassManager\\SV\\Input_1_Gain\\Max\" \"20\"");
    // Each enumeration entry comes as a tab-indented line, and endlc closes the list.
    row("enumeration list",
        R"(lc "\\this\Config\Mono_Strip_1\SV\SpeakerTuning\EN")",
        "lc \"\\\\this\\Config\\Mono_Strip_1\\SV\\SpeakerTuning\\EN\"\n"
        "\tFlat\n\tNear Field\n\tMid Field\n\tFar Field\nendlc");
    // Mid Field is index 2 of four entries numbered 0 to 3, so 2/3 gives 67%.
    row("enumerated value by name",
        R"(set "\\this\Config\Mono_Strip_1\SV\SpeakerTuning\$" "Mid Field")",
        R"(set "\\this\Config\Mono_Strip_1\SV\SpeakerTuning\$" "Mid Field" "2.000000" "67%" "2")");
    // 35 exceeds the maximum of 20 and is clamped, giving 100%.
    row("set clamps to the limits",
        R"(set "\\this\Config\BassManager\SV\Input_1_Gain\f" "35")",
        R"(set "\\this\Config\BassManager\SV\Input_1_Gain\f" "20" "20.000000" "100%" "20")");
    // The percentage is mapped onto the range: -20 + 25% of the 40-wide range gives -10.
    row("set by percentage",
        R"(set "\\this\Config\BassManager\SV\Input_1_Gain\%" "25%")",
        R"(set "\\this\Config\BassManager\SV\Input_1_Gain\%" "-10" "-10.000000" "25%" "-10")");
    row("set string",
        R"(set "\\this\Node\AT\Instance_Name\$" "Stage "left"")",
        R"(set "\\this\Node\AT\Instance_Name\$" "Stage "left"")");
    // From 3, step -2 gives 1 (1/6 is 17%), and +9 would give 10 but stops at the maximum of 6.
    // The sender is also the subscriber, so it gets each new value only as a subr line.
    row("bump reaches the subscribers",
        "sub \"\\\\this\\Node\\SV\\Configuration\\*\"\n"
        "bump \"\\\\this\\Node\\SV\\Configuration\\step\" \"-2\"\n"
        "bump \"\\\\this\\Node\\SV\\Configuration\\step\" \"+9\"",
        "subr \"\\\\this\\Node\\SV\\Configuration\\*\" \"3\" \"3.000000\" \"50%\" \"3\"\n"
        "subr \"\\\\this\\Node\\SV\\Configuration\\*\" \"1\" \"1.000000\" \"17%\" \"1\"\n"
        "subr \"\\\\this\\Node\\SV\\Configuration\\*\" \"6\" \"6.000000\" \"100%\" \"6\"");
    // Each failure answers with an error line naming the request's path, or the verb for an
    // unknown command. MasterPassword has no limits and cannot be bumped.
    row("errors",
        "get \"\\\\this\\Node\\SV\\NoSuchThing\\f\"\n"
        "set \"\\\\this\\Node\\SV\\Configuration\\f\" \"many\"\n"
        "lc \"\\\\this\\Node\\SV\\Configuration\\EN\"\n"
        "get \"\\\\this\\Node\\SV\\MasterPassword\\Min\"\n"
        "bump \"\\\\this\\Node\\SV\\MasterPassword\\step\" \"+1\"\n"
        "frobnicate \"\\\\this\\Node\\SV\\Configuration\"",
        "error \"\\\\this\\Node\\SV\\NoSuchThing\\f\" unknown\n"
        "error \"\\\\this\\Node\\SV\\Configuration\\f\" invalid value\n"
        "error \"\\\\this\\Node\\SV\\Configuration\\EN\" no enumeration\n"
        "error \"\\\\this\\Node\\SV\\MasterPassword\\Min\" no limit\n"
        "error \"\\\\this\\Node\\SV\\MasterPassword\\step\" invalid value\n"
        "error \"frobnicate\" unknown command");
}

void TestDeviceSimulator::requests()
{
    QFETCH(QStringList, requests);
    QFETCH(QStringList, replies);

    Client client;
    QVERIFY(client.login());
    for (const QString& request : requests)
        client.send(request);
    QCOMPARE(client.lines(replies.size()), replies);
    // After the expected count of lines, a short wait and an empty buffer prove that no extra line
    // was sent.
    QTest::qWait(50);
    QCOMPARE(client.received, QByteArray());
}

void TestDeviceSimulator::subscriptionsReceivePushes()
{
    Client a;
    Client b;
    QVERIFY(a.login());
    QVERIFY(b.login());
    a.send(QStringLiteral(R"(sub "\\this\Node\SV\Configuration\*")"));
    b.send(QStringLiteral(R"(sub "\this\Node\SV\Configuration\f")"));
    // The two clients use different leading backslashes and aspects, yet subscriptions() shows a
    // single key, so both forms name the same SV.
    QVERIFY(a.nextLine().startsWith(QLatin1String("subr ")));
    QVERIFY(b.nextLine().startsWith(QLatin1String("subr ")));
    QCOMPARE(m_simulator->subscriptions(), QStringList{ configuration });

    // The writer gets the echo, the other subscribers the push, each with its own path.
    a.send(QStringLiteral(R"(set "\\this\Node\SV\Configuration\f" "5")"));
    QCOMPARE(a.nextLine(), QStringLiteral(R"(set "\\this\Node\SV\Configuration\f" "5" "5.000000" "83%" "5")"));
    QCOMPARE(b.nextLine(), QStringLiteral(R"(subr "\this\Node\SV\Configuration\f" "5" "5.000000" "83%" "5")"));

    // A change from code reaches everyone; an unchanged value reaches nobody.
    QVERIFY(m_simulator->setValue(configuration + QStringLiteral("\\f"), QStringLiteral("2")));
    QVERIFY(m_simulator->setValue(configuration, QStringLiteral("2")));
    QCOMPARE(a.nextLine(), QStringLiteral(R"(subr "\\this\Node\SV\Configuration\*" "2" "2.000000" "33%" "2")"));
    QCOMPARE(b.nextLine(), QStringLiteral(R"(subr "\this\Node\SV\Configuration\f" "2" "2.000000" "33%" "2")"));

    // After unsub only the remaining subscriber hears a change, here from JSON.
    b.send(QStringLiteral(R"(unsub "\this\Node\SV\Configuration\*")"));
    // unsub gets no reply, so the test waits until the simulator has logged it before changing the
    // value. b subscribed with \f and unsubscribes with \*, so the aspect does not matter here.
    QVERIFY(QTest::qWaitFor([&] { return m_simulator->receivedLines().last().startsWith(QLatin1String("unsub")); }, testsupport::WaitMs));
    QString error;
    // Loading JSON goes through the same change path as a set: 4 of 6 gives 67% in the push.
    QVERIFY2(m_simulator->loadSvsFromJson(R"({ "svs": { "\\this\\Node\\SV\\Configuration": 4 } })", &error),
             qPrintable(error));
    QCOMPARE(a.nextLine(), QStringLiteral(R"(subr "\\this\Node\SV\Configuration\*" "4" "4.000000" "67%" "4")"));
    QTest::qWait(100);
    // Neither client may hold any more bytes, which proves b got no push after unsubscribing.
    QCOMPARE(a.received + b.received, QByteArray());
    QVERIFY(!m_simulator->setValue(QStringLiteral(R"(\\this\No\SV\Such)"), QStringLiteral("1")));
}

void TestDeviceSimulator::jsonFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("svs.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Keys with one or two leading backslashes reach the same table entries. An entry is either a
    // bare value, which keeps the existing SV's limits, or an object with value, min, max, step or
    // enum.
    file.write(R"({
        "svs": {
            "\\this\\Node\\SV\\Configuration": 9,
            "\\\\this\\Node\\AT\\Instance_Name": "Studio A",
            "\\this\\Config\\X\\SV\\Level": { "value": "-3", "min": -10, "max": 10, "step": 0.5 },
            "\\this\\Config\\X\\SV\\Mode": { "value": "B", "enum": ["A", "B"] },
            "\\this\\Config\\X\\SV\\Label": { "value": "hello" },
            "\\this\\Config\\X\\SV\\Meter": 0.25
        }
    })");
    file.close();
    QString error;
    QVERIFY2(m_simulator->loadSvs(file.fileName(), &error), qPrintable(error));

    Client client;
    QVERIFY(client.login());
    // There are eight requests but only seven replies, because bump answers nothing here. The last
    // get shows the new minimum.
    const QStringList requests = {
        R"(get "\\this\Node\SV\Configuration\*")", // bare value keeps the limits: clamped
        R"(get "\\this\Node\AT\Instance_Name")",
        R"(get "\\this\Config\X\SV\Level\f")",
        R"(get "\\this\Config\X\SV\Mode\*")",
        R"(get "\\this\Config\X\SV\Label")",
        R"(get "\\this\Config\X\SV\Meter")",
        R"(bump "\\this\Config\X\SV\Level\step" "+1")",
        R"(get "\\this\Config\X\SV\Level\Min")",
    };
    for (const QString& request : requests)
        client.send(request);
    // Configuration 9 is clamped to its maximum of 6. Level -3 in -10..10 is 7/20, or 35%. Mode B
    // is index 1 of two entries, so 100%. Meter has no range and reports 0%.
    QCOMPARE(client.lines(7), (QStringList{
        R"(get "\\this\Node\SV\Configuration\*" "6" "6.000000" "100%" "6")",
        R"(get "\\this\Node\AT\Instance_Name" "Studio A")",
        R"(get "\\this\Config\X\SV\Level\f" "-3" "-3.000000" "35%" "-3")",
        R"(get "\\this\Config\X\SV\Mode\*" "B" "1.000000" "100%" "1")",
        R"(get "\\this\Config\X\SV\Label" "hello")",
        R"(get "\\this\Config\X\SV\Meter" "0.25" "0.250000" "0%" "0.25")",
        R"(get "\\this\Config\X\SV\Level\Min" "-10")",
    }));
    // The bump of +1 moved Level by one step of 0.5: -3 + 0.5 = -2.5.
    QCOMPARE(m_simulator->value(QStringLiteral(R"(\\this\Config\X\SV\Level)")), QStringLiteral("-2.5"));

    // "replace" drops the built-in table.
    QVERIFY(m_simulator->loadSvsFromJson(R"({ "replace": true, "svs": { "\\this\\Only": "one" } })", &error));
    // Only the one new entry remains, with its key normalised to two leading backslashes.
    QCOMPARE(m_simulator->svTable().keys(), QStringList{ QStringLiteral(R"(\\this\Only)") });
}

void TestDeviceSimulator::invalidJsonChangesNothing_data()
{
    QTest::addColumn<QByteArray>("json");
    // Each row is invalid in a different way, and the whole load must be rejected with an error
    // text.
    QTest::newRow("not JSON") << QByteArray(R"({ "svs": )");
    QTest::newRow("svs not an object") << QByteArray(R"({ "svs": [] })");
    QTest::newRow("value not fitting") << QByteArray(R"({ "svs": { "\\this\\Node\\SV\\Configuration": "lots" } })");
    QTest::newRow("enum entry missing") << QByteArray(R"({ "svs": { "\\this\\A": { "value": "C", "enum": ["A", "B"] } } })");
    QTest::newRow("min above max") << QByteArray(R"({ "svs": { "\\this\\A": { "min": 2, "max": 1 } } })");
    QTest::newRow("limit not a number") << QByteArray(R"({ "svs": { "\\this\\A": { "max": "1" } } })");
}

void TestDeviceSimulator::invalidJsonChangesNothing()
{
    QFETCH(QByteArray, json);
    // The earlier, valid entry must not be applied either.
    const QByteArray withValidEntry = QByteArray(json).replace(
        R"("svs": {)", R"("svs": { "\\this\\Node\\AT\\Instance_Name": "Changed",)");
    // The not-JSON and array rows contain no "svs": { to match, so they load unchanged without the
    // extra entry.
    QString error;
    QVERIFY(!m_simulator->loadSvsFromJson(withValidEntry, &error));
    QVERIFY(!error.isEmpty());
    // Both values keep their built-in defaults, so no part of the rejected document was applied.
    QCOMPARE(m_simulator->value(instanceName), QStringLiteral("Sorellan Lab"));
    QCOMPARE(m_simulator->value(configuration), QStringLiteral("3"));
}

void TestDeviceSimulator::receivedLinesAreLogged()
{
    QTemporaryDir dir;
    const QString logName = dir.filePath(QStringLiteral("received.log"));
    // Every received line is appended to this file, followed by a newline.
    QVERIFY(m_simulator->setLogFile(logName));
    QSignalSpy spy(m_simulator.get(), &DeviceSimulator::lineReceived);

    Client client;
    QVERIFY(client.login());
    // Two requests arrive in one write, the first ending in CR LF. The simulator splits them and
    // logs each one without its line end.
    client.socket.write("get \"\\\\this\\Node\\AT\\NodeAddress\"\r\nsub \"\\\\this\\Node\\SV\\Configuration\\*\"\n");
    // Waiting for both replies ensures both lines were handled before the log and the signal count
    // are read.
    QCOMPARE(client.lines(2).size(), 2);

    const QStringList expected = {
        QStringLiteral("connect administrator \"\""),
        QStringLiteral(R"(get "\\this\Node\AT\NodeAddress")"),
        QStringLiteral(R"(sub "\\this\Node\SV\Configuration\*")"),
    };
    QCOMPARE(m_simulator->receivedLines(), expected);
    // One signal per received line, the login included, with the line text as its first argument.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(1).at(0).toString(), expected.at(1));
    QFile log(logName);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TestDeviceSimulator::silentDevice()
{
    // A silent simulator still reads and logs lines, as the wait on receivedLines shows, but
    // writes nothing, not even the greeting.
    m_simulator->setSilent(true);
    Client client;
    QVERIFY(client.waitConnected());
    client.send(QStringLiteral("connect administrator \"\""));
    client.send(QStringLiteral(R"(get "\\this\Node\AT\Class_Name")"));
    QVERIFY(QTest::qWaitFor([&] { return m_simulator->receivedLines().size() == 2; }, testsupport::WaitMs));
    QTest::qWait(200);
    QCOMPARE(client.received, QByteArray());

    // Speaking again, it answers later requests.
    m_simulator->setSilent(false);
    client.send(QStringLiteral(R"(get "\\this\Node\AT\Class_Name")"));
    // Only requests made after the switch are answered; the greeting and the earlier replies are
    // never sent late.
    QCOMPARE(client.nextLine(), QStringLiteral(R"(get "\\this\Node\AT\Class_Name" "Sorellan24")"));
}

void TestDeviceSimulator::unansweredSv()
{
    // The mark is set with the \$ aspect yet also covers a get without an aspect.
    m_simulator->setUnanswered(QStringLiteral(R"(\\this\Node\SV\MasterPassword\$)"), true);
    Client client;
    QVERIFY(client.login());
    client.send(QStringLiteral(R"(get "\\this\Node\SV\MasterPassword")"));
    client.send(QStringLiteral(R"(get "\\this\Node\AT\Class_Name")"));
    // The later request is answered, so the connection still works, and the extra wait then shows
    // that the marked get never got a reply.
    QCOMPARE(client.nextLine(), QStringLiteral(R"(get "\\this\Node\AT\Class_Name" "Sorellan24")"));
    QTest::qWait(100);
    QCOMPARE(client.received, QByteArray());
}

// A write it does not take is answered with the value as it stands.
void TestDeviceSimulator::keptValue()
{
    // This local gain names a different SV from the file-level gain it hides.
    const QString gain = QStringLiteral(R"(\\this\Config\BassManager\SV\MasterGain)");
    QVERIFY(m_simulator->setValue(gain, QStringLiteral("-20")));
    // The flag is set with the \f suffix and cleared below with the bare path, so the aspect is
    // not part of its key.
    m_simulator->setKeepsValue(gain + QStringLiteral(R"(\f)"), true);
    Client client;
    QVERIFY(client.login());
    client.send(QStringLiteral(R"(set "%1\f" "-7")").arg(gain));
    const QString echo = client.nextLine();
    // The echo starts with -20, not -7, and the stored value stays at -20.
    QVERIFY2(echo.startsWith(QStringLiteral(R"(set "%1\f" "-20)").arg(gain)), qPrintable(echo));
    QCOMPARE(m_simulator->value(gain).toDouble(), -20.0);

    m_simulator->setKeepsValue(gain, false);
    client.send(QStringLiteral(R"(set "%1\f" "-7")").arg(gain));
    QVERIFY(client.nextLine().startsWith(QStringLiteral(R"(set "%1\f" "-7)").arg(gain)));
    QCOMPARE(m_simulator->value(gain).toDouble(), -7.0);
}

// Groups are numbers, as on the processor, and every session preset has a name.
void TestDeviceSimulator::builtInNumbersAndNames()
{
    // Checks the table directly: input and output groups 1 and 24 must be numeric SVs, and presets
    // 1 to 30 must carry names.
    const SvTable table = SvTable::processorDefaults(TARGET_HARDWARE_CLASS_NAME);
    for (int n : { 1, 24 }) {
        for (const QString& format : { INPUT_GROUP_SV_PATH_FORMAT, OUTPUT_GROUP_SV_PATH_FORMAT }) {
            const Sv* group = table.find(SvPath::parse(format.arg(n)).key);
            // find gives null for a missing key, so this check catches both an absent group and a
            // non-numeric one.
            QVERIFY2(group && group->numeric, qPrintable(format.arg(n)));
        }
    }
    for (int n = 1; n <= 30; ++n)
        QCOMPARE(table.text(SvPath::parse(PRESET_SV_PATH_FORMAT.arg(n)).key), QStringLiteral("Session %1").arg(n));

    Client client;
    QVERIFY(client.login());
    // Over the wire a group reads 0 at 0% of its range.
    client.send(QStringLiteral(R"(get "\\this\Config\IOManager\SV\InputGroup_3\*")"));
    QCOMPARE(client.nextLine(),
             QStringLiteral(R"(get "\\this\Config\IOManager\SV\InputGroup_3\*" "0" "0.000000" "0%" "0")"));
}

void TestDeviceSimulator::delayedReplies()
{
    // The 300 ms delay applies to the greeting as well, so nothing has arrived at 150 ms.
    m_simulator->setReplyDelay(300);
    QElapsedTimer timer;
    timer.start();
    Client client;
    QVERIFY(client.waitConnected());
    client.send(QStringLiteral("connect administrator \"\""));
    client.send(QStringLiteral(R"(get "\\this\Node\SV\MasterPassword")"));
    QTest::qWait(150);
    QCOMPARE(client.received, QByteArray());
    QCOMPARE(client.lines(3), (QStringList{ KIVNET_CONSOLE, CONNECT_ADMIN_LOGIN,
                                            QStringLiteral(R"(get "\\this\Node\SV\MasterPassword" "0")") }));
    // The bound of 290 rather than 300 allows for coarse timers.
    QVERIFY(timer.elapsed() >= 290);

    // Replies queued before the delay changes keep their order.
    m_simulator->setReplyDelay(0);
    client.send(QStringLiteral(R"(get "\\this\Node\AT\NodeAddress")"));
    QCOMPARE(client.nextLine(), QStringLiteral(R"(get "\\this\Node\AT\NodeAddress" "1001")"));
}

void TestDeviceSimulator::dropAndClose()
{
    // The signal fires once per closed client, so the count must reach 1 and then 2.
    QSignalSpy gone(m_simulator.get(), &DeviceSimulator::clientDisconnected);
    {
        Client dropped;
        QVERIFY(dropped.login());
        m_simulator->dropConnections();
        QVERIFY(dropped.waitDisconnected());
        // After dropConnections, the client sees the remote host close the connection.
        QCOMPARE(dropped.socket.error(), QAbstractSocket::RemoteHostClosedError);
        QVERIFY(QTest::qWaitFor([&] { return gone.count() == 1; }, testsupport::WaitMs));
    }

    Client closed;
    QVERIFY(closed.login());
    closed.send(QStringLiteral(R"(get "\\this\Node\AT\NodeAddress")"));
    // Waiting until the get is logged ensures its reply is written before closeConnections runs.
    QVERIFY(QTest::qWaitFor([&] { return m_simulator->receivedLines().last().startsWith(QLatin1String("get")); }, testsupport::WaitMs));
    m_simulator->closeConnections();
    QVERIFY(closed.waitDisconnected());
    // An orderly close delivers what was written before it.
    QCOMPARE(closed.nextLine(0), QStringLiteral(R"(get "\\this\Node\AT\NodeAddress" "1001")"));
    QVERIFY(QTest::qWaitFor([&] { return gone.count() == 2; }, testsupport::WaitMs));
    // No connections remain after both ways of closing.
    QCOMPARE(m_simulator->connectionCount(), 0);
}

void TestDeviceSimulator::dropInsideEnumeration()
{
    // The next lc sends the header and one entry, and then the connection is closed.
    m_simulator->setDropInNextEnumeration(true);
    Client client;
    QVERIFY(client.login());
    client.send(QStringLiteral(R"(lc "\\this\Config\Mono_Strip_1\SV\SpeakerTuning\EN")"));
    QVERIFY(client.waitDisconnected());
    // lines reads what was buffered before the close, and nothing follows the first entry.
    QCOMPARE(client.lines(2), (QStringList{ QStringLiteral(R"(lc "\\this\Config\Mono_Strip_1\SV\SpeakerTuning\EN")"),
                                            QStringLiteral("\tFlat") }));
    QCOMPARE(client.received, QByteArray());

    // Only the next list is cut.
    Client next;
    QVERIFY(next.login());
    next.send(QStringLiteral(R"(lc "\\this\Config\Mono_Strip_1\SV\SpeakerTuning\EN")"));
    // The header, four entries and endlc make six lines; the flag was used up by the first list.
    QCOMPARE(next.lines(6).last(), QStringLiteral("endlc"));
}

void TestDeviceSimulator::stopListening()
{
    Client before;
    QVERIFY(before.login());
    // The listener closes, but sessions that are already open stay.
    QVERIFY(m_simulator->setListening(false));
    Client refused;
    QVERIFY(refused.waitDisconnected());
    // With no listener the connect is refused rather than left waiting.
    QCOMPARE(refused.socket.error(), QAbstractSocket::ConnectionRefusedError);
    // The open connection lives on.
    before.send(QStringLiteral(R"(get "\\this\Node\AT\NodeAddress")"));
    QCOMPARE(before.nextLine(), QStringLiteral(R"(get "\\this\Node\AT\NodeAddress" "1001")"));

    QVERIFY(m_simulator->setListening(true));
    Client after;
    QVERIFY(after.login());
}

void TestDeviceSimulator::discoveryBroadcastReachesEveryDevice()
{
    // A second simulator on the neighbouring address, with its own instance name and the same
    // broadcast address, so a single broadcast should reach both.
    DeviceSimulator second(secondDeviceAddress);
    second.setBroadcastAddress(broadcastAddress);
    second.svTable().defineString(instanceName, QStringLiteral("Second"));
    QString error;
    QVERIFY2(second.start(&error), qPrintable(error));

    QUdpSocket socket;
    // Port 0 picks a free port, and the answers come back to it.
    QVERIFY(socket.bind(hostAddress, 0));
    QCOMPARE(discoveryQuery().size(), 120);
    QCOMPARE(socket.writeDatagram(discoveryQuery(), broadcastAddress, DEVICE_PORT), qint64(120));

    // Waits for the first answer, then keeps collecting for 400 ms so that late or repeated
    // answers from either device are caught and checked.
    QVERIFY(QTest::qWaitFor([&] { return socket.hasPendingDatagrams(); }, testsupport::WaitMs));
    QElapsedTimer timer;
    timer.start();
    QMap<QString, QStringList> answers;
    while (timer.elapsed() < 400) {
        QTest::qWait(20);
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            answers[datagram.senderAddress().toString()] << QString::fromUtf8(datagram.data());
        }
    }
    // QMap keys are sorted, so this order is fixed. An answer from any other sender would add a
    // key and fail the comparison.
    QCOMPARE(answers.keys(), (QStringList{ QStringLiteral("10.77.0.10"), QStringLiteral("10.77.0.11") }));
    for (const QString& answer : answers.value(QStringLiteral("10.77.0.10")))
        QCOMPARE(answer, QString::fromUtf8(discoveryAnswer(TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Sorellan Lab"),
                                                           QStringLiteral("1.2.0"), QStringLiteral("1001"))));
    for (const QString& answer : answers.value(QStringLiteral("10.77.0.11")))
        QCOMPARE(answer, QString::fromUtf8(discoveryAnswer(TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Second"),
                                                           QStringLiteral("1.2.0"), QStringLiteral("1001"))));
    // Datagram lines are logged apart from TCP lines: the query's five lines, delay included,
    // appear among the datagram lines and none among the received ones.
    QCOMPARE(second.receivedDatagramLines().mid(0, 5),
             QString::fromUtf8(discoveryQuery()).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    QVERIFY(second.receivedLines().isEmpty());
}

void TestDeviceSimulator::discoveryProbeAndUdpSilence()
{
    // The class name in the discovery answer follows setClassName.
    m_simulator->setClassName(TARGET_CONTROLLER_CLASS_NAME);
    QUdpSocket socket;
    QVERIFY(socket.bind(hostAddress, 0));
    socket.writeDatagram(discoveryQuery(), deviceAddress, DEVICE_PORT);
    // Exactly one datagram answers one query.
    QCOMPARE(datagramsFrom(socket, deviceAddress, 300),
             QStringList{ QString::fromUtf8(discoveryAnswer(TARGET_CONTROLLER_CLASS_NAME, QStringLiteral("Sorellan Lab"),
                                                            QStringLiteral("1.2.0"), QStringLiteral("1001"))) });

    m_simulator->setUdpSilent(true);
    socket.writeDatagram(discoveryQuery(), deviceAddress, DEVICE_PORT);
    // The ten datagram lines are five from each query, which shows the second query was read. The
    // quiet 250 ms then shows that a UDP-silent simulator logs but does not answer.
    QVERIFY(QTest::qWaitFor([&] { return m_simulator->receivedDatagramLines().size() == 10; }, testsupport::WaitMs));
    QCOMPARE(datagramsFrom(socket, deviceAddress, 250), QStringList());
}

void TestDeviceSimulator::udpSetRenames()
{
    Client client;
    QVERIFY(client.login());
    client.send(QStringLiteral(R"(sub "\\this\Node\AT\Instance_Name\*")"));
    // The push for a string SV carries only the quoted text.
    QCOMPARE(client.nextLine(), QStringLiteral(R"(subr "\\this\Node\AT\Instance_Name\*" "Sorellan Lab")"));

    QUdpSocket socket;
    QVERIFY(socket.bind(hostAddress, 0));
    // Datagram paths use \\Node without \this and still reach the same SV, and the set triggers a
    // push on the TCP subscription.
    socket.writeDatagram(QByteArrayLiteral("set \"\\\\Node\\AT\\Instance_Name\" \"Stage 2\"\n"), deviceAddress,
                         DEVICE_PORT);
    socket.writeDatagram(QByteArrayLiteral("set \"\\\\Node\\SV\\Locate\" \"1\"\n"), deviceAddress, DEVICE_PORT);
    QCOMPARE(client.nextLine(), QStringLiteral(R"(subr "\\this\Node\AT\Instance_Name\*" "Stage 2")"));
    // Waits on Locate because the second datagram may be handled after the push has been read.
    QVERIFY(QTest::qWaitFor([&] { return m_simulator->value(QStringLiteral(R"(\\this\Node\SV\Locate)")) == "1"; }, testsupport::WaitMs));
    QCOMPARE(m_simulator->value(instanceName), QStringLiteral("Stage 2"));
    QCOMPARE(m_simulator->receivedDatagramLines(),
             (QStringList{ QStringLiteral(R"(set "\\Node\AT\Instance_Name" "Stage 2")"),
                           QStringLiteral(R"(set "\\Node\SV\Locate" "1")") }));
    // A set line is not answered.
    QCOMPARE(datagramsFrom(socket, deviceAddress, 100), QStringList());
}

void TestDeviceSimulator::executable()
{
    const QString program = qEnvironmentVariable("SORELLAN_SIMULATOR");
    // An unset variable fails here with a message instead of inside QProcess.
    QVERIFY2(!program.isEmpty(), "SORELLAN_SIMULATOR is not set");
    QTemporaryDir dir;
    const QString logName = dir.filePath(QStringLiteral("sim.log"));

    QProcess sim;
    // Only standard error is forwarded, so standard output stays readable for the listening line
    // and the control replies.
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(program, { QStringLiteral("--address"), QStringLiteral("10.77.0.12"), QStringLiteral("--name"),
                         QStringLiteral("Lab 12"), QStringLiteral("--password"), QStringLiteral("pw"),
                         QStringLiteral("--log"), logName });
    QVERIFY(sim.waitForReadyRead(10000));
    // The first output line gives the address and port it listens on; connecting only after it
    // appears avoids a refused connection.
    QCOMPARE(sim.readLine(), QByteArray("listening on 10.77.0.12:19272\n"));

    Client client(QHostAddress(QStringLiteral("10.77.0.12")));
    QVERIFY(client.waitConnected());
    QCOMPARE(client.nextLine(), KIVNET_CONSOLE);
    client.send(QStringLiteral("connect administrator \"pw\""));
    QCOMPARE(client.nextLine(), CONNECT_ADMIN_LOGIN);
    client.send(QStringLiteral(R"(sub "\\this\Node\AT\Instance_Name\*")"));
    QCOMPARE(client.nextLine(), QStringLiteral(R"(subr "\\this\Node\AT\Instance_Name\*" "Lab 12")"));

    // A control line on standard input: the value is not quoted, and its words are joined by
    // single spaces, as the push shows.
    sim.write("set \"\\\\this\\Node\\AT\\Instance_Name\" Lab  twelve\n");
    QCOMPARE(client.nextLine(), QStringLiteral(R"(subr "\\this\Node\AT\Instance_Name\*" "Lab twelve")"));
    // Each control line gets one reply line, starting with ok or error, in order; refuse with
    // maybe is rejected.
    sim.write("refuse maybe\n");
    QVERIFY(QTest::qWaitFor([&] { return sim.canReadLine(); }, testsupport::WaitMs));
    QVERIFY(sim.readLine().startsWith("ok set "));
    QVERIFY(QTest::qWaitFor([&] { return sim.canReadLine(); }, testsupport::WaitMs));
    QVERIFY(sim.readLine().startsWith("error "));

    // quit ends the program normally with exit code 0.
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QFile log(logName);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log holds only the lines from the TCP client, not the control lines.
    QCOMPARE(log.readAll(), QByteArray("connect administrator \"pw\"\n"
                                       "sub \"\\\\this\\Node\\AT\\Instance_Name\\*\"\n"));
}

void TestDeviceSimulator::executableEndsWithItsControlPipe()
{
    QProcess sim;
    sim.start(qEnvironmentVariable("SORELLAN_SIMULATOR"), { QStringLiteral("--address"), QStringLiteral("10.77.0.13") });
    QVERIFY(sim.waitForReadyRead(10000));
    // Closing standard input also ends the program normally with code 0, which the later tests use
    // to stop it.
    sim.closeWriteChannel();
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 0);
}

// A controller switched off with its session open: some time after the
// session came up it answers nothing, on the session or to discovery, and
// closes nothing.
void TestDeviceSimulator::executableControllerGoesSilent()
{
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(qEnvironmentVariable("SORELLAN_SIMULATOR"),
              { QStringLiteral("--address"), QStringLiteral("10.77.0.13"), QStringLiteral("--desktop-controller"),
                QStringLiteral("--dc-go-silent-after-ms"), QStringLiteral("300") });
    QVERIFY(sim.waitForReadyRead(10000));
    const QHostAddress controller(QStringLiteral("10.77.0.13"));
    QUdpSocket udp;
    QVERIFY(udp.bind(hostAddress, 0));
    udp.writeDatagram(discoveryQuery(), controller, DEVICE_PORT);
    // Before going silent, the controller answers discovery with one datagram.
    QCOMPARE(datagramsFrom(udp, controller, 300).size(), 1);

    Client client(controller);
    QVERIFY(client.waitConnected());
    const QString poll = QStringLiteral(R"(get "%1")").arg(instanceName);
    client.send(poll);
    QVERIFY(client.nextLine().startsWith(poll));
    // Polled until one goes unanswered.
    QVERIFY(QTest::qWaitFor([&] {
        client.send(poll);
        return client.nextLine(200).isNull();
    }, testsupport::WaitMs));
    // It stays silent afterwards, on UDP as well, while the socket remains open.
    QVERIFY(client.nextLine(300).isNull());
    udp.writeDatagram(discoveryQuery(), controller, DEVICE_PORT);
    QCOMPARE(datagramsFrom(udp, controller, 300), QStringList());
    QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
    sim.closeWriteChannel();
    QVERIFY(sim.waitForFinished(10000));
}

// A controller resetting its other connections while it takes an image: the
// session's connection is reset, the image's stays and the image arrives whole.
void TestDeviceSimulator::executableControllerDropsSessionsWhileTakingAnImage()
{
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(qEnvironmentVariable("SORELLAN_SIMULATOR"),
              { QStringLiteral("--address"), QStringLiteral("10.77.0.13"), QStringLiteral("--desktop-controller"),
                QStringLiteral("--dc-drop-sessions-after"), QStringLiteral("4096") });
    QVERIFY(sim.waitForReadyRead(10000));
    const QHostAddress controller(QStringLiteral("10.77.0.13"));
    Client session(controller);
    QVERIFY(session.waitConnected());
    const QString poll = QStringLiteral(R"(get "%1")").arg(instanceName);
    session.send(poll);
    QVERIFY(session.nextLine().startsWith(poll));

    Client image(controller);
    QVERIFY(image.waitConnected());
    // A write firmware header with length 10000, followed by that many bytes, more than the 4096
    // given on the command line, so the session connection is reset during the transfer.
    image.socket.write("write firmware 10000 \n" + QByteArray(10000, 'x'));
    QVERIFY(session.waitDisconnected());
    // The image connection gets its acknowledgement and stays open.
    QCOMPARE(image.nextLine(), QStringLiteral("writer OK"));
    QCOMPARE(image.socket.state(), QAbstractSocket::ConnectedState);
    sim.closeWriteChannel();
    QVERIFY(sim.waitForFinished(10000));
}

// The program starts with named inputs and scenes; --plain keeps the built-in table.
void TestDeviceSimulator::executableStartsInANamedState()
{
    // Each case pairs extra arguments with the expected values of the three paths below, in the
    // same order.
    const QList<QPair<QStringList, QStringList>> cases = {
        { {}, { "Kick", "Sunday Service", "Welcome" } },
        { { "--plain" }, { "Input 1", "Session 1", "Scene 1" } },
    };
    const QStringList paths = { R"(\\this\Config\IOManager\SV\InputName_1)",
                                R"(\\this\Config\ScenePresets\SV\SessionPreset_1)",
                                R"(\\this\Config\ScenePresets\SV\ScenePreset_1)" };
    for (const auto& c : cases) {
        QProcess sim;
        sim.start(qEnvironmentVariable("SORELLAN_SIMULATOR"),
                  QStringList{ QStringLiteral("--address"), QStringLiteral("10.77.0.13") } + c.first);
        QVERIFY(sim.waitForReadyRead(10000));
        Client client(QHostAddress(QStringLiteral("10.77.0.13")));
        QVERIFY(client.login());
        for (int i = 0; i < paths.size(); ++i) {
            client.send(QStringLiteral("get \"%1\"").arg(paths.at(i)));
            QCOMPARE(client.nextLine(), QStringLiteral("get \"%1\" \"%2\"").arg(paths.at(i), c.second.at(i)));
        }
        sim.closeWriteChannel();
        QVERIFY(sim.waitForFinished(10000));
    }
}

void TestDeviceSimulator::executableRefusesOutsideNamespace()
{
    QProcess sim;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SORELLAN_NETNS"));
    sim.setProcessEnvironment(environment);
    sim.start(qEnvironmentVariable("SORELLAN_SIMULATOR"), { QStringLiteral("--address"), QStringLiteral("10.77.0.13") });
    // Without the variable the program exits with an error naming the script and never prints its
    // listening line.
    QVERIFY(sim.waitForFinished(10000));
    QVERIFY(sim.exitCode() != 0);
    QVERIFY(sim.readAllStandardError().contains("netns-run"));
    QVERIFY(sim.readAllStandardOutput().isEmpty());
}

// Generates a main function without a GUI; the moc include is needed because this file declares
// the Q_OBJECT class.
QTEST_GUILESS_MAIN(TestDeviceSimulator)
#include "tst_devicesimulator.moc"

// A controller that takes a datagram's "set" late: until then its session
// answers the value before it.
void TestDeviceSimulator::executableControllerTakesADatagramLate()
{
    // LateMs is passed to the program and is also the lower bound for when the new name may
    // appear.
    constexpr int LateMs = 3000;
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(qEnvironmentVariable("SORELLAN_SIMULATOR"),
              { QStringLiteral("--address"), QStringLiteral("10.77.0.13"), QStringLiteral("--desktop-controller"),
                QStringLiteral("--name"), QStringLiteral("Desk 13"), QStringLiteral("--dc-apply-datagram-late"),
                QString::number(LateMs) });
    QVERIFY(sim.waitForReadyRead(10000));
    const QHostAddress controller(QStringLiteral("10.77.0.13"));
    Client session(controller);
    QVERIFY(session.waitConnected());
    const QString poll = QStringLiteral(R"(get "%1")").arg(instanceName);
    // The reply carrying the name given with --name.
    const QString before = poll + QStringLiteral(R"( "Desk 13")");
    session.send(poll);
    QCOMPARE(session.nextLine(), before);

    QUdpSocket udp;
    QVERIFY(udp.bind(hostAddress, 0));
    QElapsedTimer sinceWrite;
    sinceWrite.start();
    // The controller takes this datagram's set late, and until then the session keeps answering
    // the old name.
    udp.writeDatagram(QByteArrayLiteral("set \"\\\\Node\\AT\\Instance_Name\" \"Lobby\"\n"), controller,
                      DEVICE_PORT);
    // Polled until it answers the new name, which comes no sooner than
    // LateMs after the write was sent.
    QString answer;
    QVERIFY(QTest::qWaitFor([&] {
        session.send(poll);
        // Each answer is kept so that a failure message can show the last one.
        answer = session.nextLine();
        return answer != before;
    }, testsupport::WaitMs));
    // The elapsed time is measured from before the write, so it cannot undercount the delay.
    QVERIFY2(sinceWrite.elapsed() >= LateMs, qPrintable(answer));
    QCOMPARE(answer, poll + QStringLiteral(R"( "Lobby")"));
    sim.closeWriteChannel();
    QVERIFY(sim.waitForFinished(10000));
}
