/*
 * Tests the in-device preset model against a simulated processor. Each test builds a fresh model,
 * hands it a slot-name model, then checks the signals the model emits and the lines the simulator
 * received. initTestCase starts the simulator once and names slots 1..30 "P1".."P30". init
 * connects a session and clears the simulator's record before every test. cleanup drops the model,
 * then the name model, undoes unanswered paths and the export delay, and disconnects. Any test
 * that changes a slot name puts "P<n>" back at its end, because later tests expect that baseline.
 */
#include "model/presetindevicemodel.h"
#include "model/presetinfilesystemmodel.h"
#include "model/slotnamemodel.h"
#include "controller.h"
#include "sessionfixture.h"
#include "svdefaults_presets.h"
#include "svlines.h"
#include "svpath.h"
#include "presetlines.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

namespace {

// Keeps only the set lines for preset import/export, preset SV paths and slot names, so assertions
// ignore other session traffic.
QStringList presetLines(const DeviceSimulator& sim)
{
    return setLines(sim).filter(QRegularExpression(QStringLiteral(R"(PresetImportExport|Presets\\SV|SessionPreset_)")));
}

} // namespace

// The processor's 30 preset slots against the simulated processor.
class TestPresetInDeviceModel : public QObject
{
    Q_OBJECT
private:
    // Lives for the whole run; every session in every test talks to this one simulator.
    std::unique_ptr<DeviceSimulator> sim;
    // Bound to the simulator in initTestCase; tests use it to read slot texts, count imports and
    // delay exports.
    std::unique_ptr<PresetExchange> exchange;
    // Rebuilt in init and handed to the model as a raw pointer, so cleanup resets the model before
    // it.
    std::unique_ptr<SlotNameModel> names;
    std::unique_ptr<PresetInDeviceModel> model;

    // A model whose 30 names have arrived.
    void openModel()
    {
        // Waits until every name has arrived, then clears the record so later filters see only the
        // test's own lines.
        model = std::make_unique<PresetInDeviceModel>();
        model->setSlotNames(names.get());
        QTRY_VERIFY(model->allPresetReceived());
        settleAndClear(*sim);
    }

private slots:
    void initTestCase()
    {
        sim = startSimulator();
        exchange = std::make_unique<PresetExchange>(sim.get());
        // This baseline is what rowsFollowTheSlots and the restoring lines of other tests rely on.
        for (int slot = 1; slot <= 30; ++slot)
            sim->setValue(slotNamePath(slot), QStringLiteral("P%1").arg(slot));
    }
    void init()
    {
        QVERIFY(connectSession());
        settleAndClear(*sim);
        // Built after the session is up, so each test starts with a name model of its own.
        names = std::make_unique<SlotNameModel>(PRESET_SV_PATH_FORMAT);
    }
    void cleanup()
    {
        model.reset();
        names.reset();
        // Undo what single tests switch on: slot 9 unanswered, the import SV unanswered, and a
        // changed export delay, here set back to 300 ms.
        sim->setUnanswered(slotNamePath(9), false);
        sim->setUnanswered(Exchange + "SessionPresetImport", false);
        exchange->setExportDelay(300);
        QVERIFY(disconnectSession());
    }

