#pragma once

#include <QObject>
#include <QString>

class DeviceSimulator;
class SvTable;

// The restart request and the two states that lock the backup strip.
void addBackupDefaults(SvTable& table);

// The processor's side of a backup: when "BackupSystem" is set to 1 it packs
// its SVs into "backup.tar.zip" (a zip archive) in the FTP root folder and
// sets "BackupSystem" back to 0.
class BackupPacker : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* ArchiveName = "backup.tar.zip";

    BackupPacker(DeviceSimulator* simulator, const QString& ftpRoot, QObject* parent = nullptr);

    void setPackDelay(int ms) { m_delayMs = ms; }
    // The next packing loses the session: every connection is reset while
    // the archive is packed (once; later packings keep it).
    void setDropSessionWhilePacking(bool drop) { m_dropSession = drop; }
    int packCount() const { return m_packs; }
    QString archivePath() const;

    // A zip archive of stored (uncompressed) entries.
    static QByteArray storedZip(const QList<QPair<QString, QByteArray>>& entries);

signals:
    void packed(const QString& archivePath);

private:
    void onValueChanged(const QString& key);
    void pack();

    DeviceSimulator* m_simulator;
    QString m_root;
    int m_delayMs = 200;
    int m_packs = 0;
    bool m_pending = false;
    bool m_dropSession = false;
};
