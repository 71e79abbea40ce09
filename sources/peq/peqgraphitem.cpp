/*
 * Paints a parametric EQ display: the per-band curves and their sum from a PEQCurvePlotter, an
 * optional room curve, a target curve, and the room curve with the sum applied. The plotter is
 * bound in componentCompleted or channelChanged and given a rectangle of the item's width and half
 * its height, so its pixel values are drawn about the item's vertical middle. Each curvesChanged
 * copies the list, refreshes the handles in m_controlPoints and schedules a repaint. Room and
 * target strings are parsed into values indexed like the frequency table from hatsFreq, of which
 * entries 143 to 623 are drawn.
 */
#include "peq/peqgraphitem.h"

#include "peq/peqcurveplotter.h"

#include <QJSValue>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace {

// Indices into the frequency table: entry 95 + 8·6 = 143 holds the anchor 20 and entry 95 + 8·66 =
// 623 holds 20 · 10³.
constexpr int FirstDrawn = 143; // 20 Hz
constexpr int LastDrawn = 623;  // 20 kHz
// Strings shorter than this are not drawn.
constexpr int MinCurveValues = 625;

// Maps curve-string indices to frequencies: 0.0 to 7.7 in tenths at entries 0…77, the listed
// values 7.9 to 9.9 at 78…94, then from 10 Hz eight entries per R20 step.
std::array<float, PEQGraphItem::HatsCount> makeHatsFreq()
{
    std::array<float, PEQGraphItem::HatsCount> t{};
    for (int i = 0; i <= 77; ++i)
        t[size_t(i)] = float(i) / 10.0f;
    const float low[] = {7.9f, 8.0f, 8.1f, 8.2f, 8.4f, 8.5f, 8.6f, 8.7f, 8.9f,
                         9.0f, 9.1f, 9.2f, 9.4f, 9.5f, 9.6f, 9.7f, 9.9f};
    for (int i = 0; i < 17; ++i)
        t[size_t(78 + i)] = low[i];
    // From 10 Hz every eighth entry is the next R20 preferred number; the
    // seven between step evenly, rounded to four significant digits.
    const double r20[] = {10, 11.2, 12.5, 14, 16, 18, 20, 22.4, 25, 28, 31.5, 35.5, 40, 45, 50, 56, 63, 71, 80, 90};
    // k / 20 is integer division and picks the decade: k = 20 gives 10 · 10 = 100 and k = 26 gives
    // 20 · 10 = 200.
    auto anchor = [&](int k) { return r20[k % 20] * std::pow(10.0, k / 20); };
    for (int k = 0; k <= 72; ++k) {
        const double a = anchor(k);
        t[size_t(95 + 8 * k)] = float(a);
        // The last anchor, k = 72, is 40 · 10³; no points follow it.
        if (k == 72)
            break;
        const double b = anchor(k + 1);
        for (int j = 1; j < 8; ++j) {
            const double v = a + (b - a) * j / 8.0;
            // Rounds to four significant digits: between 10 and 11.2, j = 1 gives 10.15 with unit
            // 0.01; between 20 and 22.4, j = 1 gives 20.3.
            const double unit = std::pow(10.0, std::floor(std::log10(v)) - 3.0);
            t[size_t(95 + 8 * k + j)] = float(std::round(v / unit) * unit);
        }
    }
    return t;
}

const QColor FallbackBandColor(0xa0, 0xa0, 0xa0);

} // namespace

const float* PEQGraphItem::hatsFreq()
{
    // Built once, on first use.
    static const auto table = makeHatsFreq();
    return table.data();
}

PEQGraphItem::PEQGraphItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_plotter(new PEQCurvePlotter(this, 10))
{
    setPerformanceHint(QQuickPaintedItem::FastFBOResizing, true);
    connect(m_plotter, &PEQCurvePlotter::curvesChanged, this, &PEQGraphItem::onCurvesChanged);
    connect(this, &QQuickItem::widthChanged, this, &PEQGraphItem::dimensionsChanged);
    connect(this, &QQuickItem::heightChanged, this, &PEQGraphItem::dimensionsChanged);
    // The plotter's first full drawing after init is passed on as the item's own signal.
    connect(m_plotter, &PEQCurvePlotter::curvePlotted, this, &PEQGraphItem::curvePlotted);
}

void PEQGraphItem::setPoPath(const QString& path)
{
    // Only stores the path; the plotter is rebound to it at the next componentCompleted or
    // channelChanged.
    if (path == m_poPath)
        return;
    m_poPath = path;
    emit poPathChanged(m_poPath);
}

void PEQGraphItem::setBandColors(const QVariant& colors)
{
    QVariant list = colors;
    // Arrays assigned from QML arrive wrapped in QJSValue and are unwrapped before the conversion
    // to a string list.
    if (list.userType() == qMetaTypeId<QJSValue>())
        list = list.value<QJSValue>().toVariant();
    m_bandColors = list;
    m_colorNames = list.toStringList();
    checkColours();
    update();
}

