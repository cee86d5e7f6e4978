#include "editor/analysis/SpectrumAnalyser.h"
#include "processor/ZorvaneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    using Signal = std::function<float (int)>;

    // Writes numSamples of each stream into the FIFO in blocks of 256, as the
    // processor's scope feed does; sample numbers continue from 'first'.
    void feed (ScopeFifo& fifo, int first, int numSamples, const Signal& input, const Signal& output)
    {
        float in[ScopeFifo::blockSize], out[ScopeFifo::blockSize];

        for (int done = 0; done < numSamples;)
        {
            const auto n = std::min (ScopeFifo::blockSize, numSamples - done);
            for (int i = 0; i < n; ++i)
            {
                in[i] = input (first + done + i);
                out[i] = output (first + done + i);
            }
            ASSERT_TRUE (fifo.writeBlock (in, out, n));
            done += n;
        }
    }

    Signal sineOnBin (int bin, float amplitude)
    {
        return [=] (int n) { return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * bin * n / 4096.0); };
    }

    const Signal silence = [] (int) { return 0.0f; };

    float expectedStep (float old, float target)
    {
        return old + (target - old) * (target > old ? 0.7f : 0.22f);
    }
}

TEST (SpectrumAnalyser, StartsSilentAndReportsNoDataUntilSamplesArrive)
{
    ScopeFifo fifo;
    zvui::SpectrumAnalyser analyser;

    EXPECT_EQ (analyser.window[0], 0.0f);
    EXPECT_FLOAT_EQ (analyser.window[2048], 1.0f);
    EXPECT_FLOAT_EQ (analyser.window[1], analyser.window[4095]);   // periodic, not symmetric

    EXPECT_FALSE (analyser.pullSamples (fifo));
    EXPECT_FALSE (analyser.pullSamples (fifo));
    EXPECT_EQ (analyser.inputSpectrumDb[100], -120.0f);

    feed (fifo, 0, 256, silence, silence);
    EXPECT_TRUE (analyser.pullSamples (fifo));
    // Once data has arrived, ticks without new samples still report it.
    EXPECT_TRUE (analyser.pullSamples (fifo));
}

TEST (SpectrumAnalyser, SineRisesBySeventyPercentAndFallsByTwentyTwoPercentPerTick)
{
    ScopeFifo fifo;
    zvui::SpectrumAnalyser analyser;

    // Input at full scale, output at half scale (-6.02 dB): the streams stay apart.
    const auto halfScaleDb = 20.0f * std::log10 (0.5f);
    float expectedIn = -120.0f, expectedOut = -120.0f;
    int sample = 0;

    for (int tick = 0; tick < 12; ++tick, sample += 4096)
    {
        feed (fifo, sample, 4096, sineOnBin (100, 1.0f), sineOnBin (100, 0.5f));
        ASSERT_TRUE (analyser.pullSamples (fifo));
        expectedIn = expectedStep (expectedIn, 0.0f);
        expectedOut = expectedStep (expectedOut, halfScaleDb);
        EXPECT_NEAR (analyser.inputSpectrumDb[100], expectedIn, 1.0e-3f) << "tick " << tick;
        EXPECT_NEAR (analyser.outputSpectrumDb[100], expectedOut, 1.0e-3f) << "tick " << tick;
    }
    EXPECT_NEAR (analyser.inputSpectrumDb[100], 0.0f, 1.0e-3f);
    // Far from the sine the Hann window leaves only the floor.
    EXPECT_LT (analyser.inputSpectrumDb[400], -100.0f);

    for (int tick = 0; tick < 6; ++tick, sample += 4096)
    {
        feed (fifo, sample, 4096, silence, silence);
        ASSERT_TRUE (analyser.pullSamples (fifo));
        expectedIn = expectedStep (expectedIn, -140.0f);
        EXPECT_NEAR (analyser.inputSpectrumDb[100], expectedIn, 1.0e-3f) << "silent tick " << tick;
    }

    // A tick without new samples leaves the levels alone.
    const auto held = analyser.inputSpectrumDb[100];
    EXPECT_TRUE (analyser.pullSamples (fifo));
    EXPECT_EQ (analyser.inputSpectrumDb[100], held);
}

