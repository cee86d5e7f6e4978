#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <xmmintrin.h>

// Four-band Linkwitz-Riley split with all-pass phase matching, so that the
// four bands add up to an all-pass of the input.
class MultibandCrossover
{
public:
    static constexpr int numSections = 10;
    static constexpr int numChannels = 2;

    MultibandCrossover();

    // Prepares every section for the rate and two channels, clears their state,
    // then tunes to 120, 900 and 5200 Hz.
    void prepare (double newSampleRate);

    // Retunes all ten sections when any of the three frequencies differs from the
    // cached ones. Cutoffs are held below half the sample rate; the cache keeps
    // the requested values.
    void setCrossoverFrequencies (float f1, float f2, float f3);

    // Splits one sample of a channel (0 or 1) into the four bands. Inline, so the
    // band stage's per-sample loop runs it without calls.
    inline void split (int channel, float x, float (&bands)[4]) noexcept;


    // The cutoff a section is tuned to at the given rate.
    static float clampCutoff (float frequencyHz, double rate) noexcept;

    // Clears the filter state of every section, keeping the tuning.
    void resetState() noexcept;

    // False when any filter state is NaN or infinite.
    bool isStateFinite() const noexcept;

    std::array<juce::dsp::LinkwitzRileyFilter<float>, numSections> sections;
    float cachedF1 = -1.0f, cachedF2 = -1.0f, cachedF3 = -1.0f;

    // Splits one sample of both channels at once: bands[c][b] is what split (c, x_c)
    // would give, computed in SSE lanes with the same operations in the same order.
    inline void splitPair (float left, float right, float (&bands)[2][4]) noexcept;

private:
    void applyCutoffs (float f1, float f2, float f3);

    // split and splitPair run the sections' arithmetic inlined and specialised by
    // type, with the state packed four lanes to a group so that both channels and
    // the parallel band paths run side by side. The framework sections above hold
    // the tuning; their coefficients are copied here (computed exactly as they
    // compute them) by prepare and setCrossoverFrequencies.
    //
    // The low-pass and high-pass sections at one frequency see the same input, so
    // their first stages hold equal state: one first stage serves both. Lanes:
    //   groups[0] first stage at f2 (sections 2 and 3): L, R, (L, R)
    //   groups[1] second stages at f2: L low-pass (2), R low-pass, L high-pass (3), R high-pass
    //   groups[2] first stages of the halves: L at f1 (0, 1), R at f1, L at f3 (4, 5), R at f3
    //   groups[3] low-pass second stages: L f1 (0), R f1, L f3 (4), R f3 -> bands 1 and 3
    //   groups[4] high-pass second stages: L f1 (1), R f1, L f3 (5), R f3 -> bands 2 and 4
    //   groups[5] all-passes of bands 1 and 3: L f3 (8), R f3, L f1 (6), R f1
    //   groups[6] all-passes of bands 2 and 4: L f3 (9), R f3, L f1 (7), R f1
    struct alignas (16) LaneGroup
    {
        float g[4] {}, k[4] {}, h[4] {};     // k = R2 + g, as the framework forms it
        float s1[4] {}, s2[4] {};            // first stage, or the second stage's s3, s4
    };

    static constexpr int numGroups = 7;
    static constexpr float R2 = 1.41421356237309504880f; // (float) sqrt (2), as the framework rounds it

    void refreshInlineCoefficients() noexcept;

    std::array<LaneGroup, numGroups> groups;
    double sampleRate = 0.0;
};

//==============================================================================
// The framework's Linkwitz-Riley TPT arithmetic, in the same order of operations.
namespace crossover_detail
{
    struct StageOut { float yH, yB, yL; };

    inline StageOut firstStage (float g, float k, float h, float x, float& s1, float& s2) noexcept
    {
        const auto yH = (x - k * s1 - s2) * h;
        const auto yB = g * yH + s1;
        s1 = g * yH + yB;
        const auto yL = g * yB + s2;
        s2 = g * yB + yL;
        return { yH, yB, yL };
    }

    struct LanesOut { __m128 yH, yB, yL; };

