#pragma once

#include "model/bindingcolumn.h"
#include "model/channellistmodel.h"

// The output rows of the current speaker layout with the digital bus channel
// and on/off state of each physical output (two per bi-amp row), plus the
// row's speaker name and group.
class FerroLinkOutputSetupModel : public ChannelListModel
{
    Q_OBJECT
public:
    enum Roles
    {
        RowCount = Qt::UserRole + 1,
        ColCount,
        OnRampAddress1,
        OnRampAddress2,
        SpeakerConfiguration,
        SpeakerName,
        OutputGroup,
        IsEnable1,
        IsEnable2
    };
    Q_ENUM(Roles)

    struct OutputChannel
    {
        qint32 rowCount = 1;
        qint32 colCount = 1;
        qint32 onRampAddress1 = 0;
        qint32 onRampAddress2 = 0;
        QString speakerConfiguration;
        QString speakerName;
        qint32 outputGroup = 0;
        qint32 isEnable1 = 0;
        qint32 isEnable2 = 0;
    };

    explicit FerroLinkOutputSetupModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // One-output rows.
    Q_INVOKABLE void setFERROLink(int channel, int ferroLinkAddress);
    Q_INVOKABLE void setEnable(int channel, int state);
    // Bi-amp rows: both outputs, or nothing when the second is missing.
    Q_INVOKABLE void setFERROLink(int channel, int ferroLinkAddress1, int ferroLinkAddress2);
    Q_INVOKABLE void setEnable(int channel, int state1, int state2);


public slots:
    void ferroLinkOnRampAddressForIndex(int row);
    void channelNameForIndex(int row);
    void groupIdForIndex(int row);
    void enableChannelForIndex(int row);

private:
    void populate() override;
    static const QVector<Role<OutputChannel>>& roles();
    static const Columns<OutputChannel, OutputConfiguration::Row>::Table& columns();
    // The values of the row's outputs in a column held in output order.
    bool outputValues(const BindingColumn& column, int row, int* first, int* second) const;
    void writeOne(BindingColumn& column, int channel, int value);
    void writePair(BindingColumn& column, int channel, int value1, int value2);

    int m_biAmpRows = 0;
    QList<OutputChannel> m_rows;
    // Address and state: position p is physical output p + 1.
    BindingColumn m_addresses;
    BindingColumn m_states;
    // Name and group of the non-aux rows.
    Columns<OutputChannel, OutputConfiguration::Row> m_columns{ this, m_rows, columns() };
};
