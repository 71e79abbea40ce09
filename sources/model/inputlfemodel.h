#pragma once

#include "model/bindingcolumn.h"
#include "model/channellistmodel.h"

#include <QList>
#include <QVariantList>

// Which of the 24 inputs are LFE sources, and the group of every input as it
// changes. Covers all inputs whatever the speaker layout.
class InputLFEModel : public ChannelListModel
{
    Q_OBJECT
    Q_PROPERTY(bool isLFEEnabled READ isLFEEnabled WRITE setLFEState NOTIFY lfeStateChanged)
    Q_PROPERTY(QVariantList lfeValues READ lfeValues NOTIFY lfeValuesChanged)
public:
    static constexpr int Inputs = 24;

    enum Roles
    {
        IsLFE = Qt::UserRole + 1
    };
    Q_ENUM(Roles)

    explicit InputLFEModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isLFEEnabled() const { return m_isLFEEnabled; }
    // Each input's LFE value truncated toward zero.
    QVariantList lfeValues() const;

    // Recomputes isLFEEnabled and always announces the values.
    Q_INVOKABLE bool isAnyInputLFE();
    Q_INVOKABLE bool isChannelLFE(int channelID) const;

public slots:
    void setLFEState(bool isLFEEnabled);
    void inputLFE(int slot);
    void inputGroup(int slot);

signals:
    void lfeStateChanged(bool isLFEEnabled);
    void lfeValuesChanged(QList<float> lfeValues);
    void inputGroupChanged(int channel, int grpId);

private:
    void populateLFESVPath();
    void stored(int role, int row) override;
    static const Columns<float, Input>::Table& columns();

    QList<float> m_lfeValues;
    bool m_isLFEEnabled = false;
    Columns<float, Input> m_columns{ this, m_lfeValues, columns() };
    // Only told as a signal, not stored.
    BindingColumn m_groups;
};