void PEQGraphItem::checkColours() const
{
    // Bands without a colour of their own are drawn in a neutral grey.
    if (m_bandColors.isValid() && m_colorNames.size() < m_bandCount)
        qWarning() << "PEQGraphItem:" << m_colorNames.size() << "band colours for" << m_bandCount << "bands";
}

void PEQGraphItem::setBandCount(int count)
{
    // The count is clamped and stored; the plotter takes it at its next init.
    if (count < 0 || count > MaxBands) {
        qWarning() << "PEQGraphItem: band count" << count << "outside 0 ..." << MaxBands;
        count = qBound(0, count, int(MaxBands));
    }
    if (count == m_bandCount)
        return;
    m_bandCount = count;
    checkColours();
    emit bandCountChanged(m_bandCount);
}

void PEQGraphItem::setCurrentBandIndex(int index)
{
    if (index == m_currentBandIndex)
        return;
    m_currentBandIndex = index;
    emit currentBandIndexChanged(m_currentBandIndex);
}

void PEQGraphItem::setShowRoomCurve(bool show)
{
    m_showRoomCurve = show;
    update();
}

void PEQGraphItem::setRoomCurveString(const QString& text)
{
    m_roomCurveString = text;
    // A string too short to parse gives an empty vector, and the curve is then not drawn.
    m_room = parseCurve(text);
    update();
}

void PEQGraphItem::setTargetCurveString(const QString& text)
{
    m_targetCurveString = text;
    m_target = parseCurve(text);
    update();
}

void PEQGraphItem::setFinalResultantVisible(bool visible)
{
    m_finalResultantVisible = visible;
    update();
}

QVector<float> PEQGraphItem::parseCurve(const QString& text)
{
    // Split on single spaces, so a doubled space yields an empty entry that becomes 0; entries
    // that do not parse or are not finite also become 0, keeping each value at its table index.
    // MinCurveValues entries cover index LastDrawn.
    const QStringList parts = text.split(QLatin1Char(' '));
    if (text.isEmpty() || parts.size() < MinCurveValues)
        return {};
    QVector<float> values(parts.size(), 0.0f);
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const float v = parts[i].toFloat(&ok);
        values[i] = ok && std::isfinite(v) ? v : 0.0f;
    }
    return values;
}

void PEQGraphItem::updateRectangle()
{
    // With half the item's height, the plotter's ±20 dB span of ±rect height fills the item above
    // and below its middle, the 0 dB line.
    m_plotter->setBoundRectangle(QRectF(0, 0, width(), height() * 0.5));
}

void PEQGraphItem::componentCompleted()
{
    // init starts the settle time, so the rectangle set next does not draw yet; m_ready is set
    // last, so size changes before this call are ignored.
    m_plotter->init(m_poPath, m_bandCount);
    updateRectangle();
    m_ready = true;
}

void PEQGraphItem::channelChanged()
{
    // Drops the old block's bindings and curves, then binds m_poPath afresh with the current band
    // count.
    m_ready = false;
    m_plotter->clearData();
    m_plotter->init(m_poPath, m_bandCount);
    updateRectangle();
    m_ready = true;
}

void PEQGraphItem::setControlPoint(int pointID, qreal x, qreal y, int graphType)
{
    m_plotter->setControlPoint(pointID, x, y, graphType);
}

void PEQGraphItem::setTouchPointsVisible(bool visible)
{
    m_touchPointsVisible = visible;
    refreshControlPoints();
}

void PEQGraphItem::dimensionsChanged()
{
    if (m_ready)
        updateRectangle();
}

void PEQGraphItem::boundingRectChanged()
{
    // Unlike dimensionsChanged, this does not wait for m_ready but skips empty sizes.
    if (width() > 0 && height() > 0)
        updateRectangle();
}

void PEQGraphItem::onCurvesChanged(const QList<QMap<float, float>>& m)
{
    // The copy shares data with the plotter's list, which storeCurve's alternating maps rely on.
    m_curves = m;
    refreshControlPoints();
    update();
}

void PEQGraphItem::refreshControlPoints()
{
    // Handles are kept up to date only while shown and once curves exist.
    if (!m_touchPointsVisible || m_curves.isEmpty())
        return;
    bool dirty = false;
    // Handles of bands beyond the count are removed, missing ones added and moved ones replaced;
    // the signal is emitted only if any of these happened.
    while (m_controlPoints.size() > m_bandCount) {
        m_controlPoints.removeLast();
        dirty = true;
    }
    for (int i = 0; i < m_bandCount; ++i) {
        const QPointF p = m_plotter->controlPoint(i);
        if (i >= m_controlPoints.size()) {
            m_controlPoints.append(p);
            dirty = true;
            continue;
        }
        const QPointF old = m_controlPoints[i].toPointF();
        if (std::fabs(old.x() - p.x()) > 1e-12 || std::fabs(old.y() - p.y()) > 1e-12) {
            m_controlPoints[i] = p;
            dirty = true;
        }
    }
    if (dirty)
        emit controlPointsChanged(m_controlPoints);
}

