#include "processor/dsp/OutputMix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr float lsb24 = 1.0f / 8388608.0f;

    // The second-pass state as the processor holds it, with one signal source
    // per input of the mix.
    struct MixRig
    {
        MixRig (int delaySamples, float outGain, float mixAmount, float bypassGain = 1.0f)
            : delay (delaySamples)
        {
            for (auto* s : { &out, &mix, &byp, &gm })
                s->reset (sampleRate, 0.03);
            out.setCurrentAndTargetValue (outGain);
            mix.setCurrentAndTargetValue (mixAmount);
            byp.setCurrentAndTargetValue (bypassGain);
            gm.setCurrentAndTargetValue (1.0f);
            dryDelay.prepare (delaySamples + 50);
            rawDelay.prepare (delaySamples + 50);
        }

        using Source = std::function<float (int channel, int k)>;

        // Runs n samples from sample index start; returns the output of channel c in outputs[c].
        double run (int start, int n, OutputMix::Flags flags, const Source& wet, const Source& dry, const Source& raw)
        {
            OutputMix m (out, mix, byp, gm, dcIn, dcOut, random, dryDelay, rawDelay, delay, flags);
            double outputPower = 0.0;
            for (int k = start; k < start + n; ++k)
            {
                const float w[2] = { wet (0, k), wet (1, k) };
                const float d[2] = { dry (0, k), dry (1, k) };
                const float r[2] = { raw (0, k), raw (1, k) };
                float o[2];
                m.processSample (w, d, r, o);
                outputs[0].push_back (o[0]);
                outputs[1].push_back (o[1]);
                outputPower += (double) o[0] * o[0] + (double) o[1] * o[1];
            }
            rawPowerSum = m.getRawPowerSum();
            return outputPower;
        }

        int delay;
        juce::SmoothedValue<float> out, mix, byp, gm;
        float dcIn[2] {}, dcOut[2] {};
        juce::Random random { 42 };
        DelayBufferPair dryDelay, rawDelay;
        std::vector<float> outputs[2];
        double rawPowerSum = 0.0;
    };

    // Distinct deterministic signals per role and channel.
    MixRig::Source signal (float amplitude, int seed)
    {
        return [amplitude, seed] (int c, int k)
        {
            return amplitude * std::sin (0.001f * (float) ((k + 1) * (seed + 3 * c + 1)) + (float) seed);
        };
    }

    const MixRig::Source silence = [] (int, int) { return 0.0f; };
}

//==============================================================================
TEST (DelayBufferPair, DelaysEachChannelByTheRequestedSamplesAcrossWraps)
{
    for (int d : { 0, 1, 7, 40 })
    {
        DelayBufferPair pair;
        pair.prepare (40);
        ASSERT_EQ (pair.lines[0].size(), 41u);
        ASSERT_EQ (pair.lines[1].size(), 41u);
        EXPECT_EQ (pair.writeIndex, 0);

        for (int k = 0; k < 300; ++k)
        {
            const float l = pair.writeAndRead (0, (float) k + 1.0f, d);
            const float r = pair.writeAndRead (1, -((float) k + 1.0f), d);
            pair.advance();
            const float expected = k >= d ? (float) (k - d) + 1.0f : 0.0f;
            ASSERT_EQ (l, expected) << "delay " << d << " sample " << k;
            ASSERT_EQ (r, -expected);
        }
    }
}

// Without bypass the crossfade (w - raw) x 1 + raw rounds, so these compare
// to within float rounding rather than bit for bit.
TEST (OutputMix, MixZeroGivesTheDelayedDrySignalWhateverTheOutputGain)
{
    MixRig rig (72, 2.0f, 0.0f);
    const auto dry = signal (0.5f, 1);
    rig.run (0, 2000, {}, signal (0.9f, 2), dry, signal (0.3f, 3));

    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 2000; ++k)
            ASSERT_NEAR (rig.outputs[c][(size_t) k], k >= 72 ? dry (c, k - 72) : 0.0f, 1.0e-6f) << c << " " << k;
}

