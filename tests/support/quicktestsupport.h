#pragma once

// Helpers for the tests that load the real QML pages offscreen.

#include "applicationsetup.h"
#include "controller.h"
#include "communication/remoteconnectionwatchdog.h"
#include "communication/tcpclient.h"
#include "base/persistency.h"
#include "sessionfixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace testsupport {

// Collects every warning the QML engine reports; a test fails on any.
class QmlWarnings : public QObject
{
public:
    explicit QmlWarnings(QQmlEngine* engine)
    {
        connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& warnings) {
            for (const QQmlError& w : warnings)
                messages.append(w.toString());
        });
    }
    QStringList messages;
    QString text() const { return messages.join(QLatin1Char('\n')); }
};

// What the window shows now, in device pixels where there are more of them
// than device-independent ones.
inline QImage windowPicture(QQuickWindow* window)
{
    QImage picture = window->grabWindow();
    if (picture.isNull()) {
        // The software scene graph grabs only through the item layer, which
        // is drawn at the size asked for (drawn smaller than the window's own
        // size, it leaves parts out).
        const qreal ratio = qMax<qreal>(1.0, window->devicePixelRatio());
        auto result = window->contentItem()->grabToImage(window->size() * ratio);
        if (result)
            (void)QTest::qWaitFor([&] { return !result->image().isNull(); }, WaitMs);
        if (result)
            picture = result->image();
    }
    return picture;
}

// Saves a picture of the window when SORELLAN_SCREENSHOTS names a folder.
inline void saveScreenshot(QQuickWindow* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("SORELLAN_SCREENSHOTS");
    if (folder.isEmpty() || !window)
        return;
    QDir().mkpath(folder);
    (void)QTest::qWaitForWindowExposed(window);
    window->update();
    QTest::qWait(50);
    const QImage picture = windowPicture(window);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (picture.isNull() || !picture.save(file))
        qWarning("screenshot %s could not be saved (%dx%d, exposed %d)", qPrintable(file), picture.width(),
                 picture.height(), int(window->isExposed()));
}

// The same for a widget window, such as a file dialog.
inline void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("SORELLAN_SCREENSHOTS");
    if (folder.isEmpty() || !widget)
        return;
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!widget->grab().save(file))
        qWarning("screenshot %s could not be saved", qPrintable(file));
}

// Searches the visual tree (view delegates have no object parent) and the
// object tree.
inline QQuickItem* findItem(QQuickItem* root, const QString& objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    }
    return root->findChild<QQuickItem*>(objectName);
}

// A property of the item of that name under root, invalid while there is none:
// a QTRY_COMPARE on it waits for the item and its value alike.
// The first item of the visual tree under root (root included, depth first)
// that match takes; with shownOnly, hidden items and what they hold are passed over.
inline QQuickItem* firstItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& match, bool shownOnly = false)
{
    if (!root || (shownOnly && !root->isVisible()))
        return nullptr;
    if (match(root))
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = firstItem(child, match, shownOnly))
            return found;
    }
    return nullptr;
}

// The item of that name in the visual tree under root alone (pop-up contents
// and list delegates are not object children of the items that show them).
inline QQuickItem* visualItem(QQuickItem* root, const QString& objectName, bool shownOnly = false)
{
    return firstItem(root, [&](QQuickItem* at) { return at->objectName() == objectName; }, shownOnly);
}

inline QVariant propertyOf(QQuickItem* root, const QString& objectName, const char* property)
{
    QQuickItem* item = findItem(root, objectName);
    return item ? item->property(property) : QVariant();
}

inline void typeText(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The topmost item under root that takes a left press at the scene point,
// in the order the window offers it (the higher z, then the later child). The
// window's overlay itself passes a press on unless a modal pop-up is open
// (coveringItem tells that).
inline QQuickItem* pressTakerAt(QQuickItem* root, const QPointF& scenePoint)
{
    if (!root || !root->isVisible() || !root->isEnabled())
        return nullptr;
    const bool inside = root->contains(root->mapFromScene(scenePoint));
    if (root->clip() && !inside)
        return nullptr;
    QList<QQuickItem*> children = root->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (QQuickItem* taker = pressTakerAt(*it, scenePoint))
            return taker;
    }
    const bool takes = (root->acceptedMouseButtons() & Qt::LeftButton) && !root->inherits("QQuickOverlay");
    return inside && takes ? root : nullptr;
}

