#include "ContentFixture.h"
#include "editor/analysis/ListenAnalysis.h"

#include <cmath>

// The listen analysis: its measurements, thresholds, problem search, treatments
// and console texts, on the editor content with and without audio.
namespace
{
    using ListenAnalysis = ContentFixture;

    constexpr int numDisplayPoints = 541;

    // Display point of the spectrum view nearest to a frequency.
    int pointFor (double hz)
    {
        return (int) std::lround (540.0 * std::log (hz / 20.0) / std::log (1000.0));
    }

    double pointFrequency (int i)
    {
        return 20.0 * std::pow (1000.0, i / 540.0);
    }

    // A flat averaged spectrum with smooth peaks (point, height above the floor in dB).
    std::vector<float> spectrumWithPeaks (std::initializer_list<std::pair<int, float>> peaks, float floorDb = -60.0f)
    {
        std::vector<float> points ((size_t) numDisplayPoints, floorDb);

        for (const auto& [centre, height] : peaks)
            for (int i = 0; i < numDisplayPoints; ++i)
                points[(size_t) i] += height * (float) std::exp (-0.5 * std::pow ((i - centre) / 2.0, 2.0));

        return points;
    }

    // Puts an averaged spectrum into the content as the sum of `count` spectra.
    void loadSpectrum (zvui::Content& content, const std::vector<float>& average, int count = 5)
    {
        content.listenSpectrumSum = average;

        for (auto& v : content.listenSpectrumSum)
            v *= (float) count;

        content.listenSpectrumCount = count;
    }

    // Levels 0.5 dB apart, shuffled; of 21 the 90th percentile is p90 and the 30th p90 - 6.
    std::vector<float> levelsWithP90 (float p90, int count = 21)
    {
        std::vector<float> levels;

        for (int k = 0; k < count; ++k)
            levels.push_back (p90 + (float) ((k * 11) % count - 18) * 0.5f);

        return levels;
    }

    void setPeaks (ZorvaneProcessor& p, float left, float right)
    {
        p.meters.inputPeak[0].store (left);
        p.meters.inputPeak[1].store (right);
    }

    const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");
    const juce::String minusSign = juce::String::fromUTF8 ("\xe2\x88\x92");
}

//==============================================================================
TEST (ListenPercentile, TakesTheRoundedRankOfTheSortedValues)
{
    struct Case { int count; float p; int rank; };

    for (const auto c : { Case { 21, 0.3f, 6 }, Case { 21, 0.9f, 18 }, Case { 20, 0.9f, 17 },
                          Case { 5, 0.625f, 3 }, Case { 1, 0.9f, 0 }, Case { 10, 0.0f, 0 },
                          // Ranks that fall on a half go up: 5 x 0.9, 15 x 0.9, 235 x 0.9, 5 x 0.3.
                          Case { 6, 0.9f, 5 }, Case { 16, 0.9f, 14 }, Case { 236, 0.9f, 212 }, Case { 6, 0.3f, 2 },
                          Case { 10, 1.0f, 9 }, Case { 10, 1.5f, 9 }, Case { 10, -0.5f, 0 } })
    {
        SCOPED_TRACE (juce::String (c.count) + " values, p " + juce::String (c.p));

        // Values 0 .. count-1 in a scrambled order: the rank is the value.
        std::vector<float> values;
        for (int k = 0; k < c.count; ++k)
            values.push_back ((float) ((k * 11 + 3) % c.count));

        const auto original = values;
        EXPECT_FLOAT_EQ (zvui::percentile (values, c.p), (float) c.rank);
        EXPECT_EQ (values, original);
    }
}

TEST (ListenPercentile, OfNothingIsMinusThirty)
{
    EXPECT_FLOAT_EQ (zvui::percentile ({}, 0.9f), -30.0f);
}

