#include "controller/devicebackup.h"

#include "base/boundedfile.h"
#include "base/constants.h"
#include "base/persistency.h"
#include "communication/datafromdevice.h"
#include "communication/ftpclientthread.h"
#include "communication/tcpclient.h"
#include "controller/basecontroller.h"
#include "controller/retiredialog.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <utility>

namespace {

const QString RemoteArchive = QStringLiteral("backup.tar.zip");
const QString BackupSuffix = QStringLiteral(".back");
const QString BackupSystemPath = QStringLiteral(R"(\\this\Node\SV\BackupSystem\f)");
const QString ShutdownPath = QStringLiteral(R"(\\this\Node\SV\Shutdown\$)");
const QByteArray ZipSignature("PK\x03\x04", 4);
const QString TimedOutText = QStringLiteral("FTP Timedout, try again.");
const QString SessionLostText = QStringLiteral("Error in connecting to device.");

// The application's own dialogs, application-modal like any question, but
// shown without an event loop of their own: the answer comes through the
// window's loop. One is open at a time. They have no parent: a closed one is
// retired (retireDialog), and goes once the windows open inside it have.
class WidgetFileDialogs : public BackupFileDialogs
{
public:
    ~WidgetFileDialogs() override { close(); }

    void askSaveFile(DeviceBackup*, const QString& caption, const QString& dir, const QString& filter,
                     FileAnswer answer) override
    {
        // The overwrite question is asked once the suffix is in place.
        askFile(caption, dir, filter, QFileDialog::AcceptSave, std::move(answer));
    }

    void askOpenFile(DeviceBackup*, const QString& caption, const QString& dir, const QString& filter,
                     FileAnswer answer) override
    {
        askFile(caption, dir, filter, QFileDialog::AcceptOpen, std::move(answer));
    }

    void askOverwrite(DeviceBackup*, const QString& fileName, ReplaceAnswer answer) override
    {
        auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Device backup"),
                                    QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                        .arg(QFileInfo(fileName).fileName()),
                                    QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::No);
        box->setEscapeButton(QMessageBox::No);
        show(box, [box, answer = std::move(answer)](int) {
            answer(box->standardButton(box->clickedButton()) == QMessageBox::Yes);
        });
    }

    void close() override
    {
        retireDialog(std::exchange(m_open, nullptr));
    }

private:
    void askFile(const QString& caption, const QString& dir, const QString& filter,
                 QFileDialog::AcceptMode mode, FileAnswer answer)
    {
        auto* dialog = new QFileDialog(nullptr, caption, dir, filter);
        dialog->setAcceptMode(mode);
        if (mode == QFileDialog::AcceptSave)
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
        else // any name: no "not found" box of the dialog's own, the reading tells
            dialog->setFileMode(QFileDialog::AnyFile);
        show(dialog, [dialog, answer = std::move(answer)](int result) {
            answer(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
        });
    }

    // The dialog answers once, when it finishes, unless close() took it down.
    void show(QDialog* dialog, std::function<void(int)> finished)
    {
        close();
        m_open = dialog;
        dialog->setWindowModality(Qt::ApplicationModal);
        QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, finished = std::move(finished)](int result) {
            if (m_open != dialog)
                return;
            m_open = nullptr;
            dialog->deleteLater();
            finished(result);
        });
        dialog->show();
    }

    QPointer<QDialog> m_open;
};

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

