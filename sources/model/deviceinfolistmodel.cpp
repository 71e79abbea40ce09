/*
 * Holds DeviceInfo records in m_rows, a map keyed by IP text, and shows them as a flat list whose
 * row order is the key order. rowOf turns a key into its row, so the protected insert and remove
 * helpers can announce each change at the right place. field and the role-name functions are
 * static, so other list models can reuse them for their own rows.
 */
#include "model/deviceinfolistmodel.h"

#include <iterator>

DeviceInfoListModel::DeviceInfoListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int DeviceInfoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

const DeviceInfo* DeviceInfoListModel::recordAt(const QModelIndex& index) const
{
    if (index.row() < 0 || index.row() >= m_rows.size())
        return nullptr;
    // Steps from the first entry in key order; the cost grows with the row number.
    return &*std::next(m_rows.cbegin(), index.row());
}

QVariant DeviceInfoListModel::data(const QModelIndex& index, int role) const
{
    const DeviceInfo* row = recordAt(index);
    return row ? field(*row, role) : QVariant();
}

QVariant DeviceInfoListModel::field(const DeviceInfo& row, int role)
{
    // Roles outside the enum give an invalid QVariant.
    switch (role) {
    case ClassName: return row.ClassName;
    case InstanceName: return row.InstanceName;
    case IPAddress: return row.IPAddress;
    case SoftwareVersion: return row.SoftwareVersion;
    case HardwareVersion: return row.HardwareVersion;
    case NodeAddress: return row.NodeAddress;
    case IsFWUploaded: return row.IsFWUploaded;
    default: return QVariant();
    }
}

QHash<int, QByteArray> DeviceInfoListModel::roleNames() const
{
    return fieldRoleNames();
}

QHash<int, QByteArray> DeviceInfoListModel::identityRoleNames()
{
    return { { ClassName, "ClassName" },
             { InstanceName, "InstanceName" },
             { IPAddress, "IPAddress" },
             { SoftwareVersion, "SoftwareVersion" } };
}

QHash<int, QByteArray> DeviceInfoListModel::fieldRoleNames()
{
    QHash<int, QByteArray> names = identityRoleNames();
    names.insert(HardwareVersion, "HardwareVersion");
    names.insert(NodeAddress, "NodeAddress");
    names.insert(IsFWUploaded, "IsFWUploaded");
    return names;
}

int DeviceInfoListModel::rowOf(const QString& ip) const
{
    // The distance to lowerBound is the row of a listed key, or the row it would take.
    return int(std::distance(m_rows.cbegin(), m_rows.lowerBound(ip)));
}

bool DeviceInfoListModel::insertRecord(const DeviceInfo& record)
{
    if (m_rows.contains(record.IPAddress))
        return false;
    // Computed before the insert, this is the place the new key will take, which beginInsertRows
    // needs up front.
    const int row = rowOf(record.IPAddress);
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(record.IPAddress, record);
    endInsertRows();
    return true;
}

bool DeviceInfoListModel::removeRecord(const QString& ip)
{
    if (!m_rows.contains(ip))
        return false;
    // Taken before removal, while the key still has its row.
    const int row = rowOf(ip);
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.remove(ip);
    endRemoveRows();
    return true;
}

void DeviceInfoListModel::emitRowChanged(const QString& ip, const QVector<int>& roles)
{
    if (!m_rows.contains(ip))
        return;
    const QModelIndex at = index(rowOf(ip));
    // An empty roles list is passed as is, which Qt reads as every role having changed.
    emit dataChanged(at, at, roles);
}

void DeviceInfoListModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
    m_rows.clear();
    endRemoveRows();
}
