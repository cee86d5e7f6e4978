#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

using namespace audiotest;

// Meters, history and scope feed as the editor sees them, through the processor.
namespace
{
    constexpr double rate = 48000.0;
    constexpr double twoPi = 6.283185307179586;

    using Signal = std::function<float (int channel, int index)>;

    // Magnitude of the K-weighting pair at a frequency, from the framework's filters.
    double kWeightingGain (double frequencyHz, double sampleRate)
    {
        using Coefficients = juce::dsp::IIR::Coefficients<float>;
        const auto hp = Coefficients::makeHighPass (sampleRate, 38.0f, 0.5f);
        const auto shelf = Coefficients::makeHighShelf (sampleRate, 1500.0f, 0.707f, std::pow (10.0f, 0.2f));
        return hp->getMagnitudeForFrequency (frequencyHz, sampleRate)
               * shelf->getMagnitudeForFrequency (frequencyHz, sampleRate);
    }

    // Loudness of a steady sine with amplitude A in both channels.
    double sineLufs (double frequencyHz, double amplitude)
    {
        const auto g = amplitude * kWeightingGain (frequencyHz, rate);
        return 10.0 * std::log10 (g * g) - 0.691;
    }

    Signal stereoSine (double frequencyHz, float amplitudeL, float amplitudeR)
    {
        return [=] (int ch, int i)
        {
            return (ch == 0 ? amplitudeL : amplitudeR) * (float) std::sin (twoPi * frequencyHz * i / rate);
        };
    }

    // A 1 kHz sine in both channels whose amplitude moves linearly between
    // breakpoints (seconds, amplitude) of the stream. Abrupt starts and level
    // steps ring through the all-pass crossover and overshoot, which a peak
    // hold would keep; gentle ramps do not.
    Signal rampedSine (std::vector<std::pair<double, float>> breakpoints)
    {
        return [breakpoints] (int, int i)
        {
            const double t = i / rate;
            float amplitude = breakpoints.back().second;

            for (size_t b = 1; b < breakpoints.size(); ++b)
            {
                const auto [t0, a0] = breakpoints[b - 1];
                const auto [t1, a1] = breakpoints[b];

                if (t < t1)
                {
                    amplitude = a0 + (a1 - a0) * (float) ((t - t0) / (t1 - t0));
                    break;
                }
            }

            return amplitude * (float) std::sin (twoPi * 1000.0 * i / rate);
        };
    }

    // A transparent chain at 1X, prepared at 48 kHz with 512-sample blocks; the
    // signal runs on from call to call.
    struct MeteredProcessor
    {
        MeteredProcessor()
        {
            makeTransparent (p, 0);
            p.prepareToPlay (rate, 512);
        }

        std::vector<std::vector<float>> play (double seconds, const Signal& signal, int blockSize = 512)
        {
            const int n = (int) std::lround (seconds * rate);
            const int start = position;
            position += n;
            return run (p, n, blockSize, [&] (int ch, int i) { return signal (ch, start + i); });
        }

        float truePeakDb() const { return p.meters.truePeakDb.load(); }
        float shortTerm() const { return p.meters.shortTermLufs.load(); }
        float integrated() const { return p.meters.integratedLufs.load(); }

        ZorvaneProcessor p;
        int position = 0;
    };

    float silence (int, int) { return 0.0f; }
}

TEST (MeterProcessor, LoudnessOfASteadyStereoSineFollowsTheKWeightedFormula)
{
    for (const double frequencyHz : { 1000.0, 10000.0 })
    {
        SCOPED_TRACE (frequencyHz);
        MeteredProcessor m;
        const auto expected = sineLufs (frequencyHz, 0.5);

        // Half of the 3 s window holds the sine, half the silence before it.
        m.play (1.5, stereoSine (frequencyHz, 0.5f, 0.5f));
        EXPECT_NEAR (m.shortTerm(), expected - 3.0103, 0.1);

        m.play (13.5, stereoSine (frequencyHz, 0.5f, 0.5f));
        EXPECT_NEAR (m.shortTerm(), expected, 0.05);
        EXPECT_NEAR (m.integrated(), expected, 0.05);
    }
}

TEST (MeterProcessor, IntegratedLoudnessIgnoresBlocksBelowTheGateAndWhileBypassed)
{
    MeteredProcessor m;
    const auto quiet = sineLufs (1000.0, 1.0e-4);
    const auto loud = sineLufs (1000.0, 0.25);

    m.play (10.0, stereoSine (1000.0, 1.0e-4f, 1.0e-4f));
    EXPECT_NEAR (m.shortTerm(), quiet, 0.05);
    EXPECT_EQ (m.integrated(), -70.0f);

    m.play (10.0, stereoSine (1000.0, 0.25f, 0.25f));
    EXPECT_NEAR (m.integrated(), loud, 0.05);

    // Bypassed, 6 dB louder: the short-term value follows, the integrated one stands still.
    const auto beforeBypass = m.integrated();
    set (m.p, "bypass", 1.0f);
    m.play (10.0, stereoSine (1000.0, 0.5f, 0.5f));
    EXPECT_NEAR (m.shortTerm(), loud + 6.02, 0.05);
    EXPECT_EQ (m.integrated(), beforeBypass);

    set (m.p, "bypass", 0.0f);
    m.play (10.0, stereoSine (1000.0, 0.5f, 0.5f));
    EXPECT_NEAR (m.integrated(), loud + 10.0 * std::log10 (2.5), 0.05);
}

