#include "processor/dsp/Meters.h"
#include "TruePeakReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
    constexpr double twoPi = 6.283185307179586;

    using StereoSignal = std::function<std::pair<float, float> (int64_t sampleIndex)>;

    // One meter engine with the shared objects it publishes into, fed block by
    // block the way the processor feeds it (input-gained = raw = output here).
    struct MeterRig
    {
        explicit MeterRig (double rate = 48000.0) : sampleRate (rate) { engine.prepare (rate); }

        void run (double seconds, int blockSize, const StereoSignal& signal,
                  MeterEngine::BlockReadings readings = {})
        {
            auto remaining = (int64_t) std::llround (seconds * sampleRate);

            while (remaining > 0)
            {
                const int n = (int) std::min<int64_t> (blockSize, remaining);
                block (n, signal, readings);
                remaining -= n;
            }
        }

        void block (int n, const StereoSignal& signal, MeterEngine::BlockReadings readings = {},
                    float bandGainReductionDb = 0.0f)
        {
            engine.beginBlock();

            for (int k = 0; k < n; ++k)
            {
                const auto [l, r] = signal (position++);
                engine.trackRawInput (l, r);
                engine.addOutputSample (l, r, l, r, bandGainReductionDb);
            }

            readings.numSamples = n;
            engine.finishBlock (readings);
        }

        StereoSignal sine (double frequencyHz, float amplitudeL, float amplitudeR, double phaseR = 0.0) const
        {
            const double rate = sampleRate;
            return [=] (int64_t i)
            {
                const auto w = twoPi * frequencyHz * (double) i / rate;
                return std::make_pair (amplitudeL * (float) std::sin (w), amplitudeR * (float) std::sin (w + phaseR));
            };
        }

        static std::pair<float, float> silence (int64_t) { return { 0.0f, 0.0f }; }

        // Magnitude of the K-weighting at a frequency, from the 48 kHz coefficients
        // published in BS.1770-4 (the shelf, then the high-pass).
        static double kWeightingGain (double frequencyHz)
        {
            const auto magnitude = [frequencyHz] (const double (&b)[3], const double (&a)[3])
            {
                const std::complex<double> z = std::polar (1.0, -twoPi * frequencyHz / 48000.0);
                return std::abs ((b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z));
            };
            return magnitude (shelfB, shelfA) * magnitude (highPassB, highPassA);
        }

        static constexpr double shelfB[3] = { 1.53512485958697, -2.69169618940638, 1.19839281085285 };
        static constexpr double shelfA[3] = { 1.0, -1.69065929318241, 0.73248077421585 };
        static constexpr double highPassB[3] = { 1.0, -2.0, 1.0 };
        static constexpr double highPassA[3] = { 1.0, -1.99004745483398, 0.99007225036621 };

        // Loudness of a steady stereo sine with equal amplitude A in both channels.
        static double sineLufs (double frequencyHz, double amplitude)
        {
            const auto g = amplitude * kWeightingGain (frequencyHz);
            return 10.0 * std::log10 (g * g) - 0.691;
        }

        double sampleRate;
        MeterValues meters;
        GainReductionHistory history;
        ScopeFifo fifo;
        std::atomic<bool> resetPeaks { false };
        MeterEngine engine { meters, history, fifo, resetPeaks };
        int64_t position = 0;
    };
}

TEST (MeterValues, StartValuesAreThoseTheEditorExpectsBeforeAudio)
{
    MeterValues m;

    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (m.bandGainReductionDb[b].load(), 0.0f);
        EXPECT_EQ (m.bandLevelDb[b].load(), -100.0f);
    }

    EXPECT_EQ (m.inputPeak[0].load(), 0.0f);
    EXPECT_EQ (m.inputPeak[1].load(), 0.0f);
    EXPECT_EQ (m.limiterGainReductionDb.load(), 0.0f);
    EXPECT_EQ (m.shortTermLufs.load(), -70.0f);
    EXPECT_EQ (m.integratedLufs.load(), -70.0f);
    EXPECT_EQ (m.truePeakDb.load(), -100.0f);
    EXPECT_EQ (m.plrDb.load(), 0.0f);
    EXPECT_EQ (m.correlation.load(), 1.0f);
    EXPECT_EQ (m.gainMatchDb.load(), 0.0f);

    GainReductionHistory h;
    EXPECT_EQ (h.writeCount.load(), 0);
    EXPECT_EQ (h.gainReductionDb[159].load(), 0.0f);
    EXPECT_EQ (h.inputLevel[0].load(), 0.0f);
}

