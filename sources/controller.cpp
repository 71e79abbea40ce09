/*
 * Keeps the state of one processor session for the pages. It starts and ends the TCP session,
 * holds the values read from the processor (passwords, name, version, configuration, scene and
 * preset, clock and level) and reports how long operations end. Each value comes from a reader
 * object created on first need, whose signal feeds a setter here; the setter stores the value and
 * emits its change signal. readDeviceDetails, getSoftwareVersion and setConfig (through
 * readGlobalSVs) create and aim these readers. clearPreviousHistory, called by disconnect, drops
 * the readers, resets the values, notes what the loss interrupted and then emits sessionEnded.
 * Pages register their own running operations through setRunning, so the loss of those can be told
 * as well.
 */
#include "controller.h"

#include "controller/basecontroller.h"
#include "controller/controllerproxy.h"
#include "controller/processornumber.h"
#include "base/constants.h"
#include "fwupdate/dcfirmwareupdater.h"
#include "fwupdate/firmwareupdater.h"
#include "fwupdate/applicationupdater.h"
#include "controller/led.h"
#include "base/persistency.h"
#include "controller/svdetail.h"
#include "communication/tcpclient.h"
#include "communication/remoteconnectionwatchdog.h"

#include <QDebug>
#include <QScopedValueRollback>

#include <algorithm>
#include <tuple>
#include <utility>

Controller* Controller::instance()
{
    return Singleton<Controller>::instance();
}

Controller::Controller()
{
    // The singletons the readers and the clipboard use go after this one.
    TCPClient::instance();
    ControllerProxy::instance();

    // What ends with a session besides this object's own values.
    QObject::connect(this, &Controller::sessionEnded, &m_clipboard, &ClipBoard::reset);
    QObject::connect(this, &Controller::sessionEnded, &m_deviceBackup, &DeviceBackup::endSession);
    QObject::connect(this, &Controller::sessionEnded, &m_sceneNames, &SlotNameModel::clear);
    QObject::connect(this, &Controller::sessionEnded, &m_presetNames, &SlotNameModel::clear);
    QObject::connect(this, &Controller::sessionEnded, &m_sceneMove, &SceneMove::cancel);
    QObject::connect(this, &Controller::sessionEnded, DCFirmwareUpdater::instance(), &DCFirmwareUpdater::resetAll);
    QObject::connect(this, &Controller::sessionEnded, FirmwareUpdater::instance(), &FirmwareUpdater::resetAll);
    QObject::connect(this, &Controller::sessionEnded, ApplicationUpdater::instance(), &ApplicationUpdater::resetAll);

    // What a former session interrupted is not told in a new one.
    QObject::connect(TCPClient::instance(), &TCPClient::authenticated, this, [this](bool status) {
        // Only a successful login clears the recorded interruptions. A failed one keeps what the
        // previous session's loss recorded.
        if (status)
            m_reports.clearInterruptions();
    });

    // The long operations this object holds tell their ends here, whatever
    // page is current; what the end of a session fails is the notice's.
    QObject::connect(&m_firmwareLoader, &FwUpdateUploader::uploadDone, this, [this] {
        FirmwareUpdater::instance()->setIsIdle(true);
        m_reports.tell({ QStringLiteral("Sorellan"), QStringLiteral("Firmware Uploaded Successfully!"),
                         QStringLiteral("Please Reboot the device to complete the Firmware update process. "
                                        "This process might take up to two minutes"),
                         true, QStringLiteral("restartDevice") });
    });
    QObject::connect(&m_firmwareLoader, &FwUpdateUploader::error, this, [this](const QString& errorString) {
        FirmwareUpdater::instance()->setIsIdle(true);
        // m_endingSession is true only inside clearPreviousHistory. An upload error raised while
        // the session ends is covered by the interruption notice there, but the updater is still
        // set idle.
        if (!m_endingSession)
            m_reports.tell(QStringLiteral("Sorellan"), QStringLiteral("Firmware Uploaded Failed!"), errorString);
    });
    QObject::connect(&m_deviceBackup, &DeviceBackup::backupDone, this, [this] {
        m_reports.tell({ QStringLiteral("Device Backup"), QString(),
                         QStringLiteral("Device Backup is complete."), false, QString() });
    });
    QObject::connect(&m_deviceBackup, &DeviceBackup::error, this, [this](int type, const QString& errorString) {
        // A type of 0, 1 or 2 picks its heading. Any other value, for example 5, falls back to the
        // default heading below.
        static const QString headings[] = { QStringLiteral("File Error"), QStringLiteral("Device Backup"),
                                            QStringLiteral("Device Restore") };
        if (!m_endingSession)
            m_reports.tell(type >= 0 && type < 3 ? headings[type] : QStringLiteral("Sorellan"), QString(), errorString);
    });
    const std::tuple<UpdateEngine*, QString, QString> downloads[] = {
        { FirmwareUpdater::instance(), QStringLiteral("Sorellan"), QStringLiteral("Firmware Download Failed!") },
        { DCFirmwareUpdater::instance(), QStringLiteral("Sorellan Controller"),
          QStringLiteral("Firmware Download Failed!") },
        { ApplicationUpdater::instance(), QStringLiteral("Sorellan"), QStringLiteral("Application Download Failed!") },
    };
    // The init-captures copy heading and title into each lambda, because the array ends with the
    // constructor. These failures are told even while a session is ending.
    for (const auto& [engine, heading, title] : downloads) {
        QObject::connect(engine, &UpdateEngine::downloadFailed, this,
                         [this, heading = heading, title = title](const QString& errorString) {
                             m_reports.tell(heading, title, errorString);
                         });
    }
}

