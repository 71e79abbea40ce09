/*
 * Builds the 24 input rows: each row binds its connector, group, LFE and name columns, a separate
 * trim binding, and an AsyncGet level reader. Level answers reach levelForIndex through a
 * QSignalMapper keyed by the row index. Setters send values to the processor as text, while the
 * store slots copy the processor's value back into the row. In layouts with talkback, that row
 * gets a fixed name and valid 0.
 */
#include "model/inputsetupmodel.h"

#include "base/constants.h"

#include <QDebug>

namespace {
const QString TalkbackName = QStringLiteral("Talkback Microphone");
const QString NoLevel = QStringLiteral("-120.0");
}

InputSetupModel::InputSetupModel(QObject* parent)
    : ChannelListModel(parent)
{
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
    for (int i = 0; i < Inputs; ++i) {
        const QString n = QString::number(i + 1);
        const Input in = input(m_config, i);
        InputChannel record;

        m_columns.bind(i, in, { Connector, InputGroup, IsLFE });
        m_trims.bind(i, INPUT_TRIM_SV_PATH_FORMAT.arg(n), &BaseController::svFloatValueChanged)->getMinMax();

        // Each row shows the no-level text until its reader first answers.
        record.level = NoLevel;
        m_levels.push_back(std::make_unique<AsyncGet>());
        AsyncGet* reader = m_levels.back().get();
        // The parameterless map() looks up the sender's mapping, so reader i makes the mapper emit
        // mappedInt(i).
        connect(reader, &SVDetail::strDataAvailable, &m_levelMapper, qOverload<>(&QSignalMapper::map));
        m_levelMapper.setMapping(reader, i);
        reader->getSVDetail(INPUT_LEVEL_SV_PATH_FORMAT.arg(n), ASYNCGET);

        m_columns.bind(i, in, { ChannelName });
        // The talkback row keeps its name binding but starts with the fixed name and is marked not
        // valid.
        if (in.talkback) {
            record.valid = 0;
            record.channelName = TalkbackName;
        }
        m_rows.append(record);
    }
}

void InputSetupModel::setLevelPollInterval(int ms)
{
    // Only the readers already created by populate are changed.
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

const ChannelListModel::Columns<InputSetupModel::InputChannel, ChannelListModel::Input>::Table&
InputSetupModel::columns()
{
    static const Columns<InputChannel, Input>::Table table{
        {Connector, inputSv(INPUT_CONNECTOR_SV_PATH_FORMAT), BindingColumn::Follows::Float,
         [](InputChannel& c, const BaseController& b) { c.connector = truncated(b.svFloatValue()); }},
        {InputGroup, inputSv(INPUT_GROUP_SV_PATH_FORMAT), BindingColumn::Follows::String,
         [](InputChannel& c, const BaseController& b) { c.groupId = groupNumber(b.svStringValue()); }},
        {ChannelName, inputNamePath, BindingColumn::Follows::String,
         [](InputChannel& c, const BaseController& b) { c.channelName = b.svStringValue(); }},
        {IsLFE, inputSv(INPUT_LFE_SV_PATH_FORMAT), BindingColumn::Follows::Float,
         [](InputChannel& c, const BaseController& b) { c.isLFE = truncated(b.svFloatValue()); }},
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
    // Numbers travel as decimal text, e.g. connector 3 is sent as "3".
    m_columns.set(Connector, channel, QString::number(value));
}

void InputSetupModel::setGroup(int channel, int groupId)
{
    m_columns.set(InputGroup, channel, QString::number(groupId));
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
    // A refused name is logged with its 1-based input number, and nothing is sent.
    if (!isAcceptableName(name)) {
        qDebug() << Q_FUNC_INFO << "refused: a double quote or control character in the name of input" << channel + 1;
        return;
    }
    m_columns.set(ChannelName, channel, name);
}

void InputSetupModel::setLFE(int channel, int state)
{
    m_columns.set(IsLFE, channel, QString::number(state));
}

void InputSetupModel::setTrim(int channel, const QString& trimValue)
{
    // The trim text is passed on as given; it is not parsed or checked here.
    m_trims.set(channel, trimValue);
}

void InputSetupModel::connectorForChannelIndex(int row)
{
    m_columns.store(Connector, row);
}

void InputSetupModel::groupIdForIndex(int row)
{
    m_columns.store(InputGroup, row);
}

void InputSetupModel::channelNameForIndex(int row)
{
    m_columns.store(ChannelName, row);
}

void InputSetupModel::isLFEForChannelIndex(int row)
{
    m_columns.store(IsLFE, row);
}

void InputSetupModel::trimForIndex(int row)
{
    BaseController* b = m_trims.at(row);
    // A row with no trim binding gives null and is ignored.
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
    // The mapped row is the reader's position in m_levels, which populate filled in row order.
    if (row < 0 || row >= int(m_levels.size()))
        return;
    // The reader's latest text is shown as it is, without conversion to a number.
    const QString level = m_levels[size_t(row)]->getData();
    updateRow(m_rows, row, [&](InputChannel& c) { c.level = level; }, { LevelValue });
}
