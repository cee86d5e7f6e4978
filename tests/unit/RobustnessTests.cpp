// What hosts throw at a plug-in: odd rates and block sizes, empty blocks,
// repeated prepares, bus changes between blocks, wild automation and
// non-finite input.

#include "processor/ZorvaneProcessor.h"
#include "common/AllocationCounter.h"
#include "common/ProcessorHarness.h"
#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // 1.5 ms of samples, rounded to nearest: 44100 Hz gives 66.15, so 66, and 192000 Hz gives 288.
    // The floor of 8 would matter only at rates of a few kHz, well below those tested here.
    int expectedLookahead (double rate)
    {
        return juce::jmax (8, (int) std::round (rate * 0.0015));
    }

    int expectedLatency (ZorvaneProcessor& p, int os)
    {
        float oversampler = 0.0f;
        if (os == 1) oversampler = p.oversampling2x->getLatencyInSamples();
        if (os == 2) oversampler = p.oversampling4x->getLatencyInSamples();
        return (int) std::round (oversampler) + expectedLookahead (p.currentSampleRate)
               + audiotest::expectedGuardDelay (p.currentSampleRate);
    }

    // A deterministic stereo programme: two detuned tones plus noise.
    float programme (int channel, int i, double rate)
    {
        const auto t = i / rate;
        // The sample index is converted to unsigned, so the product wraps modulo 2^32 instead of
        // overflowing a signed int. Sixteen of the resulting bits are scaled to the range -0.5 to
        // just under 0.5. Since the value depends only on channel, index and rate, a sample is the
        // same however the programme is cut into blocks.
        const auto noise = (float) (((i * 1103515245u + 12345u + (unsigned) channel * 7919u) >> 9) & 0xffff) / 65536.0f - 0.5f;
        return (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + channel) * t)
                        + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 3100.0 * t)) + 0.1f * noise;
    }

    // Runs totalSamples of the programme in blocks whose sizes come from nextSize;
    // returns the main output channels, interleaved by channel.
    std::vector<std::vector<float>> runProgramme (ZorvaneProcessor& p, int channels, int totalSamples,
                                                  const std::function<int()>& nextSize, int extraChannels = 0)
    {
        // Extra channels are numbered after the main ones and carry the programme too, so with two
        // main channels a stereo sidechain gets low tones of 112 and 113 Hz. They are fed to the
        // processor but left out of the result.
        std::vector<std::vector<float>> out ((size_t) channels);
        juce::AudioBuffer<float> buffer (channels + extraChannels, 8192);
        juce::MidiBuffer midi;

        for (int start = 0; start < totalSamples;)
        {
            // The last block is cut to what remains: 48000 samples in blocks of 4096 end with one
            // of 2944. nextSize must return at least 1, because a zero would leave start where it
            // is and the loop would never end.
            const auto n = juce::jmin (nextSize(), totalSamples - start);
            // The last argument keeps the storage allocated above when the block shrinks. Old
            // content may be left behind, which is harmless because the loops below write every
            // sample of every channel.
            buffer.setSize (channels + extraChannels, n, false, false, true);
            for (int c = 0; c < channels + extraChannels; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, programme (c, start + i, p.currentSampleRate));

            p.processBlock (buffer, midi);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    out[(size_t) c].push_back (buffer.getSample (c, i));
            start += n;
        }
        return out;
    }

    bool allFinite (const std::vector<std::vector<float>>& channels)
    {
        for (auto& c : channels)
            for (auto x : c)
                if (! std::isfinite (x))
                    return false;
        return true;
    }

    // Gain match and dither off: the chain is then deterministic.
    void makeDeterministic (ZorvaneProcessor& p)
    {
        p.setPlainValueById ("gainmatch", 0.0f);
        p.setPlainValueById ("dither", 0.0f);
    }
}