TEST (MeterEngine, KWeightingAt48kHzIsThePublishedFilter)
{
    const auto shelf = MeterEngine::kWeightingShelf (48000.0);
    const auto highPass = MeterEngine::kWeightingHighPass (48000.0);
    const double got[2][5] = { { shelf.b0, shelf.b1, shelf.b2, shelf.a1, shelf.a2 },
                               { highPass.b0, highPass.b1, highPass.b2, highPass.a1, highPass.a2 } };
    const double published[2][5] = { { MeterRig::shelfB[0], MeterRig::shelfB[1], MeterRig::shelfB[2], MeterRig::shelfA[1], MeterRig::shelfA[2] },
                                     { MeterRig::highPassB[0], MeterRig::highPassB[1], MeterRig::highPassB[2], MeterRig::highPassA[1], MeterRig::highPassA[2] } };
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (got[f][i], published[f][i], 1.0e-8) << "filter " << f << " coefficient " << i;
}

TEST (MeterEngine, ShortTermLoudnessIsTheMeanOverTheLastThreeSeconds)
{
    // Below, at and above the shelf, so a missing or wrong filter shows.
    for (const double frequencyHz : { 50.0, 1000.0, 10000.0 })
    {
        SCOPED_TRACE (frequencyHz);
        MeterRig rig;
        const auto expected = rig.sineLufs (frequencyHz, 0.5);

        // Half the window holds the sine, half the silence before it (and at
        // 50 Hz the high-pass settling from its start).
        rig.run (1.5, 480, rig.sine (frequencyHz, 0.5f, 0.5f));
        EXPECT_NEAR (rig.meters.shortTermLufs.load(), expected - 3.0103, 0.03);

        rig.run (2.0, 480, rig.sine (frequencyHz, 0.5f, 0.5f));
        EXPECT_NEAR (rig.meters.shortTermLufs.load(), expected, 0.01);
        EXPECT_NEAR (rig.meters.integratedLufs.load(), expected, 0.01);

        // The sine leaves the window as it came, in steps of 100 ms; the step
        // after the one with the filters' decay leaves silence alone.
        rig.run (1.0, 480, MeterRig::silence);
        EXPECT_NEAR (rig.meters.shortTermLufs.load(), expected + 10.0 * std::log10 (2.0 / 3.0), 0.01);
        rig.run (0.05, 480, MeterRig::silence);
        EXPECT_NEAR (rig.meters.shortTermLufs.load(), expected + 10.0 * std::log10 (2.0 / 3.0), 0.01);
        rig.run (2.05, 480, MeterRig::silence);
        EXPECT_NEAR (rig.meters.shortTermLufs.load(), -120.691, 0.01);
    }
}

TEST (MeterEngine, IntegratedLoudnessGatesAbsolutelyAndRelatively)
{
    MeterRig rig;
    const auto loud = rig.sineLufs (1000.0, 0.5);
    const auto quiet = rig.sineLufs (1000.0, 1.0e-4);
    ASSERT_LT (quiet, -75.0);

    // Nothing above -70 LUFS: nothing to show yet.
    rig.run (10.0, 512, rig.sine (1000.0, 1.0e-4f, 1.0e-4f));
    EXPECT_NEAR (rig.meters.shortTermLufs.load(), quiet, 0.02);
    EXPECT_EQ (rig.meters.integratedLufs.load(), -70.0f);

    // If the quiet blocks had counted, the mean would sit far lower. Of the 100
    // blocks that end in the loud 10 s, three reach back into the quiet part and
    // hold 3/4, 1/2 and 1/4 of the loud power.
    rig.run (10.0, 512, rig.sine (1000.0, 0.5f, 0.5f));
    EXPECT_NEAR (rig.meters.integratedLufs.load(), loud + 10.0 * std::log10 (98.5 / 100.0), 0.01);

    // Blocks 20 dB down pass the absolute gate but not the relative one; only the
    // three that reach back into the loud part count.
    rig.run (20.0, 512, rig.sine (1000.0, 0.05f, 0.05f));
    EXPECT_NEAR (rig.meters.integratedLufs.load(),
                 loud + 10.0 * std::log10 ((98.5 + 0.7525 + 0.505 + 0.2575) / 103.0), 0.01);

    // Silence never moves it.
    const auto before = rig.meters.integratedLufs.load();
    rig.run (10.0, 512, MeterRig::silence);
    EXPECT_NEAR (rig.meters.shortTermLufs.load(), -120.691, 0.01);
    EXPECT_EQ (rig.meters.integratedLufs.load(), before);
}