TEST (OutputMix, DeltaSkipsMixAndGainMatchButKeepsOutputGain)
{
    MixRig rig (72, 0.5f, 0.0f);
    rig.gm.setCurrentAndTargetValue (0.25f);
    OutputMix::Flags flags;
    flags.delta = true;
    flags.gainMatch = true;
    const auto wet = signal (0.8f, 4);
    rig.run (0, 500, flags, wet, signal (0.5f, 5), signal (0.3f, 6));

    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 500; ++k)
            ASSERT_NEAR (rig.outputs[c][(size_t) k], 0.5f * wet (c, k), 1.0e-6f);
}

TEST (OutputMix, GainMatchGainAppliesAfterTheMix)
{
    MixRig rig (10, 1.0f, 0.5f);
    rig.gm.setCurrentAndTargetValue (0.5f);
    OutputMix::Flags flags;
    flags.gainMatch = true;
    const auto wet = signal (0.8f, 7), dry = signal (0.4f, 8);
    rig.run (0, 300, flags, wet, dry, silence);

    for (int k = 10; k < 300; ++k)
        ASSERT_FLOAT_EQ (rig.outputs[0][(size_t) k], ((wet (0, k) - dry (0, k - 10)) * 0.5f + dry (0, k - 10)) * 0.5f);
}

TEST (OutputMix, BypassGivesTheRawInputBitForBitAfterTheRampEvenWithDither)
{
    MixRig rig (144, 1.3f, 0.7f);
    rig.byp.setTargetValue (0.0f);  // "bypass" just turned on: 1440-sample ramp
    OutputMix::Flags flags;
    flags.dither = true;
    flags.gainMatch = true;
    flags.dcBlocker = true;
    const auto raw = signal (0.6f, 9);
    rig.run (0, 4000, flags, signal (0.9f, 10), signal (0.5f, 11), raw);

    int differentDuringRamp = 0;
    for (int k = 144; k < 1440; ++k)
        differentDuringRamp += rig.outputs[0][(size_t) k] != raw (0, k - 144) ? 1 : 0;
    EXPECT_GT (differentDuringRamp, 1000);

    for (int c = 0; c < 2; ++c)
        for (int k = 1440; k < 4000; ++k)
            ASSERT_EQ (rig.outputs[c][(size_t) k], raw (c, k - 144)) << c << " " << k;
}

TEST (OutputMix, DitherAloneOnSilenceStaysWithinOneLsbAt24Bits)
{
    MixRig rig (72, 1.0f, 1.0f);
    OutputMix::Flags flags;
    flags.dither = true;
    rig.run (0, 48000, flags, silence, silence, silence);

    double sum = 0.0;
    int beyondHalf = 0, nonZero = 0;
    for (int c = 0; c < 2; ++c)
        for (float x : rig.outputs[c])
        {
            ASSERT_LE (std::abs (x), lsb24);
            sum += x;
            beyondHalf += std::abs (x) > 0.5f * lsb24 ? 1 : 0;
            nonZero += x != 0.0f ? 1 : 0;
        }

    // Triangular: zero mean, a quarter of the values beyond half an LSB.
    EXPECT_NEAR (sum / 96000.0, 0.0, 0.02 * lsb24);
    EXPECT_NEAR (beyondHalf / 96000.0, 0.25, 0.02);
    EXPECT_GT (nonZero, 95000);

    // No dither at all when switched off.
    MixRig quiet (72, 1.0f, 1.0f);
    quiet.run (0, 1000, {}, silence, silence, silence);
    for (float x : quiet.outputs[0])
        ASSERT_EQ (x, 0.0f);
}

TEST (OutputMix, DcBlockerActsOnlyWithAgresivo)
{
    const auto dc = [] (int, int) { return 0.5f; };

    for (bool agresivo : { false, true })
    {
        MixRig rig (72, 1.0f, 1.0f);
        OutputMix::Flags flags;
        flags.dcBlocker = agresivo;
        rig.run (0, 48000, flags, dc, silence, silence);

        SCOPED_TRACE (agresivo ? "Agresivo" : "other character");
        if (agresivo)
        {
            // One-pole high-pass with pole 0.9995: e^-1 of the step after 2000 samples.
            EXPECT_NEAR (rig.outputs[0][2000], 0.5f * std::pow (0.9995f, 2000.0f), 0.001f);
            EXPECT_LT (std::abs (rig.outputs[0].back()), 1.0e-5f);
            EXPECT_LT (std::abs (rig.outputs[1].back()), 1.0e-5f);
        }
        else
        {
            EXPECT_EQ (rig.outputs[0].back(), 0.5f);
            EXPECT_EQ (rig.outputs[1].back(), 0.5f);
            EXPECT_EQ (rig.dcIn[0], 0.0f);
            EXPECT_EQ (rig.dcOut[0], 0.0f);
        }
    }
}

