/*
 * Keeps at most one QFileDialog open for a page. open() first takes down any dialog still shown,
 * then builds, shows and announces a new one. The dialog's finished signal stores the chosen URLs
 * and emits accepted(), or emits rejected(). takeDown() clears m_dialog before retiring the
 * dialog, so a late answer from it reaches no one.
 */
#include "localfilechooser.h"

#include "controller/retiredialog.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QWindow>

#include <utility>

LocalFileChooser::LocalFileChooser(QObject* parent)
    : QObject(parent)
{
}

// No visibleChanged from here: a binding would read a half-destroyed object.
LocalFileChooser::~LocalFileChooser()
{
    takeDown();
}

void LocalFileChooser::open()
{
    close();
    auto* dialog = new QFileDialog(nullptr, m_title, m_startFolder.toLocalFile());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!m_nameFilters.isEmpty())
        dialog->setNameFilters(m_nameFilters);
    dialog->setWindowModality(Qt::ApplicationModal);
    // It stands over the window that asked, as a page's dialog does.
    dialog->winId();
    if (QWindow* asking = QGuiApplication::focusWindow(); asking && dialog->windowHandle())
        dialog->windowHandle()->setTransientParent(asking);
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        // A dialog already taken down by close() or a later open() is no longer m_dialog, so its
        // answer is dropped here.
        if (m_dialog != dialog)
            return;
        m_dialog = nullptr;
        dialog->deleteLater();
        emit visibleChanged();
        if (result != QDialog::Accepted) {
            emit rejected();
            return;
        }
        m_fileUrls = dialog->selectedUrls();
        emit fileUrlsChanged();
        emit accepted();
    });
    m_dialog = dialog;
    dialog->show();
    emit visibleChanged();
}

void LocalFileChooser::close()
{
    if (takeDown())
        emit visibleChanged();
}

bool LocalFileChooser::takeDown()
{
    QPointer<QFileDialog> open = std::exchange(m_dialog, nullptr);
    if (!open)
        return false;
    retireDialog(open);
    return true;
}
