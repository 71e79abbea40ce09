#pragma once

#include <QObject>
#include <QRectF>
#include <QVariantList>

class QQuickItem;

// The fields shown near a field (QML singleton FieldsNear), where its hint
// must not lie: one walk of the item tree in C++ that leaves out what cannot
// show a field there (hidden or disabled items, what a clipping item cuts
// away).
class FieldsNear : public QObject
{
    Q_OBJECT
    // The items the last walk looked at.
    Q_PROPERTY(int visited READ visited NOTIFY visitedChanged)

public:
    explicit FieldsNear(QObject* parent = nullptr);

    int visited() const { return m_visited; }

    // The rectangles in host of the fields (text inputs that are not
    // read-only, boxes and buttons that take Tab) shown under root that meet
    // area (in host): field and skip aside, and those hidden under a drawn
    // item field lies on (a menu, a pop-up over the page).
    Q_INVOKABLE QVariantList find(QQuickItem* root, QQuickItem* host, const QRectF& area, QQuickItem* field,
                                  QQuickItem* skip);

signals:
    void visitedChanged();

private:
    int m_visited = 0;
};
