// The band stage's four-lane log10 and 10^x kernels against a plain scalar twin
// of the same algorithm (bit for bit) and against the double-precision library
// (within one float ulp), including the lanes that fall back to the library.

#include "processor/dsp/VectorMath.h"
#include "VectorMathTwins.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

using namespace vectormathtwins;

namespace
{
    // 200000 groups of four drawn inputs, the first group replaced by `firstGroup`:
    // every lane of the kernel must have its scalar twin's bits (the first lane
    // that does not fails the test and ends the run). Gives the worst error in
    // ulps against the exact value.
    template <typename Draw, typename Kernel, typename Twin, typename Exact>
    double worstUlpsOverDrawnGroups (juce::Random& random, const float (&firstGroup)[4],
                                     Draw draw, Kernel kernel, Twin twin, Exact exact)
    {
        double worst = 0.0;
        for (int i = 0; i < 200000; ++i)
        {
            float in[4];
            for (auto& v : in)
                v = draw();
            if (i == 0)
                std::copy (std::begin (firstGroup), std::end (firstGroup), in);

            float out[4];
            kernel (in, out);
            for (int k = 0; k < 4; ++k)
            {
                if (! sameBits (out[k], twin (in[k])))
                {
                    ADD_FAILURE() << "differs from its scalar twin at " << in[k];
                    return std::numeric_limits<double>::infinity();
                }
                worst = std::max (worst, ulpsFrom (out[k], exact ((double) in[k])));
            }
        }
        return worst;
    }
}

TEST (VectorMath, Log10MatchesItsScalarTwinAndIsWithinHalfAnUlpOrSo)
{
    juce::Random random (7);
    const float firstGroup[4] = { 1.0f, 1.0e-9f, 1.41421356f, std::nextafter (1.41421356f, 2.0f) };
    const auto worst = worstUlpsOverDrawnGroups (
        random, firstGroup,
        [&] { return std::pow (10.0f, -9.5f + 10.0f * random.nextFloat()); },   // 1e-9.5 .. 1
        [] (const float* x, float* out) { zvdsp::log10x4 (x, out); },
        scalarLog10, [] (double x) { return std::log10 (x); });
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
    // The last: about log10 (2) / 2, where the rounding of t flips.
    const float firstGroup[4] = { 0.0f, -30.0f, 30.0f, 0.15051499f };
    const auto worst = worstUlpsOverDrawnGroups (
        random, firstGroup,
        [&] { return -6.0f + 9.0f * random.nextFloat(); },
        [] (const float* y, float* out) { zvdsp::exp10x4 (y, out); },
        scalarExp10, [] (double y) { return std::pow (10.0, y); });
    EXPECT_LT (worst, 0.51);

    // Lanes outside go to the library one by one; the others keep the kernel's value.
    const float outside[4] = { 0.3f, 31.0f, -45.0f, std::numeric_limits<float>::quiet_NaN() };
    float out[4];
    zvdsp::exp10x4 (outside, out);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE (sameBits (out[k], scalarExp10 (outside[k]))) << outside[k];
}
