#pragma once

#include "controller/basecontroller.h"
#include "controller/svdetail.h"
#include "model/bindingcolumn.h"
#include "model/channellistmodel.h"

#include <QMap>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <QVariant>

// The automatic room calibration: the channels chosen for it, the step
// written to the processor's Command SV, its Status text, the per-channel
// result codes and the subs' distances. One instance per opening of the
// wizard; the rows are built (and the processor's calibration state reset)
// when the page sets the configuration, and the destructor resets it again.
class AutoEQModel : public ChannelListModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList commands READ commands WRITE setCommands NOTIFY commandsChanged)
    Q_PROPERTY(float currentCommand READ currentCommand WRITE setcurrentCommand NOTIFY currentCommandChanged)
    Q_PROPERTY(QString deviceStatus READ deviceStatus WRITE setstatus NOTIFY statusChanged)
    Q_PROPERTY(float autoEq READ autoEq WRITE setAutoEq NOTIFY autoEqChanged)
    Q_PROPERTY(float delayMatch READ delayMatch WRITE setDelayMatch NOTIFY delayMatchChanged)
    Q_PROPERTY(float levelMatch READ levelMatch WRITE setLevelMatch NOTIFY levelMatchChanged)
    Q_PROPERTY(float subAlignment READ subAlignment WRITE setSubAlignment NOTIFY subAlignmentChanged)
    Q_PROPERTY(float currentChannel READ currentChannel NOTIFY currentChannelChanged)
    Q_PROPERTY(float micPosition READ micPosition WRITE setmicPosition NOTIFY micPositionChanged)
    Q_PROPERTY(int resultant READ resultant WRITE setresultant NOTIFY resultantChanged)
    Q_PROPERTY(int lastIndex READ lastIndex WRITE setLastIndex NOTIFY lastIndexChanged)
    // ApplyCalibrationSettings as the processor reports it: 1 while applying.
    Q_PROPERTY(float applyState READ applyState NOTIFY applyStateChanged)
    // The values the processor last sent as no number of their range
    // ("Command", "AutoEq", "DelayMatch", "LevelMatch", "ApplyCalibrationSettings"):
    // unknown, not a result. Such a value changes nothing else; a flag keeps
    // its last known value, Command counts as no step.
    Q_PROPERTY(QStringList unknownValues READ unknownValues NOTIFY unknownValuesChanged)
public:
    enum deviceState
    {
        NoCommand = 0,
        PreLevel,
        SystemCalibration,
        AutoCalibration,
        NextMicPosition,
        CalculateResults,
        FinalLevelMatch,
        Pause,
        Resume,
        Cancel
    };
    Q_ENUM(deviceState)

    enum tuningSelection
    {
        LevelMatch = 1,
        DelayMatch = 2,
        AutoEq = 4,
        SubAlignment = 8
    };
    Q_ENUM(tuningSelection)

    enum Roles
    {
        RowCountRole = Qt::UserRole + 1,
        ColCountRole,
        ChannelNameRole,
        OutputGroupRole,
        SelectRole,
        LAResultRole,
        AutoEqResultRole,
        MessageRole,
        ValidRole
    };

    struct OutputChannel
    {
        int rowCount = 1;
        int colCount = 1;
        QString channelName;
        int outputGroup = 0;
        int select = 0;
        QString laResult;
        QString autoEqResult;
        QString message;
        int valid = 1;
        int isSub = 0;
    };

    struct SubModel
    {
        QString name;
        int selected = 0;
        QString distance;
    };

    explicit AutoEQModel(QObject* parent = nullptr);
    ~AutoEQModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList commands() const { return m_commands; }
    float currentCommand() const { return m_currentCommand; }
    QString deviceStatus() const { return m_deviceStatus; }
    float autoEq() const { return m_autoEq; }
    float delayMatch() const { return m_delayMatch; }
    float levelMatch() const { return m_levelMatch; }
    float subAlignment() const { return m_subAlignment; }
    float currentChannel() const { return m_currentChannel; }
    float micPosition() const { return m_micPosition; }
    int resultant() const { return m_resultant; }
    int lastIndex() const { return m_lastIndex; }
    float applyState() const { return m_applyState; }
    QStringList unknownValues() const { return m_unknown; }

    // Whether a distance may enter a protocol line: 0 to 191.6 ft, one decimal.
    static bool isValidDistance(const QString& distance);
    // Whether a result code is one of the six faults; other codes are only shown.
    static bool isFailureCode(const QString& code);

    Q_INVOKABLE void setSelect(int channel, int state);
    Q_INVOKABLE void setCommand(int index);
    Q_INVOKABLE void setAutoEqEnable(int value);
    Q_INVOKABLE void setAutoDelayEnable(int value);
    Q_INVOKABLE void setAutoLevelEnable(int value);
    Q_INVOKABLE void setSubAlignmentEnable(int value);
    Q_INVOKABLE void setAutoCalibration(int value);
    Q_INVOKABLE void applyResults();
    Q_INVOKABLE QString getLAResultforLastErrorOccuredIndex() const;
    Q_INVOKABLE QString getAutoEqResultforLastErrorOccuredIndex() const;
    Q_INVOKABLE QString getChannelNameforLastErrorOccuredIndex() const;
    Q_INVOKABLE QString getChannelNameforSystemCalib() const;
    Q_INVOKABLE void setStatusforSystemCalib(const QString& status);
    Q_INVOKABLE void getSystemCalibError();
    Q_INVOKABLE void resetAllSelection();
    Q_INVOKABLE int numberOfChannelSelected() const;
    Q_INVOKABLE QVariant numberOFSubSelected() const;
    Q_INVOKABLE int numberOfSpeakerSelected() const;
    Q_INVOKABLE void remainingTime(const QString& milliSeconds);
    Q_INVOKABLE void stopTimer();
    Q_INVOKABLE void setDistanceFromHome(int index, const QString& distance);
    Q_INVOKABLE void setSubModel();
    Q_INVOKABLE void setStatusToString(const QString& status);
    Q_INVOKABLE void setCurrentChannelStatusToString(const QString& status);
    Q_INVOKABLE void setChannelForSystemCalibration();
    // The first selected row whose level or auto-EQ result code reports a
    // fault: { "channel": 1-based, "name", "code" }; empty when none does.
    Q_INVOKABLE QVariantMap failedChannel() const;
    // The message shown beside a row; nothing for a row that does not exist.
    Q_INVOKABLE void setMessage(int row, const QString& message);

