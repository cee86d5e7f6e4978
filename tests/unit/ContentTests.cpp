#include "common/EditorHarness.h"

#include "editor/layout/Geometry.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <optional>
#include <vector>

using zvtest::EditorHarness;

namespace
{
    // Pushes samples of a sine into both scope streams, as the audio thread does.
    void feedScope (ScopeFifo& fifo, int numSamples, float frequency = 1000.0f)
    {
        std::vector<float> block ((size_t) ScopeFifo::blockSize);
        for (int start = 0; start < numSamples; start += ScopeFifo::blockSize)
        {
            for (int i = 0; i < ScopeFifo::blockSize; ++i)
                block[(size_t) i] = 0.5f * std::sin (juce::MathConstants<float>::twoPi * frequency * (float) (start + i) / 48000.0f);
            ASSERT_TRUE (fifo.writeBlock (block.data(), block.data(), ScopeFifo::blockSize));
        }
    }
}

TEST (Content, StartsOpaqueOnTheDesignSurface)
{
    EditorHarness h;
    auto& content = h.makeContent();

    EXPECT_TRUE (content.isOpaque());
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1440, 900));
    EXPECT_EQ (content.processor, &h.processor);
    EXPECT_NE (content.assets, nullptr);
    EXPECT_EQ (content.getNumChildComponents(), 0);
    EXPECT_EQ (content.hoverCode, -1);
    EXPECT_EQ (content.dragCode, -1);
    EXPECT_TRUE (content.dragParamID.isEmpty());
    EXPECT_FLOAT_EQ (content.staticLayerScale, -1.0f);
    EXPECT_FALSE (content.staticLayer.isValid());
    EXPECT_TRUE (content.inputSpectrum.empty());
    EXPECT_TRUE (content.outputSpectrum.empty());
    EXPECT_FALSE (content.listening);
    EXPECT_FALSE (content.analysisDone);
    EXPECT_EQ (content.savedToastUntilMs, 0u);
}

TEST (Content, SelectedBandComesFromTheUiStateClamped)
{
    struct Case { const char* what; std::optional<juce::var> sel; int band; };
    const Case cases[] = {
        { "missing", std::nullopt, 1 },
        { "0", juce::var (0), 0 },
        { "2", juce::var (2), 2 },
        { "7", juce::var (7), 3 },
        { "-2", juce::var (-2), 0 },
        { "text 3 (as loaded)", juce::var ("3"), 3 },
        { "text abc", juce::var ("abc"), 0 },
        { "text 2.9 (a whole band is taken)", juce::var ("2.9"), 2 },
        { "text 1e3", juce::var ("1e3"), 3 },
        { "text with twenty digits", juce::var ("99999999999999999999"), 3 },
        { "text with a ten-digit exponent", juce::var ("1e9999999999"), 3 },
        { "text with a ten-digit negative exponent", juce::var ("-1e9999999999"), 0 },
        { "text with a tiny ten-digit exponent", juce::var ("2e-9999999999"), 0 },
        { "NaN", juce::var (std::numeric_limits<double>::quiet_NaN()), 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorHarness h;
        if (c.sel.has_value())
            h.processor.uiState.setProperty ("sel", *c.sel, nullptr);

        EXPECT_EQ (h.makeContent().selectedBand, c.band);
    }
}

TEST (Content, ShownBandGainReductionMovesHalfWayEachTick)
{
    EditorHarness h;
    auto& content = h.makeContent();
    h.processor.meters.bandGainReductionDb[2].store (8.0f);

    const float expected[] = { 4.0f, 6.0f, 7.0f, 7.5f };
    for (auto value : expected)
    {
        content.tick (0.033);
        EXPECT_FLOAT_EQ (content.shownBandGainReduction[2], value);
        EXPECT_FLOAT_EQ (content.shownBandGainReduction[0], 0.0f);
    }

    // Per tick, not per second: a zero-length tick moves it just as far.
    content.tick (0.0);
    EXPECT_FLOAT_EQ (content.shownBandGainReduction[2], 7.75f);
}

TEST (Content, WithoutAudioSpectraStayEmptyWhileTimeAdvances)
{
    EditorHarness h;
    auto& content = h.makeContent();

    for (int i = 0; i < 50; ++i)
        content.tick (0.1);

    EXPECT_TRUE (content.inputSpectrum.empty());
    EXPECT_TRUE (content.outputSpectrum.empty());
    EXPECT_NEAR (content.elapsedSeconds, 5.0, 1e-9);
}

TEST (Content, SpectraAreMappedOnEveryTickOnceScopeDataArrived)
{
    EditorHarness h;
    auto& content = h.makeContent();

    feedScope (h.processor.scopeFifo, 4096);
    content.tick (0.033);
    ASSERT_EQ (content.inputSpectrum.size(), 541u);
    ASSERT_EQ (content.outputSpectrum.size(), 541u);

    // No new samples: the display points are made again from the kept spectra.
    const auto before = content.inputSpectrum;
    content.inputSpectrum.clear();
    content.outputSpectrum.clear();
    content.tick (0.033);
    EXPECT_EQ (content.inputSpectrum, before);
    EXPECT_EQ (content.outputSpectrum.size(), 541u);
}

TEST (Content, SpectraFollowTheSampleRateWhileNoSamplesArrive)
{
    EditorHarness h;
    auto& content = h.makeContent();

    feedScope (h.processor.scopeFifo, 4096, 3000.0f);
    content.tick (0.033);
    content.tick (0.033);
    const auto at48k = content.inputSpectrum;
    ASSERT_EQ (at48k.size(), 541u);

    // The audio stops and the host runs at another rate: the same levels lie at
    // other frequencies, on the next tick.
    h.processor.currentSampleRate = 96000.0;
    content.tick (0.033);
    EXPECT_NE (content.inputSpectrum, at48k);

    zvui::SpectrumAnalyser& analyser = content.analyser;
    std::vector<float> expectedInput, expectedOutput;
    analyser.mapToDisplayPoints (zvui::displayWidth, 96000.0, -96.0f, 6.0f, expectedInput, expectedOutput);
    EXPECT_EQ (content.inputSpectrum, expectedInput);
    EXPECT_EQ (content.outputSpectrum, expectedOutput);
}
