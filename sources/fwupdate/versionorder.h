#pragma once

#include <QString>

// Versions are dot-separated numbers; a part that is not a number counts as 0
// and equal versions are not newer.
bool isNewerVersion(const QString& newVersion, const QString& oldVersion);
// Digits and dots only: a version that may name a cached file.
bool isPlainVersion(const QString& version);
