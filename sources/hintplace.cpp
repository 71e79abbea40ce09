#include "hintplace.h"

#include <QHash>
#include <QQuickItem>

#include <algorithm>
#include <utility>

namespace {

bool hasProperty(const QObject* object, const char* name)
{
    return object->metaObject()->indexOfProperty(name) >= 0;
}

// Whether a and b overlap (touching edges do not).
bool meets(const QRectF& a, const QRectF& b)
{
    return !b.isEmpty() && a.left() < b.right() && a.right() > b.left() && a.top() < b.bottom()
        && a.bottom() > b.top();
}

// What a type of item may be.
struct Kind
{
    bool typed = false;
    bool checkable = false;
    // Scrolls what it holds, or shows words (which take a press only for a
    // link): a press on it is no control's.
    bool noControl = false;
};

// Marks the kept walk stale at any signal connected to it; its connections
// go with it.
class Watch : public QObject
{
public:
    Watch(bool* stale, QObject* parent)
        : QObject(parent)
        , m_stale(stale)
    {
    }
    void changed() { *m_stale = true; }

private:
    bool* m_stale;
};

struct Walk
{
    QQuickItem* host;
    QQuickItem* field;
    QQuickItem* skip;
    QRectF fieldRect;
    // Told of every change that may move, show, hide, add or remove a control.
    Watch* watch;
    // The drawn items field lies on, with their rectangles in host.
    std::vector<std::pair<QQuickItem*, QRectF>> panels;
    std::vector<std::pair<QRectF, bool>> found;
    int visited = 0;
    // Looked up once a type in a walk (a type goes with its engine).
    QHash<const QMetaObject*, Kind> kinds;

