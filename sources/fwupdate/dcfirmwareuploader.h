#pragma once

#include "base/boundedfile.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ControllerHandle;
class DesktopControllerListModel;

// Sends a cached controller firmware image to one desktop controller, over a
// connection of its own that carries only the transfer. Done and failed
// follow ControllerHandle's rule; a done transfer closes its connection in
// order as soon as it has settled, a failed one is reset. The
// processor session's end (told by the controller list) ends a transfer as
// interrupted, and the list tells it with the queue's interruptions. While a
// load runs, the list's session to that controller holds its poll rule (a
// controller taking an image may not answer its polls), and the cache folder
// stays open only until the load ends. ControllerLoads owns one per address.
class DCFirmwareUploader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool uploadInProgress READ uploadInProgress NOTIFY uploadInProgressChanged)
    Q_PROPERTY(float progress READ progress NOTIFY progressChanged)
public:
    explicit DCFirmwareUploader(QObject* parent = nullptr);
    ~DCFirmwareUploader() override;

    bool uploadInProgress() const { return m_inProgress; }
    float progress() const { return m_progress; }

    // Connects to the controller at hostip and sends the cached image named fileName
    // (a version). A transfer still running is dropped first.
    Q_INVOKABLE void upload(const QString& hostip, const QString& fileName);

    // The controllers' port (tests move it).
    void setPort(quint16 port) { m_port = port; }

    // The controller list: its sessions' polls, and the processor session's end.
    DesktopControllerListModel* controllers() const;
    void setControllers(DesktopControllerListModel* controllers);
    // The last load ended because the processor session ended.
    bool interrupted() const { return m_interrupted; }

signals:
    void uploadDone();
    void error(const QString& errorString);
    void uploadInProgressChanged(bool uploadInProgress);
    void progressChanged(float progress);

private:
    void onProcessorSessionEnded();
    void setInProgress(bool inProgress);
    void finish();
    // Lets go of the connection to the controller.
    void closeSession();
    void fail(const QString& errorString);
    // What a load holds until it ends, done or failed.
    void endLoad();
    void holdPolls(const QString& host);
    void releasePolls();

    QPointer<ControllerHandle> m_session;
    QPointer<DesktopControllerListModel> m_controllers;
    QString m_host;
    // The controller whose session's polls this load holds.
    QString m_pollsHeldFor;
    // The cache folder of the running load.
    BoundedFolder m_cache;
    quint16 m_port;
    bool m_inProgress = false;
    bool m_interrupted = false;
    float m_progress = 0;
};