    // 30 rows in slot order from the first reply on, one end of the wait; an
    // empty name is a name too; a later name replaces its own row.
    void rowsFollowTheSlots()
    {
        // An empty name for slot 7 must still count as received and show in row 6 as an empty
        // string.
        sim->setValue(slotNamePath(7), QString());
        model = std::make_unique<PresetInDeviceModel>();
        QSignalSpy busy(model.get(), &PresetInDeviceModel::busy);
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        // The 30 rows exist before any name model is attached, so rows are never inserted later.
        QCOMPARE(model->rowCount(), 30);
        model->setSlotNames(names.get());
        QTRY_VERIFY(model->allPresetReceived());
        QCOMPARE(model->data(model->index(4), PresetInDeviceModel::ModelPresetName).toString(), QStringLiteral("P5"));
        QCOMPARE(model->data(model->index(6), PresetInDeviceModel::ModelPresetName).toString(), QString());
        QCOMPARE(model->data(model->index(29), PresetInDeviceModel::ModelPresetName).toString(), QStringLiteral("P30"));
        // The wait ends exactly once, reported as busy with false and an empty message.
        QCOMPARE(busy.count(), 1);
        QCOMPARE(busy.first(), (QVariantList{ false, QString() }));
        QCOMPARE(model->roleNames().value(PresetInDeviceModel::ModelPresetName), QByteArray("ModelPresetName"));
        // One subscription per slot name, in slot order 1..30, and no other SessionPreset_ line.
        QStringList subs;
        for (int slot = 1; slot <= 30; ++slot)
            subs << subLine(slotNamePath(slot));
        QCOMPARE(sim->receivedLines().filter(QStringLiteral("SessionPreset_")), subs);

        // A later change updates row 11 (slot 12) in place: the row count stays 30 and no
        // rowsInserted is seen.
        sim->setValue(slotNamePath(12), QStringLiteral("Late"));
        QTRY_COMPARE(model->data(model->index(11), PresetInDeviceModel::ModelPresetName).toString(), QStringLiteral("Late"));
        QCOMPARE(model->rowCount(), 30);
        QCOMPARE(inserted.count(), 0);
        sim->setValue(slotNamePath(12), QStringLiteral("P12"));
        sim->setValue(slotNamePath(7), QStringLiteral("P7"));
    }

    // A name that never comes ends the wait with a message.
    void aNameThatNeverComesEndsTheWait()
    {
        // Slot 9 never answers. A 600 ms reply limit ends the wait soon after, with the other
        // names already shown.
        sim->setUnanswered(slotNamePath(9), true);
        model = std::make_unique<PresetInDeviceModel>();
        model->setTimeLimits(5000, 600);
        QSignalSpy busy(model.get(), &PresetInDeviceModel::busy);
        QSignalSpy errors(model.get(), &PresetInDeviceModel::error);
        model->setSlotNames(names.get());
        QVERIFY(errors.wait(testsupport::WaitMs));
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Not every profile name has come from the processor."));
        QCOMPARE(busy.count(), 1);
        QVERIFY(!model->allPresetReceived());
        // Row 9 is slot 10: names after the silent slot still arrive.
        QCOMPARE(model->data(model->index(9), PresetInDeviceModel::ModelPresetName).toString(), QStringLiteral("P10"));
    }

    // Store, recall and rename act on the slot given; the guards send nothing.
    void storeRecallRename()
    {
        openModel();
        QSignalSpy errors(model.get(), &PresetInDeviceModel::error);
        // Slots 0 and 31 lie outside 1..30, a blank name and " P5 " (P5 once trimmed) change
        // nothing, and a quote is refused. None of these sends a line.
        model->rename(0, "X");
        model->rename(31, "X");
        model->rename(5, "   ");
        model->rename(5, " P5 ");
        model->rename(5, "Say \"hi\"");
        // A name refused stores nothing under the old one.
        model->store(6, "Evening\nMass");
        // A blank name still stores slot 5 under its current name, so this store line is the only
        // preset line expected.
        model->store(5, "  ");
        QVERIFY(waitForLine(*sim, numberSet(NodePresets + "StoreSessionPreset", 5)));
        // The extra 100 ms lets any stray line arrive before the exact comparison.
        QTest::qWait(100);
        QCOMPARE(presetLines(*sim), QStringList{ numberSet(NodePresets + "StoreSessionPreset", 5) });
        // Only two errors: the quote in the rename of slot 5 and the line break in the store to
        // slot 6.
        QCOMPARE(errors.count(), 2);
        QVERIFY(errors.first().first().toString().contains("double quote"));
        QVERIFY(errors.last().first().toString().contains("line break"));

        settleAndClear(*sim);
        // The name is trimmed to "Evening" and set before the store command. The recall follows in
        // call order.
        model->store(4, "  Evening ");
        model->recall(2);
        QVERIFY(waitForLine(*sim, numberSet(NodePresets + "RecallSessionPreset", 2)));
        QCOMPARE(presetLines(*sim), (QStringList{ textSet(slotNamePath(4), "Evening"),
                                                  numberSet(NodePresets + "StoreSessionPreset", 4),
                                                  numberSet(NodePresets + "RecallSessionPreset", 2) }));
        // Row 3 is slot 4; it takes the new name once the simulator echoes it.
        QTRY_COMPARE(model->data(model->index(3), PresetInDeviceModel::ModelPresetName).toString(), QStringLiteral("Evening"));
        sim->setValue(slotNamePath(4), QStringLiteral("P4"));
    }

