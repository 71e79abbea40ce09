#include "base/boundedfile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QString IsALink = QStringLiteral("is a link");
const QString NotRegular = QStringLiteral("is not a regular file");
const QString IsMissing = QStringLiteral("does not exist");
constexpr qint64 ReadChunk = 64 * 1024;

// A name within one folder: no path.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

#ifdef Q_OS_UNIX
QString systemError(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}
#endif
} // namespace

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

BoundedFile::~BoundedFile()
{
    close();
}

bool BoundedFile::fail(const QString& problem)
{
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
    bytes->reserve(int(qMin(m_size, m_max)));
    QByteArray piece;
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
    m_fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd >= 0) {
        m_path = path;
        return true;
    }
    const int error = errno;
    struct stat status {};
    if (error == ENOENT)
        m_missing = true;
    else if (::lstat(name.constData(), &status) == 0 && S_ISLNK(status.st_mode))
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

void BoundedFolder::close()
{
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
    return S_ISLNK(status.st_mode) ? IsALink : NotRegular;
}
} // namespace

bool BoundedFile::open(const QString& path, qint64 maxBytes, Reach reach)
{
    close();
    const bool own = reach == Reach::Own;
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    const int seen = own ? ::lstat(name.constData(), &status) : ::stat(name.constData(), &status);
    if (seen == 0 && !S_ISREG(status.st_mode))
        return fail(notRegular(status));
    m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (own ? O_NOFOLLOW : 0));
    if (m_fd < 0) {
        const int error = errno;
        m_missing = error == ENOENT;
        if (m_missing)
            return fail(IsMissing);
        return fail(own && error == ELOOP ? IsALink : QStringLiteral("cannot be opened (%1)").arg(systemError(error)));
    }
    return checkOpened(maxBytes, own);
}

bool BoundedFile::open(const BoundedFolder& folder, const QString& name, qint64 maxBytes)
{
    close();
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
    if (::fstat(m_fd, &status) != 0)
        return fail(QStringLiteral("cannot be read (%1)").arg(systemError(errno)));
    if (!S_ISREG(status.st_mode))
        return fail(NotRegular);
    if (own && status.st_nlink != 1)
        return fail(QStringLiteral("is a hard link"));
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
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)
           && status.st_nlink == 1;
}

#else

// Only the path: checked before use, not held.
bool BoundedFolder::open(const QString& path)
{
    close();
    const QFileInfo info(path);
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
    return open(folder.m_path + QLatin1Char('/') + name, maxBytes, Reach::Own);
}

// The size of the open file; hard links are not seen here.
bool BoundedFile::checkOpened(qint64 maxBytes, bool)
{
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
    return !info.isSymLink() && info.isFile();
}

#endif
