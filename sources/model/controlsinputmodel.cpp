#include "model/controlsinputmodel.h"

#include "base/constants.h"
#include "model/outputconfiguration.h"

namespace {
const QString TalkbackName = QStringLiteral("Talkback Microphone");
} // namespace

ControlsInputModel::ControlsInputModel(QObject* parent)
    : ChannelListModel(parent)
{
    connect(&m_lamps, &LampColumn::changed, this, &ControlsInputModel::signalStrengthForChannelIndex);
    connect(&m_names, &BindingColumn::changed, this, &ControlsInputModel::channelNameForIndex);
    connect(&m_groups, &BindingColumn::changed, this, &ControlsInputModel::groupIdForIndex);
}

void ControlsInputModel::populate()
{
    const bool talkback = OutputConfiguration::isEvenConfiguration(m_config);
    for (int i = 0; i < Inputs; ++i) {
        const QString n = QString::number(i + 1);
        InputChannel record;
        m_lamps.poll(i, INPUT_CHANNEL_SIGNAL_SV_PATH_FORMAT.arg(n));
        if (talkback && i == Inputs - 1)
            record.channelName = TalkbackName;
        else
            m_names.bind(i, INPUT_CHANNELNAME_SV_PATH_FORMAT.arg(n), &BaseController::svStringValueChanged);
        m_groups.bind(i, INPUT_GROUP_SV_PATH_FORMAT.arg(n), &BaseController::svStringValueChanged);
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
    updateRow(m_rows, row, [level](InputChannel& c) { c.signalStrength = level; });
}

void ControlsInputModel::channelNameForIndex(int row)
{
    storeFrom(m_rows, m_names, row, [](InputChannel& c, const BaseController& binding) {
        c.channelName = binding.svStringValue();
    });
}

void ControlsInputModel::groupIdForIndex(int row)
{
    storeFrom(m_rows, m_groups, row, [](InputChannel& c, const BaseController& binding) {
        c.groupId = groupNumber(binding.svStringValue());
    });
}
