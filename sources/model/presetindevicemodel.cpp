/*
 * Presents the processor's 30 preset slots to QML and runs one transfer at a time, with the
 * current stage held in m_step. Slot names come from a shared SlotNameModel. This model
 * re-announces the rows that model reports and sets allPresetReceived from its completion, and
 * m_namesLimit reports an error if completion never comes. For an export, exportPresetToFS writes
 * the slot to the export SV and waits on m_exportTimer before fetching the session text;
 * fetchFirstScenePreset then fetches scenes 1 to 30 one by one through m_fetcher. For an import,
 * transferAll writes the session, scene and name texts, then the slot number, and waits for the
 * import SV to report that slot. m_replyLimit bounds each wait and ends it with an error.
 */
#include "model/presetindevicemodel.h"
#include "model/presetname.h"

#include "controller/processornumber.h"

#include "base/constants.h"
#include "base/persistency.h"
#include "controller/basecontroller.h"

#include <QDebug>

#include <algorithm>

namespace {
// Both values are in milliseconds, and setTimeLimits can change them.
constexpr int DefaultExportWaitMs = 5000;
constexpr int DefaultReplyLimitMs = 20000;
} // namespace

PresetInDeviceModel::PresetInDeviceModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_importBinding(std::make_unique<BaseController>())
    , m_exportBinding(std::make_unique<BaseController>())
{
    m_exportTimer.setSingleShot(true);
    m_exportTimer.setTimerType(Qt::PreciseTimer);
    m_exportTimer.setInterval(DefaultExportWaitMs);
    connect(&m_exportTimer, &QTimer::timeout, this, &PresetInDeviceModel::exportTimerExpire);
    // The two reply limits share one length, and setTimeLimits keeps them equal.
    for (QTimer* limit : { &m_replyLimit, &m_namesLimit }) {
        limit->setSingleShot(true);
        limit->setInterval(DefaultReplyLimitMs);
    }
    connect(&m_replyLimit, &QTimer::timeout, this, &PresetInDeviceModel::replyLimitExpired);
    connect(&m_namesLimit, &QTimer::timeout, this, &PresetInDeviceModel::namesLimitExpired);
    // The stored mode is cleared and then set to addpreset, which namesComplete or
    // namesLimitExpired clears again.
    setMode(QString());
    setMode(QStringLiteral("addpreset"));
    // Started at construction, so names that are not complete within the reply limit are reported
    // as an error.
    m_namesLimit.start();
    m_importBinding->setSvPath(IMPORT_PRESET_FS_TO_DEV);
    m_exportBinding->setSvPath(EXPORT_PRESET_DEV_TO_FS);
    // The export binding's float reports drive sessionPresetExport. The import binding is
    // connected only while an import waits (see transferAll).
    connect(m_exportBinding.get(), &BaseController::svFloatValueChanged, this,
            &PresetInDeviceModel::sessionPresetExport);
    connect(&m_fetcher, &TransferProfileDevToFS::profileCut, this, &PresetInDeviceModel::exportCut);
}

PresetInDeviceModel::~PresetInDeviceModel() = default;

QString PresetInDeviceModel::interruptedText() const
{
    // Only an import gets a slot-specific text. Every export stage, including AwaitingScenes,
    // gives the same generic text.
    switch (m_step) {
    case Step::Idle:
        return QString();
    case Step::Importing:
        // Every text and the name have been sent by then: only the
        // processor's confirmation is missing.
        return QStringLiteral("Session Preset Import into Profile %1 was sent; the processor's confirmation "
                              "was not received.")
            .arg(m_importSlot);
    default:
        return QStringLiteral("Session Preset Export was interrupted.");
    }
}

void PresetInDeviceModel::setStep(Step step)
{
    // The text is compared before and after, so the notify fires only on a visible change. Going
    // from FetchingSession to FetchingScene keeps the same text and emits nothing.
    const QString before = interruptedText();
    m_step = step;
    if (interruptedText() != before)
        emit interruptedTextChanged();
}

void PresetInDeviceModel::cancel()
{
    if (m_step == Step::Importing)
        endImport();
    else if (m_step != Step::Idle)
        endExport();
}

void PresetInDeviceModel::endImport()
{
    // Zeroing the slot makes sessionPresetImport ignore any late report.
    m_importSlot = 0;
    disconnect(m_importConnection);
    m_replyLimit.stop();
    setStep(Step::Idle);
}

