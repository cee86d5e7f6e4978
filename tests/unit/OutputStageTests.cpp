#include "processor/dsp/OutputStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

    juce::SmoothedValue<float> unityMakeup (double sampleRate = 48000.0)
    {
        juce::SmoothedValue<float> s;
        // A 30 ms linear ramp, 1440 steps at 48 kHz. The value then rests at 1 with no ramp
        // pending until a test sets a new target.
        s.reset (sampleRate, 0.03);
        s.setCurrentAndTargetValue (1.0f);
        return s;
    }

    // One output-stage chain as the processor holds it for one oversampling choice.
    struct StageRig
    {
        explicit StageRig (int choiceToUse, int blockSize = 512, double sampleRate = 48000.0)
            : choice (choiceToUse), makeup (unityMakeup (sampleRate))
        {
            // At choice 0 there is no oversampler and run() passes a null pointer.
            if (choice > 0)
            {
                oversampler = createOutputOversampler (choice);
                oversampler->initProcessing ((size_t) blockSize);
                oversampler->reset();
            }
            // 1 << choice turns choices 0, 1, 2 into factors 1, 2, 4. The lookahead of 72 is given
            // in base-rate samples.
            limiter.prepare (1 << choice, 72, sampleRate);
            wet.setSize (2, blockSize);
        }

        // Runs one block of the two signals through the stage in place.
        OutputStageResult run (std::vector<float>& left, std::vector<float>& right, size_t offset, int n,
                               const OutputStageSettings& settings)
        {
            std::copy_n (left.begin() + (long) offset, n, wet.getWritePointer (0));
            std::copy_n (right.begin() + (long) offset, n, wet.getWritePointer (1));
            // The stage works in place on wet; the limiter, filters and ramp keep their state, so
            // successive offsets must follow one another for the signal to be continuous. n must
            // not exceed the block size the rig was built with.
            const auto r = processOutputStage (wet, n, choice, oversampler.get(), limiter, makeup, settings);
            std::copy_n (wet.getReadPointer (0), n, left.begin() + (long) offset);
            std::copy_n (wet.getReadPointer (1), n, right.begin() + (long) offset);
            return r;
        }

        int choice;
        std::unique_ptr<OutputOversampler> oversampler;
        TruePeakLimiter limiter;
        juce::SmoothedValue<float> makeup;
        juce::AudioBuffer<float> wet;
    };

    std::vector<float> noise (size_t n, float amplitude, juce::int64 seed)
    {
        // The fixed seed gives the same samples on every run; values lie between -amplitude and
        // +amplitude.
        juce::Random random (seed);
        std::vector<float> v (n);
        for (auto& x : v)
            x = (random.nextFloat() * 2.0f - 1.0f) * amplitude;
        return v;
    }
}

//==============================================================================
TEST (TruePeakLimiter, PrepareSizesRingsForFactorAndLookahead)
{
    // maxIndex is factor x lookahead - 1 but at least 1, span is two more and capacity two more
    // again: 4 x 72 - 1 = 287, then 289 and 291.
    struct Case { int factor, lookahead, maxIndex, span, capacity; };
    const Case cases[] = {
        { 1, 72, 71, 73, 75 }, { 2, 72, 143, 145, 147 }, { 4, 72, 287, 289, 291 },
        { 1, 8, 7, 9, 11 },
        { 1, 2, 1, 3, 5 },  // factor x lookahead - 1 not above 1: minimum window
    };

    for (const auto& c : cases)
    {
        TruePeakLimiter lim;
        lim.prepare (c.factor, c.lookahead, 48000.0);
        SCOPED_TRACE (testing::Message() << "factor " << c.factor << " L " << c.lookahead);
        EXPECT_EQ (lim.maxIndex, c.maxIndex);
        EXPECT_EQ (lim.span, c.span);
        EXPECT_EQ (lim.capacity, c.capacity);
        EXPECT_EQ ((int) lim.gains.size(), c.capacity);
        EXPECT_EQ ((int) lim.stamps.size(), c.capacity);
        EXPECT_EQ ((int) lim.delay[0].size(), c.maxIndex + 1);
        EXPECT_EQ ((int) lim.delay[1].size(), c.maxIndex + 1);
        // After maxIndex frames a one-pole envelope with this coefficient has covered all but
        // e^-5, about 0.7 %, of its way, so the attack is practically finished inside the
        // lookahead.
        EXPECT_FLOAT_EQ (lim.attackCoef, 1.0f - std::exp (-5.0f / (float) c.maxIndex));
        // An 80 ms time constant counted in oversampled frames: 4 x 48000 x 0.08 = 15360 at 4X.
        EXPECT_FLOAT_EQ (lim.releaseCoef, 1.0f - std::exp (-1.0f / (float) (c.factor * 48000.0 * 0.08)));
    }
}

