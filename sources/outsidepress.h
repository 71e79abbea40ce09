#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantList>

// Tells when the window is pressed outside some items (a field and what
// belongs to it), without taking the press from whatever lies under it. A
// press on a shielded item (a pop-up that may lie over other fields) is told
// too, and taken: nothing under it acts.
class OutsidePress : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList shielded READ shielded WRITE setShielded NOTIFY shieldedChanged)

public:
    explicit OutsidePress(QObject* parent = nullptr);
    ~OutsidePress() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    QVariantList items() const;
    void setItems(const QVariantList& items);
    QVariantList shielded() const;
    void setShielded(const QVariantList& items);

signals:
    void activeChanged();
    void itemsChanged();
    void shieldedChanged();
    // A mouse button or a finger went down outside every item, or on a
    // shielded one.
    void pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch();
    using Items = QList<QPointer<QQuickItem>>;
    static bool inside(const Items& items, const QPointF& scenePos);
    static Items fromList(const QVariantList& list);
    static QVariantList toList(const Items& items);

    bool m_active = false;
    Items m_items;
    Items m_shielded;
    QPointer<QQuickWindow> m_window;
};