Controller::~Controller()
{
    // At exit the event loop is gone: the readers go at once.
    qDeleteAll(readers());
}

QList<QObject*> Controller::readers() const
{
    // Readers not yet created, or already dropped, are null and are removed here. The list
    // therefore holds only live readers.
    QList<QObject*> list{m_deviceNameReader, m_fwVersionReader, m_nodeAddressReader, m_masterPasswordReader,
                         m_passwordReader, m_reconfigReader, m_clockReader, m_splReader, m_busyReader,
                         m_sceneChangedReader, m_presetChangedReader, m_presetIdReader, m_sceneIdReader,
                         m_presetNameReader, m_sceneNameReader};
    list.removeAll(nullptr);
    return list;
}

float Controller::presetId() const
{
    qDebug() << Q_FUNC_INFO << m_presetId;
    return m_presetId;
}

bool Controller::isAuthenticated() const
{
    return TCPClient::instance()->isAuthenticated();
}

void Controller::connect(const QString& className, const QString& ip, const QString& swVersion)
{
    qDebug() << Q_FUNC_INFO << className << ip << swVersion;
    // The address is stored before connecting, so it is kept even if the connection then fails.
    Persistency().setValue(IPADDRESS, ip);
    TCPClient* session = TCPClient::instance();
    if (session->isConnected()) {
        qDebug() << Q_FUNC_INFO << "CONNECT WHILE CONNECTED !!!";
        session->doDisconnect();
    }
    // The network thread closes any old connection before it opens the new one.
    session->doConnect();
}

void Controller::connectManually(const QString& ip)
{
    // connect only logs the class name and software version, so passing empty ones changes nothing
    // else.
    connect(QString(), ip, QString());
}

void Controller::disconnect()
{
    qDebug() << Q_FUNC_INFO;
    // The socket close is requested first and the watchdog is told next. Only then is the local
    // state cleared and sessionEnded emitted.
    TCPClient::instance()->doDisconnect();
    RemoteConnectionWatchDog::instance()->onSessionClosed();
    clearPreviousHistory();
}

