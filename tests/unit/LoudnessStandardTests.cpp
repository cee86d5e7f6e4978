// The loudness and true-peak readouts against the public test cases of EBU
// Tech 3341 (signals generated here) and, on a music-like mix through the whole
// chain, against ffmpeg's ebur128 meter (skipped when ffmpeg is not installed).

#include "AudioTestHelpers.h"
#include "TruePeakReference.h"
#include "processor/dsp/Meters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

using namespace audiotest;
using namespace truepeaktest;

namespace
{
    // A stereo 1 kHz sine in segments of (seconds, dBFS per channel).
    struct Segment { double seconds; double dbfs; };

    struct LoudnessCase
    {
        const char* name;
        std::vector<Segment> segments;
        int repeats;
        double integrated;   // expected LUFS, NaN when not checked
        double shortTerm;    // expected LUFS at every 100 ms after the first 3 s, NaN when not checked
    };

    const double unchecked = std::numeric_limits<double>::quiet_NaN();

    // Tech 3341 test cases for two channels (1 to 5, and 9 for the short-term
    // window); each reads within +-0.1 LU.
    const LoudnessCase techCases[] = {
        { "case 1: -23 dBFS, 20 s", { { 20.0, -23.0 } }, 1, -23.0, -23.0 },
        { "case 2: -33 dBFS, 20 s", { { 20.0, -33.0 } }, 1, -33.0, -33.0 },
        { "case 3: -36 / -23 / -36 dBFS", { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } }, 1, -23.0, unchecked },
        { "case 4: -72 / -36 / -23 / -36 / -72 dBFS",
          { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } }, 1, -23.0, unchecked },
        { "case 5: -26 / -20 / -26 dBFS", { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } }, 1, -23.0, unchecked },
        { "case 9: 1.34 s at -20, 1.66 s at -30 dBFS, five times", { { 1.34, -20.0 }, { 1.66, -30.0 } }, 5, unchecked, -23.0 },
    };

    struct Readings { double integrated; double worstShortTermError; };

    Readings measure (const LoudnessCase& c, double rate)
    {
        MeterValues meters;
        GainReductionHistory history;
        ScopeFifo fifo;
        std::atomic<bool> reset { false };
        MeterEngine engine (meters, history, fifo, reset);
        engine.prepare (rate);

        double phase = 0.0;
        int64_t position = 0;
        double worst = 0.0;
        const int block = 480;   // 10 ms: the readings are looked at well within every 100 ms

        for (int r = 0; r < c.repeats; ++r)
            for (const auto& s : c.segments)
            {
                const auto amplitude = std::pow (10.0, s.dbfs / 20.0);
                const auto n = (int64_t) std::llround (s.seconds * rate);
                for (int64_t done = 0; done < n;)
                {
                    const int len = (int) std::min<int64_t> (block, n - done);
                    engine.beginBlock();
                    for (int k = 0; k < len; ++k)
                    {
                        const auto v = (float) (amplitude * std::sin (phase));
                        phase = std::fmod (phase + 2.0 * pi * 1000.0 / rate, 2.0 * pi);
                        engine.addOutputSample (v, v, v, v, 0.0f);
                    }
                    MeterEngine::BlockReadings readings;
                    readings.numSamples = len;
                    engine.finishBlock (readings);
                    done += len;
                    position += len;

                    if (! std::isnan (c.shortTerm) && position >= (int64_t) (3.0 * rate))
                        worst = std::max (worst, std::abs (meters.shortTermLufs.load() - c.shortTerm));
                }
            }

        return { meters.integratedLufs.load(), worst };
    }
}

TEST (LoudnessStandard, Tech3341CasesReadWithinATenthOfALoudnessUnit)
{
    for (const double rate : { 48000.0, 44100.0 })
        for (const auto& c : techCases)
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string ((int) rate) + " Hz");
            const auto r = measure (c, rate);
            if (! std::isnan (c.integrated))
                EXPECT_NEAR (r.integrated, c.integrated, 0.1);
            if (! std::isnan (c.shortTerm))
                EXPECT_LE (r.worstShortTermError, 0.1);
        }
}

