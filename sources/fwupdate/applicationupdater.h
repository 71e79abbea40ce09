#pragma once

#include "updateengine.h"

// Keeps the application's installer up to date from the update server.
class ApplicationUpdater : public UpdateEngine
{
    Q_OBJECT
    Q_PROPERTY(UpdateState updateState READ updateState WRITE setUpdateState NOTIFY updateStateChanged)
public:
    enum UpdateState
    {
        CheckForUpdate = 0,
        CheckingForUpdate = 1,
        DownloadUpdate = 2,
        InstallUpdate = 3
    };
    Q_ENUM(UpdateState)

    static ApplicationUpdater* instance();

    UpdateState updateState() const { return UpdateState(m_updateState); }
    void setUpdateState(UpdateState state);

    Q_INVOKABLE void resetAll();

signals:
    void updateStateChanged(UpdateState state);

protected:
    void setState(int state) override { setUpdateState(UpdateState(state)); }

private:
    explicit ApplicationUpdater(QObject* parent = nullptr);
};