void Controller::clearPreviousHistory()
{
    setPassword(QString());
    setMasterPassword(QString());
    setDeviceName(QString());
    setFwVersion(QString());
    // This is set directly and not through setConfig, so the clipboard's configuration is left
    // alone here; sessionEnded resets the clipboard.
    m_config = -1;
    emit configChanged(m_config);
    m_reconfigInProgress = 0;
    emit reconfigInProgressChanged(false);
    m_aesClockState = -1;
    emit aesClockStateChanged(m_aesClockState);
    setDeviceBusy(0);
    clearSceneAndPreset();
    deleteInstances();
    // setFwVersion(QString()) above ran the version check on an empty text. This call sets support
    // back to true whatever that check gave.
    setControlerSupport(true);
    // Nothing may stay bound to the previous processor's node address or level.
    setNodeAddress(QString());
    setEstSPLMeter(QString());
    // What a person started ends with the session (the updaters are reset
    // on sessionEnded), told in the notice of its loss.
    const QScopedValueRollback<bool> ending(m_endingSession, true);
    if (m_deviceBackup.operation() == DeviceBackup::BackingUp)
        m_reports.noteInterrupted(QStringLiteral("Device Backup was interrupted."));
    else if (m_deviceBackup.operation() == DeviceBackup::Restoring)
        m_reports.noteInterrupted(QStringLiteral("Device Restore was interrupted."));
    m_reports.noteInterrupted(m_firmwareLoader.endSession());
    const std::pair<UpdateEngine*, QString> downloads[] = {
        { FirmwareUpdater::instance(), QStringLiteral("Firmware Download was interrupted.") },
        { DCFirmwareUpdater::instance(), QStringLiteral("Controller Firmware Download was interrupted.") },
        { ApplicationUpdater::instance(), QStringLiteral("Application Download was interrupted.") },
    };
    for (const auto& [engine, text] : downloads) {
        // This is read before sessionEnded, because the resetAll slots it triggers would end the
        // downloads first.
        if (engine->downloadInProgress())
            m_reports.noteInterrupted(text);
    }
    // m_running is emptied before the loop. The destroyed handlers of these owners then find
    // nothing and stay silent, so each operation is noted only once.
    const auto running = std::exchange(m_running, {});
    for (const auto& [owner, text] : running)
        m_reports.noteInterrupted(text);
    emit sessionEnded();
}

void Controller::setRunning(QObject* owner, const QString& interruptedText)
{
    // A non-empty text registers the owner or replaces its text. An empty text removes its entry,
    // and a null owner is ignored.
    if (!owner)
        return;
    const auto entry = std::find_if(m_running.begin(), m_running.end(),
                                    [owner](const auto& running) { return running.first == owner; });
    const bool known = entry != m_running.end();
    if (known)
        m_running.erase(entry);
    if (interruptedText.isEmpty())
        return;
    m_running.append({ owner, interruptedText });
    // The destroyed handler is connected only when the owner had no entry yet. An owner whose
    // entry was just replaced already has one.
    if (known)
        return;
    // An owner that goes while its operation runs (its page replaced) ends it:
    // that end is told on the page then current.
    QObject::connect(owner, &QObject::destroyed, this, [this, owner] {
        const auto gone = std::find_if(m_running.begin(), m_running.end(),
                                       [owner](const auto& running) { return running.first == owner; });
        if (gone == m_running.end())
            return;
        const QString text = gone->second;
        m_running.erase(gone);
        // This loss is told at once as a notice, not recorded as an interruption of the session.
        m_reports.tell(QStringLiteral("Sorellan"), QString(), text);
    });
}

void Controller::clearSceneAndPreset()
{
    // -1 stands for no scene; the same value is used for the preset and for both change states
    // below.
    m_sceneId = -1;
    emit currSceneId(m_sceneId);
    setPresetId(-1);
    onCurrSceneName(QString());
    onCurrPresetName(QString());
    onSceneChangeState(-1);
    onPresetChangeState(-1);
}

template<typename Reader>
void Controller::dropReader(Reader*& reader)
{
    if (!reader)
        return;
    // Later, not now: this may run inside the reader's own signal.
    reader->disconnect();
    reader->deleteLater();
    // The pointer is cleared, so the next read creates a fresh reader and readers() skips this
    // one.
    reader = nullptr;
}

void Controller::deleteInstances()
{
    dropReader(m_deviceNameReader);
    dropReader(m_fwVersionReader);
    dropReader(m_nodeAddressReader);
    dropReader(m_masterPasswordReader);
    dropReader(m_passwordReader);
    dropReader(m_reconfigReader);
    // Dropping the readers above plus the configuration readers leaves no reader alive at all.
    resetInstansesBasedOnConfig();
}

