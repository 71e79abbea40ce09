/*
 * Fills the table with the AutoEq block's SVs under one shared path prefix: a ten-choice command
 * enumeration, an idle status, six on/off step switches, the system-calibration channel, two
 * meters, per-channel enables and result strings, and the distance of each sub strip.
 */
#include "svdefaults_autoeq.h"

#include "svtable.h"

#include <QStringList>

void addAutoEqDefaults(SvTable& table)
{
    const QString block = QStringLiteral(R"(\\this\Config\AutoEq\SV\)");
    table.defineEnumeration(block + QStringLiteral("Command"),
                            { QStringLiteral("NoCommand"), QStringLiteral("PreLevel"),
                              QStringLiteral("SystemCalibration"), QStringLiteral("AutoCalibration"),
                              QStringLiteral("NextMicPosition"), QStringLiteral("CalculateResults"),
                              QStringLiteral("FinalLevelMatch"), QStringLiteral("Pause"), QStringLiteral("Resume"),
                              QStringLiteral("Cancel") });
    table.defineString(block + QStringLiteral("Status"), QStringLiteral("Idle"));
    // Each of the six switches gets the same 0, 0, 1 arguments as the per-channel enables.
    for (const char* name : { "AutoCalibrationEnable", "AutoEqEnable", "AutoDelayEnable", "AutoLevelEnable",
                              "SplCalibrationEnable", "ApplyCalibrationSettings" })
        table.defineNumber(block + QLatin1String(name), 0, 0, 1);
    // Channel numbers here run from 0 to 23, while the per-channel entries below are numbered 1 to
    // 24.
    table.defineNumber(block + QStringLiteral("ChannelForSystemCalibration"), 0, 0, 23);
    table.defineString(block + QStringLiteral("LevelCurrentChannelMeter"), QStringLiteral("0"));
    table.defineString(block + QStringLiteral("AutoEqResultMeter"), QStringLiteral("No error"));
    // Three entries per channel, 72 in all, with both results starting as "None".
    for (int n = 1; n <= 24; ++n) {
        table.defineNumber(block + QStringLiteral("Channel_%1_Enable").arg(n), 0, 0, 1);
        table.defineString(block + QStringLiteral("Channel_%1_LevelResult").arg(n), QStringLiteral("None"));
        table.defineString(block + QStringLiteral("Channel_%1_AutoEqResult").arg(n), QStringLiteral("None"));
    }
    // Sub strips 1 to 4 sit outside the AutoEq block, each starting at "0ft".
    for (int s = 1; s <= 4; ++s)
        table.defineString(QStringLiteral(R"(\\this\Config\Sub_Strip_%1\SV\DistanceFromHome)").arg(s),
                           QStringLiteral("0ft"));
}
