#include "fieldsnear.h"

#include <QQuickItem>

#include <utility>
#include <vector>

namespace {

bool hasProperty(const QObject* object, const char* name)
{
    return object->metaObject()->indexOfProperty(name) >= 0;
}

// A field a person can type in or toggle.
bool isField(const QQuickItem* item)
{
    return (hasProperty(item, "cursorPosition") && !item->property("readOnly").toBool())
        || (item->activeFocusOnTab() && hasProperty(item, "checkable"));
}

struct Walk
{
    QQuickItem* host;
    QQuickItem* field;
    QQuickItem* skip;
    // The drawn items field lies on, with their rectangles in host.
    std::vector<std::pair<QQuickItem*, QRectF>> panels;
    QVariantList found;
    int visited = 0;

    // Whether item (at r) lies under one of the panels, not on it.
    bool hiddenUnder(const QQuickItem* item, const QRectF& r) const
    {
        const QPointF centre = r.center();
        for (const auto& [panel, rect] : panels) {
            if (centre.x() < rect.left() || centre.x() > rect.right() || centre.y() < rect.top()
                || centre.y() > rect.bottom())
                continue;
            bool on = false;
            for (const QQuickItem* q = item->parentItem(); q && !on; q = q->parentItem())
                on = q == panel;
            if (!on)
                return true;
        }
        return false;
    }

    // area: where a field under root may meet the hint, cut by the clipping
    // items around.
    void under(const QQuickItem* root, const QRectF& area)
    {
        const auto children = root->childItems();
        for (QQuickItem* item : children) {
            ++visited;
            // A disabled item's children are disabled too: no field in it.
            if (!item->isVisible() || !item->isEnabled() || item == field || item == skip || item->width() <= 0
                || item->height() <= 0)
                continue;
            const QRectF r = item->mapRectToItem(host, QRectF(0, 0, item->width(), item->height()));
            const bool meets = r.intersects(area);
            if (meets && isField(item) && !hiddenUnder(item, r))
                found.append(r);
            // A clipping item shows nothing of its children outside itself.
            if (!item->clip())
                under(item, area);
            else if (meets)
                under(item, area & r);
        }
    }
};

} // namespace

FieldsNear::FieldsNear(QObject* parent)
    : QObject(parent)
{
}

QVariantList FieldsNear::find(QQuickItem* root, QQuickItem* host, const QRectF& area, QQuickItem* field,
                              QQuickItem* skip)
{
    if (!root || !host)
        return {};
    Walk walk{host, field, skip, {}, {}, 0};
    for (QQuickItem* p = field ? field->parentItem() : nullptr; p && p != root; p = p->parentItem()) {
        if (p->isVisible() && hasProperty(p, "color") && p->width() > 0 && p->height() > 0)
            walk.panels.emplace_back(p, p->mapRectToItem(host, QRectF(0, 0, p->width(), p->height())));
    }
    walk.under(root, area);
    if (walk.visited != m_visited) {
        m_visited = walk.visited;
        emit visitedChanged();
    }
    return walk.found;
}