// What would take a press at the item's middle instead of it, or null: a
// modal pop-up, or the topmost item there that takes presses when that is
// neither the item, inside it, nor a child of an item that holds it (a
// button's mouse area beside its label). So a dialog's dimming, in the
// window's overlay or in the page, covers what lies under it.
inline QQuickItem* coveringItem(QQuickWindow* window, QQuickItem* item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QQuickItem* overlay = nullptr;
    const auto top = window->contentItem()->childItems();
    for (QQuickItem* child : top) {
        if (child->inherits("QQuickOverlay"))
            overlay = child;
    }
    if (overlay && overlay->isVisible()) {
        // The overlay's layer (a dialog or a pop-up) that holds the item, if any.
        QQuickItem* own = item;
        while (own && own->parentItem() != overlay)
            own = own->parentItem();
        QList<QQuickItem*> layers = overlay->childItems();
        std::stable_sort(layers.begin(), layers.end(),
                         [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
        for (auto it = layers.crbegin(); it != layers.crend() && *it != own; ++it) {
            QObject* popup = (*it)->parent();
            if ((*it)->isVisible() && popup && popup->property("modal").toBool()
                && popup->property("opened").toBool())
                return *it;
        }
    }
    QQuickItem* taker = pressTakerAt(window->contentItem(), centre);
    if (!taker)
        return nullptr;
    for (QQuickItem* up = taker; up; up = up->parentItem()) {
        if (up == item)
            return nullptr;
    }
    for (QQuickItem* up = item; up; up = up->parentItem()) {
        if (up == taker || up == taker->parentItem())
            return nullptr;
    }
    return taker;
}

// Why the item cannot take a click now, or an empty text when it can: it is
// shown, enabled, its middle lies in the window and inside every clipping
// item above it (a page still sliding into a swipe view lies outside), and
// nothing covers it there (coveringItem).
inline QString whyNotClickable(QWindow* window, QQuickItem* item)
{
    if (!item)
        return QStringLiteral("is not there");
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return QStringLiteral("is not shown");
    // A MouseArea's own "enabled" hides the item's.
    if (!item->isEnabled() || !item->property("enabled").toBool())
        return QStringLiteral("is disabled");
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(QPointF(0, 0), QSizeF(window->size())).contains(centre))
        return QStringLiteral("lies outside the window");
    for (QQuickItem* above = item->parentItem(); above; above = above->parentItem()) {
        if (above->clip() && !above->contains(above->mapFromScene(centre)))
            return QStringLiteral("lies outside \"%1\", which clips it").arg(above->objectName());
    }
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (QQuickItem* cover = quick ? coveringItem(quick, item) : nullptr) {
        QQuickItem* named = cover;
        while (named->parentItem() && named->objectName().isEmpty())
            named = named->parentItem();
        return QStringLiteral("is covered by \"%1\" (%2)")
            .arg(named->objectName(), QString::fromLatin1(cover->metaObject()->className()));
    }
    return QString();
}

// Lets the window draw a frame; false when none was drawn within half a
// second. A layout is settled once a frame has been drawn after it (the
// polish runs before each frame); an animation has ticked once the timers had
// their turn as well.
inline bool passFrame(QWindow* window)
{
    bool drawn = true;
    if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
        QSignalSpy swapped(quick, &QQuickWindow::frameSwapped);
        quick->update();
        drawn = swapped.wait(500);
    }
    QTest::qWait(20);
    return drawn;
}

