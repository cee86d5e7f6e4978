#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

using namespace audiotest;

// The limiter and the output mix as a host hears them: through processBlock.
namespace
{
    constexpr double rate = 48000.0;
    // One step of a signed 24-bit sample with full scale at 1: 2^-23, about 1.19e-7.
    constexpr float lsb24 = 1.0f / 8388608.0f;

    float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

    // Loud, busy, different on each channel: makes the limiter work.
    float loud (int ch, int i)
    {
        const double t = i / rate;
        // The amplitudes add up to 1.5, so peaks can pass full scale. The value depends on channel
        // and index alone, which lets tests call loud (c, k - latency) again to get the expected
        // delayed sample.
        return (float) (0.7 * std::sin (2.0 * juce::MathConstants<double>::pi * (ch == 0 ? 97.0 : 131.0) * t)
                        + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 3100.0 * t + ch)
                        + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 11000.0 * t));
    }

    // Compressing bands and drive, so the wet path differs from the input.
    void makeBusy (ZorvaneProcessor& p, int osChoice)
    {
        makeTransparent (p, osChoice);
        setAllBands (p, "thr", -30.0f);
        setAllBands (p, "ratio", 4.0f);
        setAllBands (p, "range", 12.0f);
        set (p, "zorvane", 90.0f);
        set (p, "character", 1.0f);
        set (p, "tp", 1.0f);
        set (p, "ceiling", -3.0f);
    }

    // Parameters are set before prepareToPlay so that the latency read afterwards belongs to the
    // chosen oversampling. 512 is the largest block announced; the tests send 480 or 512.
    std::unique_ptr<ZorvaneProcessor> prepared (const std::function<void (ZorvaneProcessor&)>& setup)
    {
        auto p = std::make_unique<ZorvaneProcessor>();
        setup (*p);
        p->prepareToPlay (rate, 512);
        return p;
    }

    double meanOf (const std::vector<float>& x, size_t begin, size_t end)
    {
        double sum = 0.0;
        for (size_t i = begin; i < end; ++i)
            sum += x[i];
        return sum / (double) (end - begin);
    }

    double rmsOf (const std::vector<float>& x, size_t begin, size_t end)
    {
        double sum = 0.0;
        for (size_t i = begin; i < end; ++i)
            sum += (double) x[i] * x[i];
        return std::sqrt (sum / (double) (end - begin));
    }
}

//==============================================================================
TEST (OutputStageProcessor, TruePeakLimiterHoldsTheOversampledOutputUnderTheCeiling)
{
    for (int os : { 0, 1, 2 })
    {
        // "Limpio": either saturation curve alone would stay under a -3 dB ceiling.
        // Drive 100 % adds 6 dB of make-up in front of the limiter.
        auto p = prepared ([os] (ZorvaneProcessor& q)
        {
            makeTransparent (q, os);
            set (q, "zorvane", 100.0f);
            set (q, "tp", 1.0f);
            set (q, "ceiling", -3.0f);
        });
        const auto out = run (*p, 48000, 512, loud);

        SCOPED_TRACE (testing::Message() << "os " << os);
        // The true peak of the output, within the 0.1 dB that true-peak readings
        // of the same signal differ by.
        EXPECT_LE (p->meters.truePeakDb.load(), -3.0f + 0.1f);
        EXPECT_GT (p->meters.truePeakDb.load(), -4.0f);
        EXPECT_GT (p->meters.limiterGainReductionDb.load(), 3.0f);

        // At 1X the limiter output is the output itself, give or take the rounding
        // of the mix and bypass blends.
        if (os == 0)
        {
            for (int c = 0; c < 2; ++c)
                for (float x : out[(size_t) c])
                    ASSERT_LE (std::abs (x), dbToGain (-3.0f) + 1.0e-6f);
        }
    }
}

