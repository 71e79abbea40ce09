/*
 * Keeps a copy of one EQ band, or of every band of a channel, and writes it back through the same
 * EQ's watchers. startWatcher must run first: it builds one watcher per parameter and band of the
 * shown channel, and marks each in m_received once its value arrives. Copies need every value
 * involved to have arrived. Pastes write through the current watchers, so the channel argument
 * only shapes the emitted signal.
 */
#include "clipboard.h"

#include "controller/processornumber.h"

#include "controller/basecontroller.h"
#include "controller/cleanpath.h"
#include "base/constants.h"
#include "model/outputconfiguration.h"

#include <QDebug>
#include <QQmlEngine>

ClipBoard::ClipBoard(QObject* parent)
    : QObject(parent)
{
    // Registered under its qualified name so the enum can travel in clipTypeChanged and the
    // clipType property.
    qRegisterMetaType<ClipBoard::clipBoardType>("ClipBoard::clipBoardType");
    setClipType(NoData);
}

ClipBoard::~ClipBoard()
{
    clearPreviousListener();
    m_store.clear();
    m_clipType = NoData;
    m_watcherKind = 0;
}

void ClipBoard::setClipType(clipBoardType clipType)
{
    m_clipType = clipType;
    emit clipTypeChanged(m_clipType);
}

void ClipBoard::setConfiguration(int configuration)
{
    m_configuration = configuration;
}

void ClipBoard::clearPreviousListener()
{
    qDebug() << Q_FUNC_INFO;
    // Read before the lists are cleared, so watchersChanged is emitted only when something was
    // watched and a second clear announces nothing.
    const bool had = bandsWatched() > 0;
    for (Watchers& list : m_watchers)
        list.clear();
    // Arrival marks are keyed by watcher pointer, so they go with the watchers; a new watcher at a
    // reused address would otherwise look ready.
    m_received.clear();
    if (had)
        emit watchersChanged();
}

BaseController* ClipBoard::watcherFor(const QString& path) const
{
    QString aspect;
    // Compared in the same cleaned form, with the aspect split off and leading backslashes
    // normalized; an empty result matches nothing.
    const QString wanted = normalizeLeadingBackslashes(cleanPath(path, aspect));
    if (wanted.isEmpty())
        return nullptr;
    for (const Watchers& list : m_watchers) {
        for (const auto& watcher : list) {
            if (watcher->svPath() == wanted)
                return watcher.get();
        }
    }
    return nullptr;
}

void ClipBoard::reset()
{
    clearPreviousListener();
    m_store.clear();
    setClipType(NoData);
    m_watcherKind = 0;
}

int ClipBoard::bandsWatched() const
{
    // All five lists grow together in startWatcher, so any one list's length is the band count.
    return int(m_watchers[Type].size());
}

bool ClipBoard::watching(bool isUserEq) const
{
    // m_watcherKind is 1 for user EQ and 2 for room EQ; a room row without a strip leaves kind 2
    // with no bands, which counts as not watching.
    return m_watcherKind == (isUserEq ? 1 : 2) && bandsWatched() > 0;
}

void ClipBoard::startWatcher(bool isuserEQ, int channel)
{
    qDebug() << Q_FUNC_INFO << isuserEQ << channel << m_configuration;
    m_watcherKind = isuserEQ ? 1 : 2;
    clearPreviousListener();

    static const QString* const userFormats[ParameterCount] = {
        &USEREQ_FREQ_SV_PATH_FORMAT, &USEREQ_GAIN_SV_PATH_FORMAT, &USEREQ_Q_SV_PATH_FORMAT,
        &USEREQ_SLOPE_SV_PATH_FORMAT, &USEREQ_BAND_TYPE_SV_PATH_FORMAT};
    static const QString* const roomFormats[ParameterCount] = {
        &SYSTEMTUNING_FREQ_SV_PATH_FORMAT, &SYSTEMTUNING_GAIN_SV_PATH_FORMAT, &SYSTEMTUNING_Q_SV_PATH_FORMAT,
        &SYSTEMTUNING_SLOPE_SV_PATH_FORMAT, &SYSTEMTUNING_BAND_TYPE_SV_PATH_FORMAT};

    const int bands = isuserEQ ? UserEqBands : RoomEqBands;
    const QString strip = isuserEQ ? QString() : OutputConfiguration::stripName(m_configuration, channel);
    if (!isuserEQ && strip.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "row" << channel << "has no strip; nothing watched";
        return;
    }
    // Band b of parameter p lands at m_watchers[p][b-1]; user EQ channel 0, band 3 fills its
    // format with 1 and 3.
    for (int b = 1; b <= bands; ++b) {
        for (int p = 0; p < ParameterCount; ++p) {
            const QString path = isuserEQ ? userFormats[p]->arg(channel + 1).arg(b) + QLatin1Char('f')
                                          : roomFormats[p]->arg(strip).arg(b) + QLatin1Char('f');
            // Deleted later: a page may restart the watchers from a watcher's own signal.
            std::shared_ptr<BaseController> watcher(new BaseController(), [](BaseController* b) {
                // Disconnecting first keeps a late svFloatValueChanged from marking m_received
                // after the lists were cleared.
                b->disconnect();
                b->deleteLater();
            });
            BaseController* raw = watcher.get();
            // C++ ownership keeps QML from deleting a watcher that watcherFor hands out.
            QQmlEngine::setObjectOwnership(raw, QQmlEngine::CppOwnership);
            connect(raw, &BaseController::svFloatValueChanged, this, [this, raw] { m_received.insert(raw, true); });
            m_watchers[p].push_back(std::move(watcher));
            raw->setSvPath(path);
        }
    }
    emit watchersChanged();
}

