/*
 * Models the output channels of a calibration run for a page. populate() binds one row per main
 * and sub channel to its name, group, selection and result paths, adds two unbound aux rows, and
 * binds the command, enable, status and apply values. Each column change lands in a per-row
 * handler that copies the value into m_rows. Device values for the command, enables and apply pass
 * through known(), which keeps the names whose last value fell out of range. After each status
 * change the current channel is read back, and that row shows the status while a measuring command
 * runs.
 */
#include "model/autoeqmodel.h"

#include "controller/processornumber.h"

#include "base/constants.h"
#include "model/outputconfiguration.h"

#include <QDebug>
#include <QRegularExpression>
#include <QtNumeric>

namespace {

// The float command is compared with each integer converted to float. A NaN command, which
// setcurrentCommand stores for an unknown value, equals none of them.
bool isOneOf(float command, std::initializer_list<int> commands)
{
    for (int c : commands) {
        if (command == float(c))
            return true;
    }
    return false;
}

} // namespace

// Each column's changed signal carries a row index, so each handler below updates one row.
// m_statusTexts turns device codes into the text shown in a row's message; statusText() shows any
// other code as it stands.
AutoEQModel::AutoEQModel(QObject* parent)
    : ChannelListModel(parent)
{
    connect(&m_names, &BindingColumn::changed, this, &AutoEQModel::channelNameForIndex);
    connect(&m_groups, &BindingColumn::changed, this, &AutoEQModel::groupIdForIndex);
    connect(&m_selects, &BindingColumn::changed, this, &AutoEQModel::selectedChannelForIndex);
    connect(&m_levelResults, &BindingColumn::changed, this, &AutoEQModel::laResultForChannel);
    connect(&m_autoEqResults, &BindingColumn::changed, this, &AutoEQModel::autoEqResultForChannel);
    connect(&m_countdown, &QTimer::timeout, this, &AutoEQModel::countdown);
    connect(&m_currentChannelReader, &SVDetail::strDataAvailable, this, &AutoEQModel::setcurrentChannel);
    connect(&m_errorReader, &SVDetail::strDataAvailable, this, &AutoEQModel::setCalibrationError);
    m_statusTexts.insert(QStringLiteral("MeasureDone"), QStringLiteral("Measurement Done"));
    m_statusTexts.insert(QStringLiteral("Done"), QStringLiteral("Measurement Done"));
    m_statusTexts.insert(QStringLiteral("None"), QStringLiteral("Waiting for Measurement"));
}

AutoEQModel::~AutoEQModel()
{
    // With no configuration nothing is written back to the device.
    if (!hasConfiguration())
        return;
    // Each selected row among the first boundRows() is written back to 0.
    for (int r = 0; r < boundRows(); ++r) {
        if (m_rows.at(r).select != 0)
            m_selects.set(r, QStringLiteral("0"));
    }
    // As resetAllSelection(), without telling a page that is going away.
    setCommand(NoCommand);
    m_autoLevelEnable.executeCommand(SET, QStringLiteral("0"));
    m_autoDelayEnable.executeCommand(SET, QStringLiteral("0"));
    m_autoEqEnable.executeCommand(SET, QStringLiteral("0"));
    writeOnce(AUTOEQ_SPLCALIBRATION_ENABLE_SV_PATH_FORMAT, QStringLiteral("0"));
    // Resetting auto calibration is the one step here that resetAllSelection() does not take.
    setAutoCalibration(0);
}

