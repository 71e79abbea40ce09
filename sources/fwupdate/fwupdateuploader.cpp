/*
 * Loads one processor firmware image at a time over FTP. The whole image is read into memory, then
 * a worker thread connects to the address in the settings and stores the image under a fixed name
 * in the root folder. Requests go to the worker as queued signals and its reports return as queued
 * slots. m_step decides which reports still belong to the running load, and m_removalsPending
 * marks which errors come from removing a partial image.
 */
#include "fwupdate/fwupdateuploader.h"

#include "base/boundedfile.h"
#include "base/constants.h"
#include "base/persistency.h"
#include "communication/ftpclientthread.h"
#include "fwupdate/firmwareupdater.h"
#include "model/desktopcontrollerlistmodel.h"

#include <QDebug>
#include <QUrl>

namespace {
const QString kRemoteDir = QStringLiteral("/");
const QString kRemoteName = QStringLiteral("updCorvaneTar");
const QString kReadFailed = QStringLiteral("Error in reading content.");
} // namespace

FwUpdateUploader::FwUpdateUploader(QObject* parent)
    : QObject(parent)
    , m_worker(new FtpClientThread)
{
    // Queued both ways, so each request and each report is delivered through the receiving
    // object's event loop rather than called directly across threads.
    connect(m_worker, &FtpClientThread::error, this, &FwUpdateUploader::onError, Qt::QueuedConnection);
    connect(m_worker, &FtpClientThread::connected, this, &FwUpdateUploader::onConnected, Qt::QueuedConnection);
    connect(m_worker, &FtpClientThread::actionFinished, this, &FwUpdateUploader::onActionFinished,
            Qt::QueuedConnection);
    connect(m_worker, &FtpClientThread::fileRemoved, this, &FwUpdateUploader::onFileRemoved, Qt::QueuedConnection);
    // The share of the image the processor has acknowledged.
    connect(m_worker, &FtpClientThread::dataTransferProgress, this, &FwUpdateUploader::onProgress,
            Qt::QueuedConnection);
    connect(this, &FwUpdateUploader::connectToHost, m_worker, &FtpClientThread::onConnectToHost, Qt::QueuedConnection);
    connect(this, &FwUpdateUploader::disconnectFromHost, m_worker, &FtpClientThread::onDisconnectFromHost,
            Qt::QueuedConnection);
    connect(this, &FwUpdateUploader::putFile, m_worker, &FtpClientThread::onPutFile, Qt::QueuedConnection);
    connect(this, &FwUpdateUploader::removeFile, m_worker, &FtpClientThread::onRemoveFile, Qt::QueuedConnection);
    m_worker->start(QThread::InheritPriority);
}

FwUpdateUploader::~FwUpdateUploader()
{
    FtpClientThread* worker = m_worker;
    // Only a storing transfer can have left a partial file. The removal and the quit are queued
    // behind whatever the worker has pending, and the wait for them is bounded by StopWaitMs.
    if (m_step == Step::Storing) {
        // End the transfer, then take the partial image off the processor.
        worker->abortRequest();
        QMetaObject::invokeMethod(
            worker,
            [worker] {
                worker->onRemoveFile(kRemoteDir, kRemoteName);
                worker->quit();
            },
            Qt::QueuedConnection);
        worker->wait(StopWaitMs);
    }
    // A worker that does not stop within StopWaitMs is not deleted; it is left allocated with a
    // warning rather than destroyed while it may still run.
    if (worker->stop(StopWaitMs))
        delete worker;
    else
        qWarning() << Q_FUNC_INFO << "the FTP worker did not stop in time";
}

QString FwUpdateUploader::refusedText()
{
    return QStringLiteral("A firmware upload to the device is already running. Please wait for its end.");
}

bool FwUpdateUploader::refuseWhileLoading()
{
    if (!loading())
        return false;
    qWarning() << "Firmware load refused: one runs to" << m_address;
    emit refused(refusedText());
    return true;
}

// loadingChanged fires only when loading() flips. Idle to Connecting announces it, Connecting to
// Storing does not, and Connecting or Storing to Idle does.
void FwUpdateUploader::setStep(Step step)
{
    const bool wasLoading = loading();
    m_step = step;
    if (wasLoading != loading())
        emit loadingChanged();
}

bool FwUpdateUploader::upload(const QString& version)
{
    if (refuseWhileLoading())
        return false;
    // The version becomes a file name inside the cache, so anything that is not a plain version is
    // failed as unreadable. The call still returns true, because only a refusal returns false.
    if (!UpdateEngine::isPlainVersion(version)) {
        fail(kReadFailed);
        return true;
    }
    m_uploadInProgress = true;
    emit uploadInProgressChanged(true);
    // Never a link (of either kind) in the cache, nor at its folder.
    BoundedFolder cache;
    BoundedFile file;
    // When the cache cannot be opened, the file stays closed and start() fails the load with the
    // read error. The joined path only names the file in that log line.
    if (FirmwareUpdater::instance()->openCache(&cache))
        file.open(cache, version, imageLimit());
    start(file, FirmwareUpdater::instance()->cacheDirectory() + QLatin1Char('/') + version);
    return true;
}