int PresetInDeviceModel::rowCount(const QModelIndex& parent) const
{
    // There are always 30 rows; a slot whose name has not arrived shows as empty.
    return parent.isValid() ? 0 : Slots;
}

QVariant PresetInDeviceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= Slots || role != ModelPresetName)
        return QVariant();
    return nameAt(index.row());
}

QHash<int, QByteArray> PresetInDeviceModel::roleNames() const
{
    return { { ModelPresetName, "ModelPresetName" } };
}

QString PresetInDeviceModel::nameAt(int row) const
{
    // value() returns an empty string for rows past the end of the name list.
    return m_names ? m_names->names().value(row) : QString();
}

void PresetInDeviceModel::setSlotNames(SlotNameModel* names)
{
    if (names == m_names)
        return;
    // Drops every connection from the old name model to this one before switching.
    if (m_names)
        disconnect(m_names, nullptr, this, nullptr);
    m_names = names;
    if (m_names) {
        // Rows stay in slot order whatever order the names arrive in.
        connect(m_names, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& first, const QModelIndex& last) {
                    // The range is inclusive, and each row in it is re-announced separately.
                    for (int row = first.row(); row <= last.row(); ++row)
                        addPreset(row);
                });
        connect(m_names, &SlotNameModel::completeChanged, this, [this](bool complete) {
            if (complete)
                namesComplete();
            else
                setAllPresetReceived(false);
        });
        m_names->bind();
    }
    // All 30 rows change because their names now come from a different source.
    emit dataChanged(index(0), index(Slots - 1));
    emit slotNamesChanged();
    // The names may already be complete when bound, in which case no completeChanged arrives to
    // report it, so namesComplete is called here.
    if (m_names && m_names->complete())
        namesComplete();
}

void PresetInDeviceModel::addPreset(int row)
{
    if (row >= 0 && row < Slots)
        emit dataChanged(index(row), index(row));
}

void PresetInDeviceModel::namesComplete()
{
    m_namesLimit.stop();
    // The mode is cleared only while it is still addpreset, so an Export or Import mode set in the
    // meantime survives.
    if (mode() == QLatin1String("addpreset")) {
        setMode(QString());
        emit busy(false, QString());
    }
    setAllPresetReceived(true);
}

void PresetInDeviceModel::namesLimitExpired()
{
    // A limit that fires after the names have completed is ignored.
    if (m_names && m_names->complete())
        return;
    if (mode() == QLatin1String("addpreset"))
        setMode(QString());
    emit busy(false, QString());
    emit error(QStringLiteral("Not every profile name has come from the processor."));
}

void PresetInDeviceModel::setAllPresetReceived(bool allPresetReceived)
{
    // Emits even when the value is unchanged.
    m_allPresetReceived = allPresetReceived;
    emit allPresetReceivedChanged(m_allPresetReceived);
}

void PresetInDeviceModel::setTimeLimits(int exportWaitMs, int replyLimitMs)
{
    m_exportTimer.setInterval(exportWaitMs);
    m_replyLimit.setInterval(replyLimitMs);
    m_namesLimit.setInterval(replyLimitMs);
    // Restarting a running limit applies the new interval counted from now.
    if (m_namesLimit.isActive())
        m_namesLimit.start();
}

void PresetInDeviceModel::setMode(const QString& mode)
{
    // The mode is persisted under a shared key, so any instance writing that key overwrites it.
    Persistency().setValue(PRESET_IMPORT_EXPORT, mode);
}

QString PresetInDeviceModel::mode()
{
    return Persistency().value(PRESET_IMPORT_EXPORT, QString()).toString();
}

QString PresetInDeviceModel::unsendable(const QString& text)
{
    // The double quote is checked first, so text holding both a quote and a line break reports the
    // quote.
    if (text.contains(QLatin1Char('"')))
        return QStringLiteral("a double quote");
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return QStringLiteral("a line break");
    return QString();
}

void PresetInDeviceModel::writeOnce(const QString& path, const QString& value)
{
    BaseController writer;
    writer.setSVPathToSetData(path, value);
}

