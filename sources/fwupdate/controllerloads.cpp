#include "fwupdate/controllerloads.h"

#include "base/constants.h"
#include "fwupdate/dcfirmwareupdater.h"
#include "fwupdate/dcfirmwareuploader.h"
#include "model/desktopcontrollerlistmodel.h"

#include <QDebug>

ControllerLoads::ControllerLoads(DesktopControllerListModel* controllers, QObject* parent)
    : QObject(parent)
    , m_controllers(controllers)
    , m_port(DEVICE_PORT)
{
    // The loaders of ended loads go with the processor session; a load
    // still running ends as interrupted through its own loader.
    if (controllers)
        connect(controllers, &DesktopControllerListModel::processorSessionEnded, this,
                &ControllerLoads::dropIdleLoaders);
}

void ControllerLoads::dropIdleLoaders()
{
    for (auto it = m_loaders.begin(); it != m_loaders.end();) {
        if (m_loading.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_loaders.erase(it);
    }
}

ControllerLoads::~ControllerLoads()
{
    // Each loader ends its transfer and gives back what it holds.
    qDeleteAll(m_loaders);
}

DCFirmwareUploader* ControllerLoads::loaderFor(const QString& host) const
{
    return m_loaders.value(host);
}

DCFirmwareUploader* ControllerLoads::loaderOf(const QString& host)
{
    if (DCFirmwareUploader* loader = m_loaders.value(host))
        return loader;
    auto* loader = new DCFirmwareUploader(this);
    loader->setControllers(m_controllers);
    m_loaders.insert(host, loader);
    connect(loader, &DCFirmwareUploader::uploadDone, this, [this, host] { ended(host, true, QString()); });
    connect(loader, &DCFirmwareUploader::error, this,
            [this, host](const QString& errorString) { ended(host, false, errorString); });
    return loader;
}

bool ControllerLoads::load(const QString& host, const QString& version)
{
    if (host.isEmpty() || m_loading.contains(host))
        return false;
    // One image to a controller at a time: the local update's queue has it.
    if (m_controllers && m_controllers->queueHolds(host)) {
        qDebug().noquote() << "controller load to" << host << "refused: the firmware queue holds it";
        emit told(false, DesktopControllerListModel::notLoadedText(host), DesktopControllerListModel::queueHoldsText());
        return false;
    }
    DCFirmwareUploader* loader = loaderOf(host);
    loader->setPort(m_port);
    m_loading << host;
    DCFirmwareUpdater::instance()->setIsIdle(false);
    emit loadingChanged();
    // A failure found at once ends the load inside this call.
    loader->upload(host, version);
    return true;
}

void ControllerLoads::ended(const QString& host, bool done, const QString& errorString)
{
    if (!m_loading.removeOne(host))
        return;
    qDebug().noquote() << "controller load to" << host << (done ? "done" : "failed:") << errorString;
    DCFirmwareUploader* loader = m_loaders.value(host);
    // The processor's end is told with its notice.
    if (m_loading.isEmpty())
        DCFirmwareUpdater::instance()->setIsIdle(true);
    emit loadingChanged();
    if (loader && loader->interrupted())
        return;
    if (done)
        emit told(true, DesktopControllerListModel::uploadedToText(host),
                  DesktopControllerListModel::uploadedMessage());
    else
        emit told(false, DesktopControllerListModel::failedForText(host), errorString);
}
