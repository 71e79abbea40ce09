#include "applicationsetup.h"

#include "fwupdate/applicationupdater.h"
#include "communication/clientconnectionwatchdog.h"
#include "model/connectedcontroller.h"
#include "base/constants.h"
#include "controller.h"
#include "fwupdate/controllerloads.h"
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
#include <QtMath>
#include <QtQml>

#include <memory>

// Q_INIT_RESOURCE must stand outside any namespace.
static void initBundles()
{
    Q_INIT_RESOURCE(qml);
    Q_INIT_RESOURCE(imageresources);
}

namespace {
// Lives for the whole process, like the Controller.
DesktopControllerListModel* s_desktopController = nullptr;
ControllerLoads* s_controllerLoads = nullptr;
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
        // The row loads outlive the pages and rows that show them.
        s_controllerLoads = new ControllerLoads(s_desktopController, s_desktopController);
        // The controllers' transfers tell their ends where every operation does.
        OperationReports* reports = ctrl->reports();
        const auto tell = [reports](bool, const QString& title, const QString& message) {
            reports->tell({ QStringLiteral("Sorellan Controller"), title, message, true, QString() });
        };
        QObject::connect(s_controllerLoads, &ControllerLoads::told, reports, tell);
        QObject::connect(s_desktopController, &DesktopControllerListModel::told, reports, tell);
        QObject::connect(s_desktopController, &DesktopControllerListModel::interrupted, reports,
                         &OperationReports::noteControllerInterrupted);
    }
    DesktopControllerListModel* desktopController = s_desktopController;

    context->setContextProperty(QStringLiteral("ctrl"), ctrl);
    context->setContextProperty(QStringLiteral("clipboard"), ctrl->clipboard());
    context->setContextProperty(QStringLiteral("sceneNameModel"), ctrl->sceneNames());
    context->setContextProperty(QStringLiteral("presetNameModel"), ctrl->presetNames());
    context->setContextProperty(QStringLiteral("sceneMove"), ctrl->sceneMove());
    context->setContextProperty(QStringLiteral("desktopController"), desktopController);
    context->setContextProperty(QStringLiteral("connectedController"), desktopController->connectedController());
    context->setContextProperty(QStringLiteral("controllerLoads"), s_controllerLoads);
    context->setContextProperty(QStringLiteral("operationReports"), ctrl->reports());

    registerQmlTypes();

    context->setContextProperty(QStringLiteral("deviceBackup"), ctrl->deviceBackup());
    context->setContextProperty(QStringLiteral("firmwareLoader"), ctrl->firmwareLoader());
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

    const QSizeF scale = pageScale(QGuiApplication::primaryScreen());
    context->setContextProperty(QStringLiteral("appVersion"), CURRENT_APP_VERSION);
    // Where the local file dialogs open, as the backup dialogs do; a dialog
    // given a missing folder opens in the working directory instead.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    context->setContextProperty(QStringLiteral("documentsFolder"), QUrl::fromLocalFile(documents));
    context->setContextProperty(QStringLiteral("screenDpiX"), scale.width());
    context->setContextProperty(QStringLiteral("screenDpiY"), scale.height());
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

QSizeF pageScale(const QScreen* screen)
{
    if (!screen)
        return QSizeF(1.0, 1.0);
    // Qt counts the dpi in its own pixels, which a scale the person chose
    // (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS) makes larger: counted in the
    // screen's pixels it stays, and the pages grow with that scale. On macOS
    // the ratio is the screen's backing scale, and the dpi counts points.
#ifdef Q_OS_MACOS
    const qreal chosen = 1.0;
#else
    const qreal chosen = screen->devicePixelRatio();
#endif
    return QSizeF(screen->physicalDotsPerInchX() * chosen / 96.0, screen->physicalDotsPerInchY() * chosen / 96.0);
}

QSizeF layoutSize(const QQmlContext* context)
{
    // As the pages' theme reads the values: a positive number, else 1.
    auto factor = [context](const char* name) {
        bool ok = false;
        const double value = context ? context->contextProperty(QLatin1String(name)).toDouble(&ok) : 0.0;
        return ok && value > 0 ? value : 1.0;
    };
    const QSize design = designSize();
    return QSizeF(design.width() * factor("screenDpiX"), design.height() * factor("screenDpiY"));
}

qreal contentScale(const QSizeF& window, const QSizeF& layout)
{
    if (window.width() <= 0 || window.height() <= 0 || layout.width() <= 0 || layout.height() <= 0)
        return 1.0;
    return qMin<qreal>(1.0, qMin(window.width() / layout.width(), window.height() / layout.height()));
}

namespace {
// The window that holds the whole layout.
QSize wholeLayout(const QSizeF& layout)
{
    return QSize(qCeil(layout.width()), qCeil(layout.height()));
}
} // namespace

QSize minimumWindowSize(const QSize& available)
{
    const QSize design = designSize();
    if (available.width() <= 0 || available.height() <= 0)
        return design;
    const qreal scale = contentScale(available, QSizeF(design));
    return QSize(qMin(available.width(), qRound(design.width() * scale)),
                 qMin(available.height(), qRound(design.height() * scale)));
}

QSize openingWindowSize(const QSize& available, const QSizeF& layout)
{
    if (available.width() <= 0 || available.height() <= 0)
        return wholeLayout(layout);
    return wholeLayout(layout).boundedTo(available);
}

void fitContentToWindow(QQuickView& view)
{
    QQuickItem* content = view.contentItem();
    // The window's content holds the page (the root object) and the pop-up
    // layer that the dialogs and lists float in; Qt sizes both to the window,
    // this gives them the layout's size at least and scales them to the window.
    auto fit = [&view, content] {
        const QSizeF window = view.size();
        if (window.isEmpty())
            return;
        const qreal scale = contentScale(window, layoutSize(view.rootContext()));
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
    const QSizeF layout = layoutSize(view.rootContext());
    view.setMinimumSize(minimumWindowSize(room));
    if (!opening)
        return;
    const QSize size = openingWindowSize(room, layout);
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
    // its smallest size inside the area: one connection, to the window's
    // present screen.
    auto area = std::make_shared<QMetaObject::Connection>();
    auto follow = [&view, area](QScreen* screen) {
        QObject::disconnect(*area);
        if (screen)
            *area = QObject::connect(screen, &QScreen::availableGeometryChanged, &view,
                                     [&view] { boundByScreen(view, false); });
    };
    QObject::connect(&view, &QWindow::screenChanged, &view, [&view, follow](QScreen* screen) {
        follow(screen);
        boundByScreen(view, false);
    });
    follow(view.screen());
}

} // namespace ApplicationSetup
