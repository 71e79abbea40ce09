/*
 * Lists the desktop controllers found by discovery, keyed by IP address, and runs sessions,
 * settings and a firmware queue for them. onDeviceList merges each discovery report, keeping rows
 * with a live session and dropping others only after two reports in a row miss them; m_written and
 * m_newerThanReport hold user writes against stale reports. connectToDC opens one ControllerHandle
 * session per host in m_sessions, whose queued signals count only while that handle is still the
 * host's. uploadFWFileToController turns the ticked hosts into a queue served one at a time,
 * summarised by endQueue, and processorDisconnected ends sessions and queue together.
 */
#include "model/desktopcontrollerlistmodel.h"

#include "base/constants.h"
#include "base/persistency.h"
#include "communication/clientconnectionwatchdog.h"
#include "communication/controllerhandle.h"
#include "communication/discovercontroller.h"
#include "communication/tcpclient.h"
#include "fwupdate/updateengine.h"
#include "model/connectedcontroller.h"

#include <QDebug>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

// Stored in ConnectedController as the result text of each controller whose transfer completes.
const QString uploadedText = QStringLiteral("Uploaded Successfully!");

} // namespace

DesktopControllerListModel::SorellanDCInfo::~SorellanDCInfo()
{
    // A record owns its handle: deleting a record, as m_sessions.take callers and qDeleteAll do,
    // deletes the handle too.
    delete handle;
}

DesktopControllerListModel::DesktopControllerListModel(QObject* parent)
    : DeviceInfoListModel(parent)
{
    m_discovery = new DesktopControllerDiscovery(this);
    m_connectedController = new ConnectedController(this);
    // Single-shot: logReport starts it when the first report of an interval is held back, and
    // logReportSummary then logs the held count and resets it.
    m_reportSummaryTimer = new QTimer(this);
    m_reportSummaryTimer->setSingleShot(true);
    m_reportSummaryTimer->setInterval(ReportLogIntervalMs);
    connect(m_reportSummaryTimer, &QTimer::timeout, this, &DesktopControllerListModel::logReportSummary);

    // Discovery reports drive the row list; the other discovery signals are passed straight on to
    // views.
    connect(m_discovery, &DeviceDiscovery::deviceList, this, &DesktopControllerListModel::onDeviceList);
    connect(ClientConnectionWatchDog::instance(), &ClientConnectionWatchDog::networkAvailableChanged, this,
            &DesktopControllerListModel::onNetworkAvailableChanged);
    connect(m_discovery, &DeviceDiscovery::noDeviceFound, this, &DesktopControllerListModel::noDeviceFound);
    connect(m_discovery, &DeviceDiscovery::answerReceived, this, &DesktopControllerListModel::controllerAnswered);
    connect(m_discovery, &DeviceDiscovery::deviceConfirmed, this, &DesktopControllerListModel::deviceConfirmed);
    connect(m_discovery, &DeviceDiscovery::invalidIP, this, &DesktopControllerListModel::invalidIP);
    TCPClient* session = TCPClient::instance();
    connect(session, &TCPClient::authenticated, this, &DesktopControllerListModel::authenticated);
    // A processor timeout and a lost processor connection both end in connectionTimeOut.
    connect(session, &TCPClient::timeOutError, this, &DesktopControllerListModel::connectionTimeOut);
    connect(session, &TCPClient::connectionLost, this, &DesktopControllerListModel::connectionTimeOut);
    // The controllers are bound to the processor: its session's end ends theirs.
    connect(session, &TCPClient::connectionLost, this, &DesktopControllerListModel::processorDisconnected);
}

DesktopControllerListModel::~DesktopControllerListModel()
{
    // Records are held as raw pointers in m_sessions, so they and their handles are deleted here.
    qDeleteAll(m_sessions);
}

