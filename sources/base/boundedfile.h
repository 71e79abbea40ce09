#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The one rule for reading a file that comes from outside: a regular file
// (never a device, a FIFO or a folder, and never waited on), of at most a
// given size, read through the descriptor that was checked. A file of the
// application's own folders (the update caches, the preset store) is never
// reached through a link and has a single link: a hard link may be anyone's
// file. A file the user picked may be reached through a link.
//
// On Unix the checks are made on the open descriptor (O_NOFOLLOW, fstat), and
// a file of a folder opened once (BoundedFolder) is opened relative to it, so
// nothing swapped in meanwhile is read. Elsewhere the checks are made on the
// path before it is opened (QFileInfo), hard links are not seen, and a folder
// is only its path.

// A folder opened once, never through a link, whose entries are listed,
// opened, created, renamed and removed relative to it.
class BoundedFolder
{
public:
    enum class Kind
    {
        File,
        Folder,
        Link,
        Other,
    };
    struct Entry
    {
        QString name;
        Kind kind;
    };

    BoundedFolder() = default;
    ~BoundedFolder();
    BoundedFolder(const BoundedFolder&) = delete;
    BoundedFolder& operator=(const BoundedFolder&) = delete;

    // False with problem() ("is a link", "is not a folder"...), or missing().
    bool open(const QString& path);
    // The folder root + "/" + own, where own ("a/b") is the application's
    // own part of the path: root may be reached through links, no folder of
    // own may be a link. With create, the missing folders are made. problem()
    // names the folder refused.
    bool open(const QString& root, const QString& own, bool create = false);
    void close();
    bool isOpen() const;
    bool missing() const { return m_missing; }
    bool isLink() const { return m_link; }
    QString problem() const { return m_problem; }
    QString path() const { return m_path; }

    // Every entry but "." and "..", sorted by name, a link as a link.
    QList<Entry> entries() const;
    // Removes the entry name (a file, a link as a link; never a folder).
    bool remove(const QString& name) const;
    // Renames entry from to to, replacing an entry to that is no folder.
    bool rename(const QString& from, const QString& to) const;
    // Creates the new file name and opens it write-only into file; never
    // an existing name, never through a link.
    bool create(const QString& name, QFile* file) const;

private:
    friend class BoundedFile;
    // The first folder of open(root, own), reached through links.
    bool openRoot(const QString& root);
    // From the open folder into its folder step, never a link; with create,
    // made where missing.
    bool descend(const QString& step, bool create);
    // Puts the path of the folder refused before problem(); false.
    bool nameFolder(const QString& path);
#ifdef Q_OS_UNIX
    // Records why name (relative to the folder at) could not be opened as a folder.
    bool refuse(int at, const QByteArray& name, int error);
    int m_fd = -1;
#endif
    QString m_path;
    QString m_problem;
    bool m_missing = false;
    bool m_link = false;
};

class BoundedFile
{
public:
    enum class Reach
    {
        // A file of the application's own folders: no link of either kind.
        Own,
        // A file the user picked: a symbolic link is followed.
        Picked,
    };

    BoundedFile() = default;
    ~BoundedFile();
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    // Opens path for reading under the rule, for at most maxBytes. False with
    // problem() ("is a link", "is a hard link", "is not a regular file", "is
    // larger than 1 MiB"...), or with missing() when there is no such file.
    bool open(const QString& path, qint64 maxBytes, Reach reach = Reach::Own);
    // The file name (no slash) of folder, as an own file.
    bool open(const BoundedFolder& folder, const QString& name, qint64 maxBytes);
    void close();
    bool isOpen() const;
    bool missing() const { return m_missing; }
    QString problem() const { return m_problem; }
    // The size when opened.
    qint64 size() const { return m_size; }

    // At most maxLength further bytes, none at the end. False with problem()
    // when reading fails or the file grew past its bound.
    bool read(qint64 maxLength, QByteArray* piece);
    // The rest of the file, within the bound.
    bool readAll(QByteArray* bytes);

    // Whether path is a regular file that is not a link and has a single
    // link, without opening it.
    static bool isOwnFile(const QString& path);
    // The reason for a file of more than maxBytes.
    static QString tooLarge(qint64 maxBytes);

private:
    bool fail(const QString& problem);
    bool checkOpened(qint64 maxBytes, bool own);

#ifdef Q_OS_UNIX
    int m_fd = -1;
#else
    QFile m_file;
#endif
    qint64 m_max = 0;
    qint64 m_size = 0;
    qint64 m_read = 0;
    QString m_problem;
    bool m_missing = false;
};
