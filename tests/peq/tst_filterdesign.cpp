/*
 * Checks FilterDesign's single-precision biquad coefficients for each filter type against sections
 * built independently in double precision, and checks the resulting magnitude responses.
 * magnitude() and db() evaluate stored coefficients on the unit circle, treating a1 and a2 as
 * negated feedback, and every reference is normalised to that same convention before comparison.
 * Data-driven tests sweep frequencies, gains and Q or slope. Further tests cover flatness at 0 dB,
 * unit all-pass magnitude, boost/cut reciprocity, specific measured points, unknown types, and
 * names. The shared Fs of 72 kHz puts Nyquist at 36 kHz, the top of every sweep.
 */
#include "peq/filterdesign.h"

#include <QtTest>

#include <cmath>
#include <complex>
#include <cstring>

using namespace QtPEQ;

namespace {

constexpr double Fs = 72000.0;
constexpr double Pi = 3.141592653589793;

// A section in transfer-function form with double coefficients: the
// references below are written the textbook way (denominator as is).
struct Section
{
    // a0 is left unnormalised. The comparison divides every coefficient by it.
    double b0, b1, b2, a0, a1, a2;
};

// |H| of stored coefficients (feedback added, that is negated).
double magnitude(const sBiquadCoefs& c, double f, double fs = Fs)
{
    // z1 is e^(−jω). The denominator subtracts a1 and a2 because the stored feedback coefficients
    // are added in the difference equation. At f = 0, z1 = 1, so |H| = |b0+b1+b2| / |1−a1−a2|.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * Pi * f / fs);
    const std::complex<double> num = double(c.b0) + double(c.b1) * z1 + double(c.b2) * z1 * z1;
    const std::complex<double> den = 1.0 - double(c.a1) * z1 - double(c.a2) * z1 * z1;
    return std::abs(num / den);
}

double db(const sBiquadCoefs& c, double f, double fs = Fs)
{
    // An exact zero of the response gives −infinity dB.
    return 20.0 * std::log10(magnitude(c, f, fs));
}

sBiquadCoefs design(eFilterType type, float f, float g, float q, float fs = float(Fs))
{
    // Zero-initialised, so a type that FilterDesign does not handle returns all zeros here.
    sBiquadCoefs c{};
    FilterDesign(f, g, q, fs, type, &c);
    return c;
}

// The well-known cookbook sections, in double precision.
Section peakingEq(double f, double A, double alpha)
{
    const double w = 2 * Pi * f / Fs;
    // A is the amplitude term, passed as √(10^(g/20)) = 10^(g/40), and alpha is the bandwidth
    // term. Only the α·A and α/A terms differ between numerator and denominator.
    return {1 + alpha * A, -2 * std::cos(w), 1 - alpha * A, 1 + alpha / A, -2 * std::cos(w), 1 - alpha / A};
}
double alphaOfQ(double f, double Q)
{
    // Example: f = 1000 and Q = 0.7 give w ≈ 0.08727, sin w ≈ 0.08716 and alpha ≈ 0.06226.
    return std::sin(2 * Pi * f / Fs) / (2 * Q);
}
Section lowPass(double f, double Q)
{
    const double w = 2 * Pi * f / Fs, a = alphaOfQ(f, Q), c = std::cos(w);
    return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a};
}
Section highPass(double f, double Q)
{
    const double w = 2 * Pi * f / Fs, a = alphaOfQ(f, Q), c = std::cos(w);
    return {(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a};
}
Section notch(double f, double Q)
{
    const double w = 2 * Pi * f / Fs, a = alphaOfQ(f, Q), c = std::cos(w);
    return {1, -2 * c, 1, 1 + a, -2 * c, 1 - a};
}
Section allPass(double f, double Q)
{
    const double w = 2 * Pi * f / Fs, a = alphaOfQ(f, Q), c = std::cos(w);
    return {1 - a, -2 * c, 1 + a, 1 + a, -2 * c, 1 - a};
}
// Shelves with A = 10^(g/40) and the square-root term 2·√A·α.
Section shelf(bool low, double f, double A, double twoSqrtAAlpha)
{
    const double w = 2 * Pi * f / Fs, c = std::cos(w), k = twoSqrtAAlpha;
    // s = +1 gives the low shelf and −1 the high shelf, so one set of formulas builds both.
    const double s = low ? 1 : -1;
    return {A * ((A + 1) - s * (A - 1) * c + k),
            s * 2 * A * ((A - 1) - s * (A + 1) * c),
            A * ((A + 1) - s * (A - 1) * c - k),
            (A + 1) + s * (A - 1) * c + k,
            -s * 2 * ((A - 1) + s * (A + 1) * c),
            (A + 1) + s * (A - 1) * c - k};
}
double shelfKOfSlope(double f, double A, double S)
{
    // At S = 1 the root reduces to √(2A), giving sin w·√(2A). shelfKOfQ gives the same value at Q
    // = 1/√2, so the slope and Q forms agree there.
    return std::sin(2 * Pi * f / Fs) * std::sqrt((A * A + 1) * (1 / S - 1) + 2 * A);
}
double shelfKOfQ(double f, double A, double Q)
{
    return 2 * std::sqrt(A) * alphaOfQ(f, Q);
}
// Analog section n(s)/d(s) through s = 2·fs·(1 − z⁻¹)/(1 + z⁻¹).
Section bilinear(double n2, double n1, double n0, double d2, double d1, double d0)
{
    // k = 2·fs. Example: an analog low-pass with n0 = d0 = W and d1 = 1 gives numerator W, 2W, W.
    // That numerator sums to 4W at DC, the same as the denominator, and vanishes at Nyquist.
    const double k = 2 * Fs, k2 = k * k;
    return {n2 * k2 + n1 * k + n0, 2 * n0 - 2 * n2 * k2, n2 * k2 - n1 * k + n0,
            d2 * k2 + d1 * k + d0, 2 * d0 - 2 * d2 * k2, d2 * k2 - d1 * k + d0};
}

// Single-precision coefficients lose about ε/w² of relative accuracy near
// DC, where the numerator and denominator sums nearly cancel: low bands get
// a looser tolerance in proportion.
double lowBandSlack(double f)
{
    const double w = 2 * Pi * f / Fs;
    // Example: at 30 Hz, w ≈ 0.002618 and w² ≈ 6.85e-6, so the slack is ≈ 0.73. At 1 kHz it is ≈
    // 6.6e-4, and at 100 Hz it is ≈ 0.066.
    return 5e-6 / (w * w);
}

double ktraR(double q)
{
    // Scales q by fixed factors into the base quality r that the KTRA peak reference starts from.
    return q * 5.623413 * 0.1837329873930997;
}

} // namespace

