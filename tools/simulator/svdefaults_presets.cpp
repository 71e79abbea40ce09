/*
 * Defines the preset SVs and plays the processor's part in preset handling: PresetExchange watches
 * each line the simulator receives and answers set commands on the store, recall, export and
 * import SVs by updating other SVs through the simulator, either at once or from a single-shot
 * timer.
 */
#include "svdefaults_presets.h"

#include "base/constants.h"
#include "devicesimulator.h"
#include "svpath.h"
#include "svtable.h"

#include <QRegularExpression>
#include <QTimer>

namespace {

// The aspect suffix is dropped and the backslashes are normalised, so the result matches table
// keys.
QString key(const QString& path)
{
    return SvPath::parse(path).key;
}

QString sceneKey(int n)
{
    return key(REST_30_SCENE_PRESET_TO_EXPORT_IMPORT + QString::number(n));
}

} // namespace

void addPresetDefaults(SvTable& table)
{
    for (const QString& path : { STORE_PRESET_SV_PATH, RECALL_PRESET_SV_PATH, EXPORT_PRESET_DEV_TO_FS,
                                 IMPORT_PRESET_FS_TO_DEV })
        table.defineNumber(key(path), 0, 0, 30);
    table.defineString(key(TRANSFER_PRESET_FS_DEV), QString());
    for (int n = 1; n <= 30; ++n)
        table.defineString(sceneKey(n), QString());
}

PresetExchange::PresetExchange(DeviceSimulator* simulator, QObject* parent)
    : QObject(parent)
    , m_simulator(simulator)
{
    // Texts in the processor's own form: one line, no quotes, some not ASCII.
    for (int slot = 1; slot <= Slots; ++slot) {
        QStringList texts;
        // Slot 1 gives "session;slot=1;master=-1;layout=3"; slot 12 gives master=-0, since 12 % 12
        // is 0.
        texts << QStringLiteral("session;slot=%1;master=-%2;layout=3").arg(slot).arg(slot % 12);
        for (int n = 1; n <= 30; ++n)
            texts << QStringLiteral("scene;slot=%1;scene=%2;mix=%3;label=Bühne %2").arg(slot).arg(n).arg(-(n % 7) * 3);
        m_slots.append(texts);
    }
    connect(simulator, &DeviceSimulator::lineReceived, this, &PresetExchange::onLine);
}

void PresetExchange::setTextReplyDelay(int ms)
{
    m_simulator->setGetReplyDelay(TRANSFER_PRESET_FS_DEV, ms);
    for (int n = 1; n <= 30; ++n)
        m_simulator->setGetReplyDelay(REST_30_SCENE_PRESET_TO_EXPORT_IMPORT + QString::number(n), ms);
}

void PresetExchange::setTexts(int slot, const QStringList& texts)
{
    if (slot >= 1 && slot <= Slots)
        m_slots[slot - 1] = texts;
}

// Seen before the simulator stores the value and echoes it.
void PresetExchange::onLine(const QString& line)
{
    // Only a set with a quoted path and a quoted unsigned integer matches; gets and other values
    // pass untouched.
    static const QRegularExpression set(QStringLiteral(R"re(^set "([^"]*)" "(\d+)"$)re"));
    const QRegularExpressionMatch match = set.match(line.trimmed());
    if (!match.hasMatch())
        return;
    const QString path = SvPath::parse(match.captured(1)).key;
    const int slot = match.captured(2).toInt();
    if (slot < 1 || slot > Slots)
        return;
    const QString current = QStringLiteral(R"(\\this\Node\Presets\SV\CurrentSessionPreset)");
    if (path == key(STORE_PRESET_SV_PATH) || path == key(RECALL_PRESET_SV_PATH)) {
        QTimer::singleShot(100, this, [this, current, slot] { m_simulator->setValue(current, QString::number(slot)); });
    } else if (path == key(EXPORT_PRESET_DEV_TO_FS)) {
        // With a negative delay no timer starts, so the export never completes and its SV keeps
        // the slot number.
        if (m_exportDelayMs >= 0)
            QTimer::singleShot(m_exportDelayMs, this, [this, slot] { finishExport(slot); });
    } else if (path == key(IMPORT_PRESET_FS_TO_DEV)) {
        QStringList texts;
        // Reads the texts already in the table, because the import set itself is not stored yet
        // when this runs.
        texts << m_simulator->svTable().text(key(TRANSFER_PRESET_FS_DEV));
        for (int n = 1; n <= 30; ++n)
            texts << m_simulator->svTable().text(sceneKey(n));
        m_slots[slot - 1] = texts;
        ++m_imports;
        emit imported(slot);
    }
}

void PresetExchange::finishExport(int slot)
{
    const QStringList& texts = m_slots.at(slot - 1);
    // value() yields an empty text for a missing index, so a slot given fewer than 31 texts clears
    // the rest.
    m_simulator->setValue(key(TRANSFER_PRESET_FS_DEV), texts.value(0));
    for (int n = 1; n <= 30; ++n)
        m_simulator->setValue(sceneKey(n), texts.value(n));
    // The reset comes last, so a client that sees 0 finds every text already written.
    m_simulator->setValue(key(EXPORT_PRESET_DEV_TO_FS), QStringLiteral("0"));
}
