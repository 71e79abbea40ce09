#pragma once

#include <QString>

#include "base/boundedfile.h"

// The image cache of one update engine: a folder below the user folder whose
// images are named by version and suffix. It is opened once for each use,
// never through a link at it or at a folder of its path below the user
// folder, and its entries are reached relative to that open folder. Only a
// regular file that is not a link, has a single link (a hard link may be
// anyone's file) and is within the image limit is a cached image.
class UpdateCache
{
public:
    // A download's file is named so until it is complete.
    static QString temporarySuffix() { return QStringLiteral(".tmp"); }

    // folder: below the root; suffix: after the version in an image's name.
    UpdateCache(QString folder, QString suffix, qint64 imageLimit);

    // Where the cache folders live (default: the user data folder).
    void setRoot(const QString& root) { m_root = root; }
    QString directory() const;
    qint64 imageLimit() const { return m_imageLimit; }
    void setImageLimit(qint64 bytes) { m_imageLimit = bytes; }

    // Opens the cache folder; with create, the missing folders are made. A
    // refused folder is logged.
    bool open(BoundedFolder* folder, bool create = false) const;

    // name is a cached image of the opened folder.
    bool isImage(const BoundedFolder& folder, const QString& name) const;
    // The image's digest is sha256 (always true for an empty sha256).
    bool isIntact(const BoundedFolder& folder, const QString& name, const QString& sha256) const;
    // Removes every entry but folders and keep, a link as a link.
    static void removeAllBut(const BoundedFolder& folder, const QString& keep = QString());

    // The same, each opening the folder.
    bool hasImage(const QString& name) const;
    bool isIntact(const QString& name, const QString& sha256) const;

    enum class Found
    {
        None,   // no such cached image
        Intact, // there, its digest sha256
        Removed // there, another digest: removed
    };
    // Looks for the cached image name; one whose digest differs is removed.
    Found find(const QString& name, const QString& sha256) const;

    struct Image
    {
        QString version;
        QString name;
    };
    // The cached image of the newest plain version; empty when none.
    Image newest() const;
    // Removes the temporary files left by downloads.
    void sweepTemporaries() const;
    // Removes every entry but folders.
    void clear() const;

private:
    QString root() const;
    // Entries but folders and hidden ones.
    static QStringList entries(const BoundedFolder& folder);

    const QString m_folder;
    const QString m_suffix;
    QString m_root;
    qint64 m_imageLimit;
};