TEST (MeterProcessor, TruePeakHoldIsScaledByTheOutputGain)
{
    // The chain adds 6 dB ("in") and "out" takes 6 dB away again: the true peak
    // is the limiter output 0.5 scaled by "out", i.e. the final output level.
    MeteredProcessor m;
    set (m.p, "in", 6.0f);
    set (m.p, "out", -6.0f);
    m.p.prepareToPlay (rate, 512);

    const auto signal = rampedSine ({ { 0.0, 0.0f }, { 0.1, 0.25f }, { 2.0, 0.25f }, { 2.1, 0.025f } });
    const auto out = m.play (2.0, signal);
    EXPECT_NEAR (m.truePeakDb(), toDb (0.25 * std::pow (10.0, 0.3) * std::pow (10.0, -0.3)), 0.05);
    EXPECT_NEAR (toneAmplitude (out[0], 1000.0, rate, 48000, 96000), 0.25, 0.005);

    // The hold does not fall when the signal does.
    m.play (1.0, signal);
    EXPECT_NEAR (m.truePeakDb(), toDb (0.25), 0.05);
}

TEST (MeterProcessor, PeakToLoudnessRatioOfASineIsItsCrestFactorOverTheChannelsSummedPower)
{
    // Loudness adds the powers of both channels: a sine in one channel reads its
    // crest factor, the same sine in both reads 3 dB louder at the same peak.
    const struct { float right; double plr; } cases[] = { { 0.0f, 3.0103 }, { 0.5f, 0.0 } };
    for (const auto& c : cases)
    {
        MeteredProcessor m;
        m.play (10.0, stereoSine (1000.0, 0.5f, c.right));
        EXPECT_NEAR (m.p.meters.plrDb.load(), c.plr, 0.05) << c.right;
    }
}