DeviceBackup::DeviceBackup(QWidget* parent)
    : QWidget(parent)
    , m_remoteFile(RemoteArchive)
    , m_dialogs(std::make_unique<WidgetFileDialogs>())
{
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(WatchdogMs);
    connect(&m_watchdog, &QTimer::timeout, this, &DeviceBackup::timedout);
    m_restartTimer.setSingleShot(true);
    m_restartTimer.setInterval(RestartDelayMs);
    connect(&m_restartTimer, &QTimer::timeout, this, &DeviceBackup::requestRestart);

    m_ftpThread = new FtpClientThread();
    m_ftpThread->setDownloadLimit(MaxBackupBytes);
    connect(m_ftpThread, &FtpClientThread::timedOut, this, [this] { m_requestTimedOut = true; });
    connect(m_ftpThread, &FtpClientThread::error, this, &DeviceBackup::onError);
    connect(m_ftpThread, &FtpClientThread::connected, this, &DeviceBackup::onConnected);
    connect(m_ftpThread, &FtpClientThread::disconnected, this, &DeviceBackup::onDisconnected);
    connect(m_ftpThread, &FtpClientThread::fileDownloaded, this, &DeviceBackup::onFileDownLoaded);
    connect(m_ftpThread, &FtpClientThread::fileUploaded, this, &DeviceBackup::onFileUpLoaded);
    // A transfer that moves bytes is progress: the watchdog counts again.
    connect(m_ftpThread, &FtpClientThread::dataTransferProgress, this, [this] {
        if (m_operation != Idle && !m_packingWatch && m_watchdog.isActive())
            m_watchdog.start();
    });
    connect(m_ftpThread, &FtpClientThread::fileRemoved, this, [this] { m_removalsPending = qMax(0, m_removalsPending - 1); });
    connect(this, &DeviceBackup::connectToHost, m_ftpThread, &FtpClientThread::onConnectToHost);
    connect(this, &DeviceBackup::disconnectFromHost, m_ftpThread, &FtpClientThread::onDisconnectFromHost);
    connect(this, &DeviceBackup::getFile, m_ftpThread, &FtpClientThread::onGetFile);
    connect(this, &DeviceBackup::putFile, m_ftpThread, &FtpClientThread::onPutFile);
    connect(this, &DeviceBackup::removeFile, m_ftpThread, &FtpClientThread::onRemoveFile);
    connect(this, &DeviceBackup::rawCommand, m_ftpThread, &FtpClientThread::onRawCommand);
}

DeviceBackup::~DeviceBackup()
{
    closeQuestion();
    m_watchdog.stop();
    dropPackingWatch();
    if (m_ftpThread) {
        if (m_ftpThread->stop(StopWaitMs))
            delete m_ftpThread;
        else
            qWarning() << Q_FUNC_INFO << "the FTP worker did not stop in time";
    }
}

void DeviceBackup::setFileDialogs(std::unique_ptr<BackupFileDialogs> dialogs)
{
    closeQuestion();
    m_dialogs = dialogs ? std::move(dialogs) : std::make_unique<WidgetFileDialogs>();
}

void DeviceBackup::startThread()
{
    if (m_ftpThread)
        m_ftpThread->start(QThread::InheritPriority);
}

void DeviceBackup::stopThread()
{
    if (!m_ftpThread)
        return;
    if (!m_ftpThread->stop(StopWaitMs))
        qWarning() << Q_FUNC_INFO << "the FTP worker did not stop in time";
    // A question of the session that ended starts nothing.
    closeQuestion();
    emit disconnected();
}

// Whatever ended the session ends the operation too; the next session starts afresh.
void DeviceBackup::endSession()
{
    const int type = m_operation;
    m_watchdog.stop();
    m_restartTimer.stop();
    dropPackingWatch();
    m_restoreData.clear();
    m_loggedIn = false;
    m_requestTimedOut = false;
    if (m_ftpThread)
        m_ftpThread->abortRequest();
    stopThread();
    if (type == Idle)
        return;
    qCritical() << Q_FUNC_INFO << "the session ended during operation" << type;
    setOperation(Idle);
    emit error(type, SessionLostText);
}

bool DeviceBackup::isThreadRunning() const
{
    return m_ftpThread && m_ftpThread->isRunning();
}

void DeviceBackup::setOperation(int operation)
{
    if (operation == m_operation)
        return;
    m_operation = operation;
    emit operationChanged(m_operation);
}

void DeviceBackup::startOperation(int operation)
{
    setOperation(operation);
    m_loggedIn = false;
    m_watchdog.start();
}

// An error ends the operation.
void DeviceBackup::fail(int type, const QString& text)
{
    m_watchdog.stop();
    dropPackingWatch();
    m_restoreData.clear();
    setOperation(Idle);
    emit error(type, text);
}

// Opens a question for the asker; false while another is open.
bool DeviceBackup::ask(Question question, QObject* asker)
{
    if (m_question != NoQuestion) {
        qDebug() << Q_FUNC_INFO << "a question is open";
        return false;
    }
    m_question = question;
    ++m_ticket;
    if (m_asker != asker) {
        if (m_asker)
            disconnect(m_asker, &QObject::destroyed, this, nullptr);
        m_asker = asker;
        // The asker's page replaced: its question goes with it.
        if (asker)
            connect(asker, &QObject::destroyed, this, [this] { closeQuestion(); });
    }
    return true;
}

