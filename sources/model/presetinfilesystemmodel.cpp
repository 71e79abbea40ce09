/*
 * Keeps presets as folders of text files inside a configuration folder, and lists the preset
 * folders of the current folder as a list model with a single role. Every operation that takes a
 * name first passes it through checkName, which emits error with the reason when it refuses the
 * name. An export is a sequence of calls: addPresetToFileSystem writes file "0" to the staging
 * folder and arms m_exporting, then addSceneToFileSystem writes each scene, and the last scene
 * moves the whole staging folder under its final name. Copy, rename, delete and a completed export
 * then rebuild the rows from disk through populateModel.
 */
#include "model/presetinfilesystemmodel.h"
#include "model/presetname.h"

#include "base/boundedfile.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace {
// All instances share this value, and the constructor reads it, so setUserPath must be called
// before a model is built for the path to take effect.
QString s_userPath;
// The number of times writeFile tries to open and fill one file before it gives up.
constexpr int WriteAttempts = 4;
// No preset file comes near this size.
constexpr qint64 MaxFileBytes = 1024 * 1024;
// The name of the export staging folder, which is a direct child of m_root and not of a
// configuration folder.
const QString Staging = QStringLiteral("temp");

} // namespace

PresetInFileSystemModel::PresetInFileSystemModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_root(userPath() + QStringLiteral("/LocalPresets"))
{
    // A failure to create the root is only logged, and construction goes on.
    if (!m_root.exists() && !QDir().mkpath(m_root.absolutePath()))
        qDebug() << Q_FUNC_INFO << "cannot create" << m_root.absolutePath();
    // Until setCurrConfig is called, presets are listed from and written directly into the root.
    m_current = m_root;
}

PresetInFileSystemModel::~PresetInFileSystemModel()
{
    // Destroying the model while an export runs removes the staged files, so no partial preset
    // stays under LocalPresets/temp.
    cancelExport();
}

void PresetInFileSystemModel::cancelExport()
{
    // The staging folder is removed only while an export is armed; with none running, nothing is
    // touched.
    if (!m_exporting)
        return;
    m_exporting = false;
    QDir(stagingPath()).removeRecursively();
}

void PresetInFileSystemModel::setUserPath(const QString& path)
{
    s_userPath = path;
}

QString PresetInFileSystemModel::userPath()
{
    // An empty override, including one set back to empty, falls back to the platform's writable
    // application data location.
    if (s_userPath.isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return s_userPath;
}

int PresetInFileSystemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant PresetInFileSystemModel::data(const QModelIndex& index, int role) const
{
    // Only the preset-name role is served; any other role, or a row out of range, gives an invalid
    // QVariant.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || role != ModelPresetName)
        return QVariant();
    return m_rows.at(index.row());
}

QHash<int, QByteArray> PresetInFileSystemModel::roleNames() const
{
    return { { ModelPresetName, "ModelPresetName" } };
}

void PresetInFileSystemModel::setCurrConfig(int currConfig)
{
    // Zero and negative numbers are ignored, and the current folder stays as it is.
    if (currConfig <= 0)
        return;
    // The number is appended to the current folder, not to the root: starting from the root, 3
    // gives LocalPresets/3, which is created if it is missing.
    const QString path = m_current.absolutePath() + QLatin1Char('/') + QString::number(currConfig);
    if (!QFileInfo::exists(path) && !QDir().mkdir(path))
        qDebug() << Q_FUNC_INFO << "cannot create" << path;
    // The current folder switches to the new path even when creating it failed; the failure is
    // only logged.
    m_current = QDir(path);
}

void PresetInFileSystemModel::populateModel()
{
    // Rows are emptied with a model reset, then each folder is appended one at a time, sorted by
    // name with case ignored.
    clearModel();
    // A folder that is a link is not a preset: it may lead anywhere.
    const QStringList folders =
        m_current.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QString& folder : folders)
        addPreset(folder);
}

void PresetInFileSystemModel::clearModel()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    // itemCount and names are kept in step with m_rows after each change, so QML bindings on
    // either property refresh along with the view.
    setItemCount(0);
    emit namesChanged();
}

void PresetInFileSystemModel::addPreset(const QString& presetData)
{
    // Appends one row at the end, between the insert notifications that attached views need.
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(presetData);
    endInsertRows();
    setItemCount(m_rows.size());
    emit namesChanged();
}

