// The limiter's ceiling as a true-peak meter reads the output: every material,
// rate, oversampling choice and character, "tp" on, ceiling -1 dB. At 2X and 4X
// the output's true peak stays within 0.1 dB of the ceiling, at 1X within
// 0.5 dB, and no output sample exceeds it. The plug-in's TRUE PEAK readout follows
// the test meter (and ffmpeg's, in the loudness tests). Also: what the guard after
// the limiter leaves alone, and "tp" off.

#include "AudioTestHelpers.h"
#include "TruePeakReference.h"
#include "processor/dsp/OutputStage.h"

#include <gtest/gtest.h>

#include <string>

using namespace audiotest;
using namespace truepeaktest;

namespace
{
    struct MaterialCase
    {
        const char* name;
        Material (*make) (double rate, double seconds);
        double seconds;
        float inDb;   // "in"
    };

    const MaterialCase materials[] = {
        { "music +6 dB", makeMusic, 2.0, 6.0f },
        { "music +12 dB", makeMusic, 2.0, 12.0f },
        { "full-scale clicks", makeClicks, 0.6, 0.0f },
        { "clipped noise bursts", makeClippedBursts, 1.0, 0.0f },
        { "sweep 20 Hz - 20 kHz", makeSweep, 1.0, 0.0f },
        { "sine at 0.45 of the rate", makeHighSine, 0.5, 0.0f },
    };

    // Each character with its own drive, so that make-up, saturation and the
    // threshold offset all get their turn.
    struct CharacterCase { int character; float drive; };
    const CharacterCase characters[] = { { 0, 0.0f }, { 1, 50.0f }, { 2, 100.0f } };

    struct Rendered
    {
        Material out;
        float truePeakReadoutDb = -100.0f;
    };

    Rendered render (const Material& input, double rate, int os, const CharacterCase& ch, float inDb)
    {
        ZorvaneProcessor p;
        setLimiterCase (p, os, ch.character, ch.drive, inDb);
        p.prepareToPlay (rate, 512);

        Rendered r;
        r.out = run (p, (int) input[0].size(), 512, [&] (int c, int i) { return input[(size_t) c][(size_t) i]; });
        r.truePeakReadoutDb = p.meters.truePeakDb.load();
        return r;
    }

    struct RateAndOs { double rate; int os; };

    class TruePeakCeiling : public testing::TestWithParam<RateAndOs> {};
}

