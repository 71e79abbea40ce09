#pragma once

#include "base/singleton.h"
#include "communication/pollwatch.h"

#include <QObject>
#include <QString>

class QTimer;

// Watches the processor session: polls an authenticated session every 5 s so the
// connection always carries traffic, and reports its loss once. A processor that
// answers nothing for PollWatch::MissedLimit polls in a row counts as lost.
class RemoteConnectionWatchDog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool connectionAvailable READ connectionAvailable)
public:
    static constexpr int DefaultPollIntervalMs = 5000;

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
    PollWatch m_polls;
};