TEST (ListenMovingAverage, AveragesOverTheWindowShrinkingAtTheEnds)
{
    const auto out = zvui::movingAverage ({ 3.0f, 6.0f, 9.0f, 0.0f, 0.0f, 12.0f }, 1);
    const std::vector<float> expected { 4.5f, 6.0f, 5.0f, 3.0f, 4.0f, 6.0f };
    ASSERT_EQ (out.size(), expected.size());

    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_FLOAT_EQ (out[i], expected[i]) << "point " << i;

    // A half-width wider than the list gives the mean everywhere.
    for (auto v : zvui::movingAverage ({ 1.0f, 2.0f, 6.0f }, 30))
        EXPECT_FLOAT_EQ (v, 3.0f);

    EXPECT_TRUE (zvui::movingAverage ({}, 3).empty());
}

//==============================================================================
TEST_F (ListenAnalysis, SilentTicksCountNothingAndTheAnalysisWaits)
{
    content.toggleListen();
    setPeaks (processor, 0.003f, 0.001f);          // at the gate
    content.inputSpectrum.assign ((size_t) numDisplayPoints, -40.0f);

    for (int b = 0; b < 4; ++b)
        processor.meters.bandLevelDb[b].store (-20.0f);

    for (int i = 0; i < 200; ++i)
        content.tick (0.1);

    EXPECT_TRUE (content.listening);
    EXPECT_DOUBLE_EQ (content.listenSeconds, 0.0);
    EXPECT_EQ (content.listenSpectrumCount, 0);

    for (const auto& levels : content.listenBandLevels)
        EXPECT_TRUE (levels.empty());

    EXPECT_TRUE (content.getListenConsoleText().contains (ellipsis + " 0%\n"));
}

TEST_F (ListenAnalysis, CountedTicksCollectLevelsAboveTheFloorAndSumTheSpectrum)
{
    content.toggleListen();                        // no spectrum yet: an empty sum
    EXPECT_TRUE (content.listenSpectrumSum.empty());

    setPeaks (processor, 0.0f, 0.0031f);
    const float levels[4] = { -20.0f, -70.0f, -69.9f, -100.0f };
    for (int b = 0; b < 4; ++b)
        processor.meters.bandLevelDb[b].store (levels[b]);

    content.inputSpectrum.assign ((size_t) numDisplayPoints, -40.0f);
    content.tick (0.125);
    content.inputSpectrum.assign ((size_t) numDisplayPoints, -50.0f);
    content.tick (0.125);

    EXPECT_DOUBLE_EQ (content.listenSeconds, 0.25);
    EXPECT_EQ (content.listenBandLevels[0], (std::vector<float> { -20.0f, -20.0f }));
    EXPECT_TRUE (content.listenBandLevels[1].empty());
    EXPECT_EQ (content.listenBandLevels[2].size(), 2u);
    EXPECT_TRUE (content.listenBandLevels[3].empty());
    EXPECT_EQ (content.listenSpectrumCount, 2);
    ASSERT_EQ (content.listenSpectrumSum.size(), (size_t) numDisplayPoints);
    EXPECT_FLOAT_EQ (content.listenSpectrumSum[100], -90.0f);

    // A spectrum of another size starts the sum again.
    content.inputSpectrum.assign (300, -10.0f);
    content.tick (0.125);
    EXPECT_EQ (content.listenSpectrumCount, 1);
    ASSERT_EQ (content.listenSpectrumSum.size(), 300u);
    EXPECT_FLOAT_EQ (content.listenSpectrumSum[0], -10.0f);
}

TEST_F (ListenAnalysis, EndsAfterEightSecondsOfSignal)
{
    content.toggleListen();
    setPeaks (processor, 0.5f, 0.5f);

    for (int i = 0; i < 63; ++i)
        content.tick (0.125);

    EXPECT_TRUE (content.listening);
    EXPECT_TRUE (content.getListenConsoleText().contains (ellipsis + " 98%\n"));

    content.tick (0.125);
    EXPECT_FALSE (content.listening);
    EXPECT_TRUE (content.analysisDone);
}

