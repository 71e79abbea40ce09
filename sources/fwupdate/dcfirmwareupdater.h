#pragma once

#include "base/singleton.h"
#include "fwupdate/updateengine.h"

// Keeps the desktop controllers' firmware up to date from the update server.
class DCFirmwareUpdater : public UpdateEngine
{
    Q_OBJECT
    Q_PROPERTY(QString firmwareVersion READ firmwareVersion WRITE setFirmwareVersion NOTIFY firmwareVersionChanged)
public:
    static DCFirmwareUpdater* instance();

    // Back to the idle start.
    Q_INVOKABLE void resetAll();

    // The installed version, written before a check; writing announces nothing.
    QString firmwareVersion() const { return m_firmwareVersion; }
    void setFirmwareVersion(const QString& version) { m_firmwareVersion = version; }

signals:
    void firmwareVersionChanged();

private:
    friend class Singleton<DCFirmwareUpdater>;
    QString m_firmwareVersion;
    explicit DCFirmwareUpdater(QObject* parent = nullptr);
};
