#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace
{
    constexpr double rate = 48000.0;

    // Tones well inside each band for crossovers at 120, 900 and 5200 Hz.
    constexpr double bandTones[4] = { 50.0, 330.0, 2200.0, 14000.0 };

    std::function<float (int, int)> fourTones (float amplitude)
    {
        return [amplitude] (int, int i)
        {
            float sum = 0.0f;
            for (double f : bandTones)
                sum += amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * i / rate);
            return sum;
        };
    }

    std::unique_ptr<ZorvaneProcessor> makeProcessor (int osChoice = 0)
    {
        auto p = std::make_unique<ZorvaneProcessor>();
        makeTransparent (*p, osChoice);
        return p;
    }

    // Amplitude of each band's tone over the last half of a run.
    std::array<double, 4> toneLevels (const std::vector<float>& out)
    {
        std::array<double, 4> levels {};
        for (int b = 0; b < 4; ++b)
            levels[(size_t) b] = toneAmplitude (out, bandTones[b], rate, out.size() / 2, out.size());
        return levels;
    }
}

TEST (BandStage, SteadyStateReductionFollowsTheBandMode)
{
    // A 10 kHz tone alone in band 4 (x3 at 1500 Hz keeps band 3 out of it).
    // Drive 75 % lowers every threshold by 6 dB and adds 3 dB of make-up after the bands.
    struct Case { int mode; float amplitude, thr, ratio; float zorvane; double expectedDb, makeupDb; };
    const Case cases[] = {
        { 0, 0.5f, -30.0f, 4.0f, 50.0f, softKneeGainReduction (toDb (0.5) + 30.0f, 4.0f, 6.0f), 0.0 },
        { 0, 0.5f, -30.0f, 4.0f, 75.0f, softKneeGainReduction (toDb (0.5) + 36.0f, 4.0f, 6.0f), 3.0 },
        { 0, 0.5f, -6.5f, 4.0f, 50.0f, softKneeGainReduction (toDb (0.5) + 6.5f, 4.0f, 6.0f), 0.0 },  // inside the knee
        { 1, 0.01f, -30.0f, 3.0f, 50.0f, 10.0, 0.0 },                                                 // expander, half slope
        { 1, 0.01f, -30.0f, 1.0f, 50.0f, 0.0, 0.0 },
        { 1, 0.01f, -30.0f, 3.0f, 25.0f, 16.0, 0.0 },                                                 // drive 25 %: thr -24 dB
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        set (*p, "x3", 1500.0f);
        set (*p, "zorvane", c.zorvane);
        set (*p, "b4_mode", (float) c.mode);
        set (*p, "b4_thr", c.thr);
        set (*p, "b4_ratio", c.ratio);
        set (*p, "b4_range", 24.0f);
        set (*p, "b4_atk", 0.1f);
        set (*p, "b4_rel", 2000.0f);
        p->prepareToPlay (rate, 512);

        const auto out = run (*p, 48000, 512, sine (10000.0, rate, c.amplitude));
        const double reductionDb = -toDb (toneAmplitude (out[0], 10000.0, rate, 36000, 48000) / c.amplitude);
        EXPECT_NEAR (reductionDb, c.expectedDb - c.makeupDb, 0.35) << "mode " << c.mode << " thr " << c.thr;
        EXPECT_NEAR (p->bandStage.bandFollowers[3].gainReductionDb, c.expectedDb, 0.35) << "mode " << c.mode;
        EXPECT_FLOAT_EQ (p->bandStage.bandFollowers[0].gainReductionDb, 0.0f);
    }
}

TEST (BandStage, EqDinUsesTheRelativeEnvelopeWithItsOwnKnee)
{
    for (float thr : { -40.0f, -24.0f, -10.0f })
    {
        auto p = makeProcessor();
        set (*p, "b2_mode", 2.0f);
        set (*p, "b2_thr", thr);
        set (*p, "b2_ratio", 20.0f);   // capped at 6
        set (*p, "b2_range", 24.0f);
        set (*p, "zorvane", 60.0f);    // thresholds 2.4 dB lower
        p->prepareToPlay (rate, 512);
        run (*p, 24000, 512, fourTones (0.2f));

        const auto& f = p->bandStage.bandFollowers[1];
        const float expected = juce::jlimit (0.0f, 24.0f, softKneeGainReduction (f.relativeEnvelopeDb - (thr - 2.4f + 18.0f) * 0.5f,
                                                                                   6.0f, 12.0f));
        EXPECT_NEAR (f.gainReductionDb, expected, 1.0e-3f) << thr;
        EXPECT_GT (f.relativeEnvelopeDb, -20.0f) << thr;
        EXPECT_FLOAT_EQ (p->bandStage.bandFollowers[0].relativeEnvelopeDb, -120.0f);  // moves only in EQ DIN
    }
}