public slots:
    void getCurrentChannel();
    void setCommands(const QStringList& commands);
    void setcurrentCommand(float command);
    void setstatus(const QString& status);
    void setAutoEq(float value);
    void setDelayMatch(float value);
    void setLevelMatch(float value);
    void setSubAlignment(float value);
    void setcurrentChannel(const QString& text);
    void setmicPosition(float value);
    void countdown();
    void setresultant(int value);
    void setCalibrationError(const QString& error);
    void setLastIndex(int index);

signals:
    void commandsChanged(const QStringList& commands);
    void currentCommandChanged(int currentCommand);
    void statusChanged(const QString& deviceStatus);
    void autoEqChanged(int autoEq);
    void delayMatchChanged(int delayMatch);
    void levelMatchChanged(int levelMatch);
    void subAlignmentChanged(int subAlignment);
    void currentChannelChanged(int currentChannel);
    void micPositionChanged(float micPosition);
    void timeRemaining(const QString& time);
    void resultantChanged(int resultant);
    void setSystemCalibrationError(const QString& error);
    void autoCalibResetComplete();
    void lastIndexChanged(int lastIndex);
    void applyStateChanged(int applyState);
    void unknownValuesChanged(const QStringList& unknownValues);

private:
    void populate() override;
    static const QVector<Role<OutputChannel>>& roles();
    int boundRows() const { return m_names.size(); }
    int firstSelectedRow() const;
    // The row of the channel the processor measures; nullptr when none.
    const OutputChannel* currentRow() const;
    bool isMeasuring() const;
    void changeMask(int flag, int value);
    void writeOnce(const QString& path, const QString& value);
    void setRowMessage(int row, const QString& message);
    QString statusText(const QString& code) const;
    // Whether value is a number of 0..high; notes name as unknown otherwise.
    bool known(const QString& name, float value, int high);

    void channelNameForIndex(int row);
    void groupIdForIndex(int row);
    void selectedChannelForIndex(int row);
    void laResultForChannel(int row);
    void autoEqResultForChannel(int row);

    QList<OutputChannel> m_rows;
    BindingColumn m_names;
    BindingColumn m_groups;
    BindingColumn m_selects;
    BindingColumn m_levelResults;
    BindingColumn m_autoEqResults;
    BaseController m_command;
    BaseController m_status;
    BaseController m_autoEqEnable;
    BaseController m_autoDelayEnable;
    BaseController m_autoLevelEnable;
    BaseController m_apply;
    SVDetail m_currentChannelReader;
    SVDetail m_errorReader;
    QString m_calibrationError;
    QTimer m_countdown;
    QTime m_remaining;
    QList<SubModel> m_subs;
    QMap<QString, QString> m_statusTexts;

    QStringList m_commands;
    float m_currentCommand = 0;
    QString m_deviceStatus;
    float m_autoEq = 0;
    float m_delayMatch = 0;
    float m_levelMatch = 0;
    float m_subAlignment = 0;
    float m_currentChannel = 0;
    float m_micPosition = 0;
    int m_resultant = 0;
    int m_lastIndex = 0;
    float m_applyState = 0;
    QStringList m_unknown;
};
