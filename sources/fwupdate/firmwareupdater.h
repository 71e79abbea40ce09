#pragma once

#include "base/singleton.h"
#include "fwupdate/updateengine.h"

// Keeps the processor's firmware up to date from the update server.
class FirmwareUpdater : public UpdateEngine
{
    Q_OBJECT
    Q_PROPERTY(QString firmwareVersion READ firmwareVersion WRITE setFirmwareVersion NOTIFY firmwareVersionChanged)
public:
    static FirmwareUpdater* instance();

    // Back to the idle start.
    Q_INVOKABLE void resetAll();

    // The installed version, written before a check; writing announces nothing.
    QString firmwareVersion() const { return m_firmwareVersion; }
    void setFirmwareVersion(const QString& version) { m_firmwareVersion = version; }

signals:
    void firmwareVersionChanged();

private:
    friend class Singleton<FirmwareUpdater>;
    QString m_firmwareVersion;
    explicit FirmwareUpdater(QObject* parent = nullptr);
};
