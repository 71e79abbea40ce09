// sorellan-sim: one simulated device on one address, steered from standard input.

#include "autoeqsim.h"
#include "desktopcontrollersim.h"
#include "devicesimulator.h"
#include "svdefaults_backup.h"
#include "svdefaults_presets.h"

#include "base/constants.h"
#include "svdefaults_session.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shown in the --help text; it lists exactly the commands execute() accepts, so a new command
// needs both an entry here and a branch there.
const char* const commandHelp =
    "Commands on standard input, one per line:\n"
    "  set <path> <value>     store a value and push it (quote a path or value with spaces)\n"
    "  load <json>            load SVs from a file\n"
    "  silent on|off          accept connections but send nothing\n"
    "  udp-silent on|off      ignore discovery queries\n"
    "  refuse on|off          refuse every login\n"
    "  password <pw>          require this password (\"password\" alone: take any)\n"
    "  delay <ms>             delay every reply\n"
    "  spacing <ms>           send each reply at least this long after the one before\n"
    "  drop                   reset every connection now\n"
    "  close                  close every connection cleanly\n"
    "  drop-in-lc             reset the connection inside the next enumeration list\n"
    "  listen on|off          accept or refuse new connections\n"
    "  line-ending lf|crlf|cr end of the reply lines\n"
    "  quit                   exit (so does closing a pipe or terminal on standard input)\n"
    "Each command is answered on standard output with \"ok <command>\" or \"error <reason>\".\n";

// Splits a command line into words; double quotes group words.
// A count of milliseconds, 0 or more.
bool readMs(const QString& text, int* ms)
{
    // Only an integer of 0 or more returns true: "250" gives 250 and true, "-5" stores -5 but
    // returns false, and "abc" stores 0 and returns false, so callers must check the result before
    // using *ms.
    bool ok = false;
    *ms = text.toInt(&ok);
    return ok && *ms >= 0;
}

// Quotes are dropped and only toggle grouping, so set "Main Volume" -3 gives set, Main Volume and
// -3, and a run of spaces between words counts as one; a pair of quotes with nothing between them
// still yields an empty word because hasWord is set.
QStringList words(const QString& line)
{
    QStringList result;
    QString current;
    bool inQuotes = false;
    bool hasWord = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            hasWord = true;
        } else if (c.isSpace() && !inQuotes) {
            if (hasWord)
                result << current;
            current.clear();
            hasWord = false;
        } else {
            current += c;
            hasWord = true;
        }
    }
    if (hasWord)
        result << current;
    return result;
}

// Reads commands from standard input through a socket notifier on the main event loop, runs each
// one on the simulator and answers it on standard output.
class CommandReader : public QObject
{
public:
    explicit CommandReader(DeviceSimulator* simulator)
        : m_simulator(simulator)
        , m_notifier(STDIN_FILENO, QSocketNotifier::Read)
        , m_out(stdout)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readInput(); });
    }

