#pragma once

#include "communication/deviceinfo.h"

#include <QAbstractListModel>

// A list of device records in IP-text order (so 10.0.0.10 comes before
// 10.0.0.9), with one role per field; rows are announced at their sorted place.
class DeviceInfoListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles
    {
        ClassName = Qt::UserRole + 1,
        InstanceName,
        IPAddress,
        SoftwareVersion,
        HardwareVersion,
        NodeAddress,
        IsFWUploaded
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Removes every row, announced as one removal.
    void clear();

    bool contains(const QString& ip) const { return m_rows.contains(ip); }
    DeviceInfo record(const QString& ip) const { return m_rows.value(ip); }

    // A record's field for one of the roles above, and the role names.
    static QVariant field(const DeviceInfo& record, int role);
    static QHash<int, QByteArray> fieldRoleNames();
    // The names of the roles ClassName to SoftwareVersion, which every device list shares.
    static QHash<int, QByteArray> identityRoleNames();

protected:
    explicit DeviceInfoListModel(QObject* parent = nullptr);

    // The record of a valid row, or null.
    const DeviceInfo* recordAt(const QModelIndex& index) const;
    // The row a key has, or would have once inserted.
    int rowOf(const QString& ip) const;
    // Enters a record under its address at its sorted row; false if listed.
    bool insertRecord(const DeviceInfo& record);
    // Removes one row; false if the address is not listed.
    bool removeRecord(const QString& ip);
    void emitRowChanged(const QString& ip, const QVector<int>& roles = {});

    DeviceInfoMap m_rows;
};