//==============================================================================
TEST_F (ListenAnalysis, BandThresholdsFollowTheLevelsModeRatioSourceAndDrive)
{
    struct Case { const char* what; int mode; float ratio, zorvane; int source; float p90, expected; };

    const Case cases[] = {
        { "comp, voz, drive 50",            0, 4.0f,  50.0f, 0, -20.0f, -20.0f - 4.0f / 0.75f },
        { "comp, voz, drive 100",           0, 4.0f, 100.0f, 0, -20.0f, -20.0f - 4.0f / 0.75f + 12.0f },
        { "ratio below 1.2 counts as 1.2",  0, 1.0f,  50.0f, 0, -20.0f, -44.0f },
        { "clamped at -60",                 0, 1.0f,  50.0f, 0, -40.0f, -60.0f },
        { "clamped at 0",                   0, 20.0f, 50.0f, 0,  10.0f,   0.0f },
        { "instrumento margin 3",           0, 2.0f,  50.0f, 1, -10.0f, -16.0f },
        { "drums margin 4",                 0, 2.0f,  50.0f, 2, -10.0f, -18.0f },
        { "master margin 2, drive 0",       0, 2.0f,   0.0f, 3, -10.0f, -26.0f },
        { "expand: 30th percentile",        1, 4.0f,  50.0f, 0, -20.0f, -26.0f },
        { "expand, drive 75",               1, 4.0f,  75.0f, 2, -20.0f, -20.0f },
        { "eq din keeps its threshold",     2, 4.0f,  50.0f, 0, -20.0f, -33.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set ("b2_thr", -33.0f);
        set ("b2_mode", (float) c.mode);
        set ("b2_ratio", c.ratio);
        set ("zorvane", c.zorvane);
        set ("source", (float) c.source);

        content.toggleListen();
        content.listenBandLevels[1] = levelsWithP90 (c.p90);
        content.finishListenAnalysis();

        EXPECT_NEAR (plain ("b2_thr"), c.expected, 0.051f);   // snapped to 0.1 dB
    }
}

TEST_F (ListenAnalysis, BandsWithTooFewLevelsKeepTheirThresholds)
{
    for (const auto* band : { "b1", "b3" })
    {
        set (juce::String (band) + "_thr", -33.0f);
        set (juce::String (band) + "_mode", 0.0f);
    }

    content.toggleListen();
    content.listenBandLevels[0] = levelsWithP90 (-10.0f, 19);
    content.listenBandLevels[2] = levelsWithP90 (-10.0f, 20);
    content.finishListenAnalysis();

    EXPECT_FLOAT_EQ (plain ("b1_thr"), -33.0f);
    EXPECT_NE (plain ("b3_thr"), -33.0f);
    EXPECT_TRUE (content.analysisDone);
    EXPECT_TRUE (content.getListenConsoleText().contains ("> 0 problemas corregidos"));
}

//==============================================================================
TEST_F (ListenAnalysis, ProblemsNeedFiveSpectra)
{
    loadSpectrum (content, spectrumWithPeaks ({ { 300, 20.0f } }), 4);
    content.detectProblems (0);
    EXPECT_TRUE (content.problems.empty());

    loadSpectrum (content, spectrumWithPeaks ({ { 300, 20.0f } }), 5);
    content.detectProblems (0);
    EXPECT_EQ (content.problems.size(), 1u);
}

TEST_F (ListenAnalysis, PeaksAreSoughtFrom45HzTo13kHzOnly)
{
    // Point 63 is at 44.8 Hz, 64 at 45.4 Hz, 506 at 12.9 kHz and 507 at 13.1 kHz.
    for (const auto& [point, found] : { std::pair { 63, false }, std::pair { 64, true },
                                       std::pair { 506, true }, std::pair { 507, false } })
    {
        SCOPED_TRACE (juce::String (point) + ": " + juce::String (pointFrequency (point)) + " Hz");
        loadSpectrum (content, spectrumWithPeaks ({ { point, 20.0f } }));
        content.detectProblems (0);

        ASSERT_EQ (content.problems.size(), found ? 1u : 0u);

        if (found)
        {
            EXPECT_NEAR (content.problems[0].frequency, pointFrequency (point), 0.01);
        }
    }
}

TEST_F (ListenAnalysis, SmallOrLowPeaksAreNoProblems)
{
    // 4 dB high: local minus broad average just below 3 dB.
    loadSpectrum (content, spectrumWithPeaks ({ { 300, 4.0f } }));
    content.detectProblems (0);
    EXPECT_TRUE (content.problems.empty());

    // A clear peak whose level stays at -80 dB or below.
    loadSpectrum (content, spectrumWithPeaks ({ { 300, 20.0f } }, -105.0f));
    content.detectProblems (0);
    EXPECT_TRUE (content.problems.empty());
}

TEST_F (ListenAnalysis, PeaksCloserThanSixTenthsOfAnOctaveCountOnce)
{
    // 27 points are 0.50 octave, 33 points 0.61 octave.
    loadSpectrum (content, spectrumWithPeaks ({ { 300, 20.0f }, { 327, 15.0f } }));
    content.detectProblems (3);
    ASSERT_EQ (content.problems.size(), 1u);
    EXPECT_NEAR (content.problems[0].frequency, pointFrequency (300), 0.01);

    loadSpectrum (content, spectrumWithPeaks ({ { 300, 15.0f }, { 333, 20.0f } }));
    content.detectProblems (3);
    ASSERT_EQ (content.problems.size(), 2u);
    EXPECT_NEAR (content.problems[0].frequency, pointFrequency (333), 0.01);   // larger excess first
    EXPECT_NEAR (content.problems[1].frequency, pointFrequency (300), 0.01);
}

TEST_F (ListenAnalysis, AtMostThreeProblemsLargestFirst)
{
    loadSpectrum (content, spectrumWithPeaks ({ { 120, 12.0f }, { 220, 24.0f }, { 320, 18.0f }, { 420, 30.0f } }));
    content.detectProblems (1);

    ASSERT_EQ (content.problems.size(), 3u);
    EXPECT_NEAR (content.problems[0].frequency, pointFrequency (420), 0.01);
    EXPECT_NEAR (content.problems[1].frequency, pointFrequency (220), 0.01);
    EXPECT_NEAR (content.problems[2].frequency, pointFrequency (320), 0.01);
}

TEST_F (ListenAnalysis, EachProblemIsNamedAndTreatedBySourceAndFrequency)
{
    struct Case
    {
        double hz; int source; float startGain;
        const char* name; const char* action; int band; float gain; int mode;
    };

    // Crossovers at 120, 900 and 5200 Hz; modes start at COMP.
    const Case cases[] = {
        { 80.0,   2,  5.5f, "Kick 80 Hz",                   "+ pegada",          0,  6.0f, 0 },
        { 80.0,   2,  6.0f, "Kick 80 Hz",                   "+ pegada",          0,  6.0f, 0 },
        { 72.0,   0,  0.0f, "Retumbe 72 Hz",                "\xe2\x88\x92" "2 dB", 0, -2.0f, 0 },
        { 160.0,  3,  0.0f, "Retumbe 161 Hz",               "\xe2\x88\x92" "2 dB", 1, -2.0f, 0 },
        { 301.0,  2, -5.0f, "Barro 301 Hz",                 "\xe2\x88\x92" "2 dB", 1, -6.0f, 0 },
        { 701.0,  2,  0.0f, "Caja con cart\xc3\xb3n 701 Hz", "\xe2\x88\x92" "2 dB", 1, -2.0f, 0 },
        { 701.0,  1,  0.0f, "Encajonado 701 Hz",            "\xe2\x88\x92" "2 dB", 1, -2.0f, 0 },
        { 1002.0, 0,  0.0f, "Resonancia 1.0 kHz",           "din\xc3\xa1mico",    2,  0.0f, 2 },
        { 2486.0, 3,  0.0f, "Resonancia 2.5 kHz",           "din\xc3\xa1mico",    2,  0.0f, 2 },
        { 6325.0, 0,  0.0f, "Sibilancia 6.3 kHz",           "de-esser",           3,  0.0f, 2 },
        { 6325.0, 2,  0.0f, "Hi-hats \xc3\xa1speros 6.3 kHz", "din\xc3\xa1mico",  3,  0.0f, 2 },
        { 6325.0, 1,  0.0f, "Brillo \xc3\xa1spero 6.3 kHz",  "din\xc3\xa1mico",   3,  0.0f, 2 },
        { 6325.0, 3,  0.0f, "Brillo \xc3\xa1spero 6.3 kHz",  "din\xc3\xa1mico",   3,  0.0f, 2 },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name);
        SCOPED_TRACE (name + ", source " + juce::String (c.source));

        for (int b = 0; b < 4; ++b)
        {
            set (bandParamID (b, "gain"), b == c.band ? c.startGain : 0.0f);
            set (bandParamID (b, "mode"), 0.0f);
        }

        loadSpectrum (content, spectrumWithPeaks ({ { pointFor (c.hz), 20.0f } }));
        content.detectProblems (c.source);

        ASSERT_EQ (content.problems.size(), 1u);
        const auto& problem = content.problems[0];
        EXPECT_EQ (problem.name, name);
        EXPECT_EQ (problem.action, juce::String::fromUTF8 (c.action));
        EXPECT_EQ (problem.band, c.band);
        EXPECT_FLOAT_EQ (plain (bandParamID (c.band, "gain")), c.gain);
        EXPECT_FLOAT_EQ (plain (bandParamID (c.band, "mode")), (float) c.mode);

        for (int b = 0; b < 4; ++b)
        {
            if (b != c.band)
            {
                EXPECT_FLOAT_EQ (plain (bandParamID (b, "gain")), 0.0f) << "band " << b;
                EXPECT_FLOAT_EQ (plain (bandParamID (b, "mode")), 0.0f) << "band " << b;
            }
        }
    }
}