TEST (TruePeakLimiter, QueueHeadIsTheMinimumTargetOfTheLastSpanFrames)
{
    TruePeakLimiter lim;
    lim.prepare (1, 8, 48000.0);
    const float ceiling = 0.5f;

    juce::Random random (7);
    std::vector<float> targets;

    for (int t = 0; t < 5000; ++t)
    {
        // Bursts of loud peaks between quiet stretches exercise both drops.
        const float amp = (t / 37) % 3 == 0 ? 0.2f : 2.0f;
        float l = (random.nextFloat() * 2.0f - 1.0f) * amp;
        float r = (random.nextFloat() * 2.0f - 1.0f) * amp;
        const float peak = std::max (std::abs (l), std::abs (r));
        // The target must be computed before processFrame overwrites l and r. A peak of 2.0 gives
        // 0.5 / 2.0 = 0.25; a peak at or below the ceiling gives 1.
        targets.push_back (peak > ceiling ? ceiling / peak : 1.0f);

        lim.processFrame (l, r, true, ceiling);

        // Brute-force minimum over the last nine targets, or over all of them while fewer exist.
        // Both sides choose among the same values, so exact equality is expected.
        const auto first = targets.size() > (size_t) lim.span ? targets.end() - lim.span : targets.begin();
        ASSERT_EQ (lim.gains[(size_t) lim.head], *std::min_element (first, targets.end())) << "frame " << t;
    }
}

TEST (TruePeakLimiter, ImpulseIsDelayedHeldUnderCeilingAndReleasedOver80ms)
{
    TruePeakLimiter lim;
    lim.prepare (1, 72, 48000.0);
    const float ceiling = dbToGain (-1.0f);

    std::vector<float> out, gain;
    for (int t = 0; t < 8000; ++t)
    {
        // Opposite signs on the two channels: r must stay equal to -l, which shows that a single
        // gain is applied to both.
        float l = t == 0 ? 1.0f : 0.0f;
        float r = t == 0 ? -1.0f : 0.0f;
        gain.push_back (lim.processFrame (l, r, true, ceiling));
        out.push_back (l);
        EXPECT_EQ (r, -l);
    }

    for (int t = 0; t < 8000; ++t)
    {
        if (t == 72)
            continue;
        ASSERT_EQ (out[(size_t) t], 0.0f) << t;
    }

    EXPECT_GT (out[72], 0.88f);
    EXPECT_LE (out[72], ceiling);

    // The impulse's target leaves the window at frame 73; from then on the
    // envelope closes its gap to 1 by e^-1 every 80 ms (3840 frames).
    const float gap0 = 1.0f - gain[73];
    const float gap1 = 1.0f - gain[73 + 3840];
    EXPECT_LT (gain[72], ceiling + 0.001f);
    EXPECT_NEAR (gap1 / gap0, std::exp (-1.0f), 0.002f);
}

TEST (TruePeakLimiter, InactiveLimiterIsAPureDelayOfTheLookahead)
{
    for (int factor : { 1, 2, 4 })
    {
        TruePeakLimiter lim;
        lim.prepare (factor, 72, 48000.0);
        // The lookahead stays 72 base-rate samples, so at 4X the delay is 288 frames.
        const int delayFrames = factor * 72;
        // Peaks up to 4.0 lie far above the 0.5 ceiling passed below, so a limiter that ignored
        // the inactive flag would change the gain.
        const auto inL = noise (3000, 4.0f, 1), inR = noise (3000, 4.0f, 2);

        for (size_t t = 0; t < inL.size(); ++t)
        {
            float l = inL[t], r = inR[t];
            ASSERT_EQ (lim.processFrame (l, r, false, 0.5f), 1.0f);
            const bool delayed = t >= (size_t) delayFrames;
            ASSERT_EQ (l, delayed ? inL[t - (size_t) delayFrames] : 0.0f) << "factor " << factor << " frame " << t;
            ASSERT_EQ (r, delayed ? inR[t - (size_t) delayFrames] : 0.0f);
        }
    }
}

//==============================================================================
TEST (OutputStage, ConstantSignalSixDbOverCeilingSettlesAtCeiling)
{
    for (int choice : { 0, 1, 2 })
    {
        StageRig rig (choice);
        const float ceiling = dbToGain (-6.0f);
        OutputStageSettings s;
        s.truePeak = true;
        s.ceiling = ceiling;

        std::vector<float> l (512), r (512);
        OutputStageResult res;
        for (int b = 0; b < 40; ++b)
        {
            std::fill (l.begin(), l.end(), 1.0f);
            std::fill (r.begin(), r.end(), 1.0f);
            res = rig.run (l, r, 0, 512, s);
        }

        SCOPED_TRACE (testing::Message() << "choice " << choice);
        EXPECT_NEAR (l[511], ceiling, 0.002f);
        EXPECT_NEAR (r[511], ceiling, 0.002f);
        EXPECT_NEAR (res.lowestGain, 0.5f, 0.002f);
        EXPECT_LE (res.largestOutput, ceiling);
    }
}

