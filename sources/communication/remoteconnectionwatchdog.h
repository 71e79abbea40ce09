#pragma once

#include "base/singleton.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTimer;

// Watches the processor session: polls an authenticated session every 5 s so the
// connection always carries traffic, and reports its loss once. A processor that
// answers nothing for MissedPollLimit polls in a row counts as lost; a poll
// counts only once this application has had the interval to hear its answer.
class RemoteConnectionWatchDog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool connectionAvailable READ connectionAvailable)
public:
    static constexpr int DefaultPollIntervalMs = 5000;
    static constexpr int MissedPollLimit = 2;

    static RemoteConnectionWatchDog* instance();

    bool connectionAvailable() const;
    void setPollInterval(int ms);

signals:
    void connectionLost();

public slots:
    void sendDataRequest();
    void onDevConnected(bool status);
    void onConnectionLost();
    void onDisconnected();
    void onClientConnectionLost();
    void onRepollTimeout();
    // The session was closed on purpose: nothing is left to lose.
    void onSessionClosed();

private:
    RemoteConnectionWatchDog();
    ~RemoteConnectionWatchDog() override;
    friend class Singleton<RemoteConnectionWatchDog>;
    void onPollAnswered();
    void stopPolling();

    QTimer* m_repollTimer = nullptr;
    const QString m_pollPath;
    bool m_connectionAvailable = false;
    bool m_awaitingAnswer = false;
    int m_missedPolls = 0;
    // Since the last tick: a tick far later than the interval shows this
    // application stalled, with no time to hear an answer.
    QElapsedTimer m_sinceTick;
};
