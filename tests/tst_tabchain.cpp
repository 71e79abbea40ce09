#include "pagetest.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QStyleHints>
#include <QtTest>

using namespace testsupport;

namespace {

QRectF sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QString describe(QQuickItem* item)
{
    if (!item)
        return QStringLiteral("nothing");
    QString name = item->objectName();
    for (QQuickItem* above = item->parentItem(); name.isEmpty() && above; above = above->parentItem())
        name = above->objectName().isEmpty() ? QString() : QStringLiteral("in ") + above->objectName();
    const QRectF r = sceneRect(item);
    return QStringLiteral("%1 \"%2\" at (%3,%4 %5x%6)")
        .arg(QString::fromLatin1(item->metaObject()->className()), name)
        .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Why a Tab stop is no visible control, or empty: shown, enabled, its middle
// in the window and inside every item that clips it, and inside within when
// one is given (a dialog over the page).
QString whyNoStop(QQuickWindow* window, QQuickItem* item, QQuickItem* within)
{
    if (!item->isEnabled())
        return QStringLiteral("is disabled");
    QString reason = whyNotClickable(window, item);
    if (!reason.isEmpty())
        return reason;
    if (within && !within->isAncestorOf(item))
        return QStringLiteral("lies outside \"%1\", which is in front").arg(within->objectName());
    return QString();
}

// Whether the item shows that it has the focus: it has the active focus, and
// what the window shows on it and a few pixels around differs from the same
// moment without the focus (a frame, a cursor, a selection, another colour).
bool showsFocus(QQuickItem* item, const QImage& before, const QImage& after)
{
    if (!item->hasActiveFocus() || before.size() != after.size())
        return false;
    const qreal ratio = after.width() / qMax<qreal>(1, item->window()->width());
    const QRect area = QRectF(sceneRect(item).adjusted(-3, -3, 3, 3).topLeft() * ratio,
                              sceneRect(item).adjusted(-3, -3, 3, 3).size() * ratio)
                           .toAlignedRect()
                           .intersected(after.rect());
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y))
                ++changed;
        }
    }
    // A cursor's height at the least.
    return changed >= 8;
}

// Whether b comes after a as a person reads: on a lower row, or further
// right on the same row (a table row is read across).
bool readsAfter(const QRectF& a, const QRectF& b)
{
    const qreal rowTolerance = qMin(a.height(), b.height()) / 2;
    if (qAbs(a.center().y() - b.center().y()) < rowTolerance)
        return b.center().x() > a.center().x();
    return b.center().y() > a.center().y();
}

constexpr int MaxStops = 400;

// Whether a loader under item is still loading (a table built asynchronously).
bool loading(QQuickItem* item)
{
    if (item->inherits("QQuickLoader") && item->property("status").toInt() == 2)
        return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(), [](QQuickItem* child) { return loading(child); });
}

// The first swipe view under root: the pages inside a page.
QQuickItem* innerPages(QQuickItem* root)
{
    return firstItem(root, [](QQuickItem* at) { return at->inherits("QQuickSwipeView"); });
}

// The text fields a person can type in under item, in view.
void typableFields(QQuickWindow* window, QQuickItem* item, QList<QQuickItem*>* fields)
{
    if (!item->isVisible())
        return;
    if (item->inherits("QQuickTextInput") && !item->property("readOnly").toBool() && item->isEnabled()
        && whyNotClickable(window, item).isEmpty())
        fields->append(item);
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        typableFields(window, child, fields);
}

} // namespace

// Every page of the registry and every dialog with fields walks by Tab and
// Backtab in the order it reads, each stop a visible control that shows its
// focus.
class TestTabChain : public PageTest
{
    Q_OBJECT
private:
    QQuickWindow* window() const { return shell->view.get(); }