TEST (SpectrumAnalyser, AllSamplesPassThroughTheRingsAndTheLast4096AreAnalysed)
{
    ScopeFifo fifo;
    zvui::SpectrumAnalyser analyser;

    // 904 loud samples on bin 300, then 4096 on bin 100: only the latter may show.
    const Signal input = [] (int n) { return n < 904 ? 4.0f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 300 * n / 4096.0)
                                                     : (float) std::sin (2.0 * juce::MathConstants<double>::pi * 100 * n / 4096.0); };
    const Signal counter = [] (int n) { return (float) n; };
    feed (fifo, 0, 5000, input, counter);

    ASSERT_TRUE (analyser.pullSamples (fifo));
    EXPECT_EQ (fifo.getNumReady(), 0);
    EXPECT_EQ (analyser.ringWriteIndex, 5000 % 4096);

    // Oldest first from the write index: samples 904 .. 4999 in order.
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (analyser.outputRing[(size_t) ((analyser.ringWriteIndex + i) % 4096)], (float) (904 + i)) << i;

    EXPECT_NEAR (analyser.inputSpectrumDb[100], expectedStep (-120.0f, 0.0f), 1.0e-3f);
    EXPECT_LT (analyser.inputSpectrumDb[300], -120.0f);
}

TEST (SpectrumAnalyser, FifoSamplesArriveInOrderAcrossTheRingEndAndFullBlocksAreDropped)
{
    ScopeFifo fifo;
    zvui::SpectrumAnalyser analyser;
    const Signal counter = [] (int n) { return (float) n; };
    const Signal negated = [] (int n) { return (float) -n; };

    // 127 blocks fill the FIFO (32512 of 32767 places); the next block finds only
    // 255 free places and is dropped whole, the writer never waits.
    feed (fifo, 0, 127 * 256, counter, negated);
    float block[256] {};
    EXPECT_FALSE (fifo.writeBlock (block, block, 256));
    EXPECT_EQ (fifo.getNumReady(), 127 * 256);

    ASSERT_TRUE (analyser.pullSamples (fifo));
    EXPECT_EQ (fifo.getNumReady(), 0);

    // The next blocks wrap around the ring's end (at 32768) and are read in two parts.
    feed (fifo, 127 * 256, 8 * 256, counter, negated);
    ASSERT_TRUE (analyser.pullSamples (fifo));

    const auto last = 135 * 256;
    for (int i = 0; i < 4096; ++i)
    {
        const auto pos = (size_t) ((analyser.ringWriteIndex + i) % 4096);
        ASSERT_EQ (analyser.inputRing[pos], (float) (last - 4096 + i)) << i;
        ASSERT_EQ (analyser.outputRing[pos], (float) -(last - 4096 + i)) << i;
    }
}

TEST (SpectrumAnalyser, SilenceStaysAtOrAboveTheFloor)
{
    ScopeFifo fifo;
    zvui::SpectrumAnalyser analyser;

    for (int tick = 0; tick < 60; ++tick)
    {
        feed (fifo, 0, 1024, silence, silence);
        analyser.pullSamples (fifo);
    }

    for (int k = 0; k < zvui::SpectrumAnalyser::numBins; ++k)
    {
        ASSERT_GE (analyser.inputSpectrumDb[(size_t) k], -140.0f) << k;
        ASSERT_LT (analyser.inputSpectrumDb[(size_t) k], -139.9f) << k;
    }
}

TEST (SpectrumAnalyser, DisplayPointCountFollowsTheWidth)
{
    const std::pair<float, size_t> cases[] = { { 1080.0f, 541 }, { 1081.0f, 541 }, { 1082.0f, 542 }, { 1.0f, 1 },
                                               { 0.0f, 0 }, { -10.0f, 0 } };
    zvui::SpectrumAnalyser analyser;

    for (auto [width, count] : cases)
    {
        std::vector<float> in { 1.0f, 2.0f }, out;
        analyser.mapToDisplayPoints (width, 48000.0, -96.0f, 6.0f, in, out);
        EXPECT_EQ (in.size(), count) << width;
        EXPECT_EQ (out.size(), count) << width;
    }
}