// Shapes checked against sections built independently in double precision.
class TestFilterDesign : public QObject
{
    Q_OBJECT
private slots:
    void coefficientsMatchReferences_data();
    void coefficientsMatchReferences();
    void magnitudeProperties_data();
    void magnitudeProperties();
    void reciprocalShapes_data();
    void reciprocalShapes();
    void zeroGainIsFlat();
    void allPassesHaveUnitMagnitude();
    void knownPoints();
    void tqPeakingNearUnityGainStaysFinite();
    void unknownTypeLeavesRecordAlone();
    void passShapesIgnoreGainAndQ();
    void bilinearOfAnalogSection();
    void names();
};

void TestFilterDesign::coefficientsMatchReferences_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("f");
    QTest::addColumn<float>("g");
    QTest::addColumn<float>("q");

    // Each frequency gets 8 Q rows, 4 pass rows and 18 rows per gain, which makes 120 per
    // frequency and 360 in all. The q column carries the slope for the shelf types. Shapes without
    // gain get g = 0.
    const float freqs[] = {30.0f, 1000.0f, 15000.0f};
    const float gains[] = {-12.0f, -6.0f, -3.0f, 3.0f, 6.0f, 12.0f};
    const float qs[] = {0.7f, 2.0f};
    const float slopes[] = {0.6f, 1.0f};
    const float ktraSlopes[] = {3.0f, 9.0f};
    for (float f : freqs) {
        for (float q : qs) {
            QTest::addRow("notch %g q%g", f, q) << int(Notch) << f << 0.0f << q;
            QTest::addRow("hp resonant %g q%g", f, q) << int(HighpassResonant) << f << 0.0f << q;
            QTest::addRow("allpass2 %g q%g", f, q) << int(Allpass2) << f << 0.0f << q;
            QTest::addRow("lp resonant %g q%g", f, q) << int(LowpassResonant) << f << 0.0f << q;
        }
        QTest::addRow("lowpass2 %g", f) << int(Lowpass2) << f << 0.0f << 1.0f;
        QTest::addRow("highpass2 %g", f) << int(Highpass2) << f << 0.0f << 1.0f;
        QTest::addRow("lowpass1 %g", f) << int(Lowpass1) << f << 0.0f << 1.0f;
        QTest::addRow("highpass1 %g", f) << int(Highpass1) << f << 0.0f << 1.0f;
        for (float g : gains) {
            for (float q : qs) {
                QTest::addRow("peaking %g %g q%g", f, g, q) << int(Peaking) << f << g << q;
                QTest::addRow("ktra %g %g q%g", f, g, q) << int(PeakingKTRA) << f << g << q;
                QTest::addRow("zem %g %g q%g", f, g, q) << int(PeakingZEM) << f << g << q;
                QTest::addRow("bandpass %g %g q%g", f, g, q) << int(Bandpass) << f << g << q;
            }
            for (float s : slopes) {
                QTest::addRow("lowshelf2 %g %g s%g", f, g, s) << int(LowShelf2) << f << g << s;
                QTest::addRow("highshelf2 %g %g s%g", f, g, s) << int(HighShelf2) << f << g << s;
            }
            for (float s : ktraSlopes) {
                QTest::addRow("lowshelf ktra %g %g s%g", f, g, s) << int(LowShelfKTRA) << f << g << s;
                QTest::addRow("highshelf ktra %g %g s%g", f, g, s) << int(HighShelfKTRA) << f << g << s;
            }
            QTest::addRow("lowshelf1 %g %g", f, g) << int(LowShelf1) << f << g << 1.0f;
            QTest::addRow("highshelf1 %g %g", f, g) << int(HighShelf1) << f << g << 1.0f;
        }
    }
}

