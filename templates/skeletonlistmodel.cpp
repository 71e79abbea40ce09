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
        // Positions of a column follow the rows that have the SV.
        if (!row.namePath().isEmpty())
            m_names.bind(i, row.namePath(), &BaseController::svStringValueChanged);
    }
}

int SkeletonListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant SkeletonListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Row& r = m_rows.at(index.row());
    switch (role) {
    case Label: return r.label;
    case Name: return r.name;
    default: return QVariant();
    }
}

QHash<int, QByteArray> SkeletonListModel::roleNames() const
{
    return {{Label, "label"}, {Name, "name"}};
}

void SkeletonListModel::setName(int row, const QString& name)
{
    m_names.set(row, name);
}

void SkeletonListModel::nameForIndex(int row)
{
    storeFrom(m_rows, m_names, row, [](Row& r, const BaseController& binding) { r.name = binding.svStringValue(); });
}
