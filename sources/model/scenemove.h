#pragma once

#include <QObject>

#include <memory>

class BaseController;

// Moving a scene to another slot: the source, the destination, then the move
// command. Once the processor has reported the move running and then done, the
// scene is recalled at its new slot, once.
class SceneMove : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    explicit SceneMove(QObject* parent = nullptr);
    ~SceneMove() override;

    // From start() until the recall.
    bool running() const { return m_running; }

    // Slots 1..30 and different; otherwise false and nothing is sent.
    Q_INVOKABLE bool start(int source, int destination);
    // Forgets a move in progress and its bindings (end of a session).
    void cancel();

signals:
    void runningChanged(bool running);
    void recalled(int slot);

private:
    void moveStateChanged(float state);
    void setRunning(bool running);

    std::unique_ptr<BaseController> m_source;
    std::unique_ptr<BaseController> m_destination;
    std::unique_ptr<BaseController> m_move;
    std::unique_ptr<BaseController> m_recall;
    bool m_running = false;
    bool m_runningSeen = false;
    int m_target = -1;
};
