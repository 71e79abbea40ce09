/*
 * Keeps one engine's downloaded images in a folder under the user data folder. Every operation
 * opens that folder afresh through BoundedFolder and reaches its entries relative to it, so a
 * check and the read or removal that follows it refer to the same folder. Images are found by
 * name, checked against a SHA-256 hex digest, picked by newest plain version, or cleared except
 * for one kept name.
 */
#include "fwupdate/updatecache.h"
#include "fwupdate/versionorder.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QStandardPaths>
#include <QStringList>

namespace {
// Read as a cached image, within limit; empty when it is none.
QString sha256Of(const BoundedFolder& folder, const QString& name, qint64 limit)
{
    BoundedFile file;
    if (!file.open(folder, name, limit))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray piece;
    // Hashes 64 KiB pieces and stops at the first empty piece, which marks the end of the file. A
    // read failure part way gives an empty result rather than a partial digest, and an empty
    // result differs from any non-empty digest.
    do {
        if (!file.read(64 * 1024, &piece))
            return QString();
        hash.addData(piece);
    } while (!piece.isEmpty());
    // toHex gives lowercase hex digits, so a catalogue digest compares equal only when it is
    // lowercase too.
    return QString::fromLatin1(hash.result().toHex());
}
} // namespace

UpdateCache::UpdateCache(QString folder, QString suffix, qint64 imageLimit)
    : m_folder(std::move(folder))
    , m_suffix(std::move(suffix))
    , m_imageLimit(imageLimit)
{
}

QString UpdateCache::root() const
{
    return m_root.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : m_root;
}

QString UpdateCache::directory() const
{
    return root() + m_folder;
}

// The user folder may be reached through links; the folders below it are ours.
bool UpdateCache::open(BoundedFolder* folder, bool create) const
{
    if (folder->open(root(), m_folder, create))
        return true;
    // A folder that does not exist yet is the ordinary empty cache, so it is not logged.
    if (!folder->missing())
        qWarning().noquote() << "Update cache refused:" << folder->problem();
    return false;
}

bool UpdateCache::isImage(const BoundedFolder& folder, const QString& name) const
{
    BoundedFile file;
    return file.open(folder, name, m_imageLimit);
}

bool UpdateCache::isIntact(const BoundedFolder& folder, const QString& name, const QString& sha256) const
{
    return sha256.isEmpty() || sha256Of(folder, name, m_imageLimit) == sha256;
}

// Hidden entries are not the cache's.
QStringList UpdateCache::entries(const BoundedFolder& folder)
{
    QStringList names;
    for (const BoundedFolder::Entry& entry : folder.entries()) {
        if (entry.kind != BoundedFolder::Kind::Folder && !entry.name.startsWith(QLatin1Char('.')))
            names << entry.name;
    }
    return names;
}

void UpdateCache::removeAllBut(const BoundedFolder& folder, const QString& keep)
{
    for (const QString& name : entries(folder)) {
        if (name != keep)
            folder.remove(name);
    }
}

bool UpdateCache::hasImage(const QString& name) const
{
    BoundedFolder folder;
    return open(&folder) && isImage(folder, name);
}

bool UpdateCache::isIntact(const QString& name, const QString& sha256) const
{
    BoundedFolder folder;
    return open(&folder) && isIntact(folder, name, sha256);
}

UpdateCache::Found UpdateCache::find(const QString& name, const QString& sha256) const
{
    BoundedFolder folder;
    if (!open(&folder) || !isImage(folder, name))
        return Found::None;
    // Intact also covers an empty sha256, by isIntact's rule. A present file with another digest
    // is removed, so the next find of that name gives None.
    if (isIntact(folder, name, sha256))
        return Found::Intact;
    qWarning() << "Cached image does not match the catalogue's digest:" << directory() + QLatin1Char('/') + name;
    folder.remove(name);
    return Found::Removed;
}

UpdateCache::Image UpdateCache::newest() const
{
    Image best;
    BoundedFolder folder;
    if (!open(&folder))
        return best;
    for (const BoundedFolder::Entry& entry : folder.entries()) {
        const QString& name = entry.name;
        // Entries are filtered here directly, not through entries(). Only regular files ending in
        // the suffix count: for example, with suffix ".img" the name "2.1.0.img" yields version
        // "2.1.0".
        if (entry.kind != BoundedFolder::Kind::File || name.startsWith(QLatin1Char('.')) || !name.endsWith(m_suffix))
            continue;
        const QString version = name.left(name.size() - m_suffix.size());
        // A candidate replaces the best one only if it is strictly newer, so of two equal versions
        // the first listed stays. isImage, which opens the file, is tried last.
        if (isPlainVersion(version) && (best.version.isEmpty() || isNewerVersion(version, best.version))
            && isImage(folder, name))
            best = { version, name };
    }
    return best;
}

void UpdateCache::sweepTemporaries() const
{
    BoundedFolder folder;
    if (!open(&folder))
        return;
    for (const QString& name : entries(folder)) {
        if (name.endsWith(temporarySuffix()))
            folder.remove(name);
    }
}

void UpdateCache::clear() const
{
    BoundedFolder folder;
    if (open(&folder))
        removeAllBut(folder);
}
