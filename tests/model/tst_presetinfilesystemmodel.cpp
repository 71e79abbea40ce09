/*
 * Tests the local preset store on disk, kept under a temporary folder. The store root is
 * LocalPresets, holding one folder per configuration number, one per preset, and files 0 (session)
 * to 30 (scenes). initTestCase points the store at the temporary folder and forces a Latin-1
 * locale codec, so non-ASCII texts prove the files are UTF-8. init deletes the store, so each test
 * starts empty. The helpers read, write and snapshot file trees, so a test can assert that a
 * failed or refused operation changed nothing, inside or beside the store.
 */
#include "model/presetinfilesystemmodel.h"
#include "fifowriter.h"
#include "model/presetname.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

// A file that cannot be opened reads as "<missing>", so comparing with an expected text fails
// visibly instead of matching an empty file.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // Parent folders are created first. A failing QVERIFY here records the failure and returns
    // from this helper only.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file and folder under root with its contents (links and special
// files by their kind, never opened): what an operation touched.
QMap<QString, QByteArray> snapshot(const QString& root)
{
    // System takes FIFOs and dangling links; Hidden takes dot-entries such as ".aside". Without
    // FollowSymlinks the iterator does not descend into a linked folder.
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            tree.insert(path, "<link to " + info.symLinkTarget().toUtf8() + ">");
        else if (info.isDir())
            tree.insert(path, "<dir>");
        else if (info.isFile())
            tree.insert(path, readBytes(path));
        else
            tree.insert(path, "<special>");
    }
    return tree;
}

// Index 0 is the session and 1..30 are the scenes. The tag makes presets tell apart, and the
// accented characters and euro sign test UTF-8 storage.
QStringList sampleTexts(const QString& tag)
{
    QStringList texts;
    texts << QStringLiteral("session;%1;Ünïcode €").arg(tag);
    for (int n = 1; n <= 30; ++n)
        texts << QStringLiteral("scene;%1;%2;Bühne").arg(tag).arg(n);
    return texts;
}

} // namespace

