// Whole-chain renders of every factory preset at 1X, 2X and 4X, 44.1 and 96 kHz,
// with the sidechain off and on, plus a few settings the presets leave out
// (delta, gain match, a mono bus, the stereo modes, solo and mute), compared
// with renders stored in tests/data/render-reference.bin. The stored renders
// pin the output of the signal chain while its inner loops are reworked for
// speed: every sample must stay within 1e-6 of them, the published meters
// within 1e-6 relative (loudness: 1e-3 dB).
//
// Regenerate (only when the sound is meant to change) with
//   ZORVANE_WRITE_RENDER_REFERENCE=1 zorvane_tests --gtest_filter='RenderReference.*'

#include "AudioTestHelpers.h"
#include "processor/state/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace audiotest;

namespace
{
    constexpr int numSamples = 6144;
    constexpr int keepEvery = 16;  // stored output: every sixteenth sample of each channel
    constexpr int numKept = numSamples / keepEvery;
    constexpr int numMeterValues = 17;

    struct RenderCase
    {
        int preset = 0;
        int os = 0;
        double rate = 44100.0;
        bool sidechain = false;
        int variant = 0;  // 0: the preset as it is; others: see applyVariant
    };

    constexpr int numVariants = 8;

    void applyVariant (ZorvaneProcessor& p, int variant)
    {
        switch (variant)
        {
            case 1: set (p, "delta", 1.0f); break;
            case 2: set (p, "gainmatch", 1.0f); break;
            case 3: set (p, "stereo", 1.0f); break;
            case 4: set (p, "stereo", 2.0f); set (p, "character", 2.0f); break;
            case 5: set (p, bandParamID (1, "solo"), 1.0f); set (p, bandParamID (2, "solo"), 1.0f);
                    set (p, bandParamID (2, "mute"), 1.0f); break;
            case 6: set (p, "tp", 0.0f); set (p, "mix", 60.0f); set (p, "zorvane", 90.0f); break;
            case 7: break;  // mono main bus
            default: break;
        }
    }

    // Noise and tones under a slow swell that takes the peaks from about -30 dBFS
    // to above full scale, so every gain computer and the limiter get to work.
    juce::AudioBuffer<float> makeInput (double rate)
    {
        juce::AudioBuffer<float> b (4, numSamples);
        juce::Random random (0x2e7d);
        const double twoPi = juce::MathConstants<double>::twoPi;
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / rate;
            const double swell = 0.03 + 1.3 * std::pow (std::sin (juce::MathConstants<double>::pi * i / numSamples), 2.0);
            const double n0 = 2.0 * random.nextDouble() - 1.0, n1 = 2.0 * random.nextDouble() - 1.0;
            const double tone = 0.5 * std::sin (twoPi * 80.0 * t) + 0.3 * std::sin (twoPi * 1800.0 * t);
            b.setSample (0, i, (float) (swell * (0.4 * n0 + tone)));
            b.setSample (1, i, (float) (swell * (0.3 * n1 + 0.8 * tone + 0.1 * n0)));
            const double burst = (i / 700) % 2 == 0 ? 0.9 : 0.02;
            b.setSample (2, i, (float) (burst * (std::sin (twoPi * 300.0 * t) + 0.3 * n1)));
            b.setSample (3, i, (float) (burst * (std::sin (twoPi * 6000.0 * t) + 0.3 * n0)));
        }
        return b;
    }

    // Output samples (channel 0 then 1, every keepEvery-th) followed by the meters.
    std::vector<float> render (const RenderCase& c)
    {
        ZorvaneProcessor p;
        const bool mono = c.variant == 7;
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (0) = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        layout.outputBuses.getReference (0) = layout.inputBuses.getReference (0);
        layout.inputBuses.getReference (1) = c.sidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        EXPECT_TRUE (p.setBusesLayout (layout));

        p.presetManager->applyPreset (c.preset);
        set (p, "os", (float) c.os);
        set (p, "dither", 0.0f);
        applyVariant (p, c.variant);
        p.prepareToPlay (c.rate, 512);

        const auto input = makeInput (c.rate);
        const int mainChannels = mono ? 1 : 2;
        const int channels = mainChannels + (c.sidechain ? 2 : 0);
        std::vector<float> out[2] = { std::vector<float> (numSamples), std::vector<float> (numSamples) };

        // Host blocks of changing size, one of them longer than the prepared size.
        const int blockSizes[] = { 512, 256, 100, 64, 700, 37, 512, 1 };
        juce::AudioBuffer<float> buffer (channels, 1024);
        juce::MidiBuffer midi;
        for (int start = 0, which = 0; start < numSamples; ++which)
        {
            const int n = juce::jmin (blockSizes[which % 8], numSamples - start);
            buffer.setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, input, ch < mainChannels ? ch : 2 + ch - mainChannels, start, n);
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < n; ++k)
                    out[ch][(size_t) (start + k)] = buffer.getSample (juce::jmin (ch, mainChannels - 1), k);
            start += n;
        }

        std::vector<float> kept;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numKept; ++i)
                kept.push_back (out[ch][(size_t) (i * keepEvery + keepEvery - 1)]);

        const auto& m = p.meters;
        for (int b = 0; b < 4; ++b)
        {
            kept.push_back (m.bandGainReductionDb[b].load());
            kept.push_back (m.bandLevelDb[b].load());
        }
        for (auto* v : { &m.inputPeak[0], &m.inputPeak[1], &m.limiterGainReductionDb, &m.shortTermLufs,
                         &m.integratedLufs, &m.truePeakDb, &m.plrDb, &m.correlation, &m.gainMatchDb })
            kept.push_back (v->load());
        return kept;
    }

    std::vector<RenderCase> allCases()
    {
        std::vector<RenderCase> cases;
        const int numPresets = (int) buildFactoryPresets().size();
        for (int preset = 0; preset < numPresets; ++preset)
            for (int os = 0; os < 3; ++os)
                for (double rate : { 44100.0, 96000.0 })
                    for (bool sc : { false, true })
                        cases.push_back ({ preset, os, rate, sc, 0 });

        for (int variant = 1; variant < numVariants; ++variant)
            for (int os = 0; os < 3; ++os)
                cases.push_back ({ variant % 2 == 0 ? 12 : 3, os, 96000.0, variant % 3 == 0, variant });
        return cases;
    }

    std::string describe (const RenderCase& c)
    {
        return "preset " + std::to_string (c.preset) + ", " + std::to_string (1 << c.os) + "X, "
               + std::to_string ((int) c.rate) + " Hz, sidechain " + (c.sidechain ? "on" : "off")
               + ", variant " + std::to_string (c.variant);
    }

    const juce::File referenceFile { juce::String (ZORVANE_TEST_DATA_DIR) + "/render-reference.bin" };
}