TEST (OutputStageProcessor, ImpulseComesOutAfterTheLookaheadUnderCeilingAndReleasesOver80ms)
{
    // The crossover's all-pass spreads a unit impulse to a peak of about 0.67, so the
    // input gain lifts it over the -1 dB ceiling.
    auto p = prepared ([] (ZorvaneProcessor& q)
    {
        makeTransparent (q, 0);
        set (q, "tp", 1.0f);
        set (q, "in", 6.0f);
    });
    const int delay = 72 + expectedGuardDelay (48000.0);
    ASSERT_EQ (p->getLatencySamples(), delay);

    // Blocks of 10 ms: the limiter meter of block b shows the gain at its start.
    std::vector<float> reductionDb;
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    for (int b = 0; b < 30; ++b)
    {
        buffer.clear();
        if (b == 0)
        {
            buffer.setSample (0, 0, 1.0f);
            buffer.setSample (1, 0, 1.0f);
        }
        p->processBlock (buffer, midi);
        reductionDb.push_back (p->meters.limiterGainReductionDb.load());
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 480);
    }

    for (int k = 0; k < delay; ++k)
        ASSERT_EQ (out[(size_t) k], 0.0f) << k;

    float peak = 0.0f;
    size_t peakIndex = 0;
    for (size_t k = 0; k < out.size(); ++k)
        if (std::abs (out[k]) > peak)
            peak = std::abs (out[k]), peakIndex = k;

    EXPECT_NE (out[(size_t) delay], 0.0f);
    EXPECT_LE (peak, dbToGain (-1.0f));
    EXPECT_GT (peak, 0.85f);
    EXPECT_LT (peakIndex, (size_t) delay + 8u);
    EXPECT_GT (reductionDb[0], 2.0f);

    // Release: the distance of the gain from 1 shrinks by e^-1 every 80 ms.
    const auto gap = [&] (int b) { return 1.0f - std::pow (10.0f, -reductionDb[(size_t) b] / 20.0f); };
    EXPECT_NEAR (gap (13) / gap (5), std::exp (-1.0f), 0.02f);
    EXPECT_NEAR (gap (21) / gap (13), std::exp (-1.0f), 0.02f);
}

TEST (OutputStageProcessor, ConstantSignalSixDbOverTheCeilingSettlesAtTheCeiling)
{
    for (int os : { 0, 1, 2 })
    {
        auto p = prepared ([os] (ZorvaneProcessor& q)
        {
            makeTransparent (q, os);
            set (q, "tp", 1.0f);
            set (q, "ceiling", -6.0f);
        });
        const auto out = run (*p, 24000, 512, [] (int, int) { return dbToGain (-0.0f); });

        SCOPED_TRACE (testing::Message() << "os " << os);
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (std::abs (out[(size_t) c].back()), dbToGain (-6.0f), 0.002f);
        EXPECT_NEAR (p->meters.limiterGainReductionDb.load(), 6.0f, 0.05f);
    }
}

TEST (OutputStageProcessor, DeltaBypassesMakeupCharacterAndLimitingButKeepsTheDelay)
{
    // With every band muted the delta signal is the whole unprocessed band sum, so
    // it must equal the transparent chain's output: same delay, no make-up (+6 dB
    // at drive 100 %), no saturation, no limiting at the -12 dB ceiling.
    for (int os : { 0, 1, 2 })
    {
        // Make-up, curve and limiter are all switched on here, so any of them leaking into the
        // delta signal would break the match with the clean chain.
        auto delta = prepared ([os] (ZorvaneProcessor& q)
        {
            makeTransparent (q, os);
            setAllBands (q, "mute", 1.0f);
            set (q, "delta", 1.0f);
            set (q, "tp", 1.0f);
            set (q, "ceiling", -12.0f);
            set (q, "character", 1.0f);
            set (q, "zorvane", 100.0f);
        });
        auto clean = prepared ([os] (ZorvaneProcessor& q) { makeTransparent (q, os); });

        ASSERT_EQ (delta->getLatencySamples(), clean->getLatencySamples());
        const auto a = run (*delta, 24000, 512, loud);
        const auto b = run (*clean, 24000, 512, loud);

        SCOPED_TRACE (testing::Message() << "os " << os);
        float largest = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (size_t k = 0; k < a[0].size(); ++k)
            {
                ASSERT_NEAR (a[(size_t) c][k], b[(size_t) c][k], 1.0e-5f) << c << " " << k;
                largest = std::max (largest, std::abs (a[(size_t) c][k]));
            }
        // Guards against an empty comparison: the signal is not silent and passes 1.0, about four
        // times the -12 dB ceiling of 0.251, so it was not limited.
        EXPECT_GT (largest, 1.0f);
        EXPECT_EQ (delta->meters.limiterGainReductionDb.load(), 0.0f);
    }
}

