#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantList>

// Tells when the window is pressed outside some items (a field and what
// belongs to it), without taking the press from whatever lies under it.
class OutsidePress : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)

public:
    explicit OutsidePress(QObject* parent = nullptr);
    ~OutsidePress() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    QVariantList items() const;
    void setItems(const QVariantList& items);

signals:
    void activeChanged();
    void itemsChanged();
    // A mouse button or a finger went down outside every item.
    void pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch();
    bool inside(const QPointF& scenePos) const;

    bool m_active = false;
    QList<QPointer<QQuickItem>> m_items;
    QPointer<QQuickWindow> m_window;
};
