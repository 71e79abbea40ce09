#include "fwupdate/dcfirmwareuploader.h"

#include "base/constants.h"
#include "communication/controllerhandle.h"
#include "fwupdate/dcfirmwareupdater.h"
#include "model/desktopcontrollerlistmodel.h"

#include <QDebug>

#include <utility>

DCFirmwareUploader::DCFirmwareUploader(QObject* parent)
    : QObject(parent)
    , m_port(DEVICE_PORT)
{
}

DCFirmwareUploader::~DCFirmwareUploader()
{
    releasePolls();
    if (m_session) {
        m_session->disconnect(this);
        m_session->disconnectFromHost();
        delete m_session;
    }
}

DesktopControllerListModel* DCFirmwareUploader::controllers() const
{
    return m_controllers;
}

void DCFirmwareUploader::setControllers(DesktopControllerListModel* controllers)
{
    if (controllers == m_controllers)
        return;
    const QString held = m_pollsHeldFor;
    releasePolls();
    if (m_controllers)
        m_controllers->disconnect(this);
    m_controllers = controllers;
    if (!held.isEmpty())
        holdPolls(held);
    if (controllers)
        connect(controllers, &DesktopControllerListModel::processorSessionEnded, this,
                &DCFirmwareUploader::onProcessorSessionEnded);
}

void DCFirmwareUploader::onProcessorSessionEnded()
{
    if (!m_inProgress)
        return;
    // The controller may have taken the image whole: its end is not proven.
    const bool takenWhole = m_session && m_session->imageTakenWhole();
    m_controllers->noteInterruption(m_host, takenWhole);
    m_interrupted = true;
    fail(takenWhole ? DesktopControllerListModel::unconfirmedText(m_host)
                    : DesktopControllerListModel::interruptedText(m_host));
}

void DCFirmwareUploader::setInProgress(bool inProgress)
{
    m_inProgress = inProgress;
    emit uploadInProgressChanged(inProgress);
}

void DCFirmwareUploader::holdPolls(const QString& host)
{
    releasePolls();
    if (!m_controllers || host.isEmpty())
        return;
    m_controllers->holdPolls(host, true);
    m_pollsHeldFor = host;
}

void DCFirmwareUploader::releasePolls()
{
    const QString host = std::exchange(m_pollsHeldFor, QString());
    if (!host.isEmpty() && m_controllers)
        m_controllers->holdPolls(host, false);
}

void DCFirmwareUploader::endLoad()
{
    m_cache.close();
    releasePolls();
}

void DCFirmwareUploader::closeSession()
{
    if (!m_session)
        return;
    m_session->disconnect(this);
    m_session->disconnectFromHost();
    m_session->deleteLater();
    m_session = nullptr;
}

void DCFirmwareUploader::upload(const QString& hostip, const QString& fileName)
{
    closeSession();
    endLoad();
    m_progress = 0;
    m_interrupted = false;
    m_host = hostip;
    setInProgress(true);
    const QString path = DCFirmwareUpdater::instance()->cacheDirectory() + QLatin1Char('/') + fileName;
    qDebug() << "upload :- " << path;
    // Only a regular file of the cache folder (opened once, reached through
    // no link) within the image limit, never a link of either kind: refused
    // here at once, and again where it is opened to be sent.
    const qint64 limit = UpdateEngine::maxImageBytes(UpdateVariant::Kind::ControllerFirmware);
    BoundedFile image;
    if (!UpdateEngine::isPlainVersion(fileName) || !DCFirmwareUpdater::instance()->openCache(&m_cache)
        || !image.open(m_cache, fileName, limit)) {
        qDebug() << "Controller firmware refused:" << path << m_cache.problem() << image.problem();
        fail(QStringLiteral("Firmware file not found"));
        return;
    }
    image.close();

    holdPolls(hostip);
    auto* session = new ControllerHandle(this);
    // The connection carries the header and the image, nothing else.
    session->setSessionRequests(false);
    m_session = session;
    connect(session, &ControllerHandle::connected, this,
            [this, session, fileName, limit] { session->uploadDirectly(m_cache, fileName, limit); });
    connect(session, &ControllerHandle::timedOut, this,
            [this] { fail(QStringLiteral("Error in connecting to device.")); });
    // Socket errors before the transfer are a failed connection; after its end
    // (the controller restarting) they are no news.
    connect(session, &ControllerHandle::error, this, [this](const QString& text) {
        qWarning() << "Controller firmware connection:" << text;
        fail(QStringLiteral("Error in connecting to device."));
    });
    connect(session, &ControllerHandle::errorWhileUploading, this, &DCFirmwareUploader::fail);
    connect(session, &ControllerHandle::progressChanged, this, [this](float progress) {
        // The last report may follow the end.
        if (!m_inProgress)
            return;
        m_progress = progress;
        emit progressChanged(progress);
    });
    connect(session, &ControllerHandle::uploadDone, this, &DCFirmwareUploader::finish);
    session->connect(hostip, qint16(m_port));
}

void DCFirmwareUploader::finish()
{
    if (!m_inProgress)
        return;
    // The image has settled with the controller: its connection closes in
    // order (its unread input dropped first).
    closeSession();
    endLoad();
    setInProgress(false);
    emit uploadDone();
    m_progress = 100;
    emit progressChanged(m_progress);
}

void DCFirmwareUploader::fail(const QString& errorString)
{
    if (!m_inProgress)
        return;
    closeSession();
    endLoad();
    setInProgress(false);
    emit error(errorString);
}