QVariant DesktopControllerListModel::data(const QModelIndex& index, int role) const
{
    const DeviceInfo* row = recordAt(index);
    if (!row)
        return QVariant();
    // session is null unless the host has a record with a handle, and the session-backed roles
    // below fall back on that.
    const SorellanDCInfo* session = sessionWithHandle(row->IPAddress);
    switch (role) {
    case ClassName:
    case InstanceName:
    case IPAddress:
    case SoftwareVersion:
        return field(*row, role);
    case NodeAddress:
        return row->NodeAddress;
    case Brightness:
        // Without a session Brightness reads as the text "-1".
        return session ? session->handle->brightness() : QStringLiteral("-1");
    case Connected: {
        // Connected needs an up session whose reported controlled node is non-empty and equal to
        // the processor node given to setProcessorNodeAddress; an empty report never counts, even
        // when m_processorNode is empty too.
        if (!session || !session->handle->isConnected())
            return false;
        const QString node = session->handle->controlledNode();
        return !node.isEmpty() && node == m_processorNode;
    }
    case ConnecttedTo: {
        // ConnecttedTo reads any record, with or without a handle, giving the address stored when
        // the session was opened.
        const SorellanDCInfo* record = m_sessions.value(row->IPAddress);
        return record ? record->connectedTo : QString();
    }
    case IsConflict:
        // m_nodeAddressMap is rebuilt by nodeIdCoflictResolve with one entry per row that has an
        // address, so a conflict shows on every row sharing an address with at least one other.
        return m_nodeAddressMap.count(row->NodeAddress) >= 2;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> DesktopControllerListModel::roleNames() const
{
    QHash<int, QByteArray> names = identityRoleNames();
    names.insert(NodeAddress, "NodeAddress");
    names.insert(Avilability, "Avilability");
    names.insert(Brightness, "Brightness");
    names.insert(Connected, "Connected");
    names.insert(ConnecttedTo, "ConnecttedTo");
    names.insert(IsConflict, "IsConflict");
    return names;
}

DesktopControllerListModel::SorellanDCInfo* DesktopControllerListModel::sessionWithHandle(const QString& host) const
{
    SorellanDCInfo* record = m_sessions.value(host);
    // A record whose handle is null counts as no session for every caller that goes through here.
    return record && record->handle ? record : nullptr;
}

ControllerHandle* DesktopControllerListModel::handleFor(const QString& hostAddress) const
{
    const SorellanDCInfo* record = sessionWithHandle(hostAddress);
    return record ? record->handle : nullptr;
}

bool DesktopControllerListModel::isSessionHandle(const QPointer<ControllerHandle>& handle, const QString& host) const
{
    // A handle deleted since the connection was made reads null through the QPointer, and a
    // replaced session fails the comparison, so stale queued signals are dropped.
    return handle && handleFor(host) == handle.data();
}

bool DesktopControllerListModel::hasLiveSession(const QString& host) const
{
    const SorellanDCInfo* record = sessionWithHandle(host);
    // Rows with a live session survive clear and missed discovery reports.
    return record && record->handle->isConnected();
}

// Scanning.

void DesktopControllerListModel::startScanning()
{
    // clear keeps rows whose session is live, so a new scan starts with just those rows.
    clear();
    m_cap.startSearch();
    if (!ClientConnectionWatchDog::instance()->networkAvailable()) {
        // Nothing will be found: the search ends at once.
        emit noDeviceFound();
        return;
    }
    emit scanningForDevices();
    m_discovery->startScanning();
}

void DesktopControllerListModel::stopScanning()
{
    m_discovery->stopScanning();
}

void DesktopControllerListModel::getDeviceDetailsForIP(const QString& ipAddress)
{
    m_discovery->getDeviceDetailsForIP(ipAddress);
}

void DesktopControllerListModel::ignoreDeviceDetailsResponse()
{
    m_discovery->ignoreDeviceDetailsResponse();
}

void DesktopControllerListModel::clear()
{
    qDebug() << Q_FUNC_INFO;
    // With the miss record reset, a row needs two missing reports again before it leaves.
    m_missedOnce.clear();
    const QStringList addresses = m_rows.keys();
    for (const QString& ip : addresses) {
        if (!hasLiveSession(ip)) {
            // Pending written values go with their row, so a host listed again starts with no
            // write held.
            removeRecord(ip);
            m_written.remove(ip);
        }
    }
}

void DesktopControllerListModel::onDeviceList(const QMap<QString, DeviceInfo>& devices)
{
    qDebug() << "onDeviceList" << devices.keys() << " - " << m_rows.keys();
    // A controller leaves the list when two reports in a row miss it: one
    // lost answer does not take its row (and an edit in it) away.
    QSet<QString> missed;
    const QStringList addresses = m_rows.keys();
    m_cap.sync(addresses);
    for (const QString& ip : addresses) {
        // A host present in this report or holding a live session is never counted missed. A host
        // already in m_missedOnce that is missed again is removed now; a first miss only goes into
        // missed.
        if (devices.contains(ip) || hasLiveSession(ip))
            continue;
        if (m_missedOnce.contains(ip))
            removeRecord(ip);
        else
            missed.insert(ip);
    }
    // Written values of hosts no longer listed are dropped, whatever removed the row.
    for (auto it = m_written.begin(); it != m_written.end();) {
        if (m_rows.contains(it.key()))
            ++it;
        else
            it = m_written.erase(it);
    }

    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        const auto row = m_rows.find(it.key());
        if (row == m_rows.end()) {
            QString replaced;
            // m_cap decides whether a new host gets a place given the current row count; it may
            // name a missed row to give up, which leaves with its written values before the new
            // one is inserted.
            if (!m_cap.placeFor(m_rows.size(), missed, replaced))
                continue;
            if (!replaced.isEmpty()) {
                removeRecord(replaced);
                m_written.remove(replaced);
            }
            DeviceInfo record = *it;
            // The map key is the address the report came from, and it replaces whatever address
            // the record carried.
            record.IPAddress = it.key();
            insertRecord(record);
            m_cap.listed(it.key());
        } else {
            // A renamed or re-addressed controller shows its new values.
            const QSet<int> newer = m_newerThanReport.value(it.key());
            if (reportEndsWrite(it.key(), InstanceName, it->InstanceName, true) && !newer.contains(InstanceName))
                showAttribute(it.key(), *row, InstanceName, it->InstanceName);
            if (reportEndsWrite(it.key(), NodeAddress, it->NodeAddress, true) && !newer.contains(NodeAddress))
                showAttribute(it.key(), *row, NodeAddress, it->NodeAddress);
        }
        // Emitted once for each listed entry, new or known; hosts m_cap turned away skip it
        // through the continue.
        emit controllerDiscovered();
    }
    // Only this report's misses carry over; a host missed before but present now is forgotten.
    m_missedOnce = missed;
    // Session reports mark a value as newer than the report in flight only until the next report
    // is merged.
    m_newerThanReport.clear();
    // A row the report missed takes part with its last node address.
    nodeIdCoflictResolve();
}

void DesktopControllerListModel::onNetworkAvailableChanged(bool bAvailable)
{
    qDebug() << Q_FUNC_INFO << bAvailable;
    if (bAvailable) {
        // On network return a search starts without clearing rows; on loss, rows without a live
        // session go, the search stops and noDeviceFound is sent.
        m_cap.startSearch();
        emit scanningForDevices();
        m_discovery->startScanning();
        return;
    }
    clear();
    m_discovery->stopScanning();
    emit noDeviceFound();
}

// Sessions and binding.

void DesktopControllerListModel::connectToDC(int index, const QString& hostAddress, const QString& nodeId)
{
    Q_UNUSED(index)
    qDebug().noquote() << " DC  ip - " << hostAddress << ",Connect To - " << nodeId;
    // The node id is kept before the duplicate check, so later binds and a reopened session use
    // the latest one.
    m_nodeId = nodeId;
    // A host with any record, up or still connecting, is not connected twice.
    if (m_sessions.contains(hostAddress))
        return;

    auto* record = new SorellanDCInfo;
    // connectedTo is the address stored under IPADDRESS in Persistency at the moment of
    // connecting.
    record->connectedTo = Persistency().value(IPADDRESS, QString()).toString();
    record->handle = new ControllerHandle();
    m_sessions.insert(hostAddress, record);

    ControllerHandle* handle = record->handle;
    // A new handle starts with the host's current poll hold, so holds taken before the session
    // still apply.
    handle->setPollsHeld(pollHeld(hostAddress));
    const QPointer<ControllerHandle> guard(handle);
    // Queued reports may arrive after their session was replaced: each
    // counts only while its handle is still the host's.
    connect(handle, &ControllerHandle::connected, this, [this, guard](const QString& host) {
        if (isSessionHandle(guard, host))
            onDCConnected(host);
    }, Qt::QueuedConnection);
    connect(handle, &ControllerHandle::disconnected, this, [this, guard](const QString& host) {
        if (isSessionHandle(guard, host))
            onDCDisconnected(host);
    }, Qt::QueuedConnection);
    connect(handle, &ControllerHandle::messageReceived, this, [this, guard](const QString& host) {
        if (isSessionHandle(guard, host))
            onMessageReceived(host);
    }, Qt::QueuedConnection);
    connect(handle, &ControllerHandle::attributeReported, this,
            [this, guard](const QString& host, const QString& attribute, const QString& value) {
                if (isSessionHandle(guard, host))
                    onAttributeReported(host, attribute, value);
            }, Qt::QueuedConnection);
    connect(handle, &ControllerHandle::disableButtonInfo, this,
            [this, guard](const QString& host, const QString& name, const DataFromDevice& data) {
                if (isSessionHandle(guard, host))
                    onDisableButtonInfo(host, name, data);
            }, Qt::QueuedConnection);
    // A connection that never comes up ends its record, so Connect works again.
    const auto failed = [this, guard, hostAddress] {
        if (isSessionHandle(guard, hostAddress))
            onConnectFailed(hostAddress);
    };
    // error and timedOut share one handler, which onConnectFailed ignores once the session has
    // come up.
    connect(handle, &ControllerHandle::error, this, failed, Qt::QueuedConnection);
    connect(handle, &ControllerHandle::timedOut, this, failed, Qt::QueuedConnection);
    // Upload signals are not guarded per host; fromCurrentUpload filters them by sender instead.
    connect(handle, &ControllerHandle::uploadDone, this, &DesktopControllerListModel::onUploadDone);
    connect(handle, &ControllerHandle::progressChanged, this, &DesktopControllerListModel::onProgressChanged);
    connect(handle, &ControllerHandle::errorWhileUploading, this, &DesktopControllerListModel::onError);

    handle->connect(hostAddress, qint16(ControllerPort));
}

void DesktopControllerListModel::onConnectFailed(const QString& host)
{
    SorellanDCInfo* record = m_sessions.value(host);
    // Only a record that never came up ends here; a session that was up ends through
    // onDCDisconnected.
    if (!record || record->up)
        return;
    qDebug().noquote() << Q_FUNC_INFO << "no session with" << host;
    // reopened marks a session opened again after a failed transfer, and if that one never comes
    // up the controller is reported lost.
    const bool lost = record->reopened;
    delete m_sessions.take(host);
    emitRowChanged(host);
    // The host being updated would never answer, so its upload is failed and the queue moves on.
    if (host == m_currentFWUpdatingController)
        sessionEndedUnderUpload(host);
    // Its session did not come back after the failed transfer.
    if (lost)
        emit dcDisconnected(host);
}

void DesktopControllerListModel::onDCConnected(const QString& host)
{
    qDebug().noquote() << Q_FUNC_INFO << host << m_nodeId;
    SorellanDCInfo* record = m_sessions.value(host);
    if (!record)
        return;
    record->up = true;
    record->bindPending = true;
    // The answer to the subscription may still name the former node; the
    // report after it answers the binding.
    record->reportsAtBind = record->handle->controlledNodeReports();
    // bindPending keeps updateModel from ending the session on a node mismatch until the binding
    // is answered. With 3 controlled-node reports seen before binding, reportsOwed is 0 and the
    // first new report (sinceBind 1) ends the wait. With none seen, reportsOwed is 1, since the
    // subscription's first answer may still name the old node, so the wait ends at sinceBind 2.
    record->reportsOwed = record->reportsAtBind == 0 ? 1 : 0;
    updateNodeAdress(host, m_nodeId);
    const QPointer<ControllerHandle> guard(record->handle);
    // The wait ends after one scan window at the latest, then updateModel checks the node with the
    // binding no longer pending; the guard drops the timer if the session was replaced or ended.
    QTimer::singleShot(m_discovery->scanWindow(), this, [this, guard, host] {
        if (!isSessionHandle(guard, host))
            return;
        m_sessions.value(host)->bindPending = false;
        updateModel(host);
    });

    // m_rows.value gives an empty record for an unlisted host, so the address is set before
    // ConnectedController lists it under that host.
    DeviceInfo info = m_rows.value(host);
    info.IPAddress = host;
    m_connectedController->deviceAdded(info);
    qDebug() << "on DCConnected :- " << m_sessions.keys();
}

void DesktopControllerListModel::updateNodeAdress(const QString& host, const QString& nodeId)
{
    qDebug() << "node address updated";
    // Binding is a SET of the controlled-node path over the session; a host without a handle gets
    // nothing.
    sendToController(host, DC_CONTROLLED_NODE, SET, nodeId);
}

void DesktopControllerListModel::sendToController(const QString& host, const QString& path, const QString& verb,
                                                  const QString& value)
{
    const SorellanDCInfo* record = sessionWithHandle(host);
    if (!record)
        return;
    DataFromDevice request;
    request.command = verb;
    request.path = path;
    request.stringValue = value;
    record->handle->send(request);
}

void DesktopControllerListModel::onMessageReceived(const QString& host)
{
    updateModel(host);
}

void DesktopControllerListModel::updateModel(const QString& host)
{
    // A message from an unlisted host adds a bare row with only its address and stops there, so
    // the node check waits for the next message.
    if (!m_rows.contains(host)) {
        DeviceInfo record;
        record.IPAddress = host;
        insertRecord(record);
        return;
    }

    SorellanDCInfo* record = sessionWithHandle(host);
    if (record && record->handle->isConnected()) {
        const QString reported = record->handle->controlledNode();
        const QString node = m_processorNode;
        if (logReport())
            qDebug().noquote() << " DC Connected to - " << reported << ", GUI connected to - " << node;
        // sinceBind counts controlled-node reports since onDCConnected, and once it passes
        // reportsOwed the binding counts as answered even without a match.
        const int sinceBind = record->handle->controlledNodeReports() - record->reportsAtBind;
        if (record->bindPending && sinceBind > record->reportsOwed)
            record->bindPending = false;
        // A match ends the wait, a different node while binding is pending only logs, and a
        // different node after that ends the session. An empty report changes nothing.
        if (!reported.isEmpty() && reported == node) {
            record->bindPending = false;
        } else if (!reported.isEmpty() && record->bindPending) {
            qDebug().noquote() << host << "still reports node" << reported << "; waiting for the binding";
        } else if (!reported.isEmpty()) {
            qCritical() << "====>GUI connected processor and Controller controlled node are different";
            // Deleting the record deletes its handle, so later queued signals from it fail
            // isSessionHandle.
            delete m_sessions.take(host);
            DeviceInfo info;
            info.IPAddress = host;
            m_connectedController->deviceRemoved(info);
            // A transfer on that session ends with it, as on a lost connection.
            if (host == m_currentFWUpdatingController) {
                sessionEndedUnderUpload(host);
                emit dcDisconnected(host);
            }
        }
    }
    // Sent for every listed host whatever the node check decided, so Connected and the other
    // session roles are read again.
    emitRowChanged(host, { Brightness, NodeAddress, Connected, ConnecttedTo, IsConflict });
}

void DesktopControllerListModel::onDCDisconnected(const QString& host)
{
    qDebug().noquote() << Q_FUNC_INFO << host;
    // take removes the record before emitRowChanged, so the row already reads as having no
    // session.
    SorellanDCInfo* record = m_sessions.take(host);
    const bool ended = record != nullptr;
    const bool reopen = record && record->reopenAfterFailure;
    delete record;
    emitRowChanged(host);
    DeviceInfo info;
    info.IPAddress = host;
    m_connectedController->deviceRemoved(info);
    // The transfer's failure is told before the session's end.
    if (host == m_currentFWUpdatingController)
        sessionEndedUnderUpload(host);
    // A failed transfer reset the connection: the session comes back, and
    // with it the controller's row, so it can be tried again. That
    // controller is not lost unless its session does not come up.
    if (reopen) {
        qDebug().noquote() << "session with" << host << "opened again after its failed transfer";
        // A fresh record is made with index -1 and flagged reopened, so if it never comes up
        // onConnectFailed reports the host lost.
        connectToDC(-1, host, m_nodeId);
        if (SorellanDCInfo* again = m_sessions.value(host))
            again->reopened = true;
    } else if (ended) {
        // dcDisconnected goes out only when a session existed and no reopen follows.
        emit dcDisconnected(host);
    }
}

void DesktopControllerListModel::disconnectToDC(int index, const QString& hostAddress)
{
    SorellanDCInfo* record = m_sessions.value(hostAddress);
    if (!record)
        return;
    // The unbind to node "0" is sent first, while the record still has its handle.
    updateNodeAdress(hostAddress, QStringLiteral("0"));
    if (record->handle) {
        // Only connected and messageReceived are cut; the disconnect, error and upload signals can
        // still reach this model and end the record in onDCDisconnected.
        disconnect(record->handle, &ControllerHandle::connected, this, nullptr);
        disconnect(record->handle, &ControllerHandle::messageReceived, this, nullptr);
        record->handle->disconnectFromHost();
    }
    // Unbound on purpose: a transfer that ends with it brings no session back.
    record->reopenAfterFailure = false;
    // Clearing connectedTo makes ConnecttedTo read empty at once, before the record is gone.
    record->connectedTo.clear();
    // index is used only to refresh one row, and only when it is in range.
    if (index >= 0 && index < m_rows.size())
        emit dataChanged(this->index(index), this->index(index));
}

void DesktopControllerListModel::processorDisconnected()
{
    qDebug() << Q_FUNC_INFO;
    m_discovery->stopScanning();
    const QString cut = m_currentFWUpdatingController;
    // Known before the session goes: the controller had taken the image whole.
    const ControllerHandle* cutHandle = cut.isEmpty() ? nullptr : handleFor(cut);
    const bool cutTakenWhole = cutHandle && cutHandle->imageTakenWhole();
    // What fails from here on is told by the notice of the loss alone.
    const QScopedValueRollback<bool> ending(m_processorEnding, true);
    m_selController.clear();
    // All records go with their handles, and because m_processorEnding is true, an endQueue
    // reached from here emits its summary signals but no told message.
    qDeleteAll(m_sessions);
    m_sessions.clear();
    // The base class clear is called, not this class's, which would keep rows with a live session.
    DeviceInfoListModel::clear();
    m_connectedController->clear();
    // The queue ends here: its transfer was reset with its session, and the
    // controllers still waiting have none. The notice of the lost connection
    // is its last word: every controller it was given, one line each.
    if (m_queueRunning) {
        // The lines go in order: hosts uploaded, hosts failed or skipped with reasons, the cut
        // host, then hosts never reached.
        for (const QString& host : qAsConst(m_queueUploaded))
            emit interrupted(uploadedToText(host));
        for (const QString& host : qAsConst(m_queueFailed))
            emit interrupted(unservedLine(host, m_queueFailures, m_queueSkipped));
        if (!cut.isEmpty())
            noteInterruption(cut, cutTakenWhole);
        for (const QString& host : qAsConst(m_queue))
            emit interrupted(notLoadedText(host));
    }
    // The cut host is failed after the lines above, so it is not listed twice;
    // uploadToNextController then fails or skips each waiting host, as none has a session, and
    // ends the queue.
    if (!cut.isEmpty())
        failCurrentUpload(cutTakenWhole ? unconfirmedText(cut) : interruptedText(cut));
    uploadToNextController();
    emit processorSessionEnded();
}

void DesktopControllerListModel::noteInterruption(const QString& host, bool takenWhole)
{
    emit interrupted(takenWhole ? unconfirmedText(host) : interruptedText(host));
}

void DesktopControllerListModel::holdPolls(const QString& host, bool held)
{
    // Holds are counted per host and never drop below zero; two holds and then three releases
    // leave 0, and the entry is removed. The current handle, if any, gets the new held state.
    int& holds = m_pollHolds[host];
    holds = qMax(0, holds + (held ? 1 : -1));
    if (holds == 0)
        m_pollHolds.remove(host);
    if (ControllerHandle* handle = handleFor(host))
        handle->setPollsHeld(pollHeld(host));
}

QString DesktopControllerListModel::interruptedText(const QString& host)
{
    return QStringLiteral("Firmware Uploading to %1 was interrupted.").arg(host);
}

QString DesktopControllerListModel::unconfirmedText(const QString& host)
{
    return QStringLiteral("The firmware image was sent whole to %1; its confirmation was not received.").arg(host);
}

QString DesktopControllerListModel::queueHoldsText()
{
    return QStringLiteral("A local firmware update to this controller is under way. Load it again once that has "
                          "ended.");
}

QString DesktopControllerListModel::rowLoadHoldsText()
{
    return QStringLiteral("A firmware load to this controller from its row was under way.");
}

QString DesktopControllerListModel::queueFailedTitle()
{
    return QStringLiteral("Firmware Uploaded Failed!");
}

QString DesktopControllerListModel::queueSkippedTitle()
{
    return QStringLiteral("Firmware Upload Skipped!");
}

QString DesktopControllerListModel::notLoadedText(const QString& host)
{
    return QStringLiteral("Firmware was not loaded to %1.").arg(host);
}

QString DesktopControllerListModel::uploadedToText(const QString& host)
{
    return QStringLiteral("Firmware Uploaded Successfully to %1.").arg(host);
}

QString DesktopControllerListModel::uploadedMessage()
{
    return QStringLiteral("Please don't reboot the controller. Follow instructions on the controller front panel to "
                          "complete the firmware update process. This process might take several minutes.");
}

QString DesktopControllerListModel::failedForText(const QString& host)
{
    return QStringLiteral("Firmware Uploading Failed for %1.").arg(host);
}

QString DesktopControllerListModel::failedLine(const QString& host, const QString& reason)
{
    // An empty reason gives the bare line; otherwise the reason follows after one space.
    return reason.isEmpty() ? failedForText(host) : failedForText(host) + QLatin1Char(' ') + reason;
}

QString DesktopControllerListModel::skippedForText(const QString& host)
{
    return QStringLiteral("Firmware Upload Skipped for %1.").arg(host);
}

QString DesktopControllerListModel::skippedLine(const QString& host, const QString& reason)
{
    return reason.isEmpty() ? skippedForText(host) : skippedForText(host) + QLatin1Char(' ') + reason;
}

QString DesktopControllerListModel::unservedLine(const QString& host, const QHash<QString, QString>& reasons,
                                                const QSet<QString>& skipped)
{
    const QString reason = reasons.value(host);
    // Hosts in skipped read as skipped and all others as failed, each with the reason stored for
    // it.
    return skipped.contains(host) ? skippedLine(host, reason) : failedLine(host, reason);
}

bool DesktopControllerListModel::logReport()
{
    // At most ReportLinesPerSecond reports are logged per ReportLogIntervalMs window; the first
    // one held back starts the summary timer, and later ones only add to the count.
    if (!m_reportLogClock.isValid() || m_reportLogClock.elapsed() >= ReportLogIntervalMs) {
        m_reportLogClock.start();
        m_reportLines = 0;
    }
    if (m_reportLines < ReportLinesPerSecond) {
        ++m_reportLines;
        return true;
    }
    if (m_reportsUnlogged++ == 0)
        m_reportSummaryTimer->start();
    return false;
}

void DesktopControllerListModel::logReportSummary()
{
    qDebug().noquote() << m_reportsUnlogged << "controller reports of the last second not logged one by one";
    m_reportsUnlogged = 0;
}

// Settings of a controller.

void DesktopControllerListModel::setBrightness(const QString& hostAddress, const QString& value)
{
    // One value is sent to both the label and the button brightness paths.
    sendToController(hostAddress, DC_LABEL_BRIGHTNESS, SET, value);
    sendToController(hostAddress, DC_BUTTON_BRIGHTNESS, SET, value);
}

void DesktopControllerListModel::locate(const QString& ipAddress, const QString& on)
{
    // Sent through discovery, so no session is needed.
    m_discovery->sendUDPMessge(LOCATE_SORELLANDC, ipAddress, on);
}

void DesktopControllerListModel::changeDCName(const QString& ipAddress, const QString& name)
{
    const auto row = m_rows.find(ipAddress);
    // The new name is shown and held as written before the request goes out, so a discovery report
    // still carrying the old name does not undo it.
    if (row != m_rows.end())
        keepWritten(ipAddress, *row, InstanceName, name);
    m_discovery->sendUDPMessge(SET_SORELLANDCNAME, ipAddress, name);
    // A connected controller tells at once what it took.
    if (ControllerHandle* handle = handleFor(ipAddress))
        handle->askAttribute(ControllerHandle::InstanceNameAttribute);
}

void DesktopControllerListModel::changeNodeAddress(const QString& ipAddress, const QString& address)
{
    qDebug().noquote() << Q_FUNC_INFO << ipAddress << address;
    const auto row = m_rows.find(ipAddress);
    // Unknown hosts and an unchanged address send nothing.
    if (row == m_rows.end() || row->NodeAddress == address)
        return;
    keepWritten(ipAddress, *row, NodeAddress, address);
    qDebug().noquote() << "after set - " << row->NodeAddress;
    m_discovery->sendUDPMessge(NODEADDRESS_SORELLANDC, ipAddress, address);
    // A connected controller tells at once what it took.
    if (ControllerHandle* handle = handleFor(ipAddress))
        handle->askAttribute(ControllerHandle::NodeAddressAttribute);
    // Conflicts are rechecked at once with the written address.
    nodeIdCoflictResolve();
}

void DesktopControllerListModel::onAttributeReported(const QString& host, const QString& attribute,
                                                     const QString& value)
{
    const auto row = m_rows.find(host);
    if (row == m_rows.end())
        return;
    // Any attribute other than the node address is taken as the instance name.
    const int role = attribute == ControllerHandle::NodeAddressAttribute ? NodeAddress : InstanceName;
    const auto writes = m_written.value(host);
    // Read before reportEndsWrite, which may erase the write this value matches.
    const bool confirmsWrite = writes.contains(role) && writes.value(role).value == value;
    // A session report that differs from a pending write is dropped, and session reports do not
    // count toward the two discovery reports that end a write.
    if (!reportEndsWrite(host, role, value, false))
        return;
    // The report under way may still hold the value from before the write.
    if (confirmsWrite)
        m_newerThanReport[host].insert(role);
    if (!showAttribute(host, *row, role, value))
        return;
    qDebug().noquote() << host << "reports" << attribute << value;
    m_newerThanReport[host].insert(role);
    if (role == NodeAddress)
        nodeIdCoflictResolve();
}

void DesktopControllerListModel::keepWritten(const QString& host, DeviceInfo& row, int role, const QString& value)
{
    showAttribute(host, row, role, value);
    // reportsSince starts at 0, and the write holds until a matching report arrives or two
    // discovery reports pass.
    m_written[host][role] = WrittenValue{ value, 0 };
}

bool DesktopControllerListModel::reportEndsWrite(const QString& host, int role, const QString& value,
                                                 bool discoveryReport)
{
    auto writes = m_written.find(host);
    if (writes == m_written.end())
        return true;
    auto written = writes->find(role);
    if (written == writes->end())
        return true;
    if (discoveryReport)
        ++written->reportsSince;
    // With X written, a report of Y makes reportsSince 1 and is refused; a second report of Y
    // makes it 2, ends the write and Y is shown. A report of X ends the write at once.
    if (written->value != value && written->reportsSince < 2)
        return false;
    writes->erase(written);
    if (writes->isEmpty())
        m_written.erase(writes);
    return true;
}

bool DesktopControllerListModel::showAttribute(const QString& host, DeviceInfo& row, int role, const QString& value)
{
    QString& shown = role == NodeAddress ? row.NodeAddress : row.InstanceName;
    // An unchanged value returns false, so callers skip logging, marking and the conflict check.
    if (shown == value)
        return false;
    shown = value;
    emitRowChanged(host, { role });
    if (role == InstanceName)
        m_connectedController->deviceRenamed(host, value);
    return true;
}

void DesktopControllerListModel::nodeIdCoflictResolve()
{
    // The map is rebuilt from all rows each time, and IsConflict is then re-signalled for every
    // row.
    m_nodeAddressMap.clear();
    // A row known only by its session has no node address to share.
    for (const DeviceInfo& row : qAsConst(m_rows)) {
        if (!row.NodeAddress.isEmpty())
            m_nodeAddressMap.insert(row.NodeAddress, row.IPAddress);
    }
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(m_rows.size() - 1), { IsConflict });
}