void TestFilterDesign::coefficientsMatchReferences()
{
    QFETCH(int, type);
    QFETCH(float, f);
    QFETCH(float, g);
    QFETCH(float, q);

    // Example: g = 6 gives A20 ≈ 1.995 and A40 ≈ 1.413. The shelves use A40 and the remaining gain
    // shapes use A20.
    const double A20 = std::pow(10.0, g / 20.0);
    const double A40 = std::pow(10.0, g / 40.0);
    const double w = 2 * Pi * f / Fs;
    // t = tan(w/2) is the prewarped bilinear constant used by the first-order sections.
    const double t = std::tan(Pi * f / Fs);
    Section ref{};
    switch (type) {
    case Peaking:
        // The cookbook peak with the bandwidth term tan(w/2q).
        ref = peakingEq(f, std::sqrt(A20), std::tan(w / (2 * q)));
        break;
    case PeakingKTRA:
    case PeakingZEM: {
        // A prewarped analog peak of quality r·A^(-1/2) (boost) or r·A^(1/2)
        // (cut); ZEM widens r from ±6 dB on.
        double r = ktraR(q);
        // ZEM replaces r with M·q. M is √(A20²−2) from +6 dB up and √(1/A20²−2) from −6 dB down,
        // else 1. Example: g = 6 gives M ≈ 1.411 and g = 12 gives M ≈ 3.724.
        if (type == PeakingZEM) {
            double M = 1;
            if (g >= 6)
                M = std::sqrt(A20 * A20 - 2);
            else if (g <= -6)
                M = std::sqrt(1 / (A20 * A20) - 2);
            r = M * q;
        }
        // |g| makes Q = r/√A20 for a boost and r·√A20 for a cut. In the sections below, √A20 then
        // moves the peak up or down.
        const double Q = r * std::pow(10.0, -std::fabs(g) / 40.0);
        const double T = std::tan(w / 2);
        const double sA = std::sqrt(A20);
        ref = {1 + T / Q * sA + T * T, 2 * (T * T - 1), 1 - T / Q * sA + T * T,
               1 + T / (Q * sA) + T * T, 2 * (T * T - 1), 1 - T / (Q * sA) + T * T};
        break;
    }
    case Bandpass: {
        // First-order Butterworth band-pass between the warped edges, scaled by A.
        const double e = std::sqrt(1 / (double(q) * q) + 4);
        const double tl = std::tan(Pi * (e - 1 / double(q)) * f / 2 / Fs);
        const double th = std::tan(Pi * (e + 1 / double(q)) * f / 2 / Fs);
        const double B = th - tl, P = tl * th;
        ref = {A20 * B, 0, -A20 * B, 1 + B + P, 2 * (P - 1), 1 - B + P};
        break;
    }
    case Notch:
        ref = notch(f, q);
        break;
    case Lowpass1:
        // At DC the numerator sums to 2t and the denominator to (1+t)+(t−1) = 2t, so the gain is
        // 1.
        ref = {t, t, 0, 1 + t, t - 1, 0};
        break;
    case Highpass1:
        ref = {1, -1, 0, 1 + t, t - 1, 0};
        break;
    case Lowpass2:
        ref = lowPass(f, 1 / std::sqrt(2.0));
        break;
    case Highpass2:
        ref = highPass(f, 1 / std::sqrt(2.0));
        break;
    case LowpassResonant: {
        const double W = 2 * Pi * f;
        // W is the unwarped 2πf. The corner therefore moves away from f near Nyquist, as
        // knownPoints measures.
        ref = bilinear(0, 0, W * W, 1, W / q, W * W);
        break;
    }
    case HighpassResonant:
        ref = highPass(f, q);
        break;
    case LowShelf1:
    case HighShelf1: {
        // Analog first-order shelves prewarped at f, √A at the corner.
        const double sA = std::sqrt(A20);
        // At DC the low shelf gives 2√A·t / (2t/√A) = A20, and the high shelf gives 2√A·t / 2√A·t
        // = 1.
        if (type == LowShelf1)
            ref = {1 + sA * t, sA * t - 1, 0, 1 + t / sA, t / sA - 1, 0};
        else
            ref = {A20 + sA * t, sA * t - A20, 0, 1 + sA * t, sA * t - 1, 0};
        break;
    }
    case LowShelf2:
    case HighShelf2:
        ref = shelf(type == LowShelf2, f, A40, shelfKOfSlope(f, A40, q));
        break;
    case LowShelfKTRA:
    case HighShelfKTRA: {
        // The cookbook shelf whose Q follows the slope law, narrowing with the gain.
        const double R = std::sqrt(5.623413 * q / (55.671444 - 1.8806658 * q));
        const double Q = R * std::pow(10.0, -std::fabs(g) / 80.0);
        ref = shelf(type == LowShelfKTRA, f, A40, shelfKOfQ(f, A40, Q));
        break;
    }
    case Allpass2:
        ref = allPass(f, q);
        break;
    default:
        QFAIL("no reference");
    }

    const sBiquadCoefs c = design(eFilterType(type), f, g, q);
    const double got[5] = {c.b0, c.b1, c.b2, c.a1, c.a2};
    // Each reference is divided by a0 and its feedback negated, matching the stored convention.
    const double want[5] = {ref.b0 / ref.a0, ref.b1 / ref.a0, ref.b2 / ref.a0, -ref.a1 / ref.a0, -ref.a2 / ref.a0};
    const char* names[5] = {"b0", "b1", "b2", "a1", "a2"};
    for (int i = 0; i < 5; ++i) {
        // Relative to the coefficient's size above magnitude 1, and an absolute 2e-5 below it.
        const double tolerance = 2e-5 * std::max(1.0, std::fabs(want[i]));
        QVERIFY2(std::fabs(got[i] - want[i]) <= tolerance,
                 qPrintable(QStringLiteral("%1: %2, reference %3").arg(names[i]).arg(got[i], 0, 'g', 9).arg(want[i], 0, 'g', 9)));
    }
}

