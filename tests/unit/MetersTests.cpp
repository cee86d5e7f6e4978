#include "processor/dsp/Meters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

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

        // Magnitude of the K-weighting pair at a frequency, from the same framework filters.
        double kWeightingGain (double frequencyHz) const
        {
            using Coefficients = juce::dsp::IIR::Coefficients<float>;
            const auto hp = Coefficients::makeHighPass (sampleRate, 38.0f, 0.5f);
            const auto shelf = Coefficients::makeHighShelf (sampleRate, 1500.0f, 0.707f, std::pow (10.0f, 0.2f));
            return hp->getMagnitudeForFrequency (frequencyHz, sampleRate)
                   * shelf->getMagnitudeForFrequency (frequencyHz, sampleRate);
        }

        // Loudness of a steady stereo sine with equal amplitude A in both channels.
        double sineLufs (double frequencyHz, double amplitude) const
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

TEST (MeterEngine, LoudnessOfASteadySineFollowsTheKWeightedMeanSquare)
{
    // Below, at and above the shelf, so a missing or wrong filter shows.
    for (const double frequencyHz : { 50.0, 1000.0, 10000.0 })
    {
        SCOPED_TRACE (frequencyHz);
        MeterRig rig;
        const auto expected = rig.sineLufs (frequencyHz, 0.5);

        // After exactly one time constant the average has reached 1 - 1/e.
        rig.run (1.5, 480, rig.sine (frequencyHz, 0.5f, 0.5f));
        EXPECT_NEAR (rig.meters.shortTermLufs.load(), expected + 10.0 * std::log10 (1.0 - std::exp (-1.0)), 0.05);

        rig.run (13.5, 480, rig.sine (frequencyHz, 0.5f, 0.5f));
        EXPECT_NEAR (rig.meters.shortTermLufs.load(), expected, 0.01);

        // Every block was gated in, and each carries the steady block mean.
        EXPECT_NEAR (rig.meters.integratedLufs.load(), expected, 0.02);
    }
}

TEST (MeterEngine, IntegratedLoudnessSkipsBlocksBelowTheGate)
{
    MeterRig rig;
    const auto loud = rig.sineLufs (1000.0, 0.5);
    const auto quiet = rig.sineLufs (1000.0, 1.0e-4);
    ASSERT_LT (quiet, -75.0);

    rig.run (10.0, 512, rig.sine (1000.0, 1.0e-4f, 1.0e-4f));
    EXPECT_NEAR (rig.meters.shortTermLufs.load(), quiet, 0.02);
    EXPECT_EQ (rig.meters.integratedLufs.load(), -70.0f);

    // If the quiet blocks had counted, the average would sit 3 dB lower.
    rig.run (10.0, 512, rig.sine (1000.0, 0.5f, 0.5f));
    EXPECT_NEAR (rig.meters.integratedLufs.load(), loud, 0.02);

    // Silent blocks count while the short-term average is still decaying above
    // the gate; once it is below, the integrated value no longer moves.
    rig.run (60.0, 512, MeterRig::silence);
    const auto afterDecay = rig.meters.integratedLufs.load();
    EXPECT_LT (afterDecay, loud);
    rig.run (40.0, 512, MeterRig::silence);
    EXPECT_NEAR (rig.meters.shortTermLufs.load(), -120.691, 0.01);
    EXPECT_EQ (rig.meters.integratedLufs.load(), afterDecay);
}

TEST (MeterEngine, BypassKeepsShortTermMovingButStopsIntegration)
{
    MeterRig rig;
    const auto level = rig.sineLufs (1000.0, 0.25);

    rig.run (4.0, 512, rig.sine (1000.0, 0.25f, 0.25f));
    ASSERT_NEAR (rig.meters.integratedLufs.load(), level, 0.02);

    MeterEngine::BlockReadings bypassed;
    bypassed.bypassOn = true;
    rig.run (10.0, 512, rig.sine (1000.0, 0.5f, 0.5f), bypassed);
    EXPECT_NEAR (rig.meters.shortTermLufs.load(), level + 6.02, 0.02);
    EXPECT_NEAR (rig.meters.integratedLufs.load(), level, 0.02);

    // Integration resumes when bypass goes off: 4 s at one level, 4 s at the other.
    rig.run (4.0, 512, rig.sine (1000.0, 0.5f, 0.5f));
    const auto mean = 10.0 * std::log10 ((1.0 + 4.0) * 0.5) + level;
    EXPECT_NEAR (rig.meters.integratedLufs.load(), mean, 0.05);
}

