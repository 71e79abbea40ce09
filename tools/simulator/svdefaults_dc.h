#pragma once

#include <QString>

class SvTable;

// The node attributes and session SVs of a desktop controller.
SvTable desktopControllerDefaults(const QString& instanceName, const QString& nodeAddress);
