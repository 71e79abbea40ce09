#pragma once

#include "model/bindingcolumn.h"
#include "model/channellistmodel.h"
#include "model/lampcolumn.h"

// The output rows of the current layout on the controls screen: one or two
// lamps (a bi-amp row has two outputs), name, group, mute and solo. Aux rows
// have a fixed name and no mute or solo (-1).
class ControlsOutputModel : public ChannelListModel
{
    Q_OBJECT
public:
    enum Roles
    {
        RowCount = Qt::UserRole + 1,
        ColCount,
        SignalStrength,
        SignalStrength2,
        ChannelName,
        OutputGroup,
        IsMute,
        IsSolo,
        Valid
    };
    Q_ENUM(Roles)

    struct OutputChannel
    {
        int rowCount = 1;
        int colCount = 1;
        int signalStrength = 0;
        int signalStrength2 = 0;
        QString channelName;
        int outputGroup = 0;
        int isMute = 0;
        int isSolo = 0;
        int valid = 1;
    };

    explicit ControlsOutputModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void setMute(int channel, int state);
    Q_INVOKABLE void setSolo(int channel, int state);

    void setLampIntervals(int tickMs, int retryMs) { m_lamps.setIntervals(tickMs, retryMs); }

public slots:
    void signalStrengthForChannelIndex(int row);
    void channelNameForIndex(int row);
    void groupIdForIndex(int row);
    void muteChannelForIndex(int row);
    void soloChannelForIndex(int row);

private:
    void populate() override;
    static const QVector<Role<OutputChannel>>& roles();
    static const Columns<OutputChannel, OutputConfiguration::Row>::Table& columns();

    QList<OutputChannel> m_rows;
    // One reader per physical output, in output order.
    LampColumn m_lamps;
    Columns<OutputChannel, OutputConfiguration::Row> m_columns{ this, m_rows, columns() };
};
