/*
 * Builds one row per output of the current configuration for the signal generator and keeps each
 * row's name, group and generator mute in step with processor values. populate binds three columns
 * per output row, using the same index as m_rows. Each column's changed signal passes the row
 * number to a handler, which copies the new value into that row. data and roleNames both read one
 * static role table, and setMute writes through the mute column.
 */
#include "signalgeneratormodel.h"

#include "controller/processornumber.h"

#include "base/constants.h"
#include "model/outputconfiguration.h"

#include <QDebug>

SignalGeneratorModel::SignalGeneratorModel(QObject* parent)
    : ChannelListModel(parent)
{
    // Each column reports the index of the binding that changed, which is also the row number
    // because populate binds by row index.
    connect(&m_names, &BindingColumn::changed, this, &SignalGeneratorModel::channelNameForIndex);
    connect(&m_groups, &BindingColumn::changed, this, &SignalGeneratorModel::groupIdForIndex);
    connect(&m_mutes, &BindingColumn::changed, this, &SignalGeneratorModel::muteChannelForIndex);
}

void SignalGeneratorModel::populate()
{
    for (int i = 0; i < OutputConfiguration::rowCount(m_config); ++i) {
        const OutputConfiguration::Row row = OutputConfiguration::row(m_config, i);
        OutputChannel record;
        // Aux rows carry only their label and Valid 0, and no bindings are made for them.
        if (row.kind == OutputConfiguration::AuxRow) {
            record.channelName = row.label;
            record.valid = 0;
            m_rows.append(record);
            continue;
        }
        const QString n = QString::number(row.numberInKind);
        QString mute;
        // The mute path depends on the kind and uses the output's number within that kind; a
        // bi-amp row also spans two rows.
        switch (row.kind) {
        case OutputConfiguration::BiAmpRow:
            record.rowCount = 2;
            mute = SIG_GEN_OUTPUT_BI_CHANNEL_MUTE_SV_PATH_FORMAT.arg(n);
            break;
        case OutputConfiguration::SubRow:
            mute = SIG_GEN_OUTPUT_SUB_CHANNEL_MUTE_SV_PATH_FORMAT.arg(n);
            break;
        default:
            mute = SIG_GEN_OUTPUT_CHANNEL_MUTE_SV_PATH_FORMAT.arg(n);
            break;
        }
        m_names.bind(i, row.namePath(), &BaseController::svStringValueChanged);
        // The group path uses the output's overall number, not its number within its kind.
        m_groups.bind(i, OUTPUT_GROUP_SV_PATH_FORMAT.arg(row.number), &BaseController::svStringValueChanged);
        m_mutes.bind(i, mute, &BaseController::svFloatValueChanged);
        m_rows.append(record);
    }
}

int SignalGeneratorModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

const QVector<ChannelListModel::Role<SignalGeneratorModel::OutputChannel>>& SignalGeneratorModel::roles()
{
    // Built once on first use and shared by data and roleNames, so a role's name and its value
    // come from the same entry.
    static const QVector<Role<OutputChannel>> table{
        {RowCount, "RowCount", [](const OutputChannel& c) -> QVariant { return c.rowCount; }},
        {ColCount, "ColCount", [](const OutputChannel& c) -> QVariant { return c.colCount; }},
        {ChannelName, "ChannelName", [](const OutputChannel& c) -> QVariant { return c.channelName; }},
        {OutputGroup, "OutputGroup", [](const OutputChannel& c) -> QVariant { return c.groupId; }},
        {IsMute, "IsMute", [](const OutputChannel& c) -> QVariant { return c.muteChannel; }},
        {Valid, "Valid", [](const OutputChannel& c) -> QVariant { return c.valid; }},
    };
    return table;
}

QVariant SignalGeneratorModel::data(const QModelIndex& index, int role) const
{
    return roleData(m_rows, index, role, roles());
}

QHash<int, QByteArray> SignalGeneratorModel::roleNames() const
{
    return roleNamesOf(roles());
}

void SignalGeneratorModel::setMute(int row, int state)
{
    // Rows out of range, and rows for which the mute column gives nothing, are refused; the state
    // is sent as its decimal text.
    if (row < 0 || row >= m_rows.size() || !m_mutes.at(row)) {
        qDebug() << Q_FUNC_INFO << "row" << row << "has no generator mute";
        return;
    }
    m_mutes.set(row, QString::number(state));
}

void SignalGeneratorModel::channelNameForIndex(int row)
{
    storeFrom(m_rows, m_names, row,
              [](OutputChannel& c, const BaseController& binding) { c.channelName = binding.svStringValue(); });
}

void SignalGeneratorModel::groupIdForIndex(int row)
{
    storeFrom(m_rows, m_groups, row,
              [](OutputChannel& c, const BaseController& binding) { c.groupId = groupNumber(binding.svStringValue()); });
}

void SignalGeneratorModel::muteChannelForIndex(int row)
{
    // The mute arrives as a float and is stored as an integer through processorInt.
    storeFrom(m_rows, m_mutes, row,
              [](OutputChannel& c, const BaseController& binding) { c.muteChannel = processorInt(binding.svFloatValue()); });
}