TEST (LoudnessStandard, TruePeakOfQuarterRateSinesAtSeveralPhases)
{
    // Sines at a quarter of the rate (an eighth at 96 kHz, read at 2X), -6 dBFS,
    // at phases that put the samples on and off the peaks: the reading stays
    // within the 0.2 dB over / 0.4 dB under that a true-peak meter is allowed, and
    // within 0.1 dB of the test meter. The hold is reset after a first block, so
    // that the sine's abrupt start is not part of the reading.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const double phaseDegrees : { 0.0, 22.5, 45.0, 67.5 })
        {
            const double frequency = rate > 50000.0 ? 0.125 : 0.25;
            SCOPED_TRACE (std::to_string ((int) rate) + " Hz, " + std::to_string (phaseDegrees) + " degrees");
            MeterValues meters;
            GainReductionHistory history;
            ScopeFifo fifo;
            std::atomic<bool> reset { false };
            MeterEngine engine (meters, history, fifo, reset);
            engine.prepare (rate);

            std::vector<float> x (4800);
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = (float) (0.5 * std::sin (2.0 * pi * frequency * (double) i + phaseDegrees * pi / 180.0));

            for (int pass = 0; pass < 2; ++pass)
            {
                reset = pass == 1;
                engine.beginBlock();
                for (float v : x)
                    engine.addOutputSample (v, 0.0f, v, 0.0f, 0.0f);
                MeterEngine::BlockReadings readings;
                readings.numSamples = (int) x.size();
                engine.finishBlock (readings);
            }

            const double reading = meters.truePeakDb.load();
            EXPECT_LE (reading, -6.0206 + 0.2);
            EXPECT_GE (reading, -6.0206 - 0.4);
            EXPECT_NEAR (reading, peakDb (truePeak (x, rate, true, 192000.0)), 0.1);
            EXPECT_NEAR (reading, peakDb (truePeak (x, rate, true)), 0.15);   // a finer grid
        }
}

//==============================================================================
namespace
{
    // ffmpeg's ebur128 summary of a file: integrated loudness, true peak and the
    // last short-term value of its frame log.
    struct FfmpegReadings { double integrated = 0.0, truePeak = 0.0, shortTerm = 0.0; bool ok = false; juce::String lastFrame; };

    FfmpegReadings runFfmpeg (const juce::File& wav)
    {
        FfmpegReadings r;
        juce::ChildProcess process;
        juce::StringArray args { "ffmpeg", "-hide_banner", "-nostats", "-loglevel", "verbose", "-i", wav.getFullPathName(),
                                 "-af", "ebur128=peak=true:framelog=verbose", "-f", "null", "-" };
        if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return r;

        const auto text = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (60000) || process.getExitCode() != 0)
            return r;

        const auto summary = text.fromLastOccurrenceOf ("Summary:", false, false);
        const auto number = [] (const juce::String& s, const char* key)
        {
            return s.fromFirstOccurrenceOf (key, false, false).trimStart().getDoubleValue();
        };
        r.integrated = number (summary.fromFirstOccurrenceOf ("Integrated loudness:", false, false), "I:");
        r.truePeak = number (summary.fromFirstOccurrenceOf ("True peak:", false, false), "Peak:");
        r.lastFrame = text.upToLastOccurrenceOf ("Summary:", false, false).fromLastOccurrenceOf ("t:", true, false)
                          .upToFirstOccurrenceOf ("\n", false, false);
        r.shortTerm = r.lastFrame.fromFirstOccurrenceOf (" S:", false, false).trimStart().getDoubleValue();
        r.ok = summary.contains ("Peak:");
        return r;
    }

    bool haveFfmpeg()
    {
        juce::ChildProcess probe;
        return probe.start ("ffmpeg -hide_banner -version") && probe.readAllProcessOutput().contains ("ffmpeg");
    }
}

TEST (LoudnessStandard, ReadoutsAgreeWithFfmpegOnAMusicMixThroughTheChain)
{
    if (! haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it)";

    // The mix driven 12 dB into the limiter at 48 kHz, 4X; 6 s, a whole number of
    // 100 ms steps, so both meters end on the same short-term window.
    const double rate = 48000.0;
    ZorvaneProcessor p;
    set (p, "tp", 1.0f);
    set (p, "ceiling", -1.0f);
    set (p, "os", 2.0f);
    set (p, "character", 0.0f);
    set (p, "zorvane", 0.0f);
    set (p, "in", 12.0f);
    set (p, "dither", 0.0f);
    p.prepareToPlay (rate, 512);

    const auto input = makeMusic (rate, 6.0);
    const auto out = run (p, (int) input[0].size(), 512, [&] (int c, int i) { return input[(size_t) c][(size_t) i]; });

    juce::TemporaryFile temp (".wav");
    {
        juce::AudioBuffer<float> buffer (2, (int) out[0].size());
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, out[(size_t) c].data(), (int) out[0].size());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (temp.getFile()), rate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
    }

    const auto ff = runFfmpeg (temp.getFile());
    ASSERT_TRUE (ff.ok);

    // ffmpeg prints tenths of a dB; its points lie at 192 kHz, as the test meter's here.
    const double testMeter = peakDb (std::max (truePeak (out[0], rate, false, 192000.0), truePeak (out[1], rate, false, 192000.0)));
    EXPECT_NEAR (ff.truePeak, testMeter, 0.1) << "test meter";
    EXPECT_LE (ff.truePeak, -1.0 + 0.1);
    EXPECT_NEAR (p.meters.truePeakDb.load(), ff.truePeak, 0.1);
    EXPECT_NEAR (p.meters.integratedLufs.load(), ff.integrated, 0.1);
    EXPECT_NEAR (p.meters.shortTermLufs.load(), ff.shortTerm, 0.1) << ff.lastFrame;
}
