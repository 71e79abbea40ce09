/*
 * Reads files and lists folders with a byte cap on reads and, where asked, without following
 * links. On Unix a BoundedFolder holds a directory descriptor opened one step at a time from a
 * root, and later names are resolved against that descriptor. A BoundedFile opens a path or a
 * plain name in an open folder, checks the opened descriptor's type, link count and size, then
 * reads pieces that stop one byte past the cap. Elsewhere both keep only a path, checked with
 * QFileInfo before use. Failures leave a short problem text and set the missing or link flag.
 */
#include "base/boundedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QString IsALink = QStringLiteral("is a link");
const QString NotRegular = QStringLiteral("is not a regular file");
const QString IsMissing = QStringLiteral("does not exist");
// Piece size that readAll asks read for on each pass.
constexpr qint64 ReadChunk = 64 * 1024;

// A name within one folder: no path.
bool isPlainName(const QString& name)
{
    // Refuses empty, ".", ".." and any separator, so "a/b" fails while "..x" passes; every member
    // that takes a name checks it with this.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Sorted by QString comparison, so both platforms list in the same order whatever order the system
// reports.
void sortByName(QList<BoundedFolder::Entry>* entries)
{
    std::sort(entries->begin(), entries->end(),
              [](const BoundedFolder::Entry& a, const BoundedFolder::Entry& b) { return a.name < b.name; });
}

#ifdef Q_OS_UNIX
QString systemError(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}
#endif
} // namespace

// A cap that is a whole number of MiB is told in MiB: 2097152 gives "2 MiB", while 1500000 and 0
// are told in bytes.
QString BoundedFile::tooLarge(qint64 maxBytes)
{
    constexpr qint64 MiB = 1024 * 1024;
    if (maxBytes >= MiB && maxBytes % MiB == 0)
        return QStringLiteral("is larger than %1 MiB").arg(maxBytes / MiB);
    return QStringLiteral("is larger than %1 bytes").arg(maxBytes);
}

BoundedFolder::~BoundedFolder()
{
    close();
}

// SkipEmptyParts turns "a//b/" into two steps, and an empty own opens the root itself. Every step
// is checked before anything is created, so a bad name creates nothing.
bool BoundedFolder::open(const QString& root, const QString& own, bool create)
{
    close();
    const QStringList steps = own.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!std::all_of(steps.cbegin(), steps.cend(), isPlainName)) {
        m_problem = QStringLiteral("cannot be opened (not a folder name)");
        return false;
    }
    if (create)
        QDir().mkpath(root);
    // The root may be reached through a link; only the steps below it are opened without following
    // one.
    if (!openRoot(root))
        return nameFolder(root);
    // The path reached so far goes into the message, e.g. "/r/a is a link" when step "a" fails.
    QString path = root;
    for (const QString& step : steps) {
        path += QLatin1Char('/') + step;
        if (!descend(step, create))
            return nameFolder(path);
    }
    // Set only once every step has opened.
    m_path = path;
    return true;
}

bool BoundedFolder::nameFolder(const QString& path)
{
    // Returns false so callers can return this call directly.
    m_problem = path + QLatin1Char(' ') + m_problem;
    return false;
}

BoundedFile::~BoundedFile()
{
    close();
}

bool BoundedFile::fail(const QString& problem)
{
    // close clears the missing flag, so it is saved first; the object ends closed, keeping only
    // the problem and that flag.
    const bool missing = m_missing;
    close();
    m_problem = problem;
    m_missing = missing;
    return false;
}

bool BoundedFile::readAll(QByteArray* bytes)
{
    bytes->clear();
    if (!isOpen())
        return fail(m_problem.isEmpty() ? QStringLiteral("is not open") : m_problem);
    // Reserves the size fstat reported, no more than the cap.
    bytes->reserve(int(qMin(m_size, m_max)));
    QByteArray piece;
    // Stops at the first empty piece (end of file); any failure empties bytes, so the caller gets
    // the whole file or nothing.
    do {
        if (!read(ReadChunk, &piece)) {
            bytes->clear();
            return false;
        }
        bytes->append(piece);
    } while (!piece.isEmpty());
    return true;
}

#ifdef Q_OS_UNIX

bool BoundedFolder::open(const QString& path)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW refuses a link at the last part of the path; a failure is explained relative to
    // the working directory.
    m_fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0)
        return refuse(AT_FDCWD, name, errno);
    m_path = path;
    return true;
}

bool BoundedFolder::openRoot(const QString& root)
{
    const QByteArray name = QFile::encodeName(root);
    // No O_NOFOLLOW here: the root may be a link.
    m_fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return m_fd >= 0 || refuse(AT_FDCWD, name, errno);
}