TEST (MeterEngine, BypassKeepsShortTermMovingButStopsIntegration)
{
    MeterRig rig;
    const auto level = rig.sineLufs (1000.0, 0.25);

    // 4 s: gating blocks end every 100 ms from 0.4 s on, 37 of them.
    rig.run (4.0, 480, rig.sine (1000.0, 0.25f, 0.25f));
    ASSERT_NEAR (rig.meters.integratedLufs.load(), level, 0.01);

    MeterEngine::BlockReadings bypassed;
    bypassed.bypassOn = true;
    rig.run (10.0, 480, rig.sine (1000.0, 0.5f, 0.5f), bypassed);
    EXPECT_NEAR (rig.meters.shortTermLufs.load(), level + 6.0206, 0.01);
    EXPECT_NEAR (rig.meters.integratedLufs.load(), level, 0.01);

    // Integration resumes when bypass goes off: 40 more blocks, 6 dB louder.
    rig.run (4.0, 480, rig.sine (1000.0, 0.5f, 0.5f));
    const auto mean = 10.0 * std::log10 ((37.0 + 40.0 * 4.0) / 77.0) + level;
    EXPECT_NEAR (rig.meters.integratedLufs.load(), mean, 0.01);
}

TEST (MeterEngine, TruePeakHoldsTheLargestReconstructedPeakOfTheOutput)
{
    MeterRig rig;

    rig.run (0.1, 256, rig.sine (1000.0, 0.5f, 0.25f));
    EXPECT_NEAR (rig.meters.truePeakDb.load(), -6.0206, 0.01);

    // A lower peak does not lower the hold.
    rig.run (0.1, 256, rig.sine (1000.0, 0.1f, 0.1f));
    EXPECT_NEAR (rig.meters.truePeakDb.load(), -6.0206, 0.01);

    // A quarter-rate sine sampled 45 degrees off its peaks: every sample is at
    // 0.707 of the peak, which the reading still finds.
    const StereoSignal offPeak = [] (int64_t i)
    {
        const auto v = (float) (0.9 * std::sin (twoPi * 0.25 * (double) i + twoPi / 8.0));
        return std::make_pair (v, 0.0f);
    };
    rig.run (0.1, 256, offPeak);
    EXPECT_NEAR (rig.meters.truePeakDb.load(), 20.0 * std::log10 (0.9), 0.1);
}

