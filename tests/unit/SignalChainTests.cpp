#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace
{
    std::vector<float> impulseResponse (ZorvaneProcessor& p, int length)
    {
        return run (p, length, 512, [] (int, int i) { return i == 0 ? 1.0f : 0.0f; })[0];
    }

    float largestAbs (const std::vector<float>& x, size_t begin = 0, size_t end = 0)
    {
        const auto stop = end == 0 ? x.size() : std::min (end, x.size());
        float m = 0.0f;
        for (auto i = begin; i < stop; ++i)
            m = juce::jmax (m, std::abs (x[i]));
        return m;
    }

    // Pseudo-random noise, different per channel.
    std::function<float (int, int)> noise (float amplitude)
    {
        return [amplitude] (int ch, int i)
        {
            juce::uint32 h = (juce::uint32) i * 2654435761u + (juce::uint32) ch * 40503u;
            h ^= h >> 13; h *= 0x5bd1e995u; h ^= h >> 15;
            return amplitude * ((float) (h & 0xffffu) / 32768.0f - 1.0f);
        };
    }
}

TEST (SignalChain, NeutralSettingsGiveTheDelayedAllPassOfTheInput)
{
    struct Case { double rate; int os; double upToHz; double toleranceDb; };
    const Case cases[] = {
        { 44100.0, 0, 20000.0, 0.01 }, { 48000.0, 0, 20000.0, 0.01 }, { 96000.0, 0, 20000.0, 0.01 },
        { 44100.0, 1, 18000.0, 0.05 }, { 48000.0, 1, 18000.0, 0.05 }, { 96000.0, 1, 18000.0, 0.05 },
        { 44100.0, 2, 18000.0, 0.05 }, { 48000.0, 2, 18000.0, 0.05 }, { 96000.0, 2, 18000.0, 0.05 },
    };

    for (const auto& c : cases)
    {
        ZorvaneProcessor p;
        makeTransparent (p, c.os);
        p.prepareToPlay (c.rate, 512);
        const int latency = p.getLatencySamples();
        const auto ir = impulseResponse (p, (int) c.rate);

        double worst = 0.0;
        for (double f = 20.0; f <= c.upToHz; f *= 1.05)
            worst = std::max (worst, std::abs (toDb (dftMagnitude (ir, f, c.rate))));
        EXPECT_LT (worst, c.toleranceDb) << c.rate << " Hz, os " << c.os;

        if (c.os == 0)
        {
            // The all-pass is causal: nothing comes out before the latency.
            EXPECT_EQ (largestAbs (ir, 0, (size_t) latency), 0.0f) << c.rate;
            EXPECT_GT (std::abs (ir[(size_t) latency]), 0.1f) << c.rate;
        }
        else
        {
            // The oversampling filters are linear phase around their latency.
            const auto peak = std::max_element (ir.begin(), ir.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_NEAR ((double) (peak - ir.begin()), (double) latency, 2.0) << c.rate << " os " << c.os;
        }
    }
}

TEST (SignalChain, LimiterHoldsTheOversampledOutputUnderTheCeiling)
{
    // Tones with inter-sample peaks, pushed 6 dB into the limiter by the drive make-up.
    auto tones = [] (int ch, int i)
    {
        const double t = i / 48000.0;
        return (float) (0.45 * std::sin (2.0 * juce::MathConstants<double>::pi * 11025.0 * t + ch)
                        + 0.45 * std::sin (2.0 * juce::MathConstants<double>::pi * 7001.0 * t));
    };

    for (int os : { 0, 1, 2 })
    {
        ZorvaneProcessor p;
        makeTransparent (p, os);
        set (p, "tp", 1.0f);
        set (p, "ceiling", -3.0f);
        set (p, "zorvane", 100.0f);
        p.prepareToPlay (48000.0, 512);

        const auto out = run (p, 48000, 512, tones);
        const float ceiling = std::pow (10.0f, -3.0f / 20.0f);
        EXPECT_LE (p.meters.truePeakDb.load(), -3.0f + 0.1f) << os;   // the output's true peak
        EXPECT_GT (p.meters.limiterGainReductionDb.load(), 3.0f) << os;
        EXPECT_LE (largestAbs (out[0], 4800), ceiling * 1.00001f) << os;   // no output sample over it
    }
}

TEST (SignalChain, ImpulseIsDelayedByTheLookaheadAndHeldUnderTheCeiling)
{
    ZorvaneProcessor p;
    makeTransparent (p, 0);
    set (p, "tp", 1.0f);
    set (p, "ceiling", -1.0f);
    set (p, "in", 12.0f);   // the all-pass spreads the impulse; this keeps its peak over the ceiling
    p.prepareToPlay (48000.0, 512);

    const int delay = 72 + expectedGuardDelay (48000.0);
    const auto out = impulseResponse (p, 1024);
    EXPECT_EQ (largestAbs (out, 0, delay), 0.0f);
    EXPECT_LE (largestAbs (out), std::pow (10.0f, -1.0f / 20.0f) + 1.0e-6f);
    EXPECT_GT (largestAbs (out, delay, delay + 8), 0.5f);

    // The gain recovers with an 80 ms time constant.
    const float dip = 1.0f - p.limiters[0].gainEnvelope;
    ASSERT_GT (dip, 0.01f);
    run (p, 3840, 512, [] (int, int) { return 0.0f; });
    EXPECT_NEAR (1.0f - p.limiters[0].gainEnvelope, dip * std::exp (-1.0f), dip * 0.02f);
}

TEST (SignalChain, SteadySignalOverTheCeilingSettlesAtTheCeiling)
{
    ZorvaneProcessor p;
    makeTransparent (p, 0);
    set (p, "tp", 1.0f);
    set (p, "ceiling", -1.0f);
    p.prepareToPlay (48000.0, 512);

    const float ceiling = std::pow (10.0f, -1.0f / 20.0f);
    const auto out = run (p, 24000, 512, [ceiling] (int, int) { return 2.0f * ceiling; });
    EXPECT_NEAR (out[0].back(), ceiling, 1.0e-3f);
    EXPECT_NEAR (out[1].back(), ceiling, 1.0e-3f);
    EXPECT_NEAR (p.meters.limiterGainReductionDb.load(), 6.02f, 0.05f);
}

TEST (SignalChain, DeltaSkipsMakeupCharacterLimiterAndMixButKeepsTheDelay)
{
    ZorvaneProcessor neutral, delta;
    makeTransparent (neutral, 1);
    makeTransparent (delta, 1);
    setAllBands (delta, "gain", -6.0f);
    set (delta, "delta", 1.0f);
    set (delta, "zorvane", 100.0f);
    set (delta, "character", 1.0f);
    set (delta, "tp", 1.0f);
    set (delta, "ceiling", -12.0f);
    set (delta, "mix", 30.0f);
    neutral.prepareToPlay (48000.0, 512);
    delta.prepareToPlay (48000.0, 512);

    const auto a = run (neutral, 9600, 512, noise (0.8f));
    const auto b = run (delta, 9600, 512, noise (0.8f));
    const float share = 1.0f - std::pow (10.0f, -0.3f);
    for (size_t i = 0; i < a[0].size(); ++i)
        ASSERT_NEAR (b[0][i], share * a[0][i], 1.0e-5f) << i;
    EXPECT_GT (largestAbs (b[0]), 0.3f);          // well over the -12 dB ceiling: no limiting
}

TEST (SignalChain, MixZeroGivesTheDelayedInputGainedSignalWhateverTheOutputGain)
{
    ZorvaneProcessor p;
    makeTransparent (p, 2);
    setAllBands (p, "gain", 6.0f);
    set (p, "mix", 0.0f);
    set (p, "out", 6.0f);
    set (p, "in", -4.0f);
    set (p, "character", 2.0f);
    p.prepareToPlay (48000.0, 512);
    const int d = p.getLatencySamples();

    auto input = noise (0.5f);
    const auto out = run (p, 4096, 512, input);
    const float gain = std::pow (10.0f, -4.0f / 20.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = d; i < 4096; ++i)
            ASSERT_NEAR (out[(size_t) ch][(size_t) i], input (ch, i - d) * gain, 1.0e-6f) << i;
}

TEST (SignalChain, BypassGivesTheRawDelayedInputBitForBitAfterTheRamp)
{
    ZorvaneProcessor p;
    makeTransparent (p, 1);
    set (p, "in", 9.0f);
    set (p, "zorvane", 90.0f);
    set (p, "character", 2.0f);
    set (p, "tp", 1.0f);
    set (p, "dither", 1.0f);
    set (p, "gainmatch", 1.0f);
    p.prepareToPlay (48000.0, 512);
    const int d = p.getLatencySamples();

    auto input = noise (0.7f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 30; ++block)
    {
        if (block == 10)
            set (p, "bypass", 1.0f);

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 512; ++k)
                buffer.setSample (ch, k, input (ch, block * 512 + k));
        p.processBlock (buffer, midi);

        if (block < 14)   // the 30 ms ramp plus the delay must pass first
            continue;

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 512; ++k)
                ASSERT_EQ (buffer.getSample (ch, k), input (ch, block * 512 + k - d)) << block << " " << k;
    }
}

