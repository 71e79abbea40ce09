#pragma once

#include "communication/deviceinfo.h"
#include "model/discoveryrowcap.h"

#include <QAbstractListModel>
#include <QSet>
#include <QMap>

class DeviceDiscovery;

// The processors found on the network, in IP-text order, for the discovery
// page. Lists a processor as soon as it answers, merges each scan result row
// by row (at most DiscoveryRowCap::MaxRows rows), flags rows that share a
// node address, follows the network watchdog and relays the session events
// the page needs after a connect.
class DeviceDiscoveredListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // The record roles of DeviceInfoListModel, then the conflict flag in place
    // of the upload result.
    enum Roles
    {
        ClassName = Qt::UserRole + 1,
        InstanceName,
        IPAddress,
        SoftwareVersion,
        HardwareVersion,
        NodeAddress,
        IsConflict
    };

    explicit DeviceDiscoveredListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    DeviceDiscovery* discovery() const { return m_discovery; }

    Q_INVOKABLE void startScanning();
    Q_INVOKABLE void stopScanning();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void getDeviceDetailsForIP(const QString& ipAddress);
    Q_INVOKABLE void ignoreDeviceDetailsResponse();
    Q_INVOKABLE void waitForPassword();
    Q_INVOKABLE void changeIntoName(const QString& ipAddress, const QString& name);
    Q_INVOKABLE void changeNodeAddress(const QString& ipAddress, const QString& name);

public slots:
    void onDeviceList(const QMap<QString, DeviceInfo>& devices);
    // A processor answered the scan under way: listed at once while there is
    // room (a full list gives places at the report only).
    void onDeviceAnswered(const DeviceInfo& device);
    void onNetworkAvailableChanged(bool bAvailable);

signals:
    void noDeviceFound();
    void invalidIP();
    void deviceConfirmed(const QString& deviceType);
    void scanningForDevices();
    void authenticated(bool status);
    void connectionTimeOut();

private:
    int rowOf(const QString& key) const;
    void removeKey(const QString& key);
    void removeAllRows();
    void markNodeAddress(const QString& nodeAddress);
    void nodeIdCoflictResolve();

    DeviceDiscovery* m_discovery = nullptr;
    DeviceInfoMap m_rows;
    // Rows the last report missed: a row goes when two reports in a row
    // miss it, so one late answer does not move the rows under the pointer.
    QSet<QString> m_missedOnce;
    DiscoveryRowCap m_cap{ QStringLiteral("the processors'") };
    // Node address -> 1 when two or more rows carry it.
    QMap<QString, char> m_conflicts;
};