void Controller::resetInstansesBasedOnConfig()
{
    // The pollers stop at once; their deletion follows.
    for (LED* poller : {m_clockReader, m_splReader}) {
        if (poller)
            poller->getSVDetail(QString(), QString());
    }
    dropReader(m_clockReader);
    dropReader(m_splReader);
    dropReader(m_busyReader);
    dropReader(m_sceneChangedReader);
    dropReader(m_presetChangedReader);
    dropReader(m_presetIdReader);
    dropReader(m_sceneIdReader);
    dropReader(m_presetNameReader);
    dropReader(m_sceneNameReader);
}

int Controller::readerCount() const
{
    // For example, after only readDeviceDetails this returns 5: master password, reconfiguration,
    // device name, node address and password.
    return readers().size();
}

void Controller::readDeviceDetails()
{
    qDebug() << Q_FUNC_INFO;
    if (!m_masterPasswordReader) {
        // Each reader is created only when it is absent. Repeated calls keep one reader with one
        // connection and only re-issue the request.
        m_masterPasswordReader = new SVDetail();
        QObject::connect(m_masterPasswordReader, &SVDetail::strDataAvailable, this, &Controller::setMasterPassword);
    }
    m_masterPasswordReader->getSVDetail(QStringLiteral(R"(\\this\Node\SV\MasterPassword)"), GET);

    if (!m_reconfigReader) {
        m_reconfigReader = new BaseController();
        QObject::connect(m_reconfigReader, &BaseController::svFloatValueChanged, this,
                         &Controller::setReconfigInProgress);
    }
    m_reconfigReader->setSvPath(QStringLiteral(R"(\this\Node\SV\ReconfigInProcess\f)"));

    if (!m_deviceNameReader) {
        m_deviceNameReader = new SVDetail();
        QObject::connect(m_deviceNameReader, &SVDetail::strDataAvailable, this, &Controller::setDeviceName);
    }
    m_deviceNameReader->getSVDetail(QStringLiteral(R"(\\this\Node\AT\Instance_Name)"), GET);

    if (!m_nodeAddressReader) {
        m_nodeAddressReader = new SVDetail();
        QObject::connect(m_nodeAddressReader, &SVDetail::strDataAvailable, this, &Controller::setNodeAddress);
    }
    m_nodeAddressReader->getSVDetail(QStringLiteral(R"(\\this\Node\AT\NodeAddress)"), GET);

    if (!m_passwordReader) {
        m_passwordReader = new SVDetail();
        QObject::connect(m_passwordReader, &SVDetail::strDataAvailable, this, &Controller::setPassword);
    }
    m_passwordReader->getSVDetail(QStringLiteral(R"(\\this\Node\SV\Password)"), GET);

    m_deviceBackup.startThread();
}

void Controller::getSoftwareVersion()
{
    qDebug() << Q_FUNC_INFO;
    if (!m_fwVersionReader) {
        m_fwVersionReader = new SVDetail();
        QObject::connect(m_fwVersionReader, &SVDetail::strDataAvailable, this, &Controller::setFwVersion);
    }
    m_fwVersionReader->getSVDetail(QStringLiteral(R"(\\this\Node\AT\Software_Version)"), GET);
}

void Controller::readGlobalSVs()
{
    qDebug() << Q_FUNC_INFO;
    // The scene and preset readers are aimed first, then the clock and level pollers.
    fecthSceneAndPreset();

    if (!m_clockReader) {
        m_clockReader = new LED();
        QObject::connect(m_clockReader, &SVDetail::strDataAvailable, this, &Controller::clockState);
    }
    // These two LED readers use ASYNCGET. resetInstansesBasedOnConfig stops them by calling
    // getSVDetail with empty strings before dropping them.
    m_clockReader->getSVDetail(QStringLiteral(R"(\this\Config\IOManager\SV\ClockLocked)"), ASYNCGET);

    if (!m_splReader) {
        m_splReader = new LED();
        QObject::connect(m_splReader, &SVDetail::strDataAvailable, this, &Controller::setEstSPLMeter);
    }
    m_splReader->getSVDetail(QStringLiteral(R"(\this\Config\BassManager\SV\EstimatedSPLMeter)"), ASYNCGET);

    if (!m_busyReader) {
        m_busyReader = new BaseController();
        QObject::connect(m_busyReader, &BaseController::svFloatValueChanged, this, &Controller::setDeviceBusy);
    }
    m_busyReader->setSvPath(QStringLiteral(R"(\this\Node\SV\DeviceBusy\f)"));
}