void TestFilterDesign::magnitudeProperties_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("f");
    QTest::addColumn<float>("g");
    QTest::addColumn<float>("q");
    QTest::addColumn<double>("at");     // probe frequency
    QTest::addColumn<double>("expect"); // dB
    QTest::addColumn<double>("tolerance");

    for (float f : {100.0f, 1000.0f, 10000.0f}) {
        for (float g : {-12.0f, -6.0f, 6.0f, 12.0f}) {
            // Every peak type must reach exactly g at its centre frequency.
            for (int type : {int(Peaking), int(PeakingKTRA), int(PeakingZEM), int(PeakingTQ), int(PeakingDravel)})
                QTest::addRow("%s %g Hz %g dB peak", qPrintable(GetFilterName(eFilterType(type))), f, g)
                    << type << f << g << 1.0f << double(f) << double(g) << 0.01;
            // Low shelves reach g at DC and 0 dB at Nyquist. High shelves are the reverse.
            for (int type : {int(LowShelfKTRA), int(LowShelf2), int(LowShelfTQ), int(LowShelf1)}) {
                QTest::addRow("%s %g Hz %g dB dc", qPrintable(GetFilterName(eFilterType(type))), f, g)
                    << type << f << g << 1.0f << 0.0 << double(g) << 0.01;
                QTest::addRow("%s %g Hz %g dB nyquist", qPrintable(GetFilterName(eFilterType(type))), f, g)
                    << type << f << g << 1.0f << Fs / 2 << 0.0 << 0.01;
            }
            for (int type : {int(HighShelfKTRA), int(HighShelf2), int(HighShelfTQ), int(HighShelf1)}) {
                QTest::addRow("%s %g Hz %g dB dc", qPrintable(GetFilterName(eFilterType(type))), f, g)
                    << type << f << g << 1.0f << 0.0 << 0.0 << 0.01;
                QTest::addRow("%s %g Hz %g dB nyquist", qPrintable(GetFilterName(eFilterType(type))), f, g)
                    << type << f << g << 1.0f << Fs / 2 << double(g) << 0.01;
            }
            // First-order shelves sit at half the gain in dB at f.
            QTest::addRow("low shelf 1 %g Hz %g dB corner", f, g) << int(LowShelf1) << f << g << 1.0f << double(f) << g / 2.0 << 0.01;
            QTest::addRow("high shelf 1 %g Hz %g dB corner", f, g) << int(HighShelf1) << f << g << 1.0f << double(f) << g / 2.0 << 0.01;
        }
        // 10·log10(0.5) ≈ −3.0103 dB, the half-power point.
        const double corner = 10 * std::log10(0.5);
        for (int type : {int(Lowpass1), int(Lowpass2), int(Highpass1), int(Highpass2)})
            QTest::addRow("%s %g Hz corner", qPrintable(GetFilterName(eFilterType(type))), f)
                << type << f << 0.0f << 1.0f << double(f) << corner << 0.01;
        for (int type : {int(Lowpass1), int(Lowpass2), int(LowpassResonant)})
            QTest::addRow("%s %g Hz dc", qPrintable(GetFilterName(eFilterType(type))), f)
                << type << f << 0.0f << 0.7071f << 0.0 << 0.0 << 1e-4;
        for (int type : {int(Highpass1), int(Highpass2), int(HighpassResonant)})
            QTest::addRow("%s %g Hz nyquist", qPrintable(GetFilterName(eFilterType(type))), f)
                << type << f << 0.0f << 0.7071f << Fs / 2 << 0.0 << 1e-4;
        // Band-pass: g − 3.01 dB at both edges, fl·fh = f², fh − fl = f/q.
        for (float q : {1.0f, 3.0f}) {
            // Edges as in the reference section. With g = 6 each edge should read about 6 − 3.01
            // dB.
            const double e = std::sqrt(1 / double(q * q) + 4);
            QTest::addRow("bandpass %g Hz q%g lower edge", f, q)
                << int(Bandpass) << f << 6.0f << q << (e - 1 / double(q)) * f / 2 << 6 + corner << 0.01;
            QTest::addRow("bandpass %g Hz q%g upper edge", f, q)
                << int(Bandpass) << f << 6.0f << q << (e + 1 / double(q)) * f / 2 << 6 + corner << 0.01;
        }
    }
}