// Clicks the middle of the item that find() returns once it can take the click
// (whyNotClickable) and has stopped moving. find() runs again at every step, so
// a delegate rebuilt on the way is found anew. When it never gets there within
// timeoutMs nothing is clicked and the reason comes back.
inline QString clickWhenReady(QWindow* window, const std::function<QQuickItem*()>& find, int timeoutMs)
{
    auto centre = [](QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
    auto nextFrame = [window] { (void)passFrame(window); };
    QString reason = QStringLiteral("is not there");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QQuickItem* target = find();
        reason = whyNotClickable(window, target);
        if (!reason.isEmpty()) {
            QTest::qWait(10);
            continue;
        }
        const QPointF before = centre(target);
        nextFrame();
        QQuickItem* again = find();
        reason = whyNotClickable(window, again);
        if (!reason.isEmpty())
            continue;
        if (again != target || centre(again) != before) {
            reason = QStringLiteral("kept moving");
            continue;
        }
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(again).toPoint());
        return QString();
    }
    return reason;
}

// Clicks as above within the long bound; otherwise fails the test here, naming
// the item and why, and returns false.
inline bool clickItem(QWindow* window, const std::function<QQuickItem*()>& find, const QString& what)
{
    const QString reason = clickWhenReady(window, find, WaitMs);
    if (reason.isEmpty())
        return true;
    QTest::qFail(qPrintable(QStringLiteral("clickItem: %1 %2; not clicked").arg(what, reason)), __FILE__, __LINE__);
    return false;
}

// The same for an item already found. It is held weakly: one deleted on the way
// (a delegate rebuilt, a page replaced) fails the test instead of being touched.
inline bool clickItem(QWindow* window, QQuickItem* item)
{
    const QPointer<QQuickItem> target(item);
    const QString what = item ? QLatin1Char('"') + item->objectName() + QLatin1Char('"') : QStringLiteral("a null item");
    return clickItem(window, [&target] { return target.data(); }, what);
}

// The menu of a screen opens on a click on its button and closes on a click
// beside it: the window takes the person's clicks.
inline bool menuOpens(QWindow* window, QQuickItem* screen)
{
    QQuickItem* button = findItem(screen, QStringLiteral("menuButton"));
    QQuickItem* menu = findItem(screen, QStringLiteral("cvMenuBar"));
    if (!button || !menu)
        return false;
    clickItem(window, button);
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, WaitMs))
        return false;
    clickItem(window, findItem(menu, QStringLiteral("menuDimLayer")));
    return QTest::qWaitFor([menu] { return !menu->isVisible(); }, WaitMs);
}

// Fires a QML Timer now, as if its interval had passed; false when it is not
// running. Tests drive the timers they would otherwise wait for.
inline bool fireTimer(QObject* timer)
{
    if (!timer || !timer->property("running").toBool())
        return false;
    if (!timer->property("repeat").toBool())
        QMetaObject::invokeMethod(timer, "stop");
    QMetaObject::invokeMethod(timer, "triggered");
    return true;
}

// Presses the middle of an item until its press and hold starts the repeat
// timer under it, plays ticks of that timer and lets go. False when the hold
// started no timer.
inline bool holdAndTick(QWindow* window, QQuickItem* item, int ticks)
{
    QObject* repeat = item ? item->findChild<QObject*>(QStringLiteral("repeatTimer")) : nullptr;
    if (!repeat)
        return false;
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, centre);
    const bool held = QTest::qWaitFor([repeat] { return repeat->property("running").toBool(); }, WaitMs);
    // From here the test ticks it.
    const int interval = repeat->property("interval").toInt();
    if (held)
        repeat->setProperty("interval", 24 * 3600 * 1000);
    for (int i = 0; held && i < ticks; ++i)
        fireTimer(repeat);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centre);
    repeat->setProperty("interval", interval);
    return held && !repeat->property("running").toBool();
}

// A dialog's close timer (its minimum time or a closeAfter...), fired now if it
// runs with that interval.
inline bool fireCloseTimer(QQuickItem* dialog, int interval)
{
    QObject* timer = dialog ? dialog->findChild<QObject*>(QStringLiteral("dialogCloseTimer")) : nullptr;
    return timer && timer->property("interval").toInt() == interval && fireTimer(timer);
}

// Waits until the dialog is hidden. Once the dialog only waits out a timer to
// close (the rest of its minimum time after a close, a closeAfter...), that
// time is played at once: the test keeps the rule, not the seconds.
inline bool waitDialogClosed(QQuickItem* item, int timeoutMs = WaitMs)
{
    const QPointer<QQuickItem> dialog(item);
    return QTest::qWaitFor([&] {
        if (!dialog || !dialog->isVisible())
            return true;
        if (dialog->property("closeOnTimerExpire").toBool())
            fireTimer(dialog->findChild<QObject*>(QStringLiteral("dialogCloseTimer")));
        return !dialog->isVisible();
    }, timeoutMs);
}