TEST (MeterEngine, TruePeakHoldsTheLimiterOutputScaledByTheOutputGain)
{
    MeterRig rig;
    MeterEngine::BlockReadings readings;

    readings.largestLimiterOutput = 0.5f;
    rig.block (256, MeterRig::silence, readings);
    EXPECT_NEAR (rig.meters.truePeakDb.load(), -6.0206, 1.0e-3);

    // A lower peak does not lower the hold.
    readings.largestLimiterOutput = 0.1f;
    rig.block (256, MeterRig::silence, readings);
    EXPECT_NEAR (rig.meters.truePeakDb.load(), -6.0206, 1.0e-3);

    // Output 6 dB above the hold, brought back by "out" at -6 dB: the hold barely moves.
    readings.largestLimiterOutput = 1.0f;
    readings.outputGainDb = -6.0f;
    rig.block (256, MeterRig::silence, readings);
    EXPECT_NEAR (rig.meters.truePeakDb.load(), -6.0, 1.0e-3);

    readings.outputGainDb = 0.0f;
    rig.block (256, MeterRig::silence, readings);
    EXPECT_NEAR (rig.meters.truePeakDb.load(), 0.0, 1.0e-3);
}

TEST (MeterEngine, AResetRequestRestartsTruePeakAndIntegratedLoudnessOnce)
{
    MeterRig rig;
    MeterEngine::BlockReadings readings;
    readings.largestLimiterOutput = 0.9f;
    rig.run (3.0, 512, rig.sine (1000.0, 0.5f, 0.5f), readings);
    const auto loudIntegrated = rig.meters.integratedLufs.load();

    // The reset block: peak restarts from this block's value; the integrated
    // value shown stays until the next gated block.
    rig.resetPeaks = true;
    readings.largestLimiterOutput = 0.1f;
    rig.block (512, rig.sine (1000.0, 0.05f, 0.05f), readings);
    EXPECT_FALSE (rig.resetPeaks.load());
    EXPECT_NEAR (rig.meters.truePeakDb.load(), -20.0, 1.0e-3);
    EXPECT_NEAR (rig.meters.integratedLufs.load(), loudIntegrated, 0.05);

    // The next gated block alone makes the new integrated value.
    rig.block (512, rig.sine (1000.0, 0.05f, 0.05f), readings);
    EXPECT_NEAR (rig.meters.integratedLufs.load(), rig.sineLufs (1000.0, 0.05), 0.05);

    // Without a new request nothing is cleared again.
    readings.largestLimiterOutput = 0.01f;
    rig.block (512, rig.sine (1000.0, 0.05f, 0.05f), readings);
    EXPECT_NEAR (rig.meters.truePeakDb.load(), -20.0, 1.0e-3);
}

TEST (MeterEngine, PeakToLoudnessRatioOfASineIsItsCrestFactor)
{
    MeterRig rig;
    rig.run (10.0, 512, rig.sine (997.0, 0.5f, 0.5f));
    EXPECT_NEAR (rig.meters.plrDb.load(), 3.0103, 0.02);

    // After the signal stops the peak hold falls with a 1 s time constant and
    // the mean square with 0.6 s: one second later PLR = 3.01 - 8.69 + 7.24 dB.
    rig.run (1.0, 512, MeterRig::silence);
    EXPECT_NEAR (rig.meters.plrDb.load(), 3.0103 - 20.0 / std::log (10.0) + 10.0 / (0.6 * std::log (10.0)), 0.02);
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
    MeterEngine::BlockReadings readings;
    readings.largestLimiterOutput = 1.0f;
    rig.run (3.0, 512, rig.sine (1000.0, 0.5f, 0.5f), readings);

    // 3 s at 48 kHz leaves 144000 % 2400 = 0 samples pending in the history
    // interval and 144000 % 256 = 128 samples staged for the scope.
    const int entriesBefore = rig.history.writeCount.load();
    std::vector<float> in ((size_t) ScopeFifo::size), out ((size_t) ScopeFifo::size);
    rig.fifo.read (in.data(), out.data(), ScopeFifo::size);

    rig.engine.prepare (44100.0);
    rig.sampleRate = 44100.0;

    readings.largestLimiterOutput = 0.1f;
    rig.block (128, rig.sine (1000.0, 0.05f, 0.05f), readings);

    EXPECT_NEAR (rig.meters.truePeakDb.load(), -20.0, 1.0e-3);
    EXPECT_EQ (rig.fifo.getNumReady(), 256);
    EXPECT_EQ (rig.history.writeCount.load(), entriesBefore);

    // The integrated value restarts from the blocks after the prepare.
    rig.run (10.0, 441, rig.sine (1000.0, 0.05f, 0.05f));
    EXPECT_NEAR (rig.meters.integratedLufs.load(), rig.sineLufs (1000.0, 0.05), 0.05);
    EXPECT_NEAR (rig.meters.shortTermLufs.load(), rig.sineLufs (1000.0, 0.05), 0.02);
}
