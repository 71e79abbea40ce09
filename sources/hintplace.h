#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariantList>

#include <vector>

class QQuickItem;

// Where a field's hint goes (QML singleton HintPlace): clear of the controls
// shown near the field. One walk of the item tree in C++ finds them and
// leaves out what cannot show one there (hidden or disabled items, what a
// clipping item cuts away); its result is kept while the layout stays, so a
// key typed while the hint shows walks nothing.
class HintPlace : public QObject
{
    Q_OBJECT
    // The items the last look went through (0: it reused the last walk).
    Q_PROPERTY(int visited READ visited NOTIFY visitedChanged)
    // The looks so far that walked the item tree (every look but one that
    // reused the last walk).
    Q_PROPERTY(int walks READ walks NOTIFY walksChanged)
    // Whether a look reuses the last walk while nothing it found may have
    // changed (off: every look walks).
    Q_PROPERTY(bool reuse READ reuse WRITE setReuse NOTIFY reuseChanged)

public:
    explicit HintPlace(QObject* parent = nullptr);

    int visited() const { return m_visited; }
    int walks() const { return m_walks; }
    bool reuse() const { return m_reuse; }
    void setReuse(bool reuse);

    // The place in host of a box of one of sizes (QSizeF, the preferred
    // first) by field: under it, above it or beside it, inside host. First
    // clear of every control shown under root (fields, which take typed keys
    // or Tab, then other things a person presses), then clear of the fields
    // alone, else clear of avoid (the focused field) alone; never over field.
    // skip (the hint itself) aside, and what lies hidden under a drawn item
    // field lies on (a menu, a pop-up over the page). gap: the room between
    // field and a box beside it.
    Q_INVOKABLE QRectF place(QQuickItem* root, QQuickItem* host, QQuickItem* field, QQuickItem* skip,
                             const QVariantList& sizes, const QRectF& avoid, qreal gap);

signals:
    void visitedChanged();
    void walksChanged();
    void reuseChanged();

private:
    struct Control
    {
        QRectF rect;
        // Takes typed keys or Tab (else only a press).
        bool field;
    };

    // The controls under root that meet area (in host), from the last walk
    // when it still holds.
    const std::vector<Control>& controls(QQuickItem* root, QQuickItem* host, QQuickItem* field, QQuickItem* skip,
                                         const QRectF& area);
    void setVisited(int visited);

    int m_visited = 0;
    int m_walks = 0;
    bool m_reuse = true;
    // The last walk, and what it was for.
    std::vector<Control> m_controls;
    QPointer<QQuickItem> m_root, m_host, m_field, m_skip;
    QRectF m_area;
    bool m_stale = true;
    // Holds the connections that tell a change of the walked items.
    QObject* m_watch = nullptr;
};
