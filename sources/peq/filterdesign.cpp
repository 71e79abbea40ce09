/*
 * Turns a frequency, a gain in dB, a q or slope, and a sample rate into one biquad for any
 * eFilterType. Coefficients are normalised by the leading denominator term, and a1 and a2 are
 * stored negated. Each case fills a zeroed local that is copied to out at the end, so every member
 * of out is overwritten; an out-of-range type or null out leaves it untouched. Shared helpers
 * serve several cases: ktraPeak for PeakingKTRA and PeakingZEM, slopeShelf for both second-order
 * shelves, and tqShelfTerms for both TQ+ shelves. BilinearTx2nd maps an analog second-order
 * section. GetFilterName returns the display name of each type.
 */
#include "peq/filterdesign.h"

#include <cmath>

namespace QtPEQ {

namespace {

constexpr float TwoPi = 6.2831855f;
constexpr float Pi = 3.1415927f;

// Callers pass the exponent already scaled. An exponent of 0.05 × 6 dB = 0.3 gives about 1.995.
float dbToLinear(float exponent)
{
    return std::pow(10.0f, exponent);
}

// The prewarped analog peak of quality r (boost) and its exact reciprocal (cut).
void ktraPeak(float w, float gainDb, float A, float r, sBiquadCoefs* c)
{
    // At 0 dB, A = 1, so the boost numerator equals its denominator, b0 = 1, and b2 equals -a2,
    // which makes the section flat.
    const float K = 2.0f * std::tan(w / 2.0f);
    const float rK2 = r * K * K;
    const float r4 = 4.0f * r;
    // A gain of exactly 0 takes the boost branch.
    if (gainDb >= 0.0f) {
        const float inv = 1.0f / (rK2 + 2.0f * K + r4);
        c->b0 = (rK2 + 2.0f * A * K + r4) * inv;
        c->a1 = float(-2.0 * double(rK2 - r4)) * inv;
        // b1 is the negation of the stored a1 because numerator and denominator share the same
        // middle term.
        c->b1 = -c->a1;
        c->b2 = (rK2 - 2.0f * A * K + r4) * inv;
        c->a2 = -(rK2 - 2.0f * K + r4) * inv;
    } else {
        const float inv = 1.0f / (A * rK2 + 2.0f * K + A * r4);
        c->b0 = A * (rK2 + 2.0f * K + r4) * inv;
        c->a1 = float(-2.0 * double(A) * double(rK2 - r4)) * inv;
        c->b1 = -c->a1;
        c->b2 = A * (rK2 - 2.0f * K + r4) * inv;
        c->a2 = -(A * rK2 - 2.0f * K + A * r4) * inv;
    }
}

float ktraShelfQuality(float slope)
{
    // Maps the slope to the shelf quality R. Slope 0 gives 0, and slope 1 gives about 0.323.
    return std::sqrt(5.623413f * slope / (55.671444f - 1.8806658f * slope));
}

void ktraLowShelf(float w, float gainDb, float slope, sBiquadCoefs* c)
{
    // V is taken from the magnitude of the gain. The cut branch swaps the boost numerator and
    // denominator, so a cut of g dB is the exact reciprocal of a boost of |g| dB.
    const float V = dbToLinear(0.05f * std::fabs(gainDb));
    const float K = 2.0f * std::tan(w / 2.0f);
    const float R = ktraShelfQuality(slope);
    const float s = std::sqrt(V);
    const float RK2 = R * K * K;
    const float Rs4 = 4.0f * R * s;
    if (gainDb >= 0.0f) {
        const float inv = 1.0f / (RK2 + 2.0f * s * K + Rs4);
        c->b0 = (V * RK2 + 2.0f * V * K + Rs4) * inv;
        c->b1 = 2.0f * (V * RK2 - Rs4) * inv;
        c->b2 = (V * RK2 - 2.0f * V * K + Rs4) * inv;
        c->a1 = -2.0f * (RK2 - Rs4) * inv;
        c->a2 = -(RK2 - 2.0f * s * K + Rs4) * inv;
    } else {
        const float inv = 1.0f / (V * RK2 + 2.0f * V * K + Rs4);
        c->b0 = (RK2 + 2.0f * s * K + Rs4) * inv;
        c->b1 = 2.0f * (RK2 - Rs4) * inv;
        c->b2 = (RK2 - 2.0f * s * K + Rs4) * inv;
        c->a1 = -2.0f * (V * RK2 - Rs4) * inv;
        c->a2 = -(V * RK2 - 2.0f * V * K + Rs4) * inv;
    }
}

void ktraHighShelf(float w, float gainDb, float slope, sBiquadCoefs* c)
{
    // The same swap of numerator and denominator makes the cut branch of the high shelf the
    // reciprocal of its boost.
    const float V = dbToLinear(0.05f * std::fabs(gainDb));
    const float K = 2.0f * std::tan(w / 2.0f);
    const float R = ktraShelfQuality(slope);
    const float s = std::sqrt(V);
    const float sRK2 = s * R * K * K;
    const float R4 = 4.0f * R;
    if (gainDb >= 0.0f) {
        const float inv = 1.0f / (sRK2 + 2.0f * s * K + R4);
        c->b0 = (sRK2 + 2.0f * V * K + R4 * V) * inv;
        c->b1 = 2.0f * (sRK2 - R4 * V) * inv;
        c->b2 = (sRK2 - 2.0f * V * K + R4 * V) * inv;
        c->a1 = -2.0f * (sRK2 - R4) * inv;
        c->a2 = -(sRK2 - 2.0f * s * K + R4) * inv;
    } else {
        const float inv = 1.0f / (sRK2 + 2.0f * V * K + R4 * V);
        c->b0 = (sRK2 + 2.0f * s * K + R4) * inv;
        c->b1 = 2.0f * (sRK2 - R4) * inv;
        c->b2 = (sRK2 - 2.0f * s * K + R4) * inv;
        c->a1 = -2.0f * (sRK2 - R4 * V) * inv;
        c->a2 = -(sRK2 - 2.0f * V * K + R4 * V) * inv;
    }
}

// Second-order shelves with the slope S: the high shelf is the low one
// with the sign of the cosine terms turned (exact in single precision).
void slopeShelf(bool low, float w, float gainDb, float slope, sBiquadCoefs* c)
{
    // Here A is the square root of the amplitude gain. At 0 dB, A = 1, b0 = 1, b1 = -a1 and b2 =
    // -a2, so both shelves are flat.
    const float sg = low ? 1.0f : -1.0f;
    const float A = dbToLinear(0.025f * gainDb);
    const float beta = std::sqrt((A * A + 1.0f) / slope - (A - 1.0f) * (A - 1.0f));
    const float cw = std::cos(w);
    const float bn = beta * std::sin(w);
    const float inv = 1.0f / ((A + 1.0f) + sg * (A - 1.0f) * cw + bn);
    c->b0 = A * ((A + 1.0f) - sg * (A - 1.0f) * cw + bn) * inv;
    c->b1 = sg * 2.0f * A * ((A - 1.0f) - sg * (A + 1.0f) * cw) * inv;
    c->b2 = A * ((A + 1.0f) - sg * (A - 1.0f) * cw - bn) * inv;
    c->a1 = sg * 2.0f * ((A - 1.0f) + sg * (A + 1.0f) * cw) * inv;
    c->a2 = -((A + 1.0f) + sg * (A - 1.0f) * cw - bn) * inv;
}

// The corner shift Z of the TQ+ shelves, with their slope polynomial P.
void tqShelfTerms(float gainDb, float slope, float* A, float* P, float* Z)
{
    // P is a polynomial in the slope alone. G picks one of five gain ranges, and Z follows from G,
    // E, P and A.
    const float S2 = slope * slope;
    *P = 0.00052122f * S2 * S2 - 0.012491f * S2 * slope + 0.10729f * S2 - 0.056105f * slope - 0.00017533f;
    *A = float(std::pow(10.0, 0.05 * double(gainDb)));
    float G;
    if (gainDb >= 6.0f)
        G = float(double(*A) / 1.4142135623730951 * 4.0);
    else if (gainDb > 0.0f)
        G = 4.0f * std::sqrt(*A);
    else if (gainDb == 0.0f)
        G = *A + 0.000001f;
    else if (gainDb > -6.0f)
        G = 0.25f * std::sqrt(*A);
    else
        G = float(double(*A) * 1.4142135623730951 * 0.25);
    // E is formed in double before it is narrowed to float.
    const float E = float(double(*A) - double(*A - 1.0f) * double(G));
    *Z = std::sqrt(std::fabs(G * G - E) * std::sqrt(*P) / std::fabs(*A * *A - G * G));
}

} // namespace

void BilinearTx2nd(float n2, float n1, float n0, float d2, float d1, float d0, float fs, sBiquadCoefs* out)
{
    // Bilinear transform of (n2·s² + n1·s + n0)/(d2·s² + d1·s + d0) with k = 2·fs and no
    // prewarping. The feedback terms are stored negated, like every design in this file.
    const float k = 2.0f * fs;
    const float k2 = k * k;
    const float inv = 1.0f / (d2 * k2 + d1 * k + d0);
    out->b0 = (n2 * k2 + n1 * k + n0) * inv;
    out->b1 = (2.0f * n0 - 2.0f * n2 * k2) * inv;
    out->b2 = (n2 * k2 - n1 * k + n0) * inv;
    out->a1 = -(2.0f * d0 - 2.0f * d2 * k2) * inv;
    out->a2 = -(d2 * k2 - d1 * k + d0) * inv;
}

void FilterDesign(float freq, float gainDb, float qOrSlope, float sampleRate, eFilterType type, sBiquadCoefs* out)
{
    // The unsigned cast also rejects negative enum values.
    if (static_cast<std::uint32_t>(type) >= static_cast<std::uint32_t>(FilterTypeCount) || !out)
        return;
    const float f = freq;
    const float g = gainDb;
    const float q = qOrSlope;
    const float fs = sampleRate;
    // For example, f = 1000 at fs = 72000 gives w ≈ 0.0873 radians.
    const float w = TwoPi * f / fs;
    // Value-initialised, so members a case does not set (Flat, first-order a2 and b2) stay zero.
    sBiquadCoefs c{};

    switch (type) {
    case Peaking: {
        // Gain enters through A in the numerator and 1/√A in t. b1 and a1 depend on w only.
        const float A = std::pow(10.0f, g / 20.0f);
        const float t = std::tan(w / (2.0f * q)) * (1.0f / std::sqrt(A));
        const float inv = 1.0f / (1.0f + t);
        c.b0 = (1.0f + A * t) * inv;
        c.b1 = -2.0f * std::cos(w) * inv;
        c.b2 = (1.0f - A * t) * inv;
        c.a1 = -c.b1;
        c.a2 = -(1.0f - t) * inv;
        break;
    }
    case PeakingKTRA: {
        // q is scaled by fixed factors before the shared peak design. q = 1 gives r ≈ 1.033.
        const float r = float(double(q * 5.623413f) * 0.1837329873930997);
        ktraPeak(w, g, dbToLinear(0.05f * g), r, &c);
        break;
    }
    case Bandpass: {
        const float invQ = 1.0f / q;
        // The band edges satisfy fl·fh = f² and fh − fl = f/q. For q = 1, e = √5, so fl ≈ 0.618·f
        // and fh ≈ 1.618·f.
        const float e = std::sqrt(invQ * invQ + 4.0f);
        const float fl = (e - invQ) * f / 2.0f;
        const float fh = (e + invQ) * f / 2.0f;
        const float tl = std::tan(Pi * fl / fs);
        const float th = std::tan(Pi * fh / fs);
        const float B = th - tl;
        const float P = tl * th;
        const float A = dbToLinear(0.05f * g);
        const float inv = 1.0f / (1.0f + B + P);
        // The gain scales the numerator only; the centre tap is zero and b2 mirrors b0.
        c.b0 = A * B * inv;
        c.b1 = 0.0f;
        c.b2 = -c.b0;
        c.a1 = 2.0f * (1.0f - P) * inv;
        c.a2 = -(1.0f - B + P) * inv;
        break;
    }
    case Notch: {
        const float alpha = std::sin(w) / (2.0f * q);
        const float inv = 1.0f / (1.0f + alpha);
        c.b0 = inv;
        c.b1 = -2.0f * std::cos(w) * inv;
        c.b2 = inv;
        c.a1 = -c.b1;
        c.a2 = -(1.0f - alpha) * inv;
        break;
    }
    case Lowpass1: {
        const float t = std::tan(Pi * f / fs);
        const float inv = 1.0f / (1.0f + t);
        // First order: both taps share t·inv, and the second-order terms stay zero.
        c.b0 = c.b1 = t * inv;
        c.b2 = 0.0f;
        c.a1 = (1.0f - t) * inv;
        c.a2 = 0.0f;
        break;
    }
    case Lowpass2: {
        const float t = std::tan(Pi * f / fs);
        const float t2 = t * t;
        // The damping is fixed here, and q is not read. Highpass2 below also ignores q.
        const float inv = 1.0f / (t2 + 1.4142135f * t + 1.0f);
        c.b0 = t2 * inv;
        c.b1 = 2.0f * c.b0;
        c.b2 = c.b0;
        c.a1 = -2.0f * (t2 - 1.0f) * inv;
        c.a2 = -(t2 - 1.4142135f * t + 1.0f) * inv;
        break;
    }
    case LowpassResonant: {
        const float W = TwoPi * f;
        // Analog W²/(s² + (W/q)·s + W²) with W in radians per second, passed through the bilinear
        // transform.
        BilinearTx2nd(0.0f, 0.0f, W * W, 1.0f, W / q, W * W, fs, &c);
        break;
    }
    case Highpass1: {
        const float t = std::tan(Pi * f / fs);
        // p is the pole of the first-order section, and the gain stays 1 at fs/2.
        const float p = (1.0f - t) / (1.0f + t);
        c.b0 = (1.0f + p) * 0.5f;
        c.b1 = -c.b0;
        c.b2 = 0.0f;
        c.a1 = p;
        c.a2 = 0.0f;
        break;
    }
    case Highpass2: {
        const float cw = std::cos(w);
        const float alpha = std::sin(w) * 0.70710677f;
        const float inv = 1.0f / (1.0f + alpha);
        // The product is taken in double before narrowing to float.
        c.b0 = float(double((1.0f + cw) * 0.5f) * double(inv));
        c.b1 = -2.0f * c.b0;
        c.b2 = c.b0;
        c.a1 = 2.0f * cw * inv;
        c.a2 = -(1.0f - alpha) * inv;
        break;
    }
    case HighpassResonant: {
        const float cw = std::cos(w);
        const float alpha = std::sin(w) / (2.0f * q);
        const float D = 1.0f + alpha;
        // Each coefficient is divided by D instead of being multiplied by a shared inverse.
        c.b0 = (1.0f + cw) / (2.0f * D);
        c.b1 = -(1.0f + cw) / D;
        c.b2 = c.b0;
        c.a1 = 2.0f * cw / D;
        c.a2 = -(1.0f - alpha) / D;
        break;
    }
    case LowShelf1: {
        const float A = dbToLinear(0.05f * g);
        // The tangent is scaled by 1/√A, so the shelf corner moves with the gain.
        const float t = std::tan(w / 2.0f) / std::sqrt(A);
        const float inv = 1.0f / (1.0f + t);
        c.b0 = (1.0f + A * t) * inv;
        c.b1 = (A * t - 1.0f) * inv;
        c.b2 = 0.0f;
        c.a1 = (1.0f - t) * inv;
        c.a2 = 0.0f;
        break;
    }
    case LowShelf2:
        // The q argument is read as the shelf slope by all six shelf designs that take one.
        slopeShelf(true, w, g, q, &c);
        break;
    case LowShelfKTRA:
        ktraLowShelf(w, g, q, &c);
        break;
    case HighShelf1: {
        const float A = std::pow(10.0f, g / 20.0f);
        // The high first-order shelf uses the cotangent where the low one uses the tangent.
        const float t = (1.0f / std::tan(w / 2.0f)) * (1.0f / std::sqrt(A));
        const float inv = 1.0f / (1.0f + t);
        c.b0 = (1.0f + A * t) * inv;
        c.b1 = (1.0f - A * t) * inv;
        c.b2 = 0.0f;
        c.a1 = (t - 1.0f) * inv;
        c.a2 = 0.0f;
        break;
    }
    case HighShelf2:
        slopeShelf(false, w, g, q, &c);
        break;
    case HighShelfKTRA:
        ktraHighShelf(w, g, q, &c);
        break;
    case Allpass1: {
        const float t = std::tan(Pi * f / fs);
        // b0 equals the negated stored a1, which gives unit magnitude at every frequency.
        c.b0 = (t - 1.0f) / (t + 1.0f);
        c.b1 = 1.0f;
        c.b2 = 0.0f;
        c.a1 = (1.0f - t) / (t + 1.0f);
        c.a2 = 0.0f;
        break;
    }
    case Allpass2: {
        const float alpha = std::sin(w) / (2.0f * q);
        const float inv = 1.0f / (1.0f + alpha);
        // b0 and b1 are the negated stored a2 and a1, mirroring the denominator.
        c.b0 = (1.0f - alpha) * inv;
        c.b1 = -2.0f * std::cos(w) * inv;
        c.b2 = (1.0f + alpha) * inv;
        c.a1 = 2.0f * std::cos(w) * inv;
        c.a2 = -(1.0f - alpha) * inv;
        break;
    }
    case PeakingZEM: {
        const float A = dbToLinear(0.05f * g);
        float M = 1.0f;
        // Beyond ±6 dB, M widens q with the gain. For example, g = 6 gives A² ≈ 3.98 and M ≈ 1.41.
        // Between those limits M stays 1, and q reaches ktraPeak unscaled.
        if (g >= 6.0f)
            M = std::sqrt(A * A - 2.0f);
        else if (g <= -6.0f)
            M = float(std::sqrt(1.0 / double(A * A) - 2.0));
        ktraPeak(w, g, A, M * q, &c);
        break;
    }
    case Flat:
        c.b0 = 1.0f;
        break;
    case PeakingTQ: {
        const float T = std::tan(w / 2.0f);
        const float A = dbToLinear(0.05f * g);
        const float A2 = A * A;
        float H = A;
        // H is A inside ±6 dB, half of A² at +6 dB or more, and twice A² at −6 dB or less.
        if (g >= 6.0f)
            H = 0.5f * A2;
        else if (g <= -6.0f)
            H = A2 + A2;
        float X = 1.0f;
        float Y = 1.0f;
        // A gain that rounds to unity would give 0/0 below.
        if (A != 1.0f) {
            // X sets the denominator's middle term, and Y = A·X sets the numerator's, so the peak
            // stays at A.
            X = std::sqrt(std::fabs(H - 1.0f) / std::fabs(A2 - H)) / q;
            Y = A * X;
        }
        const float T2 = T * T;
        const float inv = 1.0f / (1.0f + X * T + T2);
        c.b0 = (1.0f + Y * T + T2) * inv;
        c.b1 = 2.0f * (T2 - 1.0f) * inv;
        c.b2 = (1.0f - Y * T + T2) * inv;
        c.a1 = -c.b1;
        c.a2 = -(1.0f - X * T + T2) * inv;
        break;
    }
    case PeakingDravel: {
        const float A = dbToLinear(0.05f * g);
        const float T = std::tan(w / 2.0f);
        const float u = 1.0f / q;
        const float u2 = u * u;
        // U and wl place a second edge frequency wl derived from w, q and A. B follows from the
        // tangents at both frequencies.
        const float U = float(std::sqrt(0.25 * double(A) * double(A) * double(u2) + double(A)) * double(u));
        const float wl = float(double(w) * std::sqrt(1.0 + 0.5 * double(A) * double(u2) - double(U)));
        const float Tl = std::tan(0.5f * wl);
        const float T2 = T * T;
        const float B = 1.0f / (std::sqrt(A) * T * Tl / (T2 - Tl * Tl));
        // For a boost, A scales the numerator term. For a cut, the denominator term is divided by
        // A instead.
        const float N = A >= 1.0f ? A * B * T : B * T;
        const float Dt = A >= 1.0f ? B * T : (B / A) * T;
        const float inv = 1.0f / (1.0f + Dt + T2);
        c.b0 = (1.0f + N + T2) * inv;
        c.a1 = float(-2.0 * double(T2 - 1.0f) * double(inv));
        c.b1 = -c.a1;
        c.b2 = (1.0f - N + T2) * inv;
        c.a2 = -(1.0f - Dt + T2) * inv;
        break;
    }
    case LowShelfTQ:
    case HighShelfTQ: {
        // wd is recomputed in double from f and fs rather than reusing w.
        const float wd = float(double(f) * 6.2831854820251465 / double(fs));
        float A, P, Z;
        tqShelfTerms(g, q, &A, &P, &Z);
        const float sA = std::sqrt(A);
        const float AZ2 = (sA * Z) * (sA * Z);
        const float Z2 = Z * Z;
        if (type == LowShelfTQ) {
            // The low shelf uses the cotangent C and the high shelf the tangent T, with the same
            // structure and opposite signs on b1 and a1.
            const float C = 1.0f / std::tan(wd / 2.0f);
            const float C2P = C * C * P;
            const float inv = 1.0f / (C2P + 2.0f * C * Z + Z2);
            c.b0 = (C2P + 2.0f * C * sA * Z + AZ2) * inv;
            c.b1 = -2.0f * (C2P - AZ2) * inv;
            c.b2 = (C2P - 2.0f * C * sA * Z + AZ2) * inv;
            c.a1 = 2.0f * (C2P - Z2) * inv;
            c.a2 = -(C2P - 2.0f * C * Z + Z2) * inv;
        } else {
            const float T = std::tan(wd / 2.0f);
            const float T2P = T * T * P;
            const float inv = 1.0f / (T2P + 2.0f * T * Z + Z2);
            c.b0 = (T2P + 2.0f * T * sA * Z + AZ2) * inv;
            c.b1 = 2.0f * (T2P - AZ2) * inv;
            c.b2 = (T2P - 2.0f * T * sA * Z + AZ2) * inv;
            c.a1 = -2.0f * (T2P - Z2) * inv;
            c.a2 = -(T2P - 2.0f * T * Z + Z2) * inv;
        }
        break;
    }
    }
    *out = c;
}

QString GetFilterName(eFilterType type)
{
    // The names follow the enum order, one per type, and are indexed by the type value.
    static const char* const names[FilterTypeCount] = {
        "Peaking",     "Peaking KTRA",    "Bandpass",    "Notch",         "Lowpass 1",      "Lowpass 2",
        "Lowpass Resonant", "Highpass 1", "Highpass 2",  "Highpass Resonant", "Low Shelf 1", "Low Shelf 2",
        "Low Shelf KTRA", "High Shelf 1", "High Shelf 2", "High Shelf KTRA", "Allpass 1",     "Allpass 2",
        "Peaking ZEM", "Flat",            "Peaking TQ+", "Peaking Dravel", "Low Shelf TQ+",  "High Shelf TQ+",
    };
    // Uses the same range test as FilterDesign.
    if (static_cast<std::uint32_t>(type) >= static_cast<std::uint32_t>(FilterTypeCount))
        return QStringLiteral("NEEDS NAME");
    return QString::fromLatin1(names[type]);
}

} // namespace QtPEQ