TEST (SpectrumAnalyser, FirstPointInterpolatesAndLastPointTakesTheLoudestBin)
{
    zvui::SpectrumAnalyser analyser;
    std::vector<float> in, out;

    // Point 0 sits at about 1.71 bins: between the levels of bins 1 and 2.
    std::fill (analyser.inputSpectrumDb.begin(), analyser.inputSpectrumDb.end(), -90.0f);
    analyser.inputSpectrumDb[1] = -10.0f;
    analyser.inputSpectrumDb[2] = -20.0f;
    analyser.mapToDisplayPoints (1080.0f, 48000.0, -96.0f, 6.0f, in, out);
    ASSERT_EQ (in.size(), 541u);
    EXPECT_NEAR (in[0], -17.1f, 0.1f);

    // Point 540 covers bins 1695 .. 1718; neighbours outside that span do not count.
    const std::pair<int, float> cases[] = { { 1694, -90.0f }, { 1695, -5.0f }, { 1706, -5.0f }, { 1718, -5.0f }, { 1719, -90.0f } };
    for (auto [bin, expected] : cases)
    {
        std::fill (analyser.outputSpectrumDb.begin(), analyser.outputSpectrumDb.end(), -90.0f);
        analyser.outputSpectrumDb[(size_t) bin] = -5.0f;
        analyser.mapToDisplayPoints (1080.0f, 48000.0, -96.0f, 6.0f, in, out);
        EXPECT_FLOAT_EQ (out[540], expected) << bin;
    }
}

TEST (SpectrumAnalyser, DisplayPointsStayInsideFloorAndCeiling)
{
    ScopeFifo fifo;
    zvui::SpectrumAnalyser analyser;
    std::vector<float> in, out;

    // A sine 4 times full scale (+12 dB) on the input, silence on the output.
    for (int tick = 0; tick < 20; ++tick)
    {
        feed (fifo, tick * 4096, 4096, sineOnBin (200, 4.0f), silence);
        analyser.pullSamples (fifo);
    }
    ASSERT_GT (analyser.inputSpectrumDb[200], 6.0f);

    for (const double rate : { 48000.0, 44100.0, 32000.0, 192000.0 })
    {
        analyser.mapToDisplayPoints (1080.0f, rate, -96.0f, 6.0f, in, out);
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_GE (in[i], -96.0f) << rate << " " << i;
            ASSERT_LE (in[i], 6.0f) << rate << " " << i;
            ASSERT_EQ (out[i], -96.0f) << rate << " " << i;
        }
    }

    // Levels beyond both limits everywhere: every point sits on the limit.
    std::fill (analyser.inputSpectrumDb.begin(), analyser.inputSpectrumDb.end(), 20.0f);
    std::fill (analyser.outputSpectrumDb.begin(), analyser.outputSpectrumDb.end(), -200.0f);
    analyser.mapToDisplayPoints (1080.0f, 48000.0, -96.0f, 6.0f, in, out);
    EXPECT_EQ (in, std::vector<float> (541, 6.0f));
    EXPECT_EQ (out, std::vector<float> (541, -96.0f));
}

TEST (SpectrumAnalyser, AboveNyquistPointsRepeatTheTopBin)
{
    zvui::SpectrumAnalyser analyser;
    std::vector<float> in, out;

    std::fill (analyser.inputSpectrumDb.begin(), analyser.inputSpectrumDb.end(), -80.0f);
    analyser.inputSpectrumDb[2048] = -30.0f;
    analyser.mapToDisplayPoints (1080.0f, 32000.0, -96.0f, 6.0f, in, out);

    // At 32 kHz bin 2048 is 16 kHz; everything above (x > 1048) shows it.
    for (size_t i = 530; i < in.size() - 1; ++i)
        EXPECT_FLOAT_EQ (in[i], -30.0f) << i;
}

TEST (SpectrumAnalyser, Smooth3KeepsEndsAndUsesTheOldValues)
{
    const std::pair<std::vector<float>, std::vector<float>> cases[] = {
        { {}, {} },
        { { 5.0f }, { 5.0f } },
        { { 5.0f, -3.0f }, { 5.0f, -3.0f } },
        { { 0.0f, 4.0f, 0.0f }, { 0.0f, 2.0f, 0.0f } },
        // From the old values: point 2 is 0.25 * 4 + 0.25 * 8 = 3, not 0.25 * 2 + 2 = 2.5.
        { { 0.0f, 4.0f, 0.0f, 8.0f }, { 0.0f, 2.0f, 3.0f, 8.0f } },
    };

    for (const auto& [input, expected] : cases)
    {
        auto points = input;
        zvui::smooth3 (points);
        EXPECT_EQ (points, expected);
    }
}

