#include "fieldsnear.h"

#include <QHash>
#include <QQuickItem>

#include <utility>
#include <vector>

namespace {

bool hasProperty(const QObject* object, const char* name)
{
    return object->metaObject()->indexOfProperty(name) >= 0;
}

// What a type of item may be.
struct Kind
{
    bool typed = false;
    bool checkable = false;
};

struct Walk
{
    QQuickItem* host;
    QQuickItem* field;
    QQuickItem* skip;
    // The drawn items field lies on, with their rectangles in host.
    std::vector<std::pair<QQuickItem*, QRectF>> panels;
    QVariantList found;
    int visited = 0;
    // Looked up once a type in a walk (a type goes with its engine).
    QHash<const QMetaObject*, Kind> kinds;

    // A field a person can type in or toggle.
    bool isField(const QQuickItem* item)
    {
        auto it = kinds.constFind(item->metaObject());
        if (it == kinds.constEnd())
            it = kinds.insert(item->metaObject(), Kind{hasProperty(item, "cursorPosition"), hasProperty(item, "checkable")});
        return (it->typed && !item->property("readOnly").toBool()) || (item->activeFocusOnTab() && it->checkable);
    }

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

    // The fields under root that meet area.
    void under(const QQuickItem* root, const QRectF& area)
    {
        const auto children = root->childItems();
        for (QQuickItem* item : children) {
            ++visited;
            // A disabled item's children are disabled too: no field in it.
            if (!item->isVisible() || !item->isEnabled() || item == field || item == skip || item->width() <= 0
                || item->height() <= 0)
                continue;
            // Only a field and a clipping item need their place.
            const bool takesKeys = isField(item);
            if (takesKeys || item->clip()) {
                const QRectF r = item->mapRectToItem(host, QRectF(0, 0, item->width(), item->height()));
                const bool meets = r.intersects(area);
                if (takesKeys && meets && !hiddenUnder(item, r))
                    found.append(r);
                // A clipping item shows nothing of its children outside itself.
                if (!meets && item->clip())
                    continue;
            }
            under(item, area);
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
    Walk walk{host, field, skip, {}, {}, 0, {}};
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
