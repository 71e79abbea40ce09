/*
 * Runs a scene move on the processor through four bindings. It writes the source and destination
 * slots and triggers the move, then watches the move flag and recalls the destination slot once
 * the move has reported running and then idle. The bindings are created by the first start and
 * destroyed by cancel, which also ends the watch; a later start creates them again. Only one move
 * is tracked: a new start replaces the target.
 */
#include "model/scenemove.h"

#include "controller/basecontroller.h"
#include "model/slotnamemodel.h"

namespace {
const QString MoveSourcePath = QStringLiteral(R"(\this\Node\Presets\SV\MoveSceneSource\f)");
const QString MoveDestinationPath = QStringLiteral(R"(\this\Node\Presets\SV\MoveSceneDestination\f)");
const QString MovePath = QStringLiteral(R"(\this\Node\Presets\SV\MoveScene\f)");
const QString RecallPath = QStringLiteral(R"(\this\Config\ScenePresets\SV\RecallScenePreset\f)");

// Returns a controller bound to one processor path, owned by the caller.
std::unique_ptr<BaseController> bound(const QString& path)
{
    auto binding = std::make_unique<BaseController>();
    binding->setSvPath(path);
    return binding;
}
} // namespace

SceneMove::SceneMove(QObject* parent)
    : QObject(parent)
{
}

SceneMove::~SceneMove() = default;

bool SceneMove::start(int source, int destination)
{
    // Both slots must lie between 1 and SlotNameModel::Slots and must differ; otherwise false is
    // returned and nothing is sent.
    const auto valid = [](int slot) { return slot >= 1 && slot <= SlotNameModel::Slots; };
    if (!valid(source) || !valid(destination) || source == destination)
        return false;
    if (!m_move) {
        m_source = bound(MoveSourcePath);
        m_destination = bound(MoveDestinationPath);
        m_recall = bound(RecallPath);
        m_move = bound(MovePath);
        connect(m_move.get(), &BaseController::svFloatValueChanged, this, &SceneMove::moveStateChanged);
    }
    // Source and destination are set before the trigger, which is written last.
    m_source->executeCommand(QStringLiteral("set"), QString::number(source));
    m_destination->executeCommand(QStringLiteral("set"), QString::number(destination));
    m_target = destination;
    // Reset so that a 0 reported before the new move shows 1 is not taken as its end.
    m_runningSeen = false;
    setRunning(true);
    m_move->executeCommand(QStringLiteral("set"), QStringLiteral("1"));
    return true;
}

void SceneMove::cancel()
{
    // Destroying the move binding also drops its connection, so no later state change reaches
    // moveStateChanged.
    m_move.reset();
    m_recall.reset();
    m_destination.reset();
    m_source.reset();
    m_target = -1;
    m_runningSeen = false;
    setRunning(false);
}

void SceneMove::moveStateChanged(float state)
{
    if (!m_running)
        return;
    // A state of 1 marks the move as seen running; only a later 0 ends it, and any other value is
    // ignored.
    if (state == 1.0f) {
        m_runningSeen = true;
        return;
    }
    if (state != 0.0f || !m_runningSeen)
        return;
    // The target is cleared and running set false before the recall, so a repeated 0 is ignored.
    const int slot = m_target;
    m_target = -1;
    m_runningSeen = false;
    setRunning(false);
    m_recall->executeCommand(QStringLiteral("set"), QString::number(slot));
    emit recalled(slot);
}

void SceneMove::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged(m_running);
}
