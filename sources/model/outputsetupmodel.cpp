/*
 * Builds one grid record per row of the speaker layout in m_config, taking each row's label and
 * connectors from OutputConfiguration and binding it to processor SVs through three bindings:
 * m_columns for name, group and master-volume flag, m_profiles for the tuning profile, and
 * m_subSends for the subwoofer send levels. When a profile or send binding changes, its row goes
 * to a ...ForIndex slot that rebuilds that row's fields and announces only those roles. The
 * setters write through the same bindings. Sub sends and the bass-management flag are the
 * exception: they go out as one-off writes on a temporary controller. populate must run before the
 * slots, since they index m_rows and m_subSends by row.
 */
#include "model/outputsetupmodel.h"

#include "controller/processornumber.h"

#include "base/constants.h"
#include "model/outputconfiguration.h"

#include <QDebug>
#include <cmath>

OutputSetupModel::OutputSetupModel(QObject* parent)
    : ChannelListModel(parent)
{
    // Each column's changed signal carries a row and goes to the slot that re-reads that row.
    connect(&m_profiles, &BindingColumn::changed, this, &OutputSetupModel::speakerProfileForIndex);
    connect(&m_subSends, &BindingColumn::changed, this, &OutputSetupModel::bassmgmtForIndex);
}

void OutputSetupModel::populate()
{
    // m_subCount is set before the loop because each main row binds one send per subwoofer, and
    // bassmgmtForIndex later reads a row's sends from m_subCount consecutive positions.
    const OutputConfiguration::Counts counts = OutputConfiguration::counts(m_config);
    m_subCount = counts.sub;
    for (int i = 0; i < counts.rows(); ++i) {
        const OutputConfiguration::Row row = OutputConfiguration::row(m_config, i);
        OutputChannel record;
        record.speakerConfiguration = row.label;
        record.outputConnector = row.connectors();
        // Sub rows are flagged for the view and aux rows are marked invalid. Aux rows also have an
        // empty strip, so the profile binding below skips them.
        if (row.kind == OutputConfiguration::SubRow)
            record.isThisSubChannel = 1;
        else if (row.kind == OutputConfiguration::AuxRow)
            record.valid = 0;

        // Binds this row's name, group and master-volume SVs as listed in columns().
        m_columns.bind(i, row);

        if (row.kind != OutputConfiguration::AuxRow) {
            // Bi-amp, full-range and sub rows get a profile binding keyed by their strip; it
            // follows the enum list of choices.
            BaseController* profile = m_profiles.bind(i, OUTPUT_SPEAKER_PROFILE_SV_PATH_FORMAT.arg(row.strip),
                                                      &BaseController::svEnumValuesChanged);
            // The binding follows the choice list, and watching float changes as well makes a new
            // selected index refresh the row too.
            m_profiles.watch(profile, &BaseController::svFloatValueChanged);
            profile->executeCommand(LC, QString());
        }

        // Only main rows (mainChannel > 0) get sends, one per subwoofer, addressed by sub number s
        // and main channel. With 2 subs, main channel 3 binds the sends for sub 1 and sub 2 of
        // channel 3.
        if (row.mainChannel > 0) {
            for (int s = 1; s <= m_subCount; ++s)
                m_subSends.bind(i, OUTPUT_BASS_MGMT_SUB_SV_PATH_FORMAT.arg(s).arg(row.mainChannel),
                                &BaseController::svFloatValueChanged);
        }

        // A bi-amp row drives two outputs, so the view gives it two grid rows.
        if (row.kind == OutputConfiguration::BiAmpRow)
            record.rowCount = 2;
        m_rows.append(record);
    }
}

int OutputSetupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

