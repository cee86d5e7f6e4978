#include "HostFixture.h"

namespace
{
    // Normalised value of the "os" choice (three entries).
    float osValue (int choice) { return (float) choice * 0.5f; }

    // Loads an instance at a rate with "os" set before preparing, as a project reload does.
    std::unique_ptr<juce::AudioPluginInstance> loadAt (double rate, int osChoice)
    {
        auto plugin = hosttest::load (rate, 512);
        if (plugin == nullptr)
            return {};

        auto* os = hosttest::findParameter (*plugin, "os");
        EXPECT_NE (os, nullptr);
        if (os != nullptr)
            os->setValueNotifyingHost (osValue (osChoice));

        plugin->prepareToPlay (rate, 512);
        return plugin;
    }

    void processBlocks (juce::AudioPluginInstance& plugin, int count)
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumInputChannels()), 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < count; ++i)
        {
            buffer.clear();
            plugin.processBlock (buffer, midi);
        }
        hosttest::deliverHostMessages();
    }

    // Latency the host sees once the plug-in has run a block with the current settings.
    int reportedLatency (juce::AudioPluginInstance& plugin)
    {
        processBlocks (plugin, 2);
        return plugin.getLatencySamples();
    }
}

TEST (HostLatency, OneXIsTheLookaheadOfOnePointFiveMillisecondsAndThePeakGuard)
{
    // The lookahead (1.5 ms, at least 8 samples) plus the delay of the peak guard
    // after the limiter (two 0.5 ms averages, at least 4 samples each, and 30).
    struct Case { double rate; int expected; };
    const Case cases[] = { { 48000.0, 72 + 78 }, { 44100.0, 66 + 74 }, { 96000.0, 144 + 126 }, { 4000.0, 8 + 38 } };

    for (const auto& c : cases)
    {
        auto plugin = loadAt (c.rate, 0);
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (reportedLatency (*plugin), c.expected) << c.rate;
        plugin->releaseResources();
    }
}

TEST (HostLatency, OversamplingAddsTheOversamplersIntegerLatency)
{
    int extra[3][2] {};   // [choice][rate index]
    const double rates[2] = { 48000.0, 44100.0 };
    const int lookahead[2] = { 72 + 78, 66 + 74 };   // and the peak guard

    for (int choice : { 1, 2 })
        for (int r = 0; r < 2; ++r)
        {
            auto plugin = loadAt (rates[r], choice);
            ASSERT_NE (plugin, nullptr);
            extra[choice][r] = reportedLatency (*plugin) - lookahead[r];
            plugin->releaseResources();
        }

    // The half-band filters are designed relative to the rate, so the added
    // latency in samples is the same at both rates; 4X adds more than 2X.
    EXPECT_GT (extra[1][0], 0);
    EXPECT_EQ (extra[1][0], extra[1][1]);
    EXPECT_EQ (extra[2][0], extra[2][1]);
    EXPECT_GT (extra[2][0], extra[1][0]);
    // The framework's equiripple half-band design for the stage settings in use.
    EXPECT_EQ (extra[1][0], 49);
    EXPECT_EQ (extra[2][0], 61);
}

TEST (HostLatency, ChangingOversamplingBetweenBlocksIsReportedToTheHost)
{
    auto plugin = loadAt (48000.0, 0);
    ASSERT_NE (plugin, nullptr);
    const int at1x = reportedLatency (*plugin);
    ASSERT_EQ (at1x, 150);

    auto* os = hosttest::findParameter (*plugin, "os");
    ASSERT_NE (os, nullptr);

    os->setValueNotifyingHost (osValue (2));
    EXPECT_EQ (reportedLatency (*plugin), 150 + 61);

    os->setValueNotifyingHost (osValue (1));
    EXPECT_EQ (reportedLatency (*plugin), 150 + 49);

    os->setValueNotifyingHost (osValue (0));
    EXPECT_EQ (reportedLatency (*plugin), 150);
    plugin->releaseResources();
}