// Whether an answer belongs to the open question (and closes it); a stale one
// (its question closed meanwhile) is dropped.
bool DeviceBackup::answered(Question question, quint64 ticket)
{
    if (m_question != question || m_ticket != ticket)
        return false;
    m_question = NoQuestion;
    return true;
}

void DeviceBackup::closeQuestion()
{
    if (m_question == NoQuestion)
        return;
    qDebug() << Q_FUNC_INFO << "question" << m_question << "closed unanswered";
    m_question = NoQuestion;
    ++m_ticket;
    if (m_dialogs)
        m_dialogs->close();
}

void DeviceBackup::askBackup(QObject* asker)
{
    if (m_operation != Idle) {
        qDebug() << Q_FUNC_INFO << "an operation runs";
        return;
    }
    if (!ask(SaveFile, asker))
        return;
    m_localFile.clear();
    const quint64 ticket = m_ticket;
    m_dialogs->askSaveFile(this, QStringLiteral("Device backup"), documentsFolder(), QStringLiteral("*.back"),
                           [this, ticket](const QString& name) {
                               if (answered(SaveFile, ticket))
                                   backupFileChosen(name);
                           });
}

void DeviceBackup::backupFileChosen(QString name)
{
    qDebug() << Q_FUNC_INFO << name;
    if (name.isEmpty())
        return;
    if (!name.endsWith(BackupSuffix))
        name += BackupSuffix;
    if (!QFileInfo::exists(name)) {
        startChosenBackup(name);
        return;
    }
    if (!ask(Overwrite, m_asker))
        return;
    const quint64 ticket = m_ticket;
    m_dialogs->askOverwrite(this, name, [this, ticket, name](bool replace) {
        if (answered(Overwrite, ticket) && replace)
            startChosenBackup(name);
    });
}

void DeviceBackup::startChosenBackup(const QString& name)
{
    if (m_operation != Idle)
        return;
    m_localFile = name;
    emit backupStarted();
    startBackup();
}

void DeviceBackup::startBackup()
{
    if (m_localFile.isEmpty() || m_operation != Idle) {
        qDebug() << Q_FUNC_INFO << "no file chosen or an operation runs";
        return;
    }
    startOperation(BackingUp);
    m_packingSeen = false;
    m_packingWatch = new BaseController(this);
    m_packingWatch->setSvPath(BackupSystemPath);
    connect(m_packingWatch, &BaseController::svFloatValueChanged, this, &DeviceBackup::onPackingValue);
    m_packingWatch->executeCommand(SET, QStringLiteral("1"));
}

// Only a 0 after the processor's 1 means the archive is ready.
void DeviceBackup::onPackingValue(float value)
{
    if (value == 1.0f) {
        m_packingSeen = true;
    } else if (value == 0.0f && m_packingSeen) {
        dropPackingWatch();
        setOperation(Idle);
        backup();
    }
}

void DeviceBackup::dropPackingWatch()
{
    if (!m_packingWatch)
        return;
    m_packingWatch->disconnect(this);
    m_packingWatch->deleteLater();
    m_packingWatch = nullptr;
}

void DeviceBackup::backup()
{
    qDebug() << Q_FUNC_INFO << m_localFile;
    if (m_localFile.isEmpty())
        return;
    startOperation(BackingUp);
    connectFtp();
}

void DeviceBackup::restore(QObject* asker)
{
    if (m_operation != Idle) {
        qDebug() << Q_FUNC_INFO << "an operation runs";
        return;
    }
    if (!ask(OpenFile, asker))
        return;
    const quint64 ticket = m_ticket;
    m_dialogs->askOpenFile(this, QStringLiteral("Device restore"), documentsFolder(), QStringLiteral("*.back"),
                           [this, ticket](const QString& name) {
                               if (answered(OpenFile, ticket))
                                   restoreFrom(name);
                           });
}

void DeviceBackup::restoreFrom(const QString& name)
{
    qDebug() << Q_FUNC_INFO << name;
    if (m_operation != Idle)
        return;
    m_localFile.clear();
    if (name.isEmpty())
        return;
    emit restoreStarted();
    m_localFile = name;

    // A picked file: a link is followed, but only to a regular file within
    // the bound, opened without waiting on it (a FIFO is refused at once).
    BoundedFile file;
    QByteArray data;
    if (!file.open(name, MaxBackupBytes, BoundedFile::Reach::Picked) || !file.readAll(&data)) {
        qCritical() << name << "- not read:" << file.problem();
        fail(RestoreError, QStringLiteral("Error in reading content. The file %1.").arg(file.problem()));
        return;
    }
    // The processor unpacks a zip archive; nothing else is sent to it.
    if (!data.startsWith(ZipSignature)) {
        qCritical() << name << "- not a backup archive";
        fail(RestoreError, QStringLiteral("The file is not a device backup."));
        return;
    }
    m_restoreData = data;
    startOperation(Restoring);
    connectFtp();
}

