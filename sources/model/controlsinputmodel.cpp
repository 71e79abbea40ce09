/*
 * Lists the 24 inputs of the controls screen, each row holding a lamp level, a name and a group
 * number. populate builds one row per input from m_config, starts a lamp poll on that input's
 * signal path and binds its name and group columns. LampColumn's changed signal then feeds
 * signalStrengthForChannelIndex, while the two store slots copy bound values into a row. data and
 * roleNames both read the same static role table, so a role added there appears in both.
 */
#include "model/controlsinputmodel.h"

#include "base/constants.h"

namespace {
const QString TalkbackName = QStringLiteral("Talkback Microphone");
} // namespace

ControlsInputModel::ControlsInputModel(QObject* parent)
    : ChannelListModel(parent)
{
    // Lamp readers report by row index, and the slot converts that row's reader text with
    // lampLevel.
    connect(&m_lamps, &LampColumn::changed, this, &ControlsInputModel::signalStrengthForChannelIndex);
}

void ControlsInputModel::populate()
{
    for (int i = 0; i < Inputs; ++i) {
        const Input in = input(m_config, i);
        InputChannel record;
        // The signal path is built from in.number, not from the row index i.
        m_lamps.poll(i, INPUT_CHANNEL_SIGNAL_SV_PATH_FORMAT.arg(in.number));
        // The talkback input gets its fixed name here but is still bound on the next line like any
        // other input.
        if (in.talkback)
            record.channelName = TalkbackName;
        m_columns.bind(i, in);
        // Rows are appended in input order, so row i matches lamp reader i and column binding i.
        m_rows.append(record);
    }
}

int ControlsInputModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

const QVector<ChannelListModel::Role<ControlsInputModel::InputChannel>>& ControlsInputModel::roles()
{
    static const QVector<Role<InputChannel>> table{
        {SignalStrength, "SignalStrength", [](const InputChannel& c) -> QVariant { return c.signalStrength; }},
        {ChannelName, "ChannelName", [](const InputChannel& c) -> QVariant { return c.channelName; }},
        {InputGroup, "InputGroup", [](const InputChannel& c) -> QVariant { return c.groupId; }},
    };
    return table;
}

const ChannelListModel::Columns<ControlsInputModel::InputChannel, ChannelListModel::Input>::Table&
ControlsInputModel::columns()
{
    // Each entry gives a role, the value path for an input, the kind of value followed and a
    // setter that writes the bound value into the row; the group text goes through groupNumber to
    // become an int.
    static const Columns<InputChannel, Input>::Table table{
        {ChannelName, inputNamePath, BindingColumn::Follows::String,
         [](InputChannel& c, const BaseController& b) { c.channelName = b.svStringValue(); }},
        {InputGroup, inputSv(INPUT_GROUP_SV_PATH_FORMAT), BindingColumn::Follows::String,
         [](InputChannel& c, const BaseController& b) { c.groupId = groupNumber(b.svStringValue()); }},
    };
    return table;
}

QVariant ControlsInputModel::data(const QModelIndex& index, int role) const
{
    return roleData(m_rows, index, role, roles());
}

QHash<int, QByteArray> ControlsInputModel::roleNames() const
{
    return roleNamesOf(roles());
}

void ControlsInputModel::signalStrengthForChannelIndex(int row)
{
    const int level = lampLevel(m_lamps.text(row));
    updateRow(m_rows, row, [level](InputChannel& c) { c.signalStrength = level; }, { SignalStrength });
}

void ControlsInputModel::channelNameForIndex(int row)
{
    m_columns.store(ChannelName, row);
}

void ControlsInputModel::groupIdForIndex(int row)
{
    m_columns.store(InputGroup, row);
}