TEST (Robustness, EveryRateAndBlockSizeGivesFiniteOutputAndTheRightLatency)
{
    const double rates[] = { 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000 };
    const int sizes[] = { 1, 7, 64, 512, 4096, 8192 };

    for (auto rate : rates)
        for (int os = 0; os < 3; ++os)
        {
            ZorvaneProcessor p;
            p.setPlainValueById ("os", (float) os);
            p.prepareToPlay (rate, 512);
            ASSERT_EQ (p.getLatencySamples(), expectedLatency (p, os)) << rate << " os " << os;
            if (os == 0)
            {
                EXPECT_EQ (p.getLatencySamples(), expectedLookahead (rate) + audiotest::expectedGuardDelay (rate));
            }

            juce::Random random ((juce::int64) rate + os);
            size_t next = 0;
            const auto out = runProgramme (p, 2, (int) (rate * 0.15), [&]
            {
                // Fixed sizes in turn, then random ones.
                return next < std::size (sizes) ? sizes[next++] : 1 + random.nextInt (3000);
            });

            EXPECT_TRUE (allFinite (out)) << rate << " os " << os;
            EXPECT_EQ (p.getLatencySamples(), expectedLatency (p, os)) << rate << " os " << os;
        }
}

TEST (Robustness, OutputDoesNotDependOnThePreparedSizeOrTheBlockSize)
{
    // Hosts prepare with their own buffer sizes (and often another one for an
    // offline render) and then send blocks of any length up to it, or beyond.
    // Gain match is off: it measures once per block by design.
    struct Case { int os; int channels; int preset; bool sidechain; };
    // In order: oversampling setting, main channels, preset index, and whether a stereo sidechain
    // is connected and keyed.
    const Case cases[] = { { 0, 2, 0, false }, { 1, 2, 0, false }, { 1, 2, 12, true }, { 2, 2, 5, false }, { 1, 1, 0, false } };

    struct Framing { int prepared; std::vector<int> pattern; };
    // The first entry must stay first, since every later framing is compared with its output.
    // Several patterns go beyond their prepared size, such as blocks of 3000 after preparing for
    // 16.
    const Framing framings[] = {
        { 512, { 512 } }, // the reference
        { 512, { 1 } },
        { 512, { 7 } },
        { 512, { 4096 } },
        { 512, { 1, 7, 64, 333, 512, 1, 100 } },
        { 8192, { 3000, 8192, 1, 7, 64, 2048 } },
        { 8192, { 512 } },
        { 1000, { 999, 1, 1000, 17 } },
        { 16, { 3000, 5, 16, 3 } },
        { 4096, {} }, // random sizes of 1 to 5000
    };

    for (auto c : cases)
    {
        std::vector<std::vector<float>> reference;

        for (size_t f = 0; f < std::size (framings); ++f)
        {
            const auto& framing = framings[f];
            // A new processor for each framing, so no filter, envelope or delay state carries over
            // from the one before.
            ZorvaneProcessor p;
            p.presetManager->applyPreset (c.preset);
            // The test's own settings come after the preset so that they are the last values
            // written.
            makeDeterministic (p);
            p.setPlainValueById ("os", (float) c.os);
            if (c.sidechain)
                p.setPlainValueById ("b2_sc", 1.0f);
            ASSERT_TRUE (p.setBusesLayout (zvtest::makeLayout (c.channels, c.sidechain ? 2 : 0)));
            p.prepareToPlay (48000.0, framing.prepared);

            size_t next = 0;
            juce::Random random (5);
            const auto out = runProgramme (p, c.channels, 48000, [&]
            {
                // The pattern repeats until the programme ends: { 999, 1, 1000, 17 } gives 2017
                // samples per round. An empty pattern has no length to take the remainder by, so
                // it must be handled first.
                return framing.pattern.empty() ? 1 + random.nextInt (5000)
                                               : framing.pattern[next++ % framing.pattern.size()];
            }, c.sidechain ? 2 : 0);
            // Checked before comparing, since a NaN differs even from itself and would be reported
            // below as a framing difference.
            ASSERT_TRUE (allFinite (out));

            if (f == 0)
            {
                reference = out;
                continue;
            }

            // The comparison is exact, with no tolerance. Channels are scanned one after the
            // other, so a later channel can differ at an earlier sample; the minimum keeps the
            // earliest index over all of them.
            int differing = 0, first = -1;
            for (size_t ch = 0; ch < out.size(); ++ch)
                for (size_t i = 0; i < out[ch].size(); ++i)
                    if (out[ch][i] != reference[ch][i])
                    {
                        ++differing;
                        first = first < 0 ? (int) i : juce::jmin (first, (int) i);
                    }
            EXPECT_EQ (differing, 0) << "os " << c.os << " channels " << c.channels << " preset " << c.preset
                                     << " prepared " << framing.prepared << " framing #" << f << ", first at " << first;
        }
    }
}