const QVector<ChannelListModel::Role<OutputSetupModel::OutputChannel>>& OutputSetupModel::roles()
{
    // roleData and roleNamesOf both read this one table, so a new role needs an enum value and an
    // entry here.
    static const QVector<Role<OutputChannel>> table{
        {RowCount, "RowCount", [](const OutputChannel& c) -> QVariant { return c.rowCount; }},
        {ColCount, "ColCount", [](const OutputChannel& c) -> QVariant { return c.colCount; }},
        {Valid, "Valid", [](const OutputChannel& c) -> QVariant { return c.valid; }},
        {SpeakerConfiguration, "SpeakerConfiguration", [](const OutputChannel& c) -> QVariant { return c.speakerConfiguration; }},
        {OutputConnector, "OutputConnector", [](const OutputChannel& c) -> QVariant { return c.outputConnector; }},
        {SpeakerGroup, "SpeakerGroup", [](const OutputChannel& c) -> QVariant { return c.speakerGroup; }},
        {SpeakerName, "SpeakerName", [](const OutputChannel& c) -> QVariant { return c.speakerName; }},
        {SpeakerProfile, "SpeakerProfile", [](const OutputChannel& c) -> QVariant { return c.speakerProfile; }},
        {SpeakerProfileIndex, "SpeakerProfileIndex", [](const OutputChannel& c) -> QVariant { return c.speakerProfileIndex; }},
        {Sub, "Sub", [](const OutputChannel& c) -> QVariant { return c.sub; }},
        {IsControlByMasterVolume, "IsControlByMasterVolume", [](const OutputChannel& c) -> QVariant { return c.isControlByMasterVolume; }},
        {IsThisSubChannel, "IsThisSubChannel", [](const OutputChannel& c) -> QVariant { return c.isThisSubChannel; }},
    };
    return table;
}

const ChannelListModel::Columns<OutputSetupModel::OutputChannel, OutputConfiguration::Row>::Table&
OutputSetupModel::columns()
{
    // Each entry gives the role, where the row's SV path comes from (namePath per row, or rowSv
    // from a format), the value type it follows, and how that value lands in the record. The group
    // arrives as a string and is turned into a number; the master flag arrives as a float and is
    // truncated.
    static const Columns<OutputChannel, OutputConfiguration::Row>::Table table{
        {SpeakerName, &OutputConfiguration::Row::namePath, BindingColumn::Follows::String,
         [](OutputChannel& c, const BaseController& b) { c.speakerName = b.svStringValue(); }},
        {SpeakerGroup, rowSv(OUTPUT_GROUP_SV_PATH_FORMAT), BindingColumn::Follows::String,
         [](OutputChannel& c, const BaseController& b) { c.speakerGroup = groupNumber(b.svStringValue()); }},
        {IsControlByMasterVolume, rowSv(OUTPUT_MASTER_LEVEL_CONTROL_SV_PATH_FORMAT), BindingColumn::Follows::Float,
         [](OutputChannel& c, const BaseController& b) { c.isControlByMasterVolume = truncated(b.svFloatValue()); }},
    };
    return table;
}

QVariant OutputSetupModel::data(const QModelIndex& index, int role) const
{
    return roleData(m_rows, index, role, roles());
}

QHash<int, QByteArray> OutputSetupModel::roleNames() const
{
    return roleNamesOf(roles());
}

void OutputSetupModel::setGroup(int channel, int group)
{
    // The group is written as its decimal string, matching the String type its column follows.
    m_columns.set(SpeakerGroup, channel, QString::number(group));
}

void OutputSetupModel::setSpeakerName(int channel, const QString& name)
{
    m_columns.set(SpeakerName, channel, name);
}

void OutputSetupModel::setSpeakerProfile(int channel, int listIndex)
{
    BaseController* profile = m_profiles.at(channel);
    // Aux rows have no profile binding, so the call does nothing for them.
    if (!profile)
        return;
    // The aspect is switched to float before the SET so the value written is the numeric list
    // index.
    profile->setSvAspect(ASPECT_FLOAT);
    profile->executeCommand(SET, QString::number(listIndex));
}

void OutputSetupModel::setmasterVolumeControl(int channel, uint state)
{
    m_columns.set(IsControlByMasterVolume, channel, QString::number(state));
}

void OutputSetupModel::writeOnce(const QString& path, const QString& value)
{
    // The controller is local and is destroyed on return, so nothing keeps following the SV after
    // the write.
    BaseController writer;
    writer.setSVPathToSetData(path, value);
}