bool FwUpdateUploader::localUpload(const QString& filePath)
{
    if (refuseWhileLoading())
        return false;
    const QUrl url(filePath);
    const QString path = url.isLocalFile() ? url.toLocalFile() : filePath;
    qDebug() << "filepath :- " << path;
    m_uploadInProgress = true;
    emit localUploadInProgressChanged(true);
    BoundedFile file;
    file.open(path, imageLimit(), BoundedFile::Reach::Picked);
    start(file, path);
    return true;
}

void FwUpdateUploader::disconnectFtp()
{
    emit disconnectFromHost();
}

// Idle is set before the abort, so the error or finish that the abort produces finds no load:
// onError only logs it and onActionFinished drops it.
QString FwUpdateUploader::endSession()
{
    const Step step = m_step;
    if (step == Step::Idle)
        return QString();
    setStep(Step::Idle);
    // What the aborted request reports comes while no load runs: only logged.
    m_worker->abortRequest();
    if (step == Step::Storing) {
        // Counted, so that the removal's own failure report is swallowed by onError rather than
        // ending a later load.
        ++m_removalsPending;
        emit removeFile(kRemoteDir, kRemoteName);
    }
    // The FTP session ends with the processor's, once the removal is done.
    emit disconnectFromHost();
    m_uploadInProgress = false;
    const QString text = DesktopControllerListModel::interruptedText(m_address);
    fail(text);
    return text;
}

qint64 FwUpdateUploader::imageLimit()
{
    return UpdateEngine::maxImageBytes(UpdateVariant::Kind::ProcessorFirmware);
}

void FwUpdateUploader::start(BoundedFile& file, const QString& path)
{
    // Never a device or pipe that reads without end; read through the
    // descriptor that was checked, and before connecting: a session closed
    // on the way in cannot lose it.
    if (!file.isOpen() || !file.readAll(&m_image)) {
        qWarning() << "Firmware image refused:" << path << file.problem();
        fail(kReadFailed);
        return;
    }
    // An empty stored address fails the load before any connection is asked for.
    const Persistency settings;
    const QString address = settings.value(IPADDRESS).toString();
    if (address.isEmpty()) {
        qDebug() << "Host IP is not available";
        fail(QStringLiteral("Error in connecting to device."));
        return;
    }
    m_address = address;
    setProgress(0);
    setStep(Step::Connecting);
    emit connectToHost(address, USER, settings.ftpPassword());
}

void FwUpdateUploader::onConnected()
{
    // A connection reported after endSession or an error has set Idle starts nothing.
    if (m_step != Step::Connecting)
        return;
    qDebug() << Q_FUNC_INFO << "sending" << m_image.size() << "bytes";
    setStep(Step::Storing);
    emit putFile(m_image, kRemoteDir, kRemoteName);
}

void FwUpdateUploader::onActionFinished()
{
    // The removal of a partial image ends with its own report (onFileRemoved).
    if (m_step != Step::Storing)
        return;
    setStep(Step::Idle);
    m_image.clear();
    m_uploadInProgress = false;
    emit uploadDone();
}

void FwUpdateUploader::onError(const QString& errorString)
{
    // The removal's failure belongs to no upload, even when a new one has
    // started meanwhile.
    if (m_removalsPending > 0 && errorString.startsWith(QLatin1String("File remove failed: "))) {
        --m_removalsPending;
        qWarning() << "Partial firmware image not removed:" << errorString;
        return;
    }
    const Step step = m_step;
    if (step == Step::Idle) {
        // The end of a load that has already ended (endSession).
        qDebug() << Q_FUNC_INFO << "after the load's end:" << errorString;
        return;
    }
    setStep(Step::Idle);
    // A failure while storing may have left part of the image on the processor, so its removal is
    // asked for and counted. A failure while connecting left nothing to remove.
    if (step == Step::Storing) {
        ++m_removalsPending;
        emit removeFile(kRemoteDir, kRemoteName);
    }
    fail(errorString);
}

void FwUpdateUploader::onProgress(qint64 done, qint64 total)
{
    if (m_step != Step::Storing || total <= 0)
        return;
    // done is clamped to total, so a report past the end still shows 100. For example, 50 of 200
    // bytes gives 25.
    setProgress(float(double(qMin(done, total)) * 100.0 / double(total)));
}

void FwUpdateUploader::setProgress(float progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged(m_progress);
}

void FwUpdateUploader::onFileRemoved()
{
    if (m_removalsPending > 0)
        --m_removalsPending;
}

void FwUpdateUploader::fail(const QString& errorString)
{
    // Frees the image and reports the error. The step is left to the callers, which set it before
    // calling here.
    m_image.clear();
    qDebug() << Q_FUNC_INFO << errorString;
    emit error(errorString);
}
