#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <memory>
#include <vector>

class BaseController;

// Copies one EQ band or a whole EQ channel and pastes it onto another of the same
// EQ (user EQ: 8 bands, room EQ: 12). Works through watchers on the five
// parameters of every band of the channel an EQ page shows.
class ClipBoard : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ClipBoard::clipBoardType clipType READ clipType WRITE setClipType NOTIFY clipTypeChanged)
public:
    enum clipBoardType
    {
        NoData = 0,
        UserEQBand = 1,
        UserEQChannel = 2,
        RoomEQBand = 3,
        RoomEQChannel = 4
    };
    Q_ENUM(clipBoardType)

    struct band
    {
        float freq = 0;
        float gain = 0;
        float q = 0;
        float slope = 0;
        int type = 0;
    };

    static constexpr int UserEqBands = 8;
    static constexpr int RoomEqBands = 12;

    explicit ClipBoard(QObject* parent = nullptr);
    ~ClipBoard() override;

    clipBoardType clipType() const { return m_clipType; }
    int watcherKind() const { return m_watcherKind; }
    int configuration() const { return m_configuration; }
    const QList<band>& store() const { return m_store; }

    Q_INVOKABLE void startWatcher(bool isuserEQ, int channel);
    Q_INVOKABLE void stopRoomEQWatcher();
    Q_INVOKABLE void stopUserEQWatcher();
    Q_INVOKABLE void copyBand(bool isUserEq, int channel, int bandNum);
    Q_INVOKABLE void copyChannel(bool isUserEq, int channel);
    Q_INVOKABLE void pasteBand(bool isUserEq, int channel, int bandNum);
    Q_INVOKABLE void pasteChannel(bool isUserEq, int channel);
    // The watcher bound to path (aspect ignored), or null: the EQ pages show
    // and edit the selected band through these rather than binding it again.
    Q_INVOKABLE BaseController* watcherFor(const QString& path) const;

    void clearPreviousListener();
    // Drops the watchers and the content (clipType NoData, announced).
    void reset();
    void setConfiguration(int configuration);

signals:
    void clipTypeChanged(ClipBoard::clipBoardType clipType);
    void bandCopied(int bandId);
    void channelCopied(int channelId);
    void bandUpdated(int bandId);
    void channelUpdated(int channelId);
    // The watchers were replaced or dropped.
    void watchersChanged();

public slots:
    void setClipType(ClipBoard::clipBoardType clipType);

private:
    using Watchers = std::vector<std::shared_ptr<BaseController>>;
    enum Parameter
    {
        Frequency,
        Gain,
        Q,
        Slope,
        Type,
        ParameterCount
    };

    int bandsWatched() const;
    bool watching(bool isUserEq) const;
    bool bandReady(int index) const;
    band readBand(int index) const;
    void writeBand(int index, const band& values);

    int m_configuration = 0;
    Watchers m_watchers[ParameterCount];
    QHash<const BaseController*, bool> m_received;
    clipBoardType m_clipType = NoData;
    QList<band> m_store;
    int m_watcherKind = 0;
};
