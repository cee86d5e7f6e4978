#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace
{
    constexpr double rate = 48000.0;

    // A busy stereo signal that makes every stage work.
    float busy (int ch, int i)
    {
        const double t = i / rate;
        return (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * (ch == 0 ? 97.0 : 131.0) * t)
                        + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 2750.0 * t)
                        + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 11000.0 * t + ch));
    }

    // Compressing bands, drive and limiting on: differences in framing show up.
    void makeBusy (ZorvaneProcessor& p, int osChoice)
    {
        makeTransparent (p, osChoice);
        setAllBands (p, "thr", -30.0f);
        setAllBands (p, "ratio", 4.0f);
        setAllBands (p, "range", 12.0f);
        set (p, "b3_mode", 1.0f);
        set (p, "b4_mode", 2.0f);
        set (p, "zorvane", 80.0f);
        set (p, "character", 1.0f);
        set (p, "tp", 1.0f);
        set (p, "in", 3.0f);
    }

    std::vector<std::vector<float>> runSizes (ZorvaneProcessor& p, const std::vector<int>& sizes, int numChannels = 2)
    {
        std::vector<std::vector<float>> out ((size_t) numChannels);
        juce::MidiBuffer midi;
        int pos = 0;
        for (int n : sizes)
        {
            juce::AudioBuffer<float> buffer (numChannels, n);
            for (int c = 0; c < numChannels; ++c)
                for (int k = 0; k < n; ++k)
                    buffer.setSample (c, k, busy (c, pos + k));
            p.processBlock (buffer, midi);
            for (int c = 0; c < numChannels; ++c)
                out[(size_t) c].insert (out[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + n);
            pos += n;
        }
        return out;
    }
}

TEST (BlockFrame, LongBlocksAreProcessedAsSlicesOfThePreparedSize)
{
    struct Case { std::vector<int> host, slices; };
    const Case cases[] = {
        { { 700, 700 }, { 512, 188, 512, 188 } },
        { { 2048 }, { 512, 512, 512, 512 } },
    };

    for (const auto& c : cases)
    {
        ZorvaneProcessor sliced, direct;
        makeBusy (sliced, 1);
        makeBusy (direct, 1);
        sliced.prepareToPlay (rate, 512);
        direct.prepareToPlay (rate, 512);
        EXPECT_EQ (runSizes (sliced, c.host), runSizes (direct, c.slices));
    }
}

TEST (BlockFrame, EmptyBlocksAreLeftAlone)
{
    ZorvaneProcessor p;
    makeBusy (p, 0);
    p.prepareToPlay (rate, 512);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> none (2, 0);
    p.processBlock (none, midi);
    juce::AudioBuffer<float> noChannels (0, 64);
    p.processBlock (noChannels, midi);
    EXPECT_EQ (p.bandStage.bandFollowers[0].envelopeDb, -120.0f);
}

TEST (BlockFrame, MonoBusIsProcessedAsTwoEqualChannelsAndOnlyChannelZeroIsWritten)
{
    ZorvaneProcessor mono, stereo;
    makeBusy (mono, 2);
    makeBusy (stereo, 2);
    set (mono, "stereo", 1.0f);
    set (stereo, "stereo", 1.0f);

    // Mono main bus with a mono sidechain behind it: the sidechain channel must survive.
    auto layout = mono.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (mono.setBusesLayout (layout));
    mono.prepareToPlay (rate, 256);
    stereo.prepareToPlay (rate, 256);

    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> m (2, 256), s (2, 256);
        for (int k = 0; k < 256; ++k)
        {
            const float v = busy (0, block * 256 + k);
            m.setSample (0, k, v);
            m.setSample (1, k, 0.001f * (float) k);   // sidechain, quiet
            s.setSample (0, k, v);
            s.setSample (1, k, v);
        }
        mono.processBlock (m, midi);
        stereo.processBlock (s, midi);

        for (int k = 0; k < 256; ++k)
        {
            ASSERT_EQ (m.getSample (0, k), s.getSample (0, k)) << block << " " << k;
            ASSERT_EQ (m.getSample (1, k), 0.001f * (float) k);
        }
    }
    EXPECT_TRUE (mono.sidechainActive.load());
}

TEST (BlockFrame, PreparingAgainAtAnotherRateMatchesAFreshProcessor)
{
    ZorvaneProcessor moved, fresh;
    makeBusy (moved, 1);
    makeBusy (fresh, 1);

    moved.prepareToPlay (44100.0, 300);
    runSizes (moved, { 300, 300, 300, 300, 300 });
    EXPECT_EQ (moved.lookaheadSamples, 66);

    moved.prepareToPlay (96000.0, 512);
    fresh.prepareToPlay (96000.0, 512);
    EXPECT_EQ (moved.getLatencySamples(), fresh.getLatencySamples());
    EXPECT_EQ (moved.lookaheadSamples, 144);
    EXPECT_EQ (moved.currentSampleRate, 96000.0);

    EXPECT_EQ (runSizes (moved, { 512, 512, 512, 512 }), runSizes (fresh, { 512, 512, 512, 512 }));
    const double attackMs = moved.parameters.getRawParameterValue ("b1_atk")->load();   // factory preset 0: 12 ms
    EXPECT_FLOAT_EQ (moved.bandStage.bandFollowers[0].attackCoef, std::exp (-1.0f / (float) (attackMs * 96.0)));
}

TEST (BlockFrame, OversamplingChangeBetweenBlocksUpdatesTheLatency)
{
    ZorvaneProcessor p;
    makeBusy (p, 0);
    p.prepareToPlay (rate, 512);
    const int base = 72 + expectedGuardDelay (rate);
    EXPECT_EQ (p.getLatencySamples(), base);

    runSizes (p, { 512 });
    set (p, "os", 1.0f);
    runSizes (p, { 512 });
    const int latency2x = (int) std::round (p.oversampling2x->getLatencyInSamples());
    EXPECT_EQ (p.getLatencySamples(), base + latency2x);
    EXPECT_EQ (p.dryDelaySamples, base + latency2x);

    set (p, "os", 2.0f);
    runSizes (p, { 512 });
    EXPECT_EQ (p.getLatencySamples(), base + (int) std::round (p.oversampling4x->getLatencyInSamples()));
    EXPECT_GT (p.getLatencySamples(), base + latency2x);
}
