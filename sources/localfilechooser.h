#pragma once

#include <QFileDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

// Picks one file on this computer for a page (QML `LocalFileDialog`). open()
// shows the dialog application-modal and returns: the answer comes through
// the window's loop (accepted() or rejected()), and the dialog goes unanswered
// with this object, so a page replaced meanwhile starts nothing; a dialog
// closed while a window of its own is open inside it (its menu, its delete
// question) is retired and outlives this object safely. Any name is
// taken, so the dialog never runs a "file not found" box of its own (an event
// loop in the window's thread): whoever reads the file says why it cannot.
class LocalFileChooser : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title MEMBER m_title NOTIFY titleChanged)
    // The folder the dialog lists each time it opens.
    Q_PROPERTY(QUrl startFolder MEMBER m_startFolder NOTIFY startFolderChanged)
    Q_PROPERTY(QStringList nameFilters MEMBER m_nameFilters NOTIFY nameFiltersChanged)
    Q_PROPERTY(QUrl fileUrl READ fileUrl NOTIFY fileUrlsChanged)
    Q_PROPERTY(QList<QUrl> fileUrls READ fileUrls NOTIFY fileUrlsChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)

public:
    explicit LocalFileChooser(QObject* parent = nullptr);
    ~LocalFileChooser() override;

    QUrl fileUrl() const { return m_fileUrls.value(0); }
    QList<QUrl> fileUrls() const { return m_fileUrls; }
    bool isVisible() const { return m_dialog != nullptr; }

    // Opens the dialog in startFolder; one already open goes unanswered.
    Q_INVOKABLE void open();
    // Takes the dialog down unanswered.
    Q_INVOKABLE void close();

signals:
    void titleChanged();
    void startFolderChanged();
    void nameFiltersChanged();
    void fileUrlsChanged();
    void visibleChanged();
    void accepted();
    void rejected();

private:
    // Retires the open dialog; false when none was open.
    bool takeDown();

    QString m_title;
    QUrl m_startFolder;
    QStringList m_nameFilters;
    QList<QUrl> m_fileUrls;
    QPointer<QFileDialog> m_dialog;
};
