#pragma once

#include "model/bindingcolumn.h"
#include "model/channellistmodel.h"

// The output rows of the layout for the signal generator: name, group and
// the strip's generator mute (0: the output plays the signal).
class SignalGeneratorModel : public ChannelListModel
{
    Q_OBJECT
public:
    enum Roles
    {
        RowCount = Qt::UserRole + 1,
        ColCount,
        ChannelName,
        OutputGroup,
        IsMute,
        Valid
    };
    Q_ENUM(Roles)

    struct OutputChannel
    {
        int rowCount = 1;
        int colCount = 1;
        QString channelName;
        int groupId = 0;
        int muteChannel = 0;
        int valid = 1;
    };

    explicit SignalGeneratorModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "set" on the row's generator mute; rows without one are refused.
    Q_INVOKABLE void setMute(int row, int state);

private:
    void populate() override;
    static const QVector<Role<OutputChannel>>& roles();
    void channelNameForIndex(int row);
    void groupIdForIndex(int row);
    void muteChannelForIndex(int row);

    QList<OutputChannel> m_rows;
    BindingColumn m_names;
    BindingColumn m_groups;
    BindingColumn m_mutes;
};