// Rows are laid out mains first, then subs, then aux. A main or sub at row r is device channel r +
// 1. For example, with 2 mains and 1 sub, the sub is row 2 and channel 3, and it takes its name
// from sub name path 1.
void AutoEQModel::populate()
{
    getCurrentChannel();
    const OutputConfiguration::Counts counts = OutputConfiguration::counts(m_config);
    const int mains = counts.mainChannels();
    auto bindRow = [this](int row, int channel, const QString& namePath) {
        const QString n = QString::number(channel);
        m_names.bind(row, namePath, &BaseController::svStringValueChanged);
        m_groups.bind(row, OUTPUT_GROUP_SV_PATH_FORMAT.arg(n), &BaseController::svStringValueChanged);
        // Each selection is set to 0 as it is bound, so a run starts with no channel selected.
        m_selects.bind(row, OUTPUT_CHANNEL_SELECTION_SV_PATH_FORMAT.arg(n), &BaseController::svFloatValueChanged)
            ->executeCommand(SET, QStringLiteral("0"));
        m_levelResults.bind(row, AUTOEQ_LA_ERROR_SV_PATH_FORMAT.arg(n), &BaseController::svStringValueChanged);
        m_autoEqResults.bind(row, AUTOEQ_AUTOEQ_ERROR_SV_PATH_FORMAT.arg(n), &BaseController::svStringValueChanged);
    };
    for (int r = 0; r < mains; ++r) {
        bindRow(r, r + 1, OUTPUT_CHANNELNAME_SV_PATH_FORMAT.arg(r + 1));
        OutputChannel row;
        // The first counts.biAmp mains get rowCount 2; every other main gets 1.
        row.rowCount = r < counts.biAmp ? 2 : 1;
        m_rows.append(row);
    }
    for (int j = 0; j < counts.sub; ++j) {
        bindRow(mains + j, mains + j + 1, OUTPUT_SUB_CHANNELNAME_SV_PATH_FORMAT.arg(j + 1));
        OutputChannel row;
        row.isSub = 1;
        m_rows.append(row);
    }
    // Aux rows are only listed. They have no bindings, carry valid 0, and come after every bound
    // row.
    if (counts.aux > 0) {
        for (const QString& name : { QStringLiteral("Aux Left"), QStringLiteral("Aux Right") }) {
            OutputChannel row;
            row.channelName = name;
            row.valid = 0;
            m_rows.append(row);
        }
    }

    connect(&m_command, &BaseController::svEnumValuesChanged, this, &AutoEQModel::setCommands);
    connect(&m_command, &BaseController::svFloatValueChanged, this, &AutoEQModel::setcurrentCommand);
    m_command.setSvPath(AUTOEQ_COMMANDLIST_SV_PATH_FORMAT + QStringLiteral("EN"));
    m_command.executeCommand(LC, QString());
    connect(&m_autoEqEnable, &BaseController::svFloatValueChanged, this, &AutoEQModel::setAutoEq);
    m_autoEqEnable.setSvPath(AUTOEQ_AUTOEQ_ENABLE_SV_PATH_FORMAT);
    connect(&m_autoDelayEnable, &BaseController::svFloatValueChanged, this, &AutoEQModel::setDelayMatch);
    m_autoDelayEnable.setSvPath(AUTOEQ_AUTODELAY_ENABLE_SV_PATH_FORMAT);
    connect(&m_autoLevelEnable, &BaseController::svFloatValueChanged, this, &AutoEQModel::setLevelMatch);
    m_autoLevelEnable.setSvPath(AUTOEQ_AUTOLEVEL_ENABLE_SV_PATH_FORMAT);
    connect(&m_status, &BaseController::svStringValueChanged, this, &AutoEQModel::setstatus);
    m_status.setSvPath(AUTOEQ_STATUS_SV_PATH_FORMAT);
    // The raw value is kept, so a repeat of the same value emits nothing. A value outside 0..1 is
    // only recorded by known().
    connect(&m_apply, &BaseController::svFloatValueChanged, this, [this](float value) {
        if (!known(QStringLiteral("ApplyCalibrationSettings"), value, 1) || value == m_applyState)
            return;
        m_applyState = value;
        emit applyStateChanged(processorInt(value, 0, 1, 0));
    });
    m_apply.setSvPath(AUTOEQ_APPLY_CALIBRATION_SV_PATH_FORMAT);
    resetAllSelection();
}

int AutoEQModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

const QVector<ChannelListModel::Role<AutoEQModel::OutputChannel>>& AutoEQModel::roles()
{
    // One static table gives both the role names for QML and the reader for each role, so adding a
    // role takes one line here plus its enum value.
    static const QVector<Role<OutputChannel>> table{
        {RowCountRole, "RowCount", [](const OutputChannel& r) -> QVariant { return r.rowCount; }},
        {ColCountRole, "ColCount", [](const OutputChannel& r) -> QVariant { return r.colCount; }},
        {ChannelNameRole, "ChannelName", [](const OutputChannel& r) -> QVariant { return r.channelName; }},
        {OutputGroupRole, "OutputGroup", [](const OutputChannel& r) -> QVariant { return r.outputGroup; }},
        {SelectRole, "Select", [](const OutputChannel& r) -> QVariant { return r.select; }},
        {LAResultRole, "LAResult", [](const OutputChannel& r) -> QVariant { return r.laResult; }},
        {AutoEqResultRole, "AutoEqResult", [](const OutputChannel& r) -> QVariant { return r.autoEqResult; }},
        {MessageRole, "Message", [](const OutputChannel& r) -> QVariant { return r.message; }},
        {ValidRole, "Valid", [](const OutputChannel& r) -> QVariant { return r.valid; }},
    };
    return table;
}

