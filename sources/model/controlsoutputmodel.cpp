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

QVariant ControlsOutputModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const OutputChannel& c = m_rows.at(index.row());
    switch (role) {
    case RowCount: return c.rowCount;
    case ColCount: return c.colCount;
    case SignalStrength: return c.signalStrength;
    case SignalStrength2: return c.signalStrength2;
    case ChannelName: return c.channelName;
    case OutputGroup: return c.outputGroup;
    case IsMute: return c.isMute;
    case IsSolo: return c.isSolo;
    case Valid: return c.valid;
    default: return QVariant();
    }
}

QHash<int, QByteArray> ControlsOutputModel::roleNames() const
{
    return {
        { RowCount, "RowCount" },
        { ColCount, "ColCount" },
        { SignalStrength, "SignalStrength" },
        { SignalStrength2, "SignalStrength2" },
        { ChannelName, "ChannelName" },
        { OutputGroup, "OutputGroup" },
        { IsMute, "IsMute" },
        { IsSolo, "IsSolo" },
        { Valid, "Valid" },
    };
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