bool BoundedFolder::descend(const QString& step, bool create)
{
    const QByteArray local = QFile::encodeName(step);
    // A link in the way stays: opening it below refuses it.
    if (create)
        ::mkdirat(m_fd, local.constData(), 0777);
    const int next = ::openat(m_fd, local.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // refuse must run before the old descriptor closes, as it looks the name up relative to it.
    if (next < 0)
        refuse(m_fd, local, errno);
    ::close(m_fd);
    // On failure m_fd becomes negative, so the folder counts as closed.
    m_fd = next;
    return next >= 0;
}

bool BoundedFolder::refuse(int at, const QByteArray& name, int error)
{
    struct stat status {};
    // ENOENT means missing; otherwise a name that is itself a link is reported as one whatever the
    // error (ELOOP from O_NOFOLLOW, ENOTDIR). The last two checks let missing and link override
    // any other text.
    if (error == ENOENT)
        m_missing = true;
    else if (::fstatat(at, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
        m_link = true;
    else if (error == ENOTDIR)
        m_problem = QStringLiteral("is not a folder");
    else
        m_problem = QStringLiteral("cannot be opened (%1)").arg(systemError(error));
    if (m_missing)
        m_problem = IsMissing;
    if (m_link)
        m_problem = IsALink;
    return false;
}

QList<BoundedFolder::Entry> BoundedFolder::entries() const
{
    QList<Entry> list;
    if (m_fd < 0)
        return list;
    // A duplicate to read: closing the listing closes it, not the folder.
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return list;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return list;
    }
    // The duplicate shares its position with the folder's descriptor.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat status {};
        Kind kind = Kind::Other;
        // Looked up without following links, so a link is listed as Link, not as its target; a
        // name that cannot be looked up is Other.
        if (::fstatat(m_fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISREG(status.st_mode))
                kind = Kind::File;
            else if (S_ISDIR(status.st_mode))
                kind = Kind::Folder;
            else if (S_ISLNK(status.st_mode))
                kind = Kind::Link;
        }
        list << Entry { QFile::decodeName(name), kind };
    }
    ::closedir(dir);
    sortByName(&list);
    return list;
}

bool BoundedFolder::remove(const QString& name) const
{
    // unlinkat with flags 0 removes a file or link, never a folder.
    return m_fd >= 0 && isPlainName(name) && ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) == 0;
}

bool BoundedFolder::rename(const QString& from, const QString& to) const
{
    // Both names lie in this folder; renameat replaces an existing target.
    return m_fd >= 0 && isPlainName(from) && isPlainName(to)
           && ::renameat(m_fd, QFile::encodeName(from).constData(), m_fd, QFile::encodeName(to).constData()) == 0;
}

bool BoundedFolder::create(const QString& name, QFile* file) const
{
    if (m_fd < 0 || !isPlainName(name))
        return false;
    // O_EXCL with O_NOFOLLOW fails when the name exists, a link included; 0666 is reduced by the
    // umask.
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // The file owns the descriptor from here, whether it opens or not.
    return fd >= 0 && file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
}

void BoundedFolder::close()
{
    // Leaves every field at its closed value, so it may be called any number of times.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_problem.clear();
    m_missing = false;
    m_link = false;
}

bool BoundedFolder::isOpen() const
{
    return m_fd >= 0;
}

namespace {
// Refused before opening where it shows: opening a device may act on it.
QString notRegular(const struct stat& status)
{
    // A link is told apart only where lstat was used; stat follows links, so there it never sees
    // one.
    return S_ISLNK(status.st_mode) ? IsALink : NotRegular;
}
} // namespace

bool BoundedFile::open(const QString& path, qint64 maxBytes, Reach reach)
{
    close();
    const bool own = reach == Reach::Own;
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // Reach::Own uses lstat and O_NOFOLLOW, so a link as the last part of the path is refused;
    // otherwise links are followed. A failed stat does not stop here: the open reports the error.
    const int seen = own ? ::lstat(name.constData(), &status) : ::stat(name.constData(), &status);
    if (seen == 0 && !S_ISREG(status.st_mode))
        return fail(notRegular(status));
    // O_NONBLOCK keeps the open from waiting on a FIFO that appears between the check and the
    // open; O_NOCTTY keeps a terminal from becoming the controlling one.
    m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (own ? O_NOFOLLOW : 0));
    if (m_fd < 0) {
        const int error = errno;
        m_missing = error == ENOENT;
        if (m_missing)
            return fail(IsMissing);
        // With O_NOFOLLOW, ELOOP means the last part was a link.
        return fail(own && error == ELOOP ? IsALink : QStringLiteral("cannot be opened (%1)").arg(systemError(error)));
    }
    return checkOpened(maxBytes, own);
}