void TestFilterDesign::magnitudeProperties()
{
    QFETCH(int, type);
    QFETCH(float, f);
    QFETCH(float, g);
    QFETCH(float, q);
    QFETCH(double, at);
    QFETCH(double, expect);
    QFETCH(double, tolerance);
    // TQ shelves are designed with slope 2 and KTRA shelves with 6. Other types take the row's q
    // of 1.0 or 0.7071.
    const float slope = (type == LowShelfTQ || type == HighShelfTQ) ? 2.0f : (type == LowShelfKTRA || type == HighShelfKTRA) ? 6.0f : q;
    const sBiquadCoefs c = design(eFilterType(type), f, g, slope);
    // Low bands widen the tolerance, for example by ≈ 0.066 dB at 100 Hz.
    tolerance += lowBandSlack(f);
    QVERIFY2(std::fabs(db(c, at) - expect) <= tolerance,
             qPrintable(QStringLiteral("%1 dB at %2 Hz, expected %3").arg(db(c, at)).arg(at).arg(expect)));
}

void TestFilterDesign::reciprocalShapes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("q");
    for (int type : {int(PeakingKTRA), int(PeakingZEM), int(PeakingTQ)})
        QTest::addRow("%s", qPrintable(GetFilterName(eFilterType(type)))) << type << 2.0f;
    for (int type : {int(LowShelfKTRA), int(HighShelfKTRA)})
        QTest::addRow("%s", qPrintable(GetFilterName(eFilterType(type)))) << type << 6.0f;
    for (int type : {int(LowShelfTQ), int(HighShelfTQ)})
        QTest::addRow("%s", qPrintable(GetFilterName(eFilterType(type)))) << type << 2.0f;
}