TEST (RenderReference, EveryPresetAndModeMatchesTheStoredRenders)
{
    const auto cases = allCases();
    const size_t perCase = 2 * numKept + numMeterValues;

    if (std::getenv ("ZORVANE_WRITE_RENDER_REFERENCE") != nullptr)
    {
        juce::MemoryOutputStream stream;
        for (const auto& c : cases)
        {
            const auto v = render (c);
            ASSERT_EQ (v.size(), perCase);
            stream.write (v.data(), v.size() * sizeof (float));
        }
        ASSERT_TRUE (referenceFile.replaceWithData (stream.getData(), stream.getDataSize()));
        GTEST_SKIP() << "wrote " << referenceFile.getFullPathName();
    }

    juce::MemoryBlock stored;
    ASSERT_TRUE (referenceFile.loadFileAsData (stored));
    ASSERT_EQ (stored.getSize(), cases.size() * perCase * sizeof (float));
    const auto* reference = static_cast<const float*> (stored.getData());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto v = render (cases[i]);
        ASSERT_EQ (v.size(), perCase);
        const float* r = reference + i * perCase;

        float worst = 0.0f;
        size_t worstAt = 0;
        for (size_t k = 0; k < 2 * numKept; ++k)
            if (const auto e = std::abs (v[k] - r[k]); ! (e <= worst))
            {
                worst = e;
                worstAt = k;
            }
        EXPECT_LE (worst, 1.0e-6f) << describe (cases[i]) << ": output sample " << worstAt;

        // The loudness readings (short-term and integrated, in LUFS) run the output
        // through the float K-weighting filters, whose low-frequency poles magnify
        // last-bit differences of the input some hundredfold (near 1e-4 dB); they get 1e-3 dB.
        for (size_t k = 2 * numKept; k < perCase; ++k)
        {
            const auto meter = k - 2 * numKept;
            const bool loudness = meter == 11 || meter == 12;
            EXPECT_NEAR (v[k], r[k], loudness ? 1.0e-3f : 1.0e-6f * juce::jmax (1.0f, std::abs (r[k])))
                << describe (cases[i]) << ": meter value " << meter;
        }
    }
}
