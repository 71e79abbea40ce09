/*
 * Keeps one float per input holding its LFE mark and derives from them whether any input is LFE,
 * while a separate binding column forwards each input's group as a signal without storing it. The
 * constructor binds all inputs at once, so no speaker layout is needed. An LFE answer reaches the
 * values through the column's store, and the overridden stored() then recomputes the aggregate and
 * announces the whole list.
 */
#include "model/inputlfemodel.h"

#include "controller/processornumber.h"

#include "base/constants.h"

#include <QMetaType>

InputLFEModel::InputLFEModel(QObject* parent)
    : ChannelListModel(parent)
{
    // Registering the list type lets lfeValuesChanged carry QList<float> through queued
    // connections and QVariant.
    qRegisterMetaType<QList<float>>();
    connect(&m_groups, &BindingColumn::changed, this, &InputLFEModel::inputGroup);
    populateLFESVPath();
}

void InputLFEModel::populateLFESVPath()
{
    // The list is sized to Inputs before binding, so each bound row index already has an entry,
    // starting at zero.
    for (int i = 0; i < Inputs; ++i)
        m_lfeValues.append(0.0f);
    m_isLFEEnabled = false;
    for (int i = 0; i < Inputs; ++i) {
        m_columns.bind(i, Input{ i + 1, false });
        // The real value only announces a change, so a repeated group is told once.
        m_groups.bind(i, INPUT_GROUP_SV_PATH_FORMAT.arg(i + 1), &BaseController::svRealValueChanged);
    }
}

const ChannelListModel::Columns<float, ChannelListModel::Input>::Table& InputLFEModel::columns()
{
    static const Columns<float, Input>::Table table{
        {IsLFE, inputSv(INPUT_LFE_SV_PATH_FORMAT), BindingColumn::Follows::Float,
         [](float& lfe, const BaseController& b) { lfe = b.svFloatValue(); }},
    };
    return table;
}

int InputLFEModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_lfeValues.size();
}

QVariant InputLFEModel::data(const QModelIndex& index, int role) const
{
    // Only the IsLFE role is answered; any other role, or a row outside the list, gives a null
    // QVariant.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_lfeValues.size() || role != IsLFE)
        return QVariant();
    return m_lfeValues.at(index.row());
}

QHash<int, QByteArray> InputLFEModel::roleNames() const
{
    return { { IsLFE, "IsLFE" } };
}

QVariantList InputLFEModel::lfeValues() const
{
    QVariantList values;
    values.reserve(m_lfeValues.size());
    for (float v : m_lfeValues)
        values.append(processorInt(v));
    return values;
}

void InputLFEModel::setLFEState(bool isLFEEnabled)
{
    if (m_isLFEEnabled == isLFEEnabled)
        return;
    m_isLFEEnabled = isLFEEnabled;
    emit lfeStateChanged(m_isLFEEnabled);
}

bool InputLFEModel::isAnyInputLFE()
{
    bool any = false;
    for (float v : m_lfeValues) {
        if (v != 0.0f) { // NaN counts as set
            any = true;
            break;
        }
    }
    // setLFEState emits only on a change, but the values are announced on every recount.
    setLFEState(any);
    emit lfeValuesChanged(m_lfeValues);
    return m_isLFEEnabled;
}

bool InputLFEModel::isChannelLFE(int channelID) const
{
    if (channelID < 0 || channelID >= m_lfeValues.size())
        return false;
    return m_lfeValues.at(channelID) != 0.0f;
}

void InputLFEModel::inputLFE(int slot)
{
    m_columns.store(IsLFE, slot);
}

void InputLFEModel::stored(int role, int row)
{
    // Any stored row, whatever its role, triggers a full recount over all inputs.
    Q_UNUSED(role)
    Q_UNUSED(row)
    isAnyInputLFE();
}

void InputLFEModel::inputGroup(int slot)
{
    BaseController* binding = m_groups.at(slot);
    // A slot with no binding gives null, and no group is emitted.
    if (!binding)
        return;
    const double real = binding->svRealValue();
    const int group = processorInt(real, 0, 12, 0);
    emit inputGroupChanged(slot, group);
}