TEST (SignalChain, DitherAloneOnSilenceStaysWithinOneLeastSignificantBit)
{
    ZorvaneProcessor p;
    makeTransparent (p, 0);
    set (p, "dither", 1.0f);
    p.prepareToPlay (48000.0, 512);
    const auto out = run (p, 8192, 512, [] (int, int) { return 0.0f; });
    const float lsb = 1.0f / 8388608.0f;
    EXPECT_LE (largestAbs (out[0]), lsb);
    EXPECT_LE (largestAbs (out[1]), lsb);
    EXPECT_GT (largestAbs (out[0]), lsb * 0.5f);
}

TEST (SignalChain, GainMatchSettlesAgainstTheAddedLevel)
{
    struct Case { float inDb, bandGainDb, expectedDb; };
    const Case cases[] = { { 0.0f, 6.0f, -6.0f }, { 12.0f, 8.0f, -12.0f } };

    for (const auto& c : cases)
    {
        ZorvaneProcessor p;
        makeTransparent (p, 0);
        set (p, "in", c.inDb);
        setAllBands (p, "gain", c.bandGainDb);
        set (p, "gainmatch", 1.0f);
        p.prepareToPlay (48000.0, 512);

        const auto out = run (p, 48000 * 12, 512, noise (0.01f));
        EXPECT_NEAR (p.meters.gainMatchDb.load(), c.expectedDb, 0.3f) << c.inDb;
        EXPECT_NEAR (p.gainMatchSmoother.getCurrentValue(), std::pow (10.0f, c.expectedDb / 20.0f), 0.02f);
    }
}