TEST_F (ListenAnalysis, TreatmentsInOneBandAddUpWithinSixDecibels)
{
    // 210 Hz and 321 Hz, 0.61 octave apart, both in band 2 (120 .. 900 Hz).
    for (const auto& [startGain, endGain] : { std::pair { 0.0f, -4.0f }, std::pair { -3.0f, -6.0f },
                                             std::pair { -5.0f, -6.0f } })
    {
        SCOPED_TRACE (startGain);
        set ("b2_gain", startGain);
        loadSpectrum (content, spectrumWithPeaks ({ { 184, 20.0f }, { 217, 20.0f } }));
        content.detectProblems (0);

        ASSERT_EQ (content.problems.size(), 2u);
        EXPECT_TRUE (content.problems[0].name.startsWith ("Barro "));
        EXPECT_TRUE (content.problems[1].name.startsWith ("Barro "));
        EXPECT_FLOAT_EQ (plain ("b2_gain"), endGain);
    }
}

TEST_F (ListenAnalysis, ATreatmentNeverMovesAGainTheWrongWay)
{
    // A band already set beyond the treatments' limit stays there instead of
    // being pulled back across it by a cut that would raise it, or a lift that would lower it.
    set ("b1_gain", 10.0f);
    loadSpectrum (content, spectrumWithPeaks ({ { pointFor (80.0), 20.0f } }));
    content.detectProblems (2);
    ASSERT_EQ (content.problems.size(), 1u);
    EXPECT_FLOAT_EQ (plain ("b1_gain"), 10.0f);

    set ("b1_gain", -10.0f);
    content.detectProblems (0);
    ASSERT_EQ (content.problems.size(), 1u);
    EXPECT_EQ (content.problems[0].action, minusSign + "2 dB");
    EXPECT_FLOAT_EQ (plain ("b1_gain"), -10.0f);
}

