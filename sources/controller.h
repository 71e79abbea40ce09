#pragma once

#include "base/constants.h"
#include "base/singleton.h"
#include "clipboard.h"
#include "controller/devicebackup.h"
#include "fwupdate/fwupdateuploader.h"
#include "model/scenemove.h"
#include "model/slotnamemodel.h"
#include "operationreports.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

class BaseController;
class LED;
class SVDetail;

// The connection state and the processor-wide values every page needs (QML ctrl).
class Controller : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)
    Q_PROPERTY(QString fwVersion READ fwVersion WRITE setFwVersion NOTIFY fwVersionChanged)
    Q_PROPERTY(bool controlerSupport READ controlerSupport WRITE setControlerSupport NOTIFY controlerSupportChanged)
    Q_PROPERTY(QString nodeAddress READ nodeAddress WRITE setNodeAddress NOTIFY nodeAddressChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString masterPassword READ masterPassword WRITE setMasterPassword NOTIFY masterPasswordChanged)
    Q_PROPERTY(float reconfigInProgress READ reconfigInProgress WRITE setReconfigInProgress NOTIFY reconfigInProgressChanged)
    Q_PROPERTY(float deviceBusy READ deviceBusy WRITE setDeviceBusy NOTIFY deviceBusyChanged)
    Q_PROPERTY(float sceneId READ sceneId NOTIFY currSceneId)
    Q_PROPERTY(float presetId READ presetId NOTIFY currPresetId)
    Q_PROPERTY(QString sceneName READ sceneName NOTIFY currSceneName)
    Q_PROPERTY(QString presetName READ presetName NOTIFY currPresetName)
    Q_PROPERTY(float sceneChange READ sceneChange NOTIFY sceneChangeState)
    Q_PROPERTY(float presetChange READ presetChange NOTIFY presetChangeState)
    Q_PROPERTY(int config READ config WRITE setConfig NOTIFY configChanged)
    Q_PROPERTY(int aesClockState READ aesClockState WRITE setAesClockState NOTIFY aesClockStateChanged)
    Q_PROPERTY(QString estSPLMeter READ estSPLMeter WRITE setEstSPLMeter NOTIFY estSPLMeterChanged)
public:
    static Controller* instance();

    QString deviceName() const { return m_deviceName; }
    QString fwVersion() const { return m_fwVersion; }
    bool controlerSupport() const { return m_controlerSupport; }
    QString nodeAddress() const { return m_nodeAddress; }
    QString password() const { return m_password; }
    QString masterPassword() const { return m_masterPassword; }
    float reconfigInProgress() const { return m_reconfigInProgress; }
    float deviceBusy() const { return m_deviceBusy; }
    float sceneId() const { return m_sceneId; }
    float presetId() const;
    QString sceneName() const { return m_sceneName; }
    QString presetName() const { return m_presetName; }
    // Whether the current scene or preset has unsaved changes; -1 while unknown.
    float sceneChange() const { return m_sceneChange; }
    float presetChange() const { return m_presetChange; }
    int config() const { return m_config; }
    int aesClockState() const { return m_aesClockState; }
    QString estSPLMeter() const { return m_estSPLMeter; }

    ClipBoard* clipboard() { return &m_clipboard; }
    DeviceBackup* deviceBackup() { return &m_deviceBackup; }
    // The processor firmware load; it outlives the Settings page that starts it.
    FwUpdateUploader* firmwareLoader() { return &m_firmwareLoader; }
    // The ends of the long operations and what a lost session interrupted.
    OperationReports* reports() { return &m_reports; }
    // The names of the 30 scenes and of the 30 presets, and the scene move,
    // shared by the pages.
    SlotNameModel* sceneNames() { return &m_sceneNames; }
    SlotNameModel* presetNames() { return &m_presetNames; }
    SceneMove* sceneMove() { return &m_sceneMove; }

    Q_INVOKABLE bool isAuthenticated() const;
    Q_INVOKABLE void connect(const QString& className, const QString& ip, const QString& swVersion);
    Q_INVOKABLE void connectManually(const QString& ip);
    Q_INVOKABLE void disconnect();
    Q_INVOKABLE void readDeviceDetails();
    Q_INVOKABLE void getSoftwareVersion();
    Q_INVOKABLE void readGlobalSVs();
    // Whether the processor has a master password ("0" means none).
    Q_INVOKABLE bool hasMasterPassword() const;
    // Constant-time comparison with the master password read from the processor;
    // false while none has been read.
    Q_INVOKABLE bool checkMasterPassword(const QString& typed) const;
    // An operation owner runs for the person (a preset export or import):
    // named by interruptedText in the notice of the session's loss if the
    // session ends first, and told as its end if the owner goes first. An
    // empty text ends it.
    Q_INVOKABLE void setRunning(QObject* owner, const QString& interruptedText);

    // Clears the session's values and emits sessionEnded().
    void clearPreviousHistory();
    void deleteInstances();
    // Scene and preset names and change states back to unknown.
    void clearSceneAndPreset();
    void resetInstansesBasedOnConfig();
    void fecthSceneAndPreset();
    bool checkIfFWSupportController(const QString& version);
    void setPresetId(float id);
    // Number of live readers (for tests and diagnostics).
    int readerCount() const;

