// The three update engines against a local HTTP server: catalogue choice,
// download into the cache, failures with their messages, cached fallback.

#include "base/constants.h"
#include "base/persistency.h"
#include "communication/curlglobal_p.h"
#include "communication/httptransfer.h"
#include "communication/httptransfer_p.h"
#include "fwupdate/applicationupdater.h"
#include "fwupdate/dcfirmwareupdater.h"
#include "fwupdate/firmwareupdater.h"
#include "ftpserverfixture.h"
#include "httpserverfixture.h"
#include "loopprobe.h"
#include "linkedfolder.h"

#include <algorithm>

#include <curl/curl.h>

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {
// Path the processor engine requests for its catalogue. The application engine reads the same path
// too, picking its own product by ProductID 0x2 instead of 0x1, so tests for either variant serve
// this path.
const QString kProcessorCatalogue = QStringLiteral("/velmor-sorellan24-update-test/updateSorellan.xml");
// Path the controller engine requests; only DCFirmwareUpdater cases serve it, with ProductID 0x3
// under family Sorellan24.
const QString kControllerCatalogue = QStringLiteral("/velmor-sorellan24-update/DesktopController.xml");
// The expected messages below are compared whole against the text of each error signal, recorded
// as "error:" plus the message, so they must match the engine's wording character for character.
const QString kConnectFailed = QStringLiteral(
    "Failed to connect to update server. Please check your internet connection and try again.");
// Expected for stalls, for bodies cut off after their headers, for trickled headers and for images
// that arrive below the rate floor.
const QString kLost = QStringLiteral("Internet Connection lost. Please check your internet connection and try again.");
// Expected when an image is refused: empty, oversized, encoded, failing its digest, or with a
// malformed header on a 200 answer.
const QString kDamaged = QStringLiteral("The downloaded update is incomplete or damaged. Please try again.");
// The catalogue counterpart of kDamaged. It covers broken XML, refused header lines, hostile
// bodies, and catalogues past the size or nesting limits.
const QString kParseFailed = QStringLiteral("Failed to parse the server xml file.");
// Expected for 5xx statuses and for any answer cut off before its header block ends, closed or
// reset alike.
const QString kTemporary = QStringLiteral(
    "The server is temporarily unable to handle the request at this time. Please try again after sometime.");
// Expected when the transfer cannot even start, because the thread hook refuses or libcurl set-up
// fails.
const QString kUnknown = QStringLiteral("Unknown network error. Please check your internet connection and try again.");
// Expected for 401 and 407 answers, including ones whose headers or bodies never end.
const QString kAuthentication =
    QStringLiteral("Proxy authentication failed. Please disable the firewall or connect to an open network.");
// A no-progress timeout no wait of a test reaches.
const int FarPastTheBoundMs = 10 * testsupport::WaitMs;
// Expected for any 3xx answer; the tests below check that the target named in the redirect is
// never requested.
const QString kRedirected = QStringLiteral("The update server answered with a redirect to another address, which is "
                                           "not followed. Please contact customer care.");

// One Revision element of a generated catalogue. version and url become the Version and ImageUrl
// attributes.
struct Rev
{
    QString version;
    QString url;
    QString extra; // further attributes, written as they are
};

QByteArray catalogue(const QString& family, const QString& product, const QString& id, const QList<Rev>& revisions,
                     const QString& ns = QString())
{
    // A multi-argument arg() fills %1 to %4 in a single pass, so a percent sign inside a filled
    // value is not substituted again. The namespace string is pasted into the attribute unescaped,
    // which the hostile-namespace case relies on.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config%1><Brand Name=\"Velmor\">"
                                 "<Family Name=\"%2\"><Product Name=\"%3\" ProductID=\"%4\"><Revisions>")
                      .arg(ns.isEmpty() ? QString() : QStringLiteral(" xmlns=\"%1\"").arg(ns), family, product, id);
    for (const Rev& r : revisions)
        xml += QStringLiteral("<Revision Version=\"%1\" ImageUrl=\"%2\" %3/>").arg(r.version, r.url, r.extra);
    xml += QStringLiteral("</Revisions></Product></Family></Brand></Config>");
    // Served as raw UTF-8 bytes; the XML declaration above names the same encoding.
    return xml.toUtf8();
}

// Deterministic bytes: the same size and seed always give the same array, so a test can rebuild
// the expected image and compare digests. With seed 6, byte 0 is 6, byte 1 is 13, and byte 512 is
// 6 + 3584 + 1 = 3591, which wraps to 7.
QByteArray image(int size, char seed)
{
    // Left uninitialised because the loop below writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 + (i >> 9));
    return bytes;
}

// Warnings that name skipped catalogue entries; others go on to the test log.
int skippedWarnings = 0;
// The handler that was in place before countSkipped was installed. skippedEntriesWarnOnce puts it
// back after its check.
QtMessageHandler previousHandler = nullptr;
// Counts warnings whose text contains "skipped" and swallows them. Every other message goes on to
// the previous handler, or is dropped when there was none.
void countSkipped(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.contains(QLatin1String("skipped")))
        ++skippedWarnings;
    else if (previousHandler)
        previousHandler(type, context, text);
}

// What an engine announces, in order, as short texts.
class EventLog : public QObject
{
public:
    explicit EventLog(UpdateEngine* e)
    {
        connect(e, &UpdateEngine::updateStateChanged, this, [this](UpdateEngine::UpdateState s) { add("state", int(s)); });
        connect(e, &UpdateEngine::latestVersionChanged, this, [this](const QString& v) { add("latest", v); });
        connect(e, &UpdateEngine::latestVersionWithUrl, this,
                [this](const QString& v, const QString& u) { add("withUrl", v + QLatin1Char('|') + u); });
        connect(e, &UpdateEngine::updateDownloaded, this, [this] { add("downloaded", QString()); });
        connect(e, &UpdateEngine::error, this, [this](const QString& m) { add("error", m); });
        connect(e, &UpdateEngine::showCachedInfo, this, [this] { add("cached", QString()); });
        connect(e, &UpdateEngine::isIdleChanged, this, [this](bool idle) { add("idle", int(idle)); });
        // Progress figures go to their own list, not into events, so that filtering and exact
        // comparisons on events are not disturbed by how many figures a download produced.
        connect(e, &UpdateEngine::progressChanged, this, [this](float p) { progress << p; });
    }
    // Public so each case can clear it between phases. ended() looks at everything recorded since
    // the last clear.
    QStringList events;
    // Prefix match on the kind plus a colon, in recorded order. For example, only("state") on
    // {"state:1", "idle:0", "state:2"} gives {"state:1", "state:2"}.
    QStringList only(const QString& kind) const
    {
        QStringList out;
        for (const QString& e : events) {
            if (e.startsWith(kind + QLatin1Char(':')))
                out << e;
        }
        return out;
    }
    // True once any "idle:1" has been recorded. Cases clear events before starting a second
    // operation, because an idle:1 left from the first would satisfy the wait at once.
    bool ended() const { return events.contains(QStringLiteral("idle:1")); }
    // The announced progress figures, in order.
    QList<float> progress;

private:
    // QVariant::toString turns an int into its decimal digits and an empty QString into nothing,
    // which gives entries such as "cached:".
    void add(const char* kind, const QVariant& value)
    {
        events << QStringLiteral("%1:%2").arg(QLatin1String(kind), value.toString());
    }
};
// A figure of /proc/self/status in kB (0 when unknown).
qint64 statusKb(const QByteArray& key)
{
    // Reads the whole file and splits it into lines. A line such as "VmHWM:   12345 kB" is matched
    // on "VmHWM:", and the text after the colon is trimmed and cut at the first space, giving
    // 12345.
    QFile status(QStringLiteral("/proc/self/status"));
    // Without procfs (outside Linux) every figure is 0, so growthMb() stays 0 and the memory
    // asserts pass without measuring anything.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    // A key that does not appear in the file also reads as 0.
    return 0;
}

// What a hostile case cost this process: the growth of the peak resident
// memory from the start; with SORELLAN_MEASURE set it also prints the peak
// and the longest time the event loop did not run (never asserted).
class CostProbe : public QObject
{
public:
    // Writing "5" to clear_refs asks the Linux kernel to reset the process's peak resident size
    // (VmHWM) to its current size. After that, VmHWM measures only the peak reached since this
    // probe was built.
    CostProbe()
    {
        // If the file cannot be opened, the peak keeps its earlier value, and growth may then
        // include memory used before this case.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        // The baseline is the resident size at the moment of the reset, which is what the reset
        // peak starts from.
        m_startKb = statusKb("VmRSS");
        // Timing runs only when SORELLAN_MEASURE is set. Memory growth is measured in every case
        // because the cases assert on it.
        m_on = qEnvironmentVariableIsSet("SORELLAN_MEASURE");
        if (!m_on)
            return;
        m_clock.start();
        // A 5 ms timer measures each gap between two timeouts. A gap much longer than 5 ms means
        // the event loop was held; a timeout that arrives 480 ms after the previous one, for
        // example, records 480.
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_timer.start();
    }
    // The peak's growth in MB since the start.
    qint64 growthMb() const { return std::max<qint64>(0, statusKb("VmHWM") - m_startKb) / 1024; }
    void report(const QString& what)
    {
        if (!m_on)
            return;
        // Also counts the gap from the last timeout up to the report, so a block that ends the
        // measurement is not missed.
        m_longest = std::max(m_longest, m_clock.restart());
        qInfo().noquote() << "cost:" << what << "peak" << statusKb("VmHWM") / 1024 << "MB, growth" << growthMb()
                          << "MB, longest block" << m_longest << "ms";
    }

private:
    // Set only from the environment variable. While it is false the timer never starts and
    // report() prints nothing.
    bool m_on = false;
    // Resident size in kB right after the peak reset. It is compared with later peaks.
    qint64 m_startKb = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    // Longest gap seen between event-loop turns, in ms.
    qint64 m_longest = 0;
};
} // namespace

// Runs against the engines' process-wide singletons, so every case has to leave them in their
// default state. init() and prepare() set that state up, and cleanup() undoes the test hooks.
// QTest runs init and cleanup around every data row.
class TestUpdateEngine : public QObject
{
    Q_OBJECT

private:
    // Created anew for each row in init() and deleted in cleanup(). Its host and port become the
    // update host, so every catalogue and image request of a case goes to it.
    HttpServerFixture* server = nullptr;
    // A fresh temporary directory for each row, used as the engines' cache root, so no cached
    // image carries over from one row to the next.
    QTemporaryDir* cache = nullptr;

    // Resets an engine, points it at the row's cache, and restores every timeout, deadline and
    // rate floor to the engine's own constants. A case that shortened a limit on a singleton
    // therefore cannot leak that change into the next row.
    template<typename E>
    E* prepare(E* engine)
    {
        engine->resetAll();
        engine->setCacheRoot(cache->path());
        engine->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);
        engine->setCatalogueDeadline(UpdateEngine::CatalogueDeadlineMs);
        engine->setHeadersDeadline(UpdateEngine::HeadersDeadlineMs);
        engine->setImageRateFloor(UpdateEngine::MinImageBytesPerSecond, UpdateEngine::ImageRatePeriodMs);
        return engine;
    }
    // The controller cache is nested inside the processor cache. Processor cases therefore list
    // files only (QDir::Files), which skips the Controller folder, and check that files inside it
    // are left alone.
    QString processorCache() const { return cache->path() + QStringLiteral("/Download/FWUpdate"); }
    QString controllerCache() const { return processorCache() + QStringLiteral("/Controller"); }
    // The application cache is a sibling of FWUpdate under Download and holds installers named
    // "<version>.dmg".
    QString appCache() const { return cache->path() + QStringLiteral("/Download/AppUpdate"); }
    static void clearCacheOf(UpdateEngine* engine) { engine->clearCache(); }

    // A check of the processor catalogue from installed 1.2.13, waiting for its end.
    void checkProcessor(EventLog& log)
    {
        // Installed version 1.2.13: catalogues offering 1.2.14 count as newer, and a cached 1.2.20
        // counts as a newer fallback. A cached 1.2.9 or 1.2.13 does not.
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        fw->setFirmwareVersion(QStringLiteral("1.2.13"));
        fw->checkForUpdate();
        // Waits for idle:1, so any events recorded before this check must already have been
        // cleared by the caller.
        QTRY_VERIFY(log.ended());
    }

