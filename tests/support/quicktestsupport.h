#pragma once

// Helpers for the tests that load the real QML pages offscreen.

#include "applicationsetup.h"
#include "controller.h"
#include "communication/tcpclient.h"
#include "base/persistency.h"
#include "sessionfixture.h"

#include <QDir>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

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
    QImage picture = window->grabWindow();
    if (picture.isNull()) {
        // The software scene graph grabs only through the item layer.
        auto result = window->contentItem()->grabToImage();
        if (result)
            (void)QTest::qWaitFor([&] { return !result->image().isNull(); }, 2000);
        if (result)
            picture = result->image();
    }
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (picture.isNull() || !picture.save(file))
        qWarning("screenshot %s could not be saved (%dx%d, exposed %d)", qPrintable(file), picture.width(),
                 picture.height(), int(window->isExposed()));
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

inline void typeText(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

inline void clickItem(QWindow* window, QQuickItem* item)
{
    // Let a pending layout settle first, so the click lands where the item is drawn.
    (void)QTest::qWaitFor([item] { return item->isVisible() && item->width() > 0 && item->height() > 0; }, 2000);
    QTest::qWait(30);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// The main window as main() builds it, in a view of the design size.
struct Shell
{
    Shell()
    {
        ApplicationSetup::initResources();
        ApplicationSetup::prepareUserPath();
        view = std::make_unique<QQuickView>();
        warnings = std::make_unique<QmlWarnings>(view->engine());
        ApplicationSetup::setupEngine(*view, settings);
        ApplicationSetup::loadMainWindow(*view);
        setWaitMinimum(TestWaitMinimumMs);
        // SORELLAN_WINDOW_SIZE (e.g. "1280x800") widens the window for pictures.
        QSize size(1024, 768);
        const QStringList wh = qEnvironmentVariable("SORELLAN_WINDOW_SIZE").split(QLatin1Char('x'));
        if (wh.size() == 2 && wh[0].toInt() >= 1024 && wh[1].toInt() >= 768)
            size = QSize(wh[0].toInt(), wh[1].toInt());
        view->resize(size);
        view->show();
    }
    // "Please wait..." stays up at least this long in tests; the application's
    // own minimum is kept in appWaitMinimumMs.
    static constexpr int TestWaitMinimumMs = 1000;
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
        if (!authenticated.wait(3000))
            return false;
        QSignalSpy master(ctrl, &Controller::masterPasswordChanged);
        ctrl->readDeviceDetails();
        if (!master.wait(3000))
            return false;
        call("deviceConnected", {true, role});
        return true;
    }

    // Back to discovery with the connection ended; false after any Qt warning
    // since the first connect.
    bool leave()
    {
        call("viewTransition", {1});
        call("deviceConnected", {false, 0});
        const bool closed = QTest::qWaitFor([] { return !TCPClient::instance()->isConnected(); }, 5000);
        return QtWarnings::none() && closed;
    }

    // The wait dialog takes every click until it goes.
    bool waitForIdle(int timeoutMs = 6000) const
    {
        QQuickItem* wait = item(QStringLiteral("bgLoading"));
        return QTest::qWaitFor([wait] { return !wait->isVisible(); }, timeoutMs);
    }

    Persistency settings;
    std::unique_ptr<QQuickView> view;
    std::unique_ptr<QmlWarnings> warnings;
};

} // namespace testsupport
