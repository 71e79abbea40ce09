/*
 * Simulates a device's automatic EQ run: it watches writes to keys under one block of the
 * simulator's table and answers with timed writes of status, meter and per-channel result keys.
 * Writes to Command pick a step, or pause, resume or cancel one. Each step becomes a list of
 * closures in m_events, run one per m_delayMs by a chain of single-shot timers that m_running
 * keeps to a single chain. A pause stops the chain after the current event, and a resume restarts
 * it. setScript picks a scripted fault, and holdStepEnds can hold back the write that sets Command
 * to 0 at a step's end.
 */
#include "autoeqsim.h"

#include "devicesimulator.h"
#include "svpath.h"

#include <QTimer>

namespace {

// Prefix of every key the engine reads or writes.
const QString Block = QStringLiteral(R"(\\this\Config\AutoEq\SV\)");

// Keys from valueChanged are compared in normalised form, so names are normalised the same way
// before comparing.
QString keyOf(const QString& name)
{
    return SvPath::normalisedKey(Block + name);
}

QString stepName(int command)
{
    // Commands 3 and 4 share one name, and any other value, 6 included, gets "Final Level".
    switch (command) {
    case 1: return QStringLiteral("PreLevel");
    case 2: return QStringLiteral("System Measurement");
    case 3:
    case 4: return QStringLiteral("AutoCalibration");
    case 5: return QStringLiteral("Calculating");
    default: return QStringLiteral("Final Level");
    }
}

} // namespace

AutoEqEngine::AutoEqEngine(DeviceSimulator* simulator, QObject* parent)
    : QObject(parent)
    , m_simulator(simulator)
{
    connect(simulator, &DeviceSimulator::valueChanged, this, &AutoEqEngine::onValueChanged);
}

bool AutoEqEngine::setScript(const QString& name)
{
    // An unknown name returns false and leaves the current script in place.
    if (name == QLatin1String("success"))
        m_script = Script::Success;
    else if (name == QLatin1String("prelevel-error"))
        m_script = Script::PreLevelError;
    else if (name == QLatin1String("channel-failure"))
        m_script = Script::ChannelFailure;
    else if (name == QLatin1String("not-a-number"))
        m_script = Script::NotANumber;
    else if (name == QLatin1String("junk-text"))
        m_script = Script::JunkText;
    else
        return false;
    return true;
}

void AutoEqEngine::set(const QString& name, const QString& value)
{
    m_simulator->setValue(Block + name, value);
}

double AutoEqEngine::number(const QString& name) const
{
    return m_simulator->value(Block + name).toDouble();
}

QList<int> AutoEqEngine::selectedChannels() const
{
    QList<int> channels;
    // Only channels 1 to 24 are scanned. An Enable value that does not read as a number counts as
    // 0, so that channel is off.
    for (int n = 1; n <= 24; ++n) {
        if (number(QStringLiteral("Channel_%1_Enable").arg(n)) != 0)
            channels << n;
    }
    return channels;
}

void AutoEqEngine::onValueChanged(const QString& key)
{
    if (key == keyOf(QStringLiteral("AutoCalibrationEnable"))) {
        // Turning calibration on again re-arms the PreLevelError script, which fails only once
        // until then.
        if (number(QStringLiteral("AutoCalibrationEnable")) != 0)
            m_preLevelFailed = false;
    } else if (key == keyOf(QStringLiteral("Command"))) {
        startStep(m_simulator->svTable().find(key)->number);
    } else if (key == keyOf(QStringLiteral("ApplyCalibrationSettings"))) {
        // Writes of 0 are ignored, including the engine's own reset below, so the reset does not
        // queue the pair again.
        if (number(QStringLiteral("ApplyCalibrationSettings")) == 0)
            return;
        queue([this] { set(QStringLiteral("Status"), QStringLiteral("Applying Results")); });
        queue([this] {
            set(QStringLiteral("Status"), QStringLiteral("Results Applied"));
            set(QStringLiteral("ApplyCalibrationSettings"), QStringLiteral("0"));
        });
    }
}

void AutoEqEngine::startStep(int command)
{
    switch (command) {
    case 0:
        return;
    case 7:
        m_paused = true;
        return;
    case 8:
        m_paused = false;
        // A resume with nothing pending just ends the step. Otherwise the chain restarts, unless a
        // timer is still pending.
        if (m_events.isEmpty())
            queue([this] { set(QStringLiteral("Command"), QStringLiteral("0")); });
        else if (!m_running) {
            m_running = true;
            QTimer::singleShot(m_delayMs, this, &AutoEqEngine::runNext);
        }
        return;
    case 9:
        m_events.clear();
        m_paused = false;
        queue([this] {
            set(QStringLiteral("Status"), QStringLiteral("Cancelled"));
            set(QStringLiteral("Command"), QStringLiteral("0"));
        });
        return;
    default:
        break;
    }
    // A new step drops events left by an earlier one, and any end held back from it.
    m_events.clear();
    m_paused = false;
    m_endHeld = false;
    const QList<int> channels = selectedChannels();
    const QString result = command <= 2 ? QStringLiteral("Channel_%1_LevelResult")
                                        : QStringLiteral("Channel_%1_AutoEqResult");
    // Only commands 1 and 3 clear earlier results to "None"; commands 2, 4 and 5 write over them.
    if (command == 1 || command == 3) {
        for (int n : channels)
            set(result.arg(n), QStringLiteral("None"));
    }
    measure(command, channels);
}