// The file dialog on screen, or null. The application's file dialogs are
// the widget dialog here: the offscreen platform has no native one.
inline QFileDialog* fileDialogOnScreen()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The folder a file dialog's file list shows.
inline QString listedFolder(QFileDialog* dialog)
{
    auto* view = dialog ? dialog->findChild<QListView*>(QStringLiteral("listView")) : nullptr;
    auto* files = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
    return files ? files->filePath(view->rootIndex()) : QString();
}

// Clicks a file dialog's Cancel button; false when it has none.
inline bool cancelFileDialog(QFileDialog* dialog)
{
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
    QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
    if (!cancel || !cancel->isVisible())
        return false;
    QTest::mouseClick(cancel, Qt::LeftButton);
    return true;
}

// The message box on screen (a question of a widget dialog), or null.
inline QMessageBox* messageBoxOnScreen()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

// What the offscreen platform says when a widget dialog shows, or a made
// window gets its smallest size.
inline const QString OffscreenDialogWarning = QStringLiteral("This plugin does not support propagateSizeHints()");

// Types path into a file dialog's name field and clicks its Open (or Save)
// button, as a person does; false when the dialog has neither. The offscreen
// platform's words about the name field's completion list are dropped.
inline bool chooseInFileDialog(QFileDialog* dialog, const QString& path)
{
    const auto forgetCompletion = qScopeGuard([] {
        QtWarnings::forget(QStringLiteral("This plugin does not support raise()"));
        QtWarnings::forget(QStringLiteral("This plugin does not support grabbing the keyboard"));
        QtWarnings::forget(OffscreenDialogWarning);
    });
    auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
    QPushButton* accept = buttons ? buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave
                                                        ? QDialogButtonBox::Save
                                                        : QDialogButtonBox::Open)
                                  : nullptr;
    if (!name || !accept || !name->isVisible())
        return false;
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, path);
    if (!QTest::qWaitFor([accept] { return accept->isEnabled(); }, WaitMs))
        return false;
    QTest::mouseClick(accept, Qt::LeftButton);
    return true;
}

// The folder the file dialog that a click just opened lists, once it lists
// expected (or when the wait ends); the dialog is then photographed and
// cancelled, and closed in any case, so no later case finds it open.
inline QString folderOfOpenedFileDialog(const QString& expected, const QString& shotName)
{
    QString listed;
    QFileDialog* chooser = nullptr;
    if (QTest::qWaitFor([&] { return (chooser = fileDialogOnScreen()) != nullptr; }, WaitMs)) {
        (void)QTest::qWaitFor([&] { return (listed = listedFolder(chooser)) == expected; }, WaitMs);
        saveScreenshot(chooser, shotName);
        if (!cancelFileDialog(chooser))
            listed = QStringLiteral("(no Cancel button)");
        (void)QTest::qWaitFor([] { return !fileDialogOnScreen(); }, WaitMs);
    }
    if (QFileDialog* open = fileDialogOnScreen())
        open->reject();
    QtWarnings::forget(OffscreenDialogWarning);
    return listed;
}

