#pragma once

#include "processor/ZorvaneProcessor.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

// Shared helpers for tests that push audio through the processor.
namespace audiotest
{
    // Delay of the base-rate peak guard after the limiter: two moving averages of
    // 0.5 ms (at least 4 samples) and 32 samples of interpolation window.
    inline int expectedGuardDelay (double rate)
    {
        return 2 * std::max (4, (int) std::lround (rate * 0.0005)) + 30;
    }

    inline void set (ZorvaneProcessor& p, const juce::String& id, float value)
    {
        p.setPlainValueById (id, value);
    }

    // The limiter's test setting: "tp" on at a -1 dB ceiling, dither off, with the
    // oversampling choice, character, drive and input gain of the case.
    inline void setLimiterCase (ZorvaneProcessor& p, int osChoice, int character, float drive, float inDb)
    {
        set (p, "tp", 1.0f);
        set (p, "ceiling", -1.0f);
        set (p, "os", (float) osChoice);
        set (p, "character", (float) character);
        set (p, "zorvane", drive);
        set (p, "in", inDb);
        set (p, "dither", 0.0f);
    }

    inline void setAllBands (ZorvaneProcessor& p, const juce::String& word, float value)
    {
        for (int b = 0; b < zv::numBands; ++b)
            set (p, bandParamID (b, word), value);
    }

    // Every band neutral, "Limpio", limiter off, drive 50 %, mix 100 %, unity gains:
    // the chain is then the all-pass crossover and the oversampling filters.
    inline void makeTransparent (ZorvaneProcessor& p, int osChoice)
    {
        setAllBands (p, "ratio", 1.0f);
        setAllBands (p, "range", 0.0f);
        setAllBands (p, "gain", 0.0f);
        setAllBands (p, "mode", 0.0f);
        setAllBands (p, "solo", 0.0f);
        setAllBands (p, "mute", 0.0f);
        setAllBands (p, "sc", 0.0f);
        const std::pair<const char*, float> globals[] = {
            { "in", 0.0f }, { "out", 0.0f }, { "mix", 100.0f }, { "ceiling", -1.0f }, { "zorvane", 50.0f },
            { "x1", 120.0f }, { "x2", 900.0f }, { "x3", 5200.0f }, { "character", 0.0f }, { "stereo", 0.0f },
            { "os", (float) osChoice }, { "tp", 0.0f }, { "delta", 0.0f }, { "gainmatch", 0.0f },
            { "dither", 0.0f }, { "bypass", 0.0f },
        };
        for (auto& [id, v] : globals)
            set (p, id, v);
    }

    // Runs the signal (one generator per channel) through the processor in blocks.
    inline std::vector<std::vector<float>> run (ZorvaneProcessor& p, int numSamples, int blockSize,
                                                const std::function<float (int channel, int index)>& input,
                                                int numChannels = 2)
    {
        std::vector<std::vector<float>> out ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int n = juce::jmin (blockSize, numSamples - start);
            buffer.setSize (numChannels, n, false, false, true);
            for (int c = 0; c < numChannels; ++c)
                for (int k = 0; k < n; ++k)
                    buffer.setSample (c, k, input (c, start + k));

            p.processBlock (buffer, midi);

            for (int c = 0; c < numChannels; ++c)
                for (int k = 0; k < n; ++k)
                    out[(size_t) c][(size_t) (start + k)] = buffer.getSample (c, k);
        }
        return out;
    }

    // Magnitude of the DFT of x at a frequency, scaled so a unit impulse gives 1.
    inline double dftMagnitude (const std::vector<float>& x, double frequencyHz, double sampleRate, size_t begin = 0)
    {
        std::complex<double> sum;
        const double w = -2.0 * juce::MathConstants<double>::pi * frequencyHz / sampleRate;
        for (size_t i = begin; i < x.size(); ++i)
            sum += (double) x[i] * std::polar (1.0, w * (double) (i - begin));
        return std::abs (sum);
    }

    // Amplitude of a steady sine of that frequency in x[begin, end) (whole periods not needed
    // for long windows).
    inline double toneAmplitude (const std::vector<float>& x, double frequencyHz, double sampleRate,
                                 size_t begin, size_t end)
    {
        std::vector<float> part (x.begin() + (long) begin, x.begin() + (long) end);
        // Hann window: the sum of the window is N/2, so 2 * |X| / (N/2) is the amplitude.
        const auto n = part.size();
        for (size_t i = 0; i < n; ++i)
            part[i] *= (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) n));
        return 4.0 * dftMagnitude (part, frequencyHz, sampleRate) / (double) n;
    }

    inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

    inline std::function<float (int, int)> sine (double frequencyHz, double sampleRate, float amplitude)
    {
        return [=] (int, int i)
        {
            return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequencyHz * i / sampleRate);
        };
    }
}
