/*
 * Adds the defaults for the lamp, scene, scene-move, bass-manager and talent-strip controls, all
 * keyed through key(). Scene names and the recall number are defined only when absent, so values
 * set earlier survive.
 */
#include "svdefaults_controls.h"

#include "base/constants.h"
#include "svtable.h"

namespace {

// Entries are stored under the parsed key, not under the path as written.
QString key(const QString& path)
{
    return SvPath::parse(path).key;
}

} // namespace

// Lamps start "Enabled"; scene n is named "Scene n"; a move is idle (0).
void addControlsDefaults(SvTable& table)
{
    // Covers both the input and the output lamp of each of the 24 channels.
    for (int n = 1; n <= 24; ++n) {
        table.defineString(key(INPUT_CHANNEL_SIGNAL_SV_PATH_FORMAT.arg(n)), QStringLiteral("Enabled"));
        table.defineString(key(OUTPUT_CHANNEL_SIGNAL_SV_PATH_FORMAT.arg(n)), QStringLiteral("Enabled"));
    }
    for (int n = 1; n <= 30; ++n) {
        const QString path = QStringLiteral(R"(\this\Config\ScenePresets\SV\ScenePreset_%1)").arg(n);
        // An existing name is kept; only missing scenes get "Scene n".
        if (!table.contains(key(path)))
            table.defineString(key(path), QStringLiteral("Scene %1").arg(n));
    }
    const QString presets = QStringLiteral(R"(\this\Config\ScenePresets\SV\)");
    const QString moves = QStringLiteral(R"(\this\Node\Presets\SV\)");
    const QString bass = QStringLiteral(R"(\this\Config\BassManager\SV\)");
    const QString talent = QStringLiteral(R"(\this\Config\TalentStrip_23_24\SV\)");
    if (!table.contains(key(presets + QStringLiteral("RecallScenePreset"))))
        table.defineNumber(key(presets + QStringLiteral("RecallScenePreset")), 1, 1, 30);
    table.defineNumber(key(moves + QStringLiteral("MoveSceneSource")), 1, 1, 30);
    table.defineNumber(key(moves + QStringLiteral("MoveSceneDestination")), 1, 1, 30);
    table.defineNumber(key(moves + QStringLiteral("MoveScene")), 0, 0, 1);
    table.defineNumber(key(bass + QStringLiteral("SetMasterGainToCalibratedLevel")), 0, 0, 1);
    table.defineNumber(key(bass + QStringLiteral("TargetSPL")), 85, 60, 100, 0.1);
    table.defineNumber(key(bass + QStringLiteral("MasterDimGain")), -20, -120, 0, 0.1);
    // Two talent outputs with six numbers each, twelve in all.
    for (int o = 1; o <= 2; ++o) {
        const QString out = talent + QStringLiteral("Output_%1_").arg(o);
        table.defineNumber(key(out + QStringLiteral("Input_24_MixerGain")), -120, -120, 10, 0.1);
        table.defineNumber(key(out + QStringLiteral("LowShelf_Gain")), 0, -12, 12, 0.01);
        table.defineNumber(key(out + QStringLiteral("Mid_Gain")), 0, -12, 12, 0.01);
        table.defineNumber(key(out + QStringLiteral("HighShelf_Gain")), 0, -12, 12, 0.01);
        table.defineNumber(key(out + QStringLiteral("Mid_Frequency")), 1000, 20, 22000, 0.01);
        table.defineNumber(key(out + QStringLiteral("InLevelGain")), 0, -120, 0, 0.1);
    }
}
