#pragma once

#include "model/bindingcolumn.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QVector>

#include <memory>

// The names of the 30 scene or preset slots, one row per slot. One instance
// per kind serves every page: bind() subscribes the names once, clear() (at
// the end of a session) drops them.
class SlotNameModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList names READ names NOTIFY namesChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY completeChanged)
public:
    static constexpr int Slots = 30;

    enum Roles
    {
        Name = Qt::UserRole + 1,
        Slot
    };
    Q_ENUM(Roles)

    // pathPattern: the name SV of slot %1 (1..30).
    explicit SlotNameModel(const QString& pathPattern, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The 30 names, slot 1 first; empty while not read.
    QStringList names() const { return m_names; }
    bool isBound() const { return m_bindings != nullptr; }
    // Whether every slot has reported its name, an empty one included.
    bool complete() const { return m_reported == Slots; }

    // Subscribes the 30 names; nothing when they are subscribed already.
    Q_INVOKABLE void bind();
    // Unsubscribes and empties the names.
    void clear();

signals:
    void namesChanged();
    void completeChanged(bool complete);

private:
    void nameChanged(int row);
    void reported(int row);

    QString m_pattern;
    QStringList m_names;
    QVector<bool> m_seen = QVector<bool>(Slots, false);
    int m_reported = 0;
    std::unique_ptr<BindingColumn> m_bindings;
};