void AutoEqEngine::measure(int command, const QList<int>& channels)
{
    const QString step = stepName(command);
    const QString result = command <= 2 ? QStringLiteral("Channel_%1_LevelResult")
                                        : QStringLiteral("Channel_%1_AutoEqResult");
    // Picks the second channel, or the only one. For example, 3 channels give index 1 and 1
    // channel gives index 0. With no channels the index is -1, which no channel matches.
    const int failing = qMin(1, channels.size() - 1);
    bool calculationFailed = false;
    for (int i = 0; i < channels.size(); ++i) {
        const QString n = QString::number(channels.at(i));
        // For channels 2, 5 and 7 this queues LowSignal for 5, then "PreLevel Error" with a pause.
        // After a resume comes "Resumed Channel 5", then MeasureDone replaces LowSignal.
        if (m_script == Script::PreLevelError && command == 1 && !m_preLevelFailed && i == failing) {
            // The result code and the channel go out before the error status.
            queue([this, n, result] {
                set(result.arg(n), QStringLiteral("LowSignal"));
                set(QStringLiteral("LevelCurrentChannelMeter"), n);
                set(QStringLiteral("Status"), QStringLiteral("PreLevel Channel %1").arg(n));
            });
            queue([this] {
                m_preLevelFailed = true;
                m_paused = true;
                set(QStringLiteral("Status"), QStringLiteral("PreLevel Error"));
            });
            queue([this, n] { set(QStringLiteral("Status"), QStringLiteral("Resumed Channel %1").arg(n)); });
        } else {
            queue([this, n, step] {
                set(QStringLiteral("LevelCurrentChannelMeter"), n);
                set(QStringLiteral("Status"), QStringLiteral("%1 Channel %2").arg(step, n));
            });
        }
        QString code = command == 5 ? QStringLiteral("Done") : QStringLiteral("MeasureDone");
        // Only step 5 can fail this way, and the failure changes the final status to "Calculation
        // Failed".
        if (m_script == Script::ChannelFailure && command == 5 && i == failing) {
            code = QStringLiteral("NoSignal");
            calculationFailed = true;
        }
        queue([this, n, result, code] { set(result.arg(n), code); });
    }
    QString done = step + QStringLiteral(" Done");
    if (command == 3 || command == 4)
        done = QStringLiteral("Ready For Next Mic Position");
    else if (calculationFailed)
        done = QStringLiteral("Calculation Failed");
    queue([this, done] { set(QStringLiteral("Status"), done); });
    // No endStep is queued here, so the engine never sets Command back to 0 for this step.
    if (m_script == Script::NotANumber || m_script == Script::JunkText) {
        // Pushed as they are; the table keeps the step.
        const QString text = m_script == Script::NotANumber ? QStringLiteral("nan") : QStringLiteral("abc");
        queue([this, text] {
            const QStringList fields{ text, text, QStringLiteral("0%"), text };
            for (const char* name : { "AutoEqEnable", "AutoDelayEnable", "AutoLevelEnable", "Command" })
                m_simulator->pushRawFields(Block + QLatin1String(name), fields);
        });
        return;
    }
    queue([this] { endStep(); });
}

void AutoEqEngine::endStep()
{
    // The end waits until holdStepEnds(false) is called; a new step clears it first.
    if (m_holdEnds) {
        m_endHeld = true;
        return;
    }
    set(QStringLiteral("Command"), QStringLiteral("0"));
}

void AutoEqEngine::holdStepEnds(bool hold)
{
    m_holdEnds = hold;
    if (hold || !m_endHeld)
        return;
    m_endHeld = false;
    endStep();
}

void AutoEqEngine::queue(std::function<void()> event)
{
    m_events.append(std::move(event));
    // While a chain is running it picks up the new event itself, so events never run closer
    // together than the delay.
    if (m_running)
        return;
    m_running = true;
    QTimer::singleShot(m_delayMs, this, &AutoEqEngine::runNext);
}

void AutoEqEngine::runNext()
{
    // A timer that fires after a pause, or after the list has emptied, ends the chain and clears
    // m_running so that queue or a resume can start it again.
    if (m_paused || m_events.isEmpty()) {
        m_running = false;
        return;
    }
    // The event leaves the list before it runs, so the list may change while it runs.
    const std::function<void()> event = m_events.takeFirst();
    event();
    // Checked again because an event can pause the run, as the PreLevel Error event does.
    if (m_paused || m_events.isEmpty()) {
        m_running = false;
        return;
    }
    QTimer::singleShot(m_delayMs, this, &AutoEqEngine::runNext);
}