void OutputSetupModel::setSubValue(int channel, int subIndex, float value)
{
    // Both indices are 0-based here and 1-based in the path: channel 0 with subIndex 1 writes main
    // channel 1 into sub 2.
    const QString path = OUTPUT_BASS_MGMT_SUB_SV_PATH_FORMAT.arg(subIndex + 1).arg(channel + 1);
    qDebug() << Q_FUNC_INFO << channel << subIndex << value << path;
    // Six significant digits: -120 becomes "-120" and -3 becomes "-3".
    writeOnce(path, QString::number(double(value), 'g', 6));
}

QString OutputSetupModel::getBassMgmtPath(int row) const
{
    const OutputConfiguration::Row r = OutputConfiguration::row(m_config, row);
    // Sub and aux rows have mainChannel 0 and get no path, so setBassMgmt skips them.
    if (r.mainChannel == 0)
        return QString();
    return OUTPUT_IS_BASSMGMT_SV_PATH_FORMAT.arg(r.strip);
}

void OutputSetupModel::setBassMgmt(int channel, int value)
{
    const QString path = getBassMgmtPath(channel);
    if (path.isEmpty())
        return;
    writeOnce(path, QString::number(value));
}

void OutputSetupModel::applyBassManagement(int channel, const QVariantList& states)
{
    static constexpr float Off = -120.0f;
    // Indexed by how many subs are on: 1 gives 0 dB, 2 gives -3, 3 gives -6 and 4 gives -12.
    // Example: states [true, false, true] give a count of 2, the flag 1, and sends of -3, -120 and
    // -3.
    static constexpr float LevelForCount[] = {0.0f, 0.0f, -3.0f, -6.0f, -12.0f};
    int count = 0;
    for (const QVariant& state : states)
        count += state.toBool() ? 1 : 0;
    if (count == 0) {
        // With no sub on, every send is set to Off first and the flag is cleared last.
        for (int i = 0; i < states.size(); ++i)
            setSubValue(channel, i, Off);
        setBassMgmt(channel, 0);
        return;
    }
    setBassMgmt(channel, 1);
    // The count is clamped to the last entry, so 7 boxes on still gives -12.
    const float level = LevelForCount[qMin(count, int(std::size(LevelForCount)) - 1)];
    for (int i = 0; i < states.size(); ++i)
        setSubValue(channel, i, states.at(i).toBool() ? level : Off);
}

void OutputSetupModel::groupIdForIndex(int row)
{
    m_columns.store(SpeakerGroup, row);
}

void OutputSetupModel::speakerNameForIndex(int row)
{
    m_columns.store(SpeakerName, row);
}

void OutputSetupModel::speakerProfileForIndex(int row)
{
    const BaseController* binding = m_profiles.at(row);
    if (!binding)
        return;
    // Choices and index are read together and set in one update, so the view never pairs a new
    // index with an old list.
    const QStringList choices = binding->svEnumValues();
    const int current = processorInt(binding->svFloatValue());
    updateRow(m_rows, row, [&choices, current](OutputChannel& c) {
        c.speakerProfile = choices;
        c.speakerProfileIndex = current;
    }, { SpeakerProfile, SpeakerProfileIndex });
}

void OutputSetupModel::bassmgmtForIndex(int row)
{
    QVariantList sends;
    // Collects this row's send levels in sub order; a position with no binding is left out, so the
    // list can be shorter than m_subCount.
    for (int s = 0; s < m_subCount; ++s) {
        if (const BaseController* binding = m_subSends.at(row * m_subCount + s))
            sends.append(binding->svFloatValue());
    }
    updateRow(m_rows, row, [&sends](OutputChannel& c) { c.sub = sends; }, { Sub });
}

void OutputSetupModel::masterControlForIndex(int row)
{
    // Refreshes the master-volume column for one row, as groupIdForIndex does for the group.
    m_columns.store(IsControlByMasterVolume, row);
}