TEST (SpectrumAnalyser, ProcessorScopeFeedArrivesInOrderAndDropsWholeBlocksWhenFull)
{
    ZorvaneProcessor processor;
    processor.setPlainValueById (zv::id::in, 0.0f);
    processor.prepareToPlay (48000.0, 512);

    // Left and right equal, each sample told apart by its value.
    const auto signal = [] (int n) { return (float) (n % 4096) / 8192.0f - 0.25f; };
    std::vector<float> expectedOutput;
    int sample = 0;

    const auto process = [&] (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        while (numSamples > 0)
        {
            const auto n = std::min (512, numSamples);
            buffer.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                buffer.setSample (0, i, signal (sample + i));
                buffer.setSample (1, i, signal (sample + i));
            }

            processor.processBlock (buffer, midi);

            for (int i = 0; i < n; ++i)
                expectedOutput.push_back ((buffer.getSample (1, i) + buffer.getSample (0, i)) * 0.5f);

            sample += n;
            numSamples -= n;
        }
    };

    std::vector<float> in ((size_t) ScopeFifo::size), out ((size_t) ScopeFifo::size);

    // 128 blocks of 256 plus 100 samples: 127 blocks fill the FIFO, the 128th is
    // dropped whole and 100 samples wait in the staging block.
    process (128 * 256 + 100);
    ASSERT_EQ (processor.scopeFifo.getNumReady(), 127 * 256);
    ASSERT_EQ (processor.scopeFifo.read (in.data(), out.data(), ScopeFifo::size), 127 * 256);
    ASSERT_GT (juce::FloatVectorOperations::findMaximum (out.data(), 127 * 256), 0.1f);   // real output, not silence

    for (int i = 0; i < 127 * 256; ++i)
    {
        ASSERT_EQ (in[(size_t) i], signal (i)) << i;
        ASSERT_NEAR (out[(size_t) i], expectedOutput[(size_t) i], 1.0e-6f) << i;
    }

    // Two more blocks: they start where the dropped block ended and cross the
    // ring's end, so they are read in two parts.
    process (2 * 256 - 100);
    ASSERT_EQ (processor.scopeFifo.read (in.data(), out.data(), ScopeFifo::size), 2 * 256);

    for (int i = 0; i < 2 * 256; ++i)
    {
        const auto n = 128 * 256 + i;
        ASSERT_EQ (in[(size_t) i], signal (n)) << n;
        ASSERT_NEAR (out[(size_t) i], expectedOutput[(size_t) n], 1.0e-6f) << n;
    }

    // And the analyser drains the processor's FIFO like any other.
    zvui::SpectrumAnalyser analyser;
    process (256);
    ASSERT_TRUE (analyser.pullSamples (processor.scopeFifo));
    EXPECT_EQ (analyser.ringWriteIndex, 256);
    EXPECT_EQ (analyser.inputRing[255], signal (sample - 1));
}

TEST (SpectrumAnalyser, AWindowOfSilenceFallsExactlyAsItsTransformGives)
{
    // After a sine, silence on the input only: once the input's window holds only
    // zeros its levels are not transformed any more, and must still be what the
    // transform of those zeros gives, tick by tick and bit for bit.
    ScopeFifo fifo;
    zvui::SpectrumAnalyser analyser;
    feed (fifo, 0, 4096, sineOnBin (40, 0.5f), sineOnBin (80, 0.5f));
    analyser.pullSamples (fifo);

    zvui::SpectrumAnalyser twin;
    const std::vector<float> zeros ((size_t) zvui::SpectrumAnalyser::fftSize, 0.0f);
    auto expectedInput = analyser.inputSpectrumDb;

    for (int tick = 0; tick < 12; ++tick)
    {
        const auto first = 4096 + tick * 1024;
        feed (fifo, first, 1024, silence, sineOnBin (80, 0.5f));
        analyser.pullSamples (fifo);

        // The input ring is all zeros from the fourth tick on.
        if (tick >= 3)
        {
            twin.computeSpectrum (zeros, expectedInput);
            for (int k = 0; k < zvui::SpectrumAnalyser::numBins; ++k)
                ASSERT_EQ (analyser.inputSpectrumDb[(size_t) k], expectedInput[(size_t) k]) << "tick " << tick << ", bin " << k;
        }
        else
        {
            expectedInput = analyser.inputSpectrumDb;
        }
    }

    // The output, still sounding, keeps its peak.
    EXPECT_GT (analyser.outputSpectrumDb[80], -10.0f);
}

