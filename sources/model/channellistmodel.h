#pragma once

#include "bindingcolumn.h"

#include <QAbstractListModel>
#include <QList>
#include <QVector>

// Base of the channel list models: stores one field of a row the way every
// column slot does (a value for a row past the end appends one default row).
class ChannelListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

protected:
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

    // The value written by a bound row as a group number 0..12 (others are 0).
    static int groupNumber(const QString& text);
};
