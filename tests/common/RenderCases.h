#pragma once

// The whole-chain renders that tests/data/render-reference.bin stores: their
// input signal, the host block pattern they are cut into and the order of the
// cases in the file. Shared by the in-process reference test and the render
// through a built plug-in bundle.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <string>
#include <vector>

namespace zvrender
{
    constexpr int numSamples = 6144;
    constexpr int keepEvery = 16;  // stored output: every sixteenth sample of each channel
    constexpr int numKept = numSamples / keepEvery;
    constexpr int numMeterValues = 17;
    constexpr int valuesPerCase = 2 * numKept + numMeterValues;

    struct RenderCase
    {
        int preset = 0;
        int os = 0;
        double rate = 44100.0;
        bool sidechain = false;
        int variant = 0;  // 0: the preset as it is; others: settings the presets leave out
    };

    constexpr int numVariants = 8;
    constexpr int monoVariant = 7;

    // Host blocks of changing size, one of them longer than the prepared size of 512.
    constexpr int blockSizes[] = { 512, 256, 100, 64, 700, 37, 512, 1 };

    // Noise and tones under a slow swell that takes the peaks from about -30 dBFS
    // to above full scale, so every gain computer and the limiter get to work.
    // Channels 0 and 1 are the main input, 2 and 3 the sidechain.
    inline juce::AudioBuffer<float> makeInput (double rate)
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

    // Runs the input through a processor (or a hosted plug-in) in the block
    // pattern and returns the kept output samples, channel 0 then 1.
    template <typename Processor>
    std::vector<float> renderKept (Processor& p, const juce::AudioBuffer<float>& input, int mainChannels, bool sidechain)
    {
        const int channels = mainChannels + (sidechain ? 2 : 0);
        std::vector<float> out[2] = { std::vector<float> (numSamples), std::vector<float> (numSamples) };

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
        return kept;
    }

    // Every case in the order of the stored file.
    inline std::vector<RenderCase> allCases (int numPresets)
    {
        std::vector<RenderCase> cases;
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

    inline std::string describe (const RenderCase& c)
    {
        return "preset " + std::to_string (c.preset) + ", " + std::to_string (1 << c.os) + "X, "
               + std::to_string ((int) c.rate) + " Hz, sidechain " + (c.sidechain ? "on" : "off")
               + ", variant " + std::to_string (c.variant);
    }
}