TEST (OutputStage, LimitedOversampledOutputNeverExceedsCeiling)
{
    for (int choice : { 0, 1, 2 })
    {
        for (int character : { 0, 1, 2 })
        {
            StageRig rig (choice);
            rig.makeup.setCurrentAndTargetValue (dbToGain (6.0f));
            OutputStageSettings s;
            s.truePeak = true;
            // -12 dB is 0.251, while the two curves level off near 0.625 and 0.3125, so only the
            // limiter can keep the output below it.
            s.ceiling = dbToGain (-12.0f);  // below what either saturation curve can reach
            s.character = character;

            auto l = noise (48000, 3.0f, 11), r = noise (48000, 3.0f, 12);
            for (size_t off = 0; off < l.size(); off += 480)
            {
                const auto res = rig.run (l, r, off, 480, s);
                ASSERT_LE (res.largestOutput, s.ceiling) << "choice " << choice << " character " << character;
                // Rules out a stage that stays under the ceiling by giving almost nothing.
                ASSERT_GT (res.largestOutput, 0.5f * s.ceiling);
                ASSERT_LT (res.lowestGain, 1.0f);
            }
        }
    }
}

TEST (OutputStage, DeltaSkipsMakeupCharacterAndLimitingButKeepsTheDelay)
{
    // 1X: the output is the input delayed by the lookahead, bit for bit.
    {
        StageRig rig (0);
        rig.makeup.setCurrentAndTargetValue (2.0f);
        // Positional initialisation: character 2, both flags on, ceiling 0.25. The input peaks
        // near 1.5 and make-up is 2, so any step that is not skipped changes the output.
        OutputStageSettings s { 2, true, true, 0.25f };

        const auto in = noise (4096, 1.5f, 3);
        auto l = in, r = in;
        for (size_t off = 0; off < l.size(); off += 512)
        {
            const auto res = rig.run (l, r, off, 512, s);
            EXPECT_EQ (res.lowestGain, 1.0f);
        }
        for (size_t t = 0; t < in.size(); ++t)
            ASSERT_EQ (l[t], t >= 72 ? in[t - 72] : 0.0f) << t;
    }

    // Oversampled: identical to a clean chain (no make-up, "Limpio", "tp" off).
    for (int choice : { 1, 2 })
    {
        StageRig deltaRig (choice), cleanRig (choice);
        deltaRig.makeup.setCurrentAndTargetValue (2.0f);
        const OutputStageSettings deltaSettings { 2, true, true, 0.25f };
        const OutputStageSettings cleanSettings {};

        // Both rigs get copies of the same noise; exact equality is expected because the same
        // operations should run on both sides.
        auto dl = noise (4096, 1.5f, 4), dr = noise (4096, 1.5f, 5);
        auto cl = dl, cr = dr;
        for (size_t off = 0; off < dl.size(); off += 512)
        {
            deltaRig.run (dl, dr, off, 512, deltaSettings);
            cleanRig.run (cl, cr, off, 512, cleanSettings);
        }
        EXPECT_EQ (dl, cl) << "choice " << choice;
        EXPECT_EQ (dr, cr) << "choice " << choice;
    }
}

TEST (OutputStage, MakeupRampAdvancesOncePerBaseRateSample)
{
    for (int choice : { 0, 1, 2 })
    {
        StageRig rig (choice);
        rig.makeup.setTargetValue (driveMakeupGain (100.0f));  // 1440 steps at 48 kHz

        std::vector<float> l (100, 0.0f), r (100, 0.0f);
        rig.run (l, r, 0, 100, {});

        // After 100 samples the value is 1 + 100 x 0.995 / 1440 = 1.069. Stepping once per
        // oversampled frame would give 1.276 at 4X.
        const float step = (driveMakeupGain (100.0f) - 1.0f) / 1440.0f;
        EXPECT_NEAR (rig.makeup.getCurrentValue(), 1.0f + 100.0f * step, 1.0e-5f) << "choice " << choice;
    }

    // At 1X with a constant input the output follows the ramp, delayed by L.
    StageRig rig (0);
    rig.makeup.setTargetValue (driveMakeupGain (100.0f));
    std::vector<float> l (2048, 0.1f), r (2048, 0.1f);
    for (size_t off = 0; off < l.size(); off += 512)
        rig.run (l, r, off, 512, {});
    // Input sample 719 is multiplied by ramp step 720, because the ramp moves before it is used:
    // halfway, so 0.1 x 1.498 = 0.1498, seen 72 samples later.
    EXPECT_NEAR (l[72 + 719], 0.1f * (1.0f + 720.0f * (dbToGain (6.0f) - 1.0f) / 1440.0f), 1.0e-4f);
    EXPECT_NEAR (l[2047], 0.1f * dbToGain (6.0f), 1.0e-5f);
}