// The main window as main() builds it, in a view of the pages' layout size
// (or, with designWindow false, of the size it opens at on the screen).
struct Shell
{
    explicit Shell(bool designWindow = true)
    {
        ApplicationSetup::initResources();
        ApplicationSetup::prepareUserPath();
        view = std::make_unique<QQuickView>();
        warnings = std::make_unique<QmlWarnings>(view->engine());
        ApplicationSetup::setupEngine(*view, settings);
        ApplicationSetup::loadMainWindow(*view);
        // The smallest size, given to the window made before it shows.
        QtWarnings::forget(OffscreenDialogWarning);
        setWaitMinimum(TestWaitMinimumMs);
        // The simulated processor answers from this thread, so not while a
        // page is being built (seconds on a busy machine): the keep-alive
        // gives it the long bound.
        RemoteConnectionWatchDog::instance()->setPollInterval(WaitMs);
        // The pages' layout as drawn, unscaled; SORELLAN_WINDOW_SIZE (e.g.
        // "1024x768", "1280x800") sets another size, the smallest window at least.
        QSize size = ApplicationSetup::openingWindowSize(QSize(), ApplicationSetup::layoutSize(view->rootContext()));
        const QStringList wh = qEnvironmentVariable("SORELLAN_WINDOW_SIZE").split(QLatin1Char('x'));
        const QSize smallest = ApplicationSetup::minimumWindowSize(QSize());
        if (wh.size() == 2 && wh[0].toInt() >= smallest.width() && wh[1].toInt() >= smallest.height())
            size = QSize(wh[0].toInt(), wh[1].toInt());
        if (designWindow)
            view->resize(size);
        view->show();
    }
    // "Please wait..." stays up at least this long in tests; the application's
    // own minimum is kept in appWaitMinimumMs.
    static constexpr int TestWaitMinimumMs = 100;
    int appWaitMinimumMs = 0;
    void setWaitMinimum(int ms)
    {
        QQuickItem* wait = item(QStringLiteral("bgLoading"));
        if (!wait)
            return;
        if (appWaitMinimumMs == 0)
            appWaitMinimumMs = wait->property("minimumTimer").toInt();
        wait->setProperty("minimumTimer", ms);
    }
    ~Shell()
    {
        view.reset();
    }
    QQuickItem* root() const { return view->rootObject(); }
    QQuickItem* item(const QString& objectName) const { return findItem(root(), objectName); }
    QVariant call(const char* function, const QVariantList& args = {}) const
    {
        QVariant result;
        QGenericArgument a[4];
        QList<QVariant> copies = args;
        for (int i = 0; i < copies.size() && i < 4; ++i)
            a[i] = Q_ARG(QVariant, copies[i]);
        QMetaObject::invokeMethod(root(), function, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2], a[3]);
        return result;
    }
    int screenId() const { return item(QStringLiteral("cvViewLoader"))->property("screenId").toInt(); }

    // The page the loader holds now, if it has that object name (a replaced page
    // may linger until it is deleted).
    QQuickItem* currentPage(const QString& objectName) const
    {
        auto* page = item(QStringLiteral("cvViewLoader"))->property("item").value<QQuickItem*>();
        return page && page->objectName() == objectName ? page : nullptr;
    }

    // Logs in to the processor at address as the discovery page does and enters
    // with the role.
    bool enter(int role, const QString& address)
    {
        QtWarnings::install();
        Controller* ctrl = Controller::instance();
        QSignalSpy authenticated(TCPClient::instance(), &TCPClient::authenticated);
        ctrl->connect(QStringLiteral("Sorellan24"), address, QString());
        if (!authenticated.wait(WaitMs))
            return false;
        QSignalSpy master(ctrl, &Controller::masterPasswordChanged);
        ctrl->readDeviceDetails();
        if (!master.wait(WaitMs))
            return false;
        call("deviceConnected", {true, role});
        return true;
    }

    // Back to discovery with the connection ended; false after any Qt warning
    // since the first connect.
    // The discovery page's notice (a lost connection's), once it shows.
    QQuickItem* discoveryNotice() const
    {
        QQuickItem* page = currentPage(QStringLiteral("page_1"));
        QQuickItem* notice = page ? findItem(page, QStringLiteral("notificationDialog")) : nullptr;
        return notice && notice->isVisible() ? notice : nullptr;
    }

    bool leave()
    {
        call("viewTransition", {1});
        call("deviceConnected", {false, 0});
        const bool closed = sessionClosed();
        return QtWarnings::none() && closed;
    }

    // The wait dialog takes every click until it goes.
    bool waitForIdle(int timeoutMs = WaitMs) const
    {
        QQuickItem* wait = item(QStringLiteral("bgLoading"));
        return QTest::qWaitFor([wait] { return !wait->isVisible(); }, timeoutMs);
    }

    Persistency settings;
    std::unique_ptr<QQuickView> view;
    std::unique_ptr<QmlWarnings> warnings;
};

} // namespace testsupport