TEST (Robustness, EmptyBlocksAndBuffersWithoutChannelsChangeNothing)
{
    ZorvaneProcessor p;
    p.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    // The two ways a block can hold nothing: channels without samples, and a length without
    // channels.
    juce::AudioBuffer<float> empty (2, 0);
    juce::AudioBuffer<float> noChannels (0, 256);
    p.processBlock (empty, midi);
    p.processBlock (noChannels, midi);

    // The history must not have advanced and the meters must still show their idle readings. The
    // last check of this test shows that real audio does move the true peak, so these do not pass
    // merely because the meter is dead.
    EXPECT_EQ (p.history.writeCount.load(), 0);
    EXPECT_EQ (p.meters.shortTermLufs.load(), -70.0f);
    EXPECT_EQ (p.meters.truePeakDb.load(), -100.0f);

    // Still processes normally afterwards.
    const auto out = runProgramme (p, 2, 4800, [] { return 480; });
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (p.meters.truePeakDb.load(), -100.0f);
}

// One processor is prepared again and again without being released in between. Rates and sizes go
// both up and down, and the last setting repeats the first, so buffers must cope with shrinking as
// well as growing.
TEST (Robustness, RepeatedPrepareWithOtherRatesAndSizes)
{
    ZorvaneProcessor p;
    p.setPlainValueById ("os", 2.0f);
    const std::pair<double, int> settings[] = {
        { 48000.0, 512 }, { 96000.0, 64 }, { 44100.0, 4096 }, { 192000.0, 8 }, { 22050.0, 1024 }, { 48000.0, 512 },
    };

    for (auto [rate, block] : settings)
    {
        p.prepareToPlay (rate, block);
        // The processor keeps at least 16 samples per block: the setting with 8 must give 16, the
        // others their own size.
        EXPECT_EQ (p.maxBlockSize, juce::jmax (16, block));
        EXPECT_EQ (p.getLatencySamples(), expectedLatency (p, 2)) << rate;

        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding directly. The run lasts 50 ms, which at 192 kHz means 1200 blocks of 8 samples.
        const auto out = runProgramme (p, 2, (int) (rate * 0.05), [block = block] { return block; });
        EXPECT_TRUE (allFinite (out)) << rate << "/" << block;
    }
}

// The sidechain cycles through none, stereo and mono from block to block, with no prepareToPlay
// after a change, while all four bands are keyed from it.
TEST (Robustness, SidechainBusEnabledAndDisabledBetweenBlocks)
{
    ZorvaneProcessor p;
    for (int b = 1; b <= 4; ++b)
        p.setPlainValueById (bandParamID (b - 1, "sc"), 1.0f);
    ASSERT_TRUE (p.setBusesLayout (zvtest::makeLayout (2, 2)));
    p.prepareToPlay (48000.0, 512);

    juce::MidiBuffer midi;
    juce::Random random (3);
    for (int block = 0; block < 40; ++block)
    {
        const int sidechainChannels = (block % 3 == 0) ? 0 : (block % 3 == 1 ? 2 : 1);
        // Input bus 1 is the sidechain; bus 0 is the main input. Giving a disabled bus a layout
        // with channels also enables it again, so the other branch needs no enable call.
        auto* bus = p.getBus (true, 1);
        if (sidechainChannels == 0)
            bus->enable (false);
        else
            ASSERT_TRUE (bus->setCurrentLayout (juce::AudioChannelSet::canonicalChannelSet (sidechainChannels)));

        // The channel count must follow the bus layout just set: two main channels, then zero, one
        // or two for the sidechain.
        juce::AudioBuffer<float> buffer (2 + sidechainChannels, 512);
        zvtest::fillNoise (buffer, random);
        p.processBlock (buffer, midi);

        EXPECT_TRUE (zvtest::allFinite (buffer, 2, 512)) << block;
        // The flag has to follow the bus within the same block, not one block later.
        EXPECT_EQ (p.sidechainActive.load(), sidechainChannels > 0) << block;
    }
}