bool BoundedFile::open(const BoundedFolder& folder, const QString& name, qint64 maxBytes)
{
    close();
    // Always opened as one's own: no link is followed and a hard link is refused.
    if (!folder.isOpen() || !isPlainName(name))
        return fail(QStringLiteral("cannot be opened (not a name in an open folder)"));
    const QByteArray local = QFile::encodeName(name);
    struct stat status {};
    if (::fstatat(folder.m_fd, local.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode))
        return fail(notRegular(status));
    m_fd = ::openat(folder.m_fd, local.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (m_fd < 0) {
        const int error = errno;
        m_missing = error == ENOENT;
        if (m_missing)
            return fail(IsMissing);
        return fail(error == ELOOP ? IsALink : QStringLiteral("cannot be opened (%1)").arg(systemError(error)));
    }
    return checkOpened(maxBytes, true);
}

// The descriptor decides: what was checked before opening may have changed.
bool BoundedFile::checkOpened(qint64 maxBytes, bool own)
{
    struct stat status {};
    // Checks the descriptor itself, so a file swapped after the path checks is still caught.
    if (::fstat(m_fd, &status) != 0)
        return fail(QStringLiteral("cannot be read (%1)").arg(systemError(errno)));
    if (!S_ISREG(status.st_mode))
        return fail(NotRegular);
    // Only for Reach::Own: a regular file with st_nlink 2 is refused.
    if (own && status.st_nlink != 1)
        return fail(QStringLiteral("is a hard link"));
    // A file that grows after this check is caught by read.
    if (status.st_size > maxBytes)
        return fail(tooLarge(maxBytes));
    m_max = maxBytes;
    m_size = status.st_size;
    m_read = 0;
    return true;
}

void BoundedFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_max = m_size = m_read = 0;
    m_problem.clear();
    m_missing = false;
}

bool BoundedFile::isOpen() const
{
    return m_fd >= 0;
}

bool BoundedFile::read(qint64 maxLength, QByteArray* piece)
{
    piece->clear();
    if (!isOpen())
        return fail(m_problem.isEmpty() ? QStringLiteral("is not open") : m_problem);
    // One byte past the bound shows a file that grew.
    const qint64 want = qBound(qint64(0), qMin(maxLength, m_max + 1 - m_read), qint64(1) << 30);
    piece->resize(int(want));
    ssize_t got = 0;
    // Retried when a signal interrupts the read.
    do {
        got = ::read(m_fd, piece->data(), size_t(want));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        const int error = errno;
        piece->clear();
        return fail(QStringLiteral("cannot be read (%1)").arg(systemError(error)));
    }
    piece->resize(int(got));
    m_read += got;
    if (m_read > m_max) {
        piece->clear();
        return fail(tooLarge(m_max));
    }
    return true;
}

bool BoundedFile::isOwnFile(const QString& path)
{
    struct stat status {};
    // Regular, not a link, and one link count; any failure to look it up answers false.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)
           && status.st_nlink == 1;
}

#else

// Only the path: checked before use, not held.
bool BoundedFolder::open(const QString& path)
{
    close();
    const QFileInfo info(path);
    // Checked in order link, missing, not a folder; the last two checks let missing and link take
    // over the problem text.
    if (info.isSymLink())
        m_link = true;
    else if (!info.exists())
        m_missing = true;
    else if (!info.isDir())
        m_problem = QStringLiteral("is not a folder");
    if (m_missing)
        m_problem = IsMissing;
    if (m_link)
        m_problem = IsALink;
    if (!m_problem.isEmpty())
        return false;
    m_path = path;
    return true;
}

bool BoundedFolder::openRoot(const QString& root)
{
    // isDir follows links, so the root may be a link here as on Unix.
    if (QFileInfo(root).isDir()) {
        m_path = root;
        return true;
    }
    m_missing = !QFileInfo::exists(root);
    m_problem = m_missing ? IsMissing : QStringLiteral("is not a folder");
    return false;
}

bool BoundedFolder::descend(const QString& step, bool create)
{
    const QString path = m_path + QLatin1Char('/') + step;
    // Nothing is created where a link stands, and open then refuses it.
    if (create && !QFileInfo(path).isSymLink())
        QDir().mkdir(path);
    return open(path);
}