bool PresetInDeviceModel::rename(int id, const QString& name)
{
    const QString trimmed = name.trimmed();
    qDebug() << Q_FUNC_INFO << "id - " << id << " , name - " << trimmed;
    // A slot out of range, a blank name or an unchanged name writes nothing and returns true.
    // rename(3, "  Live ") with slot 3 already named "Live" sends nothing.
    if (id < 1 || id > Slots || trimmed.isEmpty() || trimmed == nameAt(id - 1))
        return true;
    const QString reason = unsendable(trimmed);
    // Any other control character, such as a tab, is refused as well; an empty reason then selects
    // the words "a control character".
    if (!reason.isEmpty() || std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.category() == QChar::Other_Control; })) {
        emit error(QStringLiteral("The name %1 cannot be sent to the processor: it holds %2.")
                       .arg(quotedName(trimmed), reason.isEmpty() ? QStringLiteral("a control character") : reason));
        return false;
    }
    writeOnce(PRESET_SV_PATH_FORMAT.arg(id), trimmed);
    return true;
}

void PresetInDeviceModel::store(int id, const QString& name)
{
    // A name refused is told, and nothing is stored under the old one.
    if (rename(id, name))
        writeOnce(STORE_PRESET_SV_PATH, QString::number(id));
}

void PresetInDeviceModel::recall(int id)
{
    // The id is written as given, with no range check.
    writeOnce(RECALL_PRESET_SV_PATH, QString::number(id));
}

void PresetInDeviceModel::exportPresetToFS(int id)
{
    qDebug() << Q_FUNC_INFO << id;
    if (id < 1 || id > Slots)
        return;
    // Order of steps: set the mode, start the wait, connect the fetcher (UniqueConnection stops
    // repeated exports from connecting twice), cancel any running fetch, record the slot and the
    // step, start the reply limit, and send the SET last.
    setMode(QStringLiteral("Export"));
    m_exportTimer.start();
    connect(&m_fetcher, &TransferProfileDevToFS::profileData, this, &PresetInDeviceModel::transferProfileData,
            Qt::UniqueConnection);
    m_fetcher.cancel();
    m_exportSlot = id;
    // m_exportRequested keeps the requested slot for messages, while m_exportSlot is overwritten
    // by the processor's reports.
    m_exportRequested = id;
    setStep(Step::WaitingExport);
    m_replyLimit.start();
    m_exportBinding->executeCommand(SET, QString::number(id));
}

void PresetInDeviceModel::sessionPresetExport(float id)
{
    // A repeat of the current value is ignored.
    if (id == float(m_exportSlot))
        return;
    m_exportSlot = processorInt(id, -1);
    // A report of 0 starts the session fetch only if the wait has already ended and the export is
    // still waiting; otherwise exportTimerExpire starts it.
    if (m_exportSlot == 0 && !m_exportTimer.isActive() && m_step == Step::WaitingExport)
        fetch(TRANSFER_PRESET_FS_DEV, Step::FetchingSession);
}

void PresetInDeviceModel::exportTimerExpire()
{
    if (m_step != Step::WaitingExport)
        return;
    // If the SV is already back at 0, the fetch starts now. Any other value emits
    // profileCouldnNotTransfer, and the step stays WaitingExport until the reply limit ends it
    // with an error.
    if (m_exportSlot == 0)
        fetch(TRANSFER_PRESET_FS_DEV, Step::FetchingSession);
    else
        emit profileCouldnNotTransfer();
}

void PresetInDeviceModel::fetch(const QString& path, Step step)
{
    // The step is set before the request so that its reply is routed by transferProfileData.
    setStep(step);
    m_replyLimit.start();
    m_fetcher.getProfile(path);
}

void PresetInDeviceModel::fetchFirstScenePreset()
{
    setMode(QStringLiteral("ExportScene"));
    connect(&m_fetcher, &TransferProfileDevToFS::profileData, this, &PresetInDeviceModel::transferProfileData,
            Qt::UniqueConnection);
    requestScene(1);
}

void PresetInDeviceModel::requestScene(int n)
{
    m_sceneIndex = n;
    // Scene n's path is the shared prefix, then n, then a trailing \$.
    fetch(REST_30_SCENE_PRESET_TO_EXPORT_IMPORT + QString::number(n) + QStringLiteral("\\$"), Step::FetchingScene);
}

void PresetInDeviceModel::transferProfileData(const QString& text)
{
    // The model's own step, not the stored mode, which any instance may write.
    if (m_step == Step::FetchingSession) {
        // While in AwaitingScenes no reply limit runs; the export continues only when
        // fetchFirstScenePreset is called.
        setStep(Step::AwaitingScenes);
        m_replyLimit.stop();
        emit presetAvailable(text);
    } else if (m_step == Step::FetchingScene) {
        // The scene number is captured before requestScene advances it. The next request goes out
        // before the current text is emitted, and after scene 30 the model is already Idle when
        // the last text is emitted.
        const int scene = m_sceneIndex;
        if (scene < 30)
            requestScene(scene + 1);
        else
            endExport();
        emit sceneConfigData(text, scene);
    }
}