void DesktopControllerListModel::setBassMgmtToDevice(const QString& index, const QString& value)
{
    // index is passed to sendToController as the host address.
    sendToController(index, DC_DISABLE_BASSMGMT, SET, value);
}

void DesktopControllerListModel::setSoloToDevice(const QString& index, const QString& value)
{
    sendToController(index, DC_DISABLE_SPKR_SOLO, SET, value);
}

void DesktopControllerListModel::setMuteToDevice(const QString& index, const QString& value)
{
    sendToController(index, DC_DISABLE_SPKR_MUTE, SET, value);
}

void DesktopControllerListModel::setCurrentController(const QString& ipAddress)
{
    // The locked host decides whose lock reports onDisableButtonInfo accepts; a SUB is sent for
    // each of the three disable paths.
    m_lockController = ipAddress;
    for (const QString& path : { DC_DISABLE_SPKR_MUTE, DC_DISABLE_BASSMGMT, DC_DISABLE_SPKR_SOLO })
        sendToController(ipAddress, path, SUB);
}

void DesktopControllerListModel::onDisableButtonInfo(const QString& host, const QString& name,
                                                     const DataFromDevice& data)
{
    // logReport is asked once, so both log lines share one allowance.
    const bool logged = logReport();
    if (logged)
        qDebug().noquote() << Q_FUNC_INFO << host << name << data.floatValue << data.stringValue;
    // Lock reports from any host other than the locked one are dropped.
    if (host != m_lockController) {
        if (logged)
            qDebug().noquote() << "lock report of" << host << "ignored: the controller on screen is" << m_lockController;
        return;
    }
    // Names other than these three are ignored.
    if (name == QLatin1String("DisabelBMButton"))
        setControllerBassMgmt(data.stringValue);
    else if (name == QLatin1String("DisabelSpeakerSoloButton"))
        setControllerSolo(data.stringValue);
    else if (name == QLatin1String("DisabelSpeakerMuteButton"))
        setControllerMute(data.stringValue);
}

