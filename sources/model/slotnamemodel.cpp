/*
 * Serves the slot names as a list model with a name role and a 1-based slot role, and as a names
 * list property. bind() creates one BindingColumn whose bindings send string changes through
 * BindingColumn::changed into nameChanged(), which copies the value into its row. The same
 * bindings' aspect-value replies go to reported(), which counts distinct slots until complete
 * turns true. clear() drops the bindings, resets the count and empties the names, so bind() can
 * subscribe again afterwards.
 */
#include "model/slotnamemodel.h"

SlotNameModel::SlotNameModel(const QString& pathPattern, QObject* parent)
    : QAbstractListModel(parent)
    , m_pattern(pathPattern)
{
    // Thirty empty entries up front keep at() in data() and the writes in nameChanged() within
    // range before any reply arrives.
    for (int i = 0; i < Slots; ++i)
        m_names.append(QString());
}

int SlotNameModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Slots;
}

QVariant SlotNameModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= Slots)
        return QVariant();
    switch (role) {
    case Name: return m_names.at(index.row());
    // The slot role is 1-based: row 0 reports slot 1.
    case Slot: return index.row() + 1;
    default: return QVariant();
    }
}

QHash<int, QByteArray> SlotNameModel::roleNames() const
{
    return {{Name, "name"}, {Slot, "slot"}};
}

void SlotNameModel::bind()
{
    // A second call keeps the existing bindings, names and reported count untouched.
    if (m_bindings)
        return;
    m_bindings = std::make_unique<BindingColumn>();
    connect(m_bindings.get(), &BindingColumn::changed, this, &SlotNameModel::nameChanged);
    for (int i = 0; i < Slots; ++i) {
        // Slot numbers are 1-based in the path: row 4 fills %1 with 5.
        BaseController* binding = m_bindings->bind(i, m_pattern.arg(i + 1), &BaseController::svStringValueChanged);
        // An empty name emits no string change, but every reply sets the aspect value.
        connect(binding, &BaseController::svAspectValueChanged, this, [this, i] { reported(i); });
    }
}

void SlotNameModel::reported(int row)
{
    // m_seen counts each slot once, so repeated replies cannot push m_reported past Slots, and
    // completeChanged(true) is sent only for the thirtieth distinct slot.
    if (row < 0 || row >= Slots || m_seen.at(row))
        return;
    m_seen[row] = true;
    if (++m_reported == Slots)
        emit completeChanged(true);
}

void SlotNameModel::clear()
{
    m_bindings.reset();
    // Read before the counters reset, so completeChanged(false) is sent only when the model really
    // was complete.
    const bool wasComplete = complete();
    m_seen.fill(false);
    m_reported = 0;
    if (wasComplete)
        emit completeChanged(false);
    bool changed = false;
    for (QString& name : m_names) {
        // If every name was already empty, neither the row notice nor namesChanged is sent.
        changed = changed || !name.isEmpty();
        name.clear();
    }
    if (!changed)
        return;
    emit dataChanged(index(0), index(Slots - 1), {Name});
    emit namesChanged();
}

void SlotNameModel::nameChanged(int row)
{
    const BaseController* binding = m_bindings ? m_bindings->at(row) : nullptr;
    if (!binding || row >= Slots)
        return;
    m_names[row] = binding->svStringValue();
    emit dataChanged(index(row), index(row), {Name});
    emit namesChanged();
}
