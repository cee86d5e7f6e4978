#pragma once

// The benchmarks' drum loop: four channels (main L/R, sidechain L/R), deterministic.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
    // 120 BPM: a pitch-swept kick on every beat, a snare on beats 2 and 4,
    // closed hats on every eighth; the sidechain carries the kick alone.
    juce::AudioBuffer<float> makeDrums (double rate, double seconds)
    {
        const auto n = (int) std::lround (rate * seconds);
        juce::AudioBuffer<float> b (4, n);
        b.clear();
        juce::Random random (0xd805);
        const auto beat = (int) std::lround (rate * 0.5);
        const auto twoPi = juce::MathConstants<double>::twoPi;

        for (int start = 0; start < n; start += beat)
        {
            const auto beatIndex = start / beat;
            double phase = 0.0;
            for (int i = 0; i < (int) (rate * 0.35) && start + i < n; ++i)
            {
                const auto t = i / rate;
                const auto freq = 50.0 + 90.0 * std::exp (-t * 30.0);
                phase += twoPi * freq / rate;
                const auto s = (float) (0.9 * std::exp (-t * 9.0) * std::sin (phase));
                for (int c = 0; c < 4; ++c)
                    b.addSample (c, start + i, s);
            }

            if (beatIndex % 2 == 1)
                for (int i = 0; i < (int) (rate * 0.2) && start + i < n; ++i)
                {
                    const auto t = i / rate;
                    const auto env = std::exp (-t * 22.0);
                    const auto tone = 0.3 * std::sin (twoPi * 185.0 * t);
                    const auto noise = 0.5 * (2.0 * random.nextDouble() - 1.0);
                    b.addSample (0, start + i, (float) (env * (tone + noise)));
                    b.addSample (1, start + i, (float) (env * (tone + 0.9 * noise)));
                }

            for (int half = 0; half < 2; ++half)
            {
                const auto at = start + half * beat / 2;
                float previous = 0.0f;
                for (int i = 0; i < (int) (rate * 0.04) && at + i < n; ++i)
                {
                    const auto raw = (float) (2.0 * random.nextDouble() - 1.0);
                    const auto high = raw - previous; // crude high-pass
                    previous = raw;
                    const auto env = (float) (0.25 * std::exp (-(i / rate) * 120.0));
                    b.addSample (0, at + i, env * high);
                    b.addSample (1, at + i, 0.8f * env * high);
                }
            }
        }
        return b;
    }
}
