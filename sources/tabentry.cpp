/*
 * Watches one item through an event filter and emits entered() when that item gets focus by Tab or
 * Backtab. The filter moves with the item property and is removed on destruction.
 */
#include "tabentry.h"

#include <QFocusEvent>

TabEntry::TabEntry(QObject* parent)
    : QObject(parent)
{
}

TabEntry::~TabEntry()
{
    // A QPointer becomes null once the item is destroyed, so a dead item is never touched here.
    if (m_item)
        m_item->removeEventFilter(this);
}

void TabEntry::setItem(QQuickItem* item)
{
    if (item == m_item)
        return;
    if (m_item)
        m_item->removeEventFilter(this);
    m_item = item;
    if (m_item)
        m_item->installEventFilter(this);
    emit itemChanged();
}

bool TabEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_item && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            emit entered();
    }
    // The event is always passed on and never consumed, so the item still handles its own focus.
    return QObject::eventFilter(watched, event);
}