void Controller::fecthSceneAndPreset()
{
    // bind creates the reader and connects its float signal to slot only on first use. Later calls
    // only set its path again.
    const auto bind = [this](BaseController*& reader, const QString& path, void (Controller::*slot)(float)) {
        if (!reader) {
            reader = new BaseController();
            QObject::connect(reader, &BaseController::svFloatValueChanged, this, slot);
        }
        reader->setSvPath(path);
    };
    bind(m_presetIdReader, CURR_PRESET_SV_PATH, &Controller::onCurrPresetId);
    bind(m_sceneIdReader, CURRENT_SCENE_ID_SV_PATH, &Controller::onCurrSceneId);
    bind(m_sceneChangedReader, CURRENT_SCENE_CHANGE_STATUS_SV_PATH, &Controller::onSceneChangeState);
    bind(m_presetChangedReader, CURRENT_PRESET_CHANGE_STATUS_SV_PATH, &Controller::onPresetChangeState);
}

bool Controller::hasMasterPassword() const
{
    // Both an empty text and "0" mean there is no master password.
    return !m_masterPassword.isEmpty() && m_masterPassword != QLatin1String("0");
}

bool Controller::checkMasterPassword(const QString& typed) const
{
    // When no master password is stored, every typed text fails, an empty one included.
    if (m_masterPassword.isEmpty())
        return false;
    const QByteArray a = typed.toUtf8();
    const QByteArray b = m_masterPassword.toUtf8();
    // Every byte of the longer text is looked at, whatever matches.
    const int length = qMax(a.size(), b.size());
    // The size difference is folded in, so a prefix cannot match. For "ab" typed against "abc"
    // stored, 2 ^ 3 = 1; the loop also pads "ab" with a 0 at index 2.
    unsigned difference = unsigned(a.size() ^ b.size());
    for (int i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? uchar(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? uchar(b.at(i)) : 0;
        difference |= unsigned(x ^ y);
    }
    return difference == 0;
}

bool Controller::checkIfFWSupportController(const QString& version)
{
    qDebug() << Q_FUNC_INFO << version;
    const QStringList a = version.split(QLatin1Char('.'));
    const QStringList b = QStringLiteral("1.0.9").split(QLatin1Char('.'));
    setControlerSupport(true);
    // Every dot-separated part goes through processorInt(part, 0, INT_MAX, 0) before it is
    // compared with the matching part of 1.0.9.
    const auto number = [](const QString& part) { return processorInt(part, 0, INT_MAX, 0); };
    int i = 0;
    // The first part that differs decides. With parts read as 1, 0, 10 against 1, 0, 9, the third
    // pair gives true; with 1, 0, 8 it gives false.
    for (; i < a.size() && i < b.size(); ++i) {
        const int x = number(a.at(i));
        const int y = number(b.at(i));
        if (x > y) {
            setControlerSupport(true);
            return true;
        }
        if (x < y) {
            setControlerSupport(false);
            return false;
        }
    }
    for (int j = i; j < a.size(); ++j) {
        if (number(a.at(j)) > 0) {
            setControlerSupport(true);
            return true;
        }
    }
    // When the given version is shorter, a remaining part of 1.0.9 above zero makes it older. For
    // 1.0 the leftover 9 gives false.
    for (int j = i; j < b.size(); ++j) {
        if (number(b.at(j)) > 0) {
            setControlerSupport(false);
            return false;
        }
    }
    // Equal versions reach this point with support still set to true from the start.
    return m_controlerSupport;
}

void Controller::setConfig(int config)
{
    m_config = config;
    emit configChanged(m_config);
    // A config of 0 or -1 is stored and emitted, but no global readers are started.
    if (config < 1)
        return;
    readGlobalSVs();
    // A repeated report of the same layout keeps the clipboard and its watchers
    // (also across a reconfiguration that ends in the same layout).
    if (config != m_clipboard.configuration()) {
        m_clipboard.setConfiguration(config);
        m_clipboard.reset();
    }
}

void Controller::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged(m_password);
}

void Controller::setMasterPassword(const QString& masterPassword)
{
    if (masterPassword == m_masterPassword)
        return;
    m_masterPassword = masterPassword;
    emit masterPasswordChanged(m_masterPassword);
}

