#pragma once

// A folder of the application's own path swapped for a link to a folder elsewhere.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace testsupport {

// Makes root + "/" + linked (a relative folder path) a link to the folder
// target and returns what root + "/" + folder (a relative path at or inside
// linked) stands for there; both folders are made. Empty when something failed.
inline QString linkFolderAway(const QString& root, const QString& linked, const QString& target, const QString& folder)
{
    if (folder != linked && !folder.startsWith(linked + QLatin1Char('/')))
        return QString();
    const QString there = target + folder.mid(linked.size());
    const QString link = root + QLatin1Char('/') + linked;
    if (!QDir().mkpath(there) || !QDir().mkpath(QFileInfo(link).path()) || !QFile::link(target, link))
        return QString();
    return there;
}

} // namespace testsupport