    // Export of slot 7 (ready well before the model's first look, 5 s by
    // default, here 1.5 s: fetched then, not before) to the local store, and
    // import of that preset into slot 3: it arrives unchanged.
    void exportToDiskAndImportBack()
    {
        QTemporaryDir dir;
        // The store writes under the temporary folder, in configuration 3.
        PresetInFileSystemModel::setUserPath(dir.path());
        PresetInFileSystemModel store;
        store.setCurrConfig(3);
        openModel();
        QCOMPARE(model->exportWaitMs(), 5000);
        const int waitMs = 1500;
        // Only the export wait changes; the reply limit keeps its current value.
        model->setTimeLimits(waitMs, model->replyLimitMs());
        exchange->setExportDelay(100);
        // The page's part: the session text to disk, then the scenes.
        connect(model.get(), &PresetInDeviceModel::presetAvailable, &store, [&](const QString& text) {
            store.addPresetToFileSystem("P7", text);
            model->fetchFirstScenePreset();
        });
        connect(model.get(), &PresetInDeviceModel::sceneConfigData, &store,
                [&](const QString& text, int n) { store.addSceneToFileSystem("P7", QString::number(n), text); });
        QSignalSpy available(model.get(), &PresetInDeviceModel::presetAvailable);
        QSignalSpy scenes(model.get(), &PresetInDeviceModel::sceneConfigData);
        QSignalSpy late(model.get(), &PresetInDeviceModel::profileCouldnNotTransfer);
        QSignalSpy exported(&store, &PresetInFileSystemModel::allScenesExportedToFS);
        QElapsedTimer clock;
        clock.start();
        model->exportPresetToFS(7);
        QVERIFY(available.wait(testsupport::WaitMs));
        // The 10 ms slack absorbs timer granularity; the preset must not come before the shortened
        // wait.
        QVERIFY2(clock.elapsed() >= waitMs - 10, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE(exported.count(), 1);
        QCOMPARE(late.count(), 0);
        QCOMPARE(scenes.count(), 30);
        for (int n = 1; n <= 30; ++n)
            QCOMPARE(scenes.at(n - 1).at(1).toInt(), n);
        // 31 gets: the session text plus 30 scenes.
        QCOMPARE(sim->receivedLines().filter(QRegularExpression("^get ")).size(), 31);
        const QStringList texts = exchange->texts(7);
        // Files 0..30 on disk must equal the processor's texts for slot 7 byte for byte.
        for (int i = 0; i < 31; ++i) {
            QFile file(store.currentPath() + "/P7/" + QString::number(i));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), texts.at(i).toUtf8());
        }