TEST (Robustness, RandomParameterJumpsEveryBlockForAMinute)
{
    ZorvaneProcessor p;
    ASSERT_TRUE (p.setBusesLayout (zvtest::makeLayout (2, 2)));
    p.prepareToPlay (48000.0, 512);

    juce::Random random (2024);
    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;
    const int blocks = 48000 * 60 / 512;
    int limitedBlocks = 0;

    for (int block = 0; block < blocks; ++block)
    {
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (random.nextFloat());

        // Half the blocks hold the limiter on, to check the true-peak reading.
        const bool limiting = block % 2 == 0;
        if (limiting)
        {
            p.setPlainValueById ("tp", 1.0f);
            p.setPlainValueById ("delta", 0.0f);
        }
        p.resetPeaksRequested = true;

        // Loud input, sometimes far above full scale.
        const auto peak = (block % 5 == 0) ? 8.0f : 1.0f;
        zvtest::fillNoise (buffer, random, peak);
        p.processBlock (buffer, midi);

        ASSERT_TRUE (zvtest::allFinite (buffer, 2, 512)) << "block " << block;

        if (limiting)
        {
            // Under automation every gain ramps, so the output need not stay under the
            // ceiling; but the reading, restarted by the reset request of every block,
            // is never below the block's own sample peak.
            float samplePeak = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 512; ++k)
                    samplePeak = std::max (samplePeak, std::abs (buffer.getSample (c, k)));
            EXPECT_GE (p.meters.truePeakDb.load(), 20.0f * std::log10 (samplePeak + 1.0e-9f) - 1.0e-3f) << "block " << block;
            ++limitedBlocks;
        }
    }

    EXPECT_GT (limitedBlocks, 0);
    EXPECT_TRUE (std::isfinite (p.meters.integratedLufs.load()));
    EXPECT_TRUE (std::isfinite (p.meters.correlation.load()));
    EXPECT_TRUE (std::isfinite (p.meters.gainMatchDb.load()));
}

// Each case puts one kind of bad value, as a single sample or a whole block, into block 20 of an
// otherwise ordinary noise run. Channels 0 and 1 are the main input, 2 and 3 the sidechain.
TEST (Robustness, NonFiniteInputDoesNotPoisonTheProcessor)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case { float value; bool wholeBlock; int channel; int os; bool gainMatch; };
    const Case cases[] = {
        { nan, false, 0, 0, false }, { inf, false, 1, 1, true }, { -inf, false, 0, 2, false },
        { nan, true, 0, 1, true },   { inf, true, 1, 2, false },
        { nan, false, 2, 1, false }, // in the sidechain
        { -inf, true, 3, 0, true },
    };

    for (auto c : cases)
    {
        ZorvaneProcessor p;
        // All bands listen to the sidechain, so a bad value there reaches the detectors instead of
        // being ignored.
        for (int b = 0; b < zv::numBands; ++b)
            p.setPlainValueById (bandParamID (b, "sc"), 1.0f);
        p.setPlainValueById ("os", (float) c.os);
        p.setPlainValueById ("gainmatch", c.gainMatch ? 1.0f : 0.0f);
        ASSERT_TRUE (p.setBusesLayout (zvtest::makeLayout (2, 2)));
        p.prepareToPlay (48000.0, 256);

        juce::Random random (11);
        juce::AudioBuffer<float> buffer (4, 256);
        juce::MidiBuffer midi;
        int lastNonFinite = -1;

        for (int block = 0; block < 60; ++block)
        {
            zvtest::fillNoise (buffer, random);
            if (block == 20)
            {
                if (c.wholeBlock)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (c.channel, i, c.value);
                else
                    buffer.setSample (c.channel, 100, c.value);
            }

            p.processBlock (buffer, midi);
            // Keeps the latest bad block, not the first, so a relapse long after recovery also
            // fails. Minus one means the output never went bad.
            if (! zvtest::allFinite (buffer, 2, 256))
                lastNonFinite = block;
        }

        // Finite again within a few blocks of the bad one, and for good.
        EXPECT_LE (lastNonFinite, 22) << "value " << c.value << " channel " << c.channel << " os " << c.os;
        // A filter or running average that once took in a NaN would keep it, so finite readings 39
        // blocks later show that none got stuck.
        EXPECT_TRUE (std::isfinite (p.meters.shortTermLufs.load()));
        EXPECT_TRUE (std::isfinite (p.meters.truePeakDb.load()));
        EXPECT_TRUE (std::isfinite (p.meters.correlation.load()));
        EXPECT_TRUE (std::isfinite (p.meters.gainMatchDb.load()));
        EXPECT_TRUE (std::isfinite (p.meters.bandLevelDb[0].load()));
    }
}

