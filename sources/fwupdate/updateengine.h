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
public:
    static constexpr int NoProgressTimeoutMs = 30000;

    QString latestVersion() const { return m_latestVersion; }
    bool downloadInProgress() const { return m_downloadInProgress; }
    float progress() const { return m_progress; }
    bool isIdle() const { return m_isIdle; }
    QString installerInfo() const { return m_installerInfo; }
    int updateStateValue() const { return m_updateState; }

signals:
    void isIdleChanged(bool isIdle);
    void latestVersionChanged(const QString& version);
    void latestVersionWithUrl(const QString& version, const QString& imageUrl);
    void downloadInProgressChanged(bool downloadInProgress);
    void progressChanged(float progress);
    void error(const QString& errorString);

protected:
    explicit UpdateEngine(QObject* parent = nullptr);

    // Back to the idle start: timer stopped, request abandoned, texts emptied,
    // no download. With announce the changes are signalled and the state goes
    // back to 0 (through setState).
    void resetEngine(bool announce);
    virtual void setState(int state) = 0;

    QTimer* m_noProgressTimer = nullptr;
    QPointer<QNetworkReply> m_reply;
    QString m_imageUrl;
    QString m_installerInfo;
    QString m_latestVersion;
    bool m_downloadInProgress = false;
    float m_progress = 0;
    bool m_isIdle = true;
    int m_updateState = 0;
};