private:
    void readInput()
    {
        char chunk[4096];
        // A raw read of whatever is available, up to 4096 bytes; it may end mid-line or hold
        // several lines, and n is 0 at end of input and negative on error.
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            // Disabled first because at end of input the descriptor stays readable, and the
            // notifier would otherwise fire again and again.
            m_notifier.setEnabled(false);
            // A closed pipe or terminal means the controlling side is gone;
            // the end of a command file or /dev/null does not.
            struct stat status;
            if (isatty(STDIN_FILENO) || (fstat(STDIN_FILENO, &status) == 0 && S_ISFIFO(status.st_mode)))
                QCoreApplication::quit();
            return;
        }
        // Bytes after the last newline stay in m_buffer and are joined with the next read, so a
        // command split over two reads runs once it is complete.
        m_buffer.append(chunk, int(n));
        int end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            // Trimming removes a trailing carriage return and surrounding spaces; blank lines are
            // skipped without any reply.
            const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
            m_buffer.remove(0, end + 1);
            if (!line.isEmpty())
                execute(line);
        }
    }

    void reply(const QString& text)
    {
        // Flushed after every line so that a process reading the pipe sees each answer as soon as
        // its command has run.
        m_out << text << '\n';
        m_out.flush();
    }

    // Takes one trimmed, non-empty line and answers it exactly once, either here at the end or in
    // the quit branch.
    void execute(const QString& line)
    {
        const QStringList w = words(line);
        const QString command = w.value(0);
        const QString arg = w.value(1);
        // on is true only for the exact word on; onOff gates the switch commands, so silent yes,
        // or silent with no argument, falls through to the unknown-command error.
        const bool on = arg == QLatin1String("on");
        const bool onOff = on || arg == QLatin1String("off");
        QString error;

        // Everything after the path is rejoined with single spaces, so set Gain 1 2 stores the
        // value 1 2; a set with fewer than three words falls through to the unknown-command error.
        if (command == QLatin1String("set") && w.size() >= 3) {
            if (!m_simulator->setValue(arg, w.mid(2).join(QLatin1Char(' '))))
                error = QStringLiteral("no such SV or value does not fit: ") + arg;
        } else if (command == QLatin1String("load") && w.size() == 2) {
            // Here, as with listen below, the reply depends only on whether the call left a
            // message in error; the returned bool is not consulted.
            m_simulator->loadSvs(arg, &error);
        } else if (command == QLatin1String("silent") && onOff) {
            m_simulator->setSilent(on);
        } else if (command == QLatin1String("udp-silent") && onOff) {
            m_simulator->setUdpSilent(on);
        } else if (command == QLatin1String("refuse") && onOff) {
            m_simulator->setRefuseLogin(on);
        } else if (command == QLatin1String("password")) {
            if (w.size() >= 2)
                m_simulator->setPassword(arg);
            else
                m_simulator->clearPassword();
        } else if (command == QLatin1String("delay") && w.size() == 2) {
            int ms = 0;
            if (readMs(arg, &ms))
                m_simulator->setReplyDelay(ms);
            else
                error = QStringLiteral("delay needs milliseconds");
        } else if (command == QLatin1String("spacing") && w.size() == 2) {
            int ms = 0;
            if (readMs(arg, &ms))
                m_simulator->setReplySpacing(ms);
            else
                error = QStringLiteral("spacing needs milliseconds");
        } else if (command == QLatin1String("drop") && w.size() == 1) {
            m_simulator->dropConnections();
        } else if (command == QLatin1String("close") && w.size() == 1) {
            m_simulator->closeConnections();
        } else if (command == QLatin1String("drop-in-lc") && w.size() == 1) {
            m_simulator->setDropInNextEnumeration(true);
        } else if (command == QLatin1String("listen") && onOff) {
            m_simulator->setListening(on, &error);
        } else if (command == QLatin1String("line-ending") && w.size() == 2) {
            if (arg == QLatin1String("lf"))
                m_simulator->setLineEnding("\n");
            else if (arg == QLatin1String("crlf"))
                m_simulator->setLineEnding("\r\n");
            else if (arg == QLatin1String("cr"))
                m_simulator->setLineEnding("\r");
            else
                error = QStringLiteral("line-ending takes lf, crlf or cr");
        } else if (command == QLatin1String("quit") && w.size() == 1) {
            // The return skips the common reply below, so quit gets a single answer;
            // QCoreApplication::quit() takes effect once control is back in the event loop.
            reply(QStringLiteral("ok quit"));
            QCoreApplication::quit();
            return;
        } else {
            error = QStringLiteral("unknown command: ") + line;
        }
        // The reply echoes the whole trimmed line, quoting included, so a caller can match each ok
        // or error to the command it sent.
        reply(error.isEmpty() ? QStringLiteral("ok ") + line : QStringLiteral("error ") + error);
    }

    DeviceSimulator* m_simulator;
    QSocketNotifier m_notifier;
    QTextStream m_out;
    // Holds the bytes of an unfinished line between reads.
    QByteArray m_buffer;
};

// Writes the message to standard error and returns exit status 2, which main returns directly, so
// every startup failure ends the program before the event loop runs.
int fail(const QString& message)
{
    QTextStream(stderr) << "sorellan-sim: " << message << '\n';
    return 2;
}

} // namespace