void PresetInFileSystemModel::setItemCount(int itemCount)
{
    // itemCountChanged is emitted only when the count really changes.
    if (itemCount == m_itemCount)
        return;
    m_itemCount = itemCount;
    emit itemCountChanged(m_itemCount);
}

QString PresetInFileSystemModel::availablePresetName(const QString& str, int count) const
{
    // Returns the first name not yet among the rows, trying suffixes recursively. Trace with
    // "Live" and "Live-1" present: "Live" becomes "Live-1" at count 0, then at count 1 the numeric
    // tail 1 gives "Live-2", which is returned if it is free.
    if (!m_rows.contains(str))
        return str;
    QString candidate;
    if (count == 0) {
        candidate = str + QStringLiteral("-1");
    } else {
        const int dash = str.lastIndexOf(QLatin1Char('-'));
        const QString before = dash < 0 ? QString() : str.left(dash);
        bool isNumber = false;
        const int m = dash < 0 ? 0 : str.mid(dash + 1).toInt(&isNumber);
        // A tail that is not a number gets count+1 after the part before the dash: "Live-A", taken
        // at count 1, gives "Live-2".
        if (dash >= 0 && isNumber)
            candidate = before + QLatin1Char('-') + QString::number(m + 1);
        else
            candidate = before + QLatin1Char('-') + QString::number(count + 1);
    }
    return availablePresetName(candidate, count + 1);
}

QString PresetInFileSystemModel::nameProblem(const QString& name) const
{
    // Names are judged against the current configuration folder, so an accepted name must sit
    // directly inside it.
    return presetNameProblem(m_current.absolutePath(), name);
}

bool PresetInFileSystemModel::checkName(const QString& name)
{
    // An empty problem means the name is accepted; otherwise the same sentence goes to the log and
    // to the error signal.
    const QString problem = nameProblem(name);
    if (problem.isEmpty())
        return true;
    qDebug() << Q_FUNC_INFO << problem;
    emit error(problem);
    return false;
}

QString PresetInFileSystemModel::presetPath(const QString& name) const
{
    // Meaningful only after checkName has accepted the name; the path is not checked again here.
    return m_current.absolutePath() + QLatin1Char('/') + name;
}

QString PresetInFileSystemModel::stagingPath() const
{
    return m_root.absolutePath() + QLatin1Char('/') + Staging;
}

// UTF-8 whatever the locale, no byte-order mark, nothing appended; never over
// an existing file.
bool PresetInFileSystemModel::writeFile(const QString& path, const QString& text)
{
    // An existing file is refused at once, without going through the retry loop.
    if (QFileInfo::exists(path)) {
        qDebug() << Q_FUNC_INFO << "exists already" << path;
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    // Makes up to WriteAttempts tries. Each open uses NewOnly, so a partial file from an earlier
    // try has to be removed before the next open can succeed.
    for (int attempt = 0; attempt < WriteAttempts; ++attempt) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        // Success needs every byte written and a successful flush; a short write counts as a
        // failure, and the partial file is removed before the next try.
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        if (written)
            return true;
        file.remove();
    }
    qDebug() << Q_FUNC_INFO << "cannot write" << path;
    return false;
}

// The text ends at a NUL byte and loses its carriage returns; a missing file
// is empty.
bool PresetInFileSystemModel::readFile(const BoundedFolder& folder, const QString& name, QString* text,
                                       QString* problem)
{
    // Both outputs are cleared first, so the caller sees empty text and no reason unless they are
    // set below.
    text->clear();
    problem->clear();
    BoundedFile file;
    QByteArray bytes;
    // MaxFileBytes caps the size that open accepts. A missing file counts as success with empty
    // text, which is why absent scene files read as empty.
    if (!file.open(folder, name, MaxFileBytes)) {
        if (file.missing())
            return true;
        *problem = file.problem();
        return false;
    }
    if (!file.readAll(&bytes)) {
        *problem = file.problem();
        return false;
    }
    // Trace: the bytes "a\r\nb\0c" become "a\nb". Everything from the first NUL on is cut, then
    // every carriage return is dropped before UTF-8 decoding.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    bytes.replace('\r', QByteArray());
    *text = QString::fromUtf8(bytes);
    return true;
}