namespace
{
    // Gathers the meters and the whole history into one list, so a single loop can check them all.
    // Every history slot is included, so a bad value recorded during a huge block still counts as
    // long as it has not been overwritten.
    std::vector<float> meterReadings (const ZorvaneProcessor& p)
    {
        const auto& m = p.meters;
        std::vector<float> values { m.inputPeak[0], m.inputPeak[1], m.limiterGainReductionDb, m.shortTermLufs,
                                    m.integratedLufs, m.truePeakDb, m.plrDb, m.correlation, m.gainMatchDb };
        for (int b = 0; b < zv::numBands; ++b)
        {
            values.push_back (m.bandGainReductionDb[b]);
            values.push_back (m.bandLevelDb[b]);
        }
        for (int i = 0; i < GainReductionHistory::numSlots; ++i)
        {
            values.push_back (p.history.gainReductionDb[i]);
            values.push_back (p.history.inputLevel[i]);
        }
        return values;
    }

    // Fills a block of the ordinary programme, or of one of the huge inputs.
    enum class Huge { none, scattered, alternating, wholeBlock };

    // start is the position in the whole run, which keeps the tones continuous across blocks. The
    // scattered spikes need two channels and at least 302 samples.
    void fillBlock (juce::AudioBuffer<float>& buffer, int start, Huge huge)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                float x = programme (c, start + i, 48000.0);
                // The square of 1e19 is 1e38, which still fits a float (largest about 3.4e38), but
                // the sum of four such squares does not. 3e38 overflows as soon as it is squared
                // or doubled, so the two inputs reach overflow at different stages.
                if (huge == Huge::alternating)
                    x = (i % 2 == 0 ? 1.0e19f : -1.0e19f);
                else if (huge == Huge::wholeBlock)
                    x = 3.0e38f;
                buffer.setSample (c, i, x);
            }

        if (huge == Huge::scattered)
        {
            buffer.setSample (0, 10, 1.0e30f);
            buffer.setSample (1, 11, 1.0e30f);
            buffer.setSample (0, 200, 3.0e38f);
            buffer.setSample (1, 300, -3.0e38f);
            buffer.setSample (0, 301, -3.0e38f);
        }
    }
}