TEST (BandStage, ReductionIsClampedToTheRange)
{
    auto p = makeProcessor();
    set (*p, "b2_thr", -50.0f);
    set (*p, "b2_ratio", 10.0f);
    set (*p, "b2_range", 3.0f);
    set (*p, "b1_thr", -50.0f);
    set (*p, "b1_ratio", 10.0f);
    set (*p, "b1_range", 0.0f);
    p->prepareToPlay (rate, 512);

    const auto out = run (*p, 24000, 512, fourTones (0.25f));
    const auto levels = toneLevels (out[0]);
    EXPECT_NEAR (toDb (levels[1] / 0.25), -3.0, 0.2);
    EXPECT_NEAR (toDb (levels[0] / 0.25), 0.0, 0.2);   // range 0: no reduction
    EXPECT_FLOAT_EQ (p->bandStage.bandFollowers[1].gainReductionDb, 3.0f);
}

TEST (BandStage, EqDinReactsToTheLevelRelativeToTheWholeSignal)
{
    // Band 4 at -20 dB under a loud band 1: absolute level high, relative level low.
    auto input = [] (int, int i)
    {
        const double t = i / rate;
        return (float) (0.9 * std::sin (2.0 * juce::MathConstants<double>::pi * 50.0 * t)
                        + 0.09 * std::sin (2.0 * juce::MathConstants<double>::pi * 14000.0 * t));
    };

    for (int mode : { 0, 2 })
    {
        auto p = makeProcessor();
        set (*p, "b4_mode", (float) mode);
        set (*p, "b4_thr", -40.0f);
        set (*p, "b4_ratio", 4.0f);
        set (*p, "b4_range", 24.0f);
        p->prepareToPlay (rate, 512);
        run (*p, 48000, 512, input);

        if (mode == 0)
            EXPECT_GT (p->bandStage.bandFollowers[3].gainReductionDb, 10.0f);
        else
            EXPECT_LT (p->bandStage.bandFollowers[3].gainReductionDb, 0.05f);
    }
}

TEST (BandStage, SoloMuteAndBandGain)
{
    struct Case { std::vector<std::pair<const char*, float>> settings; std::array<double, 4> expectedDb; };
    const double off = -100.0;
    const Case cases[] = {
        { { { "b2_solo", 1.0f } }, { off, 0.0, off, off } },
        { { { "b2_solo", 1.0f }, { "b4_solo", 1.0f } }, { off, 0.0, off, 0.0 } },
        { { { "b3_mute", 1.0f } }, { 0.0, 0.0, off, 0.0 } },
        { { { "b1_solo", 1.0f }, { "b1_mute", 1.0f }, { "b3_solo", 1.0f } }, { off, off, 0.0, off } },
        { { { "b1_gain", 6.0f }, { "b4_gain", -12.0f } }, { 6.0, 0.0, 0.0, -12.0 } },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        for (auto& [id, v] : c.settings)
            set (*p, id, v);
        p->prepareToPlay (rate, 512);

        const auto levels = toneLevels (run (*p, 24000, 512, fourTones (0.1f))[0]);
        for (int b = 0; b < 4; ++b)
        {
            const double db = toDb (levels[(size_t) b] / 0.1);
            if (c.expectedDb[(size_t) b] == off)
                EXPECT_LT (db, -25.0) << "band " << b + 1 << " of case " << c.settings.front().first;
            else
                EXPECT_NEAR (db, c.expectedDb[(size_t) b], 0.6) << "band " << b + 1 << " of case " << c.settings.front().first;
        }
    }
}

