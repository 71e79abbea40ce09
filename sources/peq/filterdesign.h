#pragma once

#include <QString>

#include <cstdint>

// Second-order section design for the parametric EQ bands. The sections are
// only used to draw magnitude responses; nothing here filters audio.
namespace QtPEQ {

// y[n] = b0·x[n] + b1·x[n-1] + b2·x[n-2] + a1·y[n-1] + a2·y[n-2]: the feedback
// coefficients are stored with the sign with which they are added, that is
// negated against the transfer function's denominator.
struct sBiquadCoefs
{
    float b0;
    float b1;
    float b2;
    float a1;
    float a2;
};

enum eFilterType : std::int32_t {
    Peaking = 0,
    PeakingKTRA = 1,
    Bandpass = 2,
    Notch = 3,
    Lowpass1 = 4,
    Lowpass2 = 5,
    LowpassResonant = 6,
    Highpass1 = 7,
    Highpass2 = 8,
    HighpassResonant = 9,
    LowShelf1 = 10,
    LowShelf2 = 11,
    LowShelfKTRA = 12,
    HighShelf1 = 13,
    HighShelf2 = 14,
    HighShelfKTRA = 15,
    Allpass1 = 16,
    Allpass2 = 17,
    PeakingZEM = 18,
    Flat = 19,
    PeakingTQ = 20,
    PeakingDravel = 21,
    LowShelfTQ = 22,
    HighShelfTQ = 23,
};

constexpr int FilterTypeCount = 24;

// Designs one section in single precision. qOrSlope is the Q of the peaking,
// band, notch, resonant and second-order all-pass shapes and the slope of the
// second-order shelves. An unknown type leaves *out as it was; arguments are
// not validated (out-of-range settings give non-finite coefficients).
void FilterDesign(float freq, float gainDb, float qOrSlope, float sampleRate, eFilterType type, sBiquadCoefs* out);

// The display name of a shape, "NEEDS NAME" for an unknown one.
QString GetFilterName(eFilterType type);

// Bilinear transform without prewarping of
// (n2·s² + n1·s + n0) / (d2·s² + d1·s + d0), s = 2·fs·(z−1)/(z+1).
void BilinearTx2nd(float n2, float n1, float n0, float d2, float d1, float d0, float fs, sBiquadCoefs* out);

} // namespace QtPEQ
