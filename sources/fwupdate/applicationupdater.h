#pragma once

#include "base/singleton.h"
#include "fwupdate/updateengine.h"

#include <QUrl>

#include <functional>

// Keeps the application's installer up to date from the update server.
class ApplicationUpdater : public UpdateEngine
{
    Q_OBJECT
    Q_PROPERTY(QString applicationVersion READ applicationVersion NOTIFY applicationVersionChanged)
public:
    static ApplicationUpdater* instance();

    // Back to the idle start. The reset announces nothing.
    Q_INVOKABLE void resetAll() { resetEngine(); }

    QString applicationVersion() const { return installedVersion(); }
    // Opens the installer offered in InstallUpdate and quits once it opened.
    Q_INVOKABLE void installUpdate();

    // How the installer is opened (default: the desktop's handler) and how the
    // application quits; replaceable for tests.
    void setInstallerLauncher(std::function<bool(const QUrl&)> launcher) { m_launcher = std::move(launcher); }
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }

signals:
    void applicationVersionChanged();
    void requestInstallUpdate();

private slots:
    void onRequestInstallUpdate();

private:
    friend class Singleton<ApplicationUpdater>;
    explicit ApplicationUpdater(QObject* parent = nullptr);

    std::function<bool(const QUrl&)> m_launcher;
    std::function<void()> m_quit;
};
