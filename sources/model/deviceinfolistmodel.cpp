#include "model/deviceinfolistmodel.h"

DeviceInfoListModel::DeviceInfoListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int DeviceInfoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant DeviceInfoListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    return field(m_rows.at(index.row()), role);
}

QVariant DeviceInfoListModel::field(const DeviceInfo& row, int role)
{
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

QHash<int, QByteArray> DeviceInfoListModel::fieldRoleNames()
{
    return {{ClassName, "ClassName"},         {InstanceName, "InstanceName"},
            {IPAddress, "IPAddress"},         {SoftwareVersion, "SoftwareVersion"},
            {HardwareVersion, "HardwareVersion"}, {NodeAddress, "NodeAddress"},
            {IsFWUploaded, "IsFWUploaded"}};
}

void DeviceInfoListModel::clear()
{
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
}