signals:
    void configChanged(int config);
    void passwordChanged(const QString& password);
    void masterPasswordChanged(const QString& masterPassword);
    void deviceNameChanged(const QString& deviceName);
    void fwVersionChanged(const QString& fwVersion);
    void nodeAddressChanged(const QString& node);
    void reconfigInProgressChanged(bool reconfigInProgress);
    void aesClockStateChanged(int aesClockState);
    void deviceBusyChanged(float deviceBusy);
    void estSPLMeterChanged(const QString& estSPLMeter);
    void currSceneName(const QString& name);
    void currPresetName(const QString& name);
    void currSceneId(float id);
    void currPresetId(float id);
    void sceneChangeState(float state);
    void presetChangeState(float state);
    void controlerSupportChanged(bool controlerSupport);
    // The end of a processor session: every value read from the processor has
    // been cleared. Every subsystem that holds session state follows it.
    void sessionEnded();

public slots:
    void setConfig(int config);
    void setPassword(const QString& password);
    void setMasterPassword(const QString& masterPassword);
    void setDeviceName(const QString& deviceName);
    void setFwVersion(const QString& fwVersion);
    void setNodeAddress(const QString& node);
    void setReconfigInProgress(float reconfigInProgress);
    void setAesClockState(int aesClockState);
    void clockState(const QString& state);
    void setDeviceBusy(float deviceBusy);
    void onCurrSceneName(const QString& name);
    void onCurrPresetName(const QString& name);
    void onCurrSceneId(float id);
    void onCurrPresetId(float id);
    void onSceneChangeState(float state);
    void onPresetChangeState(float state);
    void setEstSPLMeter(const QString& estSPLMeter);
    void setControlerSupport(bool controlerSupport);

private:
    friend class Singleton<Controller>;
    Controller();
    ~Controller() override;

    // The readers of the session's values, for counting and for the exit.
    QList<QObject*> readers() const;

    template<typename Reader>
    static void dropReader(Reader*& reader);

    int m_config = -1;
    ClipBoard m_clipboard;
    SVDetail* m_deviceNameReader = nullptr;      // 1
    SVDetail* m_fwVersionReader = nullptr;       // 2
    SVDetail* m_nodeAddressReader = nullptr;     // 3
    SVDetail* m_masterPasswordReader = nullptr;  // 4
    SVDetail* m_passwordReader = nullptr;        // 5
    BaseController* m_reconfigReader = nullptr;  // 6
    LED* m_clockReader = nullptr;                // 7
    LED* m_splReader = nullptr;                  // 8
    BaseController* m_busyReader = nullptr;      // 9
    BaseController* m_sceneChangedReader = nullptr;   // 10
    BaseController* m_presetChangedReader = nullptr;  // 11
    BaseController* m_presetIdReader = nullptr;  // 12
    BaseController* m_sceneIdReader = nullptr;   // 13
    BaseController* m_presetNameReader = nullptr; // 14
    BaseController* m_sceneNameReader = nullptr; // 15
    DeviceBackup m_deviceBackup;
    FwUpdateUploader m_firmwareLoader;
    OperationReports m_reports;
    QList<QPair<QObject*, QString>> m_running;
    // From the end of a session to sessionEnded's last slot: what fails then
    // is the notice's.
    bool m_endingSession = false;
    SlotNameModel m_sceneNames{CURRENT_SCENE_NAME_SV_PATH};
    SlotNameModel m_presetNames{PRESET_SV_PATH_FORMAT};
    SceneMove m_sceneMove;
    QString m_password;
    QString m_masterPassword;
    QString m_deviceName;
    QString m_fwVersion;
    QString m_nodeAddress;
    float m_reconfigInProgress = 0;
    int m_aesClockState = -1;
    float m_deviceBusy = 0;
    QString m_estSPLMeter;
    float m_sceneId = -1;
    float m_presetId = -1;
    QString m_sceneName;
    QString m_presetName;
    float m_sceneChange = -1;
    float m_presetChange = -1;
    bool m_controlerSupport = true;
};
