// The character curves must stay within float rounding of the exact tanh,
// whatever evaluation the saturator uses.

#include "processor/dsp/OutputStage.h"

#include <gtest/gtest.h>

#include "VectorMathTwins.h"

#include <cmath>
#include <vector>

TEST (CharacterAccuracy, CurvesAreWithinFloatRoundingOfTheExactTanh)
{
    float worstUlps = 0.0f;
    for (int i = -200000; i <= 200000; ++i)
    {
        const float x = (float) i * 4.0e-5f + (i % 7) * 1.0e-9f; // -8 .. 8, off-grid
        for (int character = 1; character <= 2; ++character)
        {
            const long double k = character == 1 ? 1.6L : 3.2L;
            const float kx = (float) k * x; // the curve's argument, as computed in float
            long double exact = tanhl ((long double) kx) / (long double) (float) k;
            if (character == 2)
                exact += 0.03L * exact * exact;

            const auto got = applyCharacter (x, character);
            const auto ulp = std::nextafter (std::abs ((float) exact), INFINITY) - std::abs ((float) exact);
            if (exact != 0.0L)
                worstUlps = std::max (worstUlps, (float) (std::abs ((long double) got - exact) / (long double) ulp));
        }
    }

    // The division by k and the even term add their own float roundings.
    EXPECT_LE (worstUlps, 2.0f);
}

// The paired and block curves: bit for bit the scalar twin where a value takes the
// double-lane path, the one-sample curve elsewhere (each value by itself, whatever
// its neighbours), and within the bounds of the exact curve.
TEST (CharacterAccuracy, PairedAndBlockCurvesMatchTheirScalarTwinAndTheSingleCurve)
{
    const int n = 400001;
    std::vector<float> x ((size_t) n), other ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        x[(size_t) i] = (float) (i - n / 2) * 4.0e-5f + (i % 7) * 1.0e-9f;
        other[(size_t) i] = i % 3 == 0 ? 1.0e-6f : -0.5f * x[(size_t) i];   // now and then a value on the series path
    }

    float worstUlps[3] {};
    for (int character = 0; character <= 2; ++character)
    {
        const float k = character == 1 ? 1.6f : 3.2f;
        const auto expected = [&] (float v)
        {
            const float a = std::abs (k * v);
            const bool fast = character != 0 && a >= 1.0e-4f && a <= 20.0f;
            return fast ? vectormathtwins::scalarCharacter (v, character) : applyCharacter (v, character);
        };

        auto blockLeft = x, blockRight = other;
        applyCharacterBlock (blockLeft.data(), blockRight.data(), n, character);

        for (size_t i = 0; i < (size_t) n; ++i)
        {
            float l = x[i], r = other[i];
            applyCharacterPair (l, r, character);
            ASSERT_TRUE (vectormathtwins::sameBits (l, expected (x[i]))) << x[i] << " " << character;
            ASSERT_TRUE (vectormathtwins::sameBits (r, expected (other[i]))) << other[i] << " " << character;
            ASSERT_TRUE (vectormathtwins::sameBits (blockLeft[i], l)) << x[i] << " " << character;
            ASSERT_TRUE (vectormathtwins::sameBits (blockRight[i], r)) << other[i] << " " << character;

            // Accuracy on the double-lane path (the rest is the one-sample curve, tested above).
            if (character != 0 && std::abs (k * x[i]) >= 1.0e-4f && std::abs (k * x[i]) <= 20.0f)
            {
                long double exact = tanhl ((long double) (k * x[i])) / (long double) k;
                if (character == 2)
                    exact += 0.03L * exact * exact;
                const auto ulp = std::nextafter (std::abs ((float) exact), INFINITY) - std::abs ((float) exact);
                if (exact != 0.0L)
                    worstUlps[character] = std::max (worstUlps[character],
                                                     (float) (std::abs ((long double) l - exact) / (long double) ulp));
            }
        }
    }

    // "Analógico" is tanh (k x) / k rounded once; "Agresivo" adds the even term in float.
    EXPECT_LE (worstUlps[1], 0.51f);
    EXPECT_LE (worstUlps[2], 2.0f);
}