TEST_F (ListenAnalysis, ProblemBandsFollowTheCrossovers)
{
    set ("x1", 30.0f);
    set ("x2", 250.0f);
    set ("x3", 1500.0f);
    set ("b3_mode", 0.0f);

    // 1002 Hz lies in band 3 (250 .. 1500 Hz) now.
    loadSpectrum (content, spectrumWithPeaks ({ { pointFor (1002.0), 20.0f } }));
    content.detectProblems (0);
    ASSERT_EQ (content.problems.size(), 1u);
    EXPECT_EQ (content.problems[0].band, 2);
    EXPECT_FLOAT_EQ (plain ("b3_mode"), 2.0f);
}

//==============================================================================
TEST_F (ListenAnalysis, ConsoleTextsByState)
{
    set ("source", 1.0f);
    EXPECT_EQ (content.getListenConsoleText(), "> elige la fuente\n> pulsa ESCUCHAR\n> deja sonar 8 s");

    content.toggleListen();
    EXPECT_EQ (content.getListenConsoleText(),
               "> escuchando instrumento" + ellipsis + " 0%\n> midiendo bandas\n> buscando resonancias");

    content.listenSeconds = 3.3;
    EXPECT_EQ (content.getListenConsoleText(),
               "> escuchando instrumento" + ellipsis + " 41%\n> midiendo bandas\n> buscando resonancias");

    content.listenSeconds = 7.99;
    EXPECT_TRUE (content.getListenConsoleText().contains (" 99%\n"));

    set ("source", 2.0f);
    loadSpectrum (content, spectrumWithPeaks ({ { 150, 20.0f }, { 300, 20.0f } }));
    content.finishListenAnalysis();
    EXPECT_EQ (content.getListenConsoleText(), "> fuente: drums\n> 2 problemas corregidos\n> umbrales ajustados");

    set ("source", 3.0f);
    EXPECT_TRUE (content.getListenConsoleText().startsWith ("> fuente: master\n"));
    set ("source", 0.0f);
    EXPECT_TRUE (content.getListenConsoleText().startsWith ("> fuente: voz\n"));
}