namespace
{
    // The true peak of a stream (linear), worked out point by point in double
    // precision: samples, and points j * cycle / pointsPerCycle samples from the
    // first sample, each from the 32 samples around it through a Kaiser-windowed
    // sinc (beta 9, 16 samples each side) with unit gain at DC; silence before the
    // stream, and only points whose samples have all arrived.
    double bruteForceTruePeak (const std::vector<float>& x, int cycle, int pointsPerCycle)
    {
        const int n = (int) x.size();
        std::vector<std::vector<double>> taps ((size_t) pointsPerCycle);
        double peak = 0.0;
        for (float v : x)
            peak = std::max (peak, std::abs ((double) v));

        for (int64_t j = -16 * (int64_t) pointsPerCycle / cycle - 1; ; ++j)
        {
            const double t = (double) (j * cycle) / (double) pointsPerCycle;
            const auto k = (int64_t) std::floor (t);
            const double fraction = t - (double) k;
            if (k + 16 > n - 1)
                break;
            if (k < -16 || fraction == 0.0)
                continue;

            // The taps of each fraction, worked out once.
            auto& h = taps[(size_t) (((j * cycle) % pointsPerCycle + pointsPerCycle) % pointsPerCycle)];
            if (h.empty())
            {
                double gain = 0.0;
                for (int i = 0; i < 32; ++i)
                {
                    const double d = (double) (i - 15) - fraction;
                    const double w = d / 16.0;
                    h.push_back (std::sin (twoPi / 2.0 * d) / (twoPi / 2.0 * d) * truepeaktest::besselI0 (9.0 * std::sqrt (std::max (0.0, 1.0 - w * w))) / truepeaktest::besselI0 (9.0));
                    gain += h.back();
                }
                for (auto& v : h)
                    v /= gain;
            }

            double sum = 0.0;
            for (int i = 0; i < 32; ++i)
                if (const auto at = k - 15 + i; at >= 0 && at < n)
                    sum += h[(size_t) i] * (double) x[(size_t) at];
            peak = std::max (peak, std::abs (sum));
        }
        return peak;
    }
}

TEST (MeterEngine, TruePeakIsExactlyTheLargestPointOfTheGridInBlocksOfAnySize)
{
    // The grid: 192 kHz where its cycle is short, else the smallest whole factor
    // that reaches 192 kHz (at most 5); none from 192 kHz on.
    struct Grid { double rate; int cycle, pointsPerCycle; };
    const Grid grids[] = { { 44100.0, 147, 640 }, { 48000.0, 1, 4 }, { 88200.0, 147, 320 }, { 96000.0, 1, 2 },
                           { 44056.0, 1, 5 }, { 192000.0, 1, 1 } };

    // Material that ends each reading at a different stage of the scan: quiet
    // passages before loud ones (the floor rises), near half the rate, clicks.
    struct Material { const char* name; std::function<float (int64_t i, int channel, juce::Random&)> sample; };
    const Material materials[] = {
        { "noise rising in steps", [] (int64_t i, int, juce::Random& r) { return (float) ((0.1 + 0.3 * (double) (i / 2000)) * (2.0 * r.nextDouble() - 1.0)); } },
        { "clipped noise", [] (int64_t, int, juce::Random& r) { return (float) juce::jlimit (-0.8, 0.8, 3.0 * (2.0 * r.nextDouble() - 1.0)); } },
        { "sine at 0.45 of the rate", [] (int64_t i, int c, juce::Random&) { return (float) (0.7 * std::sin (twoPi * 0.45 * (double) i + 1.3 * c)); } },
        { "clicks and doublets", [] (int64_t i, int c, juce::Random&) { return i % 701 == 300 ? 1.0f : i % 701 == 301 ? (c == 0 ? -1.0f : 0.3f) : 0.0f; } },
    };

    for (const auto& g : grids)
        for (const auto& m : materials)
        {
            SCOPED_TRACE (std::string (m.name) + " at " + std::to_string ((int) g.rate) + " Hz");

            TruePeakScanner scanner;
            scanner.prepare (g.rate);
            EXPECT_EQ (scanner.getCycleLength(), g.cycle);
            EXPECT_EQ (scanner.getPointsPerCycle(), g.pointsPerCycle);

            juce::Random random (0x7470);
            std::vector<float> x[2] = { std::vector<float> (9000), std::vector<float> (9000) };
            for (int64_t i = 0; i < 9000; ++i)
                for (int c = 0; c < 2; ++c)
                    x[c][(size_t) i] = m.sample (i, c, random);

            // Blocks of 1 to 700 samples; the reading after each block is exact,
            // the hold keeps the largest.
            MeterRig rig (g.rate);
            const StereoSignal signal = [&x] (int64_t i) { return std::make_pair (x[0][(size_t) i], x[1][(size_t) i]); };
            for (int done = 0; done < 9000;)
            {
                const int n = std::min (9000 - done, 1 + random.nextInt (700));
                rig.block (n, signal);
                done += n;
            }

            const double expected = std::max (bruteForceTruePeak (x[0], g.cycle, g.pointsPerCycle),
                                              bruteForceTruePeak (x[1], g.cycle, g.pointsPerCycle));
            EXPECT_NEAR (rig.meters.truePeakDb.load(), 20.0 * std::log10 (expected + 1.0e-9), 1.0e-4);
        }
}

