#pragma once

#include "communication/deviceinfo.h"

#include <QStringList>

// The discovery query, line by line: "delay 100" and the four get lines
// whose answers fill a record.
const QStringList& discoveryQueryLines();

// Longest field kept from an answer (longer ones are cut).
constexpr int DiscoveryMaxFieldLength = 64;

// Reads one answer into record: line i after the (i + 1)th query line, double
// quotes dropped, trimmed and cut to DiscoveryMaxFieldLength. True when it
// names className.
bool parseDiscoveryAnswer(const QString& text, const QString& className, DeviceInfo& record);