TEST (OutputStage, MakeupDrivesIntoTheCharacterCurve)
{
    // +6 dB of make-up goes in front of the saturator, so it changes the curve's
    // operating point rather than scaling its output.
    struct Case { int character; float x; float expected; };
    // For character 1 and x = 0.4 the doubled input gives tanh (1.28) / 1.6 = 0.535; doubling the
    // curve's output instead would give 0.706.
    const auto sat = [] (float k, float v) { return std::tanh (k * v) / k; };
    const auto agresivo = [&] (float v) { const float y = sat (3.2f, v); return y + 0.03f * y * y; };
    const Case cases[] = {
        { 0, 0.4f, 0.8f },
        { 1, 0.1f, sat (1.6f, 0.2f) }, { 1, 0.4f, sat (1.6f, 0.8f) }, { 1, -0.7f, sat (1.6f, -1.4f) },
        { 2, 0.1f, agresivo (0.2f) },  { 2, 0.4f, agresivo (0.8f) },  { 2, -0.7f, agresivo (-1.4f) },
    };

    for (const auto& c : cases)
    {
        StageRig rig (0);
        rig.makeup.setCurrentAndTargetValue (2.0f);
        OutputStageSettings s;
        s.character = c.character;

        std::vector<float> l (256, c.x), r (256, c.x);
        rig.run (l, r, 0, 256, s);

        SCOPED_TRACE (testing::Message() << "character " << c.character << " x " << c.x);
        EXPECT_EQ (l[71], 0.0f);
        EXPECT_NEAR (l[72], c.expected, 1.0e-6f);
        EXPECT_NEAR (r[255], c.expected, 1.0e-6f);
    }
}

TEST (OutputStage, DriveMakeupGainRisesOnlyAboveHalf)
{
    // Flat up to 50 %, then 6 dB over the remaining 50 points: 75 % lies halfway and gives 3 dB.
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0f }, { 30.0f, 0.0f }, { 50.0f, 0.0f }, { 75.0f, 3.0f }, { 100.0f, 6.0f },
    };
    for (auto [percent, db] : cases)
        EXPECT_NEAR (driveMakeupGain (percent), dbToGain (db), 1.0e-5f) << percent;
}

TEST (OutputStage, CharacterCurves)
{
    for (float x : { -2.0f, -0.7f, -0.01f, 0.0f, 0.3f, 1.0f, 5.0f })
        EXPECT_EQ (applyCharacter (x, 0), x);

    // Unity gain for small signals, bounded by 1 / k, symmetric for "Analógico".
    EXPECT_NEAR (applyCharacter (1.0e-4f, 1), 1.0e-4f, 1.0e-8f);
    EXPECT_NEAR (applyCharacter (1.0e-4f, 2), 1.0e-4f, 1.0e-8f);
    // At 100 the tanh has saturated to 1, leaving 1 / 1.6 = 0.625; the second curve adds its even
    // term, 0.3125 + 0.03 x 0.0977 = 0.3154.
    EXPECT_NEAR (applyCharacter (100.0f, 1), 1.0f / 1.6f, 1.0e-6f);
    EXPECT_NEAR (applyCharacter (100.0f, 2), 1.0f / 3.2f + 0.03f / (3.2f * 3.2f), 1.0e-6f);

    for (float x : { 0.1f, 0.5f, 1.0f, 3.0f })
    {
        EXPECT_EQ (applyCharacter (-x, 1), -applyCharacter (x, 1));

        // "Agresivo" is asymmetric: the even term lifts both half-waves (DC).
        const float y = std::tanh (3.2f * x) / 3.2f;
        // Adding both half-waves cancels the odd part and leaves twice 0.03 y^2; for x = 1, y =
        // 0.311 and the sum is 0.0058.
        EXPECT_NEAR (applyCharacter (x, 2) + applyCharacter (-x, 2), 0.06f * y * y, 1.0e-6f);
    }
}

TEST (OutputStage, OversamplersHaveWholeSampleLatency)
{
    for (int stages : { 1, 2 })
    {
        auto os = createOutputOversampler (stages);
        os->initProcessing (512);
        EXPECT_EQ ((int) os->getOversamplingFactor(), 1 << stages);
        const float latency = os->getLatencyInSamples();
        EXPECT_GT (latency, 0.0f);
        // A plain delay line moves a signal by whole samples only, so a fractional filter latency
        // could not be matched exactly by one.
        EXPECT_EQ (latency, std::round (latency));
    }
}
