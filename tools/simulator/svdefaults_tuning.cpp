/*
 * Defines the tuning SVs: a lambda writes five numeric SVs per strip for 24 mono, 12 biamp and 4
 * sub strips, followed by the per-channel user EQ flatten and restore switches, the signal
 * generator's two enumerations and two numbers, and the SPL calibration.
 */
#include "svdefaults_tuning.h"

#include "svtable.h"

#include <QString>
#include <QStringList>

// Every strip starts neutral: no delay, 0 dB, normal polarity, limiter at
// 0 dBFS, muted for the generator. The generator is off.
void addTuningDefaults(SvTable& table)
{
    const QString config = QStringLiteral(R"(\\this\Config\)");
    auto strip = [&](const QString& block, int count) {
        for (int n = 1; n <= count; ++n) {
            const QString sv = config + block.arg(n) + QStringLiteral(R"(\SV\)");
            // Through SvTable::set, a text ending in "ms" is divided by 1000 before clamping to
            // 0..170, so "12ms" stores 0.012.
            table.defineNumber(sv + QStringLiteral("RoomDelayTime"), 0, 0, 170, 0.1);
            table.defineNumber(sv + QStringLiteral("SpeakerLevelGain"), 0, -120, 0, 0.1);
            table.defineNumber(sv + QStringLiteral("SpeakerLevelPolarity"), 0, 0, 1);
            table.defineNumber(sv + QStringLiteral("LimiterThreshold"), 0, -60, 0, 0.1);
            table.defineNumber(sv + QStringLiteral("SpeakerLevelMute"), 1, 0, 1);
        }
    };
    strip(QStringLiteral("Mono_Strip_%1"), 24);
    strip(QStringLiteral("Biamp_Strip_%1"), 12);
    strip(QStringLiteral("Sub_Strip_%1"), 4);

    for (int n = 1; n <= 24; ++n) {
        table.defineNumber(config + QStringLiteral(R"(UserEQ\SV\Channel_%1_Flatten)").arg(n), 0, 0, 1);
        table.defineNumber(config + QStringLiteral(R"(UserEQ\SV\Channel_%1_Restore)").arg(n), 0, 0, 1);
    }

    const QString generator = config + QStringLiteral(R"(SignalGenerator\SV\)");
    // Index 0 selects "Off"; as an enumeration it takes a name or an index, clamped to 0..2.
    table.defineEnumeration(generator + QStringLiteral("SignalGeneratorEnable"),
                            {QStringLiteral("Off"), QStringLiteral("Sine"), QStringLiteral("Noise")}, 0);
    table.defineEnumeration(generator + QStringLiteral("NoiseType"),
                            {QStringLiteral("Pink"), QStringLiteral("White")}, 0);
    // Starts at -20 within -60..0 and is bumped in 0.1 steps.
    table.defineNumber(generator + QStringLiteral("Gain"), -20, -60, 0, 0.1);
    table.defineNumber(generator + QStringLiteral("SineFrequency"), 1000, 20, 20000, 1);
    table.defineNumber(config + QStringLiteral(R"(BassManager\SV\UserEstSPLCalibration)"), 0, -20, 20, 0.1);
}
