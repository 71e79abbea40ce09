#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

// Tells when an item gets the active focus by Tab or Backtab (a click or a
// call does not count), so a field can select its text for typing over.
class TabEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)

public:
    explicit TabEntry(QObject* parent = nullptr);
    ~TabEntry() override;

    QQuickItem* item() const { return m_item; }
    void setItem(QQuickItem* item);

signals:
    void itemChanged();
    // The item got the focus by Tab or Backtab.
    void entered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickItem> m_item;
};
