#pragma once

// A channel list model as every one is written (ARCHITECTURE.md, "Add a list
// model"). Copy to sources/model/, rename, add to the models layer in
// sources/CMakeLists.txt and register it in qmlregistration.cpp.

#include "model/bindingcolumn.h"
#include "model/channellistmodel.h"

// One row per output row of the layout; the row's speaker name, bound live.
class SkeletonListModel : public ChannelListModel
{
    Q_OBJECT
public:
    enum Roles
    {
        Label = Qt::UserRole + 1,
        Name
    };
    Q_ENUM(Roles)

    struct Row
    {
        QString label;
        QString name;
    };

    explicit SkeletonListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // One write per edit, through the row's binding; nothing for a row without one.
    Q_INVOKABLE void setName(int row, const QString& name);

private:
    // Runs once, when the page sets the configuration.
    void populate() override;
    // The roles, declared once: data() and roleNames() read this table.
    static const QVector<Role<Row>>& roles();
    // The bound columns, declared once: role, SV of an output row, the value
    // signal followed and the conversion into the row. They bind, follow and write.
    static const Columns<Row, OutputConfiguration::Row>::Table& columns();

    QList<Row> m_rows;
    Columns<Row, OutputConfiguration::Row> m_columns{ this, m_rows, columns() };
};
