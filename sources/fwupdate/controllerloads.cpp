#include "fwupdate/controllerloads.h"

#include "base/constants.h"
#include "fwupdate/dcfirmwareupdater.h"
#include "fwupdate/dcfirmwareuploader.h"
#include "model/desktopcontrollerlistmodel.h"

#include <QDebug>
#include <QVariantMap>

#include <utility>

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

QString ControllerLoads::uploadedMessage()
{
    return QStringLiteral("Please don't reboot the controller. Follow instructions on the controller front panel to "
                          "complete the firmware update process. This process might take several minutes.");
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
    if (!loader || !loader->interrupted()) {
        QVariantMap end;
        end.insert(QStringLiteral("host"), host);
        end.insert(QStringLiteral("done"), done);
        if (done) {
            end.insert(QStringLiteral("title"), QStringLiteral("Firmware Uploaded Successfully!"));
            end.insert(QStringLiteral("message"),
                       DesktopControllerListModel::uploadedToText(host) + QLatin1Char(' ') + uploadedMessage());
        } else {
            end.insert(QStringLiteral("title"), QStringLiteral("Firmware Uploaded Failed!"));
            end.insert(QStringLiteral("message"),
                       DesktopControllerListModel::failedForText(host) + QLatin1Char('\n') + errorString);
        }
        m_ends << end;
    }
    if (m_loading.isEmpty())
        DCFirmwareUpdater::instance()->setIsIdle(true);
    emit loadingChanged();
    if (!m_ends.isEmpty())
        emit endsWaiting();
}

QVariantList ControllerLoads::takeEnds()
{
    return std::exchange(m_ends, {});
}
