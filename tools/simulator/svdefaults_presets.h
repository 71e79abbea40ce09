#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class DeviceSimulator;
class SvTable;

// The store, recall, export and import SVs of the 30 session presets.
void addPresetDefaults(SvTable& table);

// The processor's side of the session presets: 30 slots of 31 texts (the
// session, then scenes 1..30). A store or recall makes the slot current. An
// export fills the SessionPreset and ScenePreset_n texts with the slot's texts
// and then sets SessionPresetExport back to 0; an import takes those texts
// into the slot before the import SV reports the slot number.
class PresetExchange : public QObject
{
    Q_OBJECT
public:
    static constexpr int Slots = 30;
    static constexpr int Texts = 31;
    static constexpr int DefaultExportDelayMs = 300;

    explicit PresetExchange(DeviceSimulator* simulator, QObject* parent = nullptr);

    // The texts of slot 1..30; a text may hold double quotes, which the
    // protocol carries unescaped.
    QStringList texts(int slot) const { return m_slots.value(slot - 1); }
    void setTexts(int slot, const QStringList& texts);
    // Milliseconds until an export is ready; negative: never.
    void setExportDelay(int ms) { m_exportDelayMs = ms; }
    // Each export text (session and scenes) is answered this much late.
    void setTextReplyDelay(int ms);
    int imports() const { return m_imports; }

signals:
    void imported(int slot);

private:
    void onLine(const QString& line);
    void finishExport(int slot);

    DeviceSimulator* m_simulator;
    QVector<QStringList> m_slots;
    int m_exportDelayMs = DefaultExportDelayMs;
    int m_imports = 0;
};