TEST_P (TruePeakCeiling, HoldsOnEveryMaterialAndCharacter)
{
    const auto [rate, os] = GetParam();
    const float ceiling = std::pow (10.0f, -1.0f / 20.0f);
    const double allowedDb = os == 0 ? 0.5 : 0.1;

    for (const auto& m : materials)
    {
        const auto input = m.make (rate, m.seconds);
        for (const auto& ch : characters)
        {
            SCOPED_TRACE (std::string (m.name) + ", character " + std::to_string (ch.character));
            const auto r = render (input, rate, os, ch, m.inDb);

            // True peak as a BS.1770-4 meter reads it: points at 192 kHz where that
            // is a multiple of the rate; elsewhere a meter resampling to 192 kHz
            // finds points anywhere in the interval, so a finer grid.
            const double grid = std::fmod (192000.0, rate) == 0.0 ? 192000.0 : 384000.0;
            const double peak = std::max (truePeak (r.out[0], rate, false, grid), truePeak (r.out[1], rate, false, grid));
            EXPECT_LE (peakDb (peak), -1.0 + allowedDb);
            EXPECT_LE (std::max (samplePeak (r.out[0]), samplePeak (r.out[1])), ceiling * (1.0f + 1.0e-6f));

            // The readout: the two interpolation filters differ only close to half
            // the rate (the test meter's rolls off earlier), where these materials
            // carry a lot. Where 192 kHz is no whole multiple of the rate (44.1 kHz)
            // the readout's points lie elsewhere than the test meter's finer grid,
            // which near half the rate moves a reading by up to a few tenths of a dB.
            EXPECT_NEAR (r.truePeakReadoutDb, peakDb (peak), std::fmod (192000.0, rate) == 0.0 ? 0.1 : 0.4);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndOversampling, TruePeakCeiling,
                          testing::Values (RateAndOs { 44100.0, 0 }, RateAndOs { 44100.0, 1 }, RateAndOs { 44100.0, 2 },
                                           RateAndOs { 48000.0, 0 }, RateAndOs { 48000.0, 1 }, RateAndOs { 48000.0, 2 },
                                           RateAndOs { 96000.0, 0 }, RateAndOs { 96000.0, 1 }, RateAndOs { 96000.0, 2 }),
                          [] (const testing::TestParamInfo<RateAndOs>& info)
                          {
                              return std::to_string ((int) info.param.rate) + "Hz_" + std::to_string (1 << info.param.os) + "X";
                          });

TEST (TruePeakCeiling, TheTestMeterReadsInterSamplePeaks)
{
    // The meter the table relies on: sines at 0.5 sampled 45 degrees off their
    // peaks, up to 0.4 of the rate, within 0.12 dB.
    for (const double rate : { 48000.0, 96000.0 })
        for (const double frequency : { 0.1, 0.25, 0.4 })
        {
            std::vector<float> x (4096);
            for (size_t i = 0; i < x.size(); ++i)
                x[i] = (float) (0.5 * std::sin (2.0 * pi * frequency * (double) i + pi / 4.0));
            EXPECT_NEAR (peakDb (truePeak (x, rate, true)), peakDb (0.5), 0.12) << rate << " " << frequency;
        }
}

//==============================================================================
// The guard after the limiter, on its own: where the signal stays clear of the
// ceiling the output is the input delayed, to the bit; it only acts around overs.
TEST (TruePeakGuard, LeavesEverythingButTheOversAloneAndHoldsThem)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        TruePeakGuard guard;
        guard.prepare (rate);
        const int delay = guard.getLatency();
        EXPECT_EQ (delay, expectedGuardDelay (rate));

        // A 5 kHz tone at -6 dBFS with three short bursts 4 dB over a -1 dB
        // ceiling, 0.1 s apart.
        const float ceiling = std::pow (10.0f, -1.0f / 20.0f);
        const int n = (int) (rate * 0.4);
        std::vector<float> in[2] = { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
        std::vector<bool> hot ((size_t) n, false);
        for (int i = 0; i < n; ++i)
        {
            const bool burst = i > 0 && (i % (int) (rate * 0.1)) < (int) (rate * 0.002);
            const float level = burst ? std::pow (10.0f, 3.0f / 20.0f) : 0.5f;
            in[0][(size_t) i] = level * (float) std::sin (2.0 * pi * 5000.0 * i / rate);
            in[1][(size_t) i] = level * (float) std::cos (2.0 * pi * 5000.0 * i / rate);
            hot[(size_t) i] = burst;
        }

        std::vector<float> out[2] = { in[0], in[1] };
        for (int start = 0; start < n; start += 300)   // blocks of 300
        {
            const int len = std::min (300, n - start);
            guard.process (out[0].data() + start, out[1].data() + start, len, true, ceiling);
        }

        // Samples farther than the guard's reach from any burst sample are the
        // input delayed; near the bursts the output is held under the ceiling.
        const int reach = delay + 2;
        int changed = 0;
        for (int j = delay; j < n; ++j)
        {
            const int k = j - delay;
            bool nearBurst = false;
            for (int d = -reach; d <= reach && ! nearBurst; ++d)
                nearBurst = k + d >= 0 && k + d < n && hot[(size_t) (k + d)];

            for (int c = 0; c < 2; ++c)
            {
                ASSERT_LE (std::abs (out[c][(size_t) j]), ceiling) << j;
                if (! nearBurst)
                    ASSERT_EQ (out[c][(size_t) j], in[c][(size_t) k]) << "sample " << j;
                else if (out[c][(size_t) j] != in[c][(size_t) k])
                    ++changed;
            }
        }
        EXPECT_GT (changed, 0);
        EXPECT_LE (peakDb (std::max (truePeak (out[0], rate), truePeak (out[1], rate))), -1.0 + 0.1);
    }
}

TEST (TruePeakGuard, InactiveItIsAPlainDelay)
{
    TruePeakGuard guard;
    guard.prepare (48000.0);
    const int delay = guard.getLatency();

    // Far over the ceiling, and a reduction under way when it is switched off.
    std::vector<float> in[2] = { std::vector<float> (4000), std::vector<float> (4000) };
    for (size_t i = 0; i < 4000; ++i)
    {
        in[0][i] = 1.5f * (float) std::sin (0.3 * (double) i);
        in[1][i] = -in[0][i];
    }
    std::vector<float> out[2] = { in[0], in[1] };
    guard.process (out[0].data(), out[1].data(), 1000, true, 0.5f);
    guard.process (out[0].data() + 1000, out[1].data() + 1000, 3000, false, 0.5f);

    for (int c = 0; c < 2; ++c)
        for (int j = 1000; j < 4000; ++j)
            ASSERT_EQ (out[c][(size_t) j], in[c][(size_t) (j - delay)]) << j;
}

TEST (TruePeakGuard, TpOffKeepsTheWholeChainUnlimited)
{
    // With "tp" off the output goes over the ceiling as before: no clamp anywhere.
    ZorvaneProcessor p;
    makeTransparent (p, 2);
    set (p, "tp", 0.0f);
    set (p, "in", 6.0f);
    p.prepareToPlay (48000.0, 512);
    const auto input = makeMusic (48000.0, 1.0);
    const auto out = run (p, (int) input[0].size(), 512, [&] (int c, int i) { return input[(size_t) c][(size_t) i]; });
    EXPECT_GT (samplePeak (out[0]), 1.2f);
}