        settleAndClear(*sim);
        QSignalSpy finished(model.get(), &PresetInDeviceModel::profileTransferedToDevFinished);
        // Import path: the store reads the P7 files and emits them; the handler sends them into
        // slot 3 named "Live".
        connect(&store, &PresetInFileSystemModel::presetAndSceneAvailable, model.get(),
                [&](const QStringList& list) { model->transferAll(3, "Live", list); });
        store.transfer("P7");
        QVERIFY(finished.wait(testsupport::WaitMs));
        // Waiting 200 ms more would catch a second finish.
        QTest::qWait(200);
        QCOMPARE(finished.count(), 1);
        // Expected order: session text, scenes 1..30, the slot 3 name, then the import command for
        // slot 3 last.
        QStringList expected;
        expected << textSet(Exchange + "SessionPreset", texts.at(0));
        for (int n = 1; n <= 30; ++n)
            expected << textSet(Exchange + "ScenePreset_" + QString::number(n), texts.at(n));
        expected << textSet(slotNamePath(3), "Live") << numberSet(Exchange + "SessionPresetImport", 3);
        QCOMPARE(presetLines(*sim), expected);
        // Slot 3 now holds exactly slot 7's texts.
        QCOMPARE(exchange->texts(3), texts);
        sim->setValue(slotNamePath(3), QStringLiteral("P3"));
    }

    // Not ready at the first look: reported, then fetched when the processor
    // is ready; never ready: a message.
    void lateAndMissingExports_data()
    {
        QTest::addColumn<int>("readyMs");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("ready after the first look") << 1500 << true;
        // readyMs -1 stands for an export that never becomes ready.
        QTest::newRow("never ready") << -1 << false;
    }
    void lateAndMissingExports()
    {
        QFETCH(int, readyMs);
        QFETCH(bool, arrives);
        openModel();
        // First look at 800 ms, replies given up after 2500 ms.
        model->setTimeLimits(800, 2500);
        exchange->setExportDelay(readyMs);
        QSignalSpy available(model.get(), &PresetInDeviceModel::presetAvailable);
        QSignalSpy late(model.get(), &PresetInDeviceModel::profileCouldnNotTransfer);
        QSignalSpy errors(model.get(), &PresetInDeviceModel::error);
        QElapsedTimer clock;
        clock.start();
        model->exportPresetToFS(7);
        QVERIFY(late.wait(testsupport::WaitMs));
        // The late report comes at the first look, 50 ms of slack below 800.
        QVERIFY(clock.elapsed() >= 750);
        if (arrives) {
            QVERIFY(available.wait(testsupport::WaitMs));
            // Arrival near readyMs (1500), again with 50 ms slack.
            QVERIFY(clock.elapsed() >= 1450);
            QCOMPARE(available.first().first().toString(), exchange->texts(7).first());
        } else {
            QVERIFY(errors.wait(testsupport::WaitMs));
            QCOMPARE(errors.first().first().toString(), QStringLiteral("The processor did not send profile 7."));
            QCOMPARE(available.count(), 0);
        }
    }

    // A second import into the slot the import SV holds waits for the
    // processor's report, and ends with a message when none comes.
    void reimportIntoTheHeldSlotWaitsForTheProcessor()
    {
        openModel();
        // An 800 ms reply limit keeps the failing second import short.
        model->setTimeLimits(5000, 800);
        QSignalSpy finished(model.get(), &PresetInDeviceModel::profileTransferedToDevFinished);
        QSignalSpy errors(model.get(), &PresetInDeviceModel::error);
        const QStringList texts = exchange->texts(9);
        // Baseline for the simulator's import counter; the first import must raise it by exactly
        // one.
        const int imports = exchange->imports();
        model->transferAll(3, "P3", texts);
        QVERIFY(finished.wait(testsupport::WaitMs));
        QCOMPARE(exchange->imports(), imports + 1);

        // The import SV still holds slot 3 and now gives no report, so the second import can only
        // end in an error.
        sim->setUnanswered(Exchange + "SessionPresetImport", true);
        model->transferAll(3, "P3", texts);
        QVERIFY(errors.wait(testsupport::WaitMs));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("The processor did not confirm the import into slot 3."));
    }

    // Texts the protocol cannot carry refuse the whole preset, naming the file.
    void unsendableTextsRefuseTheImport_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("quote in a scene") << 5 << "mix=\"0\"" << "a double quote";
        QTest::newRow("line feed in the session") << 0 << "a\nset x 1" << "a line break";
        QTest::newRow("carriage return in the last scene") << 30 << "a\rb" << "a line break";
    }
    void unsendableTextsRefuseTheImport()
    {
        QFETCH(int, file);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        openModel();
        QSignalSpy errors(model.get(), &PresetInDeviceModel::error);
        QStringList texts = exchange->texts(2);
        // One file of slot 2's texts is replaced by text the protocol cannot carry.
        texts[file] = text;
        model->transferAll(3, "Live", texts);
        // The error is counted right after transferAll with no wait: the refusal comes before
        // anything is sent.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(),
                 QStringLiteral("Profile \"Live\" cannot be imported: its file \"%1\" holds %2.").arg(file).arg(reason));
        // 100 ms to show that not a single preset line was sent.
        QTest::qWait(100);
        QCOMPARE(presetLines(*sim), QStringList());
    }
};

// QTEST_MAIN runs each private slot as a test, with init and cleanup around it.
QTEST_MAIN(TestPresetInDeviceModel)
#include "tst_presetindevicemodel.moc"
