/*
 * Maintains the discovered-processor rows in m_rows, keyed by IP text, and fills them from a
 * DeviceDiscovery the model owns. During a scan, onDeviceAnswered inserts each answer as it
 * arrives. onDeviceList merges each full report against the current rows: DiscoveryRowCap decides
 * whether a new address may take a place, and m_missedOnce lets a missed row survive one report.
 * After either path the node-address counts in m_conflicts are rebuilt, so data() can flag rows
 * that share an address. Losing the network clears the rows, and discovery and session signals are
 * relayed to the page.
 */
#include "model/devicediscoveredlistmodel.h"

#include "communication/clientconnectionwatchdog.h"
#include "base/constants.h"
#include "communication/devicediscovery.h"
#include "model/deviceinfolistmodel.h"
#include "communication/tcpclient.h"

#include <QDebug>

#include <iterator>

DeviceDiscoveredListModel::DeviceDiscoveredListModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_discovery(new DeviceDiscovery(this))
{
    connect(m_discovery, &DeviceDiscovery::deviceList, this, &DeviceDiscoveredListModel::onDeviceList);
    connect(m_discovery, &DeviceDiscovery::deviceAnswered, this, &DeviceDiscoveredListModel::onDeviceAnswered);
    connect(ClientConnectionWatchDog::instance(), &ClientConnectionWatchDog::networkAvailableChanged, this,
            &DeviceDiscoveredListModel::onNetworkAvailableChanged);
    // Signal-to-signal connections pass these discovery events to the page unchanged.
    connect(m_discovery, &DeviceDiscovery::noDeviceFound, this, &DeviceDiscoveredListModel::noDeviceFound);
    connect(m_discovery, &DeviceDiscovery::deviceConfirmed, this, &DeviceDiscoveredListModel::deviceConfirmed);
    connect(m_discovery, &DeviceDiscovery::invalidIP, this, &DeviceDiscoveredListModel::invalidIP);

    TCPClient* session = TCPClient::instance();
    connect(session, &TCPClient::authenticated, this, &DeviceDiscoveredListModel::authenticated);
    // A timeout and a lost connection both reach the page as connectionTimeOut.
    connect(session, &TCPClient::timeOutError, this, &DeviceDiscoveredListModel::connectionTimeOut);
    connect(session, &TCPClient::connectionLost, this, &DeviceDiscoveredListModel::connectionTimeOut);
}

int DeviceDiscoveredListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant DeviceDiscoveredListModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    // QMap iterates in key order, so stepping row places from the first entry reaches the record
    // shown at that row; the cost grows with the row number.
    const DeviceInfo& record = *std::next(m_rows.cbegin(), index.row());
    // An address counted once maps to 0 and one seen again to 1, so every row sharing an address
    // reads 1; an address missing from m_conflicts reads 0.
    if (role == IsConflict)
        return int(m_conflicts.value(record.NodeAddress, 0) == 1 ? 1 : 0);
    return DeviceInfoListModel::field(record, role);
}

QHash<int, QByteArray> DeviceDiscoveredListModel::roleNames() const
{
    // IsConflict has the same value as the base IsFWUploaded role, so this insert replaces the
    // "IsFWUploaded" name rather than adding a role.
    QHash<int, QByteArray> names = DeviceInfoListModel::fieldRoleNames();
    names.insert(IsConflict, "IsConflict");
    return names;
}

int DeviceDiscoveredListModel::rowOf(const QString& key) const
{
    // lowerBound gives the listed key or the first greater one, so the distance is the key's row
    // when present and its sorted insertion row otherwise.
    return int(std::distance(m_rows.cbegin(), m_rows.lowerBound(key)));
}

void DeviceDiscoveredListModel::removeAllRows()
{
    m_missedOnce.clear();
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
    m_rows.clear();
    endRemoveRows();
}

void DeviceDiscoveredListModel::startScanning()
{
    removeAllRows();
    // Rows are cleared and the log flag reset even without a network; scanning then starts from
    // onNetworkAvailableChanged once the watchdog reports the network.
    m_cap.startSearch();
    if (!ClientConnectionWatchDog::instance()->networkAvailable())
        return;
    emit scanningForDevices();
    m_discovery->startScanning();
}

void DeviceDiscoveredListModel::stopScanning()
{
    m_discovery->stopScanning();
}

void DeviceDiscoveredListModel::clear()
{
    removeAllRows();
}

void DeviceDiscoveredListModel::getDeviceDetailsForIP(const QString& ipAddress)
{
    m_discovery->getDeviceDetailsForIP(ipAddress);
}

void DeviceDiscoveredListModel::ignoreDeviceDetailsResponse()
{
    m_discovery->ignoreDeviceDetailsResponse();
}

void DeviceDiscoveredListModel::waitForPassword()
{
    m_discovery->waitForPassword(true);
}

