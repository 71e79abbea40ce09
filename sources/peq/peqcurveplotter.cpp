/*
 * Keeps one curve per EQ band and their sum in pixel units, fed by controller values that arrive
 * per band and field. init normalises the block path, creates five bindings per band whose changes
 * land in onSVChanged, and starts a single-shot settle timer; until it fires, changes only update
 * the band table in m_calc, then timerTick draws every band. Each band redraw designs the band's
 * coefficients, samples its magnitude on a per-pixel grid of the rectangle's width, stores it
 * through storeCurve's two alternating maps, rebuilds the summed curve and emits the whole list.
 * controlPoint, setControlPoint, xForFreq and yForGain map between frequency or gain and pixels on
 * the same 20 Hz to 22 kHz logarithmic axis.
 */
#include "peq/peqcurveplotter.h"

#include "controller/processornumber.h"

#include "controller/basecontroller.h"
#include "base/constants.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The field suffixes bound for each band; onSVChanged treats any of them other than the first four
// as the filter type.
const QStringList BandFields = {QStringLiteral("Frequency"), QStringLiteral("Gain"), QStringLiteral("Q"),
                                QStringLiteral("Slope"), QStringLiteral("Type")};

// Natural-log axis used by controlPoint and setControlPoint: x / width = (ln f − ln 20) / ln 1100,
// so the width spans 20 Hz to 20 · 1100 = 22000 Hz.
constexpr float LnStart = 2.9957323f; // ln 20
constexpr float LnSpan = 7.003065f;   // ln 1100
// Upper bound on grid points per curve, whatever the rectangle's width.
constexpr int MaxPixels = 1 << 16;

bool finiteCoefs(const QtPEQ::sBiquadCoefs& c)
{
    return std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) && std::isfinite(c.a1)
        && std::isfinite(c.a2);
}

// A pixel coordinate as int; values no screen can show are kept in range.
int pixel(float v)
{
    return processorInt(std::clamp(v, -1.0e7f, 1.0e7f));
}

// Stores pixel values under the keys 0, 1, 2, ...; a map that already holds
// that many keys is written in place instead of being rebuilt.
void assignCurve(QMap<float, float>& curve, const QVector<float>& values)
{
    // Keys are 0 … n−1 in ascending order, so walking the map pairs each key with the value of the
    // same index.
    if (curve.size() == values.size()) {
        const float* v = values.constData();
        for (auto it = curve.begin(); it != curve.end(); ++it)
            it.value() = *v++;
        return;
    }
    // Keys are inserted in ascending order, so the cend() hint appends each entry at the end.
    curve.clear();
    for (int x = 0; x < values.size(); ++x)
        curve.insert(curve.cend(), float(x), values[x]);
}

} // namespace

PEQCurvePlotter::PEQCurvePlotter(QObject* parent, int step)
    : QObject(parent)
    , m_step(step)
{
    // Registered so the curve list can travel through queued connections of curvesChanged.
    qRegisterMetaType<QList<QMap<float, float>>>("QList<QMap<float,float> >");
    m_settle.setSingleShot(true);
    // Every rectangle change redraws all bands, and the end of the settle time draws them for the
    // first time.
    connect(this, &PEQCurvePlotter::boundRectangleChanged, this, &PEQCurvePlotter::onBoundRectangleChanged);
    connect(&m_settle, &QTimer::timeout, this, &PEQCurvePlotter::timerTick);
}

PEQCurvePlotter::~PEQCurvePlotter() = default;

void PEQCurvePlotter::init(const QString& poPath, int bandCount)
{
    // Re-initialising releases the bindings and curves of the previous block before binding the
    // new one.
    if (!m_bindings.isEmpty() || !m_curves.isEmpty())
        clearData();
    if (bandCount < 0 || bandCount > CurveCalculator::MaxBands) {
        qWarning() << "PEQCurvePlotter: band count" << bandCount << "outside 0 ..." << CurveCalculator::MaxBands;
        bandCount = std::clamp(bandCount, 0, int(CurveCalculator::MaxBands));
    }
    m_bandCount = bandCount;
    m_calc.bandCount = bandCount;
    // log10 form of the same 20 Hz … 22 kHz axis, used by updateGrid, xForFreq and yForGain.
    m_logSpan = std::log10(1100.0f);
    m_logStart = std::log10(20.0f);
    // The stored path always begins with two backslashes: two already present are kept, a single
    // one gets a second, otherwise two are prepended; an empty path becomes just the two, which
    // createPEQSVs refuses.
    if (poPath.startsWith(QLatin1String("\\\\")))
        m_poPath = poPath;
    else if (poPath.startsWith(QLatin1Char('\\')))
        m_poPath = QLatin1Char('\\') + poPath;
    else
        m_poPath = QStringLiteral("\\\\") + poPath;
    // Started before the bindings exist, so values arriving during the settle time update the band
    // table but are not drawn until timerTick.
    m_settle.start(SettleMs);
    createPEQSVs();
}

