#pragma once

#include "processor/dsp/BandDynamics.h"

#include <emmintrin.h>

// The four bands' followers and gain computers side by side in SSE lanes (lane b
// is band b), for the band stage's per-sample loop. Every lane computes exactly
// what EnvelopeFollower::updateEnvelope, bandGainReduction and clampGainReduction
// compute for its band, with the same float operations in the same order: the
// branches of the scalar code become lane selections.
//
// begin copies the followers' state and coefficients and the block's settings into
// the lanes; step advances them by one sample; end writes the state back.
struct BandLanes
{
    // Per-block settings and the followers' state at the start of the block.
    void begin (const EnvelopeFollower (&followers)[4], const BandSettings (&bands)[4],
                const float (&thresholdDb)[4]) noexcept
    {
        alignas (16) float atk[4], rel[4], thr[4], eqOffset[4], range[4], kneeSlope[4], eqSlope[4],
                           expandSlope[4], e[4], r[4];
        alignas (16) int modeIs[3][4];

        for (int b = 0; b < 4; ++b)
        {
            const auto& band = bands[b];
            atk[b] = followers[b].attackCoef;
            rel[b] = followers[b].releaseCoef;
            e[b] = followers[b].envelopeDb;
            r[b] = followers[b].relativeEnvelopeDb;
            thr[b] = thresholdDb[b];
            eqOffset[b] = (thresholdDb[b] + 18.0f) * 0.5f;
            range[b] = band.range;
            kneeSlope[b] = 1.0f - 1.0f / std::max (band.ratio, 1.0f);
            eqSlope[b] = 1.0f - 1.0f / std::max (std::min (band.ratio, 6.0f), 1.0f);
            expandSlope[b] = band.ratio - 1.0f;
            for (int m = 0; m < 3; ++m)
                modeIs[m][b] = (band.mode == m || (m == 2 && band.mode != 0 && band.mode != 1)) ? -1 : 0;
        }

        attackCoef = _mm_load_ps (atk);
        releaseCoef = _mm_load_ps (rel);
        envelope = _mm_load_ps (e);
        relative = _mm_load_ps (r);
        threshold = _mm_load_ps (thr);
        eqDinOffset = _mm_load_ps (eqOffset);
        rangeDb = _mm_load_ps (range);
        compSlope = _mm_load_ps (kneeSlope);
        eqDinSlope = _mm_load_ps (eqSlope);
        expanderSlope = _mm_load_ps (expandSlope);
        isComp = _mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (modeIs[0])));
        isExpand = _mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (modeIs[1])));
        isEqDin = _mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (modeIs[2])));
    }

    // One sample: band levels and the full-band envelope in dB; returns each band's
    // clamped gain reduction. The envelopes are in `envelope` afterwards.
    __m128 step (__m128 levelDb, float fullBandDb) noexcept
    {
        envelope = follow (levelDb, envelope);

        // EQ DIN bands advance their relative envelope; the others keep it.
        const __m128 advanced = follow (_mm_sub_ps (levelDb, _mm_set1_ps (fullBandDb)), relative);
        relative = select (isEqDin, advanced, relative);

        const __m128 comp = softKnee (_mm_sub_ps (envelope, threshold), compSlope, 3.0f, 12.0f);
        const __m128 eqDin = softKnee (_mm_sub_ps (relative, eqDinOffset), eqDinSlope, 6.0f, 24.0f);

        const __m128 below = _mm_sub_ps (threshold, envelope);
        const __m128 expand = _mm_and_ps (_mm_cmpgt_ps (below, _mm_setzero_ps()),
                                          _mm_mul_ps (_mm_mul_ps (expanderSlope, below), _mm_set1_ps (0.5f)));

        const __m128 f = select (isComp, comp, select (isExpand, expand, eqDin));

        // f < 0 ? 0 : (f < range ? f : range)
        const __m128 limited = _mm_min_ps (f, rangeDb);
        return _mm_andnot_ps (_mm_cmplt_ps (f, _mm_setzero_ps()), limited);
    }

    // Writes the envelopes and the last gain reductions back to the followers.
    void end (EnvelopeFollower (&followers)[4], __m128 lastGainReductionDb) const noexcept
    {
        alignas (16) float e[4], r[4], g[4];
        _mm_store_ps (e, envelope);
        _mm_store_ps (r, relative);
        _mm_store_ps (g, lastGainReductionDb);
        for (int b = 0; b < 4; ++b)
        {
            followers[b].envelopeDb = e[b];
            followers[b].relativeEnvelopeDb = r[b];
            followers[b].gainReductionDb = g[b];
        }
    }

    __m128 envelope, relative;

private:
    static __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
    }

    // EnvelopeFollower::follow: (1 - c) level + c state, c the attack coefficient
    // while the level is above the state.
    __m128 follow (__m128 level, __m128 state) const noexcept
    {
        const __m128 c = select (_mm_cmpgt_ps (level, state), attackCoef, releaseCoef);
        return _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_set1_ps (1.0f), c), level), _mm_mul_ps (c, state));
    }

    // softKneeGainReduction with its slope formed per block; halfKnee = knee / 2,
    // twoKnee = 2 knee.
    static __m128 softKnee (__m128 x, __m128 slope, float halfKnee, float twoKnee) noexcept
    {
        const __m128 t = _mm_add_ps (x, _mm_set1_ps (halfKnee));
        const __m128 inKnee = _mm_div_ps (_mm_mul_ps (_mm_mul_ps (t, t), slope), _mm_set1_ps (twoKnee));
        const __m128 above = _mm_mul_ps (slope, x);
        const __m128 result = select (_mm_cmplt_ps (x, _mm_set1_ps (halfKnee)), inKnee, above);
        return _mm_andnot_ps (_mm_cmple_ps (x, _mm_set1_ps (-halfKnee)), result);
    }

    __m128 attackCoef, releaseCoef, threshold, eqDinOffset, rangeDb, compSlope, eqDinSlope, expanderSlope;
    __m128 isComp, isExpand, isEqDin;
};
