#pragma once

#include "communication/datafromdevice.h"
#include "model/deviceinfolistmodel.h"
#include "model/discoveryrowcap.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QMultiMap>
#include <QPointer>
#include <QSet>
#include <QStringList>

class ConnectedController;
class ControllerHandle;
class DesktopControllerDiscovery;
class QTimer;

// The desktop controllers found on the network (QML desktopController): one
// session per controller the user connects, each bound to the processor the
// application is connected to, the button locks of the controller on screen
// and the queue that sends one firmware file to the selected controllers.
class DesktopControllerListModel : public DeviceInfoListModel
{
    Q_OBJECT
    Q_PROPERTY(QString controllerSolo READ controllerSolo WRITE setControllerSolo NOTIFY controllerSoloChanged)
    Q_PROPERTY(QString controllerMute READ controllerMute WRITE setControllerMute NOTIFY controllerMuteChanged)
    Q_PROPERTY(QString controllerBassMgmt READ controllerBassMgmt WRITE setControllerBassMgmt
                   NOTIFY controllerBassMgmtChanged)
    // The firmware queue: whether it runs, the controller taking the file
    // now, and every controller it still holds (that one and those waiting).
    Q_PROPERTY(bool queueRunning READ queueRunning NOTIFY queueChanged)
    Q_PROPERTY(QString queueCurrent READ queueCurrent NOTIFY queueChanged)
    Q_PROPERTY(QStringList queueHeld READ queueHeld NOTIFY queueChanged)
public:
    enum Roles
    {
        ClassName = Qt::UserRole + 1,
        InstanceName,
        IPAddress,
        SoftwareVersion,
        NodeAddress,
        Avilability,
        Brightness,
        Connected,
        ConnecttedTo,
        IsConflict
    };

    static constexpr quint16 ControllerPort = 19272;
    // Debug lines about controller reports written one by one each second;
    // the rest are counted in one summary line a second.
    static constexpr int ReportLinesPerSecond = 10;
    static constexpr int ReportLogIntervalMs = 1000;

    // One controller session; deleting it deletes the handle.
    struct SorellanDCInfo
    {
        ~SorellanDCInfo();
        ControllerHandle* handle = nullptr;
        QString connectedTo;
        // Set from the binding "set" until the controller's report that
        // answers it, or for one scan cycle at most.
        bool bindPending = true;
        // "Controlled Node" reports received before the binding "set", and
        // reports still owed then to requests sent before it.
        int reportsAtBind = 0;
        int reportsOwed = 0;
        // The session has come up.
        bool up = false;
        // A queue transfer to it failed: its session is opened again once
        // it ends, so the controller can be tried again.
        bool reopenAfterFailure = false;
        // Opened again after a failed transfer: the controller counts as lost
        // only if this session does not come up.
        bool reopened = false;
    };

    explicit DesktopControllerListModel(QObject* parent = nullptr);
    ~DesktopControllerListModel() override;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ConnectedController* connectedController() const { return m_connectedController; }

    // The node address of the connected processor: a controller counts as bound
    // when it reports this node.
    QString processorNodeAddress() const { return m_processorNode; }
    void setProcessorNodeAddress(const QString& node);
    DesktopControllerDiscovery* discovery() const { return m_discovery; }
    // The session handle of a controller, or null.
    ControllerHandle* handleFor(const QString& hostAddress) const;

    QString controllerSolo() const { return m_controllerSolo; }
    QString controllerMute() const { return m_controllerMute; }
    QString controllerBassMgmt() const { return m_controllerBassMgmt; }
    void setControllerSolo(const QString& value);
    void setControllerMute(const QString& value);
    void setControllerBassMgmt(const QString& value);

