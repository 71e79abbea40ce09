#pragma once

#include "base/constants.h"
#include "model/bindingcolumn.h"
#include "model/outputconfiguration.h"

#include <QAbstractListModel>
#include <QList>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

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

    // One bound column of the rows, declared once: the role it stores, the SV
    // of a row (from what a row is made of: an Input, an OutputConfiguration::Row;
    // empty when the row has none), the value signal it follows and how the
    // binding's value goes into the record.
    template<typename Record, typename Source>
    struct Column
    {
        int role;
        std::function<QString(const Source&)> path;
        BindingColumn::Follows follows;
        void (*store)(Record&, const BaseController&);
    };

    // An input of the input lists: 1..24, and whether it is the talkback
    // microphone (input 24 of the layouts with an aux pair).
    struct Input
    {
        int number;
        bool talkback;
    };
    static Input input(int configuration, int row);

    // Column paths: format with the input's number, or with the output row's
    // number; an input's name (none for the talkback microphone).
    static std::function<QString(const Input&)> inputSv(const QString& format);
    static std::function<QString(const OutputConfiguration::Row&)> rowSv(const QString& format);
    static QString inputNamePath(const Input& input);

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
    // A float value toward zero; 0 for one that is not finite.
    static int truncated(float value);

    // The bound columns of a model, one BindingColumn per declared column: binds
    // a row's SVs, stores a binding's new value in its row (announcing only the
    // column's role) and writes through a row's binding.
    template<typename Record, typename Source>
    class Columns
    {
    public:
        using Table = QVector<Column<Record, Source>>;

        Columns(ChannelListModel* model, QList<Record>& rows, const Table& table)
            : m_model(model)
            , m_rows(rows)
            , m_table(table)
        {
            for (int i = 0; i < m_table.size(); ++i) {
                m_bindings.push_back(std::make_unique<BindingColumn>());
                QObject::connect(m_bindings.back().get(), &BindingColumn::changed, model,
                                 [this, i](int row) { storeAt(i, row); });
            }
        }
        Columns(const Columns&) = delete;
        Columns& operator=(const Columns&) = delete;

        // Binds every column that has an SV for source as row.
        void bind(int row, const Source& source)
        {
            for (int i = 0; i < m_table.size(); ++i)
                bindAt(i, row, source);
        }

        // Binds the columns of roles, in that order (where subscriptions
        // interleave with other bindings of the row).
        void bind(int row, const Source& source, std::initializer_list<int> roles)
        {
            for (int role : roles)
                bindAt(indexOf(role), row, source);
        }

        // Stores the value of row's binding of the role's column; nothing
        // when the row has none.
        void store(int role, int row) { storeAt(indexOf(role), row); }

        // "set" through row's binding of the role's column.
        bool set(int role, int row, const QString& value)
        {
            BindingColumn* column = of(role);
            return column && column->setRow(row, value);
        }

        // The role's column, or nullptr for a role that is not bound.
        BindingColumn* of(int role) const
        {
            const int i = indexOf(role);
            return i < 0 ? nullptr : m_bindings[size_t(i)].get();
        }

    private:
        void bindAt(int i, int row, const Source& source)
        {
            if (i < 0)
                return;
            const QString path = m_table.at(i).path(source);
            if (!path.isEmpty())
                m_bindings[size_t(i)]->bind(row, path, m_table.at(i).follows);
        }

        int indexOf(int role) const
        {
            for (int i = 0; i < m_table.size(); ++i) {
                if (m_table.at(i).role == role)
                    return i;
            }
            return -1;
        }

        void storeAt(int i, int row)
        {
            if (i < 0)
                return;
            const BaseController* binding = m_bindings[size_t(i)]->atRow(row);
            if (!binding)
                return;
            const Column<Record, Source>& column = m_table.at(i);
            m_model->updateRow(m_rows, row, [&](Record& record) { column.store(record, *binding); }, { column.role });
            m_model->stored(column.role, row);
        }

        ChannelListModel* m_model;
        QList<Record>& m_rows;
        const Table m_table;
        std::vector<std::unique_ptr<BindingColumn>> m_bindings;
    };

    // The name, group, mute and solo columns of the output rows, for a record
    // with channelName, outputGroup, isMute and isSolo.
    template<typename Record>
    static typename Columns<Record, OutputConfiguration::Row>::Table outputStripColumns(int name, int group, int mute,
                                                                                       int solo)
    {
        using Row = OutputConfiguration::Row;
        return {
            {name, &Row::namePath, BindingColumn::Follows::String,
             [](Record& c, const BaseController& b) { c.channelName = b.svStringValue(); }},
            {group, rowSv(OUTPUT_GROUP_SV_PATH_FORMAT), BindingColumn::Follows::String,
             [](Record& c, const BaseController& b) { c.outputGroup = groupNumber(b.svStringValue()); }},
            {mute, &Row::mutePath, BindingColumn::Follows::Float,
             [](Record& c, const BaseController& b) { c.isMute = truncated(b.svFloatValue()); }},
            {solo, &Row::soloPath, BindingColumn::Follows::Float,
             [](Record& c, const BaseController& b) { c.isSolo = truncated(b.svFloatValue()); }},
        };
    }

    // Called after a declared column stored a row's new value.
    virtual void stored(int role, int row)
    {
        Q_UNUSED(role)
        Q_UNUSED(row)
    }

    int m_config = -1;

private:
    bool m_configured = false;
};