// Nothing cut is handed on: the export ends with a message naming the slot.
void PresetInDeviceModel::exportCut()
{
    // A cut reported outside a fetch is ignored.
    if (m_step != Step::FetchingSession && m_step != Step::FetchingScene)
        return;
    const QString which = m_step == Step::FetchingSession ? QStringLiteral("session text")
                                                          : QStringLiteral("scene %1").arg(m_sceneIndex);
    // Converts the 1-based requested slot to its row to find the name.
    const QString name = nameAt(m_exportRequested - 1).trimmed();
    endExport();
    const QString slot = name.isEmpty() ? QString::number(m_exportRequested)
                                        : QStringLiteral("%1 %2").arg(m_exportRequested).arg(quotedName(name));
    emit error(QStringLiteral("Profile %1 cannot be exported: its %2 holds a double quote.").arg(slot, which));
}

void PresetInDeviceModel::endExport()
{
    // Disconnecting the fetcher stops any late text from reaching transferProfileData.
    disconnect(&m_fetcher, &TransferProfileDevToFS::profileData, this, &PresetInDeviceModel::transferProfileData);
    m_fetcher.cancel();
    m_exportTimer.stop();
    m_replyLimit.stop();
    setStep(Step::Idle);
}

void PresetInDeviceModel::transferAll(int id, const QString& presetName, const QStringList& presetConfig)
{
    qDebug() << Q_FUNC_INFO << id << presetName << presetConfig.size();
    if (id < 1 || id > Slots)
        return;
    // The protocol cannot carry these: refuse the whole preset before sending any of it.
    for (int k = 0; k < presetConfig.size(); ++k) {
        // k is the text's position: 0 is the session and 1 to 30 are scenes, in the same order
        // they are written below.
        const QString reason = unsendable(presetConfig.at(k));
        if (!reason.isEmpty()) {
            emit error(QStringLiteral("Profile %1 cannot be imported: its file \"%2\" holds %3.")
                           .arg(quotedName(presetName.trimmed()), QString::number(k), reason));
            return;
        }
    }
    const QString nameReason = unsendable(presetName);
    if (!nameReason.isEmpty()) {
        emit error(QStringLiteral("Profile %1 cannot be imported: its name holds %2.").arg(quotedName(presetName), nameReason));
        return;
    }
    setMode(QStringLiteral("Import"));
    if (!presetConfig.isEmpty())
        writeOnce(TRANSFER_PRESET_FS_DEV, presetConfig.first());
    // Text k goes to scene k's path, without the trailing \$ that the fetch path carries.
    for (int k = 1; k < presetConfig.size(); ++k)
        writeOnce(REST_30_SCENE_PRESET_TO_EXPORT_IMPORT + QString::number(k), presetConfig.at(k));
    rename(id, presetName);
    // A connection left over from an earlier import is dropped before the new one is made.
    disconnect(m_importConnection);
    m_importSlot = id;
    setStep(Step::Importing);
    m_replyLimit.start();
    // Connected after the request: only the processor's report confirms, not
    // the binding redrawing the slot number it already holds.
    m_importBinding->executeCommand(SET, QString::number(id));
    m_importConnection = connect(m_importBinding.get(), &BaseController::svFloatValueChanged, this,
                                 &PresetInDeviceModel::sessionPresetImport);
}

void PresetInDeviceModel::sessionPresetImport(float id)
{
    // Ignored when no import is waiting or when a different slot is reported.
    if (m_importSlot == 0 || id != float(m_importSlot))
        return;
    endImport();
    emit profileTransferedToDevFinished();
}

void PresetInDeviceModel::replyLimitExpired()
{
    // The step and the slot are copied first because endImport and endExport reset them.
    // AwaitingScenes and Idle are not handled here.
    const Step step = m_step;
    if (step == Step::Importing) {
        const int slot = m_importSlot;
        endImport();
        emit error(QStringLiteral("The processor did not confirm the import into slot %1.").arg(slot));
    } else if (step == Step::WaitingExport || step == Step::FetchingSession || step == Step::FetchingScene) {
        endExport();
        emit error(QStringLiteral("The processor did not send profile %1.").arg(m_exportRequested));
    }
}