// The local preset store on a temporary folder: one folder per configuration
// and per preset, files 0..30, exports through the staging folder.
class TestPresetInFileSystemModel : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // The store's root, under the temporary folder set as the user path.
    QString store() const { return m_dir.path() + QStringLiteral("/LocalPresets"); }

    // An export as the page drives it: session, then the scenes in the order given.
    static void exportPreset(PresetInFileSystemModel& model, const QString& name, const QStringList& texts,
                             const QList<int>& order)
    {
        // The session goes first; the scene order is up to the caller, so a test can check that
        // the preset is placed only once "30" comes.
        model.addPresetToFileSystem(name, texts.at(0));
        for (int n : order)
            model.addSceneToFileSystem(name, QString::number(n), texts.at(n));
    }
    static QList<int> shuffledScenes()
    {
        // Odd scenes 29 down to 1 (15), even scenes 2 to 28 (14), then 30: each of the 30 scenes
        // once, with 30 last.
        QList<int> order;
        for (int n = 29; n >= 1; n -= 2)
            order << n;
        for (int n = 2; n <= 28; n += 2)
            order << n;
        order << 30;
        return order;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set once for the whole run, before any model is built.
        PresetInFileSystemModel::setUserPath(m_dir.path());
        // Files are UTF-8 whatever the locale says.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    }
    void init()
    {
        // Only the store is cleared. Tests that write beside it, such as "elsewhere", remove that
        // themselves.
        QDir(store()).removeRecursively();
    }

    void availablePresetName_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");
        // A taken name gets the first free "-n" suffix: A and A-1 taken gives A-2. A-5 is not
        // incremented; it gets "-1" appended.
        QTest::newRow("A, A-1") << QStringList{ "A", "A-1" } << "A" << "A-2";
        QTest::newRow("A-5") << QStringList{ "A-5" } << "A-5" << "A-5-1";
        QTest::newRow("free") << QStringList{} << "B" << "B";
        QTest::newRow("B..B-2") << QStringList{ "B", "B-1", "B-2" } << "B" << "B-3";
        // "live" does not block "Live": taken names are compared case by case.
        QTest::newRow("case differs") << QStringList{ "live" } << "Live" << "Live";
    }
    void availablePresetName()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, input);
        QFETCH(QString, result);
        PresetInFileSystemModel model;
        for (const QString& row : rows)
            model.addPreset(row);
        QCOMPARE(model.availablePresetName(input), result);
    }

    // Scenes in any order, "30" last: the preset appears whole, byte-exact, and
    // the staging folder is gone; a fresh model lists configuration folders.
    void exportMovesACompletePresetIntoPlace()
    {
        {
            // Without setCurrConfig the model lists the configuration folders, here just "5".
            PresetInFileSystemModel fresh;
            QDir().mkpath(store() + "/5");
            fresh.populateModel();
            QCOMPARE(fresh.names(), QStringList{ "5" });
        }
        PresetInFileSystemModel model;
        model.setCurrConfig(3);
        // The current path is the store plus the configuration number.
        QCOMPARE(model.currentPath(), store() + "/3");
        // This row has no folder. After the export the list holds only "Live", so the row does not
        // survive.
        model.addPreset("Aardvark");
        QSignalSpy done(&model, &PresetInFileSystemModel::allScenesExportedToFS);
        QSignalSpy edited(&model, &PresetInFileSystemModel::indexOfEditedPreset);
        QSignalSpy failed(&model, &PresetInFileSystemModel::exportPresetFailed);
        QSignalSpy count(&model, &PresetInFileSystemModel::itemCountChanged);
        const QStringList texts = sampleTexts("live");
        // The session and scene 1 alone leave the preset absent: nothing appears before the export
        // completes.
        model.addPresetToFileSystem("Live", texts.at(0));
        model.addSceneToFileSystem("Live", "1", texts.at(1));
        QVERIFY(!QFileInfo::exists(store() + "/3/Live"));
        // The whole export then runs again, repeating the session and scene 1, and ends with a
        // single success.
        exportPreset(model, "Live", texts, shuffledScenes());
        QCOMPARE(failed.count(), 0);
        QCOMPARE(done.count(), 1);
        QCOMPARE(model.names(), QStringList{ "Live" });
        QCOMPARE(edited.count(), 1);
        // Index 0 is Live's row in the list after the export.
        QCOMPARE(edited.first().first().toInt(), 0);
        QCOMPARE(model.itemCount(), 1);
        QVERIFY(!count.isEmpty());
        for (int i = 0; i < 31; ++i)
            QCOMPARE(readBytes(store() + "/3/Live/" + QString::number(i)), texts.at(i).toUtf8());
        // Exactly 31 files: nothing extra is left in the preset folder.
        QCOMPARE(QDir(store() + "/3/Live").entryList(QDir::Files).size(), 31);
        // The staging folder, LocalPresets/temp, is removed once the preset is in place.
        QVERIFY(!QFileInfo::exists(store() + "/temp"));
    }

    // A failed write ends the export with a message, never with success, and
    // leaves nothing half written.
    void failedExportIsReportedAndLeavesNothing_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("staging folder is a file") << "staging";
        QTest::newRow("a scene file cannot be written") << "scene";
        QTest::newRow("preset exists already") << "exists";
        QTest::newRow("read-only store") << "readonly";
    }
    void failedExportIsReportedAndLeavesNothing()
    {
        QFETCH(QString, obstacle);
        // Root ignores file modes, so the read-only case could not fail and is skipped.
        if (obstacle == "readonly" && geteuid() == 0)
            QSKIP("file modes do not stop root");
        PresetInFileSystemModel model;
        model.setCurrConfig(3);
        QSignalSpy done(&model, &PresetInFileSystemModel::allScenesExportedToFS);
        QSignalSpy failed(&model, &PresetInFileSystemModel::exportPresetFailed);
        QSignalSpy errors(&model, &PresetInFileSystemModel::error);
        const QStringList texts = sampleTexts("x");
        if (obstacle == "staging")
            writeBytes(store() + "/temp", "not a folder");
        if (obstacle == "exists")
            writeBytes(store() + "/3/Live/0", "older");
        if (obstacle == "readonly")
            QFile::setPermissions(store(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Taken after the obstacles, so the comparison sees only what the export itself did.
        const QMap<QString, QByteArray> before = snapshot(store() + "/3");
        model.addPresetToFileSystem("Live", texts.at(0));
        // Once the session is staged, a folder takes the place of scene 7's staging file, so the
        // export fails partway.
        if (obstacle == "scene")
            QDir().mkpath(store() + "/temp/7");
        for (int n = 1; n <= 30; ++n)
            model.addSceneToFileSystem("Live", QString::number(n), texts.at(n));
        // Write access comes back before the checks, so init can delete the store for the next
        // test.
        QFile::setPermissions(store(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(done.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(errors.count(), 1);
        QVERIFY(errors.first().first().toString().contains("\"Live\""));
        QCOMPARE(snapshot(store() + "/3"), before);
        // The staging path must not be left as a folder. In the staging case it stays the file the
        // test wrote.
        QVERIFY(!QFileInfo(store() + "/temp").isDir());
    }

    // Read-only: 31 texts, CR dropped, a NUL ends the text, missing files empty
    // and not created.
    void transferReadsBackWithoutCreating()
    {
        PresetInFileSystemModel model;
        model.setCurrConfig(3);
        // CRLF must come back as LF, and the ü must survive as UTF-8.
        writeBytes(store() + "/3/Live/0", QByteArray("line one\r\nline two ü"));
        // The explicit length keeps the NUL and the bytes after it in the file; the read text must
        // stop at the NUL.
        writeBytes(store() + "/3/Live/1", QByteArray("before\0after", 12));
        writeBytes(store() + "/3/Live/30", "last");
        // Exactly 1 MiB is still read in full.
        writeBytes(store() + "/3/Live/29", QByteArray(1024 * 1024, 'a'));
        QSignalSpy texts(&model, &PresetInFileSystemModel::presetAndSceneAvailable);
        model.transfer("Live");
        QCOMPARE(texts.count(), 1);
        const QStringList list = texts.first().first().toStringList();
        QCOMPARE(list.size(), 31);
        QCOMPARE(list.at(0), QStringLiteral("line one\nline two ü"));
        QCOMPARE(list.at(1), QStringLiteral("before"));
        // File 2 was never written and reads as an empty string.
        QCOMPARE(list.at(2), QString());
        QCOMPARE(list.at(30), QStringLiteral("last"));
        QCOMPARE(list.at(29).size(), 1024 * 1024);
        // Still only the four files written: reading created none of the missing ones.
        QCOMPARE(QDir(store() + "/3/Live").entryList(QDir::Files).size(), 4);

        // A preset that is not there is refused, not read as 31 empty texts.
        QSignalSpy errors(&model, &PresetInFileSystemModel::error);
        model.transfer("Gone");
        QCOMPARE(texts.count(), 1);
        QCOMPARE(errors.count(), 1);
        QVERIFY(!QFileInfo::exists(store() + "/3/Gone"));
    }

    // Rename, copy and delete act in the current configuration only.
    void renameCopyDeletePerConfiguration()
    {
        // File 1 is empty and file 2 ends in CRLF; the copy below shows how both are treated.
        // Configuration 5 holds a Live of its own that must stay untouched.
        writeBytes(store() + "/3/Live/0", "session");
        writeBytes(store() + "/3/Live/1", "");
        writeBytes(store() + "/3/Live/2", "two\r\n");
        writeBytes(store() + "/3/Other/0", "other");
        writeBytes(store() + "/5/Live/0", "config five");
        PresetInFileSystemModel model;
        model.setCurrConfig(3);
        model.populateModel();
        QCOMPARE(model.names(), (QStringList{ "Live", "Other" }));
        QSignalSpy edited(&model, &PresetInFileSystemModel::indexOfEditedPreset);
        QSignalSpy errors(&model, &PresetInFileSystemModel::error);
        QSignalSpy busy(&model, &PresetInFileSystemModel::busy);

        model.rename("Live", "show");
        QCOMPARE(model.names(), (QStringList{ "Other", "show" }));
        // 1 is the renamed row's place after sorting: "Other", then "show".
        QCOMPARE(edited.last().first().toInt(), 1);
        QCOMPARE(busy.last(), (QVariantList{ false, QString() }));
        // Renaming onto an existing preset is refused with one error and leaves the list as it
        // was.
        model.rename("show", "Other");
        QCOMPARE(errors.count(), 1);
        QCOMPARE(model.names(), (QStringList{ "Other", "show" }));

        QVERIFY(model.copy("show", "show-1"));
        // The empty file 1 is not carried into the copy, and file 2 is rewritten with LF.
        QCOMPARE(QDir(store() + "/3/show-1").entryList(QDir::Files), (QStringList{ "0", "2" }));
        QCOMPARE(readBytes(store() + "/3/show-1/2"), QByteArray("two\n"));
        // Copying onto an existing preset, or from one that does not exist, fails; this makes
        // three errors with the earlier rename.
        QVERIFY(!model.copy("show", "Other"));
        QVERIFY(!model.copy("missing", "new"));
        QCOMPARE(errors.count(), 3);
        QCOMPARE(model.names(), (QStringList{ "Other", "show", "show-1" }));
        QCOMPARE(model.itemCount(), 3);

        model.deletePreset("show-1");
        model.deletePreset("Other");
        QCOMPARE(model.names(), QStringList{ "show" });
        // Deleting in configuration 3 leaves configuration 5's Live as it was.
        QCOMPARE(readBytes(store() + "/5/Live/0"), QByteArray("config five"));
        QVERIFY(!QFileInfo::exists(store() + "/3/Other"));
    }

    // A message quotes a name so that its own words stay in view: a long name
    // is cut in the middle (never inside a character), line breaks do not
    // break the message.
    void namesAsMessagesQuoteThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        // One character stored as two UTF-16 units, a surrogate pair.
        const QString clef = QStringLiteral("\U0001D11E");
        QTest::newRow("short") << "Live" << "\"Live\"";
        QTest::newRow("33 characters, whole") << QString(33, 'a') << "\"" + QString(33, 'a') + "\"";
        // 34 units: the first 20 and the last 12 are kept around an ellipsis, so "bb" is dropped.
        QTest::newRow("34 characters, cut")
            << QString(20, 'a') + "bb" + QString(12, 'c') << "\"" + QString(20, 'a') + "\u2026" + QString(12, 'c') + "\"";
        // Same rule: "Front" plus 15 x make the first 20 units, and 7 x plus "Stage" the last 12.
        QTest::newRow("10 000 characters")
            << "Front" + QString(9990, 'x') + "Stage" << "\"Front" + QString(15, 'x') + "\u2026xxxxxxxStage\"";
        // Line feed and tab become U+FFFD, so the message stays on one line.
        QTest::newRow("line feed and tab") << "a\nb\tc" << "\"a\uFFFDb\uFFFDc\"";
        // The 20-unit head would end inside the first clef, so it keeps 19. The 12-unit tail would
        // start at the second clef's low surrogate, so it keeps 11.
        QTest::newRow("surrogate pair at both cuts")
            << QString(19, 'a') + clef + QString(20, 'b') + clef + QString(11, 'c')
            << "\"" + QString(19, 'a') + "\u2026" + QString(11, 'c') + "\"";
    }
    void namesAsMessagesQuoteThem()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        QCOMPARE(quotedName(name), quoted);
    }

    // Names never leave the configuration folder: every operation refuses them
    // with a message and touches nothing, in the store or beside it.
    void namesOutsideTheFolderAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dot") << ".";
        QTest::newRow("traversal") << "../../outside";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("line feed") << "a\nb";
        QTest::newRow("hidden") << ".temp";
    }
    void namesOutsideTheFolderAreRefused()
    {
        QFETCH(QString, name);
        // Real targets exist for the traversal ("outside" beside the store) and for "a/b" (a
        // nested folder), so a name followed as a path would touch something.
        writeBytes(store() + "/3/Live/0", "session");
        writeBytes(m_dir.path() + "/outside/0", "not ours");
        writeBytes(store() + "/3/a/b/0", "nested");
        PresetInFileSystemModel model;
        model.setCurrConfig(3);
        model.populateModel();
        // The snapshot covers the whole temporary folder, so changes beside the store count too.
        const QMap<QString, QByteArray> before = snapshot(m_dir.path());
        QSignalSpy errors(&model, &PresetInFileSystemModel::error);
        QSignalSpy failed(&model, &PresetInFileSystemModel::exportPresetFailed);
        QSignalSpy texts(&model, &PresetInFileSystemModel::presetAndSceneAvailable);

        QVERIFY(!model.nameProblem(name).isEmpty());
        // Seven refusals, one error each: delete, rename to, rename from, copy to, copy from,
        // transfer and the export, which also reports one failure.
        model.deletePreset(name);
        model.rename("Live", name);
        model.rename(name, "Renamed");
        QVERIFY(!model.copy("Live", name));
        QVERIFY(!model.copy(name, "Copied"));
        model.transfer(name);
        model.addPresetToFileSystem(name, "session");
        for (int n = 1; n <= 30; ++n)
            model.addSceneToFileSystem(name, QString::number(n), "scene");

        QCOMPARE(errors.count(), 7);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(texts.count(), 0);
        QCOMPARE(snapshot(m_dir.path()), before);
    }

    // A file that is not a regular file of at most 1 MiB, or a preset folder
    // that is a link, is never read: import and copy give the store's error
    // naming it and change nothing, and the list leaves a linked folder out.
    void unreadablePresetsAreRefused_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("message");
        QTest::newRow("FIFO") << "fifo" << "Profile \"Live\" could not be read: file \"7\" is not a regular file.";
        QTest::newRow("link to /dev/zero") << "zero" << "Profile \"Live\" could not be read: file \"7\" is a link.";
        QTest::newRow("link to a file elsewhere")
            << "outside" << "Profile \"Live\" could not be read: file \"7\" is a link.";
        QTest::newRow("hard link to a private file")
            << "hard" << "Profile \"Live\" could not be read: file \"7\" is a hard link.";
        QTest::newRow("1 MiB and one byte")
            << "big" << "Profile \"Live\" could not be read: file \"7\" is larger than 1 MiB.";
        QTest::newRow("folder is a link") << "folder" << "Profile \"Live\" could not be read: its folder is a link.";
    }
    void unreadablePresetsAreRefused()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, message);
        // In the "folder" case the files live elsewhere and store/3/Live becomes a link to that
        // folder.
        const QString elsewhere = m_dir.path() + "/elsewhere";
        QDir(elsewhere).removeRecursively();
        const QString folder = obstacle == "folder" ? elsewhere : store() + "/3/Live";
        // File 7 is left out except in the "folder" case; each obstacle then puts something of its
        // own there.
        for (int i = 0; i <= 30; ++i) {
            if (i != 7 || obstacle == "folder")
                writeBytes(folder + "/" + QString::number(i), "text " + QByteArray::number(i));
        }
        writeBytes(elsewhere + "/secret", "not a preset");
        std::unique_ptr<testsupport::FifoWriter> fifo;
        if (obstacle == "fifo") {
            fifo = std::make_unique<testsupport::FifoWriter>(folder + "/7");
            QVERIFY(fifo->ok());
        }
        if (obstacle == "zero")
            QVERIFY(QFile::link("/dev/zero", folder + "/7"));
        if (obstacle == "outside")
            QVERIFY(QFile::link(elsewhere + "/secret", folder + "/7"));
        if (obstacle == "hard") {
            // The private file is made owner-readable only; a hard link to it takes the name "7".
            QVERIFY(QFile::setPermissions(elsewhere + "/secret", QFileDevice::ReadOwner));
            QCOMPARE(::link(QFile::encodeName(elsewhere + "/secret").constData(),
                            QFile::encodeName(folder + "/7").constData()),
                     0);
        }
        if (obstacle == "big")
            writeBytes(folder + "/7", QByteArray(1024 * 1024 + 1, 'x'));
        if (obstacle == "folder") {
            QDir().mkpath(store() + "/3");
            QVERIFY(QFile::link(elsewhere, store() + "/3/Live"));
        }
        PresetInFileSystemModel model;
        model.setCurrConfig(3);
        model.populateModel();
        // A preset folder that is a link is left out of the list; otherwise Live is listed.
        QCOMPARE(model.names(), obstacle == "folder" ? QStringList() : QStringList{ "Live" });
        // Taken after setup, so the comparison sees only transfer and copy.
        const QMap<QString, QByteArray> before = snapshot(m_dir.path());
        QSignalSpy errors(&model, &PresetInFileSystemModel::error);
        QSignalSpy texts(&model, &PresetInFileSystemModel::presetAndSceneAvailable);

        model.transfer("Live");
        QVERIFY(!model.copy("Live", "Copy"));

        QCOMPARE(texts.count(), 0);
        // Transfer and copy each give the same message, and no texts are emitted.
        QCOMPARE(errors.count(), 2);
        QCOMPARE(errors.at(0).first().toString(), message);
        QCOMPARE(errors.at(1).first().toString(), message);
        QCOMPARE(snapshot(m_dir.path()), before);
        // The FIFO is released and "elsewhere" removed, since init clears only the store.
        fifo.reset();
        QDir(elsewhere).removeRecursively();
    }

    // A preset folder swapped for a link to a folder elsewhere while imports
    // run: an import reads the preset's folder whole or is refused, never the
    // folder elsewhere.
    void swappedFolderIsNeverReadThrough()
    {
        const QString live = store() + "/3/Live";
        const QString elsewhere = m_dir.path() + "/elsewhere";
        for (int i = 0; i <= 30; ++i) {
            writeBytes(live + "/" + QString::number(i), "inside");
            writeBytes(elsewhere + "/" + QString::number(i), "OUTSIDE");
        }
        PresetInFileSystemModel model;
        model.setCurrConfig(3);
        QSignalSpy texts(&model, &PresetInFileSystemModel::presetAndSceneAvailable);
        QSignalSpy errors(&model, &PresetInFileSystemModel::error);

        // Encoded once for the POSIX calls in the swapper thread. ".aside" is a hidden name in the
        // configuration folder.
        const QByteArray liveName = QFile::encodeName(live);
        const QByteArray asideName = QFile::encodeName(store() + "/3/.aside");
        const QByteArray target = QFile::encodeName(elsewhere);
        // Every tenth import runs while the swapper holds the real folder in
        // place: at least those read the preset whole.
        constexpr int Runs = 300;
        constexpr int HeldEvery = 10;
        // Handshake: the main thread sets Asked, the swapper answers Holding with the real folder
        // in place, and the main thread releases it by setting Swapping.
        enum Hold { Swapping, Asked, Holding };
        std::atomic<int> hold{ Swapping };
        std::atomic<bool> stop{ false };
        std::atomic<int> swaps{ 0 };
        std::atomic<bool> failed{ false };
        std::thread swapper([&] {
            while (!stop) {
                // One swap moves the real folder aside and puts a link to "elsewhere" in its
                // place, then undoes both. Any failing call stops the thread and marks the run
                // failed.
                if (::rename(liveName.constData(), asideName.constData()) != 0
                    || ::symlink(target.constData(), liveName.constData()) != 0) {
                    failed = true;
                    return;
                }
                std::this_thread::yield();
                if (::unlink(liveName.constData()) != 0
                    || ::rename(asideName.constData(), liveName.constData()) != 0) {
                    failed = true;
                    return;
                }
                ++swaps;
                int asked = Asked;
                // A hold is taken only right after the real folder is back, and only when asked.
                if (hold.compare_exchange_strong(asked, Holding)) {
                    while (hold == Holding && !stop)
                        std::this_thread::yield();
                }
                std::this_thread::yield();
            }
        });
        // Imports start only after a full swap has happened, so they run while swapping goes on.
        while (swaps == 0 && !failed)
            std::this_thread::yield();
        for (int run = 0; run < Runs; ++run) {
            // Runs 0, 10, ... 290: 30 imports run with the real folder held in place.
            const bool held = run % HeldEvery == 0;
            if (held) {
                hold = Asked;
                while (hold != Holding && !failed)
                    std::this_thread::yield();
            }
            model.transfer("Live");
            if (held)
                hold = Swapping;
        }
        stop = true;
        swapper.join();
        QVERIFY(!failed);

        // Read through the link, or partly from a folder gone meanwhile.
        int outside = 0;
        int partial = 0;
        int whole = 0;
        // Each emitted list is sorted into read through the link, incomplete or mixed, or whole
        // from the real folder.
        for (const QList<QVariant>& emitted : texts) {
            const QStringList list = emitted.first().toStringList();
            if (list.contains(QStringLiteral("OUTSIDE")))
                ++outside;
            else if (list.size() != 31 || list.count(QStringLiteral("inside")) != 31)
                ++partial;
            else
                ++whole;
        }
        qInfo() << whole << "imports read," << errors.count() << "refused," << swaps << "swaps";
        QCOMPARE(outside, 0);
        QCOMPARE(partial, 0);
        // At least the 30 held runs must be read whole.
        QVERIFY2(whole >= Runs / HeldEvery, qPrintable(QString::number(whole)));
        // Every import ends in exactly one outcome: texts or an error.
        QCOMPARE(texts.count() + errors.count(), Runs);
        QDir(elsewhere).removeRecursively();
    }

    // Copy takes only the preset's files "0".."30", each under the rule: a
    // FIFO, an oversized file or any other file beside them is neither read
    // nor copied, and nothing is left beside the copy.
    void copyTakesOnlyThePresetsFiles()
    {
        const QString live = store() + "/3/Live";
        writeBytes(live + "/0", "session");
        writeBytes(live + "/5", "five");
        writeBytes(live + "/30", "last");
        // "31" is a number but not a preset file, "notes" is exactly 1 MiB but not a preset name,
        // "huge" is over the limit, and "pipe" is a FIFO.
        writeBytes(live + "/31", "not a scene");
        writeBytes(live + "/notes", QByteArray(1024 * 1024, 'n'));
        writeBytes(live + "/huge", QByteArray(1024 * 1024 + 1, 'h'));
        testsupport::FifoWriter fifo(live + "/pipe");
        QVERIFY(fifo.ok());
        PresetInFileSystemModel model;
        model.setCurrConfig(3);
        QSignalSpy errors(&model, &PresetInFileSystemModel::error);

        QVERIFY(model.copy("Live", "Copy"));
        QCOMPARE(errors.count(), 0);
        const QDir::Filters everything = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
        // Name order is lexical, so "30" sorts before "5".
        QCOMPARE(QDir(store() + "/3/Copy").entryList(everything, QDir::Name), (QStringList{ "0", "30", "5" }));
        QCOMPARE(readBytes(store() + "/3/Copy/0"), QByteArray("session"));
        QCOMPARE(readBytes(store() + "/3/Copy/5"), QByteArray("five"));
        QCOMPARE(readBytes(store() + "/3/Copy/30"), QByteArray("last"));
        // Nothing but the copy appears beside Live: no staging folder is left in the
        // configuration.
        QCOMPARE(QDir(store() + "/3").entryList(everything, QDir::Name), (QStringList{ "Copy", "Live" }));
        QCOMPARE(model.names(), (QStringList{ "Copy", "Live" }));
    }

    // A preset folder that is a link goes as a link; its target stays.
    void deletingALinkKeepsItsTarget()
    {
        writeBytes(m_dir.path() + "/elsewhere/keep", "keep");
        QDir().mkpath(store() + "/3");
        QVERIFY(QFile::link(m_dir.path() + "/elsewhere", store() + "/3/Linked"));
        PresetInFileSystemModel model;
        model.setCurrConfig(3);
        model.deletePreset("Linked");
        // exists() follows links, so false here means the link itself is gone.
        QVERIFY(!QFileInfo(store() + "/3/Linked").exists());
        QCOMPARE(readBytes(m_dir.path() + "/elsewhere/keep"), QByteArray("keep"));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPresetInFileSystemModel)
#include "tst_presetinfilesystemmodel.moc"
