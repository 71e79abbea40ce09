/*
 * A plain record of one discovered device, kept as text fields, and a map of such records keyed by
 * IP-address text. Both are registered as meta-types so they can travel in queued signals and
 * QVariant.
 */
#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

// One device found on the network, keyed by its IP-address text in maps.
struct DeviceInfo
{
    QString IPAddress;
    QString ClassName;
    QString InstanceName;
    QString SoftwareVersion;
    QString HardwareVersion;
    QString NodeAddress;
    QString IsFWUploaded;
};

// Equal only when all seven fields match exactly; no field is ignored.
inline bool operator==(const DeviceInfo& a, const DeviceInfo& b)
{
    return a.IPAddress == b.IPAddress && a.ClassName == b.ClassName && a.InstanceName == b.InstanceName
        && a.SoftwareVersion == b.SoftwareVersion && a.HardwareVersion == b.HardwareVersion
        && a.NodeAddress == b.NodeAddress && a.IsFWUploaded == b.IsFWUploaded;
}

inline bool operator!=(const DeviceInfo& a, const DeviceInfo& b)
{
    return !(a == b);
}

using DeviceInfoMap = QMap<QString, DeviceInfo>;

Q_DECLARE_METATYPE(DeviceInfo)
Q_DECLARE_METATYPE(DeviceInfoMap)
