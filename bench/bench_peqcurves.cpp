// EQ curve refresh: the summed response of 12 bands over 1000 pixels, as the
// graph recomputes it while a band is dragged. The baseline is a plain
// std::complex<double> evaluation of the same 12 sections at the same 1000
// frequencies; "x_complex" is refresh time / baseline time in the same run.

#include "controller/basecontroller.h"
#include "peq/curvecalculator.h"
#include "peq/peqcurveplotter.h"
#include "peq/peqgraphitem.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTest>

#include <chrono>
#include <cmath>
#include <complex>
#include <vector>

namespace {

// Both sizes drive every buffer and loop below and the checks after the plotter loops, which
// expect Bands + 1 curves with the last of Pixels points.
constexpr int Bands = 12;
constexpr int Pixels = 1000;

// A fixed scene shared by all benchmarks: the calculator's band settings, one frequency per pixel,
// their phase terms, and the coefficients each band designs to at construction, which the complex
// baseline evaluates and BM_OneBandMoves starts from.
struct Scene
{
    CurveCalculator calc;
    // Index x holds the frequency drawn at pixel x.
    std::vector<float> freqs;
    // Computed once from freqs and reused by every magnitudes call, so the timed loops never
    // recompute them.
    std::vector<double> phase;
    // Index b holds band b's coefficients as designed in the constructor; the loops that redesign
    // through calc never update this copy.
    std::vector<QtPEQ::sBiquadCoefs> coefs;

    Scene()
    {
        calc.bandCount = Bands;
        for (int b = 0; b < Bands; ++b) {
            CurveCalculator::Band& band = calc.bands[b];
            // Bands sit 0.85 octave apart: band 0 at 30 Hz, band 11 at 30 * 2^9.35, about 19.6
            // kHz, so they span the whole pixel range.
            band.freq = 30.0f * std::pow(2.0f, b * 0.85f);
            // Signs alternate and sizes cycle through 3..7 dB: band 0 is +3, band 1 is -4, band 4
            // is +7, band 5 is -3.
            band.gain = (b % 2 ? -1.0f : 1.0f) * (3.0f + b % 5);
            // Q rises linearly from 0.7 for band 0 to 4.0 for band 11.
            band.q = 0.7f + 0.3f * b;
            band.slope = 6.0f;
            band.type = b == 0 ? 1 : b == Bands - 1 ? 2 : 0;
        }
        for (int x = 0; x < Pixels; ++x)
            freqs.push_back(std::pow(10.0f, std::log10(1100.0f) * float(x) / Pixels + std::log10(20.0f)));
        // The argument is the sample period matching CurveCalculator::DisplayRate.
        phase = CurveCalculator::phaseTerms(freqs.data(), Pixels, 1.0f / CurveCalculator::DisplayRate);
        for (int b = 0; b < Bands; ++b) {
            // prep(b) leaves its result in calc.coefs, and the next prep overwrites it, so each
            // band's coefficients must be copied out before the next band is prepared.
            calc.prep(b);
            coefs.push_back(calc.coefs);
        }
    }
};

// The plain evaluation: per point and section, H(e^jw) in complex doubles.
void complexRefresh(const Scene& s, std::vector<double>& sum)
{
    std::fill(sum.begin(), sum.end(), 0.0);
    for (int x = 0; x < Pixels; ++x) {
        // z1 = e^(-j 2π f / 72000) at this pixel's frequency, and z2 is its square, so each
        // section costs no further trigonometry.
        const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * s.freqs[size_t(x)] / 72000.0);
        const std::complex<double> z2 = z1 * z1;
        double total = 0;
        for (const QtPEQ::sBiquadCoefs& c : s.coefs) {
            const auto num = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z2;
            // The denominator subtracts a1 and a2, so these coefficients carry the sign convention
            // 1 - a1 z^-1 - a2 z^-2.
            const auto den = 1.0 - double(c.a1) * z1 - double(c.a2) * z2;
            // Adding dB values per section gives the dB value of the cascaded response, because
            // the log of a product is the sum of the logs.
            total += 20.0 * std::log10(std::abs(num / den));
        }
        sum[size_t(x)] = total;
    }
}

// Gives the mean seconds per baseline refresh over 200 rounds. The callers run it after their own
// timed loops, so the ratio they report compares two timings from the same run, with the baseline
// outside the timed span.
double complexSeconds(const Scene& s)
{
    std::vector<double> sum(Pixels);
    const int rounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        complexRefresh(s, sum);
        benchmark::DoNotOptimize(sum.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// Sums the band curves pixel by pixel into sum; each curve must hold at least Pixels values.
void addUp(const std::vector<std::vector<float>>& curves, std::vector<float>& sum)
{
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (const auto& c : curves) {
        for (int x = 0; x < Pixels; ++x)
            sum[size_t(x)] += c[size_t(x)];
    }
}

void report(benchmark::State& state, double seconds, double baseline)
{
    state.counters["us_per_refresh"] = seconds * 1e6;
    // The ratio falls below 1 when the refresh beats the baseline. For example, 20 µs against a
    // 400 µs baseline gives 0.05.
    state.counters["x_complex"] = seconds / baseline;
}

void BM_ComplexBaseline(benchmark::State& state)
{
    Scene s;
    std::vector<double> sum(Pixels);
    // Time is taken around the whole loop and divided by the iteration count, the same way the
    // other benchmarks measure, so us_per_refresh values compare directly.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        complexRefresh(s, sum);
        benchmark::DoNotOptimize(sum.data());
    }
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_refresh"] = t / double(state.iterations()) * 1e6;
}

// Every band designed and evaluated afresh, then summed.
void BM_AllBands(benchmark::State& state)
{
    Scene s;
    std::vector<std::vector<float>> curves(Bands, std::vector<float>(Pixels));
    std::vector<float> sum(Pixels);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int b = 0; b < Bands; ++b) {
            s.calc.prep(b);
            // This must run right after prep(b), because calc.coefs holds only the band most
            // recently prepared.
            CurveCalculator::magnitudes(s.calc.coefs, s.phase.data(), Pixels, curves[size_t(b)].data());
        }
        addUp(curves, sum);
        benchmark::DoNotOptimize(sum.data());
    }
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report(state, t / double(state.iterations()), complexSeconds(s));
}