QVariant AutoEQModel::data(const QModelIndex& index, int role) const
{
    return roleData(m_rows, index, role, roles());
}

QHash<int, QByteArray> AutoEQModel::roleNames() const
{
    return roleNamesOf(roles());
}

bool AutoEQModel::isValidDistance(const QString& distance)
{
    // Accepts whole or one-decimal numbers from 0 to 191.6 (190.9 matches, 191.7 and 12.55 do
    // not), plus .1 to .9 and 01 to 09.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:((((0)|(\.))([1-9]))|(((([0-9]{1,2})|(1[0-8][0-9]))(\.[0-9])?)|((190)(\.[0-9])?)|((191)(\.[0-6])?))))$)"));
    return pattern.match(distance).hasMatch();
}

bool AutoEQModel::isFailureCode(const QString& code)
{
    // Only these six result codes count as a failure for failedChannel(); any other code, the
    // empty one included, does not.
    static const QStringList failures { QStringLiteral("NoRTAMic"),      QStringLiteral("InputClip"),
                                        QStringLiteral("TooNoisy"),      QStringLiteral("NoiseIncrease"),
                                        QStringLiteral("LowSignal"),     QStringLiteral("NoSignal") };
    return failures.contains(code);
}

void AutoEQModel::setSelect(int channel, int state)
{
    // m_rows is not touched here. The row's select follows when the selection column reports back
    // to selectedChannelForIndex.
    if (channel < 0 || channel >= boundRows())
        return;
    m_selects.set(channel, QString::number(state));
}

void AutoEQModel::setCommand(int index)
{
    m_command.write(QString::number(index), ASPECT_FLOAT);
}

void AutoEQModel::changeMask(int flag, int value)
{
    // Sets or clears flag in m_resultant without emitting resultantChanged. For example, with bits
    // 101, clearing flag 100 leaves 001.
    if (value != 0)
        m_resultant |= flag;
    else
        m_resultant &= ~flag;
}

void AutoEQModel::setAutoEqEnable(int value)
{
    changeMask(AutoEq, value);
    m_autoEqEnable.executeCommand(SET, QString::number(value));
}

void AutoEQModel::setAutoDelayEnable(int value)
{
    changeMask(DelayMatch, value);
    m_autoDelayEnable.executeCommand(SET, QString::number(value));
}

void AutoEQModel::setAutoLevelEnable(int value)
{
    changeMask(LevelMatch, value);
    m_autoLevelEnable.executeCommand(SET, QString::number(value));
}

// Sub alignment has no device write here; only the mask records it.
void AutoEQModel::setSubAlignmentEnable(int value)
{
    changeMask(SubAlignment, value);
}

void AutoEQModel::writeOnce(const QString& path, const QString& value)
{
    // A BaseController on the stack writes one value and is gone on return. It is used for each
    // write whose reply is never read.
    BaseController once;
    once.setSVPathToSetData(path, value);
}

void AutoEQModel::setAutoCalibration(int value)
{
    writeOnce(AUTO_CALIBRATION_SV_PATH_FORMAT, QString::number(value));
}

void AutoEQModel::applyResults()
{
    m_apply.executeCommand(SET, QStringLiteral("1"));
}