private slots:
    void initTestCase()
    {
        // Registers the enum so updateStateChanged can carry it through queued connections and
        // signal inspection.
        qRegisterMetaType<UpdateEngine::UpdateState>();
    }

    void init()
    {
        // listen() must succeed before the host is stored, otherwise hostAndPort() would not name
        // a live port.
        server = new HttpServerFixture;
        QVERIFY(server->listen());
        // The engines build their catalogue URLs from this persisted host, so this line is what
        // sends their requests to the local fixture. hostWithoutPathOnly overwrites it, and the
        // next init sets it again.
        Persistency().setValue(UPDATE_HOST, server->hostAndPort());
        cache = new QTemporaryDir;
        // Prepares all three engines, not just the one a case uses, because any of them may still
        // carry limits or state from the previous row.
        prepare(FirmwareUpdater::instance());
        prepare(DCFirmwareUpdater::instance());
        prepare(ApplicationUpdater::instance());
    }

    void cleanup()
    {
        // The test hooks are switched off first: a row that refused threads or failed libcurl
        // set-up would otherwise break every row after it.
        httptransfertesting::refuseThreads(false);
        curlglobaltesting::takeSetUpResult(CURLE_OK);
        // Engines are reset while the server still exists, so any transfer still running is
        // stopped before its peer goes away.
        FirmwareUpdater::instance()->resetAll();
        DCFirmwareUpdater::instance()->resetAll();
        ApplicationUpdater::instance()->resetAll();
        // Deleting the fixture closes its sockets. Deleting the temporary directory removes the
        // cache and everything in it, links included.
        delete server;
        delete cache;
        // Lets queued signals from the resets be delivered now rather than during the next row's
        // init.
        QCoreApplication::processEvents();
    }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("newer");
        QTest::addColumn<QString>("older");
        QTest::addColumn<bool>("greater");
        QTest::newRow("patch") << "1.2.14" << "1.2.13" << true;
        QTest::newRow("patch reversed") << "1.2.13" << "1.2.14" << false;
        QTest::newRow("numeric, not text") << "1.10" << "1.9" << true;
        QTest::newRow("ten over two") << "10.0.0" << "2.0.0" << true;
        QTest::newRow("fewer parts") << "2" << "1.9.9" << true;
        QTest::newRow("zero tail equal") << "1.2.13.0" << "1.2.13" << false;
        QTest::newRow("zero tail equal reversed") << "1.2.13" << "1.2.13.0" << false;
        QTest::newRow("non-number is zero") << "1.2.x" << "1.2.0" << false;
        QTest::newRow("empty vs zero") << "" << "0" << false;
        QTest::newRow("anything over empty") << "0.0.1" << "" << true;
        QTest::newRow("equal") << "1.2.13" << "1.2.13" << false;
    }
    void versionOrder()
    {
        QFETCH(QString, newer);
        QFETCH(QString, older);
        QFETCH(bool, greater);
        // Strictly greater: the "equal" row and the zero-tail rows must all give false.
        QCOMPARE(UpdateEngine::isFirstGreaterThanSecond(newer, older), greater);
    }

    // Only digits and dots may name a cached file.
    void plainVersions()
    {
        // Accepted: one to four groups of digits joined by dots, with up to nine digits in a group
        // ("123456789.1.2.3" passes, "1234567890" does not).
        for (const char* v : { "1", "1.2.14", "123456789.1.2.3", "0.0.0.0" })
            QVERIFY2(UpdateEngine::isPlainVersion(QString::fromUtf8(v)), v);
        // Rejected: trailing newline or space, five groups, a path segment, empty string, empty or
        // leading or trailing group, a ten-digit group, a group ending in non-ASCII characters,
        // and a sign. A version that passes can safely form a file name inside the cache folder.
        for (const char* v : { "1\n", "1.2.14\n", "1.2.3.4.5", "../1", "1.2 ", "", "1..2", ".1", "1.", "1234567890",
                               "1.2.\xd9\xa3", "-1", "+1" })
            QVERIFY2(!UpdateEngine::isPlainVersion(QString::fromUtf8(v)), v);
    }

    // The newest revision wins with its own image, in any document order and
    // namespace; the download lands alone in the cache, byte for byte.
    void processorCheckAndDownload_data()
    {
        // order lists the versions in document order; ns is the catalogue's default namespace,
        // empty for none.
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("ns");
        QTest::newRow("mixed, namespaced") << QStringList{"1.2.12", "1.2.14", "1.2.13"} << "urn:velmor:update";
        QTest::newRow("newest first") << QStringList{"1.2.14", "1.2.13", "1.2.12"} << "";
        QTest::newRow("oldest first") << QStringList{"1.2.12", "1.2.13", "1.2.14"} << "urn:x";
    }
    // Whatever the order and namespace, the check must pick 1.2.14 with its own URL and
    // instructions. The download must then leave exactly one file, 1.2.14, whose bytes match the
    // served image.
    void processorCheckAndDownload()
    {
        QFETCH(QStringList, order);
        QFETCH(QString, ns);
        QList<Rev> revs;
        for (const QString& v : order) {
            revs << Rev{v, server->url("/img/" + v), QStringLiteral("SpecialPostInstructions=\"after %1\"").arg(v)};
            // Only 1.2.14 gets a large image, 3 MiB plus 17 bytes sent chunked, so the download
            // spans many chunks and an odd final piece. The seed is the version string's length, 6
            // for "1.2.14", which is why the digest below rebuilds the image with char(6).
            server->serve("/img/" + v, image(v == "1.2.14" ? 3 * 1024 * 1024 + 17 : 1000, char(v.size())),
                          HttpServerFixture::Mode::Chunked);
        }
        server->serve(kProcessorCatalogue, catalogue("Tessaline", "Sorellan24", "0x1", revs, ns));
        // Seeds the cache with an older finished image, a half-written ".tmp" and a file in the
        // nested controller cache. Each should end differently.
        writeFile(processorCache() + "/1.2.10", "old");
        writeFile(processorCache() + "/1.2.11.tmp", "partial");
        writeFile(controllerCache() + "/x", "controller");

        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        checkProcessor(log);
        // Three state announcements. The middle one is 0, the value that
        // setUpdateState(CheckForUpdate) announces (see updateStateAlwaysAnnounces).
        QCOMPARE(log.only("state"), (QStringList{"state:1", "state:0", "state:2"}));
        // Exactly one withUrl, naming the newest revision together with its own image URL, not the
        // URL of the revision that came first or last in the document.
        QCOMPARE(log.only("withUrl"), QStringList{"withUrl:1.2.14|" + server->url("/img/1.2.14")});
        // installerInfo comes from the winning revision's SpecialPostInstructions, so "after
        // 1.2.14" shows that no other revision's attribute leaked through.
        QCOMPARE(fw->installerInfo(), QStringLiteral("after 1.2.14"));
        // The stale ".tmp" is swept by the check itself, before any download runs.
        QVERIFY(!QFile::exists(processorCache() + "/1.2.11.tmp"));

        log.events.clear();
        fw->downLoadUpdate();
        QTRY_VERIFY(log.ended());
        QCOMPARE(log.only("downloaded").size(), 1);
        QCOMPARE(fw->updateState(), UpdateEngine::UploadUpdate);
        QCOMPARE(log.only("error"), QStringList());
        // After the download only 1.2.14 remains: the older 1.2.10 is gone and no ".tmp" is left
        // behind.
        QCOMPARE(QDir(processorCache()).entryList(QDir::Files), QStringList{"1.2.14"});
        QCOMPARE(QCryptographicHash::hash(readFile(processorCache() + "/1.2.14"), QCryptographicHash::Sha256),
                 QCryptographicHash::hash(image(3 * 1024 * 1024 + 17, char(6)), QCryptographicHash::Sha256));
        // The controller's own cache inside the processor folder is not touched by the processor's
        // cleanup.
        QCOMPARE(readFile(controllerCache() + "/x"), QByteArray("controller"));
        QVERIFY(fw->progress() >= 0 && fw->progress() <= 100);
    }

    // Catalogues with nothing newer or no product: up to date, no image.
    void processorNothingNewer_data()
    {
        // Each body leads to "up to date" with no error: the newest equals the installed 1.2.13,
        // the ProductID 0x9 does not match the processor's 0x1, or every newer entry is unusable.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("newest is installed")
            << catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.13", "http://h/a", ""}, {"1.2.12", "http://h/b", ""}});
        QTest::newRow("missing product")
            << catalogue("Tessaline", "Sorellan24", "0x9", {{"1.2.20", "http://h/a", ""}});
        QTest::newRow("other platform attribute ignored, bad versions skipped")
            << catalogue("Tessaline", "Sorellan24", "0x1",
                         {{"../../etc/passwd", "http://h/a", ""}, {"9.9.9", "file:///etc/passwd", ""}});
    }
    void processorNothingNewer()
    {
        QFETCH(QByteArray, body);
        server->serve(kProcessorCatalogue, body);
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        checkProcessor(log);
        QCOMPARE(log.only("state").last(), QStringLiteral("state:0"));
        // Even when nothing is newer, withUrl is announced with the installed version and an empty
        // URL.
        QCOMPARE(log.only("withUrl"), QStringList{"withUrl:1.2.13|"});
        QCOMPARE(log.only("error"), QStringList());
    }

    // A namespace written to break out of a query: the catalogue is data, and
    // nothing but the catalogue is fetched.
    void hostileNamespaceFetchesNothing()
    {
        // "&quot;" becomes a real quote once the attribute is parsed, so the namespace URI the
        // engine sees contains quotes and a doc() call naming /leak. If that text were ever
        // evaluated as a query, a second request would reach the server.
        const QString ns = QStringLiteral("x&quot;; doc(&quot;%1&quot;)").arg(server->url("/leak"));
        server->serve(kProcessorCatalogue,
                      catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", server->url("/img"), ""}}, ns));
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        checkProcessor(log);
        // The only request the server sees is for the catalogue, which shows the namespace value
        // was treated as plain data.
        QCOMPARE(server->requests(), QStringList{kProcessorCatalogue});
        // The namespace did not stop the catalogue from being read: 1.2.14 is still offered.
        QCOMPARE(log.only("withUrl"), QStringList{"withUrl:1.2.14|" + server->url("/img")});
    }

    // Server failures: the message, then (unless cancelled or stalled) the
    // newer cached image.
    void processorFailures_data()
    {
        // fault picks the server's failure. message is the exact error text. fallback says whether
        // the newer cached image is offered afterwards.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("fallback");
        QTest::newRow("refused") << "refused" << kConnectFailed << true;
        QTest::newRow("404") << "404"
                             << "The content requested was not found in the remote server. Please contact customer care."
                             << true;
        QTest::newRow("503") << "503"
                             << "The server is temporarily unable to handle the request at this time. Please try "
                                "again after sometime."
                             << true;
        QTest::newRow("500") << "500"
                             << "The server is temporarily unable to handle the request at this time. Please try "
                                "again after sometime."
                             << true;
        QTest::newRow("401") << "401"
                             << "Proxy authentication failed. Please disable the firewall or connect to an open "
                                "network."
                             << true;
        QTest::newRow("redirect without target") << "301" << kRedirected << true;
        QTest::newRow("broken xml") << "xml" << "Failed to parse the server xml file." << true;
        QTest::newRow("folded header line") << "folded" << "Failed to parse the server xml file." << true;
        QTest::newRow("control byte in a header name") << "bad name" << "Failed to parse the server xml file." << true;
        QTest::newRow("headers cut off by the end") << "cut" << kTemporary << true;
        QTest::newRow("stall") << "stall" << kLost << false;
        QTest::newRow("no thread for the request") << "no thread" << kUnknown << true;
        QTest::newRow("libcurl refused its set-up") << "no libcurl" << kUnknown << true;
    }
    // Seeds one cached image older and one newer than the installed 1.2.13. The fallback must
    // choose 1.2.20 and ignore 1.2.9.
    void processorFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, fallback);
        writeFile(processorCache() + "/1.2.9", "older");
        writeFile(processorCache() + "/1.2.20", "cached newer");
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        // Sets up the fault for this row: a closed listener, a truncated XML body, a folded header
        // line, a vertical tab in a header name, headers with no blank line before the connection
        // ends, a stalled body, a 301 without a target, the two transfer hooks, or else the
        // numeric status.
        if (fault == "refused")
            server->close();
        else if (fault == "xml")
            server->serve(kProcessorCatalogue, "<Config><Brand");
        else if (fault == "folded")
            server->serve(kProcessorCatalogue,
                          catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", server->url("/img"), ""}}),
                          HttpServerFixture::Mode::Normal, {}, "X-Note: a\r\n continued\r\n");
        else if (fault == "bad name")
            server->serve(kProcessorCatalogue,
                          catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", server->url("/img"), ""}}),
                          HttpServerFixture::Mode::Normal, {}, "X-Note\v: a\r\n");
        else if (fault == "cut")
            server->raw(kProcessorCatalogue, "HTTP/1.1 200 OK\r\nX-Note: a\r\n");
        else if (fault == "stall") {
            // 4000 bytes of padding sent in Stall mode. With the no-progress limit at 300 ms the
            // stall ends the check quickly; prepare() restores the limit for the next row.
            server->serve(kProcessorCatalogue, QByteArray(4000, ' '), HttpServerFixture::Mode::Stall);
            fw->setNoProgressTimeout(300);
        } else if (fault == "301")
            server->fail(kProcessorCatalogue, 301);
        else if (fault == "no thread")
            httptransfertesting::refuseThreads(true);
        else if (fault == "no libcurl")
            curlglobaltesting::takeSetUpResult(CURLE_FAILED_INIT);
        else
            server->fail(kProcessorCatalogue, fault.toInt());
        EventLog log(fw);
        checkProcessor(log);
        // Exactly one error with exactly the expected text, waited for because it can arrive after
        // the check's own events.
        QTRY_COMPARE(log.only("error"), QStringList{"error:" + message});
        // A stall is treated as a lost connection, not a server answer, so no cached image is
        // offered. The 100 ms wait gives a late "cached" announcement the chance to show up before
        // the check.
        if (!fallback) {
            QTest::qWait(100);
            QCOMPARE(fw->updateState(), UpdateEngine::CheckForUpdate);
            QVERIFY(!log.events.contains("cached:"));
            return;
        }
        QTRY_VERIFY(log.events.contains("cached:"));
        // From the error onwards, the first three error, cached or state entries must be the
        // error, then the cached announcement, then state 3, in that order.
        const QStringList tail = log.events.mid(log.events.indexOf("error:" + message));
        QCOMPARE(tail.filter(QRegularExpression("^(error|cached|state)")),
                 (QStringList{"error:" + message, "cached:", "state:3"}));
        // Both the version and the image path come from the cached file named 1.2.20.
        QCOMPARE(fw->latestVersion(), QStringLiteral("1.2.20"));
        QCOMPARE(fw->imageFilePath(), processorCache() + "/1.2.20");
    }

    // An answer cut or malformed anywhere is told as what it is, for the
    // catalogue and for an image: cut before its header block ends (closed
    // or reset) as the server unable to answer, cut inside its body as the
    // connection lost, a header line refused by the HTTP client as its
    // status where that is an error, else as a refused answer. Nothing
    // reaches the cache and the connection is closed.
    void brokenAnswersInTheirWords_data()
    {
        // image says whether the broken answer is for the image or for the catalogue. reset
        // chooses between a reset and a plain close after the bytes. message is the exact error
        // expected.
        QTest::addColumn<bool>("image");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("message");
        // A header name with an embedded NUL byte, built by concatenation because a string literal
        // would end at the NUL.
        const QByteArray nul = QByteArray("Content-Encoding") + '\0' + ": gzip\r\n";
        const QByteArray noColon = "Content-Encoding gzip\r\n";
        // A well-formed ending with a 2-byte body, so in the malformed rows the only fault is the
        // bad header line before it.
        const QByteArray tail = "Content-Length: 2\r\n\r\nab";
        const QString kNotFound =
            QStringLiteral("The content requested was not found in the remote server. Please contact customer care.");
        for (const bool image : { false, true }) {
            const char* what = image ? "image" : "catalogue";
            // A malformed 200 answer is reported the way each target reports a bad payload:
            // kDamaged for an image, kParseFailed for a catalogue.
            const QString refused = image ? kDamaged : kParseFailed;
            const struct
            {
                const char* name;
                QByteArray answer;
                QString message;
            } cuts[] = {
                { "empty answer", QByteArray(), kTemporary },
                { "status line cut", "HTTP/1.1 20", kTemporary },
                { "cut after an interim block", "HTTP/1.1 100 Continue\r\n\r\n", kTemporary },
                { "cut inside the headers", "HTTP/1.1 200 OK\r\nX-A: b\r\n", kTemporary },
                { "cut inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<?xml", kLost },
            };
            // Five cuts, each sent with a plain close and with a reset, give ten rows per target.
            // The seven rows below add seventeen per target, thirty-four in all.
            for (const auto& cut : cuts) {
                for (const bool reset : { false, true }) {
                    // A tag reads, for example, "image, status line cut, reset".
                    QTest::addRow("%s, %s, %s", what, cut.name, reset ? "reset" : "closed")
                        << image << cut.answer << reset << cut.message;
                }
            }
            // A bad header line does not hide an error status: a 404 is still reported as not
            // found, a 301 as a redirect and a 401 as an authentication failure.
            QTest::addRow("%s, 404 with a NUL in a name", what) << image << "HTTP/1.1 404 X\r\n" + nul + tail << false << kNotFound;
            QTest::addRow("%s, 404 with a line without a colon", what)
                << image << "HTTP/1.1 404 X\r\n" + noColon + tail << false << kNotFound;
            QTest::addRow("%s, 301 with a line without a colon", what)
                << image << "HTTP/1.1 301 X\r\n" + noColon + tail << false << kRedirected;
            QTest::addRow("%s, 401 with a NUL in a name", what)
                << image << "HTTP/1.1 401 X\r\n" + nul + tail << false << kAuthentication;
            QTest::addRow("%s, 200 with a NUL in a name", what) << image << "HTTP/1.1 200 X\r\n" + nul + tail << false << refused;
            QTest::addRow("%s, 200 with a line without a colon", what)
                << image << "HTTP/1.1 200 X\r\n" + noColon + tail << false << refused;
            // A bad line in a 103 interim block refuses the whole answer, so the 404 that follows
            // is never reported as its status.
            QTest::addRow("%s, NUL in an interim block, then 404", what)
                << image << "HTTP/1.1 103 X\r\n" + nul + "\r\nHTTP/1.1 404 X\r\n" + tail << false << refused;
        }
    }
    // For an image, the catalogue is served intact and the check must reach DownloadUpdate before
    // the broken image answer is requested. For a catalogue, the broken answer is the catalogue
    // itself.
    void brokenAnswersInTheirWords()
    {
        QFETCH(bool, image);
        QFETCH(QByteArray, answer);
        QFETCH(bool, reset);
        QFETCH(QString, message);
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        if (image) {
            server->serve(kProcessorCatalogue,
                          catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", server->url("/img"), ""}}));
            server->raw("/img", answer, reset);
            checkProcessor(log);
            QCOMPARE(fw->updateState(), UpdateEngine::DownloadUpdate);
            log.events.clear();
            fw->downLoadUpdate();
            QTRY_VERIFY(log.ended());
        } else {
            server->raw(kProcessorCatalogue, answer, reset);
            checkProcessor(log);
        }
        // Exactly one error, in the words the row expects, and no download announcement.
        QCOMPARE(log.only("error"), QStringList{"error:" + message});
        QVERIFY(!log.events.contains("downloaded:"));
        QCOMPARE(QDir(processorCache()).entryList(QDir::Files), QStringList());
        // Waited for, because the server notices the client's close only after the engine has
        // already reported the error.
        QTRY_COMPARE(server->openConnections(), 0);
    }

    // Hostile catalogues: refused with the parse message, memory bounded while
    // the bytes arrive, no crash; a compressed catalogue within the limit is read.
    void hostileCatalogues_data()
    {
        // body with mode and encoding is what the server sends; accepted is true only for the last
        // row.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("accepted");
        const QByteArray good = catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", "http://h/a", ""}});
        // 25 000 nested elements, and a nesting just past the limit, are refused the same way.
        QTest::newRow("deep nesting") << HttpServerFixture::deepNesting(25000) << int(HttpServerFixture::Mode::Normal)
                                      << QByteArray() << false;
        QTest::newRow("nesting one level too deep")
            << HttpServerFixture::deepNesting(9) << int(HttpServerFixture::Mode::Normal) << QByteArray() << false;
        QTest::newRow("entity bomb") << HttpServerFixture::entityBomb(50000, 2000)
                                     << int(HttpServerFixture::Mode::Normal) << QByteArray() << false;
        // A DOCTYPE with no entity definitions is also refused, so the presence of any DOCTYPE is
        // enough.
        QTest::newRow("doctype without entities")
            << QByteArray("<!DOCTYPE Config>") + good.mid(good.indexOf("<Config"))
            << int(HttpServerFixture::Mode::Normal) << QByteArray() << false;
        QTest::newRow("endless chunked") << QByteArray(65536, ' ') << int(HttpServerFixture::Mode::Endless)
                                         << QByteArray() << false;
        QTest::newRow("endless without length") << QByteArray(65536, ' ')
                                                << int(HttpServerFixture::Mode::EndlessNoLength) << QByteArray() << false;
        // Announces a 2 MiB length and then stalls. Refusal must come from the announced size,
        // since the stall leaves no body to count.
        QTest::newRow("announced past the limit") << QByteArray(2 * 1024 * 1024, ' ')
                                                  << int(HttpServerFixture::Mode::Stall) << QByteArray() << false;
        // Compressed bodies that expand to 1 GiB, and to 256 MiB chunked. The server's byte count
        // and the memory bound below show the expansion is stopped early.
        QTest::newRow("gzip bomb") << HttpServerFixture::gzip(qint64(1) << 30) << int(HttpServerFixture::Mode::Normal)
                                   << QByteArray("gzip") << false;
        QTest::newRow("gzip bomb, chunked") << HttpServerFixture::gzip(qint64(256) << 20)
                                            << int(HttpServerFixture::Mode::Chunked) << QByteArray("gzip") << false;
        // Twelve bytes with an explicit length, so the embedded zero byte is kept in the body.
        QTest::newRow("gzip, damaged") << QByteArray("\x1f\x8b\x08\x00garbage", 12)
                                       << int(HttpServerFixture::Mode::Normal) << QByteArray("gzip") << false;
        // A compressed catalogue with the same content as good, which decompresses within the
        // limit and is read normally.
        QTest::newRow("gzip catalogue") << HttpServerFixture::gzip(good.size(), good)
                                        << int(HttpServerFixture::Mode::Normal) << QByteArray("gzip") << true;
    }
    void hostileCatalogues()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, mode);
        QFETCH(QByteArray, encoding);
        QFETCH(bool, accepted);
        // mode was stored as an int in the data table and is cast back to the fixture's enum here.
        server->serve(kProcessorCatalogue, body, HttpServerFixture::Mode(mode), encoding);
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        // Built before the check, so the peak it reports covers the whole request.
        CostProbe cost;
        checkProcessor(log);
        cost.report(QString::fromLatin1(QTest::currentDataTag()));
        if (accepted) {
            QCOMPARE(log.only("error"), QStringList());
            QCOMPARE(fw->latestVersion(), QStringLiteral("1.2.14"));
            return;
        }
        QCOMPARE(log.only("error"), QStringList{"error:" + kParseFailed});
        // A refused catalogue ends the check with CheckForUpdate and offers nothing; the cache is
        // empty in these rows, so there is no fallback either.
        QCOMPARE(fw->updateState(), UpdateEngine::CheckForUpdate);
        // The server was stopped near the limit, not read to its end, and
        // memory stayed near what the limit allows.
        QVERIFY2(server->bytesSent() < 8 * 1024 * 1024, qPrintable(QString::number(server->bytesSent())));
        QVERIFY2(cost.growthMb() < 64, qPrintable(QStringLiteral("%1 MB").arg(cost.growthMb())));
    }

    // Hostile images: refused (nothing in the cache, no ".tmp" left), the
    // transfer stopped at the limit, never held in memory. A header written
    // over several lines counts as one list, whichever line comes last; a
    // folded line or a name that is no token refuses the answer, and a status
    // line is only the first.
    void hostileImages_data()
    {
        // body, mode, encoding and extra header lines describe a 200 image answer. A status other
        // than 200 switches the row to a flood answer with the message for that status.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status"); // not 200: a page without end behind a huge length
        QTest::addColumn<QString>("message");
        // Defaults a row to a 200 answer refused as damaged, so only the authentication rows pass
        // status and message.
        const auto row = [](const char* name, const QByteArray& body, HttpServerFixture::Mode mode,
                            const QByteArray& encoding, const QByteArray& headers, int status = 200,
                            const QString& message = kDamaged) {
            QTest::newRow(name) << body << int(mode) << encoding << headers << status << message;
        };
        using Mode = HttpServerFixture::Mode;
        // Every row is refused once the engine's image limit is set to 4 MiB. The endless bodies
        // run past it, and the 5 MiB announced length is over it from the start.
        row("endless without length", image(65536, 5), Mode::EndlessNoLength, {}, {});
        row("endless chunked", image(65536, 5), Mode::Endless, {}, {});
        row("announced past the limit", image(5 * 1024 * 1024, 5), Mode::Stall, {}, {});
        row("gzip encoded", HttpServerFixture::gzip(qint64(64) << 20), Mode::Normal, "gzip", {});
        // Even a 1000-byte compressed image is refused, so any content coding is refused, not just
        // large ones.
        row("gzip encoded, small", HttpServerFixture::gzip(1000), Mode::Normal, "gzip", {});
        row("gzip transfer coding", HttpServerFixture::gzip(1000), Mode::GzipChunked, {}, {});
        // Two Transfer-Encoding lines form one list, "gzip, chunked", which still contains a
        // compressed coding although the last line says chunked.
        row("gzip, then chunked on a second line", HttpServerFixture::gzip(1000), Mode::Chunked, {},
            "Transfer-Encoding: gzip\r\n");
        // Content-Encoding gzip followed by identity on a second line is the list "gzip,
        // identity", which still contains gzip.
        row("gzip, then identity on a second line", HttpServerFixture::gzip(1000), Mode::Normal, "gzip",
            "Content-Encoding: identity\r\n");
        // The fixture's own length plus a second Content-Length of 1000 gives two lengths that
        // disagree.
        row("two lengths that differ", image(3000, 5), Mode::Normal, {}, "Content-Length: 1000\r\n");
        // A line starting with a space continues the previous header and is refused, so it cannot
        // be read as a fresh status line, nor can its coding be hidden.
        row("gzip, then a folded status line and chunked", HttpServerFixture::gzip(1000), Mode::Chunked, {},
            "Transfer-Encoding: gzip\r\n HTTP/1.1 200 OK\r\n");
        row("coding on a continuation line", HttpServerFixture::gzip(1000), Mode::Normal, {},
            "Content-Encoding: identity\r\n , gzip\r\n");
        // A folded line inside a 401 flood: the authentication status still decides the message.
        row("401 with a folded status line", {}, Mode::Flood, {}, " HTTP/1.1 200 OK\r\n", 401, kAuthentication);
        // A name that is no token hides its coding from a reader that drops the byte.
        row("gzip behind a form feed in a name, then chunked", HttpServerFixture::gzip(1000), Mode::Chunked, {},
            "Transfer-Encoding\f: gzip\r\n");
        row("gzip behind a vertical tab after a name", HttpServerFixture::gzip(1000), Mode::Normal, {},
            "Content-Encoding\v: gzip\r\n");
        row("gzip behind a vertical tab before a name", HttpServerFixture::gzip(1000), Mode::Normal, {},
            "\vContent-Encoding: gzip\r\n");
        // A control byte in a header name of a 401 still gives the authentication message.
        row("401 with a control byte in a name", {}, Mode::Flood, {}, "Content-Length\v: 5\r\n", 401,
            kAuthentication);
    }
    // The catalogue offers 1.2.14 from /img. The row decides whether /img sends a normal answer in
    // the given mode or a flood with its status.
    void hostileImages()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, mode);
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        QFETCH(QString, message);
        server->serve(kProcessorCatalogue,
                      catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", server->url("/img"), ""}}));
        if (status != 200)
            server->flood("/img", status, headers);
        else
            server->serve("/img", body, HttpServerFixture::Mode(mode), encoding, headers);
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        // 4 MiB, set before the check so the check itself also runs with the download's limit.
        fw->setImageLimit(4 * 1024 * 1024);
        EventLog log(fw);
        checkProcessor(log);
        QCOMPARE(fw->updateState(), UpdateEngine::DownloadUpdate);
        log.events.clear();
        // Built after the check, so only the image download is measured.
        CostProbe cost;
        fw->downLoadUpdate();
        QTRY_VERIFY(log.ended());
        cost.report(QString::fromLatin1(QTest::currentDataTag()));
        // Put back right after the download, before any assert can return early and leave the
        // singleton with this limit.
        fw->setImageLimit(0);
        QCOMPARE(log.only("error"), QStringList{"error:" + message});
        QVERIFY(!log.events.contains("downloaded:"));
        // Nothing in the cache: the refused image left neither a final file nor a ".tmp".
        QCOMPARE(QDir(processorCache()).entryList(QDir::Files), QStringList());
        // The server sent under 16 MiB, so the endless and compressed answers were cut off well
        // before their size.
        QVERIFY2(server->bytesSent() < 16 * 1024 * 1024, qPrintable(QString::number(server->bytesSent())));
        QVERIFY2(cost.growthMb() < 64, qPrintable(QStringLiteral("%1 MB").arg(cost.growthMb())));
    }

    // Each download's progress starts from 0 and follows the bytes received,
    // also when the server stalls soon after the start.
    void progressFollowsTheBytes()
    {
        // 400000 bytes: the first download must finish with progress at exactly 100.
        const QByteArray bytes = image(400000, 3);
        server->serve(kControllerCatalogue,
                      catalogue("Sorellan24", "DesktopController", "0x3", {{"1.0.10", server->url("/dc"), ""}}));
        server->serve("/dc", bytes);
        DCFirmwareUpdater* dc = DCFirmwareUpdater::instance();
        EventLog log(dc);
        dc->checkForUpdate();
        QTRY_VERIFY(log.ended());
        dc->downLoadUpdate();
        QTRY_VERIFY(log.events.contains("downloaded:"));
        QCOMPARE(dc->progress(), 100.0f);

        // The next download, of another version, stalls after a quarter.
        clearCacheOf(dc);
        server->serve(kControllerCatalogue,
                      catalogue("Sorellan24", "DesktopController", "0x3", {{"1.0.11", server->url("/dc2"), ""}}));
        // Stall mode sends part of the body and then stops; by the case's own comment that part is
        // a quarter, so progress must settle at 100000 of 400000 bytes, 25.0.
        server->serve("/dc2", bytes, HttpServerFixture::Mode::Stall);
        log.events.clear();
        dc->checkForUpdate();
        QTRY_VERIFY(log.ended());
        // Cleared after the check, so the first figure recorded belongs to this download.
        log.progress.clear();
        dc->downLoadUpdate();
        QTRY_COMPARE(dc->progress(), 25.0f);
        // The new download starts from 0 rather than the 100 left by the previous one.
        QCOMPARE(log.progress.first(), 0.0f);
        // Cancelled so no stalled transfer outlives the case; the wait confirms it has ended.
        dc->cancelDownload();
        QTRY_VERIFY(!dc->downloadInProgress());
    }

    // A stalled request ends for every variant with the message, and the next
    // check runs (the controller's included: its busy guard is cleared).
    void watchdogEndsTheRequest_data()
    {
        // 0 is the processor, 1 the controller, 2 the application, which reads the processor's
        // catalogue path.
        QTest::addColumn<int>("variant");
        QTest::newRow("processor") << 0;
        QTest::newRow("controller") << 1;
        QTest::newRow("application") << 2;
    }
    void watchdogEndsTheRequest()
    {
        QFETCH(int, variant);
        UpdateEngine* engine = variant == 0 ? static_cast<UpdateEngine*>(FirmwareUpdater::instance())
                               : variant == 1 ? static_cast<UpdateEngine*>(DCFirmwareUpdater::instance())
                                              : static_cast<UpdateEngine*>(ApplicationUpdater::instance());
        const QString path = variant == 1 ? kControllerCatalogue : kProcessorCatalogue;
        // The same stalled answer for all three, with the no-progress limit set to 300 ms below.
        server->serve(path, QByteArray(4000, ' '), HttpServerFixture::Mode::Stall);
        engine->setNoProgressTimeout(300);
        EventLog log(engine);
        engine->checkForUpdate();
        // The lost-connection message, after which the engine is idle and back at CheckForUpdate.
        QTRY_COMPARE(log.only("error"), QStringList{"error:" + kLost});
        QVERIFY(engine->isIdle());
        QCOMPARE(engine->updateState(), UpdateEngine::CheckForUpdate);
        // The next check gets the normal limit: a busy machine may pause longer than 300 ms.
        engine->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);

        // The second catalogue offers a revision for each variant: controller 0x3, processor 0x1
        // with a Platform attribute the processor does not use, application 0x2 for Mac. Reaching
        // DownloadUpdate shows that the stalled check left nothing behind that blocks the next
        // one.
        server->serve(path, variant == 1 ? catalogue("Sorellan24", "DesktopController", "0x3", {{"1.0.10", "http://h/a", ""}})
                                         : catalogue("Tessaline", "Sorellan24", variant == 0 ? "0x1" : "0x2",
                                                     {{"9.0.0", "http://h/a", "Platform=\"Mac\""}}));
        log.events.clear();
        engine->checkForUpdate();
        QTRY_VERIFY(log.ended());
        QCOMPARE(engine->updateState(), UpdateEngine::DownloadUpdate);
    }

    // A server that answers a byte at a time, its body or also its headers:
    // a catalogue ends at its deadline, an image once it arrives slower than
    // the floor, both with the stall's message, no cached image and the
    // connection closed; the next check runs.
    void slowServersEnd_data()
    {
        // controller picks the engine. image chooses whether the image or the catalogue trickles.
        // mode is TrickleBody, or TrickleAll to trickle the headers too.
        QTest::addColumn<bool>("controller");
        QTest::addColumn<bool>("image");
        QTest::addColumn<int>("mode");
        QTest::newRow("catalogue body, processor") << false << false << int(HttpServerFixture::Mode::TrickleBody);
        QTest::newRow("catalogue headers, controller") << true << false << int(HttpServerFixture::Mode::TrickleAll);
        QTest::newRow("image body, controller") << true << true << int(HttpServerFixture::Mode::TrickleBody);
        QTest::newRow("image headers, processor") << false << true << int(HttpServerFixture::Mode::TrickleAll);
    }
    void slowServersEnd()
    {
        QFETCH(bool, controller);
        QFETCH(bool, image);
        QFETCH(int, mode);
        // The processor's installed version is set even when the controller engine is under test,
        // so the seeded processor file stays a plain cached file.
        FirmwareUpdater::instance()->setFirmwareVersion(QStringLiteral("1.2.13"));
        UpdateEngine* engine = controller ? static_cast<UpdateEngine*>(DCFirmwareUpdater::instance())
                                          : static_cast<UpdateEngine*>(FirmwareUpdater::instance());
        const QString path = controller ? kControllerCatalogue : kProcessorCatalogue;
        const Rev newer{controller ? "1.0.10" : "1.2.14", server->url("/img"), ""};
        const QByteArray good = controller ? catalogue("Sorellan24", "DesktopController", "0x3", {newer})
                                           : catalogue("Tessaline", "Sorellan24", "0x1", {newer});
        // When the image is under test, the catalogue is served normally so the check reaches
        // DownloadUpdate. Otherwise the catalogue itself trickles.
        server->serve(path, good, image ? HttpServerFixture::Mode::Normal : HttpServerFixture::Mode(mode));
        server->serve("/img", ::image(100000, 3), HttpServerFixture::Mode(mode));
        // A newer cached processor image. The assert below checks it is still there and is not
        // offered, since a lost connection has no fallback.
        writeFile(processorCache() + "/1.2.20", "cached newer");
        engine->setCatalogueDeadline(1000);
        // A 1000 ms catalogue deadline, and a floor of 1000 bytes per 1000 ms window for the
        // image; a byte-at-a-time trickle falls below that floor.
        engine->setImageRateFloor(1000, 1000);
        // Only the deadline under test may end trickled headers.
        if (mode == int(HttpServerFixture::Mode::TrickleAll))
            engine->setNoProgressTimeout(FarPastTheBoundMs);
        EventLog log(engine);
        engine->checkForUpdate();
        if (image) {
            QTRY_VERIFY(log.ended());
            QCOMPARE(engine->updateState(), UpdateEngine::DownloadUpdate);
            log.events.clear();
            engine->downLoadUpdate();
            // Waits for the ".tmp" so the image is known to be downloading before the rate floor
            // ends it.
            QTRY_VERIFY(QFile::exists(engine->cacheDirectory() + (controller ? "/1.0.10.tmp" : "/1.2.14.tmp")));
        }
        QTRY_COMPARE(log.only("error"), QStringList{"error:" + kLost});
        // The deadline closed the connection, which the server sees soon after.
        QTRY_VERIFY2_WITH_TIMEOUT(server->openConnections() == 0, "the connection is still open",
                                  testsupport::scaledWaitMs(3000));
        QVERIFY(engine->isIdle());
        QCOMPARE(engine->updateState(), UpdateEngine::CheckForUpdate);
        // No final file and no ".tmp" in the controller cache, and only the seeded file in the
        // processor cache.
        QCOMPARE(QDir(controllerCache()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(processorCache()).entryList(QDir::Files), QStringList{"1.2.20"});

        // The next check is not ignored.
        engine->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);
        server->serve(path, good);
        engine->setCatalogueDeadline(UpdateEngine::CatalogueDeadlineMs);
        engine->setImageRateFloor(UpdateEngine::MinImageBytesPerSecond, UpdateEngine::ImageRatePeriodMs);
        log.events.clear();
        engine->checkForUpdate();
        QTRY_VERIFY(log.ended());
        QCOMPARE(engine->updateState(), UpdateEngine::DownloadUpdate);
        // Two requests for the catalogue path: the second check really went to the server instead
        // of being ignored as still busy.
        QCOMPARE(server->requests().filter(path).size(), 2);
        // The second check found the newer revision online, so it did not fall back to the cached
        // image.
        QVERIFY(!log.events.contains("cached:"));
    }

    // An endless chunked controller image ends at the limit, never piled up
    // in memory. An endless 401 or 407 page ends at its headers, with its
    // status's message, long before the headers' deadline.
    void endlessControllerImages_data()
    {
        // 200 is an endless chunked image; 401 and 407 are endless pages whose status alone must
        // end the download.
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("401") << 401;
        QTest::newRow("407") << 407;
    }
    void endlessControllerImages()
    {
        QFETCH(int, status);
        server->serve(kControllerCatalogue,
                      catalogue("Sorellan24", "DesktopController", "0x3", {{"1.0.10", server->url("/dc"), ""}}));
        // The fixture repeats the 64 KiB image body with the given status and never ends the
        // answer.
        server->endless("/dc", status, image(65536, 5));
        DCFirmwareUpdater* dc = DCFirmwareUpdater::instance();
        dc->setImageLimit(4 * 1024 * 1024);
        EventLog log(dc);
        dc->checkForUpdate();
        QTRY_VERIFY(log.ended());
        QCOMPARE(dc->updateState(), UpdateEngine::DownloadUpdate);
        log.events.clear();
        // For the error statuses, a 500 ms headers deadline and a no-progress limit far beyond any
        // wait leave the status as the only quick way to end the download.
        if (status != 200) {
            dc->setHeadersDeadline(500);
            dc->setNoProgressTimeout(FarPastTheBoundMs);
        }
        CostProbe cost;
        dc->downLoadUpdate();
        QTRY_VERIFY(log.ended());
        cost.report(QString::fromLatin1(QTest::currentDataTag()));
        // Both overrides are put back before the asserts, so no early return leaves them on the
        // singleton.
        dc->setImageLimit(0);
        dc->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);
        QCOMPARE(log.only("error"), QStringList{"error:" + (status == 200 ? kDamaged : kAuthentication)});
        QVERIFY(!log.events.contains("downloaded:"));
        QCOMPARE(QDir(controllerCache()).entryList(QDir::Files), QStringList());
        // Memory and byte bounds apply only to 200; for the error pages it is enough that the
        // right message arrives.
        if (status == 200) {
            QVERIFY2(server->bytesSent() < 16 * 1024 * 1024, qPrintable(QString::number(server->bytesSent())));
            QVERIFY2(cost.growthMb() < 64, qPrintable(QStringLiteral("%1 MB").arg(cost.growthMb())));
        }
    }

    // Answers that never end, sent as fast as the server can or trickled:
    // a 401 or 407 page behind a huge length, and headers. The error comes
    // within the headers' deadline (at once where the engine stops reading),
    // memory stays bounded, and the server sees its connection closed soon
    // after the error.
    void hostileAnswersCloseTheirConnection_data()
    {
        // image picks the target. status is a 401 or 407 flood, or one of the special values in
        // the comment beside it. message is the exact error.
        QTest::addColumn<bool>("image");
        QTest::addColumn<int>("status"); // 0: headers without end, fast; -1: trickled; -2: one endless line
        QTest::addColumn<QString>("message");
        QTest::newRow("catalogue, 401 flood") << false << 401 << kAuthentication;
        QTest::newRow("catalogue, 407 flood") << false << 407 << kAuthentication;
        QTest::newRow("image, 401 flood") << true << 401 << kAuthentication;
        QTest::newRow("image, 407 flood") << true << 407 << kAuthentication;
        QTest::newRow("catalogue, header flood") << false << 0 << kTemporary;
        QTest::newRow("image, header flood") << true << 0 << kTemporary;
        QTest::newRow("catalogue, trickled endless headers") << false << -1 << kLost;
        QTest::newRow("image, trickled endless headers") << true << -1 << kLost;
        QTest::newRow("catalogue, endless header line") << false << -2 << kTemporary;
        QTest::newRow("image, endless header line") << true << -2 << kTemporary;
    }
    // The hostile answer is served either at /img, behind a normal catalogue, or at the catalogue
    // path. A 1000 ms headers deadline is set, and the no-progress limit is moved out of reach, so
    // only the deadline or the engine's own reading can end the request.
    void hostileAnswersCloseTheirConnection()
    {
        QFETCH(bool, image);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString path = image ? QStringLiteral("/img") : kProcessorCatalogue;
        if (image)
            server->serve(kProcessorCatalogue,
                          catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", server->url("/img"), ""}}));
        // -2 sends one header line that never ends; 0 and -1 send endless headers, fast or
        // trickled; positive values flood with that status.
        if (status == -2)
            server->endlessHeaderLine(path);
        else if (status <= 0)
            server->endlessHeaders(path, status == 0);
        else
            server->flood(path, status);
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        const int headersDeadlineMs = 1000;
        fw->setHeadersDeadline(headersDeadlineMs);
        fw->setNoProgressTimeout(FarPastTheBoundMs);
        EventLog log(fw);
        if (image) {
            checkProcessor(log);
            QCOMPARE(fw->updateState(), UpdateEngine::DownloadUpdate);
            log.events.clear();
        }
        CostProbe cost;
        QElapsedTimer clock;
        clock.start();
        if (image)
            fw->downLoadUpdate();
        else
            fw->checkForUpdate();
        // The time is taken when the error first appears, so it includes the time to reach the
        // engine but not the waits below.
        QTRY_VERIFY(!log.only("error").isEmpty());
        const qint64 errorAfter = clock.elapsed();
        // The error must arrive within the 1000 ms deadline plus a scaled margin of 2000 ms, or
        // about 3 s on an unscaled machine.
        QVERIFY2(errorAfter < headersDeadlineMs + testsupport::scaledWaitMs(2000),
                 qPrintable(QStringLiteral("error after %1 ms").arg(errorAfter)));
        QTRY_VERIFY2_WITH_TIMEOUT(server->openConnections() == 0, "the connection is still open",
                                  testsupport::scaledWaitMs(3000));
        cost.report(QString::fromLatin1(QTest::currentDataTag()));
        fw->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);
        // The limit is looser than the 64 MB used elsewhere, since these answers arrive as fast as
        // the fixture can send them.
        QVERIFY2(cost.growthMb() < 200, qPrintable(QStringLiteral("%1 MB").arg(cost.growthMb())));
        QCOMPARE(log.only("error"), QStringList{"error:" + message});
        QVERIFY(fw->isIdle());
        QCOMPARE(fw->updateState(), UpdateEngine::CheckForUpdate);
        // A failed request leaves nothing in the processor cache.
        QCOMPARE(QDir(processorCache()).entryList(QDir::Files), QStringList());
    }

    // Behind a proxy that refuses the image's tunnel with 407 and a body
    // without end (behind a huge length, or chunked), flooded from a thread of
    // its own: the authentication message comes at once, the event loop is
    // never held for a second, the proxy sees its connection closed and
    // memory stays flat.
    // A proxy that closes or resets the tunnel request without a word: the
    // update server was never reached, which is what the person reads.
    void proxyDroppingTheTunnel_data()
    {
        // false closes the tunnel request, true resets it, and in both cases not a single byte is
        // sent.
        QTest::addColumn<bool>("reset");
        QTest::newRow("closed") << false;
        QTest::newRow("reset") << true;
    }
    void proxyDroppingTheTunnel()
    {
        QFETCH(bool, reset);
        server->serve(kProcessorCatalogue,
                      catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", "https://127.0.0.2:9/img", ""}}));
        server->raw("127.0.0.2:9", QByteArray(), reset);
        // Points the HTTPS proxy at the fixture for as long as this local exists, which is until
        // the case returns.
        const HttpsProxySetting viaProxy(server->hostAndPort());
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        checkProcessor(log);
        QCOMPARE(fw->updateState(), UpdateEngine::DownloadUpdate);
        log.events.clear();
        fw->downLoadUpdate();
        QTRY_VERIFY(log.ended());
        // The update server was never reached, so the message is a failed connection, not a lost
        // one.
        QCOMPARE(log.only("error"), QStringList{"error:" + kConnectFailed});
        // The fixture recorded the tunnel target, which shows the request went through the proxy.
        QVERIFY(server->requests().contains("127.0.0.2:9"));
        QCOMPARE(QDir(processorCache()).entryList(QDir::Files), QStringList());
    }

    void proxyRefusingTheTunnel_data()
    {
        // The proxy's 407 body either announces a huge length or is chunked; it never ends in
        // either case.
        QTest::addColumn<bool>("chunked");
        QTest::newRow("length") << false;
        QTest::newRow("chunked") << true;
    }
    void proxyRefusingTheTunnel()
    {
        QFETCH(bool, chunked);
        // Not a loopback name: the proxy is asked for it.
        server->serve(kProcessorCatalogue,
                      catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", "https://127.0.0.2:9/img", ""}}));
        server->refuseTunnel("127.0.0.2:9", chunked);
        const HttpsProxySetting viaProxy(server->hostAndPort());
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        const int headersDeadlineMs = 1000;
        fw->setHeadersDeadline(headersDeadlineMs);
        fw->setNoProgressTimeout(FarPastTheBoundMs);
        EventLog log(fw);
        checkProcessor(log);
        QCOMPARE(fw->updateState(), UpdateEngine::DownloadUpdate);
        log.events.clear();
        CostProbe cost;
        // Watches event-loop turns at 50 ms intervals; its longest gap is checked against one
        // second below.
        testsupport::LoopProbe loop(50);
        QElapsedTimer clock;
        clock.start();
        fw->downLoadUpdate();
        QTRY_VERIFY(!log.only("error").isEmpty());
        const qint64 errorAfter = clock.elapsed();
        // Strictly within the 1000 ms headers deadline with no extra margin, so the 407 status,
        // not the deadline, must have ended the request.
        QVERIFY2(errorAfter < headersDeadlineMs, qPrintable(QStringLiteral("error after %1 ms").arg(errorAfter)));
        QTRY_VERIFY2_WITH_TIMEOUT(server->openConnections() == 0, "the connection is still open",
                                  testsupport::scaledWaitMs(3000));
        cost.report(QString::fromLatin1(QTest::currentDataTag()));
        fw->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);
        // The proxy floods from its own thread, so a loop held for a second would show that the
        // engine read the flood on the GUI thread.
        QVERIFY2(loop.longestMs() < 1000, qPrintable(QStringLiteral("loop held %1 ms").arg(loop.longestMs())));
        QVERIFY2(cost.growthMb() < 64, qPrintable(QStringLiteral("%1 MB").arg(cost.growthMb())));
        QCOMPARE(log.only("error"), QStringList{"error:" + kAuthentication});
        QVERIFY(server->requests().contains("127.0.0.2:9"));
        QVERIFY(fw->isIdle());
        QCOMPARE(QDir(processorCache()).entryList(QDir::Files), QStringList());
    }

    // Links in a cache folder: never followed, never offered as an image,
    // removed as links; the file they point at keeps its bytes and its
    // permissions, whether the check succeeds or fails.
    void cacheLinksAreNotFollowed()
    {
        // A file outside every cache, readable and writable only by its owner. Its bytes and
        // permissions are compared at each stage.
        QTemporaryDir outside;
        const QString secret = outside.filePath(QStringLiteral("secret"));
        writeFile(secret, "private");
        QVERIFY(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner));
        const QFile::Permissions permissions = QFile::permissions(secret);
        const auto secretIntact = [&] {
            return readFile(secret) == "private" && QFile::permissions(secret) == permissions;
        };

        // The controller's download where a link holds the temporary name.
        QDir().mkpath(controllerCache());
        // Links to the secret take the download's temporary name and an older version's name. The
        // download must replace the link, not write through it.
        QVERIFY(QFile::link(secret, controllerCache() + "/1.0.10.tmp"));
        QVERIFY(QFile::link(secret, controllerCache() + "/1.0.9"));
        server->serve(kControllerCatalogue,
                      catalogue("Sorellan24", "DesktopController", "0x3", {{"1.0.10", server->url("/dc"), ""}}));
        server->serve("/dc", image(20000, 10));
        DCFirmwareUpdater* dc = DCFirmwareUpdater::instance();
        EventLog dcLog(dc);
        dc->checkForUpdate();
        QTRY_VERIFY(dcLog.ended());
        dcLog.events.clear();
        dc->downLoadUpdate();
        QTRY_VERIFY(dcLog.ended());
        QCOMPARE(dcLog.only("downloaded").size(), 1);
        QCOMPARE(readFile(controllerCache() + "/1.0.10"), image(20000, 10));
        // The finished image is a regular file, not a link that now points at the secret.
        QVERIFY(!QFileInfo(controllerCache() + "/1.0.10").isSymLink());
        // The listing includes system entries so that dangling or odd links would show; only the
        // new image remains, and both links are gone.
        QCOMPARE(QDir(controllerCache()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"1.0.10"});
        QVERIFY(secretIntact());

        // A processor check that fails: the leftover link is swept, the
        // link named as a newer version is not offered.
        QVERIFY(QFile::link(secret, processorCache() + "/1.2.11.tmp"));
        QVERIFY(QFile::link(secret, processorCache() + "/1.2.20"));
        // Closing the server makes the check fail, which is the moment a fallback would look in
        // the cache.
        server->close();
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        checkProcessor(log);
        QCOMPARE(log.only("error"), QStringList{"error:" + kConnectFailed});
        QVERIFY(testsupport::roundTrip(fw));
        // No cached offer, even though a file named 1.2.20 exists, because it is a link.
        QVERIFY(!log.events.contains("cached:"));
        QCOMPARE(fw->updateState(), UpdateEngine::CheckForUpdate);
        // The check's sweep removed the ".tmp" link itself, not the file it pointed at.
        QVERIFY(!QFileInfo(processorCache() + "/1.2.11.tmp").isSymLink());
        QVERIFY(secretIntact());

        // Emptying the caches removes the links themselves.
        clearCacheOf(fw);
        clearCacheOf(dc);
        QVERIFY(!QFileInfo(processorCache() + "/1.2.20").isSymLink());
        QCOMPARE(QDir(controllerCache()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(secretIntact());
    }

    // A hard link in a cache folder may be anyone's file: named as the newest
    // version it is neither taken as its cached image nor offered when the
    // check fails, and emptying the cache removes the name alone.
    void cacheHardLinksAreNotImages()
    {
        QTemporaryDir outside;
        const QString secret = outside.filePath(QStringLiteral("secret"));
        writeFile(secret, "private");
        // Owner read-only, so any write through the hard link would fail, and any change to the
        // permissions would be caught below.
        QVERIFY(QFile::setPermissions(secret, QFile::ReadOwner));
        const QFile::Permissions permissions = QFile::permissions(secret);
        QDir().mkpath(processorCache());
        // A second name for the same file in the cache, as version 1.2.20. ::link returns 0 on
        // success.
        QCOMPARE(::link(QFile::encodeName(secret).constData(), QFile::encodeName(processorCache() + "/1.2.20").constData()),
                 0);
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);

        // The catalogue's newest version is 1.2.20, the same name as the hard link.
        server->serve(kProcessorCatalogue,
                      catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.20", server->url("/img"), ""}}));
        checkProcessor(log);
        QCOMPARE(log.only("error"), QStringList());
        // DownloadUpdate rather than UploadUpdate: the hard-linked file was not taken as this
        // version's cached image.
        QCOMPARE(fw->updateState(), UpdateEngine::DownloadUpdate);

        server->close();
        log.events.clear();
        // With the server closed, the same name is not offered as the fallback either.
        checkProcessor(log);
        QCOMPARE(log.only("error"), QStringList{"error:" + kConnectFailed});
        QVERIFY(testsupport::roundTrip(fw));
        QVERIFY(!log.events.contains("cached:"));
        QCOMPARE(fw->updateState(), UpdateEngine::CheckForUpdate);

        // Emptying the cache removes the name in the cache folder, while the secret's own name
        // keeps the bytes and permissions.
        clearCacheOf(fw);
        QVERIFY(!QFile::exists(processorCache() + "/1.2.20"));
        QCOMPARE(readFile(secret), QByteArray("private"));
        QCOMPARE(QFile::permissions(secret), permissions);
    }

    // A cache folder, or a folder of its path below the user folder, that is
    // a link to a folder elsewhere: a single-link file there named as the
    // newest version is neither the check's cached image nor the fallback's,
    // no download writes there, emptying the cache leaves it, and an
    // installer offered before the swap is not opened through it.
    void linkedCacheFoldersAreNotUsed_data()
    {
        QTest::addColumn<QString>("linked"); // below the user folder
        QTest::addColumn<QString>("kind"); // processor, controller, application
        QTest::addColumn<QString>("file"); // the cached image's name
        QTest::newRow("processor cache") << "Download/FWUpdate" << "processor" << "1.2.20";
        QTest::newRow("download folder") << "Download" << "processor" << "1.2.20";
        QTest::newRow("controller cache") << "Download/FWUpdate/Controller" << "controller" << "1.0.10";
        QTest::newRow("controller cache in a linked folder") << "Download/FWUpdate" << "controller" << "1.0.10";
        QTest::newRow("application cache") << "Download/AppUpdate" << "application" << "1.2.14.dmg";
    }
    // The engine comes from kind. For the application, the cached name carries ".dmg", and
    // chopping four characters gives the version "1.2.14".
    void linkedCacheFoldersAreNotUsed()
    {
        QFETCH(QString, linked);
        QFETCH(QString, kind);
        QFETCH(QString, file);
        const bool controller = kind == QLatin1String("controller");
        const bool application = kind == QLatin1String("application");
        UpdateEngine* engine = controller ? static_cast<UpdateEngine*>(DCFirmwareUpdater::instance())
                               : application ? static_cast<UpdateEngine*>(ApplicationUpdater::instance())
                                             : FirmwareUpdater::instance();
        const QString version = application ? file.chopped(4) : file;
        // Each variant's catalogue offers the version named by file, with the same /img image
        // behind it.
        if (application)
            server->serve(kProcessorCatalogue, catalogue("Tessaline", "Sorellan24", "0x2",
                                                         {{version, server->url("/img"), "Platform=\"Mac\""}}));
        else if (controller)
            server->serve(kControllerCatalogue,
                          catalogue("Sorellan24", "DesktopController", "0x3", {{version, server->url("/img"), ""}}));
        else
            server->serve(kProcessorCatalogue,
                          catalogue("Tessaline", "Sorellan24", "0x1", {{version, server->url("/img"), ""}}));
        server->serve("/img", image(20000, 3));
        FirmwareUpdater::instance()->setFirmwareVersion(QStringLiteral("1.2.13"));

        // What the cache folder would hold, elsewhere.
        const QString cacheFolder = engine->cacheDirectory();
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("target"));
        // Swaps the folder named by linked under the cache root for a link to target. It returns
        // where the cache folder's contents now live, or an empty string when the swap fails.
        const QString there = testsupport::linkFolderAway(cache->path(), linked, target,
                                                          cacheFolder.mid(cache->path().size() + 1));
        QVERIFY(!there.isEmpty());
        // A regular single-link file named as the offered version, placed where the link leads.
        writeFile(there + "/" + file, "outside");
        // True while the outside folder holds exactly that one file with its bytes unchanged:
        // nothing was written, renamed, added or removed there.
        const auto outsideIntact = [&] {
            return QDir(there).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                       == QStringList { file }
                   && readFile(there + "/" + file) == "outside";
        };
        // Reading through the cache path reaches the outside file, which shows the link is in
        // place before the engine runs.
        QCOMPARE(readFile(cacheFolder + "/" + file), QByteArray("outside"));

        EventLog log(engine);
        // Clears the log, starts a check and waits up to the usual limit for idle. It returns
        // false on timeout so the caller's QVERIFY can report it.
        const auto check = [&] {
            log.events.clear();
            engine->checkForUpdate();
            return QTest::qWaitFor([&] { return log.ended(); }, testsupport::WaitMs);
        };
        QVERIFY(check());
        QCOMPARE(log.only("error"), QStringList());
        // DownloadUpdate: the file reached through the link was not taken as the cached image.
        QCOMPARE(engine->updateState(), UpdateEngine::DownloadUpdate);

        log.events.clear();
        engine->downLoadUpdate();
        QTRY_VERIFY(log.ended());
        // The download is refused as damaged rather than written through the link, and no download
        // is announced.
        QCOMPARE(log.only("error"), QStringList { "error:" + kDamaged });
        QCOMPARE(log.only("downloaded"), QStringList());
        QVERIFY(outsideIntact());

        // The controller has no fallback at all (see controllerServerDownHasNoFallback), so only
        // the other two run the failed-check step.
        if (!controller) {
            server->close();
            QVERIFY(check());
            QCOMPARE(log.only("error"), QStringList { "error:" + kConnectFailed });
            QVERIFY(testsupport::roundTrip(engine));
            QVERIFY(!log.events.contains("cached:"));
            QCOMPARE(engine->updateState(), UpdateEngine::CheckForUpdate);
        }

        // Emptying the cache must not reach through the link into the outside folder.
        clearCacheOf(engine);
        QVERIFY(outsideIntact());

        if (application) {
            // Offered from the real folder, then the folder swapped for the link.
            QVERIFY(QFile::remove(cache->filePath(linked)));
            writeFile(cacheFolder + "/" + file, "inside");
            QVERIFY(check());
            // The installer cached in the real folder is offered for installation.
            QTRY_COMPARE(engine->updateState(), UpdateEngine::InstallUpdate);
            QVERIFY(QDir(cacheFolder).removeRecursively());
            // The real folder is then swapped back for the link, so the path the engine offered
            // now leads outside.
            QVERIFY(QFile::link(target, cache->filePath(linked)));
            ApplicationUpdater* app = ApplicationUpdater::instance();
            QList<QUrl> opened;
            // Records each URL the engine would open and reports success; the case expects no call
            // at all.
            app->setInstallerLauncher([&](const QUrl& u) {
                opened << u;
                return true;
            });
            app->setQuitAction([] {});
            log.events.clear();
            app->installUpdate();
            // The install is refused with this message instead of opening a file through the link.
            QTRY_COMPARE(log.only("error"), QStringList { "error:The installer could not be opened." });
            QCOMPARE(opened, QList<QUrl>());
            // The defaults are put back, since the singleton keeps the launcher and the quit
            // action across cases.
            app->setInstallerLauncher([](const QUrl& u) { return QDesktopServices::openUrl(u); });
            app->setQuitAction([] { QCoreApplication::quit(); });
        }
    }

    // A catalogue of 95 000 empty revisions, just under the limit: nothing
    // offered, and one warning for all of them.
    void skippedEntriesWarnOnce()
    {
        QByteArray body = catalogue("Tessaline", "Sorellan24", "0x1", {});
        // Inserts 95 000 copies of an 11-byte empty Revision, 1 045 000 bytes in all, just before
        // the closing Revisions tag.
        body.insert(body.indexOf("</Revisions>"), QByteArray("<Revision/>").repeated(95000));
        // Checked so the case tests the handling of skipped entries, not the size limit.
        QVERIFY(body.size() < UpdateEngine::MaxCatalogueBytes);
        server->serve(kProcessorCatalogue, body);
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        skippedWarnings = 0;
        // The counting handler is installed only around the check, and the previous handler is put
        // back before the asserts.
        previousHandler = qInstallMessageHandler(countSkipped);
        CostProbe cost;
        checkProcessor(log);
        cost.report(QStringLiteral("95 000 empty revisions"));
        qInstallMessageHandler(previousHandler);
        // A single warning for all 95 000 skipped entries, not one per entry.
        QCOMPARE(skippedWarnings, 1);
        QCOMPARE(log.only("error"), QStringList());
        // No usable revision, so the engine ends at CheckForUpdate without an error.
        QCOMPARE(fw->updateState(), UpdateEngine::CheckForUpdate);
    }

    void fallbackNeedsANewerImage()
    {
        // A cached image of the installed version 1.2.13 is not newer, so a failed check must not
        // offer it.
        writeFile(processorCache() + "/1.2.13", "installed one");
        server->close();
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        checkProcessor(log);
        // Gives a late "cached" announcement time to appear before the checks.
        QTest::qWait(100);
        QCOMPARE(log.only("error"), QStringList{"error:" + kConnectFailed});
        QVERIFY(!log.events.contains("cached:"));
        QCOMPARE(fw->updateState(), UpdateEngine::CheckForUpdate);
    }

    // Downloads that must not reach the cache: nothing half written remains.
    void refusedDownloads_data()
    {
        // fault picks how the image fails. message is the exact error text, or empty when any
        // error is accepted.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // An empty message: for a truncated image the case only requires that some error is
        // reported.
        QTest::newRow("truncated") << "truncated" << "";
        QTest::newRow("empty") << "empty" << kDamaged;
        QTest::newRow("error page") << "404"
                                    << "The content requested was not found in the remote server. Please contact "
                                       "customer care.";
        QTest::newRow("digest differs") << "digest" << kDamaged;
        QTest::newRow("stall") << "stall" << kLost;
        QTest::newRow("cancel") << "cancel" << "The operation was canceled.";
        QTest::newRow("no thread for the request") << "no thread" << kUnknown;
        QTest::newRow("libcurl refused its set-up") << "no libcurl" << kUnknown;
    }
    void refusedDownloads()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const QByteArray bytes = image(400000, 3);
        QString extra;
        // A digest of other bytes, so the downloaded image cannot match it.
        if (fault == "digest")
            extra = QStringLiteral("Sha256=\"%1\"").arg(QString(QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex()));
        server->serve(kProcessorCatalogue,
                      catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", server->url("/img"), extra}}));
        if (fault == "truncated")
            server->serve("/img", bytes, HttpServerFixture::Mode::Truncated);
        else if (fault == "404")
            server->fail("/img", 404);
        else if (fault == "empty")
            server->serve("/img", QByteArray());
        else if (fault == "stall" || fault == "cancel")
            server->serve("/img", bytes, HttpServerFixture::Mode::Stall);
        else
            server->serve("/img", bytes);
        // An older cached file that must survive every refused download, unlike a successful one,
        // which leaves only the new image.
        writeFile(processorCache() + "/1.2.5", "kept");

        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        checkProcessor(log);
        QCOMPARE(fw->updateState(), UpdateEngine::DownloadUpdate);
        log.events.clear();
        if (fault == "stall")
            fw->setNoProgressTimeout(300);
        // The hooks are set after the check, so only the download's request meets them.
        if (fault == "no thread")
            httptransfertesting::refuseThreads(true);
        if (fault == "no libcurl")
            curlglobaltesting::takeSetUpResult(CURLE_FAILED_INIT);
        fw->downLoadUpdate();
        // Waits for the ".tmp" so the cancel lands while the image is being written.
        if (fault == "cancel") {
            QTRY_VERIFY(QFile::exists(processorCache() + "/1.2.14.tmp"));
            fw->cancelDownload();
        }
        QTRY_VERIFY(!log.only("error").isEmpty());
        if (!message.isEmpty())
            QCOMPARE(log.only("error"), QStringList{"error:" + message});
        // Waits briefly so a late "downloaded" announcement would be caught by the next line.
        QTest::qWait(100);
        QVERIFY(!log.events.contains("downloaded:"));
        // Only the seeded 1.2.5 remains: neither the refused image nor a ".tmp" was left behind.
        QCOMPARE(QDir(processorCache()).entryList(QDir::Files), QStringList{"1.2.5"});
        QCOMPARE(fw->downloadInProgress(), false);
        QVERIFY(fw->isIdle());
    }

    // A redirect answer is a failed request: nothing is fetched from where it
    // points, nothing reaches the cache.
    void redirectsAreNotFollowed_data()
    {
        // target is a path on the same server, "other" for the second server, or empty for a
        // redirect to the same URL. image says whether the catalogue or the image is the
        // redirected request.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("image");
        QTest::newRow("catalogue to the same server") << "/real" << false;
        QTest::newRow("catalogue to another host") << "other" << false;
        QTest::newRow("catalogue to itself") << "" << false;
        QTest::newRow("image to the same server") << "/real" << true;
        QTest::newRow("image to another host") << "other" << true;
        QTest::newRow("image to itself") << "" << true;
    }
    void redirectsAreNotFollowed()
    {
        QFETCH(QString, target);
        QFETCH(bool, image);
        // The catalogue always names /moved as the image, so an image row redirects /moved, while
        // a catalogue row redirects the catalogue path itself.
        const QString moved = image ? QStringLiteral("/moved") : kProcessorCatalogue;
        server->serve(kProcessorCatalogue,
                      catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", server->url("/moved"), ""}}));
        // Another host: another server, which must hear nothing.
        HttpServerFixture other;
        QVERIFY(other.listen());
        other.serve("/real", ::image(5000, 9));
        // An empty target makes the redirect point back at the URL that was just requested.
        server->redirect(moved, target.isEmpty() ? server->url(moved)
                                : target == "other" ? other.url("/real")
                                                    : server->url(target));
        server->serve("/real", ::image(5000, 9));
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        checkProcessor(log);
        if (image) {
            QCOMPARE(fw->updateState(), UpdateEngine::DownloadUpdate);
            log.events.clear();
            fw->downLoadUpdate();
            QTRY_VERIFY(log.ended());
        }
        QCOMPARE(log.only("error"), QStringList{"error:" + kRedirected});
        // Neither the same server nor the other one is ever asked for /real.
        QCOMPARE(server->requests().filter("/real"), QStringList());
        QCOMPARE(other.requests(), QStringList());
        // The redirected path was requested exactly once: no retry and no loop.
        QCOMPARE(server->requests().filter(moved).size(), 1);
        QVERIFY(!log.events.contains("downloaded:"));
        QCOMPARE(QDir(processorCache()).entryList(QDir::Files), QStringList());
    }

    // A cached image for the newest version is offered without a download;
    // one that fails the catalogue's digest is dropped and downloaded again.
    void cachedNewestImage_data()
    {
        QTest::addColumn<bool>("intact");
        QTest::newRow("intact") << true;
        QTest::newRow("damaged") << false;
    }
    void cachedNewestImage()
    {
        QFETCH(bool, intact);
        const QByteArray bytes = image(2000, 1);
        // Hex digest of the 2000-byte image, written into the catalogue's Sha256 attribute.
        const QString digest = QString(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        server->serve(kProcessorCatalogue,
                      catalogue("Tessaline", "Sorellan24", "0x1",
                                {{"1.2.14", server->url("/img"), QStringLiteral("Sha256=\"%1\"").arg(digest)}}));
        // Either the real bytes or 3 bytes that cannot match the digest.
        writeFile(processorCache() + "/1.2.14", intact ? bytes : QByteArray("bad"));
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        checkProcessor(log);
        // An intact image gives UploadUpdate at once. A damaged one is deleted, and the engine
        // offers a fresh download.
        QCOMPARE(fw->updateState(), intact ? UpdateEngine::UploadUpdate : UpdateEngine::DownloadUpdate);
        QCOMPARE(QFile::exists(processorCache() + "/1.2.14"), intact);
        // Either way, only the catalogue is requested: the check itself never downloads the image.
        QCOMPARE(server->requests(), QStringList{kProcessorCatalogue});
    }

    void secondCheckWhileBusyIsIgnored()
    {
        server->serve(kProcessorCatalogue, catalogue("Tessaline", "Sorellan24", "0x1", {}));
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        // The second call comes before the first has finished, so it finds the engine busy.
        fw->checkForUpdate();
        fw->checkForUpdate();
        QTRY_VERIFY(log.ended());
        QTest::qWait(100);
        // The 100 ms wait gives an ignored-but-started second request time to arrive; the server
        // must have seen just one.
        QCOMPARE(server->requests().size(), 1);
    }

    void resetAllDuringDownload()
    {
        server->serve(kProcessorCatalogue,
                      catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", server->url("/img"), ""}}));
        // A stalled image keeps the download running until the reset.
        server->serve("/img", image(100000, 2), HttpServerFixture::Mode::Stall);
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        checkProcessor(log);
        fw->downLoadUpdate();
        QTRY_VERIFY(fw->downloadInProgress());
        log.events.clear();
        // resetAll announces state 0 before it returns; the next line checks it without waiting.
        fw->resetAll();
        QCOMPARE(log.only("state"), QStringList{"state:0"});
        QVERIFY(!fw->downloadInProgress());
        QTest::qWait(100);
        // The reset ends the download silently: no error, and the ".tmp" is removed.
        QCOMPARE(log.only("error"), QStringList());
        QCOMPARE(QDir(processorCache()).entryList(QDir::Files), QStringList());
        // A new check works after the reset.
        log.events.clear();
        checkProcessor(log);
        QCOMPARE(fw->updateState(), UpdateEngine::DownloadUpdate);
    }

    // The controller variant: the newest in the catalogue, its own image, the
    // downloaded signal before the state.
    void controllerCheckAndDownload()
    {
        // Two revisions with the newer listed first, each with its own image: seed 10 for 1.0.10
        // and seed 2 for 1.0.2.
        server->serve(kControllerCatalogue,
                      catalogue("Sorellan24", "DesktopController", "0x3",
                                {{"1.0.10", server->url("/dc/1.0.10"), ""}, {"1.0.2", server->url("/dc/1.0.2"), ""}}));
        server->serve("/dc/1.0.10", image(20000, 10));
        server->serve("/dc/1.0.2", image(20000, 2));
        // A processor image in the outer folder, which the controller's download must not remove.
        writeFile(processorCache() + "/1.2.14", "processor image");
        DCFirmwareUpdater* dc = DCFirmwareUpdater::instance();
        EventLog log(dc);
        dc->checkForUpdate();
        QTRY_VERIFY(log.ended());
        QCOMPARE(dc->latestVersion(), QStringLiteral("1.0.10"));
        // The controller announces two states during a check, with no 0 in between as the
        // processor has.
        QCOMPARE(log.only("state"), (QStringList{"state:1", "state:2"}));
        log.events.clear();
        dc->downLoadUpdate();
        QTRY_VERIFY(log.ended());
        // The order is fixed: downloaded, then state 3, then the withUrl for the downloaded
        // version.
        QCOMPARE(log.events.filter(QRegularExpression("^(downloaded|state|withUrl)")),
                 (QStringList{"downloaded:", "state:3", "withUrl:1.0.10|" + server->url("/dc/1.0.10")}));
        QCOMPARE(readFile(controllerCache() + "/1.0.10"), image(20000, 10));
        QCOMPARE(readFile(processorCache() + "/1.2.14"), QByteArray("processor image"));

        // Cached now: the next check offers it at once.
        log.events.clear();
        dc->checkForUpdate();
        QTRY_VERIFY(log.ended());
        // With the image now cached, the next check goes straight from state 1 to state 3.
        QCOMPARE(log.only("state"), (QStringList{"state:1", "state:3"}));
    }

    // No revision for the controller: never a cached "image" with an empty version.
    void controllerEmptyCatalogue()
    {
        // A cached file exists, but the catalogue has no matching product. The engine must not
        // turn that into an offer with an empty version.
        writeFile(controllerCache() + "/1.0.1", "cached");
        server->serve(kControllerCatalogue, catalogue("Sorellan24", "DesktopController", "0x9", {}));
        DCFirmwareUpdater* dc = DCFirmwareUpdater::instance();
        EventLog log(dc);
        dc->checkForUpdate();
        QTRY_VERIFY(log.ended());
        QCOMPARE(log.only("state"), (QStringList{"state:1", "state:0"}));
        QCOMPARE(dc->latestVersion(), QString());
    }

    void controllerServerDownHasNoFallback()
    {
        // A cached 9.9.9 that is newer than anything, which the controller still must not offer
        // when the server is down.
        writeFile(controllerCache() + "/9.9.9", "cached");
        server->close();
        DCFirmwareUpdater* dc = DCFirmwareUpdater::instance();
        EventLog log(dc);
        dc->checkForUpdate();
        QTRY_VERIFY(log.ended());
        QTest::qWait(100);
        QCOMPARE(log.only("error"), QStringList{"error:" + kConnectFailed});
        QVERIFY(!log.events.contains("cached:"));
        QCOMPARE(dc->updateState(), UpdateEngine::CheckForUpdate);
    }

    // The application variant: the Mac revision, ".dmg" cache, install only
    // after a successful open.
    void applicationDownloadAndInstall()
    {
        // The Win revision 1.2.15 is newer but for another platform, so the application must
        // choose the Mac 1.2.14. Its ReleaseNote contains a bar that must survive into
        // installerInfo.
        server->serve(kProcessorCatalogue,
                      catalogue("Tessaline", "Sorellan24", "0x2",
                                {{"1.2.14", server->url("/mac.dmg"),
                                  "Platform=\"Mac\" ReleaseDate=\"2026\" ReleaseNote=\"fixes | more\""},
                                 {"1.2.15", server->url("/win.exe"), "Platform=\"Win\" ReleaseNote=\"win\""}}));
        server->serve("/mac.dmg", image(30000, 4));
        ApplicationUpdater* app = ApplicationUpdater::instance();
        QList<QUrl> opened;
        int quits = 0;
        bool openResult = false;
        // The launcher records each URL and returns openResult. It starts false, so the first
        // install fails to open.
        app->setInstallerLauncher([&](const QUrl& u) {
            opened << u;
            return openResult;
        });
        app->setQuitAction([&] { ++quits; });
        EventLog log(app);
        app->checkForUpdate();
        QTRY_VERIFY(log.ended());
        QCOMPARE(app->latestVersion(), QStringLiteral("1.2.14"));
        QCOMPARE(app->installerInfo(), QStringLiteral("fixes | more"));
        QCOMPARE(app->updateState(), UpdateEngine::DownloadUpdate);
        log.events.clear();
        app->downLoadUpdate();
        QTRY_VERIFY(log.ended());
        QCOMPARE(QDir(appCache()).entryList(QDir::Files), QStringList{"1.2.14.dmg"});
        // For the application, state 0 and then 3 come before the downloaded announcement, unlike
        // the controller.
        QCOMPARE(log.events.filter(QRegularExpression("^(downloaded|state)")), (QStringList{"state:0", "state:3", "downloaded:"}));

        app->installUpdate();
        QTRY_COMPARE(opened.size(), 1);
        // The installer is opened by its local file URL in the application cache.
        QCOMPARE(opened.first(), QUrl::fromLocalFile(appCache() + "/1.2.14.dmg"));
        QTest::qWait(50);
        // A failed open must not quit the application.
        QCOMPARE(quits, 0);

        // The installer swapped for a hard link to a file elsewhere is not opened.
        QTemporaryDir outside;
        const QString other = outside.filePath(QStringLiteral("other"));
        writeFile(other, "other");
        const QString installer = appCache() + "/1.2.14.dmg";
        // The real installer is moved aside, and a hard link to an outside file takes its name.
        QVERIFY(QFile::rename(installer, installer + ".kept"));
        QCOMPARE(::link(QFile::encodeName(other).constData(), QFile::encodeName(installer).constData()), 0);
        log.events.clear();
        app->installUpdate();
        QTRY_COMPARE(log.only("error"), QStringList{"error:The installer could not be opened."});
        // Still one open: the hard-linked installer was refused before the launcher was called.
        QCOMPARE(opened.size(), 1);
        QVERIFY(QFile::remove(installer));
        // The real installer is put back for the last step.
        QVERIFY(QFile::rename(installer + ".kept", installer));

        openResult = true;
        app->installUpdate();
        // Once an open succeeds, the quit action runs exactly once.
        QTRY_COMPARE(quits, 1);
        // Defaults restored, since both actions live on the singleton.
        app->setInstallerLauncher([](const QUrl& u) { return QDesktopServices::openUrl(u); });
        app->setQuitAction([] { QCoreApplication::quit(); });
    }

    void applicationCancelAndCachedInstaller()
    {
        server->serve(kProcessorCatalogue,
                      catalogue("Tessaline", "Sorellan24", "0x2", {{"1.2.14", server->url("/mac.dmg"), "Platform=\"Mac\""}}));
        server->serve("/mac.dmg", image(100000, 4), HttpServerFixture::Mode::Stall);
        ApplicationUpdater* app = ApplicationUpdater::instance();
        EventLog log(app);
        app->checkForUpdate();
        QTRY_VERIFY(log.ended());
        log.events.clear();
        app->downLoadUpdate();
        // Waits for the temporary ".dmg.tmp", so the cancel hits a download in progress.
        QTRY_VERIFY(QFile::exists(appCache() + "/1.2.14.dmg.tmp"));
        app->cancelDownload();
        QTRY_VERIFY(log.ended());
        QTest::qWait(100);
        // A cancelled application download reports no error, unlike the processor's "operation was
        // canceled", and removes its ".tmp".
        QCOMPARE(log.only("error"), QStringList());
        QVERIFY(!QFile::exists(appCache() + "/1.2.14.dmg.tmp"));
        // Among the withUrl and state entries, the third one recorded is state 0: the cancel
        // returned the engine to CheckForUpdate.
        QCOMPARE(log.events.filter(QRegularExpression("^(withUrl|state)")).mid(0, 3).last(), QStringLiteral("state:0"));

        // Server down with an installer cached: message, InstallUpdate, cached info.
        writeFile(appCache() + "/1.2.14.dmg", "installer");
        server->close();
        log.events.clear();
        app->checkForUpdate();
        QTRY_VERIFY(log.events.contains("cached:"));
        const QStringList tail = log.events.filter(QRegularExpression("^(error|cached|state)"));
        // For the application, the last three are error, then state 3, then cached, while the
        // processor announces cached before its state.
        QCOMPARE(tail.mid(tail.size() - 3), (QStringList{"error:" + kConnectFailed, "state:3", "cached:"}));
        // The version comes from the cached installer's name with ".dmg" removed.
        QCOMPARE(app->latestVersion(), QStringLiteral("1.2.14"));
    }

    void applicationResetIsSilent()
    {
        ApplicationUpdater* app = ApplicationUpdater::instance();
        // Set before the log exists, so this change is not recorded.
        app->setUpdateState(UpdateEngine::InstallUpdate);
        EventLog log(app);
        app->resetAll();
        // Resetting the application engine announces nothing, although its state changes to
        // CheckForUpdate.
        QCOMPARE(log.events, QStringList());
        QCOMPARE(app->updateState(), UpdateEngine::CheckForUpdate);
    }

    void updateStateAlwaysAnnounces()
    {
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        // Setting the same state twice announces it twice: there is no check for an unchanged
        // value.
        fw->setUpdateState(UpdateEngine::CheckForUpdate);
        fw->setUpdateState(UpdateEngine::CheckForUpdate);
        QCOMPARE(log.only("state"), (QStringList{"state:0", "state:0"}));
    }

    // A download in many small pieces: progress climbs, ends at 100 and is
    // announced about ten times a second, not once per piece (the HTTP reply
    // reports progress at most every 100 ms).
    void progressIsPaced()
    {
        // 4 MiB sent in pieces 5 ms apart. The comment beside it counts 256 pieces, so at least
        // about 1.28 s of transfer.
        const QByteArray bytes = image(4 * 1024 * 1024, char(7)); // 256 pieces, 5 ms apart
        server->serve("/img/paced", bytes, HttpServerFixture::Mode::Paced);
        server->serve(kProcessorCatalogue,
                      catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", server->url("/img/paced"), ""}}));
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        checkProcessor(log);
        QCOMPARE(fw->updateState(), UpdateEngine::DownloadUpdate);

        QList<float> figures;
        // A context object owned by the case, so the lambda's connection cannot outlive figures
        // even when an assert returns early.
        QObject context; // The connections end with the case, also one that fails.
        connect(fw, &UpdateEngine::progressChanged, &context, [&figures](float p) { figures << p; });
        log.events.clear();
        QElapsedTimer clock;
        clock.start();
        fw->downLoadUpdate();
        // A longer scaled wait, since the paced transfer takes over a second by design.
        QTRY_VERIFY_WITH_TIMEOUT(log.ended(), testsupport::scaledWaitMs(30000));
        const qint64 elapsed = clock.elapsed();
        disconnect(fw, &UpdateEngine::progressChanged, &context, nullptr);
        QCOMPARE(log.only("downloaded").size(), 1);
        QVERIFY(!figures.isEmpty());
        QCOMPARE(figures.last(), 100.0f);
        // Non-decreasing: progress never goes back.
        QVERIFY(std::is_sorted(figures.cbegin(), figures.cend()));
        // At most one figure per 100 ms plus two. For example, a 1400 ms download may give up to
        // 16 figures, far fewer than its 256 pieces.
        QVERIFY2(figures.size() <= elapsed / 100 + 2,
                 qPrintable(QStringLiteral("%1 figures in %2 ms").arg(figures.size()).arg(elapsed)));
        // A fixed cap of 128 as well, half the piece count, in case the elapsed time is long.
        QVERIFY2(figures.size() < 128, qPrintable(QString::number(figures.size())));
    }

    void hostWithoutPathOnly()
    {
        server->serve("/x", catalogue("Tessaline", "Sorellan24", "0x1", {{"1.2.14", server->url("/img"), ""}}));
        // A host value with a path and a query: the engine must refuse it before any request, even
        // though /x would answer with a valid catalogue.
        Persistency().setValue(UPDATE_HOST, server->hostAndPort() + QStringLiteral("/x?"));
        FirmwareUpdater* fw = FirmwareUpdater::instance();
        EventLog log(fw);
        checkProcessor(log);
        QCOMPARE(log.only("error"), QStringList{"error:" + kConnectFailed});
        // The server saw no request at all, not even for /x.
        QCOMPARE(server->requests(), QStringList());
    }
};

// QTest runs every private slot in order, with init and cleanup around each data row.
QTEST_MAIN(TestUpdateEngine)
#include "tst_updateengine.moc"