TEST_F (ListenAnalysis, StartStopAndClear)
{
    // Pressing again while listening goes back to idle with no results.
    content.toggleListen();
    content.listenBandLevels[0] = { -20.0f };
    content.toggleListen();
    EXPECT_FALSE (content.listening);
    EXPECT_FALSE (content.analysisDone);
    EXPECT_TRUE (content.problems.empty());

    // A press in the done state clears the results and starts again.
    const auto gainBefore = plain ("b3_gain");
    content.toggleListen();
    EXPECT_TRUE (content.listenBandLevels[0].empty());
    loadSpectrum (content, spectrumWithPeaks ({ { 300, 20.0f } }));
    content.finishListenAnalysis();
    ASSERT_EQ (content.problems.size(), 1u);

    content.inputSpectrum.assign ((size_t) numDisplayPoints, -50.0f);
    content.toggleListen();
    EXPECT_TRUE (content.listening);
    EXPECT_FALSE (content.analysisDone);
    EXPECT_TRUE (content.problems.empty());
    EXPECT_EQ (content.listenSpectrumCount, 0);
    EXPECT_EQ (content.listenSpectrumSum, std::vector<float> ((size_t) numDisplayPoints, 0.0f));
    EXPECT_DOUBLE_EQ (content.listenSeconds, 0.0);

    // Clearing stops a running analysis and leaves the collected data (and treatments) alone.
    content.listenBandLevels[1] = { -30.0f };
    content.clearAnalysis();
    EXPECT_FALSE (content.listening);
    EXPECT_FALSE (content.analysisDone);
    EXPECT_EQ (content.listenBandLevels[1].size(), 1u);
    EXPECT_FLOAT_EQ (plain ("b3_gain"), gainBefore - 2.0f);

    // Clearing the done state drops the results.
    content.toggleListen();
    loadSpectrum (content, spectrumWithPeaks ({ { 300, 20.0f } }));
    content.finishListenAnalysis();
    content.clearAnalysis();
    EXPECT_FALSE (content.analysisDone);
    EXPECT_TRUE (content.problems.empty());
}

