#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;
class QTimer;

// What the three update engines (processor firmware, controller firmware,
// application) share: the request in flight, the no-progress timer and the
// version, progress and idle state shown by the pages.
class UpdateEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY latestVersionChanged)
    Q_PROPERTY(bool downloadInProgress READ downloadInProgress NOTIFY downloadInProgressChanged)
    Q_PROPERTY(float progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool isIdle READ isIdle NOTIFY isIdleChanged)
    Q_PROPERTY(QString installerInfo READ installerInfo CONSTANT)
    Q_PROPERTY(UpdateState updateState READ updateState WRITE setUpdateState NOTIFY updateStateChanged)
public:
    // The firmware engines load an image (UploadUpdate), the application engine
    // installs one (InstallUpdate); both are step 3.
    enum UpdateState
    {
        CheckForUpdate = 0,
        CheckingForUpdate = 1,
        DownloadUpdate = 2,
        UploadUpdate = 3,
        InstallUpdate = 3
    };
    Q_ENUM(UpdateState)

    static constexpr int NoProgressTimeoutMs = 30000;

    QString latestVersion() const { return m_latestVersion; }
    bool downloadInProgress() const { return m_downloadInProgress; }
    float progress() const { return m_progress; }
    bool isIdle() const { return m_isIdle; }
    QString installerInfo() const { return m_installerInfo; }
    UpdateState updateState() const { return m_updateState; }
    // Stores and always announces.
    void setUpdateState(UpdateState state);

    // Asks the update server for its catalogue; ends with error() or with the
    // engine's answer signal.
    Q_INVOKABLE void checkForUpdate();

signals:
    void isIdleChanged(bool isIdle);
    void latestVersionChanged(const QString& version);
    void latestVersionWithUrl(const QString& version, const QString& imageUrl);
    void downloadInProgressChanged(bool downloadInProgress);
    void progressChanged(float progress);
    void error(const QString& errorString);
    void updateStateChanged(UpdateState state);
    void updateDownloaded();
    void showCachedInfo();

protected:
    explicit UpdateEngine(QObject* parent = nullptr);

    // Back to the idle start: timer stopped, request abandoned, texts emptied,
    // no download. With announce the changes are signalled and the state goes
    // back to CheckForUpdate.
    void resetEngine(bool announce);

    QTimer* m_noProgressTimer = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_imageUrl;
    QString m_installerInfo;
    QString m_latestVersion;
    bool m_downloadInProgress = false;
    float m_progress = 0;
    bool m_isIdle = true;
    UpdateState m_updateState = CheckForUpdate;
};