// Parses the options, builds the simulator and its helpers in a fixed order, then runs the event
// loop; each rejected option returns through fail().
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sorellan-sim"));

    QCommandLineParser parser;
    // The help text is the device description followed by the stdin command list.
    parser.setApplicationDescription(QStringLiteral("Simulated %1 device.\n\n").arg(TARGET_HARDWARE_CLASS_NAME)
                                     + QLatin1String(commandHelp));
    parser.addHelpOption();
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("IPv4 address to serve on (required)."),
                                     QStringLiteral("ip"));
    // Defaults to DEVICE_PORT, so parser.value(port) is never empty.
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP and UDP port."), QStringLiteral("port"),
                                  QString::number(DEVICE_PORT));
    const QCommandLineOption broadcast(QStringLiteral("broadcast"),
                                       QStringLiteral("Also receive discovery broadcasts sent to this address."),
                                       QStringLiteral("ip"));
    const QCommandLineOption svs(QStringLiteral("svs"), QStringLiteral("JSON file of SVs to load."),
                                 QStringLiteral("json"));
    const QCommandLineOption className(QStringLiteral("class-name"),
                                       QStringLiteral("Class name reported (default %1; %2 for a desktop controller).")
                                           .arg(TARGET_HARDWARE_CLASS_NAME, TARGET_CONTROLLER_CLASS_NAME),
                                       QStringLiteral("name"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Instance name."), QStringLiteral("name"));
    const QCommandLineOption nodeAddress(QStringLiteral("node-address"), QStringLiteral("Node address."),
                                         QStringLiteral("number"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Software version reported."),
                                     QStringLiteral("version"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Password the login must carry (default: any)."),
                                      QStringLiteral("password"));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Accept connections but send nothing."));
    const QCommandLineOption udpSilent(QStringLiteral("udp-silent"), QStringLiteral("Ignore discovery queries."));
    const QCommandLineOption refuseLogin(QStringLiteral("refuse-login"), QStringLiteral("Refuse every login."));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Delay every reply."), QStringLiteral("ms"),
                                   QStringLiteral("0"));
    const QCommandLineOption plain(QStringLiteral("plain"),
                                   QStringLiteral("Start from the plain built-in table, without the named demo state."));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Append every received line to this file."),
                                 QStringLiteral("file"));
    const QCommandLineOption controller(
        QStringLiteral("desktop-controller"),
        QStringLiteral("Play a desktop controller: its SVs, no greeting, the firmware receiver."));
    const QCommandLineOption replySpacing(QStringLiteral("reply-spacing"),
                                          QStringLiteral("Send each reply at least this long after the one before."),
                                          QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption breakAfter(QStringLiteral("dc-break-after"),
                                        QStringLiteral("Controller: reset the connection after this many image bytes."),
                                        QStringLiteral("bytes"));
    const QCommandLineOption breakDelay(
        QStringLiteral("dc-break-delay"),
        QStringLiteral("Controller: with --dc-break-after, stop reading there and reset this much later."),
        QStringLiteral("ms"));
    const QCommandLineOption headerAnswer(
        QStringLiteral("dc-header-answer-ms"),
        QStringLiteral("Controller: answer the firmware header with \"writer OK\" this long after it "
                       "(default: after the image)."),
        QStringLiteral("ms"));
    const QCommandLineOption readPace(QStringLiteral("dc-read-pace"),
                                      QStringLiteral("Controller: read the image slowly, <bytes>/<ms> (e.g. 4096/100)."),
                                      QStringLiteral("pace"));
    const QCommandLineOption stopReading(
        QStringLiteral("dc-stop-reading-after"),
        QStringLiteral("Controller: stop reading after this many image bytes, connection kept open."),
        QStringLiteral("bytes"));
    const QCommandLineOption halfCloseMs(
        QStringLiteral("dc-half-close-ms"),
        QStringLiteral("Controller: with --dc-header-answer-ms, take no image bytes at first and shut the "
                       "writing side this long after \"writer OK\"; then read the image and close."),
        QStringLiteral("ms"));
    const QCommandLineOption halfCloseRead(
        QStringLiteral("dc-half-close-read"),
        QStringLiteral("Controller: with --dc-half-close-ms, read only this many image bytes after the "
                       "half-close and close with the rest unread (a reset)."),
        QStringLiteral("bytes"));
    const QCommandLineOption loseReset(
        QStringLiteral("dc-lose-reset"),
        QStringLiteral("Controller: with --dc-break-after, its reset is lost on the way; only the next "
                       "segment of the sender's draws one."));
    const QCommandLineOption fallSilent(
        QStringLiteral("dc-fall-silent"),
        QStringLiteral("Controller: once the whole image is in, answer nothing more (no \"writer OK\", no "
                       "acknowledgement, no reset)."));
    const QCommandLineOption goSilent(
        QStringLiteral("dc-go-silent-after-ms"),
        QStringLiteral("Controller: this long after a session connection came up, stop reading and answering "
                       "(discovery included) without closing anything, as one switched off."),
        QStringLiteral("ms"));
    const QCommandLineOption quietWhileTaking(
        QStringLiteral("dc-quiet-while-taking"),
        QStringLiteral("Controller: while an image arrives, answer no line on its other connections "
                       "(the session's polls included)."));
    const QCommandLineOption dropSessions(
        QStringLiteral("dc-drop-sessions-after"),
        QStringLiteral("Controller: reset its other connections (a session's) once this many image bytes "
                       "arrived; the image connection stays."),
        QStringLiteral("bytes"));
    const QCommandLineOption applyDatagramLate(
        QStringLiteral("dc-apply-datagram-late"),
        QStringLiteral("Controller: take a \"set\" by datagram (a name, a node address) this long after it "
                       "came; the session answers the value before it meanwhile."),
        QStringLiteral("ms"));
    const QCommandLineOption floodPushes(
        QStringLiteral("flood-pushes"),
        QStringLiteral("As a desktop controller, push status lines to subscribers without pause."));
    const QCommandLineOption ftpRoot(QStringLiteral("ftp-root"),
                                     QStringLiteral("FTP root folder where a backup request packs backup.tar.zip."),
                                     QStringLiteral("folder"));
    const QCommandLineOption dropWhilePacking(
        QStringLiteral("drop-session-while-packing"),
        QStringLiteral("With --ftp-root: reset every connection while the first backup is packed."));
    const QCommandLineOption autoEqScript(
        QStringLiteral("autoeq-script"),
        QStringLiteral("Calibration run: success, prelevel-error, channel-failure, not-a-number or "
                       "junk-text (default success)."),
        QStringLiteral("script"), QStringLiteral("success"));
    const QCommandLineOption autoEqStep(QStringLiteral("autoeq-step-ms"),
                                        QStringLiteral("Time between two calibration events (default 1000)."),
                                        QStringLiteral("ms"), QStringLiteral("1000"));
    // An option declared above but missing from this list is unknown to the parser, and process()
    // rejects it on the command line.
    parser.addOptions({ address, port, broadcast, svs, className, name, nodeAddress, version, password, silent,
                        udpSilent, refuseLogin, delay, plain, log, controller, floodPushes, ftpRoot, dropWhilePacking, autoEqScript,
                        autoEqStep, replySpacing, breakAfter, breakDelay, headerAnswer, readPace, stopReading, halfCloseMs,
                        halfCloseRead, loseReset, fallSilent, goSilent, quietWhileTaking, dropSessions,
                        applyDatagramLate });
    parser.process(app);

    // An unset variable and an empty one both refuse to start, before any socket is bound.
    if (qEnvironmentVariableIsEmpty("SORELLAN_NETNS"))
        return fail(QStringLiteral("refusing to start outside a private network namespace; "
                                   "run it through tools/netns-run (SORELLAN_NETNS is not set)"));

    const QHostAddress hostAddress(parser.value(address));
    // Only a literal IPv4 address passes; a host name or an IPv6 address has another protocol.
    // isSet is checked too, because an absent option has no value.
    if (!parser.isSet(address) || hostAddress.protocol() != QAbstractSocket::IPv4Protocol)
        return fail(QStringLiteral("--address needs an IPv4 address"));
    bool ok = false;
    const uint portNumber = parser.value(port).toUInt(&ok);
    // For example, 70000 parses but exceeds 65535, so it is rejected before the narrowing to
    // quint16 below.
    if (!ok || portNumber > 65535)
        return fail(QStringLiteral("--port needs a port number"));
    int delayMs = 0;
    if (!readMs(parser.value(delay), &delayMs))
        return fail(QStringLiteral("--delay needs milliseconds"));

    DeviceSimulator simulator(hostAddress);
    std::unique_ptr<DesktopControllerSim> desktopController;
    // Built right after the simulator and before any table setup; whether it exists also decides
    // the demo state, the dc switches, flood pushes and the preset exchange below.
    if (parser.isSet(controller))
        desktopController = std::make_unique<DesktopControllerSim>(simulator, QStringLiteral("Desk"),
                                                                   QStringLiteral("1"));
    simulator.setPort(quint16(portNumber));
    if (parser.isSet(broadcast)) {
        const QHostAddress broadcastAddress(parser.value(broadcast));
        if (broadcastAddress.protocol() != QAbstractSocket::IPv4Protocol)
            return fail(QStringLiteral("--broadcast needs an IPv4 address"));
        simulator.setBroadcastAddress(broadcastAddress);
    }
    // The demo state goes in first, the JSON file after it and the command-line attributes last,
    // so the attributes are defined after both.
    if (!parser.isSet(plain) && !desktopController)
        addDemoState(simulator.svTable());
    // Shared by loadSvs, setLogFile and start; each failure is printed through fail().
    QString error;
    if (parser.isSet(svs) && !simulator.loadSvs(parser.value(svs), &error))
        return fail(error);
    // Pairs each option carrying a node attribute with that attribute's SV path; the raw strings
    // keep the backslashes of the path as written.
    const QPair<const QCommandLineOption*, const char*> attributes[] = {
        { &className, R"(\\this\Node\AT\Class_Name)" },
        { &name, R"(\\this\Node\AT\Instance_Name)" },
        { &nodeAddress, R"(\\this\Node\AT\NodeAddress)" },
        { &version, R"(\\this\Node\AT\Software_Version)" },
    };
    for (const auto& attribute : attributes) {
        if (parser.isSet(*attribute.first))
            simulator.svTable().defineString(QLatin1String(attribute.second), parser.value(*attribute.first));
    }
    if (parser.isSet(password))
        simulator.setPassword(parser.value(password));
    // The switches are always set, to false when the flag is absent.
    simulator.setSilent(parser.isSet(silent));
    simulator.setUdpSilent(parser.isSet(udpSilent));
    simulator.setRefuseLogin(parser.isSet(refuseLogin));
    simulator.setReplyDelay(delayMs);
    int spacingMs = 0;
    if (!readMs(parser.value(replySpacing), &spacingMs))
        return fail(QStringLiteral("--reply-spacing needs milliseconds"));
    simulator.setReplySpacing(spacingMs);
    // Any dc switch without --desktop-controller fails here, before the setters below, so
    // desktopController is never null where they dereference it.
    const bool controllerFault = parser.isSet(breakAfter) || parser.isSet(breakDelay) || parser.isSet(headerAnswer)
        || parser.isSet(readPace) || parser.isSet(stopReading) || parser.isSet(halfCloseMs)
        || parser.isSet(halfCloseRead) || parser.isSet(loseReset) || parser.isSet(fallSilent)
        || parser.isSet(goSilent) || parser.isSet(quietWhileTaking) || parser.isSet(dropSessions)
        || parser.isSet(applyDatagramLate);
    if (controllerFault && !desktopController)
        return fail(QStringLiteral("the --dc-* switches need --desktop-controller"));
    if (parser.isSet(breakAfter)) {
        const qint64 bytes = parser.value(breakAfter).toLongLong(&ok);
        if (!ok || bytes < 0)
            return fail(QStringLiteral("--dc-break-after needs a byte count"));
        desktopController->setCloseAfterImageBytes(bytes);
    }
    if (parser.isSet(breakDelay)) {
        int ms = 0;
        // --dc-break-delay needs --dc-break-after as well as a valid count; either failure gives
        // the same message.
        if (!parser.isSet(breakAfter) || !readMs(parser.value(breakDelay), &ms))
            return fail(QStringLiteral("--dc-break-delay needs milliseconds and --dc-break-after"));
        desktopController->setBreakDelay(ms);
    }
    if (parser.isSet(headerAnswer)) {
        int ms = 0;
        if (!readMs(parser.value(headerAnswer), &ms))
            return fail(QStringLiteral("--dc-header-answer-ms needs milliseconds"));
        desktopController->setHeaderAnswerDelay(ms);
    }
    if (parser.isSet(readPace)) {
        // 4096/100 splits into 4096 bytes and 100 ms; a missing half, a third part, or zero in
        // either value fails. ok is reused for the milliseconds, while bytesOk keeps the byte
        // count's result.
        const QStringList parts = parser.value(readPace).split(QLatin1Char('/'));
        bool bytesOk = false;
        const qint64 bytes = parts.value(0).toLongLong(&bytesOk);
        const int ms = parts.value(1).toInt(&ok);
        if (parts.size() != 2 || !bytesOk || !ok || bytes <= 0 || ms <= 0)
            return fail(QStringLiteral("--dc-read-pace needs <bytes>/<ms>"));
        desktopController->setImageReadPace(bytes, ms);
    }
    if (parser.isSet(stopReading)) {
        const qint64 bytes = parser.value(stopReading).toLongLong(&ok);
        if (!ok || bytes < 0)
            return fail(QStringLiteral("--dc-stop-reading-after needs a byte count"));
        desktopController->setStopReadingAfterImageBytes(bytes);
    }
    if (parser.isSet(halfCloseMs)) {
        int ms = 0;
        // Half-close needs --dc-header-answer-ms; the read limit stays -1 unless
        // --dc-half-close-read is given, and that option is refused on its own in the else branch.
        if (!parser.isSet(headerAnswer) || !readMs(parser.value(halfCloseMs), &ms))
            return fail(QStringLiteral("--dc-half-close-ms needs milliseconds and --dc-header-answer-ms"));
        qint64 bytes = -1;
        if (parser.isSet(halfCloseRead)) {
            bytes = parser.value(halfCloseRead).toLongLong(&ok);
            if (!ok || bytes < 0)
                return fail(QStringLiteral("--dc-half-close-read needs a byte count"));
        }
        desktopController->setHalfClose(ms, bytes);
    } else if (parser.isSet(halfCloseRead)) {
        return fail(QStringLiteral("--dc-half-close-read needs --dc-half-close-ms"));
    }
    if (parser.isSet(loseReset)) {
        // --dc-lose-reset is refused without --dc-break-after, the switch its help text ties it
        // to.
        if (!parser.isSet(breakAfter))
            return fail(QStringLiteral("--dc-lose-reset needs --dc-break-after"));
        desktopController->setResetLost(true);
    }
    if (parser.isSet(fallSilent))
        desktopController->setFallSilent(true);
    if (parser.isSet(quietWhileTaking))
        desktopController->setQuietWhileTakingImage(true);
    if (parser.isSet(dropSessions)) {
        const qint64 bytes = parser.value(dropSessions).toLongLong(&ok);
        if (!ok || bytes < 0)
            return fail(QStringLiteral("--dc-drop-sessions-after needs a byte count"));
        desktopController->setDropSessionsAfterImageBytes(bytes);
    }
    if (parser.isSet(goSilent)) {
        int ms = 0;
        if (!readMs(parser.value(goSilent), &ms))
            return fail(QStringLiteral("--dc-go-silent-after-ms needs milliseconds"));
        desktopController->setGoSilentAfter(ms);
    }
    if (parser.isSet(applyDatagramLate)) {
        int ms = 0;
        if (!readMs(parser.value(applyDatagramLate), &ms))
            return fail(QStringLiteral("--dc-apply-datagram-late needs milliseconds"));
        // This delay is set on the simulator itself, not on the controller, yet it is still listed
        // among the switches that require --desktop-controller.
        simulator.setDatagramSetDelay(ms);
    }
    // Opened before start(), so lines from the first connection on are appended.
    if (parser.isSet(log) && !simulator.setLogFile(parser.value(log), &error))
        return fail(error);

    if (!simulator.start(&error))
        return fail(error);
    // --flood-pushes is not in the dc list above, so its controller check runs here, after start()
    // has already bound the sockets.
    if (parser.isSet(floodPushes)) {
        if (!desktopController)
            return fail(QStringLiteral("--flood-pushes needs --desktop-controller"));
        desktopController->setFloodPushes(true);
    }
    // The packer, the preset exchange and autoEq live in main's scope until app.exec() returns;
    // the preset exchange is made only when no desktop controller is played.
    std::unique_ptr<BackupPacker> packer;
    if (parser.isSet(ftpRoot)) {
        packer = std::make_unique<BackupPacker>(&simulator, parser.value(ftpRoot));
        packer->setDropSessionWhilePacking(parser.isSet(dropWhilePacking));
    }
    std::unique_ptr<PresetExchange> presets;
    if (!desktopController)
        presets = std::make_unique<PresetExchange>(&simulator);
    AutoEqEngine autoEq(&simulator);
    // The script name defaults to success, and a name that setScript rejects ends the program. The
    // step delay is not checked, so a non-numeric value reaches setStepDelay as 0.
    if (!autoEq.setScript(parser.value(autoEqScript)))
        return fail(QStringLiteral("unknown calibration script: %1").arg(parser.value(autoEqScript)));
    autoEq.setStepDelay(parser.value(autoEqStep).toInt());

    // Made last, after every part is set up; its notifier delivers input only once app.exec() runs
    // the event loop, so no command can act on a half-built setup.
    CommandReader commands(&simulator);
    // Printed on standard output, the stream the command replies use, before any of them; it shows
    // the port actually set.
    QTextStream(stdout) << "listening on " << hostAddress.toString() << ':' << simulator.port() << Qt::endl;
    return app.exec();
}
