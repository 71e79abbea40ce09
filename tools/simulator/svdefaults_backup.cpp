/*
 * Sets up the backup SVs and packs the simulator's SV table into a zip archive when the client
 * sets BackupSystem to 1. BackupPacker watches valueChanged and schedules pack after m_delayMs.
 * pack writes every SV's text as one JSON entry through storedZip, then sets BackupSystem back to
 * 0. crc32 supplies the checksum that each zip entry needs.
 */
#include "svdefaults_backup.h"

#include "devicesimulator.h"
#include "svpath.h"
#include "svtable.h"

#include <QDataStream>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

#include <array>

namespace {

const QString BackupSystem = QStringLiteral(R"(\\this\Node\SV\BackupSystem)");

quint32 crc32(const QByteArray& data)
{
    // This is the standard CRC-32 used by zip (reflected polynomial 0xEDB88320); the 256-entry
    // table is built once, on the first call.
    static const auto table = [] {
        std::array<quint32, 256> t {};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starts from all ones and inverts at the end, as that CRC requires.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

} // namespace

// Nothing restarts and neither the generator nor the calibration runs.
void addBackupDefaults(SvTable& table)
{
    table.defineNumber(QStringLiteral(R"(\\this\Node\SV\Shutdown)"), 0, 0, 1);
    // Defined only when absent, so an entry that another defaults function set up first keeps its
    // own definition.
    if (!table.contains(SvPath::normalisedKey(QStringLiteral(R"(\\this\Config\SignalGenerator\SV\SignalGeneratorEnable)"))))
        table.defineNumber(QStringLiteral(R"(\\this\Config\SignalGenerator\SV\SignalGeneratorEnable)"), 0, 0, 1);
    if (!table.contains(SvPath::normalisedKey(QStringLiteral(R"(\\this\Config\AutoEq\SV\AutoCalibrationEnable)"))))
        table.defineNumber(QStringLiteral(R"(\\this\Config\AutoEq\SV\AutoCalibrationEnable)"), 0, 0, 1);
}

BackupPacker::BackupPacker(DeviceSimulator* simulator, const QString& ftpRoot, QObject* parent)
    : QObject(parent)
    , m_simulator(simulator)
    , m_root(ftpRoot)
{
    connect(simulator, &DeviceSimulator::valueChanged, this, &BackupPacker::onValueChanged);
}

QString BackupPacker::archivePath() const
{
    return QDir(m_root).filePath(QLatin1String(ArchiveName));
}

void BackupPacker::onValueChanged(const QString& key)
{
    // m_pending makes repeated sets while a pack is scheduled yield a single pack; only the exact
    // value 1 starts one.
    if (key != SvPath::normalisedKey(BackupSystem) || m_pending)
        return;
    if (m_simulator->value(BackupSystem).toDouble() != 1.0)
        return;
    m_pending = true;
    QTimer::singleShot(m_delayMs, this, &BackupPacker::pack);
    if (m_dropSession) {
        m_dropSession = false;
        // Not from inside the request that set the value.
        QTimer::singleShot(0, m_simulator, &DeviceSimulator::dropConnections);
    }
}

void BackupPacker::pack()
{
    // Cleared first. The reset to 0 at the end fires valueChanged again but does not start another
    // pack.
    m_pending = false;
    QJsonObject svs;
    const SvTable& table = m_simulator->svTable();
    for (const QString& key : table.keys())
        svs.insert(key, table.text(key));
    const QByteArray archive = storedZip({ { QStringLiteral("svs.json"), QJsonDocument(svs).toJson() } });
    QSaveFile file(archivePath());
    // QSaveFile writes to a temporary file and replaces the archive only on commit, so a failed
    // write leaves the old archive in place; the count and the signal follow success only.
    if (file.open(QIODevice::WriteOnly) && file.write(archive) == archive.size() && file.commit()) {
        ++m_packs;
        emit packed(archivePath());
    } else {
        qWarning("backup: cannot write %s", qPrintable(archivePath()));
    }
    // BackupSystem returns to 0 whether or not the write worked.
    m_simulator->setValue(BackupSystem, QStringLiteral("0"));
}

QByteArray BackupPacker::storedZip(const QList<QPair<QString, QByteArray>>& entries)
{
    QByteArray zip;
    QByteArray directory;
    // Local headers and data go straight into zip, while the central directory entries build up
    // alongside and are appended after the last entry.
    QDataStream out(&zip, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    QDataStream dir(&directory, QIODevice::WriteOnly);
    dir.setByteOrder(QDataStream::LittleEndian);
    const quint16 dosDate = (0 << 9) | (1 << 5) | 1; // 1980-01-01
    for (const auto& [name, data] : entries) {
        const QByteArray fileName = name.toUtf8();
        const quint32 offset = quint32(zip.size());
        const quint32 crc = crc32(data);
        // The local header is 30 bytes plus the name, with method 0 (stored), so compressed and
        // uncompressed sizes are equal. For a first entry named "svs.json", its data starts at
        // offset 38.
        out << quint32(0x04034b50) << quint16(20) << quint16(0) << quint16(0) << quint16(0) << dosDate << crc
            << quint32(data.size()) << quint32(data.size()) << quint16(fileName.size()) << quint16(0);
        out.writeRawData(fileName.constData(), fileName.size());
        out.writeRawData(data.constData(), data.size());
        // Each central directory entry is 46 bytes plus the name and points back at its local
        // header's offset.
        dir << quint32(0x02014b50) << quint16(20) << quint16(20) << quint16(0) << quint16(0) << quint16(0) << dosDate
            << crc << quint32(data.size()) << quint32(data.size()) << quint16(fileName.size()) << quint16(0)
            << quint16(0) << quint16(0) << quint16(0) << quint32(0) << offset;
        dir.writeRawData(fileName.constData(), fileName.size());
    }
    const quint32 directoryOffset = quint32(zip.size());
    out.writeRawData(directory.constData(), directory.size());
    // The end record writes entry counts 16 bits wide and offsets 32 bits wide, with no zip64
    // records.
    out << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(entries.size()) << quint16(entries.size())
        << quint32(directory.size()) << directoryOffset << quint16(0);
    return zip;
}