void DeviceBackup::connectFtp()
{
    const Persistency settings;
    const QVariant address = settings.value(IPADDRESS);
    if (!address.isValid() || address.toString().isNull()) {
        qCritical() << "Host IP is not available";
        fail(FileError, QStringLiteral("Error in connecting to device."));
        return;
    }
    emit connectToHost(address.toString(), USER, settings.ftpPassword());
}

void DeviceBackup::disconnectFTP()
{
    qDebug() << Q_FUNC_INFO;
    m_watchdog.stop();
    emit disconnectFromHost();
}

void DeviceBackup::onConnected()
{
    qInfo() << Q_FUNC_INFO << "operation" << m_operation;
    if (m_operation != Idle && !m_packingWatch)
        m_loggedIn = true;
    if (m_operation == BackingUp && !m_packingWatch)
        emit getFile(BACKUP_DIR, m_localFile, m_remoteFile);
    else if (m_operation == Restoring)
        emit putFile(m_restoreData, BACKUP_DIR, m_remoteFile);
}

void DeviceBackup::onDisconnected()
{
    qCritical() << Q_FUNC_INFO;
    // A running operation keeps its watchdog: it ends by a result, an error or the time-out.
    if (m_operation == Idle)
        m_watchdog.stop();
}

void DeviceBackup::onError(const QString& text)
{
    const bool timedOut = std::exchange(m_requestTimedOut, false);
    qCritical() << "Op -" << m_operation << text;
    // The removal of the processor's archive reports its own failure; it
    // belongs to no operation, even when a new one has started meanwhile.
    if (m_removalsPending > 0 && text.startsWith(QLatin1String("File remove failed: "))) {
        --m_removalsPending;
        return;
    }
    if (m_operation == Idle) {
        m_watchdog.stop();
        return;
    }
    // While the processor packs no FTP request of the operation runs.
    if (m_packingWatch)
        return;
    const int type = m_operation;
    const bool cleanUp = m_loggedIn;
    // The user reads the time-out in our words; the log keeps the details above.
    fail(type, timedOut ? TimedOutText : text);
    // The processor's archive goes, whole or partial, once; the worker logs
    // in again when the failure closed the session. A failed removal is only logged.
    if (cleanUp)
        removeArchive();
}

void DeviceBackup::onFileDownLoaded(const QString& name)
{
    qInfo() << Q_FUNC_INFO << name;
    if (m_operation != BackingUp || name.isEmpty() || name != m_remoteFile)
        return;
    m_watchdog.stop();
    setOperation(Idle);
    removeArchive();
    qInfo() << "BACKUP DONE ------------> " << name;
    emit backupDone(1, 1);
}

void DeviceBackup::onFileUpLoaded(const QString& name)
{
    qDebug() << Q_FUNC_INFO << name;
    if (m_operation != Restoring || name.isEmpty() || name != m_remoteFile)
        return;
    m_watchdog.stop();
    m_restoreData.clear();
    setOperation(Idle);
    qInfo() << "RESTORE DONE ------------>";
    emit restoreDone(1, 1);
    m_restartTimer.start();
}

void DeviceBackup::removeArchive()
{
    m_loggedIn = false;
    ++m_removalsPending;
    emit removeFile(BACKUP_DIR, m_remoteFile);
}

void DeviceBackup::requestRestart()
{
    DataFromDevice request;
    request.command = SET;
    request.path = ShutdownPath;
    request.stringValue = QStringLiteral("1");
    TCPClient::instance()->sendRequest(request);
    emit restartRequested();
}

// The time-out ends the operation like an error; a transfer still hanging is
// aborted, so the user can start again at once.
void DeviceBackup::timedout()
{
    const int type = m_operation;
    qCritical() << Q_FUNC_INFO << "operation" << type;
    if (type == Idle)
        return;
    if (!m_packingWatch)
        m_ftpThread->abortRequest();
    const bool cleanUp = m_loggedIn;
    fail(type, TimedOutText);
    if (cleanUp)
        removeArchive();
}

void DeviceBackup::onDeleteLater()
{
    qDebug() << Q_FUNC_INFO;
}