void Controller::setDeviceName(const QString& deviceName)
{
    if (deviceName == m_deviceName)
        return;
    m_deviceName = deviceName;
    emit deviceNameChanged(m_deviceName);
}

void Controller::setFwVersion(const QString& fwVersion)
{
    // The support check runs even when the version has not changed. The change signal is emitted
    // only when it has.
    const bool supported = checkIfFWSupportController(fwVersion);
    qDebug() << "Is controller support - " << (supported ? "true" : "false");
    if (fwVersion == m_fwVersion)
        return;
    m_fwVersion = fwVersion;
    emit fwVersionChanged(m_fwVersion);
}

void Controller::setNodeAddress(const QString& node)
{
    // There is no equality check here, so the signal is emitted on every call.
    m_nodeAddress = node;
    emit nodeAddressChanged(m_nodeAddress);
}

void Controller::setReconfigInProgress(float reconfigInProgress)
{
    // NaN counts as non-zero and as changed.
    if (reconfigInProgress != 0.0f && !(reconfigInProgress == m_reconfigInProgress)) {
        // For example, going from 0 to 1 drops the configuration readers and clears the scene and
        // preset. Going from 1 to 1, or from 1 to 0, only stores the value and emits.
        resetInstansesBasedOnConfig();
        clearSceneAndPreset();
    }
    m_reconfigInProgress = reconfigInProgress;
    emit reconfigInProgressChanged(reconfigInProgress != 0.0f);
}

void Controller::setAesClockState(int aesClockState)
{
    m_aesClockState = aesClockState;
    emit aesClockStateChanged(m_aesClockState);
}

void Controller::clockState(const QString& state)
{
    // Only the exact text "Off" gives 0. Any other text, including an empty one, gives 1.
    setAesClockState(state == QLatin1String("Off") ? 0 : 1);
}

void Controller::setDeviceBusy(float deviceBusy)
{
    qDebug() << Q_FUNC_INFO << deviceBusy;
    m_deviceBusy = deviceBusy;
    emit deviceBusyChanged(m_deviceBusy);
}

void Controller::onCurrSceneName(const QString& name)
{
    m_sceneName = name;
    emit currSceneName(name);
}

void Controller::onCurrPresetName(const QString& name)
{
    m_presetName = name;
    emit currPresetName(name);
}

void Controller::onCurrSceneId(float id)
{
    // Every new scene id stores the id and then aims the scene name reader at the path for that
    // id.
    m_sceneId = id;
    emit currSceneId(id);
    if (!m_sceneNameReader) {
        m_sceneNameReader = new BaseController();
        QObject::connect(m_sceneNameReader, &BaseController::svStringValueChanged, this, &Controller::onCurrSceneName);
    }
    // With 'g', an id of 3 is written as "3" and 2.5 as "2.5".
    m_sceneNameReader->setSvPath(CURRENT_SCENE_NAME_SV_PATH.arg(double(id), 0, 'g'));
}

void Controller::onCurrPresetId(float id)
{
    setPresetId(id);
    if (!m_presetNameReader) {
        m_presetNameReader = new BaseController();
        QObject::connect(m_presetNameReader, &BaseController::svStringValueChanged, this,
                         &Controller::onCurrPresetName);
    }
    // The preset name path is built the same way, from the id written in 'g' format.
    m_presetNameReader->setSvPath(PRESET_SV_PATH_FORMAT.arg(double(id), 0, 'g'));
}

void Controller::onSceneChangeState(float state)
{
    m_sceneChange = state;
    emit sceneChangeState(state);
}

void Controller::onPresetChangeState(float state)
{
    m_presetChange = state;
    emit presetChangeState(state);
}

void Controller::setPresetId(float id)
{
    qDebug() << Q_FUNC_INFO << id;
    m_presetId = id;
    emit currPresetId(id);
}

void Controller::setEstSPLMeter(const QString& estSPLMeter)
{
    m_estSPLMeter = estSPLMeter;
    emit estSPLMeterChanged(m_estSPLMeter);
}

void Controller::setControlerSupport(bool controlerSupport)
{
    m_controlerSupport = controlerSupport;
    emit controlerSupportChanged(m_controlerSupport);
}
