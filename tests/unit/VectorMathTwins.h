#pragma once

// Plain scalar twins of the SSE2 kernels in VectorMath.h and of the output stage's
// paired saturation curve: the same operations in the same order, one value at a
// time, which the kernels must match bit for bit.

#include <cmath>
#include <cstdint>
#include <cstring>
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
        const double z = s * s, z2 = z * z, z4 = z2 * z2;
        const auto pair = [z] (double c0, double c1) { return c0 + c1 * z; };
        const double r0 = pair (1.0, 1.0 / 3.0) + pair (1.0 / 5.0, 1.0 / 7.0) * z2;
        const double r1 = pair (1.0 / 9.0, 1.0 / 11.0) + pair (1.0 / 13.0, 1.0 / 15.0) * z2;
        const double lnM = (s + s) * (r0 + r1 * z4);
        return (float) ((double) e * 0.30102999566398119521 + lnM * 0.43429448190325182765);
    }

    // 2^t (|t| <= 1000) as a double: 2^k times the Taylor series of e^((t - k) ln 2)
    // to the twelfth power, summed by Estrin's scheme.
    inline double scalarExp2 (double t)
    {
        const double k = std::nearbyint (t);
        const double u = (t - k) * 0.69314718055994530942;
        const double u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
        const auto pair = [u] (double c0, double c1) { return c0 + c1 * u; };

        const double r0 = pair (1.0, 1.0) + pair (1.0 / 2.0, 1.0 / 6.0) * u2;
        const double r1 = pair (1.0 / 24.0, 1.0 / 120.0) + pair (1.0 / 720.0, 1.0 / 5040.0) * u2;
        const double r2 = pair (1.0 / 40320.0, 1.0 / 362880.0) + pair (1.0 / 3628800.0, 1.0 / 39916800.0) * u2;
        const double r3 = 1.0 / 479001600.0;
        const double p = (r0 + r1 * u4) + (r2 + r3 * u4) * u8;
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
        const float y = (float) std::copysign ((t - 1.0) / ((t + 1.0) * (double) k), v);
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