    // The pages of the registry: id and file.
    QList<QPair<int, QString>> registry() const
    {
        QQmlComponent component(shell->view->engine());
        component.setData("import QtQuick 2.12\nimport Sorellan24.sceeenid 1.0\n"
                          "QtObject { property var pages: ScreenIds.pages }",
                          QUrl(QStringLiteral("qrc:/tabchain/Registry.qml")));
        std::unique_ptr<QObject> object(component.create());
        QList<QPair<int, QString>> pages;
        if (!object) {
            qWarning("%s", qPrintable(component.errorString()));
            return pages;
        }
        const QVariantList list = object->property("pages").toList();
        for (const QVariant& entry : list) {
            const QVariantMap page = entry.toMap();
            pages.append({ page.value("id").toInt(), page.value("file").toString() });
        }
        return pages;
    }

    // Waits until the stop is a visible control at rest: nothing against it
    // (whyNoStop), and in the same place after a frame drawn (a column may
    // move a field a polish after it shows). Otherwise, after the long bound,
    // why it is no stop.
    QString restingStop(QQuickItem* item, QQuickItem* within)
    {
        const QPointer<QQuickItem> stop(item);
        QString why;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < WaitMs) {
            if (!stop)
                return QStringLiteral("was deleted");
            why = whyNoStop(window(), stop, within);
            if (!why.isEmpty()) {
                QTest::qWait(10);
                continue;
            }
            const QRectF before = sceneRect(stop);
            if (!passFrame(window())) {
                why = QStringLiteral("is in a window that draws no frame");
                continue;
            }
            if (!stop)
                return QStringLiteral("was deleted");
            why = whyNoStop(window(), stop, within);
            if (why.isEmpty() && sceneRect(stop) == before)
                return QString();
            if (why.isEmpty())
                why = QStringLiteral("kept moving");
        }
        return why;
    }

    // Walks Tab from first (by default the window's first stop) round to it
    // again, checking each stop, then Backtab the same stops back; the stops
    // in the order walked. Within: the dialog in front, which holds every stop.
    QList<QQuickItem*> walk(QQuickItem* within = nullptr, QQuickItem* first = nullptr)
    {
        QList<QQuickItem*> stops;
        // Checks the stop the focus reached; false (and the case failed) when it is wrong.
        auto arrived = [&](QQuickItem* stop) {
            const QString why = restingStop(stop, within);
            if (!why.isEmpty()) {
                QTest::qFail(qPrintable(QStringLiteral("Tab stop %1 %2").arg(describe(stop), why)), __FILE__, __LINE__);
                return false;
            }
            // The same moment without the focus (a stop may have scrolled its
            // list, so the picture before the key is no measure).
            const QImage after = windowPicture(window());
            stop->setFocus(false);
            const QImage without = windowPicture(window());
            stop->forceActiveFocus(Qt::TabFocusReason);
            if (!showsFocus(stop, without, after)) {
                QTest::qFail(qPrintable(QStringLiteral("Tab stop %1 does not show its focus").arg(describe(stop))),
                             __FILE__, __LINE__);
                return false;
            }
            if (!stops.isEmpty() && !readsAfter(sceneRect(stops.last()), sceneRect(stop))) {
                QTest::qFail(qPrintable(QStringLiteral("Tab stop %1 comes after %2 against the reading order")
                                            .arg(describe(stop), describe(stops.last()))), __FILE__, __LINE__);
                return false;
            }
            stops.append(stop);
            return true;
        };
        if (!first) {
            first = window()->contentItem()->nextItemInFocusChain(true);
            if (first == window()->contentItem() || (first && !first->activeFocusOnTab()))
                first = nullptr;
        }
        if (first) {
            first->forceActiveFocus(Qt::TabFocusReason);
            if (!QTest::qWaitFor([first] { return first->hasActiveFocus(); }, WaitMs) || !arrived(first))
                return stops;
        }
        for (int n = 0; first && n <= MaxStops; ++n) {
            QTest::keyClick(window(), Qt::Key_Tab);
            QQuickItem* stop = window()->activeFocusItem();
            if (stop == first)
                break;
            if (!stop || !stop->activeFocusOnTab()) {
                QTest::qFail(qPrintable(QStringLiteral("Tab after %1 reached %2, no stop (the chain names %3)")
                                            .arg(describe(stops.last()), describe(stop),
                                                 describe(stops.last()->nextItemInFocusChain(true)))), __FILE__, __LINE__);
                return stops;
            }
            if (stops.contains(stop)) {
                QTest::qFail(qPrintable(QStringLiteral("Tab went round to %1, not to the first stop %2")
                                            .arg(describe(stop), describe(first))), __FILE__, __LINE__);
                return stops;
            }
            if (n == MaxStops) {
                QTest::qFail("Tab never came round to the first stop", __FILE__, __LINE__);
                return stops;
            }
            if (!arrived(stop))
                return stops;
        }
        // Every field a person can type in is a stop.
        QList<QQuickItem*> fields;
        typableFields(window(), within ? within : window()->contentItem(), &fields);
        for (QQuickItem* field : qAsConst(fields)) {
            if (!stops.contains(field)) {
                QTest::qFail(qPrintable(QStringLiteral("Tab never reaches %1").arg(describe(field))), __FILE__, __LINE__);
                return stops;
            }
        }
        // Backtab: the same stops, round to the last and back to the first.
        for (int i = stops.size() - 1; i >= 0; --i) {
            QTest::keyClick(window(), Qt::Key_Backtab);
            QQuickItem* stop = window()->activeFocusItem();
            if (stop != stops.at(i)) {
                QTest::qFail(qPrintable(QStringLiteral("Backtab reached %1, not %2")
                                            .arg(describe(stop), describe(stops.at(i)))), __FILE__, __LINE__);
                return stops;
            }
        }
        return stops;
    }

    // Opens a page of the registry and waits until it rests.
    bool openPage(int id)
    {
        shell->call("viewTransition", { id });
        QQuickItem* page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = shell->currentPage(QStringLiteral("page_%1").arg(id))) != nullptr; },
                             WaitMs))
            return false;
        // Every value the page asked for has come (its rows with it), and
        // what it builds asynchronously is built.
        return shell->waitForIdle() && sessionRoundTrip() && shell->waitForIdle()
               && QTest::qWaitFor([page] { return !loading(page); }, WaitMs);
    }