TEST (MeterEngine, AResetRequestRestartsTruePeakAndIntegratedLoudnessOnce)
{
    MeterRig rig;
    rig.run (3.0, 480, rig.sine (1000.0, 0.5f, 0.5f));
    rig.block (240, rig.sine (1000.0, 0.1f, 0.1f));   // the last loud samples' intervals
    const auto loudIntegrated = rig.meters.integratedLufs.load();

    // The reset block: peak restarts from this block's value; the integrated
    // value shown stays until the next gating block passes.
    rig.resetPeaks = true;
    rig.block (240, rig.sine (1000.0, 0.1f, 0.1f));
    EXPECT_FALSE (rig.resetPeaks.load());
    EXPECT_NEAR (rig.meters.truePeakDb.load(), -20.0, 0.01);
    EXPECT_NEAR (rig.meters.integratedLufs.load(), loudIntegrated, 1.0e-6);

    // Gating blocks made entirely after the reset alone make the new value.
    rig.run (3.0, 480, rig.sine (1000.0, 0.1f, 0.1f));
    EXPECT_NEAR (rig.meters.integratedLufs.load(), rig.sineLufs (1000.0, 0.1), 0.01);

    // Without a new request nothing is cleared again.
    rig.run (0.1, 480, rig.sine (1000.0, 0.01f, 0.01f));
    EXPECT_NEAR (rig.meters.truePeakDb.load(), -20.0, 0.01);
}

TEST (MeterEngine, PeakToLoudnessRatioOfASineIsItsCrestFactor)
{
    // One channel: the loudness of a stereo pair adds both channels' powers.
    MeterRig rig;
    rig.run (10.0, 512, rig.sine (997.0, 0.5f, 0.0f));
    EXPECT_NEAR (rig.meters.plrDb.load(), 3.0103, 0.02);

    // After the signal stops the peak hold falls with a 1 s time constant and the
    // 3 s window loses a third of its sine: 94 blocks of 512 samples later
    // PLR = 3.01 - 8.62 + 1.76 dB. The points around a sample are read 16 samples
    // after it, so the first silent block still reads the sine's last peak and
    // the hold falls over the 93 blocks after it.
    for (int b = 0; b < 94; ++b)
        rig.block (512, MeterRig::silence);
    const double decay = 20.0 * std::log10 (std::exp (-93.0 * 512.0 / 48000.0));
    EXPECT_NEAR (rig.meters.plrDb.load(), 3.0103 + decay - 10.0 * std::log10 (2.0 / 3.0), 0.02);
}

