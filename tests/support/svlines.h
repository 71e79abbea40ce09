#pragma once

// SV paths and request lines as the simulator logs them, shared by the tests.

#include "devicesimulator.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace testsupport {

// Paths as the simulator logs them: two leading backslashes, no aspect.
inline const QString ConfigurationSv = QStringLiteral(R"(\\this\Node\SV\Configuration)");
inline const QString BusySv = QStringLiteral(R"(\\this\Node\SV\DeviceBusy)");
inline const QString ReconfigSv = QStringLiteral(R"(\\this\Node\SV\ReconfigInProcess)");

// One request line; a path with one leading backslash gets the second the
// program adds.
inline QString requestLine(const QString& verb, QString path, const QString& value)
{
    if (!path.startsWith(QLatin1String("\\\\")))
        path.prepend(QLatin1Char('\\'));
    return QStringLiteral("%1 \"%2\" \"%3\"").arg(verb, path, value);
}

inline QString setLine(const QString& path, const QString& value)
{
    return requestLine(QStringLiteral("set"), path, value);
}

// The subscription of a path without aspect.
inline QString subLine(const QString& path)
{
    return QStringLiteral("sub \"%1\\*\"").arg(path);
}

// Every "set" the simulator has received, in order.
inline QStringList setLines(const DeviceSimulator& sim)
{
    return sim.receivedLines().filter(QRegularExpression(QStringLiteral("^set ")));
}

} // namespace testsupport