private slots:
    void initTestCase()
    {
        // The cursor shows all the time: a picture never catches it blinking off.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        startPageTest();
        QVERIFY(shell->enter(2, DeviceAddress));
        QTRY_COMPARE(shell->screenId(), 2);
        QVERIFY(shell->waitForIdle());
    }

    void cleanupTestCase()
    {
        // The wizard comes with the calibration pages; its missing file is expected here.
        shell->warnings->messages = shell->warnings->messages.filter(QRegularExpression("^((?!AutoEqStart).)*$"));
        leaveAndCheck();
    }

    void cleanup()
    {
        shell->warnings->messages = shell->warnings->messages.filter(QRegularExpression("^((?!AutoEqStart).)*$"));
        QVERIFY2(shell->warnings->messages.isEmpty(), qPrintable(shell->warnings->text()));
    }

    void everyPageWalksInReadingOrder_data()
    {
        QTest::addColumn<int>("id");
        const auto pages = registry();
        QVERIFY(!pages.isEmpty());
        for (const auto& page : pages) {
            // The discovery page ends the session: its own case below.
            if (page.first != 1)
                QTest::newRow(qPrintable(page.second)) << page.first;
        }
    }
    // Shows the inner page at index of a page of pages, as a click on its
    // dot does, and waits until it rests in its view with what it asked for.
    bool showInnerPage(QQuickItem* page, QQuickItem* swipe, int index)
    {
        const QRegularExpression dot(QStringLiteral("Dot_?%1$").arg(index));
        const auto isDot = [&](QQuickItem* at) { return dot.match(at->objectName()).hasMatch(); };
        if (!clickItem(window(), [&] { return firstItem(page, isDot); }, QStringLiteral("the dot of page %1").arg(index)))
            return false;
        auto current = [swipe] { return swipe->property("currentItem").value<QQuickItem*>(); };
        auto offset = [&] { return current()->mapToScene(QPointF()) - swipe->mapToScene(QPointF()); };
        const bool rests = QTest::qWaitFor(
            [&] {
                if (swipe->property("currentIndex").toInt() != index || !current() || !offset().isNull())
                    return false;
                return passFrame(window()) && offset().isNull();
            },
            WaitMs);
        if (!rests) {
            QTest::qFail(qPrintable(QStringLiteral("page %1 of %2 never came to rest in its view")
                                        .arg(index).arg(swipe->objectName())), __FILE__, __LINE__);
            return false;
        }
        return shell->waitForIdle() && sessionRoundTrip() && shell->waitForIdle()
               && QTest::qWaitFor([page] { return !loading(page); }, WaitMs);
    }

    // The page and each page inside it (a swipe view's).
    void everyPageWalksInReadingOrder()
    {
        QFETCH(int, id);
        QVERIFY(openPage(id));
        QList<QQuickItem*> stops = walk();
        if (QTest::currentTestFailed())
            return;
        qInfo("%d stops", int(stops.size()));
        QQuickItem* page = shell->currentPage(QStringLiteral("page_%1").arg(id));
        QQuickItem* swipe = innerPages(page);
        for (int index = 1; swipe && index < swipe->property("count").toInt(); ++index) {
            QVERIFY(showInnerPage(page, swipe, index));
            stops = walk();
            if (QTest::currentTestFailed())
                return;
            qInfo("page %d: %d stops", index, int(stops.size()));
        }
    }

    // A dialog with fields keeps Tab to its own stops while it is in front.
    void dialogsKeepTabToThemselves_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("store/recall rename") << 3 << QStringList{ "deviceRow_1", "renameDeviceButton" }
                                             << "presetDialog" << "dialogBox" << "dialogTextField";
        QTest::newRow("scene store") << 5 << QStringList{ "storeSceneButton" } << "sceneListDialog"
                                     << "sceneListDialog" << "sceneNameField_1";
    }
    void dialogsKeepTabToThemselves()
    {
        QFETCH(int, id);
        QFETCH(QStringList, clicks);
        QFETCH(QString, dialogName);
        QFETCH(QString, boxName);
        QFETCH(QString, firstName);
        QVERIFY(openPage(id));
        QQuickItem* page = shell->currentPage(QStringLiteral("page_%1").arg(id));
        QQuickItem* dialog = findItem(page, dialogName);
        QVERIFY(dialog);
        // The page's own wait (for the profile names) goes first.
        QVERIFY(waitDialogClosed(dialog));
        for (const QString& name : clicks)
            QVERIFY(clickItem(window(), [&] { return findItem(page, name); }, name));
        QTRY_VERIFY(dialog->isVisible());
        QQuickItem* first = findItem(dialog, firstName);
        QTRY_VERIFY(first && first->isVisible());
        walk(boxName == dialogName ? dialog : findItem(dialog, boxName), first);
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    }

    // The discovery page, once the session has ended, and its address dialog.
    void discoveryPageAndAddressDialog()
    {
        QVERIFY(shell->leave());
        QQuickItem* page = nullptr;
        QTRY_VERIFY((page = shell->currentPage(QStringLiteral("page_1"))) != nullptr);
        walk();
        QQuickItem* dialog = findItem(page, QStringLiteral("manualEntryDialog"));
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->isVisible());
        QQuickItem* field = findItem(dialog, QStringLiteral("dialogTextField"));
        QTRY_VERIFY2(field->hasActiveFocus(), qPrintable(describe(window()->activeFocusItem())));
        walk(findItem(dialog, QStringLiteral("dialogBox")), field);
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
    }
};

QTEST_MAIN(TestTabChain)
#include "tst_tabchain.moc"
