#include "base/constants.h"
#include "base/persistency.h"
#include "controller.h"
#include "fifowriter.h"
#include "model/presetindevicemodel.h"
#include "model/presetinfilesystemmodel.h"
#include "operationends.h"
#include "pagetest.h"
#include "svdefaults_presets.h"
#include "svpath.h"
#include "presetlines.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace testsupport;

namespace {

QString storeFolder()
{
    return PresetInFileSystemModel::userPath() + QStringLiteral("/LocalPresets/3");
}

QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The store and recall page driven like a user against the simulated processor.
class TestSessionPresetPage : public PageTest
{
    Q_OBJECT
private:
    std::unique_ptr<PresetExchange> exchange;
    QQuickItem* page = nullptr;
    QQuickItem* dialog = nullptr;

    QStringList* messages = nullptr;

    QQuickItem* pageItem(const QString& name) const { return findItem(page, name); }
    QQuickItem* dialogItem(const QString& name) const { return findItem(dialog, name); }
    QString dialogTitle() const { return dialogItem("dialogTitle")->property("text").toString(); }
    QString dialogMessage() const { return dialogItem("dialogMessage")->property("text").toString(); }
    void click(const QString& name) { clickItem(shell->view.get(), pageItem(name)); }
    // Waits for the dialog and its button, which appear late on a loaded machine.
    void clickDialog(const QString& name)
    {
        QTRY_VERIFY(dialogShown() && dialogItem(name) && dialogItem(name)->isVisible());
        clickItem(shell->view.get(), dialogItem(name));
    }
    bool dialogShown() const { return dialog->isVisible(); }

