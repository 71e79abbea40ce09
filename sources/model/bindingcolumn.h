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
    // The value signal of a binding that reports changed(row).
    enum class Follows
    {
        String, // svStringValueChanged
        Float,  // svFloatValueChanged
        Real,   // svRealValueChanged: a repeated value is not told again
        Enum    // svEnumValuesChanged
    };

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

    BaseController* bind(int row, const QString& path, Follows follows);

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
    // The first binding bound for row, or nullptr when the row has none.
    BaseController* atRow(int row) const;
    // "set" through the first binding of row; nothing when there is none.
    bool setRow(int row, const QString& value);

signals:
    void changed(int row);

private:
    BaseController* append(int row);

    QSignalMapper m_mapper;
    std::vector<std::shared_ptr<BaseController>> m_bindings;
    // Position of each row's first binding, -1 for a row without one.
    std::vector<int> m_firstPosition;
};