    Q_INVOKABLE void startScanning();
    Q_INVOKABLE void stopScanning();
    Q_INVOKABLE void getDeviceDetailsForIP(const QString& ipAddress);
    Q_INVOKABLE void ignoreDeviceDetailsResponse();
    Q_INVOKABLE void connectToDC(int index, const QString& hostAddress, const QString& nodeId);
    Q_INVOKABLE void disconnectToDC(int index, const QString& hostAddress);
    Q_INVOKABLE void setBrightness(const QString& hostAddress, const QString& value);
    Q_INVOKABLE void locate(const QString& ipAddress, const QString& on);
    Q_INVOKABLE void changeDCName(const QString& ipAddress, const QString& name);
    Q_INVOKABLE void changeNodeAddress(const QString& ipAddress, const QString& address);
    Q_INVOKABLE void setBassMgmtToDevice(const QString& index, const QString& value);
    Q_INVOKABLE void setSoloToDevice(const QString& index, const QString& value);
    Q_INVOKABLE void setMuteToDevice(const QString& index, const QString& value);
    Q_INVOKABLE void setCurrentController(const QString& ipAddress);
    Q_INVOKABLE void setForFWUpload(const QString& ip, bool isCheck);
    // Sends the file (a plain path or a file URL) to the selected controllers
    // one after another. The queue ends with allUploadDone() when every one
    // took it, otherwise with uploadsFailed(); false when nothing was selected
    // or a queue runs already (refused in words: told, the selection kept).
    // One image to a controller at a time: a controller a row's load holds
    // when its turn comes is skipped, and named with the reason.
    Q_INVOKABLE bool uploadFWFileToController(const QString& filePath);
    bool queueRunning() const { return m_queueRunning; }
    QString queueCurrent() const { return m_currentFWUpdatingController; }
    QStringList queueHeld() const;
    // Whether the running queue holds host (taking the file or waiting).
    bool queueHolds(const QString& host) const;
    // A poll hold of host exists: a row's load to host runs (its loader
    // holds the session's polls).
    bool pollHeld(const QString& host) const { return m_pollHolds.contains(host); }
    // Ends everything that belongs to the processor connection; harmless to
    // repeat. A queue transfer running then fails as interrupted.
    Q_INVOKABLE void processorDisconnected();
    // The failure of a queue transfer whose session ended under it.
    static QString interruptedText(const QString& host);
    // A controller the queue had not reached when the processor session ended.
    static QString notLoadedText(const QString& host);
    // A controller that took the image, and one that did not: the first line
    // of what is told of it.
    static QString uploadedToText(const QString& host);
    static QString failedForText(const QString& host);
    // A failed controller's line: failedForText and the reason.
    static QString failedLine(const QString& host, const QString& reason);
    // A skipped controller's line: skippedForText and the reason.
    static QString skippedForText(const QString& host);
    static QString skippedLine(const QString& host, const QString& reason);
    // A transfer whose image the controller had taken whole when the
    // processor session ended, before its end was proven.
    static QString unconfirmedText(const QString& host);
    // Why a second image to a controller is refused.
    static QString queueHoldsText();
    static QString rowLoadHoldsText();
    // What a controller that took an image must do now.
    static QString uploadedMessage();
    // The title of a queue's end where a controller did not take the file:
    // one failed, or, where none failed, one was skipped (a row's load held it).
    static QString queueFailedTitle();
    static QString queueSkippedTitle();
    // A transfer to host outside the queue (a row's load) that the end of the
    // processor session interrupted: told with the queue's. takenWhole: the
    // controller had acknowledged every byte of its image.
    void noteInterruption(const QString& host, bool takenWhole = false);
    // A row's load to host runs on a connection of its own: while one runs,
    // the poll rule of host's session waits (any session to host, also one
    // that comes up meanwhile). Each hold is released once.
    void holdPolls(const QString& host, bool held);

