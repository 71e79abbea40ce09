#pragma once

#include "model/bindingcolumn.h"
#include "model/channellistmodel.h"

#include <QStringList>
#include <QVariantList>

// The rows of the output setup grid: per output row of the current speaker
// layout its group, speaker name, tuning profile, subwoofer sends and master
// volume flag, each bound live to the processor.
class OutputSetupModel : public ChannelListModel
{
    Q_OBJECT
public:
    enum Roles
    {
        RowCount = Qt::UserRole + 1,
        ColCount,
        Valid,
        SpeakerConfiguration,
        OutputConnector,
        SpeakerGroup,
        SpeakerName,
        SpeakerProfile,
        SpeakerProfileIndex,
        Sub,
        IsControlByMasterVolume,
        IsThisSubChannel
    };
    Q_ENUM(Roles)

    struct OutputChannel
    {
        int rowCount = 1;
        int colCount = 1;
        int valid = 1;
        QString speakerConfiguration;
        QStringList outputConnector;
        int speakerGroup = 0;
        QString speakerName;
        QStringList speakerProfile;
        int speakerProfileIndex = -1;
        QVariantList sub;
        int isControlByMasterVolume = 0;
        int isThisSubChannel = 0;
    };

    explicit OutputSetupModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void setGroup(int channel, int group);
    Q_INVOKABLE void setSpeakerName(int channel, const QString& name);
    Q_INVOKABLE void setSpeakerProfile(int channel, int listIndex);
    Q_INVOKABLE void setmasterVolumeControl(int channel, uint state);
    // Send level of main channel channel+1 into subwoofer subIndex+1.
    Q_INVOKABLE void setSubValue(int channel, int subIndex, float value);
    Q_INVOKABLE void setBassMgmt(int channel, int value);
    // Bass management of a main row from the state of each subwoofer box (true:
    // on). The flag goes before the sends when any box is on (each on box at the
    // level for that many boxes, the others off) and after them when none is.
    Q_INVOKABLE void applyBassManagement(int channel, const QVariantList& states);

    // The bass-management flag of a main row; empty for other rows.
    QString getBassMgmtPath(int row) const;

public slots:
    void groupIdForIndex(int row);
    void speakerNameForIndex(int row);
    void speakerProfileForIndex(int row);
    void bassmgmtForIndex(int row);
    void masterControlForIndex(int row);

private:
    void populate() override;
    static const QVector<Role<OutputChannel>>& roles();
    static const Columns<OutputChannel, OutputConfiguration::Row>::Table& columns();
    static void writeOnce(const QString& path, const QString& value);

    int m_subCount = 0;
    QList<OutputChannel> m_rows;
    Columns<OutputChannel, OutputConfiguration::Row> m_columns{ this, m_rows, columns() };
    // A profile follows its choices and its index, and stores both.
    BindingColumn m_profiles;
    // Main row r holds positions r*m_subCount .. r*m_subCount+m_subCount-1.
    BindingColumn m_subSends;
};
