#pragma once

// Plain scalar twins of the SSE2 kernels in VectorMath.h and of the output stage's
// paired saturation curve: the same operations in the same order, one value at a
// time, which the kernels must match bit for bit.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace vectormathtwins
{
    inline float scalarLog10 (float x)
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

    // 2^t (|t| <= 1000) as a double: 2^k times the Taylor series of e^((t - k) ln 2).
    inline double scalarExp2 (double t)
    {
        const double k = std::nearbyint (t);
        const double u = (t - k) * 0.69314718055994530942;
        const double inverseFactorials[] = { 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
                                             1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0,
                                             1.0 / 6.0, 0.5, 1.0, 1.0 };
        double p = inverseFactorials[0];
        for (int i = 1; i < 13; ++i)
            p = p * u + inverseFactorials[i];
        return p * std::ldexp (1.0, (int) k);
    }

    inline float scalarExp10 (float y)
    {
        if (! (std::abs (y) <= 30.0f))
            return std::pow (10.0f, y);
        return (float) scalarExp2 ((double) y * 3.32192809488736234787);
    }

    // The saturation curve as applyCharacterPair computes it where it takes the fast path
    // (1e-4 <= |k x| <= 20).
    inline float scalarCharacter (float x, int character)
    {
        const float k = character == 1 ? 1.6f : 3.2f;
        const double v = (double) (k * x);
        const double t = scalarExp2 ((std::abs (v) + std::abs (v)) * 1.44269504088896340736);
        const float y = (float) std::copysign ((t - 1.0) / (t + 1.0), v) / k;
        return character == 2 ? y + 0.03f * y * y : y;
    }

    inline bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, 4) == 0 || (std::isnan (a) && std::isnan (b));
    }

    // Distance in float ulps between a float and the exact value (double).
    inline double ulpsFrom (float v, double exact)
    {
        const auto f = (float) exact;
        const double ulp = std::nextafter (std::abs (f), std::numeric_limits<float>::infinity()) - std::abs (f);
        return std::abs ((double) v - exact) / ulp;
    }
}