    // Removes the rows of controllers without a live or pending session.
    void clear();

public slots:
    void onDeviceList(const QMap<QString, DeviceInfo>& devices);
    void onNetworkAvailableChanged(bool bAvailable);
    void onDCConnected(const QString& host);
    void onDCDisconnected(const QString& host);
    void onMessageReceived(const QString& host);
    void onDisableButtonInfo(const QString& host, const QString& name, const DataFromDevice& data);
    // The controller's session answered its name or device id.
    void onAttributeReported(const QString& host, const QString& attribute, const QString& value);
    void onUploadDone();
    void onProgressChanged(float progress);
    void onError(const QString& errorString);

signals:
    void noDeviceFound();
    void invalidIP();
    void deviceConfirmed(const QString& deviceType);
    void scanningForDevices();
    void authenticated(bool status);
    void connectionTimeOut();
    void controllerDiscovered();
    // A controller answered the scan under way; it is listed at the scan's report.
    void controllerAnswered();
    void dcDisconnected(const QString& host);
    // The processor session ended: every transfer bound to it ends.
    void processorSessionEnded();
    void controllerSoloChanged(const QString& value);
    void controllerMuteChanged(const QString& value);
    void controllerBassMgmtChanged(const QString& value);
    void progressReport(float progress, const QString& UpdatingControllerIP);
    void queueChanged();
    // The queue ended and every selected controller took the file.
    void allUploadDone();
    // The queue ended and these controllers did not take it (each was
    // reported by error()); uploaded took it.
    void uploadsFailed(const QStringList& failed, const QStringList& uploaded);
    // The queue's end as the person is told it, once: its worst result (a
    // failure, else a skip, else success), naming each controller (one that
    // did not take the file with its reason); and a file
    // refused while a queue runs. Not while the processor session ends,
    // whose notice tells them.
    void told(bool done, const QString& title, const QString& message);
    // What the end of the processor session interrupted, one line each: a
    // queue it cut short names every controller it was given, uploaded,
    // failed, interrupted ("Firmware Uploading to <address> was
    // interrupted.", or unconfirmedText when the controller had taken the
    // image whole) or still waiting (notLoadedText).
    void interrupted(const QString& line);
    void error(const QString& errorString, const QString& currentFWUpdatingController);

private:
    SorellanDCInfo* sessionWithHandle(const QString& host) const;
    bool isSessionHandle(const QPointer<ControllerHandle>& handle, const QString& host) const;
    bool hasLiveSession(const QString& host) const;
    void updateModel(const QString& host);
    void updateNodeAdress(const QString& host, const QString& nodeId);
    void sendToController(const QString& host, const QString& path, const QString& verb,
                          const QString& value = QString());
    void onConnectFailed(const QString& host);
    void nodeIdCoflictResolve();
    // Shows a controller's name (InstanceName) or device id (NodeAddress);
    // false when the row shows it already.
    bool showAttribute(const QString& host, DeviceInfo& row, int role, const QString& value);
    void uploadToNextController();
    // What became of a controller in the queue, from best to worst: the
    // queue's end is told by the worst.
    enum class Outcome
    {
        Uploaded,
        Skipped,
        Failed
    };
    // Reports the transfer running now as failed (or skipped); the queue does
    // not move yet.
    void failCurrentUpload(const QString& reason, Outcome outcome = Outcome::Failed);
    // The line that tells what became of a controller the queue did not serve.
    static QString unservedLine(const QString& host, const QHash<QString, QString>& reasons,
                                const QSet<QString>& skipped);
    // Tells the queue that host's session ended under its transfer, and goes on.
    void sessionEndedUnderUpload(const QString& host);
    void endQueue();
    // queueChanged when what the queue properties show has changed.
    void announceQueue();
    // Whether an upload signal comes from the controller being updated now.
    bool fromCurrentUpload(const char* what) const;
    // Whether a report may be logged one by one; counts it otherwise.
    bool logReport();
    void logReportSummary();

    DesktopControllerDiscovery* m_discovery = nullptr;
    ConnectedController* m_connectedController = nullptr;
    QString m_processorNode;
    QMap<QString, SorellanDCInfo*> m_sessions;
    QMultiMap<QString, QString> m_nodeAddressMap;
    // Rows the last report missed.
    QSet<QString> m_missedOnce;
    DiscoveryRowCap m_cap{ QStringLiteral("the desktop controllers'") };
    // Names and ids the list took from a session since the
    // report under way was asked: that report may hold an older answer, so
    // it does not undo them (the reports after it do).
    QHash<QString, QSet<int>> m_newerThanReport;
    // A name or id written by datagram stays shown until the controller
    // reports it, or until the second discovery report after the write: a
    // session answer or a report that differs may come before the controller
    // applied the datagram.
    struct WrittenValue
    {
        QString value;
        int reportsSince = 0;
    };
    QHash<QString, QHash<int, WrittenValue>> m_written;
    void keepWritten(const QString& host, DeviceInfo& row, int role, const QString& value);
    // Whether a reported value is to be shown over a written one (which it
    // ends when it confirms it or is the second report after the write).
    bool reportEndsWrite(const QString& host, int role, const QString& value, bool discoveryReport);
    QString m_nodeId;
    QString m_controllerSolo;
    QString m_controllerMute;
    QString m_controllerBassMgmt;
    // The controller whose lock reports count.
    QString m_lockController;
    // The ticked controllers, and those the running queue has still to serve
    // (its own list: a controller unticked meanwhile stays in it).
    QStringList m_selController;
    QStringList m_queue;
    QString m_fwFilePath;
    QString m_currentFWUpdatingController;
    bool m_queueRunning = false;
    QStringList m_queueUploaded;
    QStringList m_queueFailed;
    // The reason of each failed controller, told in the queue's summary.
    QHash<QString, QString> m_queueFailures;
    // The controllers of m_queueFailed the queue skipped rather than failed.
    QSet<QString> m_queueSkipped;
    Outcome m_queueWorst = Outcome::Uploaded;
    // What queueChanged last announced.
    QStringList m_queueAnnounced;
    bool m_queueRunningAnnounced = false;
    // The processor session ends: failures are the notice's.
    bool m_processorEnding = false;
    // Row loads running per controller address.
    QHash<QString, int> m_pollHolds;
    QElapsedTimer m_reportLogClock;
    int m_reportLines = 0;
    int m_reportsUnlogged = 0;
    QTimer* m_reportSummaryTimer = nullptr;
};
