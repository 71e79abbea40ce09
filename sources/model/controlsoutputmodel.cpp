#include "model/controlsoutputmodel.h"

#include "base/constants.h"
#include "model/outputconfiguration.h"

#include <cmath>

namespace {

int truncated(float value)
{
    return std::isfinite(value) ? int(std::trunc(value)) : 0;
}

} // namespace

ControlsOutputModel::ControlsOutputModel(QObject* parent)
    : ChannelListModel(parent)
{
    connect(&m_lamps, &LampColumn::changed, this, &ControlsOutputModel::signalStrengthForChannelIndex);
    connect(&m_names, &BindingColumn::changed, this, &ControlsOutputModel::channelNameForIndex);
    connect(&m_groups, &BindingColumn::changed, this, &ControlsOutputModel::groupIdForIndex);
    connect(&m_mutes, &BindingColumn::changed, this, &ControlsOutputModel::muteChannelForIndex);
    connect(&m_solos, &BindingColumn::changed, this, &ControlsOutputModel::soloChannelForIndex);
}

void ControlsOutputModel::populate()
{
    const int rows = OutputConfiguration::rowCount(m_config);
    for (int i = 0; i < rows; ++i) {
        const OutputConfiguration::Row row = OutputConfiguration::row(m_config, i);
        OutputChannel record;
        m_lamps.poll(i, OUTPUT_CHANNEL_SIGNAL_SV_PATH_FORMAT.arg(row.firstOutput));
        if (row.secondOutput > 0) {
            m_lamps.poll(i, OUTPUT_CHANNEL_SIGNAL_SV_PATH_FORMAT.arg(row.secondOutput));
            record.rowCount = 2;
        }
        if (row.kind == OutputConfiguration::AuxRow) {
            record.channelName = row.label;
            record.isMute = -1;
            record.isSolo = -1;
            record.valid = 0;
            m_rows.append(record);
            continue;
        }

        m_names.bind(i, row.namePath(), &BaseController::svStringValueChanged);
        m_groups.bind(i, OUTPUT_GROUP_SV_PATH_FORMAT.arg(row.number), &BaseController::svStringValueChanged);
        m_mutes.bind(i, row.mutePath(), &BaseController::svFloatValueChanged);
        m_solos.bind(i, row.soloPath(), &BaseController::svFloatValueChanged);
        m_rows.append(record);
    }
}

int ControlsOutputModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

const QVector<ChannelListModel::Role<ControlsOutputModel::OutputChannel>>& ControlsOutputModel::roles()
{
    static const QVector<Role<OutputChannel>> table{
        {RowCount, "RowCount", [](const OutputChannel& c) -> QVariant { return c.rowCount; }},
        {ColCount, "ColCount", [](const OutputChannel& c) -> QVariant { return c.colCount; }},
        {SignalStrength, "SignalStrength", [](const OutputChannel& c) -> QVariant { return c.signalStrength; }},
        {SignalStrength2, "SignalStrength2", [](const OutputChannel& c) -> QVariant { return c.signalStrength2; }},
        {ChannelName, "ChannelName", [](const OutputChannel& c) -> QVariant { return c.channelName; }},
        {OutputGroup, "OutputGroup", [](const OutputChannel& c) -> QVariant { return c.outputGroup; }},
        {IsMute, "IsMute", [](const OutputChannel& c) -> QVariant { return c.isMute; }},
        {IsSolo, "IsSolo", [](const OutputChannel& c) -> QVariant { return c.isSolo; }},
        {Valid, "Valid", [](const OutputChannel& c) -> QVariant { return c.valid; }},
    };
    return table;
}

QVariant ControlsOutputModel::data(const QModelIndex& index, int role) const
{
    return roleData(m_rows, index, role, roles());
}

QHash<int, QByteArray> ControlsOutputModel::roleNames() const
{
    return roleNamesOf(roles());
}

void ControlsOutputModel::setMute(int channel, int state)
{
    m_mutes.set(channel, QString::number(state));
}

void ControlsOutputModel::setSolo(int channel, int state)
{
    m_solos.set(channel, QString::number(state));
}

void ControlsOutputModel::signalStrengthForChannelIndex(int row)
{
    const OutputConfiguration::Row r = OutputConfiguration::row(m_config, row);
    const int first = r.isValid() ? lampLevel(m_lamps.text(r.firstOutput - 1)) : 0;
    const int second = r.secondOutput > 0 ? lampLevel(m_lamps.text(r.secondOutput - 1)) : 0;
    updateRow(m_rows, row, [first, second](OutputChannel& c) {
        c.signalStrength = first;
        c.signalStrength2 = second;
    });
}

void ControlsOutputModel::channelNameForIndex(int row)
{
    storeFrom(m_rows, m_names, row, [](OutputChannel& c, const BaseController& binding) {
        c.channelName = binding.svStringValue();
    });
}

void ControlsOutputModel::groupIdForIndex(int row)
{
    storeFrom(m_rows, m_groups, row, [](OutputChannel& c, const BaseController& binding) {
        c.outputGroup = groupNumber(binding.svStringValue());
    });
}

void ControlsOutputModel::muteChannelForIndex(int row)
{
    storeFrom(m_rows, m_mutes, row, [](OutputChannel& c, const BaseController& binding) {
        c.isMute = truncated(binding.svFloatValue());
    });
}

void ControlsOutputModel::soloChannelForIndex(int row)
{
    storeFrom(m_rows, m_solos, row, [](OutputChannel& c, const BaseController& binding) {
        c.isSolo = truncated(binding.svFloatValue());
    });
}