void DesktopControllerListModel::setControllerSolo(const QString& value)
{
    m_controllerSolo = value;
    emit controllerSoloChanged(value);
}

void DesktopControllerListModel::setControllerMute(const QString& value)
{
    m_controllerMute = value;
    emit controllerMuteChanged(value);
}

void DesktopControllerListModel::setControllerBassMgmt(const QString& value)
{
    m_controllerBassMgmt = value;
    emit controllerBassMgmtChanged(value);
}

// Firmware queue.

void DesktopControllerListModel::setForFWUpload(const QString& ip, bool isCheck)
{
    // removeAll keeps each host once, and ticking it again moves it to the end, which sets its
    // place in the queue.
    m_selController.removeAll(ip);
    if (isCheck)
        m_selController.append(ip);
    qDebug() << "m_selController :- " << m_selController;
}

bool DesktopControllerListModel::uploadFWFileToController(const QString& filePath)
{
    qDebug() << "upload FW File To Controller :- " << filePath << m_selController;
    // While a queue runs the new file is refused with a told message naming the ticked hosts, and
    // the ticks stay.
    if (m_queueRunning) {
        // One file at a time: the second is refused in words, the ticks kept.
        qDebug() << "a firmware queue runs already; refused:" << filePath;
        const QString title = m_selController.isEmpty()
            ? QStringLiteral("Firmware was not loaded.")
            : notLoadedText(m_selController.join(QStringLiteral(", ")));
        emit told(false, title,
                  QStringLiteral("A local firmware update is under way. Choose the file again once it has ended."));
        return false;
    }
    if (m_selController.isEmpty())
        return false;
    const QUrl url(filePath);
    // A file URL becomes a local path; any other text is used as given.
    m_fwFilePath = url.isLocalFile() ? url.toLocalFile() : filePath;
    m_queueRunning = true;
    // The ticks become the queue and the selection is emptied.
    m_queue = std::exchange(m_selController, {});
    m_queueUploaded.clear();
    m_queueFailed.clear();
    m_queueFailures.clear();
    m_queueSkipped.clear();
    // The worst outcome starts at Uploaded and only rises as hosts fail or are skipped.
    m_queueWorst = Outcome::Uploaded;
    uploadToNextController();
    return true;
}

