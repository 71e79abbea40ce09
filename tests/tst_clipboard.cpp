/*
 * Tests ClipBoard against a simulated processor. Its watchers send "sub" and "unsub" lines for one
 * channel's user EQ or for the room EQ strip that the layout gives a row. A copy holds data only
 * once the watched values have arrived, and a paste goes out as "set" lines onto the channel being
 * watched. initTestCase defines 8 user EQ bands on two channels and 12 room EQ bands on four
 * strips, each with five parameters, and connects one session. init clears the received lines
 * before each test.
 */
#include "sessionfixture.h"

#include "clipboard.h"
#include "svpath.h"

#include <QtTest>

using namespace testsupport;

namespace {
// Five parameters per band: a user EQ channel watches 8 × 5 = 40 values and a room EQ strip 12 × 5
// = 60.
const char* const Parameters[] = {"Frequency", "Gain", "Q", "Slope", "Type"};

// Defines numbers for band b: Frequency 100·b, Gain −b, Q 1, Slope 12, Type 1; band 1 is therefore
// 100 and −1, the values the room EQ paste checks.
void defineEq(DeviceSimulator& sim, const QString& block, const QString& bandPrefix, int bands)
{
    for (int b = 1; b <= bands; ++b) {
        for (int p = 0; p < 5; ++p) {
            const QString path = QStringLiteral(R"(\\this\Config\%1\SV\%2%3_%4)")
                                     .arg(block, bandPrefix).arg(b).arg(QLatin1String(Parameters[p]));
            const double value = p == 0 ? 100.0 * b : p == 1 ? -b : p == 2 ? 1.0 : p == 3 ? 12 : 1;
            sim.svTable().defineNumber(SvPath::parse(path).key, value);
        }
    }
}

// Counts the lines the simulator received since its last clear that begin with the prefix.
int linesStartingWith(const DeviceSimulator& sim, const QString& prefix)
{
    int n = 0;
    for (const QString& line : sim.receivedLines())
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

// Keeps, in order, the lines that begin with the prefix, so the set lines can be compared as a
// list.
QStringList linesStartingWith(const QStringList& lines, const QString& prefix)
{
    QStringList result;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            result << line;
    }
    return result;
}
}