TEST (SignalChain, DcBlockerActsOnlyWithTheAgresivoCharacter)
{
    for (int character : { 0, 1, 2 })
    {
        ZorvaneProcessor p;
        makeTransparent (p, 0);
        set (p, "character", (float) character);
        p.prepareToPlay (48000.0, 512);
        const auto out = run (p, 48000 * 2, 512, [] (int, int i)
        {
            return 0.2f + 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0);
        });

        double mean = 0.0;
        for (size_t i = out[0].size() - 4800; i < out[0].size(); ++i)
            mean += out[0][i];
        mean /= 4800.0;

        if (character == 2)
        {
            EXPECT_LT (std::abs (mean), 0.01) << character;
        }
        else
        {
            EXPECT_GT (mean, 0.15) << character;
        }
    }
}

TEST (SignalChain, MetersArePublishedOncePerSlice)
{
    ZorvaneProcessor p;
    makeTransparent (p, 0);
    set (p, "b1_thr", -40.0f);
    set (p, "b1_ratio", 4.0f);
    set (p, "b1_range", 24.0f);
    p.prepareToPlay (48000.0, 512);

    run (p, 24000, 512, sine (50.0, 48000.0, 0.5f));
    const float before = p.meters.bandGainReductionDb[0].load();
    ASSERT_GT (before, 5.0f);

    // Release 5 ms: one silent block lets the reduction go, then the meter only decays.
    set (p, "b1_rel", 5.0f);
    run (p, 4608, 512, [] (int, int) { return 0.0f; });
    const float drained = p.meters.bandGainReductionDb[0].load();
    ASSERT_FLOAT_EQ (p.bandStage.bandFollowers[0].gainReductionDb, 0.0f);
    ASSERT_GT (drained, 1.0f);

    // One 2048-sample host block is four slices of 512: four decays.
    juce::AudioBuffer<float> silence (2, 2048);
    silence.clear();
    juce::MidiBuffer midi;
    p.processBlock (silence, midi);
    EXPECT_NEAR (p.meters.bandGainReductionDb[0].load(), drained * std::pow (0.8f, 4.0f), 1.0e-3f);
}

TEST (SignalChain, HistoryTakesAnEntryEvery50MsAndTheScopeBlocksOf256)
{
    ZorvaneProcessor p;
    makeTransparent (p, 0);
    p.prepareToPlay (48000.0, 500);

    run (p, 7300, 500, sine (1000.0, 48000.0, 0.25f));
    EXPECT_EQ (p.history.writeCount.load(), 3);          // 7300 / 2400
    EXPECT_EQ (p.scopeFifo.getNumReady(), 7168);         // 28 whole blocks of 256
    EXPECT_NEAR (p.history.inputLevel[2].load(), 0.25f, 1.0e-3f);

    p.prepareToPlay (44100.0, 500);
    const int countBefore = p.history.writeCount.load();
    run (p, 2205 * 2, 500, sine (1000.0, 44100.0, 0.25f));
    // The pending count carries over; at least one more entry every 2205 samples.
    EXPECT_GE (p.history.writeCount.load() - countBefore, 1);
    EXPECT_LE (p.history.writeCount.load() - countBefore, 2);
}

TEST (SignalChain, MonoBufferShowsTheMetersTwoEqualChannels)
{
    ZorvaneProcessor p;
    makeTransparent (p, 0);
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (48000.0, 512);

    run (p, 48000, 512, sine (440.0, 48000.0, 0.5f), 1);
    EXPECT_NEAR (p.meters.correlation.load(), 1.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (p.meters.inputPeak[0].load(), p.meters.inputPeak[1].load());
    EXPECT_GT (p.meters.inputPeak[0].load(), 0.45f);
}

TEST (SignalChain, ResetRequestClearsTheTruePeakHold)
{
    ZorvaneProcessor p;
    makeTransparent (p, 0);
    p.prepareToPlay (48000.0, 512);
    run (p, 4800, 512, sine (1000.0, 48000.0, 0.9f));
    ASSERT_GT (p.meters.truePeakDb.load(), -1.5f);

    run (p, 9600, 512, sine (1000.0, 48000.0, 0.1f));   // the loud tail dies away
    p.resetPeaksRequested = true;
    run (p, 4800, 512, sine (1000.0, 48000.0, 0.1f));
    EXPECT_FALSE (p.resetPeaksRequested.load());
    EXPECT_NEAR (p.meters.truePeakDb.load(), -20.0f, 0.3f);
}