TEST (MeterProcessor, CorrelationOfIdenticalInvertedAndOneSilentChannel)
{
    struct Case { const char* name; float amplitudeR; float expected; };
    const Case cases[] = { { "identical", 0.5f, 1.0f }, { "inverted", -0.5f, -1.0f }, { "right silent", 0.0f, 1.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeteredProcessor m;
        m.play (3.0, stereoSine (1000.0, 0.5f, c.amplitudeR));
        EXPECT_NEAR (m.p.meters.correlation.load(), c.expected, 1.0e-3);
    }
}

TEST (MeterProcessor, BandReductionFallsByPointEightAndInputPeakByPointEightFivePerBlock)
{
    MeteredProcessor m;
    setAllBands (m.p, "thr", -40.0f);
    setAllBands (m.p, "ratio", 4.0f);
    setAllBands (m.p, "range", 24.0f);
    setAllBands (m.p, "atk", 0.1f);
    m.play (1.0, stereoSine (1000.0, 0.5f, 0.5f));

    float before[4];
    for (int b = 0; b < 4; ++b)
        before[b] = m.p.meters.bandGainReductionDb[b].load();

    // The 1 kHz band compresses; raising every threshold to 0 dB stops all
    // reduction from the next block on.
    ASSERT_GT (*std::max_element (before, before + 4), 5.0f);
    setAllBands (m.p, "thr", 0.0f);

    for (int block = 1; block <= 3; ++block)
    {
        m.play (512.0 / rate, stereoSine (1000.0, 0.5f, 0.5f));

        for (int b = 0; b < 4; ++b)
        {
            before[b] *= 0.8f;
            EXPECT_FLOAT_EQ (m.p.meters.bandGainReductionDb[b].load(), before[b]) << "band " << b << " block " << block;
        }
    }

    // Input peaks are taken before the input gain and fall by 0.85 per block.
    set (m.p, "in", 12.0f);
    m.play (2.0, silence);
    const int blockStart = m.position;
    m.play (512.0 / rate, [blockStart] (int ch, int i) { return i == blockStart ? (ch == 0 ? 0.5f : -0.25f) : 0.0f; });
    EXPECT_FLOAT_EQ (m.p.meters.inputPeak[0].load(), 0.5f);
    EXPECT_FLOAT_EQ (m.p.meters.inputPeak[1].load(), 0.25f);

    m.play (2 * 512.0 / rate, silence);
    EXPECT_FLOAT_EQ (m.p.meters.inputPeak[0].load(), 0.5f * 0.85f * 0.85f);
    EXPECT_FLOAT_EQ (m.p.meters.inputPeak[1].load(), 0.25f * 0.85f * 0.85f);
}

TEST (MeterProcessor, HistoryTakesAnEntryEveryFiftyMilliseconds)
{
    struct Case { double sampleRate; int samplesPerEntry; };

    for (const auto c : { Case { 48000.0, 2400 }, Case { 44100.0, 2205 } })
    {
        SCOPED_TRACE (c.sampleRate);
        ZorvaneProcessor p;
        makeTransparent (p, 0);
        p.prepareToPlay (c.sampleRate, 512);

        run (p, c.samplesPerEntry * 5 - 1, 512, silence);
        EXPECT_EQ (p.history.writeCount.load(), 4);
        run (p, 1, 512, silence);
        EXPECT_EQ (p.history.writeCount.load(), 5);
    }
}

TEST (MeterProcessor, HistoryEntriesHoldTheInputGainedLevelAndTheLargestBandReduction)
{
    MeteredProcessor m;
    set (m.p, "in", 6.0f);
    setAllBands (m.p, "thr", -40.0f);
    setAllBands (m.p, "ratio", 4.0f);
    setAllBands (m.p, "range", 24.0f);
    m.p.prepareToPlay (rate, 512);

    // 170 entries of a steady 1 kHz sine: the ring has wrapped.
    m.play (170 * 0.05, stereoSine (1000.0, 0.25f, 0.25f));
    ASSERT_EQ (m.p.history.writeCount.load(), 170);

    const int newest = (170 - 1) % 160;
    EXPECT_NEAR (m.p.history.inputLevel[newest].load(), 0.25 * std::pow (10.0, 0.3), 0.002);

    float meterReduction = 0.0f;
    for (int b = 0; b < 4; ++b)
        meterReduction = std::max (meterReduction, m.p.meters.bandGainReductionDb[b].load());

    ASSERT_GT (meterReduction, 5.0f);
    EXPECT_NEAR (m.p.history.gainReductionDb[newest].load(), meterReduction, 0.25);
}

TEST (MeterProcessor, ScopeGetsWholeBlocksOfMonoInputAndOutputAndDropsWhenFull)
{
    MeteredProcessor m;
    set (m.p, "in", 6.0f);
    m.p.prepareToPlay (rate, 512);
    const auto inputGain = std::pow (10.0f, 6.0f * 0.05f);

    // Left only: the mono sums are half the left channel.
    const Signal leftOnly = [] (int ch, int i) { return ch == 0 ? 0.25f * (float) std::sin (twoPi * 1000.0 * i / rate) : 0.0f; };
    const auto out = m.play (1000.0 / rate, leftOnly, 500);

    std::vector<float> in ((size_t) ScopeFifo::size), scopeOut ((size_t) ScopeFifo::size);
    ASSERT_EQ (m.p.scopeFifo.read (in.data(), scopeOut.data(), ScopeFifo::size), 768);

    for (int k = 0; k < 768; ++k)
    {
        ASSERT_NEAR (in[(size_t) k], leftOnly (0, k) * inputGain * 0.5f, 1.0e-6f) << k;
        ASSERT_FLOAT_EQ (scopeOut[(size_t) k], (out[0][(size_t) k] + out[1][(size_t) k]) * 0.5f) << k;
    }

    // Nobody reads for almost a second: 127 blocks wait, the rest are dropped,
    // and what waits is the oldest audio, continuing where the last read stopped.
    m.play (40000.0 / rate, leftOnly);
    EXPECT_EQ (m.p.scopeFifo.getNumReady(), 127 * 256);

    ASSERT_EQ (m.p.scopeFifo.read (in.data(), scopeOut.data(), ScopeFifo::size), 127 * 256);
    for (int k = 0; k < 127 * 256; k += 97)
        ASSERT_NEAR (in[(size_t) k], leftOnly (0, 768 + k) * inputGain * 0.5f, 1.0e-6f) << k;
}

TEST (MeterProcessor, ResetRequestClearsTruePeakAndIntegratedLoudnessOnce)
{
    MeteredProcessor m;
    const auto signal = rampedSine ({ { 0.0, 0.0f }, { 0.1, 0.5f }, { 3.0, 0.5f }, { 3.1, 0.05f },
                                      { 4.5, 0.05f }, { 4.6, 0.2f }, { 4.8, 0.2f }, { 4.9, 0.05f } });
    m.play (4.0, signal);
    EXPECT_NEAR (m.truePeakDb(), toDb (0.5), 0.05);

    // The reset block's own peak becomes the hold.
    m.p.resetPeaksRequested = true;
    m.play (480.0 / rate, signal);
    EXPECT_FALSE (m.p.resetPeaksRequested.load());
    EXPECT_NEAR (m.truePeakDb(), toDb (0.05), 0.05);

    // Integrated loudness restarts from the quiet blocks alone.
    m.play (0.49, signal);
    EXPECT_NEAR (m.integrated(), sineLufs (1000.0, 0.05), 0.05);

    // Consumed once: the louder passage is held through the quiet one after it.
    m.play (0.3, signal);
    const auto held = m.truePeakDb();
    EXPECT_NEAR (held, toDb (0.2), 0.1);
    m.play (0.7, signal);
    EXPECT_NEAR (m.truePeakDb(), held, 0.01);
}
