// Audio through the Windows ZORVANE.vst3 as a Windows host runs it: the stored
// whole-chain renders (made in-process by the Linux build) reproduced through
// the bundle, and bypass handing the input back bit for bit.

#include "HostFixture.h"
#include "common/ProcessorHarness.h"
#include "common/RenderCases.h"
#include "processor/ZorvaneProcessor.h"
#include "processor/state/FactoryPresets.h"
#include "processor/state/PresetManager.h"

#include <cmath>

namespace
{
    // Compiler and maths library differ from the build that stored the renders
    // (MinGW's GCC with Wine's msvcrt against GCC with glibc): sin, exp and pow
    // may round their last bit differently, and such differences pass through
    // the chain's envelopes and limiter gain. Measured over every case here: at
    // most 6e-7 of full scale, the same as the Linux build's own in-process
    // tolerance of 1e-6. 1e-5 (-100 dBFS) leaves room for another maths
    // library's rounding and still fails on any change of settings, mode,
    // latency or gain stage, which moves samples by orders of magnitude more.
    constexpr float tolerance = 1.0e-5f;

    constexpr int preparedBlockSize = 1024;

    // Sets every hosted parameter to the value an in-process processor holds.
    void copyParameters (ZorvaneProcessor& source, juce::AudioPluginInstance& plugin)
    {
        for (auto* p : source.getParameters())
        {
            auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
            auto* hosted = withId != nullptr ? hosttest::findParameter (plugin, withId->paramID) : nullptr;
            EXPECT_NE (hosted, nullptr) << p->getName (100);
            if (hosted != nullptr)
                hosted->setValueNotifyingHost (p->getValue());
        }
    }

    // The hosted plug-in with every parameter at the value the in-process
    // processor holds after the case's set-up, as the stored render made it.
    std::unique_ptr<juce::AudioPluginInstance> hostedFor (const zvrender::RenderCase& c)
    {
        ZorvaneProcessor source;
        source.presetManager->applyPreset (c.preset);
        zvtest::setPlain (source.parameters, "os", (float) c.os);
        zvtest::setPlain (source.parameters, "dither", 0.0f);

        // A VST3 host never passes more samples than it prepared for, and the
        // stored renders include one block of 700; the plug-in sounds the same
        // whatever size it is prepared for (the block-size host tests).
        auto plugin = hosttest::load (c.rate, preparedBlockSize);
        if (plugin == nullptr)
            return plugin;

        EXPECT_TRUE (plugin->setBusesLayout (zvtest::makeLayout (2, c.sidechain ? 2 : 0)));
        copyParameters (source, *plugin);
        plugin->prepareToPlay (c.rate, preparedBlockSize);
        hosttest::deliverHostMessages (10);
        return plugin;
    }

    juce::MemoryBlock storedRenders()
    {
        juce::MemoryBlock stored;
        juce::File (ZORVANE_TEST_DATA_DIR).getChildFile ("render-reference.bin").loadFileAsData (stored);
        return stored;
    }
}

TEST (WindowsRender, EveryFactoryPresetThroughTheBundleMatchesTheStoredRenders)
{
    const auto cases = zvrender::allCases ((int) buildFactoryPresets().size());
    const auto stored = storedRenders();
    ASSERT_EQ (stored.getSize(), cases.size() * zvrender::valuesPerCase * sizeof (float));
    const auto* reference = static_cast<const float*> (stored.getData());

    float worstOverall = 0.0f;
    int compared = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        if (c.variant != 0)   // the other settings are the in-process test's
            continue;

        auto plugin = hostedFor (c);
        ASSERT_NE (plugin, nullptr);
        const auto v = zvrender::renderKept (*plugin, zvrender::makeInput (c.rate), 2, c.sidechain);
        plugin->releaseResources();

        const float* r = reference + i * zvrender::valuesPerCase;
        float worst = 0.0f, level = 0.0f;
        size_t worstAt = 0;
        for (size_t k = 0; k < v.size(); ++k)
        {
            level = juce::jmax (level, std::abs (r[k]));
            if (const auto e = std::abs (v[k] - r[k]); ! (e <= worst))
            {
                worst = e;
                worstAt = k;
            }
        }
        EXPECT_LE (worst, tolerance) << zvrender::describe (c) << ": output sample " << worstAt;
        EXPECT_GT (level, 0.1f) << zvrender::describe (c) << ": the stored render is near silence";
        worstOverall = juce::jmax (worstOverall, worst);
        ++compared;
    }

    EXPECT_GE (compared, 3 * 2 * 2);
    std::printf ("largest difference from the stored renders over %d cases: %.3g\n", compared, (double) worstOverall);
}

