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

    // A meter engine with the processor's companions, prepared at a rate, fed one
    // block at a time (a null right channel reads as silence).
    struct MeterRig
    {
        MeterValues meters;
        GainReductionHistory history;
        ScopeFifo fifo;
        std::atomic<bool> reset { false };
        MeterEngine engine { meters, history, fifo, reset };

        explicit MeterRig (double rate) { engine.prepare (rate); }

        void feed (const float* l, const float* r, int n)
        {
            engine.beginBlock();
            for (int k = 0; k < n; ++k)
                engine.addOutputSample (l[k], r != nullptr ? r[k] : 0.0f, l[k], r != nullptr ? r[k] : 0.0f, 0.0f);
            MeterEngine::BlockReadings readings;
            readings.numSamples = n;
            engine.finishBlock (readings);
        }
    };

    struct Readings { double integrated; double worstShortTermError; };

    Readings measure (const LoudnessCase& c, double rate)
    {
        MeterRig rig (rate);
        auto& meters = rig.meters;

        double phase = 0.0;
        int64_t position = 0;
        double worst = 0.0;
        constexpr int block = 480;   // 10 ms: the readings are looked at well within every 100 ms

        for (int r = 0; r < c.repeats; ++r)
            for (const auto& s : c.segments)
            {
                const auto amplitude = std::pow (10.0, s.dbfs / 20.0);
                const auto n = (int64_t) std::llround (s.seconds * rate);
                float samples[block];
                for (int64_t done = 0; done < n;)
                {
                    const int len = (int) std::min<int64_t> (block, n - done);
                    for (int k = 0; k < len; ++k)
                    {
                        samples[k] = (float) (amplitude * std::sin (phase));
                        phase = std::fmod (phase + 2.0 * pi * 1000.0 / rate, 2.0 * pi);
                    }
                    rig.feed (samples, samples, len);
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
            MeterRig rig (rate);

            std::vector<float> x (4800);
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = (float) (0.5 * std::sin (2.0 * pi * frequency * (double) i + phaseDegrees * pi / 180.0));

            for (int pass = 0; pass < 2; ++pass)
            {
                rig.reset = pass == 1;
                rig.feed (x.data(), nullptr, (int) x.size());
            }

            const double reading = rig.meters.truePeakDb.load();
            EXPECT_LE (reading, -6.0206 + 0.2);
            EXPECT_GE (reading, -6.0206 - 0.4);
            // The test meter can place its points on the readout's grid of 192 kHz
            // where that is a whole multiple of the rate (not at 44.1 kHz).
            if (std::fmod (192000.0, rate) == 0.0)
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

    // ffmpeg's true peak of a file (linear, the largest of the channels) from the
    // metadata of its last 100 ms frame, which carries three decimals (the
    // summary prints only tenths of a dB); negative when ffmpeg fails.
    double runFfmpegTruePeak (const juce::File& wav)
    {
        juce::ChildProcess process;
        juce::StringArray args { "ffmpeg", "-hide_banner", "-nostats", "-i", wav.getFullPathName(),
                                 "-af", "ebur128=peak=true:metadata=1,ametadata=mode=print:key=lavfi.r128.true_peak:file=-",
                                 "-f", "null", "-" };
        if (! process.start (args, juce::ChildProcess::wantStdOut))
            return -1.0;

        const auto text = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (60000) || process.getExitCode() != 0 || ! text.contains ("true_peak="))
            return -1.0;
        return text.fromLastOccurrenceOf ("lavfi.r128.true_peak=", false, false).getDoubleValue();
    }

    bool haveFfmpeg()
    {
        juce::ChildProcess probe;
        return probe.start ("ffmpeg -hide_banner -version") && probe.readAllProcessOutput().contains ("ffmpeg");
    }

    // Writes two channels as a 32-bit float WAV file.
    bool writeWav (const juce::File& file, const Material& m, double rate)
    {
        juce::AudioBuffer<float> buffer (2, (int) m[0].size());
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, m[(size_t) c].data(), (int) m[0].size());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 32, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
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
    setLimiterCase (p, 2, 0, 0.0f, 12.0f);
    p.prepareToPlay (rate, 512);

    const auto input = makeMusic (rate, 6.0);
    const auto out = run (p, (int) input[0].size(), 512, [&] (int c, int i) { return input[(size_t) c][(size_t) i]; });

    juce::TemporaryFile temp (".wav");
    ASSERT_TRUE (writeWav (temp.getFile(), out, rate));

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

//==============================================================================
// TRUE PEAK against ffmpeg's BS.1770 true peak (a long interpolator, flat to
// near half the rate, points at 192 kHz), on the limiter's test materials: the
// material itself read by the meter alone (clicks and bursts reconstruct far over
// full scale, the sweep and the sine carry a lot near half the rate), and what the
// whole chain makes of it at 4X ("tp" on, ceiling -1 dB).
TEST (LoudnessStandard, TruePeakReadoutAgreesWithFfmpegOnTheLimiterMaterials)
{
    if (! haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it)";

    struct MaterialCase { const char* name; Material (*make) (double, double); double seconds; float inDb; };
    const MaterialCase materials[] = {
        { "music +6 dB", makeMusic, 2.0, 6.0f },
        { "music +12 dB", makeMusic, 2.0, 12.0f },
        { "full-scale clicks", makeClicks, 0.6, 0.0f },
        { "clipped noise bursts", makeClippedBursts, 1.0, 0.0f },
        { "sweep 20 Hz - 20 kHz", makeSweep, 1.0, 0.0f },
        { "sine at 0.45 of the rate", makeHighSine, 0.5, 0.0f },
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& m : materials)
        {
            SCOPED_TRACE (std::string (m.name) + " at " + std::to_string ((int) rate) + " Hz");
            // 50 ms of silence before the material (ffmpeg reads a file that starts
            // with full-scale material without the jump from the silence before it,
            // which the meter sees), and 100 ms after it, so that both meters see
            // its end.
            const auto material = m.make (rate, m.seconds);
            const auto gain = std::pow (10.0f, m.inDb / 20.0f);
            const auto lead = (size_t) (0.05 * rate);
            Material input (2, std::vector<float> (lead + material[0].size() + (size_t) (0.1 * rate), 0.0f));
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < material[c].size(); ++i)
                    input[c][lead + i] = gain * material[c][i];

            // The meter alone, on the material as it is ("in" applied as a gain).

            MeterRig rig (rate);
            for (size_t start = 0; start < input[0].size(); start += 512)
            {
                const int n = (int) std::min<size_t> (512, input[0].size() - start);
                rig.feed (input[0].data() + start, input[1].data() + start, n);
            }

            // The whole chain.
            ZorvaneProcessor p;
            setLimiterCase (p, 2, 0, 0.0f, 0.0f);
            p.prepareToPlay (rate, 512);
            const auto out = run (p, (int) input[0].size(), 512, [&] (int c, int i) { return input[(size_t) c][(size_t) i]; });

            juce::TemporaryFile inputFile (".wav"), outputFile (".wav");
            ASSERT_TRUE (writeWav (inputFile.getFile(), input, rate));
            ASSERT_TRUE (writeWav (outputFile.getFile(), out, rate));
            const double ffInput = runFfmpegTruePeak (inputFile.getFile());
            const double ffOutput = runFfmpegTruePeak (outputFile.getFile());
            ASSERT_GT (ffInput, 0.0);
            ASSERT_GT (ffOutput, 0.0);

            const double meterAlone = rig.meters.truePeakDb.load();
            const double chain = p.meters.truePeakDb.load();
            std::printf ("  %-26s %6.0f Hz  material: readout %+7.3f ffmpeg %+7.3f (%+6.3f)   chain: readout %+7.3f ffmpeg %+7.3f (%+6.3f)\n",
                         m.name, rate, meterAlone, peakDb (ffInput), meterAlone - peakDb (ffInput),
                         chain, peakDb (ffOutput), chain - peakDb (ffOutput));
            EXPECT_NEAR (meterAlone, peakDb (ffInput), 0.1) << "material";
            EXPECT_NEAR (chain, peakDb (ffOutput), 0.1) << "chain";
        }
}
