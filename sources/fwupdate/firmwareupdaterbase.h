#pragma once

#include "fwupdate/updateengine.h"

// What tells the processor's and the desktop controllers' firmware updaters apart.
using FirmwareUpdateVariant = UpdateVariant;

// The firmware updater of one kind of device: the update engine and the
// installed version it compares with.
class FirmwareUpdaterBase : public UpdateEngine
{
    Q_OBJECT
    Q_PROPERTY(QString firmwareVersion READ firmwareVersion WRITE setFirmwareVersion NOTIFY firmwareVersionChanged)
public:
    // Back to the idle start.
    Q_INVOKABLE void resetAll() { resetEngine(); }

    // The installed version, written before a check; writing announces nothing.
    QString firmwareVersion() const { return installedVersion(); }
    void setFirmwareVersion(const QString& version) { setInstalledVersion(version); }

signals:
    void firmwareVersionChanged();

protected:
    FirmwareUpdaterBase(FirmwareUpdateVariant variant, QObject* parent)
        : UpdateEngine(std::move(variant), parent)
    {
    }
};