TEST (Robustness, HugeFiniteInputNeverGivesNonFiniteOutputAndTheChainRecovers)
{
    struct Case { int os; std::vector<Huge> bad; bool gainMatch; bool bypass; int character; float mix; };
    const Case cases[] = {
        { 0, { Huge::scattered, Huge::alternating }, false, false, 1, 100.0f },
        { 1, { Huge::scattered, Huge::alternating }, false, false, 1, 100.0f },
        { 2, { Huge::scattered, Huge::alternating }, false, false, 1, 100.0f },
        { 0, { Huge::wholeBlock }, false, false, 2, 100.0f },
        { 1, { Huge::alternating }, true, false, 2, 50.0f },
        { 2, { Huge::wholeBlock, Huge::scattered }, true, false, 0, 100.0f },
        { 1, { Huge::alternating, Huge::wholeBlock }, false, true, 1, 100.0f },
        { 0, { Huge::scattered }, false, true, 2, 0.0f },
    };

    constexpr int blockSize = 512;
    constexpr int blocksBefore = 47, blocksAfter = 188;          // 0.5 s and 2 s
    // Rounded up to whole blocks: 4800 samples need 10 blocks of 512, or about 107 ms.
    constexpr int recoveryBlocks = (4800 + blockSize - 1) / blockSize; // 100 ms

    for (const auto& c : cases)
    {
        // The same programme through a processor that never sees the huge blocks.
        ZorvaneProcessor p, reference;
        // Both processors get the same settings, so only the huge blocks can set them apart.
        // makeDeterministic switches gain match off, so the case's own gain match value has to be
        // written after it.
        for (auto* q : { &p, &reference })
        {
            makeDeterministic (*q);
            q->setPlainValueById ("os", (float) c.os);
            q->setPlainValueById ("gainmatch", c.gainMatch ? 1.0f : 0.0f);
            q->setPlainValueById ("bypass", c.bypass ? 1.0f : 0.0f);
            q->setPlainValueById ("character", (float) c.character);
            q->setPlainValueById ("mix", c.mix);
            q->prepareToPlay (48000.0, blockSize);
        }

        const auto what = [&c] { return "os " + std::to_string (c.os) + " bad blocks " + std::to_string (c.bad.size())
                                        + " gainmatch " + std::to_string (c.gainMatch) + " bypass " + std::to_string (c.bypass); };

        juce::AudioBuffer<float> buffer (2, blockSize), referenceBuffer (2, blockSize);
        juce::MidiBuffer midi;
        const int totalBlocks = blocksBefore + (int) c.bad.size() + blocksAfter;
        double power = 0.0, referencePower = 0.0;
        bool outputFinite = true, metersFinite = true;
        long allocations = 0;

        for (int block = 0; block < totalBlocks; ++block)
        {
            // Counts from the first bad block and is negative before it. With two bad blocks,
            // blocks 47 and 48 are the bad ones.
            const int badIndex = block - blocksBefore;
            const bool isBad = badIndex >= 0 && badIndex < (int) c.bad.size();
            fillBlock (buffer, block * blockSize, isBad ? c.bad[(size_t) badIndex] : Huge::none);
            fillBlock (referenceBuffer, block * blockSize, Huge::none);

            {
                // The count covers only this one call. The braces end it before the checks, whose
                // meterReadings builds a vector and would be counted too.
                zvtest::ScopedAllocationCount count;
                p.processBlock (buffer, midi);
                allocations += count.stop();
            }
            reference.processBlock (referenceBuffer, midi);

            // Output must stay finite during the huge blocks as well, while the meters below get
            // the recovery time first. With two bad blocks their check starts at block 59.
            outputFinite = outputFinite && zvtest::allFinite (buffer, 2, blockSize);

            if (badIndex >= (int) c.bad.size() + recoveryBlocks)
                for (auto value : meterReadings (p))
                    metersFinite = metersFinite && std::isfinite (value);

            if (block >= totalBlocks - 47)
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                    {
                        power += juce::square ((double) buffer.getSample (ch, i));
                        referencePower += juce::square ((double) referenceBuffer.getSample (ch, i));
                    }
        }

        EXPECT_TRUE (outputFinite) << what();
        EXPECT_TRUE (metersFinite) << what();
        EXPECT_EQ (allocations, 0) << what();

        // Sounding as before: the last half second within 1 dB of the undisturbed
        // processor (gain match averages over seconds, so only finiteness there).
        if (! c.gainMatch)
        {
            // The small constant on both sides keeps the logarithm defined when the output is
            // silent: two silent outputs give a ratio of 1, or 0 dB.
            EXPECT_NEAR (10.0 * std::log10 ((power + 1e-12) / (referencePower + 1e-12)), 0.0, 1.0) << what();
        }
    }
}