QColor PEQGraphItem::bandColor(int band) const
{
    // A missing or unparseable colour name falls back to grey.
    const QColor c = band < m_colorNames.size() ? QColor(m_colorNames[band]) : QColor();
    return c.isValid() ? c : FallbackBandColor;
}

void PEQGraphItem::paint(QPainter* p)
{
    // Nothing is drawn before componentCompleted or before the first curves arrive.
    if (!m_ready || m_curves.isEmpty())
        return;
    const qreal h = height();
    const qreal mid = h / 2;
    const float* hats = hatsFreq();
    const PEQCurvePlotter& plot = *m_plotter;
    p->setRenderHint(QPainter::Antialiasing, true);
    auto pen = [](const QColor& colour, qreal width) {
        QPen result(colour, width);
        result.setJoinStyle(Qt::RoundJoin);
        return result;
    };

    if (m_showRoomCurve && !m_room.isEmpty()) {
        // Filled room curve, its values negated because yForGain grows with gain while screen y
        // grows downward.
        p->setBrush(QBrush(QColor::fromRgbF(0.69, 0.69, 0.69, 147 / 255.0), Qt::SolidPattern));
        p->setPen(pen(QColor::fromRgbF(0.6, 0.6, 0.6), 2));
        QPainterPath path(QPointF(0, mid));
        for (int i = FirstDrawn; i <= LastDrawn; ++i)
            path.lineTo(plot.xForFreq(hats[i]), plot.yForGain(-m_room[i]));
        path.lineTo(20000, mid);
        path.closeSubpath();
        p->drawPath(path);
    }

    p->setBrush(QBrush(QColor(0, 0, 0, 0), Qt::SolidPattern));
    // The last curve is the sum, drawn as a white unfilled line; the others get their band colour
    // with a half-transparent fill.
    const int last = m_curves.size() - 1;
    for (int i = 0; i <= last; ++i) {
        const QMap<float, float>& curve = m_curves[i];
        // Empty maps, from bands that cannot be drawn or an empty grid, are skipped.
        if (curve.isEmpty())
            continue;
        QColor fill;
        if (i == last) {
            p->setPen(pen(Qt::white, 2));
        } else {
            const QColor colour = bandColor(i);
            p->setPen(pen(colour, 1));
            fill = colour;
            fill.setAlpha(127);
        }
        QPainterPath path(QPointF(0, mid));
        for (auto it = curve.cbegin(); it != curve.cend(); ++it)
            path.lineTo(it.key(), mid - it.value());
        path.lineTo(curve.lastKey(), mid);
        // The outline is drawn before closing, so no line runs back along the 0 dB line; the
        // closed path serves only the fill.
        p->drawPath(path);
        path.closeSubpath();
        if (i != last)
            p->fillPath(path, fill);
    }

    if (!m_target.isEmpty()) {
        p->setPen(pen(QColor::fromRgbF(0.85, 0.72, 0.11), 3));
        // The target is a line only, starting at its 20 Hz point.
        QPainterPath path(QPointF(plot.xForFreq(20), plot.yForGain(-m_target[FirstDrawn])));
        for (int i = FirstDrawn + 1; i <= LastDrawn; ++i)
            path.lineTo(plot.xForFreq(hats[i]), plot.yForGain(-m_target[i]));
        path.lineTo(20000, mid);
        p->drawPath(path);
    }

    // Room curve plus the summed correction: for each table frequency x the sum value at the first
    // pixel key above x is applied, 0 past the sum's last key. Example: x = 100.4 takes the value
    // stored under key 101.
    if (!m_room.isEmpty() && m_finalResultantVisible) {
        const QMap<float, float>& sum = m_curves.last();
        p->setPen(pen(QColor::fromRgbF(0.56, 0.79, 0.23), 3));
        p->setBrush(QBrush(QColor(0, 0, 0, 0), Qt::SolidPattern));
        QPainterPath path(QPointF(0, mid));
        for (int i = FirstDrawn; i <= LastDrawn; ++i) {
            const float x = plot.xForFreq(hats[i]);
            const auto above = sum.upperBound(x);
            const float s = above == sum.cend() ? 0.0f : above.value();
            path.lineTo(x, plot.yForGain(-m_room[i]) - s);
        }
        path.lineTo(sum.isEmpty() ? 0.0f : sum.lastKey(), mid);
        p->drawPath(path);
    }
}
