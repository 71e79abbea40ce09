#pragma once

#include "model/bindingcolumn.h"

#include <QAbstractListModel>
#include <QList>
#include <QVector>

// Base of the channel list models: stores one field of a row the way every
// column slot does (a value for a row past the end appends one default row).
class ChannelListModel : public QAbstractListModel
{
    Q_OBJECT
    // The speaker layout the rows follow. The first one set builds the rows;
    // they keep it for the model's life (a page is rebuilt for a new layout).
    Q_PROPERTY(int configuration READ configuration WRITE setConfiguration NOTIFY configurationChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int configuration() const { return m_config; }
    void setConfiguration(int configuration);
    bool hasConfiguration() const { return m_configured; }

    // One role of the rows: its id, its name and how a row shows it. A model
    // declares its roles once, in one table that data() and roleNames() read.
    template<typename Record>
    struct Role
    {
        int id;
        const char* name;
        QVariant (*read)(const Record&);
    };

signals:
    void configurationChanged(int configuration);

protected:
    // Builds the rows of configuration(); called once, when it is first set.
    virtual void populate() {}

    // roles: the roles apply may change (empty: all of them).
    template<typename Record, typename Apply>
    void updateRow(QList<Record>& rows, int row, Apply apply, const QVector<int>& roles = {})
    {
        if (row < 0)
            return;
        if (row >= rows.size()) {
            const int at = rows.size();
            beginInsertRows(QModelIndex(), at, at);
            Record record;
            apply(record);
            rows.append(record);
            endInsertRows();
            return;
        }
        Record record = rows.at(row);
        apply(record);
        rows[row] = record;
        emit dataChanged(index(row), index(row), roles);
    }

    // The column slot of a row: reads the row's binding (none: nothing happens)
    // and stores what apply takes from it.
    template<typename Record, typename Apply>
    void storeFrom(QList<Record>& rows, const BindingColumn& column, int row, Apply apply,
                   const QVector<int>& roles = {})
    {
        const BaseController* binding = column.at(row);
        if (!binding)
            return;
        updateRow(rows, row, [&](Record& record) { apply(record, *binding); }, roles);
    }

    template<typename Record>
    static QVariant roleData(const QList<Record>& rows, const QModelIndex& index, int role,
                             const QVector<Role<Record>>& roles)
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= rows.size())
            return QVariant();
        for (const Role<Record>& r : roles) {
            if (r.id == role)
                return r.read(rows.at(index.row()));
        }
        return QVariant();
    }

    template<typename Record>
    static QHash<int, QByteArray> roleNamesOf(const QVector<Role<Record>>& roles)
    {
        QHash<int, QByteArray> names;
        for (const Role<Record>& r : roles)
            names.insert(r.id, r.name);
        return names;
    }

    // The value written by a bound row as a group number 0..12 (others are 0).
    static int groupNumber(const QString& text);

    int m_config = -1;

private:
    bool m_configured = false;
};