TEST (Robustness, FiniteInputIsProcessedAsItWouldBeWithoutNonFiniteBlocksElsewhere)
{
    // Two processors see the same audio, except that one also gets a NaN block
    // that the other sees as silence: from then on both must agree exactly.
    ZorvaneProcessor a, b;
    for (auto* p : { &a, &b })
    {
        makeDeterministic (*p);
        p->prepareToPlay (48000.0, 256);
    }

    juce::Random random (17);
    juce::AudioBuffer<float> bufferA (2, 256), bufferB (2, 256);
    juce::MidiBuffer midi;
    float worst = 0.0f;

    for (int block = 0; block < 40; ++block)
    {
        zvtest::fillNoise (bufferA, random);
        // Both processors must get the same noise, so it is drawn once and copied before either of
        // them overwrites its buffer with output.
        bufferB.makeCopyOf (bufferA);
        if (block == 10)
        {
            // Apart from the one NaN the block is zero in both buffers, so it makes no difference
            // here whether the processor drops the bad sample or silences the whole block.
            bufferA.clear();
            bufferB.clear();
            bufferA.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
            bufferA.setSample (0, 4, 0.0f);
        }

        a.processBlock (bufferA, midi);
        b.processBlock (bufferB, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                worst = juce::jmax (worst, std::abs (bufferA.getSample (c, i) - bufferB.getSample (c, i)));
    }
    EXPECT_EQ (worst, 0.0f);
}

TEST (Robustness, HundredProcessorsCreatedPreparedProcessingAndDestroyed)
{
    // Leaks show up under LeakSanitizer in the sanitizer build.
    juce::Random random (8);
    // Sidechain and rate alternate together while the oversampling setting runs through three
    // values, so six combinations repeat. Each processor is destroyed at the end of its round,
    // before the next one is built.
    for (int i = 0; i < 100; ++i)
    {
        auto p = std::make_unique<ZorvaneProcessor>();
        ASSERT_TRUE (p->setBusesLayout (zvtest::makeLayout (2, i % 2 == 0 ? 2 : 0)));
        p->setPlainValueById ("os", (float) (i % 3));
        p->prepareToPlay (i % 2 == 0 ? 48000.0 : 96000.0, 256);

        // Sized from the layout in force: four channels with the sidechain, two without.
        juce::AudioBuffer<float> buffer (p->getTotalNumInputChannels(), 256);
        juce::MidiBuffer midi;
        for (int block = 0; block < 4; ++block)
        {
            zvtest::fillNoise (buffer, random);
            p->processBlock (buffer, midi);
        }
        ASSERT_TRUE (zvtest::allFinite (buffer, 2, 256));
    }
}

TEST (Robustness, StateWithMalformedUtf8IsIgnoredNotParsed)
{
    // Malformed UTF-8 inside a quoted attribute sends JUCE 7's XML reader into
    // an endless loop; such a blob is damaged and must change nothing.
    ZorvaneProcessor source;
    source.setPlainValueById ("in", 6.0f);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    auto text = juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 8);
    // The searched text has seven characters, so adding eight lands just after the first character
    // of the value. If nothing is found, indexOf gives -1 and the result is 7, which the check
    // below rejects.
    const auto at = text.indexOf ("value=\"") + 8;
    ASSERT_GT (at, 8);
    const char bad[] = { (char) 0xbb, (char) 0x94, (char) 0xa6, (char) 0xf2, 'G' };

    juce::MemoryBlock damaged;
    // The eight header bytes plus the text up to the cut. The position counts characters, so it is
    // converted to a UTF-8 byte count before being used on the raw data.
    damaged.append (blob.getData(), 8 + (size_t) text.substring (0, at).getNumBytesAsUTF8());
    damaged.append (bad, sizeof (bad));
    // Carries on in the original where the first part stopped. The size now includes the inserted
    // bytes, so they are subtracted again: with a first part of 100 bytes, copying resumes at byte
    // 100.
    damaged.append (static_cast<const char*> (blob.getData()) + damaged.getSize() - sizeof (bad),
                    blob.getSize() - (damaged.getSize() - sizeof (bad)));
    // The text has grown by the five inserted bytes, so the length stored at offset 4 of the
    // header is rewritten to cover everything after those eight bytes.
    const auto length = (juce::int32) (damaged.getSize() - 8);
    std::memcpy (static_cast<char*> (damaged.getData()) + 4, &length, 4);

    ZorvaneProcessor target;
    const auto before = target.parameters.getRawParameterValue ("in")->load();
    // If the damaged text got as far as the XML reader, the test would hang here rather than fail.
    target.setStateInformation (damaged.getData(), (int) damaged.getSize());
    EXPECT_EQ (target.parameters.getRawParameterValue ("in")->load(), before);

    // The undamaged blob still loads.
    target.setStateInformation (blob.getData(), (int) blob.getSize());
    // Shows that the blob was good before it was damaged, and that the rejected load left the
    // target able to take a new state.
    EXPECT_EQ (target.parameters.getRawParameterValue ("in")->load(), 6.0f);
}
