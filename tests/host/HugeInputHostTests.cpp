// Finite but absurd host samples (a feedback loop, a broken plug-in upstream)
// through the built VST3: the output stays finite and the plug-in sounds again
// as soon as the input is ordinary.

#include "HostFixture.h"

#include <cmath>

TEST (HostHugeInput, OutputStaysFiniteAndRecoversAtEveryOversampling)
{
    for (int os = 0; os < 3; ++os)
    {
        auto plugin = hosttest::load (48000.0, 512);
        ASSERT_NE (plugin, nullptr);
        auto* osParameter = hosttest::findParameter (*plugin, "os");
        ASSERT_NE (osParameter, nullptr);
        osParameter->setValueNotifyingHost ((float) os * 0.5f);
        plugin->prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin->getTotalNumInputChannels()), 512);
        juce::MidiBuffer midi;
        juce::Random random (7);
        bool finite = true;
        double lastPower = 0.0;

        for (int block = 0; block < 120; ++block)
        {
            buffer.clear();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, 0.43f * (2.0f * random.nextFloat() - 1.0f));

            if (block == 10)
            {
                buffer.setSample (0, 5, 1.0e30f);
                buffer.setSample (1, 6, 3.0e38f);
                buffer.setSample (0, 7, -3.0e38f);
            }
            if (block == 11)
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (c, i, i % 2 == 0 ? 1.0e19f : -1.0e19f);

            plugin->processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                {
                    const float y = buffer.getSample (c, i);
                    finite = finite && std::isfinite (y);
                    if (block >= 100)
                        lastPower += (double) y * (double) y;
                }
        }

        EXPECT_TRUE (finite) << "os " << os;
        // Noise at about -12 dBFS comes out at an ordinary level again.
        const double db = 10.0 * std::log10 (lastPower / (20.0 * 512.0 * 2.0) + 1.0e-12);
        EXPECT_GT (db, -30.0) << "os " << os;
        plugin->releaseResources();
    }
}