QList<BoundedFolder::Entry> BoundedFolder::entries() const
{
    QList<Entry> list;
    if (m_path.isEmpty())
        return list;
    // Hidden and system entries are listed too; the link test comes first, so a link to a folder
    // is Link.
    const QDir::Filters everything = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    for (const QFileInfo& info : QDir(m_path).entryInfoList(everything)) {
        const Kind kind = info.isSymLink() ? Kind::Link
                          : info.isDir()   ? Kind::Folder
                          : info.isFile()  ? Kind::File
                                           : Kind::Other;
        list << Entry { info.fileName(), kind };
    }
    sortByName(&list);
    return list;
}

bool BoundedFolder::remove(const QString& name) const
{
    if (m_path.isEmpty() || !isPlainName(name))
        return false;
    // Tried first as it is; only on failure is the permission changed.
    const QString path = m_path + QLatin1Char('/') + name;
    if (QFile::remove(path))
        return true;
    // A read-only file is made writable where removal needs it; never
    // through a link, whose permissions are another file's.
    if (!BoundedFile::isOwnFile(path))
        return false;
    QFile::setPermissions(path, QFileInfo(path).permissions() | QFile::WriteOwner | QFile::WriteUser);
    return QFile::remove(path);
}

bool BoundedFolder::rename(const QString& from, const QString& to) const
{
    if (m_path.isEmpty() || !isPlainName(from) || !isPlainName(to))
        return false;
    const QString target = m_path + QLatin1Char('/') + to;
    // QFile::rename will not replace a file, so an existing non-folder target is removed first to
    // match renameat.
    if (QFileInfo::exists(target) && !QFileInfo(target).isDir())
        remove(to);
    return QFile::rename(m_path + QLatin1Char('/') + from, target);
}

bool BoundedFolder::create(const QString& name, QFile* file) const
{
    if (m_path.isEmpty() || !isPlainName(name))
        return false;
    file->setFileName(m_path + QLatin1Char('/') + name);
    // NewOnly fails when the name already exists.
    return file->open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

void BoundedFolder::close()
{
    m_path.clear();
    m_problem.clear();
    m_missing = false;
    m_link = false;
}

bool BoundedFolder::isOpen() const
{
    return !m_path.isEmpty();
}

bool BoundedFile::open(const QString& path, qint64 maxBytes, Reach reach)
{
    close();
    const QFileInfo info(path);
    if (reach == Reach::Own && info.isSymLink())
        return fail(IsALink);
    if (!info.exists()) {
        m_missing = true;
        return fail(IsMissing);
    }
    if (!info.isFile())
        return fail(NotRegular);
    // The size is checked both before opening and again on the opened file.
    if (info.size() > maxBytes)
        return fail(tooLarge(maxBytes));
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be opened (%1)").arg(m_file.errorString()));
    return checkOpened(maxBytes, reach == Reach::Own);
}

bool BoundedFile::open(const BoundedFolder& folder, const QString& name, qint64 maxBytes)
{
    close();
    if (!folder.isOpen() || !isPlainName(name))
        return fail(QStringLiteral("cannot be opened (not a name in an open folder)"));
    // Delegates to the path form with Reach::Own, so a link is refused.
    return open(folder.m_path + QLatin1Char('/') + name, maxBytes, Reach::Own);
}

// The size of the open file; hard links are not seen here.
bool BoundedFile::checkOpened(qint64 maxBytes, bool)
{
    // The second argument is unused: link counts are not checked here.
    const qint64 size = m_file.size();
    if (size > maxBytes)
        return fail(tooLarge(maxBytes));
    m_max = maxBytes;
    m_size = size;
    m_read = 0;
    return true;
}

void BoundedFile::close()
{
    m_file.close();
    m_max = m_size = m_read = 0;
    m_problem.clear();
    m_missing = false;
}

bool BoundedFile::isOpen() const
{
    return m_file.isOpen();
}

bool BoundedFile::read(qint64 maxLength, QByteArray* piece)
{
    piece->clear();
    if (!isOpen())
        return fail(m_problem.isEmpty() ? QStringLiteral("is not open") : m_problem);
    const qint64 want = qBound(qint64(0), qMin(maxLength, m_max + 1 - m_read), qint64(1) << 30);
    *piece = m_file.read(want);
    // An empty piece without an error is the end of file.
    if (piece->isEmpty() && m_file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot be read (%1)").arg(m_file.errorString()));
    m_read += piece->size();
    if (m_read > m_max) {
        piece->clear();
        return fail(tooLarge(m_max));
    }
    return true;
}

bool BoundedFile::isOwnFile(const QString& path)
{
    const QFileInfo info(path);
    // Unlike the Unix form, the link count is not checked.
    return !info.isSymLink() && info.isFile();
}

#endif