TEST_F (ListenAnalysis, OneUndoStepTakesBackAFinishedAnalysisAndRedoGivesItBack)
{
    edit ("b1_thr", -30.0f);                       // an earlier edit with its own step
    set ("b1_ratio", 4.0f);
    set ("b2_gain", 0.0f);
    set ("b3_mode", 0.0f);

    content.toggleListen();
    content.listenBandLevels[0] = levelsWithP90 (-20.0f);
    loadSpectrum (content, spectrumWithPeaks ({ { pointFor (301.0), 20.0f }, { pointFor (2486.0), 20.0f } }));
    content.finishListenAnalysis();

    const auto thr = plain ("b1_thr");
    ASSERT_NEAR (thr, -25.3f, 0.01f);
    ASSERT_FLOAT_EQ (plain ("b2_gain"), -2.0f);
    ASSERT_FLOAT_EQ (plain ("b3_mode"), 2.0f);

    content.undo();
    EXPECT_FLOAT_EQ (plain ("b1_thr"), -30.0f);
    EXPECT_FLOAT_EQ (plain ("b2_gain"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("b3_mode"), 0.0f);
    EXPECT_TRUE (content.analysisDone);            // undo acts on parameters only

    content.redo();
    EXPECT_FLOAT_EQ (plain ("b1_thr"), thr);
    EXPECT_FLOAT_EQ (plain ("b2_gain"), -2.0f);
    EXPECT_FLOAT_EQ (plain ("b3_mode"), 2.0f);
}

//==============================================================================
// Real material through the processor: blocks and editor ticks alternate as a
// 30 Hz timer would see them at 48 kHz.
namespace
{
    struct ListenOnAudio : ContentFixture
    {
        static constexpr double rate = 48000.0;
        static constexpr int samplesPerTick = 1600;
        static constexpr int blockSize = 400;

        void SetUp() override
        {
            processor.prepareToPlay (rate, 512);
        }

        // Runs ticks until the analysis ends or the time runs out.
        void listenTo (double seconds, const std::function<float()>& nextSample)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            for (int tick = 0; tick < (int) (seconds * rate) / samplesPerTick && content.listening; ++tick)
            {
                for (int start = 0; start < samplesPerTick; start += blockSize)
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto v = nextSample();
                        buffer.setSample (0, i, v);
                        buffer.setSample (1, i, v);
                    }

                    processor.processBlock (buffer, midi);
                }

                content.tick ((double) samplesPerTick / rate);
            }
        }
    };

    // Pink noise (an economical three-pole filter on white noise) plus a sine.
    struct PinkPlusSine
    {
        float operator()()
        {
            const auto white = 2.0f * random.nextFloat() - 1.0f;
            b0 = 0.99765f * b0 + white * 0.0990460f;
            b1 = 0.96300f * b1 + white * 0.2965164f;
            b2 = 0.57000f * b2 + white * 1.0526913f;
            const auto pink = (b0 + b1 + b2 + white * 0.1848f) * 0.05f;
            const auto tone = sineAmplitude * (float) std::sin (phase);
            phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * sineHz / ListenOnAudio::rate,
                               2.0 * juce::MathConstants<double>::pi);
            return pink + tone;
        }

        double sineHz = 2500.0;
        float sineAmplitude = 0.05f;
        juce::Random random { 1234 };
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
        double phase = 0.0;
    };
}

TEST_F (ListenOnAudio, FindsASineInPinkNoiseWithinOneDisplayPoint)
{
    set ("source", 1.0f);

    for (int b = 0; b < 4; ++b)
        set (bandParamID (b, "mode"), 0.0f);

    content.toggleListen();
    listenTo (12.0, PinkPlusSine {});

    ASSERT_TRUE (content.analysisDone);
    ASSERT_FALSE (content.problems.empty());

    // The display points are 1/540 of three decades apart (1.3 %).
    const auto& problem = content.problems[0];
    const auto pointRatio = std::pow (1000.0, 1.0 / 540.0);
    EXPECT_LE (std::abs (std::log (problem.frequency / 2500.0)), std::log (pointRatio)) << problem.frequency;
    EXPECT_EQ (problem.name, juce::String::fromUTF8 ("Resonancia 2.5 kHz"));
    EXPECT_EQ (problem.band, 2);
    EXPECT_FLOAT_EQ (plain ("b3_mode"), 2.0f);

    // Every band heard the noise long enough to get a threshold from it.
    for (const auto& levels : content.listenBandLevels)
        EXPECT_GE (levels.size(), 200u);

    EXPECT_TRUE (content.getListenConsoleText().startsWith ("> fuente: instrumento\n> "));
}

TEST_F (ListenOnAudio, SilenceNeverEndsTheAnalysis)
{
    set ("b1_thr", -33.0f);
    content.toggleListen();
    listenTo (10.0, [] { return 0.0f; });

    EXPECT_TRUE (content.listening);
    EXPECT_FALSE (content.analysisDone);
    EXPECT_DOUBLE_EQ (content.listenSeconds, 0.0);
    EXPECT_TRUE (content.getListenConsoleText().contains (ellipsis + " 0%\n"));
    EXPECT_FLOAT_EQ (plain ("b1_thr"), -33.0f);
}
