#include "applicationsetup.h"

#include "fwupdate/applicationupdater.h"
#include "communication/clientconnectionwatchdog.h"
#include "model/connectedcontroller.h"
#include "base/constants.h"
#include "controller.h"
#include "fwupdate/dcfirmwareupdater.h"
#include "model/desktopcontrollerlistmodel.h"
#include "model/presetinfilesystemmodel.h"
#include "fwupdate/firmwareupdater.h"
#include "base/persistency.h"
#include "qmlregistration.h"
#include "communication/remoteconnectionwatchdog.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QStandardPaths>
#include <QtQml>

// Q_INIT_RESOURCE must stand outside any namespace.
static void initBundles()
{
    Q_INIT_RESOURCE(qml);
    Q_INIT_RESOURCE(imageresources);
}

namespace {
// Lives for the whole process, like the Controller.
DesktopControllerListModel* s_desktopController = nullptr;
}

QString USER_PATH;
QString LOG_PATH;
QString strLogPath;

namespace ApplicationSetup {

void prepareDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

void chooseSceneGraph()
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        return;
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE"))
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    qInfo().noquote() << QStringLiteral("No display: the window is drawn off screen (platform %1) and is not shown.")
                             .arg(platform);
}

QString applicationKey()
{
    return QStringLiteral("com.ostrel.sorellan24");
}

void prepareUserPath()
{
    USER_PATH = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    LOG_PATH = USER_PATH + QStringLiteral("/LOG");
    strLogPath = LOG_PATH;
    QDir().mkpath(USER_PATH);
    QDir().mkpath(LOG_PATH);
    PresetInFileSystemModel::setUserPath(USER_PATH);
    qDebug() << "USER_PATH - " << USER_PATH;
    qDebug() << "LOG_PATH - " << LOG_PATH;
    qInfo() << "Sorellan started";
}

void initResources()
{
    initBundles();
}

DesktopControllerListModel* setupEngine(QQuickView& view, Persistency& settings)
{
    QQmlContext* context = view.rootContext();
    Controller* ctrl = Controller::instance();
    if (!s_desktopController) {
        s_desktopController = new DesktopControllerListModel();
        QObject::connect(ctrl, &Controller::sessionEnded, s_desktopController,
                         &DesktopControllerListModel::processorDisconnected);
        QObject::connect(ctrl, &Controller::nodeAddressChanged, s_desktopController,
                         &DesktopControllerListModel::setProcessorNodeAddress);
        s_desktopController->setProcessorNodeAddress(ctrl->nodeAddress());
    }
    DesktopControllerListModel* desktopController = s_desktopController;

    context->setContextProperty(QStringLiteral("ctrl"), ctrl);
    context->setContextProperty(QStringLiteral("clipboard"), ctrl->clipboard());
    context->setContextProperty(QStringLiteral("sceneNameModel"), ctrl->sceneNames());
    context->setContextProperty(QStringLiteral("presetNameModel"), ctrl->presetNames());
    context->setContextProperty(QStringLiteral("sceneMove"), ctrl->sceneMove());
    context->setContextProperty(QStringLiteral("desktopController"), desktopController);
    context->setContextProperty(QStringLiteral("connectedController"), desktopController->connectedController());

    registerQmlTypes();

    context->setContextProperty(QStringLiteral("deviceBackup"), ctrl->deviceBackup());
    context->setContextProperty(QStringLiteral("remoteConnectionWatchdog"), RemoteConnectionWatchDog::instance());
    context->setContextProperty(QStringLiteral("clientConnectionWatchdog"), ClientConnectionWatchDog::instance());
    context->setContextProperty(QStringLiteral("applicationUpdater"), ApplicationUpdater::instance());
    context->setContextProperty(QStringLiteral("firmwareUpdater"), FirmwareUpdater::instance());
    context->setContextProperty(QStringLiteral("dcfirmwareUpdater"), DCFirmwareUpdater::instance());

    const struct
    {
        const char* url;
        const char* uri;
        const char* name;
    } singletons[] = {
        {"qrc:/qml/common/ScreenIDs.qml", "Sorellan24.sceeenid", "ScreenIds"},
        {"qrc:/qml/common/AppState.qml", "Sorellan24.appstate", "AppState"},
        {"qrc:/qml/common/RoleType.qml", "Sorellan24.roletype", "RoleType"},
    };
    for (const auto& s : singletons) {
        const QUrl url(QString::fromLatin1(s.url));
        if (url.isRelative()) {
            qWarning() << "qmlRegisterSingletonType requires absolute URLs.";
            continue;
        }
        qmlRegisterSingletonType(url, s.uri, 1, 0, s.name);
    }

    context->setContextProperty(QStringLiteral("Persistency"), &settings);
    if (!settings.contains(CHECK_APP_UPDATES_ONSTART))
        settings.setValue(CHECK_APP_UPDATES_ONSTART, true);
    if (!settings.contains(CHECK_FW_UPDATES_ONSTART))
        settings.setValue(CHECK_FW_UPDATES_ONSTART, true);

    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpiX = screen ? screen->physicalDotsPerInchX() : 96.0;
    const double dpiY = screen ? screen->physicalDotsPerInchY() : 96.0;
    context->setContextProperty(QStringLiteral("appVersion"), CURRENT_APP_VERSION);
    // Where the local file dialogs open, as the backup dialogs do; a dialog
    // given a missing folder opens in the working directory instead.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    context->setContextProperty(QStringLiteral("documentsFolder"), QUrl::fromLocalFile(documents));
    context->setContextProperty(QStringLiteral("screenDpiX"), dpiX / 96.0);
    context->setContextProperty(QStringLiteral("screenDpiY"), dpiY / 96.0);
    return desktopController;
}

