/*
 * Lists one row per output row of the current layout, with its label, speaker name and group, and
 * for its one or two outputs the FERRO link on-ramp address and enable state. populate builds the
 * rows and binds per-output controllers into m_addresses and m_states in output order. A change in
 * either column calls back with a row; the callback reads that row's outputs and updates its
 * record. The setters write into the same columns by position, counting bi-amp rows as pairs.
 * Names and groups follow through m_columns and the columns() table.
 */
#include "model/ferrolinkoutputsetupmodel.h"

#include "controller/processornumber.h"

#include "base/constants.h"
#include "model/outputconfiguration.h"

FerroLinkOutputSetupModel::FerroLinkOutputSetupModel(QObject* parent)
    : ChannelListModel(parent)
{
    connect(&m_addresses, &BindingColumn::changed, this, &FerroLinkOutputSetupModel::ferroLinkOnRampAddressForIndex);
    connect(&m_states, &BindingColumn::changed, this, &FerroLinkOutputSetupModel::enableChannelForIndex);
}

void FerroLinkOutputSetupModel::populate()
{
    const OutputConfiguration::Counts counts = OutputConfiguration::counts(m_config);
    // Kept for writeOne, which offsets single-output positions by this count.
    m_biAmpRows = counts.biAmp;
    // Rows come in output order, so each column's positions follow the outputs.
    for (int r = 0; r < counts.rows(); ++r) {
        const OutputConfiguration::Row row = OutputConfiguration::row(m_config, r);
        OutputChannel record;
        record.speakerConfiguration = row.label;

        // Aux rows get no name or group binding.
        if (row.kind != OutputConfiguration::AuxRow)
            m_columns.bind(r, row);

        // One output for a plain row, two when secondOutput is positive; each output is bound once
        // in each column.
        QList<int> outputs{ row.firstOutput };
        if (row.secondOutput > 0)
            outputs << row.secondOutput;
        for (int output : outputs)
            m_addresses.bind(r, OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(output),
                             &BaseController::svFloatValueChanged);
        for (int output : outputs)
            m_states.bind(r, OUTPUT_FERRO_LINK_ENABLE_SV_PATH_FORMAT.arg(output), &BaseController::svFloatValueChanged);

        // Bi-amp rows report rowCount 2; other rows keep the record's default.
        if (row.kind == OutputConfiguration::BiAmpRow)
            record.rowCount = 2;
        m_rows.append(record);
    }
}

int FerroLinkOutputSetupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

const QVector<ChannelListModel::Role<FerroLinkOutputSetupModel::OutputChannel>>& FerroLinkOutputSetupModel::roles()
{
    // One table feeds both data() and roleNames(), so a role added here is readable and named at
    // once.
    static const QVector<Role<OutputChannel>> table{
        {RowCount, "RowCount", [](const OutputChannel& c) -> QVariant { return c.rowCount; }},
        {ColCount, "ColCount", [](const OutputChannel& c) -> QVariant { return c.colCount; }},
        {OnRampAddress1, "OnRampAddress1", [](const OutputChannel& c) -> QVariant { return c.onRampAddress1; }},
        {OnRampAddress2, "OnRampAddress2", [](const OutputChannel& c) -> QVariant { return c.onRampAddress2; }},
        {SpeakerConfiguration, "SpeakerConfiguration", [](const OutputChannel& c) -> QVariant { return c.speakerConfiguration; }},
        {SpeakerName, "SpeakerName", [](const OutputChannel& c) -> QVariant { return c.speakerName; }},
        {OutputGroup, "OutputGroup", [](const OutputChannel& c) -> QVariant { return c.outputGroup; }},
        {IsEnable1, "IsEnable1", [](const OutputChannel& c) -> QVariant { return c.isEnable1; }},
        {IsEnable2, "IsEnable2", [](const OutputChannel& c) -> QVariant { return c.isEnable2; }},
    };
    return table;
}

const ChannelListModel::Columns<FerroLinkOutputSetupModel::OutputChannel, OutputConfiguration::Row>::Table&
FerroLinkOutputSetupModel::columns()
{
    // The name is read from the row's own name path; the group is read from the group path through
    // rowSv and turned into a number by groupNumber.
    static const Columns<OutputChannel, OutputConfiguration::Row>::Table table{
        {SpeakerName, &OutputConfiguration::Row::namePath, BindingColumn::Follows::String,
         [](OutputChannel& c, const BaseController& b) { c.speakerName = b.svStringValue(); }},
        {OutputGroup, rowSv(OUTPUT_GROUP_SV_PATH_FORMAT), BindingColumn::Follows::String,
         [](OutputChannel& c, const BaseController& b) { c.outputGroup = groupNumber(b.svStringValue()); }},
    };
    return table;
}

