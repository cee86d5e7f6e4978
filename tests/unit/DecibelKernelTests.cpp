// The band stage's four-lane log10 and 10^x kernels against a plain scalar twin
// of the same algorithm (bit for bit) and against the double-precision library
// (within one float ulp), including the lanes that fall back to the library.

#include "DecibelKernels.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    // The kernels' arithmetic, one value at a time.
    float scalarLog10 (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, 4);
        const int biased = (int) (bits >> 23);
        if (biased == 0 || biased > 254)
            return std::log10 (x);

        int e = biased - 127;
        const std::uint32_t mantissaBits = (bits & 0x007fffffu) | 0x3f800000u;
        float m;
        std::memcpy (&m, &mantissaBits, 4);
        if (m > 1.41421356f)
        {
            m = m * 0.5f;
            e += 1;
        }

        const double md = m;
        const double s = (md - 1.0) / (md + 1.0);
        const double z = s * s;
        double p = 1.0 / 15.0;
        for (double d : { 13.0, 11.0, 9.0, 7.0, 5.0, 3.0 })
            p = p * z + 1.0 / d;
        p = p * z + 1.0;
        const double lnM = (s + s) * p;
        return (float) ((double) e * 0.30102999566398119521 + lnM * 0.43429448190325182765);
    }

    float scalarExp10 (float y)
    {
        if (! (std::abs (y) <= 30.0f))
            return std::pow (10.0f, y);

        const double t = (double) y * 3.32192809488736234787;
        const double k = std::nearbyint (t);
        const double u = (t - k) * 0.69314718055994530942;
        const double inverseFactorials[] = { 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
                                             1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0,
                                             1.0 / 6.0, 0.5, 1.0, 1.0 };
        double p = inverseFactorials[0];
        for (int i = 1; i < 13; ++i)
            p = p * u + inverseFactorials[i];
        return (float) (p * std::ldexp (1.0, (int) k));
    }

    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, 4) == 0 || (std::isnan (a) && std::isnan (b));
    }

    // Distance in float ulps between a float and the exact value (double).
    double ulpsFrom (float v, double exact)
    {
        const auto f = (float) exact;
        const double ulp = std::nextafter (std::abs (f), std::numeric_limits<float>::infinity()) - std::abs (f);
        return std::abs ((double) v - exact) / ulp;
    }
}

TEST (DecibelKernels, Log10MatchesItsScalarTwinAndIsWithinHalfAnUlpOrSo)
{
    juce::Random random (7);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        float x[4];
        for (auto& v : x)
            v = std::pow (10.0f, -9.5f + 10.0f * random.nextFloat());   // 1e-9.5 .. 1
        if (i == 0)
        {
            x[0] = 1.0f;
            x[1] = 1.0e-9f;
            x[2] = 1.41421356f;
            x[3] = std::nextafter (1.41421356f, 2.0f);
        }

        float out[4];
        zvdsp::log10x4 (x, out);
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_TRUE (sameBits (out[k], scalarLog10 (x[k]))) << x[k];
            worst = std::max (worst, ulpsFrom (out[k], std::log10 ((double) x[k])));
        }
        ASSERT_TRUE (sameBits (zvdsp::log10x1 (x[1]), scalarLog10 (x[1])));
    }
    EXPECT_LT (worst, 0.51);
}

TEST (DecibelKernels, Log10LeavesZeroNegativeSubnormalAndNonFiniteLanesToTheLibrary)
{
    const float cases[][4] = {
        { 0.5f, 0.0f, 2.0f, 3.0f },
        { -1.0f, 1.0f, 1.0f, 1.0f },
        { 1.0f, 1.0e-40f, 1.0f, 1.0f },
        { 1.0f, 1.0f, std::numeric_limits<float>::infinity(), 1.0f },
        { 1.0f, 1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN() },
    };
    for (auto& x : cases)
    {
        float out[4];
        zvdsp::log10x4 (x, out);
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE (sameBits (out[k], std::log10 (x[k]))) << x[k];
    }
}

TEST (DecibelKernels, Exp10MatchesItsScalarTwinAndIsWithinHalfAnUlpOrSo)
{
    juce::Random random (11);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        float y[4];
        for (auto& v : y)
            v = -6.0f + 9.0f * random.nextFloat();
        if (i == 0)
        {
            y[0] = 0.0f;
            y[1] = -30.0f;
            y[2] = 30.0f;
            y[3] = 0.15051499f;  // about log10 (2) / 2, where the rounding of t flips
        }

        float out[4];
        zvdsp::exp10x4 (y, out);
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_TRUE (sameBits (out[k], scalarExp10 (y[k]))) << y[k];
            worst = std::max (worst, ulpsFrom (out[k], std::pow (10.0, (double) y[k])));
        }
    }
    EXPECT_LT (worst, 0.51);

    const float outside[4] = { 0.0f, 31.0f, -45.0f, std::numeric_limits<float>::quiet_NaN() };
    float out[4];
    zvdsp::exp10x4 (outside, out);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE (sameBits (out[k], std::pow (10.0f, outside[k]))) << outside[k];
}