void PEQCurvePlotter::createPEQSVs()
{
    if (m_poPath.isEmpty() || m_poPath == QLatin1String("\\\\")) {
        qWarning() << "PONAME EMPTY ABORTING sv Creation";
        return;
    }
    // Sized before any binding exists because refreshBandPoints rejects bands beyond m_bandValues;
    // after the abort above it keeps its previous size, which clearData leaves empty.
    m_bandValues = QVector<QVector<float>>(m_bandCount);
    m_bandReported = QVector<bool>(m_bandCount, false);
    for (int band = 0; band < m_bandCount; ++band) {
        for (const QString& name : BandFields) {
            BaseController* sv = createSV(name, band);
            connect(sv, &BaseController::svFloatValueChanged, this, [this, sv] { onSVChanged(sv); });
        }
        // Each band starts from the calculator's defaults; m_curves gets one entry per band and,
        // after the loop, one for the sum.
        m_calc.bands[band] = CurveCalculator::Band();
        m_curves.append(QMap<float, float>());
    }
    m_curves.append(QMap<float, float>());
}

BaseController* PEQCurvePlotter::createSV(const QString& name, int band)
{
    auto* sv = new BaseController(this);
    const QString path = bandPath(band, name);
    sv->setSvPath(path);
    sv->setSvAspect(ASPECT_FLOAT);
    // The map key is the path as the controller reports it after setSvPath.
    const QString key = sv->svPath();
    // A second binding for the same path replaces the first; the old one is disconnected so it no
    // longer reaches onSVChanged.
    if (BaseController* old = m_bindings.value(key)) {
        old->disconnect(this);
        delete old;
        m_bindings.remove(key);
        m_bandOfPath.remove(key);
        m_nameOfPath.remove(key);
    }
    m_bindings.insert(key, sv);
    m_bandOfPath.insert(key, band);
    m_nameOfPath.insert(key, name);
    return sv;
}

QString PEQCurvePlotter::bandPath(int band, const QString& name) const
{
    // Bands are numbered from 1 in the path: band 2 with field Q gives poPath + "_Band_3_Q".
    return m_poPath + QStringLiteral("_Band_") + QString::number(band + 1) + QLatin1Char('_') + name;
}

BaseController* PEQCurvePlotter::binding(int band, const QString& name) const
{
    return m_bindings.value(bandPath(band, name));
}

void PEQCurvePlotter::releaseBindings()
{
    // Deleting a binding unsubscribes its path once no one else holds it.
    const auto held = m_bindings.values();
    // The maps are emptied before any deletion, so no lookup can return a controller that is being
    // deleted.
    m_bindings.clear();
    m_bandOfPath.clear();
    m_nameOfPath.clear();
    for (BaseController* sv : held) {
        sv->disconnect(this);
        delete sv;
    }
}

void PEQCurvePlotter::clearData()
{
    // Stopping the timer keeps timerTick from drawing after the clear; with m_curves empty,
    // refreshBandPoints does nothing until the next init. The band count and band table are kept.
    m_settle.stop();
    m_poPath.clear();
    releaseBindings();
    m_curves.clear();
    m_spare.clear();
    m_bandValues.clear();
    m_bandReported.clear();
}

void PEQCurvePlotter::setBoundRectangle(const QRectF& rect)
{
    m_rect = rect;
    // Emitted even when the rectangle is unchanged, so each call redraws all bands.
    emit boundRectangleChanged(m_rect);
}

void PEQCurvePlotter::onBoundRectangleChanged(const QRectF&)
{
    refreshAll();
}

void PEQCurvePlotter::timerTick()
{
    refreshAll();
    emit curvePlotted();
}

void PEQCurvePlotter::refreshAll()
{
    // Each band redraw rebuilds the sum and emits curvesChanged, so a full refresh emits once per
    // band.
    for (int band = 0; band < m_bandCount; ++band)
        refreshBandPoints(band);
}