void DesktopControllerListModel::uploadToNextController()
{
    // Runs until a host is being served or the queue is empty; hosts that cannot start are
    // recorded, and the loop moves on.
    while (m_currentFWUpdatingController.isEmpty() && !m_queue.isEmpty()) {
        const QString next = m_queue.takeFirst();
        qDebug() << "controller IP :- " << next << m_queue.size() << m_queue;
        // One image to a controller at a time: a row's load has it.
        if (pollHeld(next)) {
            m_currentFWUpdatingController = next;
            failCurrentUpload(rowLoadHoldsText(), Outcome::Skipped);
            continue;
        }
        if (ControllerHandle* handle = handleFor(next)) {
            m_currentFWUpdatingController = next;
            // A failure the handle reports at once has moved the queue on already.
            handle->uploadDirectly(m_fwFilePath, UpdateEngine::maxImageBytes(UpdateVariant::Kind::ControllerFirmware),
                                   BoundedFile::Reach::Picked);
            announceQueue();
            return;
        }
        // Without a session (none yet, or it ended while the queue ran)
        // nothing would ever answer for this controller.
        m_currentFWUpdatingController = next;
        failCurrentUpload(QStringLiteral("The controller is not connected"));
    }
    // No current host after the loop means the queue has drained, so it ends; announceQueue then
    // tells the views either way.
    if (m_currentFWUpdatingController.isEmpty())
        endQueue();
    announceQueue();
}

