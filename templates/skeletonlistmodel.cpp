/*
 * A sample channel list model. populate() builds one Row per output row of the configuration and
 * binds the Name column to that row's name SV. data() and roleNames() read the static role table.
 * The bound column writes SV updates into m_rows and sends setName edits back to the device.
 */
#include "skeletonlistmodel.h"

SkeletonListModel::SkeletonListModel(QObject* parent)
    : ChannelListModel(parent)
{
}

void SkeletonListModel::populate()
{
    // m_rows is not cleared here. Each call appends one more Row per output row.
    for (int i = 0; i < OutputConfiguration::rowCount(m_config); ++i) {
        const OutputConfiguration::Row row = OutputConfiguration::row(m_config, i);
        // The name starts empty and is filled in only when the bound SV sends its value.
        m_rows.append(Row{row.label, QString()});
        // Binds every column with an SV for the row (aux rows have no name SV).
        m_columns.bind(i, row);
    }
}

int SkeletonListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : m_rows.size();
}

const QVector<ChannelListModel::Role<SkeletonListModel::Row>>& SkeletonListModel::roles()
{
    // The function-local static builds this table once, and every instance shares it.
    static const QVector<Role<Row>> table{
        {Label, "label", [](const Row& r) -> QVariant { return r.label; }},
        {Name, "name", [](const Row& r) -> QVariant { return r.name; }},
    };
    return table;
}

const ChannelListModel::Columns<SkeletonListModel::Row, OutputConfiguration::Row>::Table& SkeletonListModel::columns()
{
    // When the row's namePath SV sends a string value, the lambda copies it into the Row's name.
    static const Columns<Row, OutputConfiguration::Row>::Table table{
        {Name, &OutputConfiguration::Row::namePath, BindingColumn::Follows::String,
         [](Row& r, const BaseController& b) { r.name = b.svStringValue(); }},
    };
    return table;
}

QVariant SkeletonListModel::data(const QModelIndex& index, int role) const
{
    return roleData(m_rows, index, role, roles());
}

QHash<int, QByteArray> SkeletonListModel::roleNames() const
{
    return roleNamesOf(roles());
}

void SkeletonListModel::setName(int row, const QString& name)
{
    // The write goes to the row's bound SV, not to m_rows. The row changes when the device reports
    // the new value.
    m_columns.set(Name, row, name);
}