void PEQCurvePlotter::onSVChanged(QObject* sender)
{
    auto* sv = qobject_cast<BaseController*>(sender);
    if (!sv) {
        qCritical() << "void PEQCurvePlotter::onSVChanged(QObject *)" << "Object is not formed";
        return;
    }
    // A change from a controller whose path is unknown, or that is no longer the binding held for
    // its path, is ignored.
    const auto bandIt = m_bandOfPath.constFind(sv->svPath());
    const auto nameIt = m_nameOfPath.constFind(sv->svPath());
    if (bandIt == m_bandOfPath.constEnd() || nameIt == m_nameOfPath.constEnd() || m_bindings.value(sv->svPath()) != sv)
        return;
    const int band = bandIt.value();
    if (band < 0 || band >= CurveCalculator::MaxBands)
        return;
    CurveCalculator::Band& b = m_calc.bands[band];
    const QString& name = nameIt.value();
    const float v = sv->svFloatValue();

    float* field = nullptr;
    if (name == QLatin1String("Frequency"))
        field = &b.freq;
    else if (name == QLatin1String("Gain"))
        field = &b.gain;
    else if (name == QLatin1String("Q"))
        field = &b.q;
    else if (name == QLatin1String("Slope"))
        field = &b.slope;

    if (field) {
        // An unchanged value does not redraw.
        if (v == *field)
            return;
        *field = v;
    } else {
        // Any other field is the type, stored as an integer: 2.7 becomes 2 by truncation, and a
        // magnitude of 1e9 or more becomes −1.
        if (!std::isfinite(v)) {
            qWarning() << "PEQCurvePlotter: band" << band + 1 << "type" << v << "ignored";
            return;
        }
        if (v == float(b.type))
            return;
        // Out-of-range types are drawn as peaking bands, like any unknown type.
        b.type = std::fabs(v) < 1.0e9f ? std::int32_t(v) : -1;
    }
    refreshBandPoints(band);
}

void PEQCurvePlotter::updateGrid()
{
    const float width = float(m_rect.width());
    // The grid is rebuilt only when the width changes; a NaN width never compares equal and gives
    // an empty grid.
    if (width == m_gridWidth)
        return;
    m_gridWidth = width;
    // One point per started pixel: width 500.5 gives 501 points, a non-positive width none, and
    // never more than MaxPixels.
    const int count = width > 0.0f ? int(std::min(std::ceil(double(width)), double(MaxPixels))) : 0;
    m_gridFreqs.resize(count);
    for (int x = 0; x < count; ++x)
        m_gridFreqs[x] = std::pow(10.0f, m_logSpan * float(x) / width + m_logStart);
    // Phase terms depend only on the grid, so they are computed once here and reused for every
    // band's magnitudes.
    m_gridPhase = CurveCalculator::phaseTerms(m_gridFreqs.constData(), count, 1.0f / CurveCalculator::DisplayRate);
}

void PEQCurvePlotter::refreshBandPoints(int band)
{
    // Nothing is drawn while settling, before init, after clearData or for a band outside the
    // bound ones.
    if (m_settle.isActive() || m_curves.isEmpty() || band < 0 || band >= m_bandCount
        || band >= m_bandValues.size())
        return;
    m_step = 1;
    updateGrid();
    const int count = m_gridFreqs.size();
    // Pixels per dB: the ±20 dB range fills ±height, so height 200 gives 10 px per dB.
    const double scale = m_rect.height() / 20.0;
    QVector<float>& values = m_bandValues[band];
    values.resize(count);

    const CurveCalculator::Band& b = m_calc.bands[band];
    // A band at 0 dB is drawn flat without designing its section, whatever its type.
    if (b.gain == 0.0f) {
        values.fill(0.0f);
        m_bandReported[band] = false;
    } else {
        m_calc.prep(band);
        if (!finiteCoefs(m_calc.coefs)) {
            // The warning is given once until the band can be drawn again; an undrawable band
            // keeps an empty curve, which the sum counts as 0.
            if (!m_bandReported[band])
                qWarning() << "PEQCurvePlotter: band" << band + 1 << "of" << m_poPath << "cannot be drawn: frequency"
                           << b.freq << "gain" << b.gain << "q" << b.q << "slope" << b.slope << "type" << b.type;
            m_bandReported[band] = true;
            values.clear();
        } else {
            m_bandReported[band] = false;
            CurveCalculator::magnitudes(m_calc.coefs, m_gridPhase.data(), count, values.data());
            for (float& v : values)
                v = float(double(std::clamp(v, -20.0f, 20.0f)) * scale);
        }
    }

    // Storing before summing makes the emitted list hold the new band curve and a sum that
    // includes it.
    storeCurve(band, values);
    rebuildSum();
    emit curvesChanged(m_curves);
}

void PEQCurvePlotter::storeCurve(int index, const QVector<float>& values)
{
    // Two maps per curve take turns: the one emitted last is shared with
    // the graph until it takes the next list, the other is written in place.
    while (m_spare.size() < m_curves.size())
        m_spare.append(QMap<float, float>());
    // next takes the spare slot's map, which assignCurve fills in place when its size matches; the
    // current map then becomes the spare and next becomes current. index must be below
    // m_curves.size().
    QMap<float, float> next;
    next.swap(m_spare[index]);
    assignCurve(next, values);
    m_spare[index] = m_curves[index];
    m_curves[index].swap(next);
}