// The texts of the preset's files "0".."30", read from its folder opened once.
bool PresetInFileSystemModel::readPreset(const QString& preset, QStringList* texts)
{
    texts->clear();
    BoundedFolder folder;
    // The folder is opened once, and each file is opened relative to it. A folder that is a link
    // gets its own message; any other failure is reported as the preset not being on this
    // computer.
    if (!folder.open(presetPath(preset))) {
        emit error(folder.isLink() ? linkedFolder(preset)
                                   : QStringLiteral("Profile %1 is not on this computer.").arg(quotedName(preset)));
        return false;
    }
    // Files "0" to "30" are read in order, and the first unreadable one stops the read with its
    // reason. On success, texts holds exactly Files entries, with empty strings for missing files.
    for (int i = 0; i < Files; ++i) {
        const QString file = QString::number(i);
        QString text;
        QString problem;
        if (!readFile(folder, file, &text, &problem)) {
            emit error(unreadable(preset, file, problem));
            return false;
        }
        *texts << text;
    }
    return true;
}

QString PresetInFileSystemModel::unreadable(const QString& preset, const QString& file, const QString& problem)
{
    // Both names are shown through quotedName, with control characters replaced and long names
    // shortened.
    return QStringLiteral("Profile %1 could not be read: file %2 %3.").arg(quotedName(preset), quotedName(file), problem);
}

QString PresetInFileSystemModel::linkedFolder(const QString& preset)
{
    return QStringLiteral("Profile %1 could not be read: its folder is a link.").arg(quotedName(preset));
}

void PresetInFileSystemModel::failExport(const QString& message)
{
    // The export is disarmed before cleanup, so later addSceneToFileSystem calls are ignored until
    // a new addPresetToFileSystem.
    m_exporting = false;
    QDir(stagingPath()).removeRecursively();
    emit error(message);
    emit exportPresetFailed();
}

void PresetInFileSystemModel::addPresetToFileSystem(const QString& fileName, const QString& presetConfig)
{
    // Any earlier export is dropped first, so a refused name leaves no export armed. Staging is
    // then wiped and recreated so that no scene from an earlier export gets mixed in.
    m_exporting = false;
    if (!checkName(fileName)) {
        emit exportPresetFailed();
        return;
    }
    m_exportName = fileName;
    QDir(stagingPath()).removeRecursively();
    QDir().mkpath(stagingPath());
    // The session text becomes file "0"; the export is armed for scenes only after that write
    // succeeds.
    if (!writeFile(stagingPath() + QStringLiteral("/0"), presetConfig)) {
        failExport(QStringLiteral("Profile %1 could not be written to this computer.").arg(quotedName(fileName)));
        return;
    }
    m_exporting = true;
}

void PresetInFileSystemModel::addSceneToFileSystem(const QString& folderName, const QString& fileName,
                                                   const QString& presetConfig)
{
    bool isNumber = false;
    const int scene = fileName.toInt(&isNumber);
    // Accepts only a running export and a plain scene number from 1 to Files-1. "07" and "+7" fail
    // the round trip through QString::number, and "0" belongs to the session.
    if (!m_exporting || !isNumber || scene < 1 || scene >= Files || fileName != QString::number(scene)) {
        qDebug() << Q_FUNC_INFO << "no export for scene" << fileName;
        return;
    }
    const QString name = quotedName(m_exportName);
    // Recreated here in case the folder vanished between calls.
    QDir().mkpath(stagingPath());
    if (!writeFile(stagingPath() + QLatin1Char('/') + fileName, presetConfig)) {
        failExport(QStringLiteral("Profile %1 could not be written to this computer (scene %2).").arg(name, fileName));
        return;
    }
    // Completion is checked only when scene Files-1 (30) arrives. Scenes may come in any order
    // before it, but by then all 31 files must exist.
    if (scene != Files - 1)
        return;
    for (int i = 0; i < Files; ++i) {
        if (!QFileInfo::exists(stagingPath() + QLatin1Char('/') + QString::number(i))) {
            failExport(QStringLiteral("Profile %1 is incomplete: scene %2 is missing.").arg(name).arg(i));
            return;
        }
    }
    // Complete or absent: the whole folder moves into place at once.
    const QString destination = presetPath(m_exportName);
    // A preset that already has this name makes the export fail, and its staging is removed rather
    // than merged in.
    if (QFileInfo::exists(destination)) {
        failExport(QStringLiteral("Profile %1 exists already.").arg(name));
        return;
    }
    // A single rename of the staging folder, so the preset appears with all its files or not at
    // all.
    if (!QDir().rename(stagingPath(), destination)) {
        failExport(QStringLiteral("Profile %1 could not be stored on this computer.").arg(name));
        return;
    }
    m_exporting = false;
    populateModel();
    emit allScenesExportedToFS();
    // Gives the row of folderName in the rebuilt list, or -1 when no row has that name; folderName
    // plays no part in where the files went.
    emit indexOfEditedPreset(m_rows.indexOf(folderName));
}

