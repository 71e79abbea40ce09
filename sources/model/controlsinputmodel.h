#pragma once

#include "model/bindingcolumn.h"
#include "model/channellistmodel.h"
#include "model/lampcolumn.h"

// The 24 inputs of the controls screen: lamp, name and group. In the layouts
// with an aux pair input 24 is the talkback microphone with a fixed name.
class ControlsInputModel : public ChannelListModel
{
    Q_OBJECT
public:
    static constexpr int Inputs = 24;

    enum Roles
    {
        SignalStrength = Qt::UserRole + 1,
        ChannelName,
        InputGroup
    };
    Q_ENUM(Roles)

    struct InputChannel
    {
        int signalStrength = 0;
        QString channelName;
        int groupId = 0;
    };

    explicit ControlsInputModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setLampIntervals(int tickMs, int retryMs) { m_lamps.setIntervals(tickMs, retryMs); }

public slots:
    void signalStrengthForChannelIndex(int row);
    void channelNameForIndex(int row);
    void groupIdForIndex(int row);

private:
    void populate() override;
    static const QVector<Role<InputChannel>>& roles();
    static const Columns<InputChannel, Input>::Table& columns();

    QList<InputChannel> m_rows;
    LampColumn m_lamps;
    Columns<InputChannel, Input> m_columns{ this, m_rows, columns() };
};