void TestFilterDesign::reciprocalShapes()
{
    QFETCH(int, type);
    QFETCH(float, q);
    for (float f : {30.0f, 1000.0f, 15000.0f}) {
        for (float g : {3.0f, 6.0f, 12.0f}) {
            const sBiquadCoefs boost = design(eFilterType(type), f, g, q);
            const sBiquadCoefs cut = design(eFilterType(type), f, -g, q);
            // The sweep has 34 points, from 20 Hz up by ×1.25 to below 36 kHz. A zero dB sum means
            // |H_boost|·|H_cut| = 1 at each point.
            for (double at = 20; at < 36000; at *= 1.25) {
                const double sum = db(boost, at) + db(cut, at);
                QVERIFY2(std::fabs(sum) < 2e-3 + lowBandSlack(f), qPrintable(QStringLiteral("%1 Hz %2 dB: boost + cut = %3 dB at %4 Hz")
                                                               .arg(f).arg(g).arg(sum).arg(at)));
            }
        }
    }
}

void TestFilterDesign::zeroGainIsFlat()
{
    const int types[] = {Peaking,    PeakingKTRA,   LowShelf1, LowShelf2,     LowShelfKTRA, HighShelf1, HighShelf2,
                         HighShelfKTRA, PeakingZEM, PeakingTQ, PeakingDravel, LowShelfTQ,   HighShelfTQ};
    for (int type : types) {
        // KTRA shelves get slope 6. Every other type gets 1.
        const float slope = (type == LowShelfKTRA || type == HighShelfKTRA) ? 6.0f : 1.0f;
        const sBiquadCoefs c = design(eFilterType(type), 1000.0f, 0.0f, slope);
        for (double at = 20; at < 36000; at *= 1.5)
            QVERIFY2(std::fabs(db(c, at)) < 1e-4, qPrintable(QStringLiteral("%1 at %2 Hz: %3 dB")
                                                               .arg(GetFilterName(eFilterType(type))).arg(at).arg(db(c, at))));
    }
    // The Flat type must give an identity section even with nonzero gain and q.
    const sBiquadCoefs flat = design(Flat, 1000.0f, 12.0f, 3.0f);
    QCOMPARE(flat.b0, 1.0f);
    QCOMPARE(flat.b1 + flat.b2 + flat.a1 + flat.a2, 0.0f);
}

