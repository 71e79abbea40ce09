#pragma once

#include "controller/transferprofiledevtofs.h"
#include "model/slotnamemodel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class BaseController;

// The processor's 30 session-preset slots (QML DevicePresetModel): one row per
// slot in slot order, named from the shared preset names; store, recall and
// rename a slot; export a slot's session and 30 scene texts, and import 31
// texts into a slot over the PresetImportExport SVs.
class PresetInDeviceModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool allPresetReceived READ allPresetReceived WRITE setAllPresetReceived NOTIFY allPresetReceivedChanged)
    Q_PROPERTY(SlotNameModel* slotNames READ slotNames WRITE setSlotNames NOTIFY slotNamesChanged)
    // What the session's loss would interrupt now, as its notice names it
    // ("Session Preset Export was interrupted."; an import waiting for its
    // confirmation says what was sent); empty while nothing runs.
    Q_PROPERTY(QString interruptedText READ interruptedText NOTIFY interruptedTextChanged)
public:
    static constexpr int Slots = 30;
    enum Roles { ModelPresetName = Qt::UserRole + 1 };

    explicit PresetInDeviceModel(QObject* parent = nullptr);
    ~PresetInDeviceModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool allPresetReceived() const { return m_allPresetReceived; }
    SlotNameModel* slotNames() const { return m_names; }
    QString interruptedText() const;
    // The shared preset names (context property presetNameModel); binds them.
    void setSlotNames(SlotNameModel* names);

    // A name that cannot be sent is told (error) and stores nothing.
    Q_INVOKABLE void store(int id, const QString& name);
    Q_INVOKABLE void recall(int id);
    // False when the name cannot be sent (told through error).
    Q_INVOKABLE bool rename(int id, const QString& name);
    Q_INVOKABLE void exportPresetToFS(int id);
    Q_INVOKABLE void fetchFirstScenePreset();
    Q_INVOKABLE void transferAll(int id, const QString& presetName, const QStringList& presetConfig);

    // How long an export waits before its first fetch, and how long any reply
    // (the names, an export, a fetched text, an import) may take.
    void setTimeLimits(int exportWaitMs, int replyLimitMs);
    int exportWaitMs() const { return m_exportTimer.interval(); }
    int replyLimitMs() const { return m_replyLimit.interval(); }

    // Why a text cannot travel in a request (a double quote, CR or LF), or empty.
    static QString unsendable(const QString& text);

signals:
    void presetAvailable(const QString& presetData);
    void sceneConfigData(const QString& sceneConfig, int sceneId);
    void busy(bool state, const QString& msg);
    void profileCouldnNotTransfer();
    void profileTransferedToDevFinished();
    void allPresetReceivedChanged(bool allPresetReceived);
    // A refused request or a reply that never came, as the user reads it.
    void error(const QString& message);
    void slotNamesChanged();
    void interruptedTextChanged();

public slots:
    // Ends the running export or the wait for an import's confirmation,
    // without a word (the page tells why, or the session has ended).
    void cancel();
    void addPreset(int row);
    void sessionPresetExport(float id);
    void sessionPresetImport(float id);
    void transferProfileData(const QString& text);
    void exportTimerExpire();
    void setAllPresetReceived(bool allPresetReceived);

private:
    enum class Step { Idle, WaitingExport, FetchingSession, AwaitingScenes, FetchingScene, Importing };

    static void setMode(const QString& mode);
    static QString mode();
    static void writeOnce(const QString& path, const QString& value);
    QString nameAt(int row) const;
    void namesComplete();
    void fetch(const QString& path, Step step);
    void requestScene(int n);
    void endExport();
    void exportCut();
    void replyLimitExpired();
    void namesLimitExpired();
    void endImport();
    // Every change of step goes here: interruptedText follows it.
    void setStep(Step step);

    QPointer<SlotNameModel> m_names;
    std::unique_ptr<BaseController> m_importBinding;
    std::unique_ptr<BaseController> m_exportBinding;
    TransferProfileDevToFS m_fetcher;
    QTimer m_exportTimer;
    QTimer m_replyLimit;
    QTimer m_namesLimit;
    QMetaObject::Connection m_importConnection;
    Step m_step = Step::Idle;
    int m_exportSlot = 0;
    int m_exportRequested = 0;
    int m_importSlot = 0;
    int m_sceneIndex = 0;
    bool m_allPresetReceived = false;
};