const AutoEQModel::OutputChannel* AutoEQModel::currentRow() const
{
    // m_currentChannel counts from 1, so channel 3 is row 2. A channel outside 1..rows gives no
    // row.
    const int row = processorInt(m_currentChannel, 1, m_rows.size(), 0) - 1;
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

QString AutoEQModel::getLAResultforLastErrorOccuredIndex() const
{
    const OutputChannel* row = currentRow();
    return row ? row->laResult : QString();
}

QString AutoEQModel::getAutoEqResultforLastErrorOccuredIndex() const
{
    const OutputChannel* row = currentRow();
    return row ? row->autoEqResult : QString();
}

QString AutoEQModel::getChannelNameforLastErrorOccuredIndex() const
{
    const OutputChannel* row = currentRow();
    return row ? row->channelName : QString();
}

int AutoEQModel::firstSelectedRow() const
{
    // Returns -1 when none of the first boundRows() rows is selected.
    for (int r = 0; r < boundRows(); ++r) {
        if (m_rows.at(r).select != 0)
            return r;
    }
    return -1;
}

QString AutoEQModel::getChannelNameforSystemCalib() const
{
    const int row = firstSelectedRow();
    return row < 0 ? QString() : m_rows.at(row).channelName;
}

void AutoEQModel::setRowMessage(int row, const QString& message)
{
    updateRow(m_rows, row, [&](OutputChannel& r) { r.message = message; });
}

void AutoEQModel::setMessage(int row, const QString& message)
{
    if (row >= 0 && row < m_rows.size())
        setRowMessage(row, message);
}

void AutoEQModel::setStatusforSystemCalib(const QString& status)
{
    const int row = firstSelectedRow();
    if (row >= 0)
        setRowMessage(row, status);
}

void AutoEQModel::getSystemCalibError()
{
    m_errorReader.getSVDetail(AUTOEQ_SYSTEM_CALIBRATION_ERROR_SV_PATH_FORMAT, GET);
}

// Only the device side is reset; row selections stay as they are. autoCalibResetComplete follows
// the writes.
void AutoEQModel::resetAllSelection()
{
    setCommand(NoCommand);
    m_autoLevelEnable.executeCommand(SET, QStringLiteral("0"));
    m_autoDelayEnable.executeCommand(SET, QStringLiteral("0"));
    m_autoEqEnable.executeCommand(SET, QStringLiteral("0"));
    writeOnce(AUTOEQ_SPLCALIBRATION_ENABLE_SV_PATH_FORMAT, QStringLiteral("0"));
    emit autoCalibResetComplete();
}

int AutoEQModel::numberOfChannelSelected() const
{
    int count = 0;
    for (const OutputChannel& row : m_rows)
        count += row.select != 0 ? 1 : 0;
    return count;
}

// Despite the name, this returns the names of the selected subs as a string list.
QVariant AutoEQModel::numberOFSubSelected() const
{
    QStringList names;
    for (const OutputChannel& row : m_rows) {
        if (row.isSub && row.select != 0)
            names << row.channelName;
    }
    return names;
}

int AutoEQModel::numberOfSpeakerSelected() const
{
    int count = 0;
    for (const OutputChannel& row : m_rows)
        count += row.select != 0 && !row.isSub ? 1 : 0;
    return count;
}

void AutoEQModel::remainingTime(const QString& milliSeconds)
{
    // Milliseconds become hours, minutes and seconds, wrapping past 24 hours. For example, 3725000
    // ms is 3725 s, which gives 01:02:05. The timer then ticks once a second.
    const int ms = processorInt(milliSeconds, 0, INT_MAX, 0);
    const int seconds = ms / 1000;
    m_remaining = QTime((seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
    m_countdown.start(1000);
}

void AutoEQModel::stopTimer()
{
    m_countdown.stop();
}

void AutoEQModel::countdown()
{
    // Holds at 00:00:00 instead of letting addSecs(-1) wrap to 23:59:59.
    if (m_remaining.isValid() && m_remaining != QTime(0, 0))
        m_remaining = m_remaining.addSecs(-1);
    emit timeRemaining(m_remaining.toString(Qt::TextDate));
}

void AutoEQModel::setSubModel()
{
    // Emptied first: a restart with another selection must not leave the
    // previous records to be matched.
    m_subs.clear();
    // Subs keep their row order, so m_subs index k is sub path k + 1.
    for (int r = 0; r < boundRows(); ++r) {
        const OutputChannel& row = m_rows.at(r);
        if (row.isSub)
            m_subs.append(SubModel{row.channelName, row.select, QString()});
    }
}

// index counts selected subs only. With subs 1 and 3 selected, index 1 skips unselected k = 1 and
// writes sub path 3 (k = 2), for example "12.5ft". An index past the selected subs writes nothing.
void AutoEQModel::setDistanceFromHome(int index, const QString& distance)
{
    if (index < 0) {
        qDebug() << "AutoEQModel: refusing sub line" << index;
        return;
    }
    if (!isValidDistance(distance)) {
        qDebug() << "AutoEQModel: refusing distance" << distance;
        return;
    }
    int count = 0;
    for (int k = 0; k < m_subs.size(); ++k) {
        if (m_subs.at(k).selected == 0)
            continue;
        if (count == index) {
            writeOnce(OUTPUT_SUB_SELECTION_SV_PATH_FORMAT.arg(k + 1), distance + QStringLiteral("ft"));
            return;
        }
        ++count;
    }
}

void AutoEQModel::setStatusToString(const QString& status)
{
    for (int r = 0; r < boundRows(); ++r) {
        if (m_rows.at(r).select != 0)
            setRowMessage(r, status);
    }
}

void AutoEQModel::setCurrentChannelStatusToString(const QString& status)
{
    // Uses the same row rule as currentRow(); if the current row is unselected, it keeps its
    // message.
    const int row = processorInt(m_currentChannel, 1, m_rows.size(), 0) - 1;
    if (row >= 0 && m_rows.at(row).select != 0)
        setRowMessage(row, status);
}

void AutoEQModel::setChannelForSystemCalibration()
{
    const int row = firstSelectedRow();
    // Sends the zero-based row, while the channel numbers read from the device count from 1.
    if (row >= 0)
        writeOnce(AUTOEQ_CHANNEL_FOR_SYSTEM_CALIBRATION_SV_PATH_FORMAT, QString::number(row));
}

// Finds the first selected row whose level result, then EQ result, is a failure code. channel
// counts from 1; an empty map means no selected row failed.
QVariantMap AutoEQModel::failedChannel() const
{
    for (int r = 0; r < boundRows(); ++r) {
        const OutputChannel& row = m_rows.at(r);
        if (row.select == 0)
            continue;
        for (const QString& code : { row.laResult, row.autoEqResult }) {
            if (isFailureCode(code))
                return {{QStringLiteral("channel"), r + 1}, {QStringLiteral("name"), row.channelName},
                        {QStringLiteral("code"), code}};
        }
    }
    return {};
}

void AutoEQModel::getCurrentChannel()
{
    m_currentChannelReader.getSVDetail(AUTOEQ_CURRENT_CHANNEL_SV_PATH_FORMAT, ASYNCGET);
}

void AutoEQModel::setCommands(const QStringList& commands)
{
    if (commands == m_commands)
        return;
    m_commands = commands;
    emit commandsChanged(m_commands);
}

// Keeps m_unknown as the names whose last value fell outside 0..high, and emits
// unknownValuesChanged only when a name joins or leaves. For example, AutoEq at 2 adds "AutoEq",
// and a later 1 removes it.
bool AutoEQModel::known(const QString& name, float value, int high)
{
    const bool isKnown = processorInt(value, 0, high, -1) >= 0;
    if (isKnown == !m_unknown.contains(name))
        return isKnown;
    if (isKnown)
        m_unknown.removeAll(name);
    else
        m_unknown.append(name);
    emit unknownValuesChanged(m_unknown);
    return isKnown;
}

void AutoEQModel::setcurrentCommand(float command)
{
    if (!known(QStringLiteral("Command"), command, Cancel)) {
        // No step: nothing measures and nothing has ended.
        m_currentCommand = qQNaN();
        return;
    }
    // A NaN stored before never compares equal, so a known command that follows an unknown one
    // always emits.
    if (command == m_currentCommand)
        return;
    m_currentCommand = command;
    emit currentCommandChanged(processorInt(command, NoCommand, Cancel, NoCommand));
}

void AutoEQModel::setstatus(const QString& status)
{
    m_deviceStatus = status;
    // Every status change asks again for the current channel; setcurrentChannel then puts this
    // status on that row.
    getCurrentChannel();
    emit statusChanged(status);
}

void AutoEQModel::setAutoEq(float value)
{
    if (!known(QStringLiteral("AutoEq"), value, 1) || value == m_autoEq)
        return;
    m_autoEq = value;
    emit autoEqChanged(processorInt(value, 0, 1, 0));
}

void AutoEQModel::setDelayMatch(float value)
{
    if (!known(QStringLiteral("DelayMatch"), value, 1) || value == m_delayMatch)
        return;
    m_delayMatch = value;
    emit delayMatchChanged(processorInt(value, 0, 1, 0));
}

void AutoEQModel::setLevelMatch(float value)
{
    if (!known(QStringLiteral("LevelMatch"), value, 1) || value == m_levelMatch)
        return;
    m_levelMatch = value;
    emit levelMatchChanged(processorInt(value, 0, 1, 0));
}

void AutoEQModel::setSubAlignment(float value)
{
    // Unlike the other enables, this value does not go through known().
    if (value == m_subAlignment)
        return;
    m_subAlignment = value;
    emit subAlignmentChanged(processorInt(value, 0, 1, 0));
}

bool AutoEQModel::isMeasuring() const
{
    return isOneOf(m_currentCommand, {PreLevel, AutoCalibration, NextMicPosition, FinalLevelMatch, Resume});
}

void AutoEQModel::setcurrentChannel(const QString& text)
{
    // Anything but a channel number counts as no channel.
    const int channel = processorInt(text, 0, INT_MAX, 0);
    // A repeated channel leaves the row messages alone.
    if (float(channel) == m_currentChannel)
        return;
    m_currentChannel = float(channel);
    if (isMeasuring()) {
        // Channel 0, or one past the rows, clears every message while measuring.
        if (channel > 0 && channel <= m_rows.size()) {
            setRowMessage(channel - 1, m_deviceStatus);
        } else {
            for (int r = 0; r < m_rows.size(); ++r)
                setRowMessage(r, QString());
        }
    }
    emit currentChannelChanged(channel);
}

void AutoEQModel::setmicPosition(float value)
{
    if (value == m_micPosition)
        return;
    m_micPosition = value;
    emit micPositionChanged(value);
}

void AutoEQModel::setresultant(int value)
{
    if (value == m_resultant)
        return;
    m_resultant = value;
    emit resultantChanged(value);
}

void AutoEQModel::setCalibrationError(const QString& error)
{
    m_calibrationError = error;
    emit setSystemCalibrationError(error);
}

void AutoEQModel::setLastIndex(int index)
{
    m_lastIndex = index;
    emit lastIndexChanged(index);
}

QString AutoEQModel::statusText(const QString& code) const
{
    return m_statusTexts.value(code, code);
}

void AutoEQModel::channelNameForIndex(int row)
{
    storeFrom(m_rows, m_names, row, [](OutputChannel& r, const BaseController& b) { r.channelName = b.svStringValue(); });
}

void AutoEQModel::groupIdForIndex(int row)
{
    storeFrom(m_rows, m_groups, row,
              [](OutputChannel& r, const BaseController& b) { r.outputGroup = groupNumber(b.svStringValue()); });
}

void AutoEQModel::selectedChannelForIndex(int row)
{
    const BaseController* binding = m_selects.at(row);
    if (!binding)
        return;
    const int select = processorInt(binding->svFloatValue(), 0, 1, 0);
    // Here m_lastIndex only rises, to the highest row selected so far; deselecting a row leaves
    // it.
    if (select != 0 && m_lastIndex < row)
        setLastIndex(row);
    updateRow(m_rows, row, [&](OutputChannel& r) { r.select = select; });
}

void AutoEQModel::laResultForChannel(int row)
{
    // The result appears as the row's message only during the level steps; at any other command it
    // is stored without touching the message.
    const bool showIt = isOneOf(m_currentCommand, {PreLevel, Resume});
    storeFrom(m_rows, m_levelResults, row, [&](OutputChannel& r, const BaseController& b) {
        r.laResult = b.svStringValue();
        if (showIt)
            r.message = statusText(r.laResult);
    });
}

void AutoEQModel::autoEqResultForChannel(int row)
{
    // The EQ result appears as the row's message only during the calibration steps; at any other
    // command it is stored without touching the message.
    const bool showIt = isOneOf(m_currentCommand, {AutoCalibration, NextMicPosition, FinalLevelMatch, Resume});
    storeFrom(m_rows, m_autoEqResults, row, [&](OutputChannel& r, const BaseController& b) {
        r.autoEqResult = b.svStringValue();
        if (showIt)
            r.message = statusText(r.autoEqResult);
    });
}