void TestFilterDesign::allPassesHaveUnitMagnitude()
{
    for (float f : {30.0f, 1000.0f, 15000.0f}) {
        const sBiquadCoefs first = design(Allpass1, f, 0.0f, 1.0f);
        const sBiquadCoefs second = design(Allpass2, f, 0.0f, 2.0f);
        // The second-order all-pass has b2 = (1+α)/(1+α) = 1 after normalising.
        QCOMPARE(second.b2, 1.0f);
        for (double at = 20; at < 36000; at *= 1.3) {
            QVERIFY(std::fabs(magnitude(first, at) - 1) < 1e-5);
            QVERIFY(std::fabs(magnitude(second, at) - 1) < 1e-5);
        }
        // The notch's zero sits on the circle at f.
        QVERIFY(magnitude(design(Notch, f, 0.0f, 2.0f), f) < 1e-3 + lowBandSlack(f) / 10);
    }
}

void TestFilterDesign::knownPoints()
{
    // Peaking KTRA: the peak is the gain.
    QVERIFY(std::fabs(db(design(PeakingKTRA, 1000, 6, 1), 1000) - 6) < 0.001);
    // Lowpass Resonant is not prewarped: 20 kHz, q 0.7071 gives -6.51 dB there.
    QVERIFY(std::fabs(db(design(LowpassResonant, 20000, 0, 0.7071f), 20000) + 6.51) < 0.01);
    // Peaking TQ+ cut: |H|² = 2A² at the prewarped edges.
    {
        const double f = 10000, q = 3, A = std::pow(10.0, -12 / 20.0);
        const double t0 = std::tan(Pi * f / Fs);
        // th and tl solve x² − (t0/q)x − t0² = 0, so tl·th = t0² and th − tl = t0/q.
        // atan(edge)·Fs/π maps each edge back to Hz by inverting t = tan(πf/Fs).
        const double th = (t0 / q + std::sqrt(t0 * t0 / (q * q) + 4 * t0 * t0)) / 2;
        const double tl = t0 * t0 / th;
        const sBiquadCoefs c = design(PeakingTQ, float(f), -12, float(q));
        for (double edge : {tl, th}) {
            const double m = magnitude(c, std::atan(edge) * Fs / Pi);
            QVERIFY2(std::fabs(m * m / (2 * A * A) - 1) < 1e-3, qPrintable(QString::number(m * m / (2 * A * A))));
        }
    }
    // Peaking Dravel boost: half the gain at the lower band edge.
    QVERIFY(std::fabs(db(design(PeakingDravel, 1000, 12, 1), 414.9) - 6) < 0.02);
    // ZEM changes its bandwidth law at ±6 dB: the shape jumps between 5.9 and 6 dB.
    const double below = db(design(PeakingZEM, 1000, 5.9f, 1), 500);
    const double at = db(design(PeakingZEM, 1000, 6.0f, 1), 500);
    QVERIFY2(std::fabs(at - below) > 0.5, qPrintable(QStringLiteral("%1 / %2 dB").arg(below).arg(at)));
}

