#include "skeletonlistmodel.h"

#include "model/outputconfiguration.h"

SkeletonListModel::SkeletonListModel(QObject* parent)
    : ChannelListModel(parent)
{
    connect(&m_names, &BindingColumn::changed, this, &SkeletonListModel::nameForIndex);
}

void SkeletonListModel::populate()
{
    for (int i = 0; i < OutputConfiguration::rowCount(m_config); ++i) {
        const OutputConfiguration::Row row = OutputConfiguration::row(m_config, i);
        m_rows.append(Row{row.label, QString()});
        // Aux rows, which have no name SV, come last: positions are rows.
        if (!row.namePath().isEmpty())
            m_names.bind(i, row.namePath(), &BaseController::svStringValueChanged);
    }
}

int SkeletonListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

const QVector<ChannelListModel::Role<SkeletonListModel::Row>>& SkeletonListModel::roles()
{
    static const QVector<Role<Row>> table{
        {Label, "label", [](const Row& r) -> QVariant { return r.label; }},
        {Name, "name", [](const Row& r) -> QVariant { return r.name; }},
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
    m_names.set(row, name);
}

void SkeletonListModel::nameForIndex(int row)
{
    storeFrom(m_rows, m_names, row, [](Row& r, const BaseController& binding) { r.name = binding.svStringValue(); });
}