QVariant FerroLinkOutputSetupModel::data(const QModelIndex& index, int role) const
{
    return roleData(m_rows, index, role, roles());
}

QHash<int, QByteArray> FerroLinkOutputSetupModel::roleNames() const
{
    return roleNamesOf(roles());
}

void FerroLinkOutputSetupModel::writeOne(BindingColumn& column, int channel, int value)
{
    if (channel < 0)
        return;
    // Writes position channel + m_biAmpRows: with 2 bi-amp rows holding positions 0 to 3, channel
    // 2 writes position 4. A negative channel is ignored.
    column.set(channel + m_biAmpRows, QString::number(value));
}

void FerroLinkOutputSetupModel::writePair(BindingColumn& column, int channel, int value1, int value2)
{
    // Channel n owns positions 2n and 2n+1, so channel 1 writes 2 and 3; nothing is written when
    // channel is negative or the second position has no controller.
    if (channel < 0 || !column.at(2 * channel + 1))
        return;
    column.set(2 * channel, QString::number(value1));
    column.set(2 * channel + 1, QString::number(value2));
}

void FerroLinkOutputSetupModel::setFERROLink(int channel, int ferroLinkAddress)
{
    writeOne(m_addresses, channel, ferroLinkAddress);
}

void FerroLinkOutputSetupModel::setFERROLink(int channel, int ferroLinkAddress1, int ferroLinkAddress2)
{
    writePair(m_addresses, channel, ferroLinkAddress1, ferroLinkAddress2);
}

void FerroLinkOutputSetupModel::setEnable(int channel, int state)
{
    writeOne(m_states, channel, state);
}

void FerroLinkOutputSetupModel::setEnable(int channel, int state1, int state2)
{
    writePair(m_states, channel, state1, state2);
}

bool FerroLinkOutputSetupModel::outputValues(const BindingColumn& column, int row, int* first, int* second) const
{
    const OutputConfiguration::Row r = OutputConfiguration::row(m_config, row);
    // A row outside the layout gives false, and the callers leave the record untouched.
    if (!r.isValid())
        return false;
    // Output numbers start at 1 and positions at 0. A position without a controller leaves the
    // caller's value, and the second value is read only for two-output rows.
    if (BaseController* b = column.at(r.firstOutput - 1))
        *first = processorInt(b->svFloatValue());
    if (r.secondOutput > 0) {
        if (BaseController* b = column.at(r.secondOutput - 1))
            *second = processorInt(b->svFloatValue());
    }
    return true;
}

void FerroLinkOutputSetupModel::ferroLinkOnRampAddressForIndex(int row)
{
    // Starts from the stored record, or a default one for a row not in m_rows, so an output
    // without a controller keeps its shown value.
    OutputChannel current;
    if (row >= 0 && row < m_rows.size())
        current = m_rows.at(row);
    int first = current.onRampAddress1;
    int second = current.onRampAddress2;
    if (!outputValues(m_addresses, row, &first, &second))
        return;
    // Both addresses are written in one update and named by their roles, since a change on either
    // output can alter either value.
    updateRow(m_rows, row, [&](OutputChannel& c) {
        c.onRampAddress1 = first;
        c.onRampAddress2 = second;
    }, { OnRampAddress1, OnRampAddress2 });
}

void FerroLinkOutputSetupModel::enableChannelForIndex(int row)
{
    OutputChannel current;
    if (row >= 0 && row < m_rows.size())
        current = m_rows.at(row);
    // Same steps as the address callback, applied to the enable states and their roles.
    int first = current.isEnable1;
    int second = current.isEnable2;
    if (!outputValues(m_states, row, &first, &second))
        return;
    updateRow(m_rows, row, [&](OutputChannel& c) {
        c.isEnable1 = first;
        c.isEnable2 = second;
    }, { IsEnable1, IsEnable2 });
}

void FerroLinkOutputSetupModel::channelNameForIndex(int row)
{
    // Delegates to m_columns with the SpeakerName entry from columns().
    m_columns.store(SpeakerName, row);
}

void FerroLinkOutputSetupModel::groupIdForIndex(int row)
{
    m_columns.store(OutputGroup, row);
}