TEST (MeterEngine, CorrelationOfTypicalChannelPairs)
{
    struct Case { const char* name; float amplitudeR; double phaseR; float expected; };
    const Case cases[] = {
        { "identical", 0.5f, 0.0, 1.0f },
        { "inverted", -0.5f, 0.0, -1.0f },
        { "right silent", 0.0f, 0.0, 1.0f },
        { "quadrature", 0.5f, twoPi / 4.0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeterRig rig;
        rig.run (5.0, 480, rig.sine (1000.0, 0.5f, c.amplitudeR, c.phaseR));
        EXPECT_NEAR (rig.meters.correlation.load(), c.expected, 1.0e-3);
    }

    MeterRig silent;
    silent.run (1.0, 512, MeterRig::silence);
    EXPECT_EQ (silent.meters.correlation.load(), 1.0f);
}

TEST (MeterEngine, BandAndInputMetersDecayPerBlockWhileLimiterAndLevelAreBlockValues)
{
    MeterRig rig;
    MeterEngine::BlockReadings readings;
    readings.bandLargestGainReductionDb = { 10.0f, 0.0f, 3.0f, 0.0f };
    readings.bandLargestEnvelopeDb = { -12.0f, -120.0f, -30.0f, -50.0f };
    readings.lowestLimiterGain = 0.5f;

    const StereoSignal impulse = [] (int64_t i) { return std::make_pair (i == 0 ? 0.8f : 0.0f, i == 0 ? -0.4f : 0.0f); };
    rig.block (64, impulse, readings);

    EXPECT_EQ (rig.meters.bandGainReductionDb[0].load(), 10.0f);
    EXPECT_EQ (rig.meters.bandLevelDb[0].load(), -12.0f);
    EXPECT_EQ (rig.meters.bandLevelDb[3].load(), -50.0f);
    EXPECT_NEAR (rig.meters.limiterGainReductionDb.load(), 6.0206, 1.0e-3);
    EXPECT_FLOAT_EQ (rig.meters.inputPeak[0].load(), 0.8f);
    EXPECT_FLOAT_EQ (rig.meters.inputPeak[1].load(), 0.4f);

    // Nothing new: reductions fall by 0.8, input peaks by 0.85 per block,
    // whatever the block length; band level and limiter show the block itself.
    MeterEngine::BlockReadings idle;
    idle.bandLargestEnvelopeDb = { -120.0f, -120.0f, -120.0f, -120.0f };
    rig.block (64, MeterRig::silence, idle);
    rig.block (1000, MeterRig::silence, idle);

    EXPECT_FLOAT_EQ (rig.meters.bandGainReductionDb[0].load(), 6.4f);
    EXPECT_FLOAT_EQ (rig.meters.bandGainReductionDb[2].load(), 3.0f * 0.64f);
    EXPECT_FLOAT_EQ (rig.meters.inputPeak[0].load(), 0.8f * 0.85f * 0.85f);
    EXPECT_FLOAT_EQ (rig.meters.inputPeak[1].load(), 0.4f * 0.85f * 0.85f);
    EXPECT_EQ (rig.meters.bandLevelDb[0].load(), -120.0f);

    // An idle limiter reads exactly 0, not -0 (which a readout would show as "-0.0").
    EXPECT_EQ (rig.meters.limiterGainReductionDb.load(), 0.0f);
    EXPECT_FALSE (std::signbit (rig.meters.limiterGainReductionDb.load()));

    // A new reduction larger than the decayed one takes over.
    readings.bandLargestGainReductionDb = { 7.0f, 0.0f, 0.0f, 0.0f };
    rig.block (64, MeterRig::silence, readings);
    EXPECT_EQ (rig.meters.bandGainReductionDb[0].load(), 7.0f);
}

TEST (MeterEngine, HistoryTakesOneEntryPerFiftyMilliseconds)
{
    struct Case { double rate; int samplesPerEntry; };

    for (const auto c : { Case { 48000.0, 2400 }, Case { 44100.0, 2205 }, Case { 96000.0, 4800 } })
    {
        SCOPED_TRACE (c.rate);
        MeterRig rig (c.rate);
        const int samplesPerEntry = c.samplesPerEntry;
        EXPECT_EQ (rig.engine.getHistoryBlockSamples(), samplesPerEntry);

        // 512-sample blocks do not line up with entries; the count still does.
        const int64_t total = (int64_t) samplesPerEntry * 3 + 100;
        const StereoSignal quiet = [] (int64_t) { return std::make_pair (0.01f, 0.01f); };

        for (int64_t done = 0; done < total; done += 512)
            rig.block ((int) std::min<int64_t> (512, total - done), quiet);

        EXPECT_EQ (rig.history.writeCount.load(), 3);
    }
}

TEST (MeterEngine, HistoryEntriesHoldTheLargestValuesOfTheirIntervalAndWrapAfter160)
{
    MeterRig rig;
    constexpr int perEntry = 2400;

    // Entry e: input peak (e + 1) / 1000 on the right channel at one sample in
    // the middle of its interval, band reduction e during one block of it.
    for (int e = 0; e < 161; ++e)
    {
        const float peak = (float) (e + 1) / 1000.0f;
        const StereoSignal signal = [peak] (int64_t i)
        {
            return std::make_pair (0.0f, (i % perEntry) == 1234 ? -peak : 0.0f);
        };

        for (int k = 0; k < perEntry; k += 480)
        {
            const float reduction = k == 960 ? (float) e : 0.0f;
            rig.block (480, signal, {}, reduction);
        }
    }

    ASSERT_EQ (rig.history.writeCount.load(), 161);

    // Slot 0 now holds entry 160; slot 1 still holds entry 1.
    EXPECT_FLOAT_EQ (rig.history.inputLevel[0].load(), 161.0f / 1000.0f);
    EXPECT_FLOAT_EQ (rig.history.gainReductionDb[0].load(), 160.0f);
    EXPECT_FLOAT_EQ (rig.history.inputLevel[1].load(), 2.0f / 1000.0f);
    EXPECT_FLOAT_EQ (rig.history.gainReductionDb[1].load(), 1.0f);
    EXPECT_FLOAT_EQ (rig.history.inputLevel[159].load(), 160.0f / 1000.0f);
}

TEST (MeterEngine, ScopeReceivesMonoSumsInWholeBlocksAndDropsWhenFull)
{
    MeterRig rig;
    std::vector<float> in ((size_t) ScopeFifo::size), out ((size_t) ScopeFifo::size);

    // Input-gained and output differ here, so each stream is checked on its own.
    auto feed = [&rig] (int n)
    {
        rig.engine.beginBlock();

        for (int k = 0; k < n; ++k)
        {
            const auto i = (float) (rig.position++ % 1000);
            rig.engine.addOutputSample (i, 3.0f * i, -i, i + 2.0f, 0.0f);
        }
    };

    feed (255);
    EXPECT_EQ (rig.fifo.getNumReady(), 0);
    feed (1);
    ASSERT_EQ (rig.fifo.read (in.data(), out.data(), ScopeFifo::size), 256);

    for (int k = 0; k < 256; ++k)
    {
        ASSERT_FLOAT_EQ (in[(size_t) k], 1.0f);             // (-i + i + 2) / 2
        ASSERT_FLOAT_EQ (out[(size_t) k], 2.0f * (float) k); // (i + 3i) / 2
    }

    // Nobody reads: 127 blocks fit, the rest are dropped, and writing goes on
    // as soon as the reader frees room.
    feed (256 * 130);
    EXPECT_EQ (rig.fifo.getNumReady(), 127 * 256);
    ASSERT_EQ (rig.fifo.read (in.data(), out.data(), 256), 256);
    feed (256);
    EXPECT_EQ (rig.fifo.getNumReady(), 127 * 256);
}

TEST (MeterEngine, PrepareRestartsLoudnessAndPeakButCarriesStagingAndHistory)
{
    MeterRig rig;
    rig.run (3.0, 512, rig.sine (1000.0, 0.5f, 0.5f));

    // 3 s at 48 kHz leaves 144000 % 2400 = 0 samples pending in the history
    // interval and 144000 % 256 = 128 samples staged for the scope.
    const int entriesBefore = rig.history.writeCount.load();
    std::vector<float> in ((size_t) ScopeFifo::size), out ((size_t) ScopeFifo::size);
    rig.fifo.read (in.data(), out.data(), ScopeFifo::size);

    rig.engine.prepare (44100.0);
    rig.sampleRate = 44100.0;

    rig.block (128, rig.sine (1000.0, 0.05f, 0.05f));

    // The hold restarts from the new block's peak (the sine rising out of the
    // silence the cleared filters assume overshoots a little).
    EXPECT_GT (rig.meters.truePeakDb.load(), 20.0 * std::log10 (0.05) - 0.05);
    EXPECT_LT (rig.meters.truePeakDb.load(), 20.0 * std::log10 (0.05) + 1.0);
    EXPECT_EQ (rig.fifo.getNumReady(), 256);
    EXPECT_EQ (rig.history.writeCount.load(), entriesBefore);

    // The integrated value restarts from the blocks after the prepare.
    rig.run (10.0, 441, rig.sine (1000.0, 0.05f, 0.05f));
    EXPECT_NEAR (rig.meters.integratedLufs.load(), rig.sineLufs (1000.0, 0.05), 0.05);
    EXPECT_NEAR (rig.meters.shortTermLufs.load(), rig.sineLufs (1000.0, 0.05), 0.02);
}