    // Click into the dialog's field and empty it.
    void clearField()
    {
        QQuickItem* field = dialogItem("dialogTextField");
        clickItem(shell->view.get(), field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(shell->view.get(), Qt::Key_Backspace);
        QCOMPARE(field->property("text").toString(), QString());
    }

    // A person types, one key at a time, while the processor's values keep arriving.
    void typeSlowly(const QString& text)
    {
        clearField();
        int tick = 0;
        for (const QChar c : text) {
            sim->setValue(slotNamePath(30), QStringLiteral("Tick %1").arg(++tick % 3));
            QTest::keyClick(shell->view.get(), c.toLatin1(), Qt::NoModifier, 40);
        }
    }

    // A fresh page, entered from the controls screen.
    void openPage()
    {
        if (shell->screenId() != 2)
            shell->call("viewTransition", { 2 });
        QTRY_COMPARE(shell->screenId(), 2);
        QVERIFY(shell->waitForIdle());
        shell->call("viewTransition", { 3 });
        QTRY_VERIFY((page = shell->currentPage("page_3")) != nullptr);
        dialog = pageItem("presetDialog");
        QVERIFY(dialog);
        QVERIFY(waitDialogClosed(dialog));
        dialog->setProperty("minimumTimer", 300);
        // The simulated processor has an export ready long before the
        // model's first look (5 s): look after a moment, keep the reply limit.
        auto* model = page->findChild<PresetInDeviceModel*>();
        QVERIFY(model);
        QCOMPARE(model->exportWaitMs(), 5000);
        model->setTimeLimits(100, model->replyLimitMs());
        QTRY_COMPARE(propertyOf(page, "deviceRow_name_4", "text").toString(), QStringLiteral("Session 5"));
    }

public slots:
    // Every message the dialog shows while a case listens.
    void noteMessage()
    {
        if (messages && dialog)
            messages->append(dialog->property("messageText").toString());
    }

private slots:
    void initTestCase()
    {
        sim = startSimulator();
        exchange = std::make_unique<PresetExchange>(sim.get());
        openShell();
        // One session for every case.
        QVERIFY(shell->enter(2, DeviceAddress));
        QTRY_COMPARE(shell->screenId(), 2);
    }

    void cleanupTestCase()
    {
        leaveAndCheck();
    }

    void init()
    {
        QDir(storeFolder()).removeRecursively();
        openPage();
        settleAndClear(*sim);
    }

    // What a case changed of the processor goes back, and a case that ended
    // the session enters it again, also when it failed half-way: the next
    // case starts as every case does.
    void cleanup()
    {
        exchange->setExportDelay(PresetExchange::DefaultExportDelayMs);
        exchange->setTextReplyDelay(0);
        sim->setUnanswered(Exchange + "SessionPresetImport", false);
        if (shell->screenId() == 1) {
            (void)QtWarnings::none();
            QVERIFY(shell->enter(2, DeviceAddress));
            QTRY_COMPARE(shell->screenId(), 2);
        }
        QVERIFY2(shell->warnings->messages.isEmpty(), qPrintable(shell->warnings->text()));
    }

    void storeRecallAndRename()
    {
        QCOMPARE(page->property("deviceRow").toInt(), 0);
        QVERIFY(!pageItem("copyButton")->isEnabled());
        click("deviceRow_4");
        click("storeButton");
        QVERIFY(dialogShown());
        QCOMPARE(dialogTitle(), QStringLiteral("Enter Profile Name"));
        QCOMPARE(dialogItem("dialogTextField")->property("text").toString(), QStringLiteral("Session 5"));
        typeSlowly("Gala");
        clickDialog("dialogOkButton");
        QCOMPARE(dialogMessage(), QStringLiteral("Storing profile"));
        QVERIFY(waitForLine(*sim, numberSet(NodePresets + "StoreSessionPreset", 5)));
        QVERIFY(sim->receivedLines().contains(textSet(slotNamePath(5), "Gala")));
        QVERIFY(waitDialogClosed(dialog));
        QTRY_COMPARE(propertyOf(page, "deviceRow_name_4", "text").toString(), QStringLiteral("Gala"));
        QCOMPARE(page->property("deviceRow").toInt(), 4);

        click("deviceRow_1");
        click("recallButton");
        QCOMPARE(dialogTitle(), QStringLiteral("Recall Profile \"Session 2\" ?"));
        clickDialog("dialogOkButton");
        QCOMPARE(dialogMessage(), QStringLiteral("Recalling profile"));
        QVERIFY(waitForLine(*sim, numberSet(NodePresets + "RecallSessionPreset", 2)));
        QVERIFY(waitDialogClosed(dialog));

        // Refused input asks again with its own title.
        click("renameDeviceButton");
        QCOMPARE(dialogTitle(), QStringLiteral("Rename Profile"));
        clearField();
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        QCOMPARE(dialogTitle(), QStringLiteral("Renaming profile - Please enter valid profile name."));
        typeSlowly("Late Show");
        clickDialog("dialogOkButton");
        QVERIFY(waitForLine(*sim, textSet(slotNamePath(2), "Late Show")));
        QVERIFY(waitDialogClosed(dialog));
        saveScreenshot(shell->view.get(), "store_recall");
        sim->setValue(slotNamePath(5), "Session 5");
        sim->setValue(slotNamePath(2), "Session 2");
    }

    // A pasted line break is refused and told, and the words stay while the
    // person types on, until OK; the name typed then reaches the processor.
    void renamePasteWithALineBreakIsTold()
    {
        click("deviceRow_1");
        click("renameDeviceButton");
        QQuickItem* field = dialogItem("dialogTextField");
        QQuickItem* error = dialogItem("dialogError");
        clickItem(shell->view.get(), field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QStringLiteral("Evening\nMass"));
        QTest::keyClick(shell->view.get(), Qt::Key_V, Qt::ControlModifier);
        const QString words = QStringLiteral("The pasted text is not taken: it holds a line break");
        QTRY_COMPARE(error->property("text").toString(), words);
        QVERIFY(error->isVisible());
        QCOMPARE(field->property("text").toString(), QStringLiteral("Session 2"));
        saveScreenshot(shell->view.get(), "store_recall_pasted_line_break");
        // Typed at a person's pace, with values arriving.
        for (const QChar c : QStringLiteral("Evening Mass")) {
            sim->setValue(slotNamePath(30), QStringLiteral("Tick %1").arg(c));
            QTest::keyClick(shell->view.get(), c.toLatin1(), Qt::NoModifier, 150);
        }
        QCOMPARE(field->property("text").toString(), QStringLiteral("Evening Mass"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->property("text").toString(), words);
        clickDialog("dialogOkButton");
        QVERIFY(waitForLine(*sim, textSet(slotNamePath(2), "Evening Mass")));
        QVERIFY(waitDialogClosed(dialog));
        QCOMPARE(error->property("text").toString(), QString());
        sim->setValue(slotNamePath(2), "Session 2");
    }

    // OK on the name shown, spaces around it too, closes the box at once: no
    // wait is shown and nothing is sent or renamed.
    void renameToTheSameName_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("typed");
        QTest::newRow("on the processor") << false << "Session 2";
        QTest::newRow("on the processor, spaces around") << false << " Session 2 ";
        QTest::newRow("local") << true << "Old";
    }
    void renameToTheSameName()
    {
        QFETCH(bool, local);
        QFETCH(QString, typed);
        if (local) {
            QVERIFY(QDir().mkpath(storeFolder() + "/Old"));
            openPage();
            QTRY_COMPARE(propertyOf(page, "localRow_name_0", "text").toString(), QStringLiteral("Old"));
            click("localRow_0");
            click("renameLocalButton");
        } else {
            click("deviceRow_1");
            click("renameDeviceButton");
        }
        QTRY_VERIFY(dialogShown());
        typeSlowly(typed);
        settleAndClear(*sim);
        QStringList shown;
        connect(dialog, SIGNAL(messageTextChanged()), this, SLOT(noteMessage()));
        messages = &shown;
        clickDialog("dialogOkButton");
        const bool closed = !dialogShown();
        messages = nullptr;
        disconnect(dialog, SIGNAL(messageTextChanged()), this, SLOT(noteMessage()));
        QVERIFY(closed);
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1String(" | "))));
        QVERIFY(sessionRoundTrip());
        QVERIFY2(sim->receivedLines().filter(QStringLiteral("set ")).isEmpty(), qPrintable(sim->receivedLines().join('\n')));
        if (local)
            QVERIFY(QDir(storeFolder() + "/Old").exists());
    }

    // An action the store refuses says why until OK: the wait of the action
    // never closes its message.
    void refusedLocalRenameIsTold()
    {
        QVERIFY(QDir().mkpath(storeFolder() + "/Old"));
        openPage();
        QTRY_COMPARE(propertyOf(page, "localRow_name_0", "text").toString(), QStringLiteral("Old"));
        click("localRow_0");
        QVERIFY(QDir(storeFolder() + "/Old").removeRecursively());
        click("renameLocalButton");
        clearField();
        typeText(shell->view.get(), QStringLiteral("New"));
        clickDialog("dialogOkButton");
        QTRY_COMPARE(dialogMessage(), QStringLiteral("Profile \"Old\" could not be renamed."));
        QVERIFY(dialogShown());
        QVERIFY(!dialog->property("closeOnTimerExpire").toBool());
        clickDialog("dialogOkButton");
        QVERIFY(!dialogShown());
    }

    // Export slot 7 twice (the second time under the proposed free name), then
    // import the first copy into slot 3: it arrives unchanged.
    void exportAndImport()
    {
        click("deviceRow_6");
        click("exportButton");
        QCOMPARE(dialogMessage(), QStringLiteral("Transferring profile..."));
        QVERIFY(waitDialogClosed(dialog));
        QTRY_COMPARE(propertyOf(page, "localRow_name_0", "text").toString(), QStringLiteral("Session 7"));
        QCOMPARE(page->property("localRow").toInt(), 0);
        const QStringList texts = exchange->texts(7);
        for (int i = 0; i < 31; ++i) {
            QFile file(storeFolder() + "/Session 7/" + QString::number(i));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), texts.at(i).toUtf8());
        }

        click("exportButton");
        QTRY_VERIFY(dialogShown() && dialogTitle() == QStringLiteral("Profile exists, rename?"));
        QCOMPARE(dialogItem("dialogTextField")->property("text").toString(), QStringLiteral("Session 7-1"));
        clickDialog("dialogOkButton");
        QVERIFY(waitDialogClosed(dialog));
        QCOMPARE(QDir(storeFolder() + "/Session 7-1").entryList(QDir::Files).size(), 31);
        QTRY_COMPARE(page->property("localRow").toInt(), 1);

        click("localRow_0");
        click("deviceRow_2");
        settleAndClear(*sim);
        click("importButton");
        QCOMPARE(dialogTitle(), QStringLiteral("Do you want to replace Profile 3 with 'Session 7' ?"));
        saveScreenshot(shell->view.get(), "store_recall_import");
        clickDialog("dialogOkButton");
        QCOMPARE(dialogMessage(), QStringLiteral("Transferring profile"));
        QVERIFY(waitForLine(*sim, numberSet(Exchange + "SessionPresetImport", 3)));
        QVERIFY(waitDialogClosed(dialog));
        QCOMPARE(exchange->texts(3), texts);
        QVERIFY(setLines(*sim).indexOf(textSet(slotNamePath(3), "Session 7"))
                < setLines(*sim).indexOf(numberSet(Exchange + "SessionPresetImport", 3)));
        sim->setValue(slotNamePath(3), "Session 3");
    }

    // A recall the processor never confirms ends with a message, not a wait for ever.
    void unconfirmedRecallEndsWithAMessage()
    {
        exchange.reset();
        page->setProperty("confirmLimitMs", 300);
        click("deviceRow_5");
        click("recallButton");
        clickDialog("dialogOkButton");
        QCOMPARE(dialogMessage(), QStringLiteral("Recalling profile"));
        QTRY_COMPARE(dialogMessage(), QStringLiteral("The processor did not answer in time. Please try again."));
        QCOMPARE(shell->root()->property("appBusyState").toInt(), 0);
        clickDialog("dialogOkButton");
        QVERIFY(!dialogShown());
        exchange = std::make_unique<PresetExchange>(sim.get());
    }

    // A processor name becomes a folder name: trimmed, and where it cannot
    // be one the user is asked, with a proposal that stays in the store.
    void processorNamesBecomeFolderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title"); // empty: no question
        QTest::addColumn<QString>("folder");
        QTest::newRow("outside the store")
            << "../../Outside"
            << "The name \"../../Outside\" cannot be used for a profile: it holds a slash or a backslash."
            << "______Outside";
        QTest::newRow("blanks around") << "  Padded  " << "" << "Padded";
        QTest::newRow("nothing usable")
            << "../.." << "The name \"../..\" cannot be used for a profile: it holds a slash or a backslash."
            << "Session 8";
        QTest::newRow("only full stops")
            << " ... "
            << "The name \"...\" cannot be used for a profile: it starts with a full stop or holds \"..\"."
            << "Session 8";
        // The message quotes the start and the end of a long name, so the
        // reason stays in view; the proposal is as long as the field allows (24).
        const QString longName = QStringLiteral("Front row ") + QString(9980, QLatin1Char('x')) + "/Stage";
        QTest::newRow("10 000 characters")
            << longName
            << "The name \"Front row xxxxxxxxxx\u2026xxxxxx/Stage\" cannot be used for a profile: it holds a slash or a backslash."
            << QString("Front row " + QString(14, QLatin1Char('x')));
    }

    void processorNamesBecomeFolderNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, folder);
        sim->setValue(slotNamePath(8), name);
        QTRY_COMPARE(propertyOf(page, "deviceRow_name_7", "text").toString(), name);
        const QString userPath = PresetInFileSystemModel::userPath();
        click("deviceRow_7");
        click("exportButton");
        if (!title.isEmpty()) {
            QTRY_VERIFY(dialogShown() && dialogItem("dialogTextField")->isVisible());
            saveScreenshot(shell->view.get(), "store_recall_refused_" + QString(QTest::currentDataTag()).replace(' ', '_'));
            QCOMPARE(dialogTitle(), title);
            // All of it on screen, the reason included.
            QTRY_VERIFY(!dialogItem("dialogTitle")->property("truncated").toBool());
            QCOMPARE(dialogItem("dialogTextField")->property("text").toString(), folder);
            clickDialog("dialogOkButton");
        }
        // The export moves its folder into place whole, after the last text.
        QTRY_COMPARE(QDir(storeFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                                  QStringList { folder });
        QCOMPARE(QDir(storeFolder() + "/" + folder).entryList(QDir::Files).size(), 31);
        QVERIFY(waitDialogClosed(dialog));
        QVERIFY(!QFileInfo::exists(userPath + "/Outside"));
        QVERIFY(!QFileInfo::exists(QFileInfo(userPath).absolutePath() + "/Outside"));
        sim->setValue(slotNamePath(8), "Session 8");
    }

    // The protocol cannot carry a double quote: a processor text holding one
    // arrives cut, so the export is refused with the slot named, and nothing
    // is stored.
    void exportOfQuotedTextRefused_data()
    {
        QTest::addColumn<int>("text"); // 0 the session, n scene n
        QTest::addColumn<QString>("message");
        QTest::newRow("session text")
            << 0 << "Profile 9 \"Session 9\" cannot be exported: its session text holds a double quote.";
        QTest::newRow("scene 5") << 5 << "Profile 9 \"Session 9\" cannot be exported: its scene 5 holds a double quote.";
    }

    void exportOfQuotedTextRefused()
    {
        QFETCH(int, text);
        QFETCH(QString, message);
        const QStringList before = exchange->texts(9);
        QStringList texts = before;
        texts[text] = QStringLiteral("label=Say \"hi\";mix=-3;") + QString(400, QLatin1Char('x'));
        exchange->setTexts(9, texts);
        click("deviceRow_8");
        click("exportButton");
        QTRY_COMPARE(dialogMessage(), message);
        saveScreenshot(shell->view.get(), "store_recall_quote");
        clickDialog("dialogOkButton");
        QVERIFY(!dialogShown());
        QCOMPARE(QDir(storeFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(shell->root()->property("appBusyState").toInt(), 0);
        exchange->setTexts(9, before);
    }

    // An export cut short, by the page's replacement or the session's loss,
    // before the processor has it ready or between scenes, leaves nothing
    // that fails the next: a plain export on a new page finishes.
    void exportAfterAnInterruptedOne_data()
    {
        QTest::addColumn<bool>("sessionLost"); // else the page replaced by a reconfiguration
        QTest::addColumn<bool>("ready");       // the processor had the export ready
        QTest::newRow("page replaced before the export is ready") << false << false;
        QTest::newRow("page replaced between scenes") << false << true;
        QTest::newRow("session lost before the export is ready") << true << false;
        QTest::newRow("session lost between scenes") << true << true;
    }
    void exportAfterAnInterruptedOne()
    {
        QFETCH(bool, sessionLost);
        QFETCH(bool, ready);
        const QString staging = PresetInFileSystemModel::userPath() + "/LocalPresets/temp";
        if (ready)
            exchange->setTextReplyDelay(150);
        else
            exchange->setExportDelay(-1);
        click("deviceRow_5");
        click("exportButton");
        QVERIFY(waitForLine(*sim, numberSet(Exchange + "SessionPresetExport", 6)));
        if (ready)
            QTRY_VERIFY(QDir(staging).entryList(QDir::Files).size() >= 3);
        if (sessionLost) {
            sim->dropConnections();
            QTRY_COMPARE(shell->screenId(), 1);
            QVERIFY(shell->enter(2, DeviceAddress));
            QTRY_COMPARE(shell->screenId(), 2);
        } else {
            sim->setValue(ReconfigSv, QStringLiteral("1"));
            QTRY_COMPARE(shell->screenId(), 6);
            sim->setValue(ReconfigSv, QStringLiteral("0"));
            QTRY_VERIFY(!shell->item(QStringLiteral("reconfigDailog"))->isVisible());
            QQuickItem* end = shell->item(QStringLiteral("operationEndDialog"));
            QTRY_VERIFY(end->isVisible());
            clickItem(shell->view.get(), findItem(end, QStringLiteral("dialogOkButton")));
            QTRY_VERIFY(!end->isVisible());
        }
        exchange->setExportDelay(PresetExchange::DefaultExportDelayMs);
        exchange->setTextReplyDelay(0);

        openPage();
        // The application's own wait before the first look at the export.
        auto* model = page->findChild<PresetInDeviceModel*>();
        model->setTimeLimits(5000, model->replyLimitMs());
        settleAndClear(*sim);
        QStringList shown;
        connect(dialog, SIGNAL(messageTextChanged()), this, SLOT(noteMessage()));
        messages = &shown;
        click("deviceRow_1");
        click("exportButton");
        QTRY_COMPARE(QDir(storeFolder() + "/Session 2").entryList(QDir::Files).size(), 31);
        QVERIFY(waitDialogClosed(dialog));
        messages = nullptr;
        QVERIFY2(shown.filter(QStringLiteral("did not")).isEmpty(), qPrintable(shown.join(QLatin1String(" | "))));
        const QStringList texts = exchange->texts(2);
        for (int i = 0; i < 31; ++i)
            QCOMPARE(readFile(storeFolder() + "/Session 2/" + QString::number(i)), texts.at(i).toUtf8());
    }

    // The stored transfer mode is a setting any instance may write: an
    // export follows its own step, whatever the setting says meanwhile.
    void exportFollowsItsOwnStep_data()
    {
        QTest::addColumn<bool>("betweenScenes"); // else while the session text is on its way
        QTest::newRow("session text awaited") << false;
        QTest::newRow("between scenes") << true;
    }
    void exportFollowsItsOwnStep()
    {
        QFETCH(bool, betweenScenes);
        const QString staging = PresetInFileSystemModel::userPath() + "/LocalPresets/temp";
        exchange->setTextReplyDelay(150);
        QStringList shown;
        connect(dialog, SIGNAL(messageTextChanged()), this, SLOT(noteMessage()));
        messages = &shown;
        click("deviceRow_3");
        click("exportButton");
        QVERIFY(waitForLine(*sim, numberSet(Exchange + "SessionPresetExport", 4)));
        if (betweenScenes)
            QTRY_VERIFY(QDir(staging).entryList(QDir::Files).size() >= 3);
        Persistency().setValue(PRESET_IMPORT_EXPORT, QStringLiteral("addpreset"));
        QTRY_COMPARE(QDir(storeFolder() + "/Session 4").entryList(QDir::Files).size(), 31);
        QVERIFY(waitDialogClosed(dialog));
        messages = nullptr;
        exchange->setTextReplyDelay(0);
        QVERIFY2(shown.filter(QStringLiteral("did not")).isEmpty(), qPrintable(shown.join(QLatin1String(" | "))));
        const QStringList texts = exchange->texts(4);
        for (int i = 0; i < 31; ++i)
            QCOMPARE(readFile(storeFolder() + "/Session 4/" + QString::number(i)), texts.at(i).toUtf8());
    }

    // A slow processor (each text 120 ms late) takes longer than the page's
    // wait as a whole, but no step takes that long: the export finishes.
    void slowExportFinishes()
    {
        const int limitMs = 2500;
        page->setProperty("confirmLimitMs", limitMs);
        exchange->setTextReplyDelay(120);
        QStringList shown;
        connect(dialog, SIGNAL(messageTextChanged()), this, SLOT(noteMessage()));
        messages = &shown;
        QElapsedTimer clock;
        click("deviceRow_9");
        clock.start();
        click("exportButton");
        // The folder is moved into place whole once the last text is in.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(storeFolder() + "/Session 10").entryList(QDir::Files).size(), 31, testsupport::scaledWaitMs(40000));
        const qint64 took = clock.elapsed();
        QVERIFY(waitDialogClosed(dialog));
        messages = nullptr;
        exchange->setTextReplyDelay(0);
        QVERIFY2(!shown.contains(QStringLiteral("The processor did not answer in time. Please try again.")),
                 qPrintable(shown.join(QLatin1String(" | "))));
        // 31 texts at 120 ms: longer than the limit whatever the machine.
        QVERIFY2(took > limitMs, qPrintable(QString::number(took)));
        const QStringList texts = exchange->texts(10);
        for (int i = 0; i < 31; ++i)
            QCOMPARE(readFile(storeFolder() + "/Session 10/" + QString::number(i)), texts.at(i).toUtf8());
    }

    // A file the protocol cannot carry: a message naming it, nothing sent;
    // copy and delete stay inside the store.
    void refusedPresetAndLocalEdits()
    {
        QDir().mkpath(storeFolder() + "/Bad");
        for (int i = 0; i <= 30; ++i) {
            QFile file(storeFolder() + "/Bad/" + QString::number(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(i == 4 ? "mix=\"0\"" : "fine");
        }
        openPage();
        settleAndClear(*sim);
        click("localRow_0");
        click("importButton");
        clickDialog("dialogOkButton");
        QTRY_COMPARE(dialogMessage(),
                                  QStringLiteral("Profile \"Bad\" cannot be imported: its file \"4\" holds a double quote."));
        saveScreenshot(shell->view.get(), "store_recall_refused");
        clickDialog("dialogOkButton");
        QVERIFY(!dialogShown());
        QCOMPARE(setLines(*sim).filter("PresetImportExport"), QStringList());

        click("copyButton");
        QCOMPARE(dialogTitle(), QStringLiteral("Copy Profile"));
        QCOMPARE(dialogItem("dialogTextField")->property("text").toString(), QStringLiteral("Bad-1"));
        clickDialog("dialogOkButton");
        QVERIFY(waitDialogClosed(dialog));
        QTRY_COMPARE(propertyOf(page, "localRow_name_1", "text").toString(), QStringLiteral("Bad-1"));
        click("localRow_1");
        click("deleteButton");
        QCOMPARE(dialogTitle(), QStringLiteral("Do you want to delete 'Bad-1'?"));
        clickDialog("dialogOkButton");
        QVERIFY(waitDialogClosed(dialog));
        QVERIFY(!QFileInfo::exists(storeFolder() + "/Bad-1"));
        QVERIFY(QFileInfo::exists(storeFolder() + "/Bad/0"));
        QVERIFY(!pageItem("deleteButton")->isEnabled());
    }

    // A FIFO among a preset's files is never waited on: import and copy end
    // at once with a message naming it, and nothing is sent or stored. A
    // preset folder that is a link is not listed.
    void unreadablePresetFileIsRefused()
    {
        const QString elsewhere = PresetInFileSystemModel::userPath() + "/Elsewhere";
        QDir().mkpath(storeFolder() + "/Piped");
        QDir().mkpath(elsewhere);
        for (int i = 0; i <= 30; ++i) {
            for (const QString& folder : { storeFolder() + "/Piped", elsewhere }) {
                QFile file(folder + "/" + QString::number(i));
                if (i != 7 || folder == elsewhere) {
                    QVERIFY(file.open(QIODevice::WriteOnly));
                    file.write("fine");
                }
            }
        }
        FifoWriter fifo(storeFolder() + "/Piped/7");
        QVERIFY(fifo.ok());
        QVERIFY(QFile::link(elsewhere, storeFolder() + "/Linked"));
        openPage();
        settleAndClear(*sim);
        QTRY_COMPARE(propertyOf(page, "localRow_name_0", "text").toString(), QStringLiteral("Piped"));
        QVERIFY(!pageItem("localRow_1"));
        const QString message = QStringLiteral("Profile \"Piped\" could not be read: file \"7\" is not a regular file.");

        click("localRow_0");
        click("deviceRow_2");
        click("importButton");
        clickDialog("dialogOkButton");
        QTRY_COMPARE(dialogMessage(), message);
        saveScreenshot(shell->view.get(), "store_recall_unreadable");
        clickDialog("dialogOkButton");
        QVERIFY(!dialogShown());
        QCOMPARE(shell->root()->property("appBusyState").toInt(), 0);

        click("copyButton");
        QCOMPARE(dialogItem("dialogTextField")->property("text").toString(), QStringLiteral("Piped-1"));
        clickDialog("dialogOkButton");
        QTRY_COMPARE(dialogMessage(), message);
        clickDialog("dialogOkButton");
        QVERIFY(!dialogShown());
        QCOMPARE(QDir(storeFolder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{ "Linked", "Piped" }));
        QCOMPARE(setLines(*sim).filter("PresetImportExport"), QStringList());
        QDir(elsewhere).removeRecursively();
    }

    // An export or import is cut by the processor's loss, or its page goes
    // first: the notice of the loss names what was interrupted (and nothing
    // that had ended), and the store keeps no part of an export.
    void transferCutShort_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("interrupted"); // empty: the notice names nothing
        const QString exportCut = QStringLiteral("Session Preset Export was interrupted.");
        QTest::newRow("export not ready") << "notReady" << exportCut;
        QTest::newRow("export between scenes") << "scenes" << exportCut;
        const QString importSent = QStringLiteral(
            "Session Preset Import into Profile 3 was sent; the processor's confirmation was not received.");
        QTest::newRow("import not confirmed") << "import" << importSent;
        // The page replaced under the export (by code, or by the processor's
        // reconfiguration): its end is told on the page then current.
        QTest::newRow("page left between scenes") << "pageLeft" << "";
        QTest::newRow("page replaced by a reconfiguration between scenes") << "reconfigured" << "";
        QTest::newRow("export name question cancelled") << "nameCancelled" << "";
        // Everything sent, the page replaced while the processor's confirmation
        // is awaited: told as sent, not as cut.
        QTest::newRow("import page replaced by a reconfiguration") << "importReplaced" << "";
    }

    void transferCutShort()
    {
        QFETCH(QString, road);
        QFETCH(QString, interrupted);
        const QString staging = PresetInFileSystemModel::userPath() + "/LocalPresets/temp";
        QDir().mkpath(storeFolder() + "/Session 7");
        for (int i = 0; i <= 30; ++i) {
            QFile file(storeFolder() + "/Session 7/" + QString::number(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        openPage();
        settleAndClear(*sim);
        const auto stagedFiles = [staging] { return QDir(staging).entryList(QDir::Files).size(); };
        const bool importing = road.startsWith(QLatin1String("import"));
        if (importing) {
            sim->setUnanswered(Exchange + "SessionPresetImport", true);
            click("localRow_0");
            click("deviceRow_2");
            click("importButton");
            clickDialog("dialogOkButton");
            QVERIFY(waitForLine(*sim, numberSet(Exchange + "SessionPresetImport", 3)));
        } else {
            if (road == QLatin1String("notReady"))
                exchange->setExportDelay(-1);
            else
                exchange->setTextReplyDelay(150);
            // Slot 7's name is taken here: its export asks for another.
            const int slot = road == QLatin1String("nameCancelled") ? 7 : 6;
            click("deviceRow_" + QString::number(slot - 1));
            click("exportButton");
            QVERIFY(waitForLine(*sim, numberSet(Exchange + "SessionPresetExport", slot)));
            if (road == QLatin1String("nameCancelled")) {
                QTRY_VERIFY(dialogShown() && dialogTitle() == QStringLiteral("Profile exists, rename?"));
                clickDialog("dialogCancelButton");
                QVERIFY(!dialogShown());
            } else if (road != QLatin1String("notReady")) {
                QTRY_VERIFY_WITH_TIMEOUT(stagedFiles() >= 3, testsupport::scaledWaitMs(20000));
                QVERIFY(stagedFiles() < 31);
            }
        }

        if (road == QLatin1String("pageLeft") || road == QLatin1String("reconfigured")
            || road == QLatin1String("importReplaced")) {
            const QString toldText = importing ? QStringLiteral("Session Preset Import into Profile 3 was sent; the "
                                                                "processor's confirmation was not received.")
                                               : QStringLiteral("Session Preset Export was interrupted.");
            Told told;
            int next = 2;
            if (road == QLatin1String("pageLeft")) {
                shell->call("viewTransition", { 2 });
            } else {
                next = 6;
                sim->setValue(ReconfigSv, QStringLiteral("1"));
                QTRY_COMPARE(shell->screenId(), 6);
                sim->setValue(ReconfigSv, QStringLiteral("0"));
                QTRY_VERIFY(!shell->item(QStringLiteral("reconfigDailog"))->isVisible());
            }
            QTRY_VERIFY(!shell->currentPage("page_3"));
            QTRY_VERIFY(!QFileInfo::exists(staging));
            QQuickItem* end = shell->item(QStringLiteral("operationEndDialog"));
            QTRY_VERIFY(end->isVisible());
            QCOMPARE(end->property("messageText").toString(), toldText);
            QCOMPARE(told.titles, QStringList{ toldText });
            QCOMPARE(shell->screenId(), next);
            QQuickItem* current = shell->currentPage(QStringLiteral("page_%1").arg(next));
            QVERIFY(current && current->property("menuEnabled").toBool());
            clickItem(shell->view.get(), findItem(end, QStringLiteral("dialogOkButton")));
            QTRY_VERIFY(!end->isVisible());
            QCOMPARE(told.count(), 1);
        }
        sim->dropConnections();
        QTRY_COMPARE(shell->screenId(), 1);
        QQuickItem* notice = nullptr;
        QTRY_VERIFY((notice = shell->discoveryNotice()) != nullptr);
        QString expected = QStringLiteral("Connection to Sorellan was lost!");
        if (!interrupted.isEmpty())
            expected += QLatin1Char('\n') + interrupted;
        QCOMPARE(notice->property("messageText").toString(), expected);
        QCOMPARE(shell->root()->property("appBusyState").toInt(), 0);
        // Nothing of the export stays, and the preset there is untouched.
        QTRY_VERIFY(!QFileInfo::exists(staging));
        QCOMPARE(QDir(storeFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList { "Session 7" });
        QCOMPARE(readFile(storeFolder() + "/Session 7/30"), QByteArray("kept"));
    }
};

QTEST_MAIN(TestSessionPresetPage)
#include "tst_sessionpresetpage.moc"