void PresetInFileSystemModel::transfer(const QString& transferFileName)
{
    QStringList texts;
    // The 31 texts are emitted only when the name is accepted and every file was read; any failure
    // goes out through error instead.
    if (checkName(transferFileName) && readPreset(transferFileName, &texts))
        emit presetAndSceneAvailable(texts);
}

// The preset's files that are not empty, written into a new hidden folder of
// the current folder that then takes the destination's name: never half a
// preset. The reason when one cannot be written.
QString PresetInFileSystemModel::writePreset(const QString& preset, const QStringList& texts,
                                             const QString& destination) const
{
    const QString failed = QStringLiteral("Profile %1 could not be copied.").arg(quotedName(preset));
    // The XXXXXX becomes a unique suffix, and the folder sits in the current configuration folder,
    // the same place as the destination of the final rename.
    QTemporaryDir partial(m_current.absolutePath() + QStringLiteral("/.copy-XXXXXX"));
    // Auto-removal is off; on failure, the folder is cleaned up by hand below.
    partial.setAutoRemove(false);
    if (!partial.isValid())
        return failed;
    bool written = true;
    // Empty texts are not written, so the copy has the same absent files that readFile read as
    // empty. The first failed write stops the loop.
    for (int i = 0; i < texts.size() && written; ++i) {
        if (!texts.at(i).isEmpty())
            written = writeFile(partial.filePath(QString::number(i)), texts.at(i));
    }
    // The rename happens only when every write succeeded; an empty return means the copy is in
    // place.
    if (written && QDir().rename(partial.path(), destination))
        return QString();
    // Only what was written here goes.
    for (int i = 0; i < texts.size(); ++i)
        QFile::remove(partial.filePath(QString::number(i)));
    // rmdir removes only an empty folder, so the folder goes only if the file removals left
    // nothing else in it.
    QDir().rmdir(partial.path());
    return failed;
}

bool PresetInFileSystemModel::copy(const QString& src, const QString& dest)
{
    emit busy(true, QStringLiteral("Copying to ... "));
    bool done = false;
    QStringList texts;
    if (checkName(src) && checkName(dest)) {
        const QString destination = presetPath(dest);
        // exists() is false for a link whose target is missing, so the isSymLink test also refuses
        // such a dangling link as a destination.
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
            emit error(QStringLiteral("Profile %1 exists already.").arg(quotedName(dest)));
        } else if (readPreset(src, &texts)) {
            const QString problem = writePreset(src, texts, destination);
            done = problem.isEmpty();
            if (!done)
                emit error(problem);
        }
    }
    // The rows are rebuilt and busy is cleared on every path, whether the copy succeeded or not.
    populateModel();
    emit busy(false, QString());
    return done;
}

void PresetInFileSystemModel::rename(const QString& fileName, const QString& newName)
{
    if (checkName(fileName) && checkName(newName)) {
        if (QFileInfo::exists(presetPath(newName))) {
            qDebug() << Q_FUNC_INFO << "same path already exist";
            emit error(QStringLiteral("Profile %1 exists already.").arg(quotedName(newName)));
        } else if (!m_current.rename(fileName, newName)) {
            qDebug() << Q_FUNC_INFO << "could not rename";
            emit error(QStringLiteral("Profile %1 could not be renamed.").arg(quotedName(fileName)));
        } else {
            populateModel();
            // After the rebuild, reports the new row of the renamed preset.
            emit indexOfEditedPreset(m_rows.indexOf(newName));
        }
    }
    emit busy(false, QString());
}

void PresetInFileSystemModel::deletePreset(const QString& deleteFile)
{
    emit busy(true, QStringLiteral("Deleting preset..."));
    if (checkName(deleteFile)) {
        const QString path = presetPath(deleteFile);
        // A real folder is removed with its contents; a regular file, or nothing at that path, is
        // left alone, but the rows are still rebuilt.
        const QFileInfo info(path);
        // A link goes, never what it points to.
        if (info.isSymLink())
            QFile::remove(path);
        else if (info.isDir())
            QDir(path).removeRecursively();
    }
    populateModel();
    emit busy(false, QString());
}
