#pragma once

#include "controller/basecontroller.h"

#include <QObject>
#include <QSignalMapper>

#include <memory>
#include <vector>

// One bound column of a channel list model: one binding per row position, held
// by shared pointer, whose value changes arrive through one signal mapper as
// changed(row). Setters write through the binding of the row.
class BindingColumn : public QObject
{
    Q_OBJECT
public:
    explicit BindingColumn(QObject* parent = nullptr);

    // Creates the binding of the next position, reports its value changes as
    // changed(row) and binds it to path (which subscribes it).
    template<typename Signal>
    BaseController* bind(int row, const QString& path, Signal valueChanged)
    {
        BaseController* binding = append(row);
        watch(binding, valueChanged);
        binding->setSvPath(path);
        return binding;
    }

    // Reports one more value-change signal of a binding of this column.
    template<typename Signal>
    void watch(BaseController* binding, Signal valueChanged)
    {
        QObject::connect(binding, valueChanged, &m_mapper, qOverload<>(&QSignalMapper::map));
    }

    int size() const { return int(m_bindings.size()); }
    // The binding at a position, or nullptr past the end.
    BaseController* at(int position) const;
    // "set" through the binding at position; nothing when there is none.
    bool set(int position, const QString& value);

signals:
    void changed(int row);

private:
    BaseController* append(int row);

    QSignalMapper m_mapper;
    std::vector<std::shared_ptr<BaseController>> m_bindings;
};
