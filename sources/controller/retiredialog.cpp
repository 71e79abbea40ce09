#include "controller/retiredialog.h"

#include <QDialog>
#include <QFileDialog>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace {

// Closes a window open inside a dialog with the answer that cancels it.
void cancel(QWidget* window)
{
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        // Closing answers with its escape button; a box without one refuses.
        if (!box->close())
            box->reject();
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
}

} // namespace

void retireDialog(QDialog* dialog)
{
    if (!dialog)
        return;
    Q_ASSERT(!dialog->parent());
    QObject::disconnect(dialog, &QDialog::finished, nullptr, nullptr);
    QObject::disconnect(dialog, &QDialog::accepted, nullptr, nullptr);
    QObject::disconnect(dialog, &QDialog::rejected, nullptr, nullptr);
    if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
        QObject::disconnect(files, &QFileDialog::fileSelected, nullptr, nullptr);
        QObject::disconnect(files, &QFileDialog::filesSelected, nullptr, nullptr);
        QObject::disconnect(files, &QFileDialog::urlSelected, nullptr, nullptr);
        QObject::disconnect(files, &QFileDialog::urlsSelected, nullptr, nullptr);
    }

    // The menus and dialogs shown inside it, innermost first (a window
    // opened from another is its descendant).
    QList<QPointer<QWidget>> inner;
    const QList<QWidget*> children = dialog->findChildren<QWidget*>();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QWidget* window = *it;
        if (window->isWindow() && window->isVisible()
            && (qobject_cast<QMenu*>(window) || qobject_cast<QDialog*>(window)))
            inner.append(window);
    }

    // The dialog goes once the last of them has; each stays until its loop
    // has returned (one on that loop's stack is destroyed then).
    struct Pending
    {
        int windows = 0;
        bool deleting = false;
    };
    auto pending = std::make_shared<Pending>();
    const auto deleteWhenAlone = [dialog, pending] {
        if (pending->windows == 0 && !pending->deleting) {
            pending->deleting = true;
            dialog->deleteLater();
        }
    };
    for (const QPointer<QWidget>& window : inner) {
        ++pending->windows;
        QObject::connect(window, &QObject::destroyed, dialog, [pending, deleteWhenAlone] {
            --pending->windows;
            deleteWhenAlone();
        });
    }
    for (const QPointer<QWidget>& window : inner) {
        if (window)
            cancel(window);
    }
    dialog->hide();
    deleteWhenAlone();
}
