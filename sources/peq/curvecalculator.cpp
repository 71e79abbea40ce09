/*
 * Designs one band of the table into coefs at the display rate and evaluates biquad magnitude in
 * dB. prep() maps the processor's band type to a design shape and chooses q or slope. phaseTerms()
 * computes sin²(πfT) once per frequency axis, and magnitudes() reuses it for every band. Both
 * evaluations use the polynomial fastLog2.
 */
#include "peq/curvecalculator.h"

#include <QDebug>
#include <QLoggingCategory>

#include <cmath>
#include <cstring>

// This is the category that prep() logs its designs under.
Q_LOGGING_CATEGORY(lcPeq, "sorellan.peq")

QtPEQ::eFilterType CurveCalculator::filterTypeOf(std::int32_t bandType)
{
    switch (bandType) {
    case 1:
        return QtPEQ::LowShelfKTRA;
    case 2:
        return QtPEQ::HighShelfKTRA;
    case 3:
        return QtPEQ::Lowpass2;
    case 4:
        return QtPEQ::Highpass2;
    default:
        return QtPEQ::PeakingKTRA;
    }
}

void CurveCalculator::prep(int band)
{
    // invFs is reset on every call, even for an out-of-range band, which leaves coefs as they
    // were.
    invFs = 1.0f / DisplayRate;
    if (band < 0 || band >= MaxBands)
        return;
    const Band& b = bands[band];
    const QtPEQ::eFilterType type = filterTypeOf(b.type);
    // Only type 0 (peaking) reads q; every other type reads slope.
    const float qOrSlope = b.type == 0 ? b.q : b.slope;
    // A zero q or slope is designed with zero gain as well. For example, a low shelf with slope 0
    // gives FilterDesign(freq, 0, 0, …).
    if (qOrSlope == 0.0f) {
        QtPEQ::FilterDesign(b.freq, 0.0f, 0.0f, DisplayRate, type, &coefs);
    } else {
        const bool passShape = type == QtPEQ::Lowpass2 || type == QtPEQ::Highpass2;
        // Low-pass and high-pass shapes get a fixed gain of 0.1 in place of the band's gain.
        QtPEQ::FilterDesign(b.freq, passShape ? 0.1f : b.gain, qOrSlope, DisplayRate, type, &coefs);
    }
    qCDebug(lcPeq) << "band" << band + 1 << (b.type == 0 ? "q" : "slope") << qOrSlope << "frequency" << b.freq << "gain"
             << b.gain << "filter" << int(type);
}

float CurveCalculator::fastLog2(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    float m;
    float e;
    // The test ignores the sign bit, so both +0 and -0 take the zero branch.
    if ((bits & 0x7fffffffu) != 0) {
        // Forcing the exponent field to 126 puts the mantissa in [0.5, 1), and e holds the rest of
        // the exponent. For x = 1, the exponent field is 127, so e = 1 and m = 0.5.
        const std::uint32_t mantissa = (bits & 0x807fffffu) | (126u << 23);
        std::memcpy(&m, &mantissa, sizeof m);
        e = float(int((bits >> 23) & 0xffu) - 126);
    } else {
        // Zero gives about -33 instead of minus infinity, so a vanishing numerator or denominator
        // stays finite.
        m = 0.5f;
        e = -32.0f;
    }
    // The cubic approximates log2(m). At m = 0.5 it gives about -0.9987, so fastLog2(1) is about
    // 0.0013.
    return ((1.2313379f * m - 4.1180587f) * m + 6.021541f) * m - 3.1338398f + e;
}

namespace {

inline float decibels(const QtPEQ::sBiquadCoefs& c, double phi)
{
    const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
    const double sb = b0 + b1 + b2;
    const double sa = 1.0 - a1 - a2;
    // Numerator and denominator of |H|² are written as polynomials in phi. The denominator signs
    // assume stored negated feedback coefficients. Identity coefficients (b0 = 1, others 0) give n
    // = d = 1, and the equal logs cancel to exactly 0 dB.
    const float n = float(sb * sb - 4.0 * phi * (b0 * b1 + 4.0 * b0 * b2 + b1 * b2) + 16.0 * phi * phi * b0 * b2);
    const float d = float(sa * sa - 4.0 * phi * (a1 * a2 - 4.0 * a2 - a1) - 16.0 * phi * phi * a2);
    return 10.0f * (CurveCalculator::fastLog2(n) * 0.30103f + CurveCalculator::fastLog2(d) * -0.30103f);
}

} // namespace

float CurveCalculator::MagnitudeResponse(const QtPEQ::sBiquadCoefs* c, float freq, float invFs)
{
    const double s = std::sin(3.141592653589793 * double(freq) * double(invFs));
    return decibels(*c, s * s);
}

std::vector<double> CurveCalculator::phaseTerms(const float* freqs, int count, float invFs)
{
    // A zero or negative count gives an empty vector, and the loop does not run.
    std::vector<double> phase(count > 0 ? size_t(count) : 0);
    for (int i = 0; i < count; ++i) {
        const double s = std::sin(3.141592653589793 * double(freqs[i]) * double(invFs));
        phase[size_t(i)] = s * s;
    }
    return phase;
}

void CurveCalculator::magnitudes(const QtPEQ::sBiquadCoefs& c, const double* phase, int count, float* outDb)
{
    // The coefficient sums are formed once per band; per frequency only the
    // two polynomials in the phase term and the two logarithms remain.
    const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
    const double sb = b0 + b1 + b2;
    const double sa = 1.0 - a1 - a2;
    // Expanding the decibels() expressions gives n0 - phi·n1 + phi²·n2 and the matching
    // denominator, so the results match MagnitudeResponse up to rounding.
    const double n0 = sb * sb, n1 = 4.0 * (b0 * b1 + 4.0 * b0 * b2 + b1 * b2), n2 = 16.0 * b0 * b2;
    const double d0 = sa * sa, d1 = 4.0 * (a1 * a2 - 4.0 * a2 - a1), d2 = -16.0 * a2;
    for (int i = 0; i < count; ++i) {
        const double phi = phase[i];
        const float n = float(n0 - phi * n1 + phi * phi * n2);
        const float d = float(d0 - phi * d1 + phi * phi * d2);
        outDb[i] = 10.0f * (fastLog2(n) * 0.30103f + fastLog2(d) * -0.30103f);
    }
}