QStringList DesktopControllerListModel::queueHeld() const
{
    QStringList held = m_queue;
    // The host in transfer is listed first, ahead of those waiting.
    if (!m_currentFWUpdatingController.isEmpty())
        held.prepend(m_currentFWUpdatingController);
    return held;
}

bool DesktopControllerListModel::queueHolds(const QString& host) const
{
    return m_queueRunning && (host == m_currentFWUpdatingController || m_queue.contains(host));
}

void DesktopControllerListModel::announceQueue()
{
    const QStringList held = queueHeld();
    // queueChanged fires only when the running state or the held list differs from what was last
    // announced.
    if (m_queueRunning == m_queueRunningAnnounced && held == m_queueAnnounced)
        return;
    m_queueRunningAnnounced = m_queueRunning;
    m_queueAnnounced = held;
    emit queueChanged();
}

void DesktopControllerListModel::failCurrentUpload(const QString& reason, Outcome outcome)
{
    const QString failed = m_currentFWUpdatingController;
    m_currentFWUpdatingController.clear();
    // The host is listed as failed whether the outcome is Failed or Skipped; skipped ones also go
    // into m_queueSkipped so the summary words them apart.
    m_queueFailed << failed;
    m_queueFailures.insert(failed, reason);
    if (outcome == Outcome::Skipped)
        m_queueSkipped.insert(failed);
    // Uses Outcome's order, so the worst result seen so far is kept.
    m_queueWorst = qMax(m_queueWorst, outcome);
    // Told once, in the queue's summary.
    emit error(reason, failed);
}

