#pragma once

#include "base/singleton.h"
#include "fwupdate/updateengine.h"

// Keeps the application's installer up to date from the update server.
class ApplicationUpdater : public UpdateEngine
{
    Q_OBJECT
    Q_PROPERTY(QString applicationVersion READ applicationVersion CONSTANT)
public:
    static ApplicationUpdater* instance();

    // Back to the idle start. The reset announces nothing and keeps the update state.
    Q_INVOKABLE void resetAll();

    QString applicationVersion() const;
    Q_INVOKABLE void downLoadUpdate();
    Q_INVOKABLE void installUpdate();
    Q_INVOKABLE void cancelDownload();

private:
    friend class Singleton<ApplicationUpdater>;
    explicit ApplicationUpdater(QObject* parent = nullptr);
};