//==============================================================================
namespace
{
    // A chain that multiplies the level by chainGain; n blocks of 512 samples with
    // gain matching applied (or only measured). Returns the last Q.
    float runGainMatch (float chainGain, bool applied, int blocks, MixRig& rig, float& dryPower, float& wetPower,
                        std::atomic<float>& meter)
    {
        const auto raw = signal (0.25f, 12);
        const auto wet = [&] (int c, int k) { return chainGain * raw (c, k); };
        OutputMix::Flags flags;
        flags.gainMatch = applied;

        float q = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            const double outPower = rig.run (b * 512, 512, flags, wet, raw, raw);
            q = measureGainMatch (rig.rawPowerSum, outPower, 512, sampleRate, applied, dryPower, wetPower, rig.gm, meter);
        }
        return q;
    }
}

TEST (GainMatch, SettlesAtTheLevelDifferenceClampedToTwelveDb)
{
    const std::pair<float, float> cases[] = { { 6.0f, -6.0f }, { 20.0f, -12.0f }, { -6.0f, 6.0f } };

    for (auto [chainDb, expectedDb] : cases)
    {
        MixRig rig (72, 1.0f, 1.0f);
        float dryPower = 0.0f, wetPower = 0.0f;
        std::atomic<float> meter { 0.0f };
        const float q = runGainMatch (std::pow (10.0f, chainDb / 20.0f), true, 940, rig, dryPower, wetPower, meter);

        SCOPED_TRACE (testing::Message() << "chain " << chainDb << " dB");
        EXPECT_NEAR (q, expectedDb, 0.05f);
        EXPECT_EQ (meter.load(), q);
        EXPECT_NEAR (20.0f * std::log10 (rig.gm.getCurrentValue()), expectedDb, 0.05f);

        // The output itself carries the gain: last block against the chain's output.
        double outPower = 0.0, chainPower = 0.0;
        for (int k = 939 * 512; k < 940 * 512; ++k)
        {
            outPower += std::pow (rig.outputs[0][(size_t) k], 2.0);
            chainPower += std::pow (std::pow (10.0f, chainDb / 20.0f) * signal (0.25f, 12) (0, k), 2.0);
        }
        EXPECT_NEAR (10.0 * std::log10 (outPower / chainPower), expectedDb, 0.1);
    }
}

TEST (GainMatch, MeasuredWhenOffAndStartsFromThatValueWhenSwitchedOn)
{
    MixRig rig (72, 1.0f, 1.0f);
    float dryPower = 0.0f, wetPower = 0.0f;
    std::atomic<float> meter { 0.0f };

    const float q = runGainMatch (2.0f, false, 940, rig, dryPower, wetPower, meter);
    EXPECT_NEAR (q, -6.02f, 0.05f);
    EXPECT_NEAR (meter.load(), -6.02f, 0.05f);

    // Not applied: the smoother has a target but the output keeps the chain's level.
    EXPECT_NEAR (rig.outputs[0].back(), 2.0f * signal (0.25f, 12) (0, 940 * 512 - 1), 1.0e-6f);

    // Switched on, the measurement stays where it was instead of restarting.
    const float qOn = runGainMatch (2.0f, true, 20, rig, dryPower, wetPower, meter);
    EXPECT_NEAR (qOn, -6.02f, 0.1f);
}

TEST (GainMatch, SilenceReturnsTheGainToZeroDb)
{
    MixRig rig (72, 1.0f, 1.0f);
    float dryPower = 1.0e-10f, wetPower = 4.0e-10f;
    std::atomic<float> meter { -6.0f };
    rig.gm.setCurrentAndTargetValue (0.5f);

    const float q = measureGainMatch (0.0, 0.0, 512, sampleRate, true, dryPower, wetPower, rig.gm, meter);
    EXPECT_EQ (q, 0.0f);
    EXPECT_EQ (meter.load(), 0.0f);
    EXPECT_EQ (rig.gm.getTargetValue(), 1.0f);
}