void DesktopControllerListModel::sessionEndedUnderUpload(const QString& host)
{
    qDebug().noquote() << "the session with" << host << "ended under its firmware transfer";
    failCurrentUpload(interruptedText(host));
    uploadToNextController();
}

void DesktopControllerListModel::endQueue()
{
    if (!m_queueRunning)
        return;
    m_queueRunning = false;
    // The pages are free before the end is told.
    announceQueue();
    // Each list is taken out and reset before any signal goes out, so handlers see an empty queue.
    const QStringList failed = std::exchange(m_queueFailed, {});
    const QStringList uploaded = std::exchange(m_queueUploaded, {});
    const QHash<QString, QString> reasons = std::exchange(m_queueFailures, {});
    const QSet<QString> skipped = std::exchange(m_queueSkipped, {});
    const Outcome worst = std::exchange(m_queueWorst, Outcome::Uploaded);
    qDebug() << "firmware queue ended; failed:" << failed << "uploaded:" << uploaded;
    // The queue ends on its worst result.
    if (failed.isEmpty())
        emit allUploadDone();
    else
        emit uploadsFailed(failed, uploaded);
    // During processorDisconnected the interrupted lines have told the result already, so no told
    // message follows.
    if (m_processorEnding)
        return;
    if (worst == Outcome::Uploaded) {
        // With every host uploaded, one success message names them all.
        emit told(true, uploadedToText(uploaded.join(QStringLiteral(", "))), uploadedMessage());
        return;
    }
    // One line for each controller not served, with its reason.
    QStringList lines;
    for (const QString& host : failed)
        lines << unservedLine(host, reasons, skipped);
    if (!uploaded.isEmpty())
        lines << uploadedToText(uploaded.join(QStringLiteral(", "))) + QLatin1Char(' ') + uploadedMessage();
    // The title is Failed if any host failed and Skipped if a skip was the worst. Two skipped
    // hosts and one uploaded give the Skipped title with three lines.
    emit told(false, worst == Outcome::Failed ? queueFailedTitle() : queueSkippedTitle(),
              lines.join(QLatin1Char('\n')));
}

