// The character curves must stay within float rounding of the exact tanh,
// whatever evaluation the saturator uses.

#include "OutputStage.h"

#include <gtest/gtest.h>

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
