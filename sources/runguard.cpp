/*
 * Uses a named system semaphore and a shared memory segment, both named from hashes of the key, to
 * tell whether another process holds the same key. The constructor opens both and clears a segment
 * left behind. tryToRun first checks for another holder, then creates the segment and holds it
 * until release() or destruction. Every attach, create and detach runs with the semaphore held, so
 * two processes starting together cannot both pass the check.
 */
#include "runguard.h"

#include <QCryptographicHash>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// The salt keeps the semaphore name and the segment name apart for the same key, and the SHA-1 hex
// gives a fixed-length name with no odd characters.
QString generateKeyHash(const QString& key, const QString& salt)
{
    QByteArray data = key.toUtf8();
    data.append(salt.toUtf8());
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}
}

RunGuard::RunGuard(const QString& key)
    : key(key)
    , memLockKey(generateKeyHash(key, QStringLiteral("_memLockKey")))
    , sharedmemKey(generateKeyHash(key, QStringLiteral("_sharedmemKey")))
    , sharedMem(sharedmemKey)
    , memLock(memLockKey, 1, QSystemSemaphore::Open)
{
    // A segment left by a crashed copy loses its last attachment here and goes.
    memLock.acquire();
    {
        QSharedMemory fix(sharedmemKey);
        fix.attach();
    }
    memLock.release();
}

RunGuard::~RunGuard()
{
    release();
}

QString RunGuard::userKey(const QString& application)
{
#ifdef Q_OS_UNIX
    const QString user = QString::number(::getuid());
#else
    const QString user = qEnvironmentVariable("USERNAME");
#endif
    return application + QLatin1Char('.') + user;
}

bool RunGuard::isAnotherRunning()
{
    // If this guard already holds the segment, the segment is its own and does not mean another
    // copy is running.
    if (sharedMem.isAttached())
        return false;
    memLock.acquire();
    // The attach succeeds only while some process holds the segment. The guard detaches at once so
    // it does not keep that segment alive.
    const bool isRunning = sharedMem.attach();
    if (isRunning)
        sharedMem.detach();
    memLock.release();
    return isRunning;
}

bool RunGuard::tryToRun()
{
    if (isAnotherRunning())
        return false;
    memLock.acquire();
    // create fails when a segment with this name already exists. That happens when another copy
    // created it between the check above and this line.
    const bool result = sharedMem.create(8);
    memLock.release();
    if (!result) {
        release();
        return false;
    }
    return true;
}

void RunGuard::release()
{
    memLock.acquire();
    if (sharedMem.isAttached())
        sharedMem.detach();
    memLock.release();
}