void PEQCurvePlotter::rebuildSum()
{
    // Needs a curve slot for every band; with no bands there is no sum.
    if (m_bandCount < 1 || m_curves.size() < m_bandCount)
        return;
    const int count = m_gridFreqs.size();
    QVector<float> sum(count, 0.0f);
    for (int band = 0; band < m_bandCount; ++band) {
        const QVector<float>& v = m_bandValues[band];
        const int n = v.size();
        // The mean of the values at the first key >= x and the first key > x.
        for (int x = 0; x < count; ++x) {
            // Example: with band values 2, 4, 6, x = 1 adds (4 + 6) / 2 = 5 and x = 2 adds (6 + 0)
            // / 2 = 3; an empty band adds nothing.
            const float here = x < n ? v[x] : 0.0f;
            const float next = x + 1 < n ? v[x + 1] : 0.0f;
            sum[x] += (here + next) * 0.5f;
        }
    }
    qCDebug(lcPeq) << "plooted result map created";
    // With an empty grid the previous sum curve is left as it was.
    if (count == 0)
        return;
    // Forced to 0 so the summed line ends on the 0 dB line.
    sum[count - 1] = 0.0f;
    if (m_curves.size() <= m_bandCount)
        m_curves.append(QMap<float, float>());
    storeCurve(m_bandCount, sum);
}

QPoint PEQCurvePlotter::controlPoint(int band) const
{
    // A band outside the bound ones gives (0, 0).
    if (band < 0 || band >= m_bandCount || band >= CurveCalculator::MaxBands)
        return QPoint();
    const CurveCalculator::Band& b = m_calc.bands[band];
    // The band table holds what has arrived (the defaults before that); a
    // value that has no place on the axes leaves its coordinate at 0.
    int x = 0;
    int y = 0;
    if (binding(band, QStringLiteral("Frequency")) && std::isfinite(b.freq) && b.freq > 0.0f)
        x = pixel(float(double((std::log(b.freq) - LnStart) / LnSpan) * m_rect.width()));
    if (binding(band, QStringLiteral("Gain")) && std::isfinite(b.gain))
        y = pixel(float(double(b.gain) * (m_rect.height() / 20.0)));
    return QPoint(x, y);
}

void PEQCurvePlotter::setControlPoint(int band, qreal x, qreal y, int graphType)
{
    const double width = m_rect.width();
    const double height = m_rect.height();
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(x) || !std::isfinite(y))
        return;
    if (BaseController* freq = binding(band, QStringLiteral("Frequency"))) {
        // Inverse of controlPoint's x: x = 559 with width 1000 gives about 1000 Hz. Values are
        // sent as text with six significant digits.
        const float f = std::exp(float(double(x) / width) * LnSpan + LnStart);
        freq->executeCommand(SET, QString::number(f, 'g', 6));
    }
    // The unsigned cast makes negative graph types fail the test, so only 0, 1 and 2 write the
    // gain.
    if (static_cast<unsigned>(graphType) <= 2u) {
        if (BaseController* gain = binding(band, QStringLiteral("Gain"))) {
            // y = 0 gives +20 dB, y = height 0 dB and y = 2 · height −20 dB.
            const float g = float((height - double(y)) * 20.0 / height);
            gain->executeCommand(SET, QString::number(g, 'g', 6));
        }
    }
}

float PEQCurvePlotter::xForFreq(float freq) const
{
    if (m_rect.width() == 0.0 || m_rect.height() == 0.0)
        return 0.0f;
    // Frequencies are held to 20 Hz … 22 kHz and NaN counts as 20 Hz, so x stays within 0 … width.
    const double f = std::isnan(freq) ? 20.0 : std::clamp(freq, 20.0f, 22000.0f);
    return float(m_rect.width() * (std::log10(f) - double(m_logStart)) / double(m_logSpan));
}

float PEQCurvePlotter::yForGain(float gainDb) const
{
    if (m_rect.width() == 0.0 || m_rect.height() == 0.0)
        return 0.0f;
    const double g = std::isnan(gainDb) ? 0.0 : std::clamp(gainDb, -20.0f, 20.0f);
    // Grows with gain: −20 dB gives 0, 0 dB gives height, +20 dB gives 2 · height; callers pass
    // the negated gain so that higher gain lies higher on screen.
    return float(2.0 * m_rect.height() * (g + 20.0) / 40.0);
}