TEST (BandStage, MutedBandKeepsItsDetectorRunning)
{
    auto p = makeProcessor();
    set (*p, "b2_mute", 1.0f);
    set (*p, "b2_thr", -40.0f);
    set (*p, "b2_ratio", 4.0f);
    set (*p, "b2_range", 24.0f);
    p->prepareToPlay (rate, 512);
    run (*p, 24000, 512, fourTones (0.3f));
    EXPECT_GT (p->bandStage.bandFollowers[1].envelopeDb, -15.0f);
    EXPECT_GT (p->bandStage.bandFollowers[1].gainReductionDb, 10.0f);
}

TEST (BandStage, DeltaIsSilentWithoutReductionAndCarriesWhatTheBandsRemove)
{
    {
        auto p = makeProcessor();
        set (*p, "delta", 1.0f);
        p->prepareToPlay (rate, 512);
        const auto out = run (*p, 12000, 512, fourTones (0.2f));
        float largest = 0.0f;
        for (const auto& ch : out)
            for (auto v : ch)
                largest = juce::jmax (largest, std::abs (v));
        EXPECT_LT (largest, 1.0e-5f);
    }
    {
        auto p = makeProcessor();
        set (*p, "delta", 1.0f);
        set (*p, "b1_gain", -6.0f);
        p->prepareToPlay (rate, 512);
        const auto levels = toneLevels (run (*p, 24000, 512, fourTones (0.2f))[0]);
        EXPECT_NEAR (levels[0] / 0.2, 1.0 - std::pow (10.0, -0.3), 0.02);
        EXPECT_LT (levels[2] / 0.2, 3.0e-3);
        EXPECT_LT (levels[3] / 0.2, 3.0e-3);
    }
}

TEST (BandStage, MidAndSideModesProcessOneComponentAndPassTheOther)
{
    // All band gains +6 dB: the processed component doubles, the passed one stays.
    struct Case { int mode; bool inputIsMid; double expectedGain; };
    const Case cases[] = {
        { 1, true, 2.0 }, { 1, false, 1.0 }, { 2, true, 1.0 }, { 2, false, 2.0 },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        set (*p, "stereo", (float) c.mode);
        setAllBands (*p, "gain", 6.0f);
        p->prepareToPlay (rate, 512);

        const bool mid = c.inputIsMid;
        const auto out = run (*p, 24000, 512, [mid] (int ch, int i)
        {
            const float v = 0.2f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate);
            return (ch == 1 && ! mid) ? -v : v;
        });

        const double gain = std::pow (10.0, 6.0 / 20.0) / 2.0;  // +6 dB is 1.995, not 2
        const double expected = c.expectedGain == 2.0 ? 2.0 * gain : 1.0;
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (toneAmplitude (out[(size_t) ch], 1000.0, rate, 12000, 24000) / 0.2, expected, 0.005)
                << "mode " << c.mode << " mid " << mid << " ch " << ch;
    }
}

TEST (BandStage, PassedComponentSkipsTheCrossoverAndIsOnlyDelayed)
{
    // Pure side in Mid mode (and pure mid in Side mode), bands boosted: the output
    // is the input sample for sample, delayed by the latency.
    for (int mode : { 1, 2 })
    {
        auto p = makeProcessor();
        set (*p, "stereo", (float) mode);
        setAllBands (*p, "gain", 6.0f);
        p->prepareToPlay (rate, 512);
        const int d = p->getLatencySamples();

        auto input = [mode] (int ch, int i)
        {
            const float v = 0.3f * (float) std::sin (0.05 * i) * (float) std::cos (0.0031 * i);
            return (mode == 1 && ch == 1) ? -v : v;
        };
        const auto out = run (*p, 4096, 512, input);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = d; i < 4096; ++i)
                ASSERT_NEAR (out[(size_t) ch][(size_t) i], input (ch, i - d), 1.0e-6f) << mode << " " << ch << " " << i;
    }
}

TEST (BandStage, MidOrSideDeltaDropsThePassedComponent)
{
    for (int mode : { 1, 2 })
    {
        auto p = makeProcessor();
        set (*p, "stereo", (float) mode);
        set (*p, "delta", 1.0f);
        setAllBands (*p, "gain", -6.0f);
        p->prepareToPlay (rate, 512);

        // Left only: equal mid and side.
        const auto out = run (*p, 24000, 512, [] (int ch, int i)
        {
            return ch == 0 ? 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 700.0 * i / rate) : 0.0f;
        });

        const double expected = 0.2 * (1.0 - std::pow (10.0, -0.3));
        for (size_t i = 12000; i < 24000; ++i)
            ASSERT_NEAR (out[1][i], mode == 1 ? out[0][i] : -out[0][i], 1.0e-6f) << mode;
        EXPECT_NEAR (toneAmplitude (out[0], 700.0, rate, 12000, 24000), expected, 0.002) << mode;
    }
}

