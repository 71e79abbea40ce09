#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class DeviceSimulator;

// The processor's calibration engine, scripted. A step written to Command is
// echoed by the table; the engine then measures each selected channel in turn
// (current channel, then a status text, then the channel's result code, one
// event per step delay) and sets Command back to 0. AutoCalibration and
// NextMicPosition end with "Ready For Next Mic Position". Pause (7) holds the
// step with Command left at 7, Resume (8) goes on and ends it with 0, Cancel
// (9) drops it and sets 0. Writing 1 to ApplyCalibrationSettings applies and
// sets it back to 0.
class AutoEqEngine : public QObject
{
    Q_OBJECT
public:
    enum class Script
    {
        Success,
        PreLevelError,  // the first PreLevel stops with "LowSignal" on the second selected channel
        ChannelFailure, // the calculation fails on the second selected channel ("NoSignal")
        NotANumber,     // each step ends with "nan" for Command and the three enable flags
        JunkText        // the same with "abc", text that is no number
    };

    explicit AutoEqEngine(DeviceSimulator* simulator, QObject* parent = nullptr);

    void setScript(Script script) { m_script = script; }
    Script script() const { return m_script; }
    // "success", "prelevel-error", "channel-failure", "not-a-number", "junk-text";
    // false for another name.
    bool setScript(const QString& name);
    // Time between two events of a step.
    void setStepDelay(int ms) { m_delayMs = qMax(1, ms); }
    // While held, a step ends with its last status but leaves Command as it
    // is; letting go sets the held step's Command back to 0.
    void holdStepEnds(bool hold);

private:
    void onValueChanged(const QString& key);
    void startStep(int command);
    void measure(int command, const QList<int>& channels);
    void queue(std::function<void()> event);
    void runNext();
    void endStep();
    void set(const QString& name, const QString& value);
    double number(const QString& name) const;
    QList<int> selectedChannels() const;

    DeviceSimulator* m_simulator;
    Script m_script = Script::Success;
    int m_delayMs = 300;
    QList<std::function<void()>> m_events;
    bool m_running = false;
    bool m_paused = false;
    bool m_preLevelFailed = false;
    bool m_holdEnds = false;
    bool m_endHeld = false;
    int m_generation = 0;
};
