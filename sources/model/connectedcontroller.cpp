#include "connectedcontroller.h"

ConnectedController::ConnectedController(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ConnectedController::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant ConnectedController::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const DeviceInfo& row = m_rows.at(index.row());
    switch (role) {
    case ClassName: return row.ClassName;
    case InstanceName: return row.InstanceName;
    case IPAddress: return row.IPAddress;
    case SoftwareVersion: return row.SoftwareVersion;
    case IsFWUploaded: return row.IsFWUploaded;
    default: return QVariant();
    }
}

QHash<int, QByteArray> ConnectedController::roleNames() const
{
    return {{ClassName, "ClassName"},
            {InstanceName, "InstanceName"},
            {IPAddress, "IPAddress"},
            {SoftwareVersion, "SoftwareVersion"},
            {IsFWUploaded, "IsFWUploaded"}};
}

void ConnectedController::clear()
{
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
}
