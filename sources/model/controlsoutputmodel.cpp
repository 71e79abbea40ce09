/*
 * Lists the output rows of the current layout for the controls screen. populate asks
 * OutputConfiguration for each row of m_config and starts one lamp poll per physical output, two
 * for a row with a second output. It binds name, group, mute and solo columns on every row except
 * aux rows, which get a fixed label, -1 for mute and solo, and valid 0. Lamp changes come back
 * through signalStrengthForChannelIndex, setMute and setSolo write through the columns, and the
 * store slots copy bound values into rows.
 */
#include "model/controlsoutputmodel.h"

#include "base/constants.h"
#include "model/outputconfiguration.h"

#include <cmath>

ControlsOutputModel::ControlsOutputModel(QObject* parent)
    : ChannelListModel(parent)
{
    connect(&m_lamps, &LampColumn::changed, this, &ControlsOutputModel::signalStrengthForChannelIndex);
}

void ControlsOutputModel::populate()
{
    const int rows = OutputConfiguration::rowCount(m_config);
    for (int i = 0; i < rows; ++i) {
        const OutputConfiguration::Row row = OutputConfiguration::row(m_config, i);
        OutputChannel record;
        // Readers are kept per physical output, and signalStrengthForChannelIndex finds them again
        // at output number minus one, not at the row index.
        m_lamps.poll(i, OUTPUT_CHANNEL_SIGNAL_SV_PATH_FORMAT.arg(row.firstOutput));
        if (row.secondOutput > 0) {
            m_lamps.poll(i, OUTPUT_CHANNEL_SIGNAL_SV_PATH_FORMAT.arg(row.secondOutput));
            // rowCount 2 marks a row with a second output and lamp; views read it through the
            // RowCount role.
            record.rowCount = 2;
        }
        // Aux rows take the fixed label and skip the column binding through the continue, so no
        // name, group, mute or solo value is ever stored into them.
        if (row.kind == OutputConfiguration::AuxRow) {
            record.channelName = row.label;
            record.isMute = -1;
            record.isSolo = -1;
            record.valid = 0;
            m_rows.append(record);
            continue;
        }

        m_columns.bind(i, row);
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

const ChannelListModel::Columns<ControlsOutputModel::OutputChannel, OutputConfiguration::Row>::Table&
ControlsOutputModel::columns()
{
    // Built once on first use by the shared strip helper, which makes the name, group, mute and
    // solo columns from the roles passed in.
    static const Columns<OutputChannel, OutputConfiguration::Row>::Table table =
        outputStripColumns<OutputChannel>(ChannelName, OutputGroup, IsMute, IsSolo);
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

// The state is sent as its decimal text, so 1 becomes "1", through the column bound to IsMute.
void ControlsOutputModel::setMute(int channel, int state)
{
    m_columns.set(IsMute, channel, QString::number(state));
}

void ControlsOutputModel::setSolo(int channel, int state)
{
    m_columns.set(IsSolo, channel, QString::number(state));
}

void ControlsOutputModel::signalStrengthForChannelIndex(int row)
{
    const OutputConfiguration::Row r = OutputConfiguration::row(m_config, row);
    // The row's outputs are mapped to reader indexes by subtracting one; a row on outputs 3 and 4
    // reads readers 2 and 3. A row whose isValid fails shows level 0, and a row without a second
    // output keeps SignalStrength2 at 0.
    const int first = r.isValid() ? lampLevel(m_lamps.text(r.firstOutput - 1)) : 0;
    const int second = r.secondOutput > 0 ? lampLevel(m_lamps.text(r.secondOutput - 1)) : 0;
    updateRow(m_rows, row, [first, second](OutputChannel& c) {
        c.signalStrength = first;
        c.signalStrength2 = second;
    }, { SignalStrength, SignalStrength2 });
}

void ControlsOutputModel::channelNameForIndex(int row)
{
    m_columns.store(ChannelName, row);
}

void ControlsOutputModel::groupIdForIndex(int row)
{
    m_columns.store(OutputGroup, row);
}

void ControlsOutputModel::muteChannelForIndex(int row)
{
    m_columns.store(IsMute, row);
}

void ControlsOutputModel::soloChannelForIndex(int row)
{
    m_columns.store(IsSolo, row);
}
