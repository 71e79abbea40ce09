/*
 * Defines the scene slot SVs and a neutral mix matrix: each mono, biamp and sub strip gets 24
 * input mix levels and an EQ bypass, the talent strip gets two outputs of 24 gains all off, and
 * each user EQ channel gets a bypass.
 */
#include "svdefaults_scene.h"

#include "svtable.h"

#include <QString>

// Strip n mixes input n at 0 dB, every other input is off (-120 dB). Scene
// slots 1..3 carry names, the others are empty. No EQ is bypassed.
void addSceneDefaults(SvTable& table)
{
    const QString config = QStringLiteral(R"(\\this\Config\)");
    const QString scenes = QStringLiteral(R"(\\this\Config\ScenePresets\SV\)");
    for (int s = 1; s <= 30; ++s)
        table.defineString(scenes + QStringLiteral("ScenePreset_%1").arg(s),
                           s <= 3 ? QStringLiteral("Scene %1").arg(s) : QString());
    table.defineNumber(scenes + QStringLiteral("RecallScenePreset"), 0, 0, 30);
    table.defineNumber(scenes + QStringLiteral("StoreScenePreset"), 0, 0, 30);

    auto strip = [&](const QString& block, int number) {
        for (int m = 1; m <= 24; ++m)
            table.defineNumber(config + block + QStringLiteral(R"(\SV\Input_%1_MixLevel)").arg(m),
                               m == number ? 0 : -120, -120, 0, 0.1);
        table.defineNumber(config + block + QStringLiteral(R"(\SV\ChannelBypassEQ)"), 0, 0, 1);
    };
    for (int n = 1; n <= 24; ++n)
        strip(QStringLiteral("Mono_Strip_%1").arg(n), n);
    for (int n = 1; n <= 12; ++n)
        strip(QStringLiteral("Biamp_Strip_%1").arg(n), n);
    for (int n = 1; n <= 4; ++n)
        strip(QStringLiteral("Sub_Strip_%1").arg(n), n);
    // No input reaches either talent output by default.
    for (int out = 1; out <= 2; ++out) {
        for (int m = 1; m <= 24; ++m)
            table.defineNumber(config + QStringLiteral(R"(TalentStrip_23_24\SV\Output_%1_Input_%2_MixerGain)").arg(out).arg(m),
                               -120, -120, 0, 0.1);
    }
    for (int n = 1; n <= 24; ++n)
        table.defineNumber(config + QStringLiteral(R"(UserEQ\SV\Channel_%1_UserEQBypass)").arg(n), 0, 0, 1);
}
