/*
 * Describes each speaker layout as counts of row kinds, and derives from a row index its kind, its
 * number within that kind, its strip, its label and its physical outputs. Rows run bi-amp, then
 * full range, then sub, then aux, with outputs assigned in that same order. The path helpers pick
 * a state-variable format by kind. The file also holds the talkback rule and the naming of the
 * analog connectors.
 */
#include "model/outputconfiguration.h"

#include "base/constants.h"

namespace {
constexpr OutputConfiguration::Counts Layouts[] = {
    {0, 20, 4, 0}, {0, 20, 2, 2}, {3, 14, 4, 0}, {3, 14, 2, 2}, {10, 0, 4, 0}, {10, 0, 2, 2},
};
}

QStringList OutputConfiguration::Row::connectors() const
{
    QStringList result;
    // An output of 0 means none; a bi-amp row gives two labels, any other row one.
    if (firstOutput > 0)
        result << connectorLabel(firstOutput);
    if (secondOutput > 0)
        result << connectorLabel(secondOutput);
    return result;
}

QString OutputConfiguration::Row::namePath() const
{
    switch (kind) {
    case BiAmpRow:
    // Bi-amp and full-range rows share the channel-name format numbered by row, while subs are
    // numbered within their kind.
    case FullRangeRow: return OUTPUT_CHANNELNAME_SV_PATH_FORMAT.arg(mainChannel);
    case SubRow: return OUTPUT_SUB_CHANNELNAME_SV_PATH_FORMAT.arg(numberInKind);
    default: return QString();
    }
}

QString OutputConfiguration::Row::mutePath() const
{
    switch (kind) {
    case BiAmpRow: return OUTPUT_BI_CHANNEL_MUTE_SV_PATH_FORMAT.arg(numberInKind);
    case FullRangeRow: return OUTPUT_CHANNEL_MUTE_SV_PATH_FORMAT.arg(numberInKind);
    case SubRow: return OUTPUT_SUB_CHANNEL_MUTE_SV_PATH_FORMAT.arg(numberInKind);
    default: return QString();
    }
}

QString OutputConfiguration::Row::soloPath() const
{
    switch (kind) {
    case BiAmpRow: return OUTPUT_BI_CHANNEL_SOLO_SV_PATH_FORMAT.arg(numberInKind);
    case FullRangeRow: return OUTPUT_CHANNEL_SOLO_SV_PATH_FORMAT.arg(numberInKind);
    case SubRow: return OUTPUT_SUB_CHANNEL_SOLO_SV_PATH_FORMAT.arg(numberInKind);
    default: return QString();
    }
}

OutputConfiguration::Counts OutputConfiguration::counts(int configuration)
{
    // Configurations outside 1 to 6 give a default Counts.
    if (configuration < 1 || configuration > 6)
        return {};
    return Layouts[configuration - 1];
}

int OutputConfiguration::rowCount(int configuration)
{
    return counts(configuration).rows();
}

OutputConfiguration::Row OutputConfiguration::row(int configuration, int index)
{
    const Counts c = counts(configuration);
    Row r;
    // An index outside the layout gives a default Row.
    if (index < 0 || index >= c.rows())
        return r;
    r.index = index;
    r.number = index + 1;
    if (index < c.biAmp) {
        const int k = index + 1;
        r.kind = BiAmpRow;
        r.numberInKind = k;
        r.mainChannel = r.number;
        r.strip = BIAMP_STRIP.arg(k);
        r.label = QStringLiteral("Bi-Amp %1").arg(k);
        // Bi-amp row k takes outputs 2k-1 and 2k, e.g. k = 3 gives 5 and 6.
        r.firstOutput = 2 * k - 1;
        r.secondOutput = 2 * k;
    } else if (index < c.biAmp + c.fullRange) {
        const int j = index - c.biAmp + 1;
        r.kind = FullRangeRow;
        r.numberInKind = j;
        r.mainChannel = r.number;
        r.strip = MONO_STRIP.arg(j);
        r.label = QStringLiteral("Full Range %1").arg(j);
        // Full-range outputs follow all bi-amp outputs; with 3 bi-amp rows, j = 1 gives output 7.
        r.firstOutput = 2 * c.biAmp + j;
    } else if (index < c.biAmp + c.fullRange + c.sub) {
        const int s = index - c.biAmp - c.fullRange + 1;
        r.kind = SubRow;
        r.numberInKind = s;
        r.strip = SUB_STRIP.arg(s);
        r.label = QStringLiteral("Sub %1").arg(s);
        // With no bi-amp rows and 20 full-range rows, sub 2 gives output 22.
        r.firstOutput = 2 * c.biAmp + c.fullRange + s;
    } else {
        const int a = index - c.biAmp - c.fullRange - c.sub + 1;
        r.kind = AuxRow;
        r.numberInKind = a;
        // The first aux row is left and any later one right.
        r.label = a == 1 ? QStringLiteral("Aux Left") : QStringLiteral("Aux Right");
        r.firstOutput = 2 * c.biAmp + c.fullRange + c.sub + a;
    }
    return r;
}

QString OutputConfiguration::stripName(int configuration, int index)
{
    return row(configuration, index).strip;
}

bool OutputConfiguration::isEvenConfiguration(int configuration)
{
    return configuration == 2 || configuration == 4 || configuration == 6;
}

bool OutputConfiguration::isTalkbackInput(int configuration, int index, int input)
{
    // Only input 24 can be the talkback input.
    if (input != 24)
        return false;
    switch (row(configuration, index).kind) {
    case SubRow: return isEvenConfiguration(configuration);
    case BiAmpRow: return configuration == 4 || configuration == 6;
    case FullRangeRow: return configuration == 2 || configuration == 4;
    case AuxRow:
    case NoRow: break;
    }
    return false;
}

QString OutputConfiguration::connectorLabel(int output)
{
    if (output < 1 || output > PhysicalOutputs)
        return QString();
    // Outputs come in banks of eight lettered from A: output 9 is bank 1 and gives "ANALOG B1",
    // and output 8 gives "ANALOG A8".
    const int bank = (output - 1) / 8;
    return QStringLiteral("ANALOG %1%2").arg(QChar(QLatin1Char('A').unicode() + bank)).arg(output - bank * 8);
}
