#include "model/inputsetupmodel.h"

#include "base/constants.h"
#include "model/outputconfiguration.h"

#include <QDebug>

namespace {
const QString TalkbackName = QStringLiteral("Talkback Microphone");
const QString NoLevel = QStringLiteral("-120.0");
}

InputSetupModel::InputSetupModel(QObject* parent)
    : ChannelListModel(parent)
{
    connect(&m_connectors, &BindingColumn::changed, this, &InputSetupModel::connectorForChannelIndex);
    connect(&m_groups, &BindingColumn::changed, this, &InputSetupModel::groupIdForIndex);
    connect(&m_names, &BindingColumn::changed, this, &InputSetupModel::channelNameForIndex);
    connect(&m_lfes, &BindingColumn::changed, this, &InputSetupModel::isLFEForChannelIndex);
    connect(&m_trims, &BindingColumn::changed, this, &InputSetupModel::trimForIndex);
    connect(&m_levelMapper, &QSignalMapper::mappedInt, this, &InputSetupModel::levelForIndex);
}

InputSetupModel::~InputSetupModel()
{
    // The readers go before the mapper they report to.
    m_levels.clear();
}

void InputSetupModel::populate()
{
    const bool talkback = OutputConfiguration::isEvenConfiguration(m_config);
    for (int i = 0; i < Inputs; ++i) {
        const QString n = QString::number(i + 1);
        InputChannel record;

        m_connectors.bind(i, INPUT_CONNECTOR_SV_PATH_FORMAT.arg(n), &BaseController::svFloatValueChanged);
        m_groups.bind(i, INPUT_GROUP_SV_PATH_FORMAT.arg(n), &BaseController::svStringValueChanged);
        m_lfes.bind(i, INPUT_LFE_SV_PATH_FORMAT.arg(n), &BaseController::svFloatValueChanged);
        m_trims.bind(i, INPUT_TRIM_SV_PATH_FORMAT.arg(n), &BaseController::svFloatValueChanged)->getMinMax();

        record.level = NoLevel;
        m_levels.push_back(std::make_unique<AsyncGet>());
        AsyncGet* reader = m_levels.back().get();
        connect(reader, &SVDetail::strDataAvailable, &m_levelMapper, qOverload<>(&QSignalMapper::map));
        m_levelMapper.setMapping(reader, i);
        reader->getSVDetail(INPUT_LEVEL_SV_PATH_FORMAT.arg(n), ASYNCGET);

        if (talkback && i == TalkbackRow) {
            record.valid = 0;
            record.channelName = TalkbackName;
        } else {
            m_names.bind(i, INPUT_CHANNELNAME_SV_PATH_FORMAT.arg(n), &BaseController::svStringValueChanged);
        }
        m_rows.append(record);
    }
}

void InputSetupModel::setLevelPollInterval(int ms)
{
    for (const auto& reader : m_levels)
        reader->setTickInterval(ms);
}

int InputSetupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

const QVector<ChannelListModel::Role<InputSetupModel::InputChannel>>& InputSetupModel::roles()
{
    static const QVector<Role<InputChannel>> table{
        {Valid, "Valid", [](const InputChannel& c) -> QVariant { return c.valid; }},
        {Connector, "Connector", [](const InputChannel& c) -> QVariant { return c.connector; }},
        {InputGroup, "InputGroup", [](const InputChannel& c) -> QVariant { return c.groupId; }},
        {ChannelName, "ChannelName", [](const InputChannel& c) -> QVariant { return c.channelName; }},
        {IsLFE, "IsLFE", [](const InputChannel& c) -> QVariant { return c.isLFE; }},
        {Trim, "Trim", [](const InputChannel& c) -> QVariant { return c.trim; }},
        {LevelValue, "LevelValue", [](const InputChannel& c) -> QVariant { return c.level; }},
    };
    return table;
}

QVariant InputSetupModel::data(const QModelIndex& index, int role) const
{
    return roleData(m_rows, index, role, roles());
}

QHash<int, QByteArray> InputSetupModel::roleNames() const
{
    return roleNamesOf(roles());
}

void InputSetupModel::setConnector(int channel, int value)
{
    m_connectors.set(channel, QString::number(value));
}

void InputSetupModel::setGroup(int channel, int groupId)
{
    m_groups.set(channel, QString::number(groupId));
}

bool InputSetupModel::isAcceptableName(const QString& name)
{
    for (const QChar c : name) {
        if (c == QLatin1Char('"') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void InputSetupModel::setChannelName(int channel, const QString& name)
{
    if (!isAcceptableName(name)) {
        qDebug() << Q_FUNC_INFO << "refused: a double quote or control character in the name of input" << channel + 1;
        return;
    }
    m_names.set(channel, name);
}

void InputSetupModel::setLFE(int channel, int state)
{
    m_lfes.set(channel, QString::number(state));
}

void InputSetupModel::setTrim(int channel, const QString& trimValue)
{
    m_trims.set(channel, trimValue);
}

void InputSetupModel::connectorForChannelIndex(int row)
{
    if (BaseController* b = m_connectors.at(row)) {
        const int connector = int(b->svFloatValue());
        updateRow(m_rows, row, [&](InputChannel& c) { c.connector = connector; }, { Connector });
    }
}

void InputSetupModel::groupIdForIndex(int row)
{
    if (BaseController* b = m_groups.at(row)) {
        const int group = groupNumber(b->svStringValue());
        updateRow(m_rows, row, [&](InputChannel& c) { c.groupId = group; }, { InputGroup });
    }
}

void InputSetupModel::channelNameForIndex(int row)
{
    if (BaseController* b = m_names.at(row)) {
        const QString name = b->svStringValue();
        updateRow(m_rows, row, [&](InputChannel& c) { c.channelName = name; }, { ChannelName });
    }
}

void InputSetupModel::isLFEForChannelIndex(int row)
{
    if (BaseController* b = m_lfes.at(row)) {
        const int lfe = int(b->svFloatValue());
        updateRow(m_rows, row, [&](InputChannel& c) { c.isLFE = lfe; }, { IsLFE });
    }
}

void InputSetupModel::trimForIndex(int row)
{
    BaseController* b = m_trims.at(row);
    if (!b)
        return;
    const float trim = b->svFloatValue();
    // An unchanged value is announced twice so that a field showing typed
    // text returns to the processor's value.
    if (row < m_rows.size() && m_rows.at(row).trim == trim)
        updateRow(m_rows, row, [](InputChannel& c) { c.trim = 1.0f; }, { Trim });
    updateRow(m_rows, row, [&](InputChannel& c) { c.trim = trim; }, { Trim });
}

void InputSetupModel::levelForIndex(int row)
{
    if (row < 0 || row >= int(m_levels.size()))
        return;
    const QString level = m_levels[size_t(row)]->getData();
    updateRow(m_rows, row, [&](InputChannel& c) { c.level = level; }, { LevelValue });
}
