#include "model/bindingcolumn.h"

#include "base/constants.h"

BindingColumn::BindingColumn(QObject* parent)
    : QObject(parent)
{
    connect(&m_mapper, &QSignalMapper::mappedInt, this, &BindingColumn::changed);
}

BaseController* BindingColumn::append(int row)
{
    m_bindings.push_back(std::make_shared<BaseController>());
    BaseController* binding = m_bindings.back().get();
    m_mapper.setMapping(binding, row);
    return binding;
}

BaseController* BindingColumn::at(int position) const
{
    if (position < 0 || position >= size())
        return nullptr;
    return m_bindings[size_t(position)].get();
}

bool BindingColumn::set(int position, const QString& value)
{
    BaseController* binding = at(position);
    if (!binding)
        return false;
    binding->executeCommand(SET, value);
    return true;
}
