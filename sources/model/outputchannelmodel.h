#pragma once

#include "model/bindingcolumn.h"
#include "model/channellistmodel.h"

#include <QVector>

// The output rows of the current speaker layout as the EQ pages and the scene
// builder list them: name, group, mute and solo, and on the EQ pages the
// page's EQ bypass. Rows and bindings are built when the page names itself.
class OutputChannelModel : public ChannelListModel
{
    Q_OBJECT
    Q_PROPERTY(QString objectPageName READ objectPageName WRITE setObjectPageName NOTIFY objectPageNameChanged)
    Q_PROPERTY(bool isAllBypassed READ isAllBypassed WRITE setIsAllBypassed NOTIFY isAllBypassedChanged)
public:
    enum Roles
    {
        RowCount = Qt::UserRole + 1,
        ColCount,
        ChannelName,
        OutputGroup,
        Valid,
        IsMute,
        IsSolo,
        IsBypass
    };
    Q_ENUM(Roles)

    struct OutputChannel
    {
        int rowCount = 1;
        int colCount = 1;
        QString channelName;
        int outputGroup = 0;
        int valid = 1;
        int isMute = 0;
        int isSolo = 0;
        int isBypass = -1;
    };

    static const QString RoomEqPage;
    static const QString UserEqPage;

    explicit OutputChannelModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString objectPageName() const { return m_objectPageName; }
    bool isAllBypassed() const { return m_isAllBypassed; }
    // Rows that carry a bypass binding when the page has one.
    int bypassRowCount() const { return m_bypassRowCount; }

    Q_INVOKABLE void setMute(int channel, int state);
    Q_INVOKABLE void setSolo(int channel, int state);
    Q_INVOKABLE void bypassAll(bool isBypassActive);

signals:
    void objectPageNameChanged(const QString& objectPageName);
    void isAllBypassedChanged(bool isAllBypassed);

public slots:
    void channelNameForIndex(int row);
    void groupIdForIndex(int row);
    void muteChannelForIndex(int row);
    void soloChannelForIndex(int row);
    void byPassChannelForIndex(int row);
    void setObjectPageName(const QString& objectPageName);
    // Recomputes the aggregate; the argument is not used.
    void setIsAllBypassed(bool isAllBypassed);

private:
    void buildRows();
    void populate() override;
    static const QVector<Role<OutputChannel>>& roles();
    static const Columns<OutputChannel, OutputConfiguration::Row>::Table& columns();
    QString bypassPath(const QString& strip, int position) const;

    int m_bypassRowCount = 0;
    QString m_objectPageName;
    bool m_isAllBypassed = false;
    QList<OutputChannel> m_rows;
    Columns<OutputChannel, OutputConfiguration::Row> m_columns{ this, m_rows, columns() };
    // The bypass path depends on the page, and every answer updates the aggregate.
    BindingColumn m_bypasses;
    // Which bypass bindings have had an answer yet.
    QVector<bool> m_bypassAnswered;
};