    const Kind& kindOf(const QQuickItem* item)
    {
        auto it = kinds.constFind(item->metaObject());
        if (it == kinds.constEnd())
            it = kinds.insert(item->metaObject(), Kind{hasProperty(item, "cursorPosition"), hasProperty(item, "checkable"),
                                                       item->inherits("QQuickFlickable") || item->inherits("QQuickText")});
        return *it;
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

    void watchShown(QQuickItem* item)
    {
        if (!watch)
            return;
        QObject::connect(item, &QQuickItem::visibleChanged, watch, &Watch::changed);
        QObject::connect(item, &QQuickItem::enabledChanged, watch, &Watch::changed);
    }
    void watchPlace(QQuickItem* item)
    {
        if (!watch)
            return;
        QObject::connect(item, &QQuickItem::xChanged, watch, &Watch::changed);
        QObject::connect(item, &QQuickItem::yChanged, watch, &Watch::changed);
        QObject::connect(item, &QQuickItem::widthChanged, watch, &Watch::changed);
        QObject::connect(item, &QQuickItem::heightChanged, watch, &Watch::changed);
        QObject::connect(item, &QQuickItem::scaleChanged, watch, &Watch::changed);
    }

    // The controls under root that meet area.
    void under(QQuickItem* root, const QRectF& area)
    {
        const auto children = root->childItems();
        for (QQuickItem* item : children) {
            ++visited;
            if (item == field || item == skip)
                continue;
            // A hidden or disabled item may show or take presses later.
            watchShown(item);
            // A disabled item's children are disabled too: no control in it.
            if (!item->isVisible() || !item->isEnabled())
                continue;
            const Kind& kind = kindOf(item);
            const bool typed = kind.typed && !item->property("readOnly").toBool();
            const bool takesKeys = typed || (item->activeFocusOnTab() && kind.checkable);
            const bool pressed = !takesKeys && !kind.noControl && !kind.typed
                && item->acceptedMouseButtons() != Qt::NoButton;
            const bool sized = item->width() > 0 && item->height() > 0;
            // Only a control, a clipping item and what holds them need their place.
            const bool holds = !item->childItems().isEmpty();
            // An item may be given children later (a loader, a repeater's parent).
            if (watch)
                QObject::connect(item, &QQuickItem::childrenChanged, watch, &Watch::changed);
            if (takesKeys || pressed || item->clip() || holds)
                watchPlace(item);
            if ((takesKeys || pressed) && sized) {
                const QRectF r = item->mapRectToItem(host, QRectF(0, 0, item->width(), item->height()));
                // An item that takes presses all around the field (a panel,
                // a backdrop) is no control beside it.
                if (r.intersects(area) && !(pressed && r.contains(fieldRect)) && !hiddenUnder(item, r))
                    found.emplace_back(r, takesKeys);
            }
            if (item->clip()) {
                if (!sized)
                    continue;
                // A clipping item shows nothing of its children outside itself.
                if (!item->mapRectToItem(host, QRectF(0, 0, item->width(), item->height())).intersects(area))
                    continue;
            }
            if (holds)
                under(item, area);
        }
    }
};

} // namespace

HintPlace::HintPlace(QObject* parent)
    : QObject(parent)
{
}

void HintPlace::setReuse(bool reuse)
{
    if (reuse == m_reuse)
        return;
    m_reuse = reuse;
    m_stale = true;
    emit reuseChanged();
}

void HintPlace::setVisited(int visited)
{
    if (visited == m_visited)
        return;
    m_visited = visited;
    emit visitedChanged();
}

const std::vector<HintPlace::Control>& HintPlace::controls(QQuickItem* root, QQuickItem* host, QQuickItem* field,
                                                            QQuickItem* skip, const QRectF& area)
{
    if (m_reuse && !m_stale && root == m_root && host == m_host && field == m_field && skip == m_skip
        && m_area.contains(area)) {
        setVisited(0);
        return m_controls;
    }
    delete m_watch;
    auto* watch = m_reuse ? new Watch(&m_stale, this) : nullptr;
    m_watch = watch;
    m_stale = false;
    const QRectF fieldRect =
        field ? field->mapRectToItem(host, QRectF(0, 0, field->width(), field->height())) : QRectF();
    Walk walk{host, field, skip, fieldRect, watch, {}, {}, 0, {}};
    for (QQuickItem* p = field ? field->parentItem() : nullptr; p && p != root; p = p->parentItem()) {
        if (p->isVisible() && hasProperty(p, "color") && p->width() > 0 && p->height() > 0)
            walk.panels.emplace_back(p, p->mapRectToItem(host, QRectF(0, 0, p->width(), p->height())));
    }
    // The field's own place decides what lies around it.
    if (field)
        walk.watchPlace(field);
    if (watch)
        connect(root, &QQuickItem::childrenChanged, watch, &Watch::changed);
    walk.under(root, area);
    m_controls.clear();
    for (const auto& [rect, takesKeys] : walk.found)
        m_controls.push_back({rect, takesKeys});
    m_root = root;
    m_host = host;
    m_field = field;
    m_skip = skip;
    m_area = area;
    setVisited(walk.visited);
    ++m_walks;
    emit walksChanged();
    return m_controls;
}

QRectF HintPlace::place(QQuickItem* root, QQuickItem* host, QQuickItem* field, QQuickItem* skip,
                         const QVariantList& sizes, const QRectF& avoid, qreal gap)
{
    if (!host || !field || sizes.isEmpty())
        return {};
    std::vector<QSizeF> boxes;
    qreal tallest = 0;
    for (const QVariant& size : sizes) {
        boxes.push_back(size.toSizeF());
        tallest = std::max(tallest, boxes.back().height());
    }
    const qreal w = host->width(), h = host->height();
    const QRectF f = field->mapRectToItem(host, QRectF(0, 0, field->width(), field->height()));
    // The band the places lie in.
    const QRectF area(0, f.top() - tallest, w, f.height() + 2 * tallest);
    static const std::vector<Control> none;
    const std::vector<Control>& found = root ? controls(root, host, field, skip, area) : none;

    // Under, above, beside; then under or above further right or left.
    const auto spots = [&](const QSizeF& box) {
        const qreal x = std::max<qreal>(0, std::min(f.left(), w - box.width()));
        std::vector<QRectF> at{QRectF(QPointF(x, f.bottom()), box), QRectF(QPointF(x, f.top() - box.height()), box),
                               QRectF(QPointF(f.right() + gap, f.top()), box),
                               QRectF(QPointF(f.left() - box.width() - gap, f.top()), box)};
        for (qreal other : {f.right() - box.width(), w - box.width(), f.right() + gap, qreal(0)}) {
            at.emplace_back(QPointF(other, f.bottom()), box);
            at.emplace_back(QPointF(other, f.top() - box.height()), box);
        }
        return at;
    };
    // 0: clear of every control, 1: of every field, 2: of the focused one.
    const auto clear = [&](const QRectF& r, int pass) {
        if (r.left() < 0 || r.top() < 0 || r.right() > w || r.bottom() > h || meets(r, f) || meets(r, avoid))
            return false;
        return pass == 2 || std::none_of(found.begin(), found.end(), [&](const Control& c) {
                   return (pass == 0 || c.field) && meets(r, c.rect);
               });
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (const QSizeF& box : boxes) {
            for (const QRectF& r : spots(box)) {
                if (clear(r, pass))
                    return r;
            }
        }
    }
    // No place inside: under, or above where under leaves the host.
    const auto first = spots(boxes.front());
    return first[f.bottom() + boxes.front().height() > h ? 1 : 0];
}