void ClipBoard::stopRoomEQWatcher()
{
    qDebug() << Q_FUNC_INFO << "Curr - " << m_watcherKind;
    if (m_watcherKind == 2)
        clearPreviousListener();
}

void ClipBoard::stopUserEQWatcher()
{
    qDebug() << Q_FUNC_INFO << "Curr - " << m_watcherKind;
    if (m_watcherKind == 1)
        clearPreviousListener();
}

bool ClipBoard::bandReady(int index) const
{
    for (const Watchers& list : m_watchers) {
        // Ready only when all five parameter watchers of the zero-based band have delivered a
        // value.
        if (!m_received.value(list[size_t(index)].get()))
            return false;
    }
    return true;
}

ClipBoard::band ClipBoard::readBand(int index) const
{
    const auto value = [this, index](Parameter p) { return m_watchers[p][size_t(index)]->svFloatValue(); };
    band b;
    b.freq = value(Frequency);
    b.gain = value(Gain);
    b.q = value(Q);
    b.slope = value(Slope);
    b.type = processorInt(value(Type));
    return b;
}

void ClipBoard::writeBand(int index, const band& values)
{
    // Six significant digits: a frequency of 1234.567 is written as 1234.57.
    const auto set = [this, index](Parameter p, const QString& text) {
        m_watchers[p][size_t(index)]->write(text, QStringLiteral("f"));
    };
    set(Frequency, QString::number(double(values.freq), 'g', 6));
    set(Gain, QString::number(double(values.gain), 'g', 6));
    set(Q, QString::number(double(values.q), 'g', 6));
    set(Slope, QString::number(double(values.slope), 'g', 6));
    set(Type, QString::number(values.type));
}

void ClipBoard::copyBand(bool isUserEq, int channel, int bandNum)
{
    qDebug() << Q_FUNC_INFO << isUserEq << channel << bandNum;
    if (!watching(isUserEq) || bandNum < 1 || bandNum > bandsWatched()) {
        qDebug() << Q_FUNC_INFO << "no watchers of that EQ for band" << bandNum << "; nothing copied";
        return;
    }
    // Refused before the store is touched, so the previous content stays.
    if (!bandReady(bandNum - 1)) {
        qDebug() << Q_FUNC_INFO << "the band's values have not arrived yet; nothing copied";
        return;
    }
    m_store.clear();
    setClipType(isUserEq ? UserEQBand : RoomEQBand);
    const band b = readBand(bandNum - 1);
    m_store.append(b);
    qDebug() << "EQ band copied - " << b.freq << b.gain << b.q << b.slope << b.type;
    emit bandCopied(bandNum);
}

void ClipBoard::copyChannel(bool isUserEq, int channel)
{
    qDebug() << Q_FUNC_INFO << isUserEq << channel << m_store.size();
    if (!watching(isUserEq)) {
        qDebug() << Q_FUNC_INFO << "no watchers of that EQ; nothing copied";
        return;
    }
    const int bands = bandsWatched();
    // Every band is checked before the store is cleared, so a refused copy keeps the previous
    // content.
    for (int i = 0; i < bands; ++i) {
        if (!bandReady(i)) {
            qDebug() << Q_FUNC_INFO << "the channel's values have not all arrived yet; nothing copied";
            return;
        }
    }
    m_store.clear();
    setClipType(isUserEq ? UserEQChannel : RoomEQChannel);
    for (int i = 0; i < bands; ++i) {
        const band b = readBand(i);
        m_store.append(b);
        qDebug() << "EQ channel copied for index - " << i << ", data - " << b.freq << b.gain << b.q << b.slope
                 << b.type;
    }
    emit channelCopied(channel + 1);
}

void ClipBoard::pasteBand(bool isUserEq, int channel, int bandNum)
{
    qDebug() << Q_FUNC_INFO << isUserEq << channel << bandNum << m_store.size();
    const clipBoardType expected = isUserEq ? UserEQBand : RoomEQBand;
    // Needs exactly one stored band of the same EQ and an in-range target; bandUpdated fires even
    // when nothing was written.
    if (m_store.size() == 1 && m_clipType == expected && watching(isUserEq) && bandNum >= 1
        && bandNum <= bandsWatched())
        writeBand(bandNum - 1, m_store.first());
    emit bandUpdated(bandNum);
}

void ClipBoard::pasteChannel(bool isUserEq, int channel)
{
    qDebug() << Q_FUNC_INFO << isUserEq << channel << m_store.size();
    const clipBoardType expected = isUserEq ? UserEQChannel : RoomEQChannel;
    if (m_clipType == expected && watching(isUserEq)) {
        // Writes the shorter of the two lists: 8 stored user bands onto 8 watched bands writes all
        // 8.
        const int bands = qMin(m_store.size(), bandsWatched());
        for (int i = 0; i < bands; ++i)
            writeBand(i, m_store.at(i));
    }
    emit channelUpdated(channel + 1);
}
