#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class BoundedFile;
class FtpClientThread;

// Puts a processor firmware image into the root of the processor's FTP server
// as "updCorvaneTar"; the processor installs it when it restarts. The image is
// the firmware updater's cached one (by version) or a file the user picked.
// The application's one loader outlives the pages (`Controller::firmwareLoader`);
// the end of the processor session ends a load (endSession).
class FwUpdateUploader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool uploadInProgress READ uploadInProgress NOTIFY uploadInProgressChanged)
    Q_PROPERTY(float progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    static constexpr int StopWaitMs = 5000;

    explicit FwUpdateUploader(QObject* parent = nullptr);
    // A transfer still running is abandoned and its partial image removed.
    ~FwUpdateUploader() override;

    bool uploadInProgress() const { return m_uploadInProgress; }
    // A load runs: from its connect to its end.
    bool loading() const { return m_step != Step::Idle; }
    // The running or last load's share acknowledged by the processor, 0 to 100.
    float progress() const { return m_progress; }

    // One load at a time: while one runs, another is refused (refused(),
    // false) and the running one goes on to its own end.
    // The cached image of this version.
    Q_INVOKABLE bool upload(const QString& version);
    // A file on disk, as a path or a file URL.
    Q_INVOKABLE bool localUpload(const QString& filePath);
    static QString refusedText();
    Q_INVOKABLE void disconnectFtp();
    // The processor session ended: a running load ends, its partial image is
    // taken off the processor, and error() tells it as interrupted. Returns
    // that text, empty when no load ran.
    QString endSession();

    FtpClientThread* ftpWorker() const { return m_worker; }

signals:
    void error(const QString& errorString);
    void uploadInProgressChanged(bool uploadInProgress);
    void localUploadInProgressChanged(bool uploadInProgress);
    void progressChanged(float progress);
    void uploadDone();
    void loadingChanged();
    // A load asked for while one runs; nothing of the running one changes.
    void refused(const QString& reason);

    void connectToHost(const QString& hostAddress, const QString& user, const QString& password);
    void disconnectFromHost();
    void putFile(const QByteArray& fileData, const QString& dir, const QString& fileFullName);
    void removeFile(const QString& dir, const QString& fileFullName);

private slots:
    void onConnected();
    void onError(const QString& errorString);
    void onActionFinished();
    void onFileRemoved();
    void onProgress(qint64 done, qint64 total);

private:
    static qint64 imageLimit();
    // Sends the image file (named path) opened under the rule: a regular
    // file within the size limit, in the cache one that is no link.
    void start(BoundedFile& file, const QString& path);
    void fail(const QString& errorString);
    bool refuseWhileLoading();
    void setProgress(float progress);

    FtpClientThread* m_worker = nullptr;
    QByteArray m_image;
    bool m_uploadInProgress = false;
    float m_progress = 0;
    // The processor the running load goes to.
    QString m_address;
    // What the worker is doing for this loader.
    enum class Step
    {
        Idle,
        Connecting,
        Storing
    } m_step = Step::Idle;
    void setStep(Step step);
    // Removals of a partial image still to report.
    int m_removalsPending = 0;
};
