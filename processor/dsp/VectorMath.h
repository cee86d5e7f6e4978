#pragma once

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

// Four base-10 logarithms or powers of ten at once, for the band stage's per-sample
// decibel conversions (four band levels and the full-band level, four band weights),
// and the double-precision power of two behind the output stage's saturation curve.
// Each value is computed in double precision (error near 1e-13 relative) and rounded
// to float once, so it lies within half a float ulp of the exact value, as close as
// the float library calls or closer, at a fraction of the cost of four calls.
// Lanes outside the range the kernel handles (zero, negative, subnormal, infinite
// or NaN arguments; powers beyond 10^±30) go to the library instead, each by
// itself, so that every result depends on its own argument only.
//
// SSE2 only (the x86-64 baseline); no fused multiply-add.
namespace zvdsp
{
    namespace detail
    {
        // ln of m in [sqrt(0.5), sqrt(2)) by the atanh series in s = (m - 1) / (m + 1),
        // |s| < 0.172, eight terms: log m = 2 s (1 + z/3 + ... + z^7/15), z = s^2,
        // summed by Estrin's scheme.
        inline __m128d logMantissa (__m128d m) noexcept
        {
            const __m128d one = _mm_set1_pd (1.0);
            const __m128d s = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one));
            const __m128d z = _mm_mul_pd (s, s);
            const auto pair = [z] (double c0, double c1) noexcept
            {
                return _mm_add_pd (_mm_set1_pd (c0), _mm_mul_pd (_mm_set1_pd (c1), z));
            };
            const __m128d z2 = _mm_mul_pd (z, z);
            const __m128d z4 = _mm_mul_pd (z2, z2);
            const __m128d r0 = _mm_add_pd (pair (1.0, 1.0 / 3.0), _mm_mul_pd (pair (1.0 / 5.0, 1.0 / 7.0), z2));
            const __m128d r1 = _mm_add_pd (pair (1.0 / 9.0, 1.0 / 11.0), _mm_mul_pd (pair (1.0 / 13.0, 1.0 / 15.0), z2));
            const __m128d p = _mm_add_pd (r0, _mm_mul_pd (r1, z4));
            return _mm_mul_pd (_mm_add_pd (s, s), p);
        }

        // log10 (2^e m) = e log10 (2) + ln (m) log10 (e), in double.
        inline __m128d log10FromParts (__m128d m, __m128d e) noexcept
        {
            return _mm_add_pd (_mm_mul_pd (e, _mm_set1_pd (0.30102999566398119521)),
                               _mm_mul_pd (logMantissa (m), _mm_set1_pd (0.43429448190325182765)));
        }

        // 2^f for f in [-0.5, 0.5] by the Taylor series of e^(f ln 2) to the twelfth
        // power, summed by Estrin's scheme (pairs, then pairs of pairs) for a short
        // dependency chain.
        inline __m128d exp2Fraction (__m128d f) noexcept
        {
            const __m128d u = _mm_mul_pd (f, _mm_set1_pd (0.69314718055994530942));
            const auto pair = [u] (double c0, double c1) noexcept
            {
                return _mm_add_pd (_mm_set1_pd (c0), _mm_mul_pd (_mm_set1_pd (c1), u));
            };
            const __m128d u2 = _mm_mul_pd (u, u);
            const __m128d u4 = _mm_mul_pd (u2, u2);
            const __m128d u8 = _mm_mul_pd (u4, u4);

            const __m128d r0 = _mm_add_pd (pair (1.0, 1.0), _mm_mul_pd (pair (1.0 / 2.0, 1.0 / 6.0), u2));
            const __m128d r1 = _mm_add_pd (pair (1.0 / 24.0, 1.0 / 120.0), _mm_mul_pd (pair (1.0 / 720.0, 1.0 / 5040.0), u2));
            const __m128d r2 = _mm_add_pd (pair (1.0 / 40320.0, 1.0 / 362880.0),
                                           _mm_mul_pd (pair (1.0 / 3628800.0, 1.0 / 39916800.0), u2));
            const __m128d r3 = _mm_set1_pd (1.0 / 479001600.0);

            const __m128d s0 = _mm_add_pd (r0, _mm_mul_pd (r1, u4));
            const __m128d s1 = _mm_add_pd (r2, _mm_mul_pd (r3, u4));
            return _mm_add_pd (s0, _mm_mul_pd (s1, u8));
        }

        // 2^t for two values with |t| <= 1000: 2^k 2^f with k = round (t), f = t - k (exact).
        inline __m128d exp2Pair (__m128d t) noexcept
        {
            const __m128i k = _mm_cvtpd_epi32 (t);                 // round to nearest, two ints
            const __m128d f = _mm_sub_pd (t, _mm_cvtepi32_pd (k));
            // 2^k as a double: biased exponent in the top bits of each 64-bit lane.
            const __m128i biased = _mm_add_epi32 (k, _mm_set1_epi32 (1023));
            const __m128i wide = _mm_unpacklo_epi32 (biased, _mm_setzero_si128());
            const __m128d scale = _mm_castsi128_pd (_mm_slli_epi64 (wide, 52));
            return _mm_mul_pd (exp2Fraction (f), scale);
        }

        // 10^y for two values with |y| <= 30.
        inline __m128d exp10Pair (__m128d y) noexcept
        {
            return exp2Pair (_mm_mul_pd (y, _mm_set1_pd (3.32192809488736234787)));
        }
    }

    namespace detail
    {
        // Bit i set where lane i is not a positive normal float (biased exponent
        // 1..254, sign clear): zero, negative, subnormal, infinite or NaN.
        inline int lanesOutsideLog (__m128 v) noexcept
        {
            const __m128i biasedExponent = _mm_srli_epi32 (_mm_castps_si128 (v), 23);   // includes the sign bit
            const __m128i bad = _mm_or_si128 (_mm_cmpeq_epi32 (biasedExponent, _mm_setzero_si128()),
                                              _mm_cmpgt_epi32 (biasedExponent, _mm_set1_epi32 (254)));
            return _mm_movemask_ps (_mm_castsi128_ps (bad));
        }

        // x = 2^e m with m in [sqrt(0.5), sqrt(2)), both steps exact (positive normal x).
        inline void decompose (__m128 v, __m128& m, __m128i& e) noexcept
        {
            const __m128i bits = _mm_castps_si128 (v);
            e = _mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (127));
            m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)),
                                                _mm_set1_epi32 (0x3f800000)));
            const __m128 large = _mm_cmpgt_ps (m, _mm_set1_ps (1.41421356f));
            m = _mm_or_ps (_mm_andnot_ps (large, m), _mm_and_ps (large, _mm_mul_ps (m, _mm_set1_ps (0.5f))));
            e = _mm_sub_epi32 (e, _mm_castps_si128 (large));            // the mask is -1 where halved
        }

        // Lanes set in `outside` are computed by fn from the original values in x;
        // the others keep their value in result.
        template <typename Fn>
        inline __m128 patchLanes (__m128 result, const float* x, int outside, Fn&& fn) noexcept
        {
            alignas (16) float r[4];
            _mm_store_ps (r, result);
            for (int i = 0; i < 4; ++i)
                if ((outside & (1 << i)) != 0)
                    r[i] = fn (x[i]);
            return _mm_load_ps (r);
        }

        // Lanes set in `outside` replaced by 1 (a value every kernel takes).
        inline __m128 withOnes (__m128 v, int outside) noexcept
        {
            alignas (16) float x[4];
            _mm_store_ps (x, v);
            for (int i = 0; i < 4; ++i)
                if ((outside & (1 << i)) != 0)
                    x[i] = 1.0f;
            return _mm_load_ps (x);
        }
    }

    // log10 of each lane; a lane the kernel does not take goes to the library, by itself.
    inline __m128 log10x4 (__m128 v) noexcept
    {
        const int outside = detail::lanesOutsideLog (v);
        alignas (16) float original[4];
        if (outside != 0)
        {
            _mm_store_ps (original, v);
            v = detail::withOnes (v, outside);
        }

        __m128 m;
        __m128i e;
        detail::decompose (v, m, e);
        const __m128d lo = detail::log10FromParts (_mm_cvtps_pd (m), _mm_cvtepi32_pd (e));
        const __m128d hi = detail::log10FromParts (_mm_cvtps_pd (_mm_movehl_ps (m, m)),
                                                   _mm_cvtepi32_pd (_mm_shuffle_epi32 (e, 0xee)));
        const __m128 result = _mm_movelh_ps (_mm_cvtpd_ps (lo), _mm_cvtpd_ps (hi));

        if (outside == 0)
            return result;
        return detail::patchLanes (result, original, outside, [] (float x) { return std::log10 (x); });
    }

    // out[i] = log10 (x[i]) for i = 0..3.
    inline void log10x4 (const float* x, float* out) noexcept
    {
        _mm_storeu_ps (out, log10x4 (_mm_loadu_ps (x)));
    }

    // 10^y of each lane; a lane outside |y| <= 30 (or NaN) goes to the library, by itself.
    inline __m128 exp10x4 (__m128 v) noexcept
    {
        // |y| <= 30 keeps 10^y a normal float and the exponent arithmetic exact.
        const __m128 inRange = _mm_cmple_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), v), _mm_set1_ps (30.0f));
        const int outside = _mm_movemask_ps (inRange) ^ 0xf;
        alignas (16) float original[4];
        if (outside != 0)
        {
            _mm_store_ps (original, v);
            v = detail::withOnes (v, outside);
        }

        const __m128d lo = detail::exp10Pair (_mm_cvtps_pd (v));
        const __m128d hi = detail::exp10Pair (_mm_cvtps_pd (_mm_movehl_ps (v, v)));
        const __m128 result = _mm_movelh_ps (_mm_cvtpd_ps (lo), _mm_cvtpd_ps (hi));

        if (outside == 0)
            return result;
        return detail::patchLanes (result, original, outside, [] (float y) { return std::pow (10.0f, y); });
    }

    // out[i] = 10^y[i] for i = 0..3.
    inline void exp10x4 (const float* y, float* out) noexcept
    {
        _mm_storeu_ps (out, exp10x4 (_mm_loadu_ps (y)));
    }
}

namespace zvdsp
{
    // Tap of a Kaiser-windowed sinc cut at half the rate, distance samples from the
    // point it reconstructs, for a window reaching halfWidth samples each way;
    // zero beyond it. For filter design, not the audio thread.
    inline double kaiserSincTap (double distance, double halfWidth, double beta) noexcept
    {
        const auto bessel0 = [] (double v) noexcept   // the series of I0, converged for beta up to 20
        {
            double sum = 1.0, term = 1.0;
            for (int k = 1; k < 60; ++k)
            {
                term *= (v / (2.0 * k)) * (v / (2.0 * k));
                sum += term;
            }
            return sum;
        };

        constexpr double pi = 3.14159265358979323846;
        const double w = distance / halfWidth;
        if (std::abs (w) >= 1.0)
            return 0.0;
        const double sinc = distance == 0.0 ? 1.0 : std::sin (pi * distance) / (pi * distance);
        return sinc * bessel0 (beta * std::sqrt (1.0 - w * w)) / bessel0 (beta);
    }
}
