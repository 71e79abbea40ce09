#pragma once

#include "controller/asyncget.h"
#include "model/bindingcolumn.h"
#include "model/channellistmodel.h"

#include <QSignalMapper>

#include <memory>
#include <vector>

// The 24 inputs of the input setup page: per input its source connector,
// group, name, LFE mark and trim, bound live to the processor, and its level,
// polled. In the layouts with an aux pair input 24 is the talkback microphone.
class InputSetupModel : public ChannelListModel
{
    Q_OBJECT
public:
    static constexpr int Inputs = 24;
    static constexpr int TalkbackRow = Inputs - 1;

    enum Roles
    {
        Valid = Qt::UserRole + 2,
        Connector,
        InputGroup,
        ChannelName,
        IsLFE,
        Trim,
        LevelValue
    };
    Q_ENUM(Roles)

    struct InputChannel
    {
        quint32 valid = 1;
        qint32 connector = -1;
        qint32 groupId = 0;
        QString channelName;
        qint32 isLFE = 0;
        float trim = -120.0f;
        QString level;
    };

    explicit InputSetupModel(QObject* parent = nullptr);
    ~InputSetupModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void setConnector(int channel, int value);
    Q_INVOKABLE void setGroup(int channel, int groupId);
    Q_INVOKABLE void setChannelName(int channel, const QString& name);
    Q_INVOKABLE void setLFE(int channel, int state);
    Q_INVOKABLE void setTrim(int channel, const QString& trimValue);

    // Tick of the level readers (AsyncGet::DefaultTickMs unless changed).
    void setLevelPollInterval(int ms);
    // False for text that cannot travel as a name: a double quote or any
    // control character (CR, LF and TAB included).
    static bool isAcceptableName(const QString& name);

public slots:
    void connectorForChannelIndex(int row);
    void groupIdForIndex(int row);
    void channelNameForIndex(int row);
    void isLFEForChannelIndex(int row);
    void trimForIndex(int row);
    void levelForIndex(int row);

private:
    void populate() override;
    static const QVector<Role<InputChannel>>& roles();
    static const Columns<InputChannel, Input>::Table& columns();

    QList<InputChannel> m_rows;
    Columns<InputChannel, Input> m_columns{ this, m_rows, columns() };
    // Announced twice when unchanged (trimForIndex), so kept apart.
    BindingColumn m_trims;
    QSignalMapper m_levelMapper;
    std::vector<std::unique_ptr<AsyncGet>> m_levels;
};