void setApplicationNames()
{
    QCoreApplication::setOrganizationName(SETTINGS_ORGANISATION);
    QCoreApplication::setOrganizationDomain(QStringLiteral("ostrel.com"));
    QCoreApplication::setApplicationName(QStringLiteral(" Velmor Sorellan"));
}

QSize designSize()
{
    return QSize(1024, 768);
}

qreal contentScale(const QSizeF& window)
{
    const QSize design = designSize();
    if (window.width() <= 0 || window.height() <= 0)
        return 1.0;
    return qMin<qreal>(1.0, qMin(window.width() / design.width(), window.height() / design.height()));
}

QSize minimumWindowSize(const QSize& available)
{
    const QSize design = designSize();
    if (available.width() <= 0 || available.height() <= 0)
        return design;
    const qreal scale = contentScale(available);
    return QSize(qMin(available.width(), qRound(design.width() * scale)),
                 qMin(available.height(), qRound(design.height() * scale)));
}

QSize openingWindowSize(const QSize& available)
{
    if (available.width() <= 0 || available.height() <= 0)
        return designSize();
    return designSize().boundedTo(available);
}

void fitContentToWindow(QQuickView& view)
{
    QQuickItem* content = view.contentItem();
    // The window's content holds the page (the root object) and the pop-up
    // layer that the dialogs and lists float in; Qt sizes both to the window,
    // this gives them the design size at least and scales them to the window.
    auto fit = [&view, content] {
        const QSizeF window = view.size();
        if (window.isEmpty())
            return;
        const qreal scale = contentScale(window);
        const QSizeF logical(window.width() / scale, window.height() / scale);
        const auto layers = content->childItems();
        for (QQuickItem* layer : layers) {
            if (layer != view.rootObject() && !layer->inherits("QQuickOverlay"))
                continue;
            // The window's own content item draws no scale of its own: each
            // layer is scaled.
            layer->setTransformOrigin(QQuickItem::TopLeft);
            layer->setScale(scale);
            if (layer->size() != logical)
                layer->setSize(logical);
        }
    };
    auto follow = [content, fit](QQuickItem* item) {
        QObject::connect(item, &QQuickItem::widthChanged, content, fit);
        QObject::connect(item, &QQuickItem::heightChanged, content, fit);
    };
    follow(content);
    // A layer made later (the pop-up layer is made on first use) is followed too.
    auto followLayers = [content, follow, fit] {
        const auto layers = content->childItems();
        for (QQuickItem* layer : layers) {
            if (!layer->property("windowFitFollowed").toBool()) {
                layer->setProperty("windowFitFollowed", true);
                follow(layer);
            }
        }
        fit();
    };
    QObject::connect(content, &QQuickItem::childrenChanged, content, followLayers);
    followLayers();
}

namespace {
// The smallest and the opening window on the view's screen.
void boundByScreen(QQuickView& view, bool opening)
{
    const QScreen* screen = view.screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame, where the system tells it before the window shows.
    const QMargins frame = view.frameMargins();
    const QSize room = available.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    view.setMinimumSize(minimumWindowSize(room));
    if (!opening)
        return;
    const QSize size = openingWindowSize(room);
    view.resize(size);
    // Centred in the area, frame included.
    const QSize outer = size + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    view.setFramePosition(available.topLeft()
                          + QPoint(qMax(0, (available.width() - outer.width()) / 2),
                                   qMax(0, (available.height() - outer.height()) / 2)));
}
} // namespace

void loadMainWindow(QQuickView& view)
{
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/qml/main.qml")));
    setApplicationNames();
    fitContentToWindow(view);
    // Made before it shows, so that the frame is known where the system tells it.
    view.create();
    boundByScreen(view, true);
    // A window moved to another screen, or a screen whose area changes, keeps
    // its smallest size inside the area.
    auto follow = [&view](QScreen* screen) {
        if (screen)
            QObject::connect(screen, &QScreen::availableGeometryChanged, &view,
                             [&view] { boundByScreen(view, false); });
    };
    QObject::connect(&view, &QWindow::screenChanged, &view, [&view, follow](QScreen* screen) {
        follow(screen);
        boundByScreen(view, false);
    });
    follow(view.screen());
}

} // namespace ApplicationSetup
