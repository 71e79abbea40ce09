/*
 * Implements the storage behind BindingColumn. Each new binding is owned by a shared pointer and
 * mapped to its row, so its watched signals come out as changed(row). The first binding position
 * of each row is recorded, so that atRow and setRow resolve a row through that binding while at
 * and set work on raw positions.
 */
#include "model/bindingcolumn.h"

#include "base/constants.h"

namespace {

// Sends SET with the value through the binding and returns false when there is none, so set and
// setRow report a missing position or row.
bool write(BaseController* binding, const QString& value)
{
    if (!binding)
        return false;
    binding->executeCommand(SET, value);
    return true;
}

} // namespace

BindingColumn::BindingColumn(QObject* parent)
    : QObject(parent)
{
    // mappedInt carries the row given to setMapping in append, so every watched signal of a
    // binding arrives as changed with that row.
    connect(&m_mapper, &QSignalMapper::mappedInt, this, &BindingColumn::changed);
}

BaseController* BindingColumn::append(int row)
{
    m_bindings.push_back(std::make_shared<BaseController>());
    BaseController* binding = m_bindings.back().get();
    m_mapper.setMapping(binding, row);
    // A negative row still gets a position and a mapping but no row entry, so atRow never finds
    // it.
    if (row >= 0) {
        if (size_t(row) >= m_firstPosition.size())
            m_firstPosition.resize(size_t(row) + 1, -1);
        // Only a row's first binding is recorded; later ones are reachable only through at.
        // Example: rows 0, 0, 1 give m_firstPosition {0, 2}.
        if (m_firstPosition[size_t(row)] < 0)
            m_firstPosition[size_t(row)] = size() - 1;
    }
    return binding;
}

BaseController* BindingColumn::bind(int row, const QString& path, Follows follows)
{
    switch (follows) {
    case Follows::String:
        return bind(row, path, &BaseController::svStringValueChanged);
    case Follows::Float:
        return bind(row, path, &BaseController::svFloatValueChanged);
    case Follows::Real:
        return bind(row, path, &BaseController::svRealValueChanged);
    case Follows::Enum:
        break;
    }
    // Enum, and any value outside the switch, follows svEnumValuesChanged.
    return bind(row, path, &BaseController::svEnumValuesChanged);
}

BaseController* BindingColumn::atRow(int row) const
{
    if (row < 0 || size_t(row) >= m_firstPosition.size())
        return nullptr;
    return at(m_firstPosition[size_t(row)]);
}

bool BindingColumn::setRow(int row, const QString& value)
{
    return write(atRow(row), value);
}

BaseController* BindingColumn::at(int position) const
{
    if (position < 0 || position >= size())
        return nullptr;
    return m_bindings[size_t(position)].get();
}

bool BindingColumn::set(int position, const QString& value)
{
    return write(at(position), value);
}
