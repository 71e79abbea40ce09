/*
 * Defines the user and room EQ band SVs: addBands writes five numeric SVs per band under a block
 * prefix, and addEqDefaults calls it for 24 user EQ channels of 8 bands and for the room EQ of
 * every mono, biamp and sub strip with 12 bands.
 */
#include "svdefaults_eq.h"

#include "svtable.h"

#include <QString>

#include <cmath>

namespace {

// Five SVs per band, within the processor's limits. Bands start flat (gain
// 0 dB, Q 1, peaking) at frequencies spread over the audio range.
void addBands(SvTable& table, const QString& block, int bands)
{
    for (int b = 1; b <= bands; ++b) {
        const QString band = block + QStringLiteral("_Band_%1_").arg(b);
        // Log spacing from 40 Hz up nine octaves: with 8 bands, band 2 is 40 * 2^(9/7), about
        // 97.5, stored as 98; the top band is 40 * 512 = 20480, which defineNumber clamps to the
        // 20000 maximum.
        const double frequency = 40.0 * std::pow(2.0, (b - 1) * 9.0 / (bands - 1));
        table.defineNumber(band + QStringLiteral("Frequency"), std::round(frequency), 20, 20000, 1);
        table.defineNumber(band + QStringLiteral("Gain"), 0, -20, 20, 0.1);
        table.defineNumber(band + QStringLiteral("Q"), 1, 0.1, 16, 0.1);
        table.defineNumber(band + QStringLiteral("Slope"), 6, 3, 15, 0.1);
        table.defineNumber(band + QStringLiteral("Type"), 0, 0, 4, 1);
    }
}

} // namespace

void addEqDefaults(SvTable& table)
{
    const QString config = QStringLiteral(R"(\\this\Config\)");
    for (int n = 1; n <= 24; ++n)
        addBands(table, config + QStringLiteral(R"(UserEQ\SV\Channel_%1)").arg(n), 8);
    auto room = [&](const QString& strip, int count) {
        for (int n = 1; n <= count; ++n)
            addBands(table, config + strip.arg(n) + QStringLiteral(R"(\SV\RoomEQ)"), 12);
    };
    room(QStringLiteral("Mono_Strip_%1"), 24);
    room(QStringLiteral("Biamp_Strip_%1"), 12);
    room(QStringLiteral("Sub_Strip_%1"), 4);
}