TEST (OutputStageProcessor, OnlyTheCurrentChoicesLimiterRunsAndResumesWhereItStopped)
{
    auto p = prepared ([] (ZorvaneProcessor& q)
    {
        makeTransparent (q, 2);
        set (q, "tp", 1.0f);
        set (q, "ceiling", -6.0f);
    });

    run (*p, 4800, 480, loud);
    const auto frames4x = p->limiters[2].sampleCounter;
    const float envelope4x = p->limiters[2].gainEnvelope;
    // The limiter counts frames at its own rate: 4 x 4800 = 19200.
    EXPECT_EQ (frames4x, 4 * 4800);
    // The envelope has to be away from 1 here; otherwise the comparisons below could not tell a
    // kept state from a fresh one.
    EXPECT_LT (envelope4x, 1.0f);

    // There is no new prepareToPlay: the 4800 frames counted at 1X show that the switch takes
    // effect from the very first block.
    set (*p, "os", 0.0f);
    run (*p, 4800, 480, loud);
    EXPECT_EQ (p->limiters[0].sampleCounter, 4800);
    EXPECT_EQ (p->limiters[1].sampleCounter, 0);
    EXPECT_EQ (p->limiters[2].sampleCounter, frames4x);
    EXPECT_EQ (p->limiters[2].gainEnvelope, envelope4x);

    // Back at 4X the limiter carries on from its own state, not from a fresh one.
    set (*p, "os", 2.0f);
    run (*p, 480, 480, loud);
    EXPECT_EQ (p->limiters[2].sampleCounter, frames4x + 4 * 480);
    EXPECT_EQ (p->limiters[0].sampleCounter, 4800);
}

//==============================================================================
TEST (OutputMixProcessor, MixZeroGivesTheInputGainedSignalDelayedWhateverTheOutputGain)
{
    for (int os : { 0, 1, 2 })
    {
        auto p = prepared ([os] (ZorvaneProcessor& q)
        {
            makeBusy (q, os);
            set (q, "in", 6.0f);
            // The output gain must leave the dry signal alone: the expected value below holds only
            // the +6 dB of the input gain.
            set (q, "out", -12.0f);
            set (q, "mix", 0.0f);
        });
        const int latency = p->getLatencySamples();
        const auto out = run (*p, 12000, 512, loud);

        SCOPED_TRACE (testing::Message() << "os " << os << " latency " << latency);
        // Samples before the latency must be silent; after it the generator is evaluated latency
        // samples back and scaled by 1.995.
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 12000; ++k)
                ASSERT_NEAR (out[(size_t) c][(size_t) k], k >= latency ? dbToGain (6.0f) * loud (c, k - latency) : 0.0f, 2.0e-6f)
                    << c << " " << k;
    }
}