void TestFilterDesign::tqPeakingNearUnityGainStaysFinite()
{
    // Zero and gains too small to change a float are probed. All coefficients must stay finite and
    // the centre must stay at 0 dB.
    for (float g : {0.0f, 1e-8f, -1e-8f, 4e-7f}) {
        const sBiquadCoefs c = design(PeakingTQ, 1000, g, 2);
        for (float v : {c.b0, c.b1, c.b2, c.a1, c.a2})
            QVERIFY2(std::isfinite(v), qPrintable(QString::number(double(g))));
        QVERIFY(std::fabs(db(c, 1000)) < 1e-4);
    }
}

void TestFilterDesign::unknownTypeLeavesRecordAlone()
{
    for (int type : {24, -1, 1000}) {
        // The preset nonzero values reveal any write that FilterDesign makes for an unhandled
        // type.
        sBiquadCoefs c{1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
        FilterDesign(1000, 6, 1, 72000, eFilterType(type), &c);
        QCOMPARE(c.b0, 1.5f);
        QCOMPARE(c.b1, 2.5f);
        QCOMPARE(c.b2, 3.5f);
        QCOMPARE(c.a1, 4.5f);
        QCOMPARE(c.a2, 5.5f);
    }
}

void TestFilterDesign::passShapesIgnoreGainAndQ()
{
    for (eFilterType type : {Lowpass2, Highpass2}) {
        const sBiquadCoefs a = design(type, 2000, 0.1f, 1);
        const sBiquadCoefs b = design(type, 2000, -12, 7);
        // memcmp compares the whole record byte for byte, so neither gain nor q may change any
        // field.
        QVERIFY(std::memcmp(&a, &b, sizeof a) == 0);
    }
}

void TestFilterDesign::bilinearOfAnalogSection()
{
    // An analog first-order low-pass with its pole at 1 kHz keeps DC and
    // loses everything at Nyquist, where s is infinite.
    const double W = 2 * Pi * 1000;
    sBiquadCoefs c{};
    // The arguments follow the same numerator-then-denominator order as bilinear(). At Nyquist z1
    // = −1, so the numerator W − 2W + W is 0.
    BilinearTx2nd(0, 0, float(W), 0, 1, float(W), 72000, &c);
    QVERIFY(std::fabs(magnitude(c, 0) - 1) < 1e-5);
    QVERIFY(magnitude(c, 36000) < 1e-5);
}

void TestFilterDesign::names()
{
    QCOMPARE(GetFilterName(Peaking), QStringLiteral("Peaking"));
    QCOMPARE(GetFilterName(PeakingTQ), QStringLiteral("Peaking TQ+"));
    QCOMPARE(GetFilterName(HighShelfTQ), QStringLiteral("High Shelf TQ+"));
    // Values outside the named types, above or below, give the placeholder name.
    QCOMPARE(GetFilterName(eFilterType(24)), QStringLiteral("NEEDS NAME"));
    QCOMPARE(GetFilterName(eFilterType(-1)), QStringLiteral("NEEDS NAME"));
}

// No application object is created, since these checks are pure computation with no signals or
// event loop.
QTEST_APPLESS_MAIN(TestFilterDesign)
#include "tst_filterdesign.moc"
