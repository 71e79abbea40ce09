/*
 * Watches mouse presses and first touch points on the window of the first listed item that has
 * one, and only while active. On each press, the scene point is tested against the shielded items
 * and the watched items. pressed() is emitted for a press on a shielded item or outside every
 * watched item. Only a shielded press is consumed. Items are held by QPointer, so deleted items
 * read as null and are skipped.
 */
#include "outsidepress.h"

#include <QMouseEvent>
#include <QTouchEvent>

OutsidePress::OutsidePress(QObject* parent)
    : QObject(parent)
{
}

OutsidePress::~OutsidePress()
{
    // Only a window that still exists has the filter removed.
    if (m_window)
        m_window->removeEventFilter(this);
}

void OutsidePress::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // Re-running watch() lets deactivation remove the filter and activation install it.
    watch();
    emit activeChanged();
}

OutsidePress::Items OutsidePress::fromList(const QVariantList& list)
{
    Items items;
    for (const QVariant& v : list) {
        // Entries that are not Qt Quick items are left out without notice.
        if (auto* item = qobject_cast<QQuickItem*>(v.value<QObject*>()))
            items.append(item);
    }
    return items;
}

QVariantList OutsidePress::toList(const Items& items)
{
    QVariantList list;
    for (const auto& item : items)
        list.append(QVariant::fromValue<QObject*>(item.data()));
    return list;
}

QVariantList OutsidePress::items() const
{
    return toList(m_items);
}

void OutsidePress::setItems(const QVariantList& items)
{
    m_items = fromList(items);
    // Changing the items may move the filter to another window. The shielded list does not affect
    // which window is watched.
    watch();
    emit itemsChanged();
}

QVariantList OutsidePress::shielded() const
{
    return toList(m_shielded);
}

void OutsidePress::setShielded(const QVariantList& items)
{
    m_shielded = fromList(items);
    emit shieldedChanged();
}

// Filters the window of the first item while active, and nothing otherwise.
void OutsidePress::watch()
{
    QQuickWindow* window = nullptr;
    if (m_active) {
        for (const auto& item : m_items) {
            // Deleted items, and items not yet placed in a window, are passed over.
            if (item && item->window()) {
                window = item->window();
                break;
            }
        }
    }
    // When inactive, window stays null, so this removes any installed filter. An unchanged window
    // is left as it is.
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool OutsidePress::inside(const Items& items, const QPointF& scenePos)
{
    for (const auto& item : items) {
        // The scene point is mapped into each item's coordinates. A hidden item never counts as
        // hit.
        if (item && item->isVisible() && item->contains(item->mapFromScene(scenePos)))
            return true;
    }
    return false;
}

bool OutsidePress::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && m_active) {
        QPointF pos;
        bool press = false;
        if (event->type() == QEvent::MouseButtonPress) {
            // The window position is used as the scene point that inside() maps.
            pos = static_cast<QMouseEvent*>(event)->windowPos();
            press = true;
        } else if (event->type() == QEvent::TouchBegin) {
            // Only the first touch point of a touch begin is tested.
            const auto points = static_cast<QTouchEvent*>(event)->touchPoints();
            if (!points.isEmpty()) {
                pos = points.first().scenePos();
                press = true;
            }
        }
        if (press) {
            const bool taken = inside(m_shielded, pos);
            // A press on a shielded pop-up is reported even when it lies over a watched item. A
            // press on a watched item alone reports nothing. A press elsewhere is reported and
            // still delivered.
            if (taken || !inside(m_items, pos))
                emit pressed();
            if (taken)
                return true;
        }
    }
    // Every event that is not consumed above continues to the base handler and reaches its target
    // as usual.
    return QObject::eventFilter(watched, event);
}