class TestClipBoard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sim = startSimulator();
        // Watcher channel 0 is Channel_1 and channel 1 is Channel_2.
        for (int c = 1; c <= 2; ++c)
            defineEq(*sim, QStringLiteral("UserEQ"), QStringLiteral("Channel_%1_Band_").arg(c), 8);
        for (const char* strip : {"Biamp_Strip_3", "Mono_Strip_1", "Mono_Strip_2", "Sub_Strip_1"})
            defineEq(*sim, QString::fromLatin1(strip), QStringLiteral("RoomEQ_Band_"), 12);
        // Band 3 of Channel_1 gets distinct values; a Type of 2.9 shows that a copy truncates it
        // to 2.
        const QString band3 = QStringLiteral(R"(\\this\Config\UserEQ\SV\Channel_1_Band_3_)");
        QVERIFY(sim->setValue(band3 + "Frequency", "1000"));
        QVERIFY(sim->setValue(band3 + "Gain", "-3.25"));
        QVERIFY(sim->setValue(band3 + "Q", "0.7"));
        QVERIFY(sim->setValue(band3 + "Slope", "12"));
        QVERIFY(sim->setValue(band3 + "Type", "2.9"));
        QVERIFY(connectSession());
    }
    void init()
    {
        settleAndClear(*sim);
    }

    // Copies once every watched value has arrived.
    static bool copyWhenReady(ClipBoard& clip, bool user, int channel, int band)
    {
        // Retries every 20 ms for up to 3 s, because a copy made before the watched values arrive
        // holds nothing and emits nothing; band 0 copies the whole channel.
        QSignalSpy copied(&clip, band ? &ClipBoard::bandCopied : &ClipBoard::channelCopied);
        QElapsedTimer clock;
        clock.start();
        while (copied.isEmpty() && clock.elapsed() < 3000) {
            if (band)
                clip.copyBand(user, channel, band);
            else
                clip.copyChannel(user, channel);
            if (copied.isEmpty())
                QTest::qWait(20);
        }
        return !copied.isEmpty();
    }

    void watchersFollowTheChannel()
    {
        ClipBoard clip;
        clip.startWatcher(true, 0);
        // All 40 Channel_1 values are subscribed, starting with band 1's Frequency.
        QTRY_COMPARE(linesStartingWith(*sim, "sub "), 40);
        QCOMPARE(sim->receivedLines().first(),
                 QStringLiteral(R"(sub "\\this\Config\UserEQ\SV\Channel_1_Band_1_Frequency\*")"));
        sim->clearReceivedLines();
        // Moving the watcher to channel 1 unsubscribes all 40 old values and subscribes 40 on
        // Channel_2.
        clip.startWatcher(true, 1);
        QTRY_COMPARE(linesStartingWith(*sim, "unsub "), 40);
        QCOMPARE(linesStartingWith(*sim, "sub "), 40);
        for (const QString& line : linesStartingWith(sim->receivedLines(), "sub "))
            QVERIFY2(line.contains("Channel_2_Band_"), qPrintable(line));
    }

    void copyBeforeTheValuesArriveHoldsNothing()
    {
        ClipBoard clip;
        QSignalSpy copied(&clip, &ClipBoard::bandCopied);
        QSignalSpy type(&clip, &ClipBoard::clipTypeChanged);
        // With no watchers, and then with watchers but no values yet, neither copy stores anything
        // or signals a type change.
        clip.copyBand(true, 0, 3); // no watchers at all
        clip.startWatcher(true, 0);
        clip.copyBand(true, 0, 3); // watchers, no values yet
        clip.copyChannel(true, 0);
        QCOMPARE(copied.count(), 0);
        QCOMPARE(type.count(), 0);
        QCOMPARE(clip.clipType(), ClipBoard::NoData);
        QVERIFY(clip.store().isEmpty());
    }

    void copyAndPasteAUserEqBand()
    {
        ClipBoard clip;
        QSignalSpy type(&clip, &ClipBoard::clipTypeChanged);
        clip.startWatcher(true, 0);
        QVERIFY(copyWhenReady(clip, true, 0, 3));
        QCOMPARE(clip.clipType(), ClipBoard::UserEQBand);
        QCOMPARE(type.last().first().value<ClipBoard::clipBoardType>(), ClipBoard::UserEQBand);
        QCOMPARE(clip.store().size(), 1);
        // One band is stored, with Type 2.9 truncated to 2.
        QCOMPARE(clip.store().first().type, 2); // 2.9 truncated

        // The paste goes onto the watched channel, so the watcher is moved to Channel_2 first and
        // the subscriptions are given time to settle.
        clip.startWatcher(true, 1);
        QTest::qWait(100);
        sim->clearReceivedLines();
        QSignalSpy updated(&clip, &ClipBoard::bandUpdated);
        clip.pasteBand(true, 1, 3);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.first().first().toInt(), 3);
        // The copied Channel_1 band 3 values go out in parameter order onto Channel_2 band 3.
        const QStringList expected{
            R"(set "\\this\Config\UserEQ\SV\Channel_2_Band_3_Frequency\f" "1000")",
            R"(set "\\this\Config\UserEQ\SV\Channel_2_Band_3_Gain\f" "-3.25")",
            R"(set "\\this\Config\UserEQ\SV\Channel_2_Band_3_Q\f" "0.7")",
            R"(set "\\this\Config\UserEQ\SV\Channel_2_Band_3_Slope\f" "12")",
            R"(set "\\this\Config\UserEQ\SV\Channel_2_Band_3_Type\f" "2")",
        };
        QTRY_COMPARE(linesStartingWith(sim->receivedLines(), "set "), expected);

        // A band is pasted only onto the user EQ, and only within its bands.
        sim->clearReceivedLines();
        // Band 9 is past the 8 user EQ bands; a channel paste needs a channel on the clipboard; a
        // room EQ paste does not take a user EQ band.
        clip.pasteBand(true, 1, 9);
        clip.pasteChannel(true, 1);
        clip.startWatcher(false, 0);
        clip.pasteBand(false, 0, 3);
        QTest::qWait(100);
        QCOMPARE(linesStartingWith(*sim, "set "), 0);
    }

    void roomEqStripsFollowTheLayout_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("block");
        // Each row gives a layout, a row and the strip that row maps to; an empty block means the
        // row has no room EQ strip.
        QTest::newRow("3: row 3 is full range 1") << 3 << 3 << "Mono_Strip_1";
        QTest::newRow("3: row 2 is bi-amp 3") << 3 << 2 << "Biamp_Strip_3";
        QTest::newRow("1: row 20 is sub 1") << 1 << 20 << "Sub_Strip_1";
        QTest::newRow("6: the aux row has none") << 6 << 12 << "";
    }

    void roomEqStripsFollowTheLayout()
    {
        QFETCH(int, configuration);
        QFETCH(int, channel);
        QFETCH(QString, block);
        ClipBoard clip;
        clip.setConfiguration(configuration);
        clip.startWatcher(false, channel);
        if (block.isEmpty()) {
            // No strip: nothing is bound under an empty block name.
            QTest::qWait(100);
            QCOMPARE(linesStartingWith(*sim, "sub "), 0);
            QVERIFY(!clip.watcherFor(QStringLiteral(R"(\\this\Config\\SV\RoomEQ_Band_1_Gain)")));
            return;
        }
        // A room EQ strip subscribes 12 bands × 5 parameters.
        QTRY_COMPARE(linesStartingWith(*sim, "sub "), 60);
        QVERIFY(clip.watcherFor(QStringLiteral(R"(\this\Config\%1\SV\RoomEQ_Band_12_Type\f)").arg(block)));
        QCOMPARE(sim->receivedLines().first(),
                 QStringLiteral(R"(sub "\\this\Config\%1\SV\RoomEQ_Band_1_Frequency\*")").arg(block));
    }

    void copyAndPasteARoomEqChannel()
    {
        ClipBoard clip;
        // In configuration 3, row 4 is the copy source and row 3 is Mono_Strip_1, the paste
        // target.
        clip.setConfiguration(3);
        clip.startWatcher(false, 4);
        QSignalSpy type(&clip, &ClipBoard::clipTypeChanged);
        QSignalSpy copied(&clip, &ClipBoard::channelCopied);
        QStringList order;
        connect(&clip, &ClipBoard::clipTypeChanged, this, [&] { order << "type"; });
        connect(&clip, &ClipBoard::channelCopied, this, [&] { order << "copied"; });
        QVERIFY(copyWhenReady(clip, false, 4, 0));
        // The type change is signalled before channelCopied.
        QCOMPARE(order, (QStringList{"type", "copied"}));
        QCOMPARE(type.last().first().value<ClipBoard::clipBoardType>(), ClipBoard::RoomEQChannel);
        // For row 4, channelCopied carries 5.
        QCOMPARE(copied.last().first().toInt(), 5);
        // One stored entry per room EQ band.
        QCOMPARE(clip.store().size(), 12);

        // A band paste with a channel on the clipboard sends nothing.
        QSignalSpy bandUpdated(&clip, &ClipBoard::bandUpdated);
        clip.pasteBand(false, 4, 1);
        // bandUpdated is still emitted once.
        QCOMPARE(bandUpdated.count(), 1);
        // Not onto the user EQ either.
        clip.pasteChannel(true, 4);

        clip.startWatcher(false, 3);
        QTest::qWait(100);
        sim->clearReceivedLines();
        clip.pasteChannel(false, 3);
        // All 12 bands × 5 parameters are written, and only to Mono_Strip_1.
        QTRY_COMPARE(linesStartingWith(*sim, "set "), 60);
        const QStringList sets = linesStartingWith(sim->receivedLines(), "set ");
        QCOMPARE(sets.first(), QStringLiteral(R"(set "\\this\Config\Mono_Strip_1\SV\RoomEQ_Band_1_Frequency\f" "100")"));
        QCOMPARE(sets.at(1), QStringLiteral(R"(set "\\this\Config\Mono_Strip_1\SV\RoomEQ_Band_1_Gain\f" "-1")"));
        for (const QString& line : sets)
            QVERIFY2(line.contains("Mono_Strip_1"), qPrintable(line));
    }

    void stopOnlyTheMatchingKindAndReset()
    {
        ClipBoard clip;
        clip.startWatcher(true, 0);
        QTRY_COMPARE(linesStartingWith(*sim, "sub "), 40);
        // Stopping the room EQ watcher while only the user EQ is watched sends no unsubscribe, and
        // copying still works.
        clip.stopRoomEQWatcher();
        QTest::qWait(100);
        QCOMPARE(linesStartingWith(*sim, "unsub "), 0);
        QVERIFY(copyWhenReady(clip, true, 0, 1));

        QSignalSpy type(&clip, &ClipBoard::clipTypeChanged);
        // reset signals the NoData type once and unsubscribes all 40 user EQ values.
        clip.reset();
        QCOMPARE(type.count(), 1);
        QCOMPARE(type.first().first().value<ClipBoard::clipBoardType>(), ClipBoard::NoData);
        QTRY_COMPARE(linesStartingWith(*sim, "unsub "), 40);
        // With no watchers left, a copy stores nothing and a paste has nothing to write.
        clip.copyBand(true, 0, 1);
        clip.pasteChannel(true, 0);
        QCOMPARE(clip.clipType(), ClipBoard::NoData);

        clip.startWatcher(true, 0);
        clip.stopUserEQWatcher();
        // Received lines were not cleared, so 80 is the 40 from reset plus 40 from this stop.
        QTRY_COMPARE(linesStartingWith(*sim, "unsub "), 80);
    }

private:
    std::unique_ptr<DeviceSimulator> sim;
};

// ClipBoard needs no GUI, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestClipBoard)
#include "tst_clipboard.moc"