TEST (BandStage, SidechainDrivesOnlyTheBandsThatSelectIt)
{
    // Main: quiet band-2 tone. Sidechain: loud tones in bands 1 and 2.
    auto input = [] (int ch, int i)
    {
        const double t = i / rate;
        if (ch < 2)
            return (float) (0.01 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t));
        return (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t)
                        + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 50.0 * t));
    };

    struct Case { bool busEnabled; int scChannels; bool b2sc; bool expectReduction; };
    const Case cases[] = {
        { true, 2, true, true },
        { true, 1, true, true },     // one sidechain channel feeds both detectors
        { true, 2, false, false },
        { false, 0, true, false },   // bus disabled: every band hears itself
    };

    for (const auto& c : cases)
    {
        ZorvaneProcessor p;
        makeTransparent (p, 0);
        for (int b : { 0, 1 })
        {
            set (p, bandParamID (b, "thr"), -26.0f);
            set (p, bandParamID (b, "ratio"), 2.0f);
            set (p, bandParamID (b, "range"), 24.0f);
            set (p, bandParamID (b, "atk"), 0.1f);
            set (p, bandParamID (b, "rel"), 2000.0f);
        }
        set (p, "b2_sc", c.b2sc ? 1.0f : 0.0f);

        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (1) = c.busEnabled ? (c.scChannels == 1 ? juce::AudioChannelSet::mono()
                                                                               : juce::AudioChannelSet::stereo())
                                                          : juce::AudioChannelSet::disabled();
        ASSERT_TRUE (p.setBusesLayout (layout));
        p.prepareToPlay (rate, 512);

        const int total = 2 + (c.busEnabled ? c.scChannels : 0);
        const auto out = run (p, 24000, 512, [&] (int ch, int i) { return input (juce::jmin (ch, 2), i); }, total);

        EXPECT_EQ (p.sidechainActive.load(), c.busEnabled);
        if (c.expectReduction)
        {
            // About 10 dB: the band-2 share of the sidechain sits near -6 dB.
            EXPECT_NEAR (p.bandStage.bandFollowers[1].gainReductionDb, 0.5f * (float) (toDb (0.5) + 26.0), 0.6f);
            EXPECT_NEAR (toDb (toneAmplitude (out[0], 330.0, rate, 12000, 24000) / 0.01),
                         -0.5 * (toDb (0.5) + 26.0), 1.0);
        }
        else
        {
            EXPECT_FLOAT_EQ (p.bandStage.bandFollowers[1].gainReductionDb, 0.0f);
        }
        EXPECT_FLOAT_EQ (p.bandStage.bandFollowers[0].gainReductionDb, 0.0f);  // band 1 follows the quiet main signal
        EXPECT_LT (p.bandStage.fullBandFollower.envelopeDb, -30.0f);
    }
}

TEST (BandStage, AttackAndReleaseTimesReachTheFollowersEachBlock)
{
    auto p = makeProcessor();
    set (*p, "b3_atk", 0.1f);
    set (*p, "b3_rel", 5.0f);
    p->prepareToPlay (rate, 512);
    run (*p, 512, 512, [] (int, int) { return 0.0f; });
    EXPECT_FLOAT_EQ (p->bandStage.bandFollowers[2].attackCoef, std::exp (-1.0f / 4.8f));
    EXPECT_FLOAT_EQ (p->bandStage.bandFollowers[2].releaseCoef, std::exp (-1.0f / 240.0f));
    EXPECT_FLOAT_EQ (p->bandStage.fullBandFollower.attackCoef, std::exp (-1.0f / 240.0f));

    set (*p, "b3_rel", 10.0f);
    run (*p, 512, 512, [] (int, int) { return 0.0f; });
    EXPECT_FLOAT_EQ (p->bandStage.bandFollowers[2].releaseCoef, std::exp (-1.0f / 480.0f));
}
