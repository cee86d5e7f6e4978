#pragma once

// Test-side measures and signals for the output's true peak and loudness: a
// true-peak meter written for the tests after BS.1770-4 Annex 2 (oversampling by
// an interpolating low-pass to at least 192 kHz, here 384 kHz, in double
// precision; a Kaiser-windowed sinc of 24 taps per point, within about 0.1 dB up
// to 0.4 of the rate and rolling off above, as such meters do), independent of the
// plug-in's own meter code, and the test materials the limiter is held to.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace truepeaktest
{
    constexpr double pi = 3.14159265358979323846;

    // The modified Bessel function of the first kind, order 0, by its series: the
    // Kaiser window of the reference meters.
    inline double besselI0 (double v)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 60; ++k)
        {
            term *= (v / (2.0 * k)) * (v / (2.0 * k));
            sum += term;
        }
        return sum;
    }

    // True peak (linear) of one channel: the largest magnitude of the waveform
    // reconstructed at factor points per sample (an even factor, factor x rate
    // >= 384 kHz),
    // each point from 24 samples around it. The signal is taken as silent
    // before its start; its end is cut off, so the points whose samples reach
    // past it are left out (and with interiorOnly those that reach before the
    // start too).
    // gridRate other than 384 kHz: the points of a coarser meter (factor =
    // ceil (gridRate / rate)), to compare readings on the same grid.
    inline double truePeak (const std::vector<float>& x, double rate, bool interiorOnly = false, double gridRate = 384000.0)
    {
        const int factor = gridRate == 384000.0 ? 2 * std::max (1, (int) std::ceil (192000.0 / rate))
                                                : std::max (2, (int) std::ceil (gridRate / rate - 1.0e-9));
        constexpr int half = 12;
        constexpr double beta = 5.0;

        std::vector<std::vector<double>> phases ((size_t) factor, std::vector<double> (2 * half));
        for (int p = 1; p < factor; ++p)
            for (int i = 0; i < 2 * half; ++i)
            {
                const double t = (half - 1) + (double) p / factor - i;   // distance from the point
                const double w = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - (t / half) * (t / half)))) / besselI0 (beta);
                phases[(size_t) p][(size_t) i] = std::sin (pi * t) / (pi * t) * w;
            }

        for (int p = 1; p < factor; ++p)   // unit gain at DC
        {
            double sum = 0.0;
            for (double c : phases[(size_t) p])
                sum += c;
            for (double& c : phases[(size_t) p])
                c /= sum;
        }

        double peak = 0.0;
        const int n = (int) x.size();
        for (int m = 0; m < n; ++m)
        {
            peak = std::max (peak, std::abs ((double) x[(size_t) m]));
            if (m + half >= n || (interiorOnly && m - half < 0))
                continue;
            for (int p = 1; p < factor; ++p)
            {
                double sum = 0.0;
                for (int i = 0; i < 2 * half; ++i)
                {
                    const int at = m - (half - 1) + i;
                    if (at >= 0 && at < n)
                        sum += phases[(size_t) p][(size_t) i] * (double) x[(size_t) at];
                }
                peak = std::max (peak, std::abs (sum));
            }
        }
        return peak;
    }

    inline double peakDb (double v) { return 20.0 * std::log10 (v + 1.0e-12); }

    inline float samplePeak (const std::vector<float>& x)
    {
        float peak = 0.0f;
        for (float v : x)
            peak = std::max (peak, std::abs (v));
        return peak;
    }

    // Stereo material, channels 0 and 1.
    using Material = std::vector<std::vector<float>>;

    // 120 BPM: pitch-swept kick, snare, closed hats, a bass line and sustained
    // chords, scaled to a peak of -3 dBFS.
    inline Material makeMusic (double rate, double seconds)
    {
        const int n = (int) std::lround (rate * seconds);
        Material m (2, std::vector<float> ((size_t) n));
        juce::Random random (0x6d75);
        const int beat = (int) std::lround (rate * 0.5);
        const double chord[3] = { 220.0, 277.18, 329.63 };
        const double bassNotes[4] = { 55.0, 55.0, 73.42, 65.41 };
        double hatState = 0.0, kickPhase = 0.0;

        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            const int inBeat = i % beat;
            const double tb = inBeat / rate;
            const int beatIndex = i / beat;

            if (inBeat == 0)
                kickPhase = 0.0;
            kickPhase += 2.0 * pi * (45.0 + 110.0 * std::exp (-tb * 35.0)) / rate;
            const double kick = 0.9 * std::exp (-tb * 8.0) * std::sin (kickPhase);

            const double noise = 2.0 * random.nextDouble() - 1.0;
            const double snare = (beatIndex % 2 == 1) ? std::exp (-tb * 18.0) * (0.5 * noise + 0.3 * std::sin (2.0 * pi * 190.0 * tb)) : 0.0;

            const double high = noise - hatState;   // crude high-pass
            hatState = noise;
            const double hats = 0.25 * std::exp (-std::fmod (t, 0.25) * 90.0) * high;

            const double f = bassNotes[(beatIndex / 2) % 4];
            double bass = 0.0;
            for (int h = 1; h <= 6; ++h)
                bass += std::sin (2.0 * pi * f * h * t) / h;
            bass *= 0.25;

            double pad = 0.0;
            for (double c : chord)
                pad += std::sin (2.0 * pi * c * t) + 0.3 * std::sin (2.0 * pi * 2.0 * c * t + 0.4);
            pad *= 0.06;

            m[0][(size_t) i] = (float) (kick + snare + 0.8 * hats + bass + pad);
            m[1][(size_t) i] = (float) (kick + 0.9 * snare + hats + 0.9 * bass + 0.8 * pad);
        }

        const float peak = std::max (samplePeak (m[0]), samplePeak (m[1]));
        const float scale = (float) std::pow (10.0, -3.0 / 20.0) / peak;
        for (auto& channel : m)
            for (auto& v : channel)
                v *= scale;
        return m;
    }

    // Full-scale single-sample clicks of both signs, single and in pairs.
    inline Material makeClicks (double rate, double seconds)
    {
        const int n = (int) std::lround (rate * seconds);
        Material m (2, std::vector<float> ((size_t) n, 0.0f));
        const int every = (int) std::lround (rate * 0.05);
        for (int i = every / 2, k = 0; i + 1 < n; i += every, ++k)
        {
            const float sign = k % 2 == 0 ? 1.0f : -1.0f;
            m[0][(size_t) i] = sign;
            m[1][(size_t) i] = -sign;
            if (k % 3 == 0)
            {
                m[0][(size_t) i + 1] = -sign;   // a doublet: its reconstruction rings far over full scale
                m[1][(size_t) i + 1] = sign;
            }
        }
        return m;
    }

    // Noise driven 12 dB into a hard clip, in 60 ms full-scale bursts every 250 ms
    // over a bed 20 dB lower.
    inline Material makeClippedBursts (double rate, double seconds)
    {
        const int n = (int) std::lround (rate * seconds);
        Material m (2, std::vector<float> ((size_t) n));
        juce::Random random (0x6275);
        for (int i = 0; i < n; ++i)
        {
            const bool burst = std::fmod (i / rate, 0.25) < 0.06;
            for (int c = 0; c < 2; ++c)
            {
                const double v = 4.0 * (2.0 * random.nextDouble() - 1.0);
                m[(size_t) c][(size_t) i] = (float) (burst ? juce::jlimit (-1.0, 1.0, v) : 0.025 * v);
            }
        }
        return m;
    }

    // Logarithmic sweep from 20 Hz to 20 kHz at full scale.
    inline Material makeSweep (double rate, double seconds)
    {
        const int n = (int) std::lround (rate * seconds);
        Material m (2, std::vector<float> ((size_t) n));
        const double k = std::log (20000.0 / 20.0);
        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            const double phase = 2.0 * pi * 20.0 * seconds / k * (std::exp (k * t / seconds) - 1.0);
            m[0][(size_t) i] = m[1][(size_t) i] = (float) std::sin (phase);
        }
        return m;
    }

    // Full-scale sine at 0.45 of the rate, the right channel a quarter period later.
    inline Material makeHighSine (double rate, double seconds)
    {
        const int n = (int) std::lround (rate * seconds);
        Material m (2, std::vector<float> ((size_t) n));
        for (int i = 0; i < n; ++i)
        {
            const double w = 2.0 * pi * 0.45 * i;
            m[0][(size_t) i] = (float) std::sin (w + 0.3);
            m[1][(size_t) i] = (float) std::sin (w + 0.3 + pi / 2.0);
        }
        return m;
    }
}
