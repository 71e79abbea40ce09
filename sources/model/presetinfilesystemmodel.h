#pragma once

#include <QAbstractListModel>
#include <QDir>
#include <QStringList>

class BoundedFolder;

// The local preset store (QML FileSystemModel): under the user path,
// "LocalPresets/<configuration>/<preset>/" holds the files "0" (session) and
// "1".."30" (scenes), UTF-8 text. The rows are the presets of the current
// folder; exports go through the staging folder "LocalPresets/temp" and copies
// through a hidden folder beside the new one, each moved into place whole.
// Preset names never leave the current folder. A preset folder is opened once,
// never through a link, and only its files "0".."30" are read, relative to
// it: regular files with a single link, of at most 1 MiB.
class PresetInFileSystemModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int itemCount READ itemCount WRITE setItemCount NOTIFY itemCountChanged)
    Q_PROPERTY(QStringList names READ names NOTIFY namesChanged)
public:
    enum Roles { ModelPresetName = Qt::UserRole + 1 };
    static constexpr int Files = 31;

    explicit PresetInFileSystemModel(QObject* parent = nullptr);
    // An export not finished goes with the model: nothing of it stays.
    ~PresetInFileSystemModel() override;

    // The folder the store lives in (the application's data folder by default).
    static void setUserPath(const QString& path);
    static QString userPath();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int itemCount() const { return m_itemCount; }
    QString currentPath() const { return m_current.absolutePath(); }
    QStringList names() const { return m_rows; }

    Q_INVOKABLE void setCurrConfig(int currConfig);
    Q_INVOKABLE void populateModel();
    Q_INVOKABLE QString availablePresetName(const QString& str, int count = 0) const;
    // Why name cannot be a preset folder, or empty when it can.
    Q_INVOKABLE QString nameProblem(const QString& name) const;
    Q_INVOKABLE void addPresetToFileSystem(const QString& fileName, const QString& presetConfig);
    Q_INVOKABLE void addSceneToFileSystem(const QString& folderName, const QString& fileName,
                                          const QString& presetConfig);
    // Ends a running export: its staging folder goes, the store is as before.
    Q_INVOKABLE void cancelExport();
    Q_INVOKABLE void transfer(const QString& transferFileName);
    Q_INVOKABLE bool copy(const QString& src, const QString& dest);
    Q_INVOKABLE void rename(const QString& fileName, const QString& newName);
    Q_INVOKABLE void deletePreset(const QString& deleteFile);

signals:
    void busy(bool busy, const QString& msg);
    void indexOfEditedPreset(int editedPresetNum);
    void presetAndSceneAvailable(const QStringList& configData);
    void itemCountChanged(int itemCount);
    void namesChanged();
    void allScenesExportedToFS();
    void exportPresetFailed();
    // A refused name or a failed operation, as the user reads it.
    void error(const QString& message);

public slots:
    void clearModel();
    void addPreset(const QString& presetData);
    void setItemCount(int itemCount);

private:
    QString presetPath(const QString& name) const;
    QString stagingPath() const;
    // Refuses (error signal) a name that is not a folder of the current folder.
    bool checkName(const QString& name);
    static bool writeFile(const QString& path, const QString& text);
    // The text of the file name of folder, read only from a regular file that
    // is not a link and has a single link, of at most 1 MiB, without waiting
    // on it; a missing file is empty. Otherwise false, with the reason ("is a
    // link"...).
    static bool readFile(const BoundedFolder& folder, const QString& name, QString* text, QString* problem);
    // The texts of files "0".."30" of preset, read relative to its folder
    // opened once (never a link); otherwise false and the error signal.
    bool readPreset(const QString& preset, QStringList* texts);
    QString writePreset(const QString& preset, const QStringList& texts, const QString& destination) const;
    static QString unreadable(const QString& preset, const QString& file, const QString& problem);
    static QString linkedFolder(const QString& preset);
    void failExport(const QString& message);

    QDir m_root;
    QDir m_current;
    QStringList m_rows;
    int m_itemCount = 0;
    QString m_exportName;
    bool m_exporting = false;
    bool m_exportIncomplete = false;
};
