// The band stage's four-lane log10 and 10^x kernels against a plain scalar twin
// of the same algorithm (bit for bit) and against the double-precision library
// (within one float ulp), including the lanes that fall back to the library.

#include "VectorMath.h"
#include "VectorMathTwins.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace vectormathtwins;

TEST (VectorMath, Log10MatchesItsScalarTwinAndIsWithinHalfAnUlpOrSo)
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
    }
    EXPECT_LT (worst, 0.51);
}

TEST (VectorMath, Log10LeavesZeroNegativeSubnormalAndNonFiniteLanesToTheLibraryEachByItself)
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
            EXPECT_TRUE (sameBits (out[k], scalarLog10 (x[k]))) << x[k];
    }
}

TEST (VectorMath, Exp10MatchesItsScalarTwinAndIsWithinHalfAnUlpOrSo)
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

    // Lanes outside go to the library one by one; the others keep the kernel's value.
    const float outside[4] = { 0.3f, 31.0f, -45.0f, std::numeric_limits<float>::quiet_NaN() };
    float out[4];
    zvdsp::exp10x4 (outside, out);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE (sameBits (out[k], scalarExp10 (outside[k]))) << outside[k];
}
