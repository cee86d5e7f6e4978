// The character curves must stay within float rounding of the exact tanh,
// whatever evaluation the saturator uses.

#include "OutputStage.h"

#include <gtest/gtest.h>

#include "VectorMathTwins.h"

#include <cmath>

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

// The paired curve: bit for bit its scalar twin where it takes the double-lane path,
// the one-sample curve elsewhere, and within the same bound of the exact tanh.
TEST (CharacterAccuracy, PairedCurveMatchesItsScalarTwinAndTheSingleCurve)
{
    int differences = 0;
    for (int i = -200000; i <= 200000; ++i)
    {
        const float x = (float) i * 4.0e-5f + (i % 7) * 1.0e-9f;
        const float other = i % 3 == 0 ? 1.0e-6f : -0.5f * x;   // now and then a lane on the series path
        for (int character = 0; character <= 2; ++character)
        {
            float l = x, r = other;
            applyCharacterPair (l, r, character);

            const float k = character == 1 ? 1.6f : 3.2f;
            const auto expected = [&] (float v)
            {
                const float a = std::abs (k * v);
                const bool fast = character != 0 && a >= 1.0e-4f && a <= 20.0f
                                  && std::abs (k * x) >= 1.0e-4f && std::abs (k * x) <= 20.0f
                                  && std::abs (k * other) >= 1.0e-4f && std::abs (k * other) <= 20.0f;
                return fast ? vectormathtwins::scalarCharacter (v, character) : applyCharacter (v, character);
            };
            ASSERT_TRUE (vectormathtwins::sameBits (l, expected (x))) << x << " " << character;
            ASSERT_TRUE (vectormathtwins::sameBits (r, expected (other))) << other << " " << character;

            const auto single = applyCharacter (x, character);
            if (l != single)
            {
                ++differences;
                EXPECT_LE (std::abs (l - single), 2.0f * (std::nextafter (std::abs (single), INFINITY) - std::abs (single)));
            }
        }
    }

    // Both round a double-precision tanh once; they part only where it lies next to a rounding boundary.
    EXPECT_LT (differences, 400);
}
