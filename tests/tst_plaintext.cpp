/*
 * Checks that names taken from the simulated processor are shown as plain text on every screen.
 * Before the shell starts, initTestCase writes a markup string, numbered per key, into every
 * textual name value of the simulator. The test then visits screens 2 to 10 and waits until the
 * names have settled. It then walks the visual tree for visible Text items that show the markup
 * with a format other than plain text. namesArrived decides when a page has settled: it repeats
 * session round trips until the count of texts showing the markup stops changing.
 */
#include "controller.h"
#include "communication/tcpclient.h"
#include "quicktestsupport.h"
#include "sessionfixture.h"

#include <QtTest>

#include <algorithm>

using namespace testsupport;

namespace {

// Each name gets this prefix plus a distinct number, so contains() matches every one of them.
const QString Markup = QStringLiteral("<b>M</b>");

// Every Text item of the tree that shows markup but would render it.
void collectRichText(QQuickItem* item, QStringList& found)
{
    if (!item)
        return;
    // An invisible Text is not reported, but the recursion below still walks its children.
    if (item->inherits("QQuickText") && item->isVisible()) {
        const QString text = item->property("text").toString();
        // Text.PlainText is 0.
        if (text.contains(Markup) && item->property("textFormat").toInt() != 0) {
            QString where = item->objectName();
            // Prefixes named ancestors, skipping unnamed ones, until the path holds four slashes;
            // for example a Text "label" under "row" under "page_3" reports as "page_3/row/label".
            for (QQuickItem* up = item->parentItem(); up && where.count(QLatin1Char('/')) < 4; up = up->parentItem()) {
                if (!up->objectName().isEmpty())
                    where = up->objectName() + QLatin1Char('/') + where;
            }
            found.append(QStringLiteral("%1: \"%2\"").arg(where, text));
        }
    }
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        collectRichText(child, found);
}

// Shown texts that hold the markup, in any format.
int markupShown(QQuickItem* item)
{
    // Here an invisible item cuts off its whole subtree, and the text format is ignored: the count
    // serves only to see whether more names are still arriving.
    if (!item || !item->isVisible())
        return 0;
    int shown = item->inherits("QQuickText") && item->property("text").toString().contains(Markup) ? 1 : 0;
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        shown += markupShown(child);
    return shown;
}

// True while a Loader under item is still loading.
bool loading(QQuickItem* item)
{
    if (!item)
        return false;
    // Loader.Loading is 2.
    if (item->inherits("QQuickLoader") && item->property("status").toInt() == 2)
        return true;
    const auto children = item->childItems();
    // any_of stops at the first Loader found still loading.
    return std::any_of(children.begin(), children.end(), [](QQuickItem* child) { return loading(child); });
}

} // namespace

// Names from the processor are shown as typed, whatever markup they hold.
class TestPlainText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Both update checks are switched off in the shared store before the shell is built.
        Persistency().setValue(CHECK_APP_UPDATES_ONSTART, false);
        Persistency().setValue(CHECK_FW_UPDATES_ONSTART, false);
        sim = startSimulator();
        // Markup in every name the processor holds (its class name excepted:
        // discovery checks it).
        const SvTable& table = sim->svTable();
        for (const QString& key : table.keys()) {
            const Sv* value = table.find(key);
            // A string value counts as a name when its key mentions Name or a scene or session
            // preset; numeric and enumerated values keep their values.
            const bool name = key.contains(QLatin1String("Name")) || key.contains(QLatin1String("ScenePreset_"))
                              || key.contains(QLatin1String("SessionPreset_"));
            if (value && !value->numeric && value->enumeration.isEmpty() && name
                && !key.contains(QLatin1String("Class_Name")))
                sim->setValue(key, Markup + QString::number(names++));
        }
        shell = std::make_unique<Shell>();
        // Every case starts from screen 1.
        QTRY_COMPARE(shell->screenId(), 1);
    }

    void cleanupTestCase()
    {
        if (shell)
            shell->leave();
    }

    void everyPageShowsNamesAsText()
    {
        // The count guards against the key filter matching too few values for the test to mean
        // anything.
        QVERIFY2(names > 60, "the simulator holds input, output and scene names");
        QVERIFY(shell->enter(2, DeviceAddress));
        QTRY_COMPARE(shell->screenId(), 2);
        QStringList found;
        for (int page : { 2, 3, 4, 5, 6, 7, 8, 9, 10 }) {
            shell->call("viewTransition", { page });
            QTRY_COMPARE(shell->screenId(), page);
            QVERIFY(shell->waitForIdle());
            namesArrived();
            // On page 5 the scene list dialog is opened in Recall mode so that its names are
            // rendered and scanned too; it is closed after the scan so the next page starts
            // without it.
            if (page == 5) {
                auto* scenes = shell->root()->findChild<QQuickItem*>(QStringLiteral("sceneListDialog"));
                QVERIFY(scenes);
                QMetaObject::invokeMethod(scenes, "open", Q_ARG(QVariant, QStringLiteral("Recall")));
                QTRY_VERIFY(scenes->isVisible());
                namesArrived();
            }
            QStringList onPage;
            collectRichText(shell->view->contentItem(), onPage);
            for (const QString& f : onPage)
                found.append(QStringLiteral("page %1 %2").arg(page).arg(f));
            saveScreenshot(shell->view.get(), QStringLiteral("markup_page_%1").arg(page));
            if (page == 5)
                QMetaObject::invokeMethod(shell->root()->findChild<QObject*>(QStringLiteral("sceneListDialog")), "close");
        }
        // The same item seen twice on a page gives identical reports, and these collapse into one.
        found.removeDuplicates();
        for (const QString& f : found)
            qInfo("rich text: %s", qPrintable(f));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        // The pages must also render without any Qt warning.
        QVERIFY2(shell->warnings->messages.isEmpty(), qPrintable(shell->warnings->text()));
    }

private:
    // The names have arrived once the loaders are done and the texts that
    // show markup stay the same over a round trip to the processor (which may
    // add rows that ask for more names).
    void namesArrived()
    {
        // shown starts at -1, so the first pass never matches. For example, counts of 40, 52, 52
        // return on the third pass; twenty passes without two equal counts in a row fail the test.
        int shown = -1;
        for (int pass = 0; pass < 20; ++pass) {
            QTRY_VERIFY(!loading(shell->view->contentItem()));
            const int now = markupShown(shell->view->contentItem());
            if (now == shown) {
                qInfo("page %d: %d texts with markup", shell->screenId(), now);
                return;
            }
            shown = now;
            // The round trip lets pending replies land, and lets new rows ask for their names,
            // before the next count.
            QVERIFY(sessionRoundTrip());
        }
        QFAIL("names kept arriving");
    }

    // Number of simulator values given markup; the first case needs more than 60.
    int names = 0;
    std::unique_ptr<DeviceSimulator> sim;
    std::unique_ptr<Shell> shell;
};

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