    // firstStage in four lanes of a group.
    inline LanesOut firstStageLanes (float* groupState1, float* groupState2, const float* g, const float* k,
                                     const float* h, __m128 x) noexcept
    {
        const __m128 vg = _mm_load_ps (g);
        __m128 s1 = _mm_load_ps (groupState1), s2 = _mm_load_ps (groupState2);
        const __m128 yH = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (_mm_load_ps (k), s1)), s2), _mm_load_ps (h));
        const __m128 gyH = _mm_mul_ps (vg, yH);
        const __m128 yB = _mm_add_ps (gyH, s1);
        s1 = _mm_add_ps (gyH, yB);
        const __m128 gyB = _mm_mul_ps (vg, yB);
        const __m128 yL = _mm_add_ps (gyB, s2);
        s2 = _mm_add_ps (gyB, yL);
        _mm_store_ps (groupState1, s1);
        _mm_store_ps (groupState2, s2);
        return { yH, yB, yL };
    }
}

inline void MultibandCrossover::split (int channel, float x, float (&bands)[4]) noexcept
{
    using namespace crossover_detail;

    // One lane of a group run as a first stage.
    const auto stage = [] (LaneGroup& grp, int lane, float in) noexcept
    {
        return firstStage (grp.g[lane], grp.k[lane], grp.h[lane], in, grp.s1[lane], grp.s2[lane]);
    };
    const auto allpass = [&stage] (LaneGroup& grp, int lane, float in) noexcept
    {
        const auto a = stage (grp, lane, in);
        return a.yL - R2 * a.yB + a.yH;
    };

    const int c = channel, d = channel + 2;
    const auto f2 = stage (groups[0], c, x);
    const float lo = stage (groups[1], c, f2.yL).yL;
    const float hi = stage (groups[1], d, f2.yH).yH;

    const auto f1 = stage (groups[2], c, lo);
    const auto f3 = stage (groups[2], d, hi);

    bands[0] = allpass (groups[5], c, stage (groups[3], c, f1.yL).yL);
    bands[1] = allpass (groups[6], c, stage (groups[4], c, f1.yH).yH);
    bands[2] = allpass (groups[5], d, stage (groups[3], d, f3.yL).yL);
    bands[3] = allpass (groups[6], d, stage (groups[4], d, f3.yH).yH);
}

inline void MultibandCrossover::splitPair (float left, float right, float (&bands)[2][4]) noexcept
{
    using namespace crossover_detail;

    const auto run = [] (LaneGroup& grp, __m128 in) noexcept
    {
        return firstStageLanes (grp.s1, grp.s2, grp.g, grp.k, grp.h, in);
    };
    const auto allpass = [&run] (LaneGroup& grp, __m128 in) noexcept
    {
        const auto a = run (grp, in);
        return _mm_add_ps (_mm_sub_ps (a.yL, _mm_mul_ps (_mm_set1_ps (R2), a.yB)), a.yH);
    };

    const auto f2 = run (groups[0], _mm_setr_ps (left, right, left, right));
    const auto halves = run (groups[1], _mm_movelh_ps (f2.yL, f2.yH));
    // lo L, lo R from the low-pass lanes, hi L, hi R from the high-pass lanes.
    const __m128 split = _mm_shuffle_ps (halves.yL, halves.yH, _MM_SHUFFLE (3, 2, 1, 0));
    const auto edges = run (groups[2], split);

    const __m128 b13 = allpass (groups[5], run (groups[3], edges.yL).yL); // 1L 1R 3L 3R
    const __m128 b24 = allpass (groups[6], run (groups[4], edges.yH).yH); // 2L 2R 4L 4R

    alignas (16) float p[4], q[4];
    _mm_store_ps (p, b13);
    _mm_store_ps (q, b24);
    bands[0][0] = p[0]; bands[1][0] = p[1]; bands[0][2] = p[2]; bands[1][2] = p[3];
    bands[0][1] = q[0]; bands[1][1] = q[1]; bands[0][3] = q[2]; bands[1][3] = q[3];
}