TEST (WindowsRender, BypassGivesTheInputBackBitForBitAfterTheLatency)
{
    for (int os = 0; os < 3; ++os)
    {
        SCOPED_TRACE (os);
        auto plugin = hosttest::load (48000.0, 512);
        ASSERT_NE (plugin, nullptr);
        const std::pair<const char*, float> settings[] = {
            { "os", (float) os * 0.5f }, { "in", 0.9f }, { "zorvane", 0.9f }, { "dither", 1.0f }, { "bypass", 1.0f },
        };
        for (auto& [id, value] : settings)
        {
            auto* p = hosttest::findParameter (*plugin, id);
            ASSERT_NE (p, nullptr) << id;
            p->setValueNotifyingHost (value);
        }
        plugin->prepareToPlay (48000.0, 512);

        juce::Random random (11);
        juce::AudioBuffer<float> input (2, 512 * 30);
        zvtest::fillNoise (input, random, 0.7f);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        int latency = -1;
        for (int block = 0; block < 30; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input, ch, block * 512, 512);
            plugin->processBlock (buffer, midi);
            if (block == 1)
            {
                hosttest::deliverHostMessages (10);
                latency = plugin->getLatencySamples();
                ASSERT_GT (latency, 0);
            }
            if (block < 14)   // any ramp and the delay pass first
                continue;

            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < 512; ++k)
                    ASSERT_EQ (buffer.getSample (ch, k), input.getSample (ch, block * 512 + k - latency))
                        << "block " << block << ", sample " << k;
        }
        plugin->releaseResources();
    }
}

TEST (WindowsRender, ReportedLatencyIsTheMeasuredDelayOfAnImpulse)
{
    // Bypassed, the chain is a pure delay: a small impulse comes out exactly as
    // late as the host is told. Processing with every stage neutral (unity
    // ratios and gains, no saturation character, crossovers at their defaults),
    // the band split's own filters (not linear-phase) put the peak of their
    // summed impulse response one sample after that, never before it.
    for (int os = 0; os < 3; ++os)
        for (bool bypassed : { true, false })
        {
            SCOPED_TRACE (juce::String (1 << os) + "X" + (bypassed ? ", bypassed" : ", processing"));
            ZorvaneProcessor source;
            for (int band = 0; band < 4; ++band)
                for (auto [word, value] : { std::pair<const char*, float> { "ratio", 1.0f }, { "range", 0.0f },
                                            { "gain", 0.0f }, { "mode", 0.0f }, { "sc", 0.0f } })
                    zvtest::setPlain (source.parameters, bandParamID (band, word), value);
            const std::pair<const char*, float> globals[] = {
                { "in", 0.0f }, { "out", 0.0f }, { "mix", 100.0f }, { "character", 0.0f }, { "tp", 0.0f },
                { "dither", 0.0f }, { "os", (float) os }, { "bypass", bypassed ? 1.0f : 0.0f },
            };
            for (auto& [id, value] : globals)
                zvtest::setPlain (source.parameters, id, value);

            auto plugin = hosttest::load (48000.0, 512);
            ASSERT_NE (plugin, nullptr);
            copyParameters (source, *plugin);
            plugin->prepareToPlay (48000.0, 512);

            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            const int impulseAt = 2 * 512 + 100;
            int peakAt = -1;
            float peak = 0.0f;
            for (int block = 0; block < 8; ++block)
            {
                buffer.clear();
                if (block == 2)
                    buffer.setSample (0, 100, 0.05f), buffer.setSample (1, 100, 0.05f);
                plugin->processBlock (buffer, midi);
                for (int k = 0; k < 512; ++k)
                    if (std::abs (buffer.getSample (0, k)) > peak)
                    {
                        peak = std::abs (buffer.getSample (0, k));
                        peakAt = block * 512 + k;
                    }
            }
            hosttest::deliverHostMessages (10);
            EXPECT_GT (peak, 0.02f);
            EXPECT_EQ (peakAt - impulseAt, plugin->getLatencySamples() + (bypassed ? 0 : 1));
            EXPECT_GT (plugin->getLatencySamples(), 0);
            plugin->releaseResources();
        }
}
