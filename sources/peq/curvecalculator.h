#pragma once

#include "peq/filterdesign.h"

#include <cstdint>
#include <vector>

// The band table of one EQ block and the magnitude evaluation of its bands
// at the display sample rate.
struct CurveCalculator
{
    static constexpr int MaxBands = 20;
    static constexpr float DisplayRate = 72000.0f;

    struct Band
    {
        float q = 1.0f;
        float slope = 0.0f;
        float gain = 0.0f;
        float freq = 22000.0f;
        std::int32_t type = 0;
    };

    std::int32_t mode = 1;
    QtPEQ::sBiquadCoefs coefs{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t bandCount = 0;
    float invFs = 1.0f / DisplayRate;
    Band bands[MaxBands];

    // Designs the band into coefs. The processor's types 0..4 map to the
    // peaking, low and high shelf, low-pass and high-pass shapes; any other
    // value is drawn as a peaking band.
    void prep(int band);
    static QtPEQ::eFilterType filterTypeOf(std::int32_t bandType);
    float gainForFreq(float freq) const { return MagnitudeResponse(&coefs, freq, invFs); }

    // |H(f)| in dB for stored (negated) feedback coefficients, with the fast
    // polynomial logarithm.
    static float MagnitudeResponse(const QtPEQ::sBiquadCoefs* c, float freq, float invFs);
    static float fastLog2(float x);

    // sin²(π·f·T) of every frequency: the only per-frequency term of the
    // evaluation, shared by all bands drawn on the same axis.
    static std::vector<double> phaseTerms(const float* freqs, int count, float invFs);
    // MagnitudeResponse at every frequency whose phase term is given.
    static void magnitudes(const QtPEQ::sBiquadCoefs& c, const double* phase, int count, float* outDb);
};

#include <QLoggingCategory>
Q_DECLARE_LOGGING_CATEGORY(lcPeq)
