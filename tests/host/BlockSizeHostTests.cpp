// The hosted plug-in sounds the same whatever buffer size the host prepares it
// for and however it cuts the stream into blocks.

#include "HostFixture.h"

#include <vector>

namespace
{
    // One second of stereo noise at about -12 dBFS RMS through a fresh hosted
    // instance with factory settings; returns both output channels in turn.
    std::vector<float> render (int preparedSize, const std::vector<int>& pattern)
    {
        auto plugin = hosttest::load (48000.0, preparedSize);
        EXPECT_NE (plugin, nullptr);
        if (plugin == nullptr)
            return {};

        plugin->prepareToPlay (48000.0, preparedSize);
        hosttest::deliverHostMessages();

        constexpr int total = 48000;
        std::vector<float> in ((size_t) total * 2), out ((size_t) total * 2);
        juce::Random random (3);
        for (auto& x : in)
            x = 0.43f * (2.0f * random.nextFloat() - 1.0f);

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (plugin->getTotalNumInputChannels(), 8192);

        size_t next = 0;
        for (int pos = 0; pos < total;)
        {
            const int n = juce::jmin (pattern[next++ % pattern.size()], total - pos);
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);
            buffer.clear();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, in[(size_t) (c * total + pos + i)]);

            plugin->processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    out[(size_t) (c * total + pos + i)] = buffer.getSample (c, i);
            pos += n;
        }

        plugin->releaseResources();
        return out;
    }
}

TEST (HostBlockSize, PreparedSizeAndBlockPatternDoNotChangeTheOutput)
{
    const auto reference = render (512, { 512 });
    ASSERT_FALSE (reference.empty());

    struct Framing { int prepared; std::vector<int> pattern; };
    const Framing framings[] = {
        { 512, { 1, 7, 64, 333, 512, 1, 100 } },
        { 8192, { 3000, 8192, 1, 7, 64, 2048 } },
    };

    for (const auto& framing : framings)
    {
        const auto out = render (framing.prepared, framing.pattern);
        ASSERT_EQ (out.size(), reference.size());

        int differing = 0;
        for (size_t i = 0; i < out.size(); ++i)
            differing += out[i] != reference[i] ? 1 : 0;
        EXPECT_EQ (differing, 0) << "prepared " << framing.prepared;
    }
}
