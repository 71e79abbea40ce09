/*
 * Builds the output rows of the speaker layout once both the configuration and the page name are
 * known; whichever arrives second, populate or setObjectPageName, calls buildRows. Aux rows are
 * placeholders with valid 0 and mute and solo -1. Other rows bind the name, group, mute and solo
 * columns and, on the Room EQ or User EQ page, an EQ bypass binding. Each bypass answer updates
 * its row and recomputes isAllBypassed.
 */
#include "model/outputchannelmodel.h"

#include "base/constants.h"
#include "model/outputconfiguration.h"

#include <QDebug>
#include <cmath>

const QString OutputChannelModel::RoomEqPage = QStringLiteral("Room EQ");
const QString OutputChannelModel::UserEqPage = QStringLiteral("User EQ");

OutputChannelModel::OutputChannelModel(QObject* parent)
    : ChannelListModel(parent)
{
    connect(&m_bypasses, &BindingColumn::changed, this, &OutputChannelModel::byPassChannelForIndex);
}

void OutputChannelModel::setObjectPageName(const QString& objectPageName)
{
    // The name can be set only once; a later, different name is ignored, so the rows and bindings
    // are never built twice.
    if (objectPageName == m_objectPageName)
        return;
    if (!m_objectPageName.isEmpty()) {
        qDebug() << "OutputChannelModel: page name already" << m_objectPageName << "- ignoring" << objectPageName;
        return;
    }
    m_objectPageName = objectPageName;
    // Without a configuration yet, populate builds the rows later.
    if (hasConfiguration())
        buildRows();
    emit objectPageNameChanged(m_objectPageName);
}

QString OutputChannelModel::bypassPath(const QString& strip, int position) const
{
    // Room EQ addresses the bypass by strip name and User EQ by 1-based row number; any other page
    // gives an empty path and no bypass binding.
    if (m_objectPageName == RoomEqPage)
        return SYSTEMTUNING_MONO_ROOM_EQ_BYPASS_SV_PATH_FORMAT.arg(strip);
    if (m_objectPageName == UserEqPage)
        return OUTPUT_MONO_USER_EQ_BYPASS_SV_PATH_FORMAT.arg(position);
    return QString();
}

void OutputChannelModel::populate()
{
    if (!m_objectPageName.isEmpty())
        buildRows();
}

// Rows are appended without insert notifications: the page names the model
// while creating it, before any view reads it.
void OutputChannelModel::buildRows()
{
    const OutputConfiguration::Counts counts = OutputConfiguration::counts(m_config);
    // Aux rows carry no bypass, so only main and sub rows count toward the aggregate.
    m_bypassRowCount = counts.mainChannels() + counts.sub;
    for (int i = 0; i < counts.rows(); ++i) {
        const OutputConfiguration::Row row = OutputConfiguration::row(m_config, i);
        OutputChannel record;
        // Aux rows come last in the row order, so skipping them keeps every bypass binding and its
        // m_bypassAnswered entry at its row's index.
        if (row.kind == OutputConfiguration::AuxRow) {
            record.channelName = row.label;
            record.valid = 0;
            record.isMute = -1;
            record.isSolo = -1;
            m_rows.append(record);
            continue;
        }

        if (row.kind == OutputConfiguration::BiAmpRow)
            record.rowCount = 2;
        m_columns.bind(i, row);

        const QString bypass = bypassPath(row.strip, row.number);
        if (!bypass.isEmpty()) {
            m_bypasses.bind(i, bypass, &BaseController::svFloatValueChanged);
            m_bypassAnswered.append(false);
        }
        m_rows.append(record);
    }
    qDebug() << "OutputChannelModel" << m_objectPageName << "configuration" << m_config << "rows" << m_rows.size()
             << "bypass bindings" << m_bypasses.size();
}

int OutputChannelModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