TEST (SpectrumAnalyser, SilenceStopsMovingTheLevelsOnlyOnceEveryLevelHasSettled)
{
    ScopeFifo fifo;
    zvui::SpectrumAnalyser analyser;
    feed (fifo, 0, 4096, sineOnBin (40, 1.0f), sineOnBin (300, 0.5f));
    ASSERT_TRUE (analyser.pullSamples (fifo));
    EXPECT_TRUE (analyser.spectraMoved());

    // A tick without new samples moves nothing.
    ASSERT_TRUE (analyser.pullSamples (fifo));
    EXPECT_FALSE (analyser.spectraMoved());

    int sample = 4096, ticks = 0;
    for (; ticks < 1000; ++ticks, sample += 1024)
    {
        feed (fifo, sample, 1024, silence, silence);
        ASSERT_TRUE (analyser.pullSamples (fifo));
        if (! analyser.spectraMoved())
            break;
    }
    ASSERT_LT (ticks, 1000) << "the levels never settled";

    // Settled means that one more step would leave every level where it is.
    zvui::SpectrumAnalyser twin;
    const std::vector<float> zeros ((size_t) zvui::SpectrumAnalyser::fftSize, 0.0f);
    for (auto* levels : { &analyser.inputSpectrumDb, &analyser.outputSpectrumDb })
    {
        auto stepped = *levels;
        twin.computeSpectrum (zeros, stepped);
        EXPECT_EQ (stepped, *levels);
    }

    // More silence stays settled; one sample of sound on either stream moves them again.
    feed (fifo, sample, 1024, silence, silence);
    ASSERT_TRUE (analyser.pullSamples (fifo));
    EXPECT_FALSE (analyser.spectraMoved());

    for (const auto onInput : { true, false })
    {
        SCOPED_TRACE (onInput ? "input" : "output");
        const Signal click = [] (int) { return 0.25f; };
        feed (fifo, sample, 1, onInput ? click : silence, onInput ? silence : click);
        ASSERT_TRUE (analyser.pullSamples (fifo));
        EXPECT_TRUE (analyser.spectraMoved());
    }
}

TEST (SpectrumAnalyser, EveryBinIsTheRealTransformOfTheWindowedRing)
{
    // The levels come from a half-size complex transform taken apart into the real
    // one's bins: they must match a plain transform of the windowed samples, bin by
    // bin, from DC to Nyquist, for noise and for sines at both ends of the range.
    constexpr int size = zvui::SpectrumAnalyser::fftSize;
    constexpr int bins = zvui::SpectrumAnalyser::numBins;
    juce::Random random (11);
    const std::vector<Signal> signals {
        [&random] (int) { return random.nextFloat() * 2.0f - 1.0f; },
        sineOnBin (1, 0.7f),
        sineOnBin (2047, 0.3f),
        [] (int n) { return n % 2 == 0 ? 0.25f : -0.25f; },   // all at Nyquist
    };

    juce::dsp::FFT plain (zvui::SpectrumAnalyser::fftOrder);
    for (size_t s = 0; s < signals.size(); ++s)
    {
        zvui::SpectrumAnalyser analyser;
        std::vector<float> ring ((size_t) size), levels ((size_t) bins, -120.0f), expected ((size_t) bins, -120.0f);
        for (int n = 0; n < size; ++n)
            ring[(size_t) n] = signals[s] (n);

        analyser.computeSpectrum (ring, levels);

        std::vector<float> buffer ((size_t) size * 2, 0.0f);
        for (int n = 0; n < size; ++n)
            buffer[(size_t) n] = ring[(size_t) n] * analyser.window[(size_t) n];
        plain.performRealOnlyForwardTransform (buffer.data(), true);

        for (int k = 0; k < bins; ++k)
        {
            const auto re = buffer[(size_t) (2 * k)], im = buffer[(size_t) (2 * k + 1)];
            const auto level = 10.0f * std::log10 ((re * re + im * im) / 4096.0f / 256.0f + 1.0e-14f);
            const auto step = expectedStep (-120.0f, level);
            // Levels well above the floor agree to a thousandth of a dB; near the floor
            // the rounding of the two transforms is all there is.
            ASSERT_NEAR (levels[(size_t) k], step, step > -100.0f ? 1.0e-3f : 0.5f) << "signal " << s << ", bin " << k;
        }
    }
}