// A drag: one band redesigned and evaluated, the others reused, all summed.
void BM_OneBandMoves(benchmark::State& state)
{
    Scene s;
    std::vector<std::vector<float>> curves(Bands, std::vector<float>(Pixels));
    // Every curve is filled once before timing, so the loop only has to redo band 5 and the sum.
    for (int b = 0; b < Bands; ++b)
        CurveCalculator::magnitudes(s.coefs[size_t(b)], s.phase.data(), Pixels, curves[size_t(b)].data());
    std::vector<float> sum(Pixels);
    int step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The gain cycles through -5.5, -4.5 … +5.5 and wraps at step 12, so each iteration
        // designs from a new value.
        s.calc.bands[5].gain = float(step++ % 12) - 6.0f + 0.5f;
        s.calc.prep(5);
        CurveCalculator::magnitudes(s.calc.coefs, s.phase.data(), Pixels, curves[5].data());
        // All 12 curves are added on every iteration, because a drag still changes the summed
        // curve.
        addUp(curves, sum);
        benchmark::DoNotOptimize(sum.data());
    }
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report(state, t / double(state.iterations()), complexSeconds(s));
}

// Binds a plotter to the scene's bands and gives back band 6's gain binding.
BaseController* bindScene(PEQCurvePlotter& plotter, const Scene& s)
{
    // In BM_GraphItemRefresh the plotter may already have a path from the item; init runs only
    // when the path is still empty.
    if (plotter.poPath().isEmpty())
        plotter.init(QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_1)"), Bands);
    // The width equals Pixels, the curve length that the checks after the loops require.
    plotter.setBoundRectangle(QRectF(0, 0, Pixels, 200));
    // This runs the event loop for the plotter's settle interval plus a 100 ms margin before its
    // bindings are searched.
    QTest::qWait(PEQCurvePlotter::SettleMs + 100);
    BaseController* gain = nullptr;
    const auto bindings = plotter.findChildren<BaseController*>();
    // Paths count bands from 1 while calc.bands counts from 0, hence b - 1. The leading underscore
    // keeps "_Band_1_Gain" from matching "_Band_11_Gain".
    for (int b = 1; b <= Bands; ++b) {
        for (BaseController* sv : bindings) {
            if (sv->svPath().endsWith(QStringLiteral("_Band_%1_Gain").arg(b)))
                sv->setSvFloatValue(s.calc.bands[b - 1].gain);
            if (sv->svPath().endsWith(QStringLiteral("_Band_%1_Frequency").arg(b)))
                sv->setSvFloatValue(s.calc.bands[b - 1].freq);
            if (b == 6 && sv->svPath().endsWith(QLatin1String("_Band_6_Gain")))
                gain = sv;
        }
    }
    // This is nullptr when no binding's path ends in "_Band_6_Gain".
    return gain;
}

// The plotter's whole refresh after one band value changed: the band curve,
// the summed curve, both as pixel maps, and the change signal.
void BM_PlotterRefresh(benchmark::State& state)
{
    Scene s;
    PEQCurvePlotter plotter(nullptr, 10);
    BaseController* gain = bindScene(plotter, s);
    int step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        gain->setSvFloatValue(float(step++ % 12) - 6.0f + 0.5f);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Checked after timing, so a plotter that produced nothing is reported as an error and not as
    // a fast result.
    if (plotter.curves().size() != Bands + 1 || plotter.curves().last().size() != Pixels)
        state.SkipWithError("no curves");
    report(state, t / double(state.iterations()), complexSeconds(s));
}

// The same with the graph item taking the curves and its control points.
void BM_GraphItemRefresh(benchmark::State& state)
{
    Scene s;
    PEQGraphItem item;
    // Size, path and band count are set before componentCompleted, then bindScene binds the item's
    // own plotter.
    item.setSize(QSizeF(Pixels, 400));
    item.setPoPath(QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_1)"));
    item.setBandCount(Bands);
    item.componentCompleted();
    BaseController* gain = bindScene(*item.plotter(), s);
    int step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        gain->setSvFloatValue(float(step++ % 12) - 6.0f + 0.5f);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Besides the Bands + 1 curves, the item must also hold one control point per band.
    if (item.curves().size() != Bands + 1 || item.controlPoints().size() != Bands)
        state.SkipWithError("no curves");
    report(state, t / double(state.iterations()), complexSeconds(s));
}

} // namespace

BENCHMARK(BM_ComplexBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllBands)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneBandMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlotterRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GraphItemRefresh)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The application object must exist before any benchmark builds plotters or calls
    // QTest::qWait.
    QGuiApplication app(argc, argv);
    // This silences the sorellan.peq debug category so logging stays out of the timings.
    QLoggingCategory::setFilterRules(QStringLiteral("sorellan.peq.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
