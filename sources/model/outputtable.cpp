/*
 * A QML-facing wrapper: each method forwards to OutputConfiguration's static functions or reads
 * one field of the Row it returns. Pages and C++ models therefore share the same layout rules, and
 * this class keeps no state of its own.
 */
#include "model/outputtable.h"

#include "model/outputconfiguration.h"

OutputTable::OutputTable(QObject* parent)
    : QObject(parent)
{
}

int OutputTable::rowCount(int configuration) const
{
    return OutputConfiguration::rowCount(configuration);
}

bool OutputTable::isEvenConfiguration(int configuration) const
{
    return OutputConfiguration::isEvenConfiguration(configuration);
}

bool OutputTable::isTalkbackInput(int configuration, int row, int input) const
{
    return OutputConfiguration::isTalkbackInput(configuration, row, input);
}

QString OutputTable::rowKind(int configuration, int row) const
{
    // Maps each kind to the string the pages compare against. NoRow, and any value outside the
    // enum, falls through to the empty string.
    switch (OutputConfiguration::row(configuration, row).kind) {
    case OutputConfiguration::BiAmpRow: return QStringLiteral("biamp");
    case OutputConfiguration::FullRangeRow: return QStringLiteral("fullrange");
    case OutputConfiguration::SubRow: return QStringLiteral("sub");
    case OutputConfiguration::AuxRow: return QStringLiteral("aux");
    case OutputConfiguration::NoRow: break;
    }
    return QString();
}

QString OutputTable::stripName(int configuration, int row) const
{
    return OutputConfiguration::stripName(configuration, row);
}

QString OutputTable::rowLabel(int configuration, int row) const
{
    // Reads one field of a freshly built Row on each call; nothing is cached between calls.
    return OutputConfiguration::row(configuration, row).label;
}

int OutputTable::numberInKind(int configuration, int row) const
{
    return OutputConfiguration::row(configuration, row).numberInKind;
}

QStringList OutputTable::connectors(int configuration, int row) const
{
    return OutputConfiguration::row(configuration, row).connectors();
}