const QVector<ChannelListModel::Role<OutputChannelModel::OutputChannel>>& OutputChannelModel::roles()
{
    static const QVector<Role<OutputChannel>> table{
        {RowCount, "RowCount", [](const OutputChannel& c) -> QVariant { return c.rowCount; }},
        {ColCount, "ColCount", [](const OutputChannel& c) -> QVariant { return c.colCount; }},
        {ChannelName, "ChannelName", [](const OutputChannel& c) -> QVariant { return c.channelName; }},
        {OutputGroup, "OutputGroup", [](const OutputChannel& c) -> QVariant { return c.outputGroup; }},
        {Valid, "Valid", [](const OutputChannel& c) -> QVariant { return c.valid; }},
        {IsMute, "IsMute", [](const OutputChannel& c) -> QVariant { return c.isMute; }},
        {IsSolo, "IsSolo", [](const OutputChannel& c) -> QVariant { return c.isSolo; }},
        {IsBypass, "IsBypass", [](const OutputChannel& c) -> QVariant { return c.isBypass; }},
    };
    return table;
}

const ChannelListModel::Columns<OutputChannelModel::OutputChannel, OutputConfiguration::Row>::Table&
OutputChannelModel::columns()
{
    static const Columns<OutputChannel, OutputConfiguration::Row>::Table table =
        outputStripColumns<OutputChannel>(ChannelName, OutputGroup, IsMute, IsSolo);
    return table;
}

QVariant OutputChannelModel::data(const QModelIndex& index, int role) const
{
    return roleData(m_rows, index, role, roles());
}

QHash<int, QByteArray> OutputChannelModel::roleNames() const
{
    return roleNamesOf(roles());
}

void OutputChannelModel::setMute(int channel, int state)
{
    m_columns.set(IsMute, channel, QString::number(state));
}

void OutputChannelModel::setSolo(int channel, int state)
{
    m_columns.set(IsSolo, channel, QString::number(state));
}

void OutputChannelModel::bypassAll(bool isBypassActive)
{
    qDebug() << "OutputChannelModel: bypass all" << isBypassActive;
    const QString value = isBypassActive ? QStringLiteral("1") : QStringLiteral("0");
    // Every bypass binding gets the same text, "1" or "0", including bindings past
    // m_bypassRowCount.
    for (int i = 0; i < m_bypasses.size(); ++i)
        m_bypasses.set(i, value);
}

void OutputChannelModel::channelNameForIndex(int row)
{
    m_columns.store(ChannelName, row);
}

void OutputChannelModel::groupIdForIndex(int row)
{
    m_columns.store(OutputGroup, row);
}

void OutputChannelModel::muteChannelForIndex(int row)
{
    m_columns.store(IsMute, row);
}

void OutputChannelModel::soloChannelForIndex(int row)
{
    m_columns.store(IsSolo, row);
}

void OutputChannelModel::byPassChannelForIndex(int row)
{
    const BaseController* binding = m_bypasses.at(row);
    if (!binding)
        return;
    // The binding position is used as the row index, which holds because aux rows come last.
    m_bypassAnswered[row] = true;
    const int state = truncated(binding->svFloatValue());
    updateRow(m_rows, row, [state](OutputChannel& c) { c.isBypass = state; }, { IsBypass });
    // The argument is ignored, so true is only a placeholder for the recount.
    setIsAllBypassed(true);
}

// True once every bypass binding has answered with a non-zero value; a
// binding that has not answered yet counts as not bypassed.
void OutputChannelModel::setIsAllBypassed(bool)
{
    bool all = true;
    // The loop stops at whichever is smaller, the bindings or the main and sub rows, and an empty
    // list leaves the result true.
    for (int i = 0; i < m_bypasses.size() && i < m_bypassRowCount; ++i) {
        if (!m_bypassAnswered.at(i) || truncated(m_bypasses.at(i)->svFloatValue()) == 0) {
            all = false;
            break;
        }
    }
    m_isAllBypassed = all;
    // The aggregate is emitted after every recount, even when it is unchanged.
    emit isAllBypassedChanged(m_isAllBypassed);
}
