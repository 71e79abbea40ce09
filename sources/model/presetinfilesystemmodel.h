#pragma once

#include <QAbstractListModel>
#include <QDir>
#include <QStringList>

// The local preset store (QML FileSystemModel): under the user path,
// "LocalPresets/<configuration>/<preset>/" holds the files "0" (session) and
// "1".."30" (scenes), UTF-8 text. The rows are the presets of the current
// folder; exports go through the staging folder "LocalPresets/temp". Preset
// names never leave the current folder. Only regular files that are not links,
// of at most 1 MiB, are read, and a preset folder that is a link is none.
class PresetInFileSystemModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int itemCount READ itemCount WRITE setItemCount NOTIFY itemCountChanged)
    Q_PROPERTY(QStringList names READ names NOTIFY namesChanged)
public:
    enum Roles { ModelPresetName = Qt::UserRole + 1 };
    static constexpr int Files = 31;

    explicit PresetInFileSystemModel(QObject* parent = nullptr);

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
    // A file's text, read only from a regular file that is not a link, of at
    // most 1 MiB, without waiting on it; a missing file is empty. Otherwise
    // false, with the reason ("is a link"...).
    static bool readFile(const QString& path, QString* text, QString* problem);
    static QString unreadable(const QString& preset, const QString& file, const QString& problem);
    static QString linkedFolder(const QString& preset);
    QString copyFolder(const QString& preset, const QString& destination) const;
    void failExport(const QString& message);

    QDir m_root;
    QDir m_current;
    QStringList m_rows;
    int m_itemCount = 0;
    QString m_exportName;
    bool m_exporting = false;
    bool m_exportIncomplete = false;
};