bool DesktopControllerListModel::fromCurrentUpload(const char* what) const
{
    // sender is the emitting handle, and only signals from the present handle of the host being
    // updated pass.
    const auto* handle = qobject_cast<ControllerHandle*>(sender());
    if (handle && !m_currentFWUpdatingController.isEmpty() && handleFor(m_currentFWUpdatingController) == handle)
        return true;
    qDebug().noquote() << what << "of" << (handle ? handle->hostAddress() : QString())
                       << "ignored: it is not the controller being updated";
    return false;
}

void DesktopControllerListModel::onProgressChanged(float progress)
{
    if (!fromCurrentUpload("progress"))
        return;
    qDebug() << Q_FUNC_INFO << progress;
    emit progressReport(progress, m_currentFWUpdatingController);
}

void DesktopControllerListModel::onUploadDone()
{
    if (!fromCurrentUpload("upload end"))
        return;
    qDebug() << " onUploadDone :- " << m_fwFilePath;
    m_connectedController->isFWUploaded(m_currentFWUpdatingController, uploadedText);
    // A completed transfer clears the reopen flag, so a later end of this session is reported as a
    // loss.
    if (SorellanDCInfo* record = sessionWithHandle(m_currentFWUpdatingController))
        record->reopenAfterFailure = false;
    m_queueUploaded << m_currentFWUpdatingController;
    m_currentFWUpdatingController.clear();
    uploadToNextController();
}

void DesktopControllerListModel::onError(const QString& errorString)
{
    if (!fromCurrentUpload("upload error"))
        return;
    qDebug() << Q_FUNC_INFO << errorString;
    // A failed transfer resets its connection; the session is opened again.
    if (SorellanDCInfo* record = sessionWithHandle(m_currentFWUpdatingController))
        record->reopenAfterFailure = true;
    // The current host is cleared here, so when the reset connection drops, onDCDisconnected
    // reopens it without failing the upload a second time.
    failCurrentUpload(errorString);
    uploadToNextController();
}

void DesktopControllerListModel::setProcessorNodeAddress(const QString& node)
{
    // An unchanged node sends nothing; a new one re-signals Connected on every row, since that
    // role compares against it.
    if (node == m_processorNode)
        return;
    m_processorNode = node;
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Connected});
}
