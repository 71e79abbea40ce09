/*
 * Keeps the controllers whose session is up, keyed by IP address, each with a firmware result
 * text. The desktop controller list feeds it through deviceAdded, deviceRemoved, deviceRenamed and
 * isFWUploaded, and each change re-signals only the roles it touched.
 */
#include "model/connectedcontroller.h"

#include <QDebug>

ConnectedController::ConnectedController(QObject* parent)
    : DeviceInfoListModel(parent)
{
    qDebug() << " connected controller ";
}

QVariant ConnectedController::data(const QModelIndex& index, int role) const
{
    const DeviceInfo* row = recordAt(index);
    if (!row)
        return QVariant();
    if (role == IsFWUploaded)
        return row->IsFWUploaded;
    // The four identity roles, ClassName through SoftwareVersion, go to the shared field helper;
    // IsFWUploaded, the last enum value, is the only role outside that range.
    if (role >= ClassName && role <= SoftwareVersion)
        return field(*row, role);
    return QVariant();
}

QHash<int, QByteArray> ConnectedController::roleNames() const
{
    QHash<int, QByteArray> names = identityRoleNames();
    names.insert(IsFWUploaded, "IsFWUploaded");
    return names;
}

void ConnectedController::deviceAdded(const DeviceInfo& info)
{
    insertRecord(info);
}

void ConnectedController::deviceRemoved(const DeviceInfo& info)
{
    removeRecord(info.IPAddress);
}

void ConnectedController::deviceRenamed(const QString& ip, const QString& name)
{
    const auto row = m_rows.find(ip);
    // An unknown address or an unchanged name returns before emitRowChanged, so no change signal
    // is sent.
    if (row == m_rows.end() || row->InstanceName == name)
        return;
    row->InstanceName = name;
    emitRowChanged(ip, { InstanceName });
}

void ConnectedController::isFWUploaded(const QString& ip, const QString& text)
{
    qDebug() << Q_FUNC_INFO << ip;
    const auto row = m_rows.find(ip);
    if (row == m_rows.end())
        return;
    // The text is stored as given, and only the IsFWUploaded role is reported changed.
    row->IsFWUploaded = text;
    emitRowChanged(ip, { IsFWUploaded });
}