TEST (OutputMixProcessor, BypassGivesTheRawInputDelayedBitForBitAfterTheRampEvenWithDither)
{
    for (int os : { 0, 1, 2 })
    {
        auto p = prepared ([os] (ZorvaneProcessor& q)
        {
            makeBusy (q, os);
            set (q, "in", 6.0f);
            set (q, "out", 3.0f);
            set (q, "mix", 60.0f);
            set (q, "dither", 1.0f);
            set (q, "gainmatch", 1.0f);
            set (q, "character", 2.0f);
        });
        const int latency = p->getLatencySamples();

        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        int pos = 0;
        // Refills the buffer from the running position on each call, since processing overwrites
        // it, and then moves pos on, so the blocks join into one continuous signal.
        const auto block = [&]
        {
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 480; ++k)
                    buffer.setSample (c, k, loud (c, pos + k));
            p->processBlock (buffer, midi);
            pos += 480;
        };

        for (int b = 0; b < 10; ++b)
            block();

        set (*p, "bypass", 1.0f);
        const int rampEnd = pos + 1440;  // 30 ms at 48 kHz

        SCOPED_TRACE (testing::Message() << "os " << os);
        int differentInRamp = 0;
        for (int b = 0; b < 20; ++b)
        {
            const int start = pos;
            block();
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 480; ++k)
                {
                    const float expected = loud (c, start + k - latency);
                    if (start + k >= rampEnd)
                        ASSERT_EQ (buffer.getSample (c, k), expected) << c << " " << start + k;
                    else
                        differentInRamp += buffer.getSample (c, k) != expected ? 1 : 0;
                }
        }
        // The ramp covers three blocks, 3 x 480 x 2 = 2880 samples; over 1000 of them must differ
        // from the raw input, which shows a fade and not a jump.
        EXPECT_GT (differentInRamp, 1000);
    }
}

TEST (OutputMixProcessor, DitherAloneOnSilenceStaysWithinOneLsbAt24Bits)
{
    auto p = prepared ([] (ZorvaneProcessor& q) { makeTransparent (q, 0); set (q, "dither", 1.0f); });
    const auto out = run (*p, 24000, 512, [] (int, int) { return 0.0f; });

    int nonZero = 0;
    for (int c = 0; c < 2; ++c)
        for (float x : out[(size_t) c])
        {
            ASSERT_LE (std::abs (x), lsb24);
            nonZero += x != 0.0f ? 1 : 0;
        }
    // 48000 samples are counted over both channels, so dither missing on one of them would give at
    // most 24000.
    EXPECT_GT (nonZero, 47000);
}

TEST (OutputMixProcessor, GainMatchSettlesAtTheLevelDifferenceWithinTwelveDb)
{
    // The chain adds level through the input gain; matching takes it back out.
    const std::pair<float, float> cases[] = { { 6.0f, -6.0f }, { 20.0f, -12.0f } };

    // +6 dB is taken back fully; +20 dB meets the 12 dB limit and leaves 8 dB.
    for (auto [addedDb, expectedDb] : cases)
    {
        auto p = prepared ([addedDb] (ZorvaneProcessor& q)
        {
            makeTransparent (q, 0);
            set (q, "in", addedDb);
            set (q, "gainmatch", 1.0f);
        });
        const auto input = sine (1000.0, rate, 0.04f);
        const auto out = run (*p, 10 * 48000, 512, input);

        SCOPED_TRACE (testing::Message() << "chain +" << addedDb << " dB");
        EXPECT_NEAR (p->meters.gainMatchDb.load(), expectedDb, 0.1f);

        // Level of the last second relative to the sine's own RMS, amplitude / sqrt 2. The range
        // holds 1000 whole cycles, so no partial cycle shifts the result.
        const double outDb = toDb (rmsOf (out[0], 9 * 48000, 10 * 48000) / (0.04 / std::sqrt (2.0)));
        EXPECT_NEAR (outDb, addedDb + expectedDb, 0.15);
    }
}

TEST (OutputMixProcessor, DcBlockerActsOnlyWithAgresivo)
{
    for (int character : { 0, 1, 2 })
    {
        auto p = prepared ([character] (ZorvaneProcessor& q)
        {
            makeTransparent (q, 0);
            set (q, "character", (float) character);
        });
        const auto out = run (*p, 4 * 48000, 512, [] (int, int i)
        {
            return 0.2f + 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate);
        });

        SCOPED_TRACE (testing::Message() << "character " << character);
        for (int c = 0; c < 2; ++c)
        {
            // The last of four seconds, after the blocker has settled; 440 whole cycles average to
            // zero, so the mean is the remaining DC.
            const double dc = meanOf (out[(size_t) c], 3 * 48000, 4 * 48000);
            if (character == 2)
                EXPECT_LT (std::abs (dc), 0.002);
            else
                EXPECT_GT (dc, 0.15);
        }
    }
}
