#pragma once

#include "fwupdate/updateengine.h"

// What tells the processor's and the desktop controllers' firmware updaters
// apart. Data only: the shared engine reads it.
struct FirmwareUpdateVariant
{
    QString productionCatalogue;
    QString validationCatalogue;
    bool validationAtStart = false;
    // The query that turns the catalogue into "version|image URL[|instructions]" texts.
    QString query;
    int fieldsPerEntry = 2;
    // The image cache, under the user folder.
    QString cacheFolder;
    // Newer than the installed firmware (else: the newest in the catalogue).
    bool newerThanInstalled = false;
    // A failed request offers a newer image from the cache.
    bool cachedImageFallback = false;
};

// The firmware updater of one kind of device: the update engine, the installed
// version it compares with and its variant.
class FirmwareUpdaterBase : public UpdateEngine
{
    Q_OBJECT
    Q_PROPERTY(QString firmwareVersion READ firmwareVersion WRITE setFirmwareVersion NOTIFY firmwareVersionChanged)
public:
    // Back to the idle start.
    Q_INVOKABLE void resetAll();

    // The installed version, written before a check; writing announces nothing.
    QString firmwareVersion() const { return m_firmwareVersion; }
    void setFirmwareVersion(const QString& version) { m_firmwareVersion = version; }

    const FirmwareUpdateVariant& variant() const { return m_variant; }

signals:
    void firmwareVersionChanged();

protected:
    FirmwareUpdaterBase(FirmwareUpdateVariant variant, QObject* parent);

private:
    const FirmwareUpdateVariant m_variant;
    QString m_firmwareVersion;
};
