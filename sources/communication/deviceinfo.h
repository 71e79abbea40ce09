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

using DeviceInfoMap = QMap<QString, DeviceInfo>;

Q_DECLARE_METATYPE(DeviceInfo)
Q_DECLARE_METATYPE(DeviceInfoMap)