void DeviceDiscoveredListModel::changeIntoName(const QString& ipAddress, const QString& name)
{
    m_discovery->sendUDPMessge(SET_SORELLANDCNAME, ipAddress, name);
}

void DeviceDiscoveredListModel::changeNodeAddress(const QString& ipAddress, const QString& name)
{
    const auto row = m_rows.find(ipAddress);
    const bool listed = row != m_rows.end();
    const QString current = listed ? row->NodeAddress : QString();
    qDebug().noquote() << Q_FUNC_INFO << ipAddress << name << " check condition :" << (listed ? "true" : "false")
                       << current << name;
    // Nothing is sent for an unlisted address or an unchanged name; the local record changes
    // before the UDP message, so the flags rebuilt below already use the new address.
    if (!listed || current == name)
        return;

    row->NodeAddress = name;
    qDebug().noquote() << Q_FUNC_INFO << "after set -" << row->NodeAddress;
    m_discovery->sendUDPMessge(NODEADDRESS_SORELLANDC, ipAddress, name);
    nodeIdCoflictResolve();
}

void DeviceDiscoveredListModel::removeKey(const QString& key)
{
    // The row is taken before removal, while the key is still in the map; callers pass only listed
    // keys, since an absent key would yield its insertion row.
    const int row = rowOf(key);
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.remove(key);
    endRemoveRows();
}

void DeviceDiscoveredListModel::onDeviceList(const QMap<QString, DeviceInfo>& devices)
{
    QSet<QString> missed;
    const QStringList keys = m_rows.keys();
    // Stamps the current rows before any removal or insertion, so the cap can tell which missed
    // row was listed first.
    m_cap.sync(keys);
    for (const QString& key : keys) {
        if (devices.contains(key))
            continue;
        // On a first miss the row stays and goes into missed; a key already in m_missedOnce has
        // missed two reports and is removed. Example: X missing from report 1 stays, and missing
        // again from report 2 goes; answering in between keeps it out of missed and resets the
        // count.
        if (!m_missedOnce.contains(key)) {
            missed.insert(key);
            continue;
        }
        removeKey(key);
    }

    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        const auto existing = m_rows.find(it.key());
        if (existing != m_rows.end()) {
            // A listed device keeps its other fields; only the name and node address follow the
            // report.
            existing->InstanceName = it->InstanceName;
            existing->NodeAddress = it->NodeAddress;
            continue;
        }
        QString replaced;
        // When the list is full, placeFor names the earliest-listed missed row to give way and
        // takes it out of missed; false leaves this device unlisted for this report.
        if (!m_cap.placeFor(m_rows.size(), missed, replaced))
            continue;
        if (!replaced.isEmpty())
            removeKey(replaced);
        const int row = rowOf(it.key());
        beginInsertRows(QModelIndex(), row, row);
        m_rows.insert(it.key(), *it);
        endInsertRows();
        m_cap.listed(it.key());
    }
    // Replaced rows were taken out of missed, so only rows that missed this report and are still
    // listed carry one miss into the next.
    m_missedOnce = missed;

    // A row the report missed takes part with its last node address.
    m_conflicts.clear();
    for (const DeviceInfo& record : qAsConst(m_rows))
        markNodeAddress(record.NodeAddress);
    // One dataChanged over all rows covers the name and address updates above as well as the
    // rebuilt flags.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(m_rows.size() - 1), { InstanceName, NodeAddress, IsConflict });
}

void DeviceDiscoveredListModel::onDeviceAnswered(const DeviceInfo& device)
{
    const QString& key = device.IPAddress;
    // Unlike onDeviceList, no row is replaced here, and m_missedOnce is left as it is.
    if (key.isEmpty() || m_rows.contains(key) || m_rows.size() >= DiscoveryRowCap::MaxRows)
        return;
    const int row = rowOf(key);
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(key, device);
    endInsertRows();
    m_cap.listed(key);
    nodeIdCoflictResolve();
}

void DeviceDiscoveredListModel::markNodeAddress(const QString& nodeAddress)
{
    const bool seen = m_conflicts.contains(nodeAddress);
    // Example: addresses A, B, A give A→0, B→0, then A→1; a further A keeps 1.
    m_conflicts.insert(nodeAddress, seen ? 1 : 0);
}

void DeviceDiscoveredListModel::nodeIdCoflictResolve()
{
    m_conflicts.clear();
    for (const DeviceInfo& record : qAsConst(m_rows))
        markNodeAddress(record.NodeAddress);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(m_rows.size() - 1), { IsConflict });
}

void DeviceDiscoveredListModel::onNetworkAvailableChanged(bool bAvailable)
{
    if (bAvailable) {
        // Unlike startScanning, rows already listed are kept when the network returns.
        m_cap.startSearch();
        emit scanningForDevices();
        m_discovery->startScanning();
        return;
    }
    // Losing the network empties the list, stops discovery and tells the page that no device is
    // found.
    removeAllRows();
    m_discovery->stopScanning();
    emit noDeviceFound();
}
