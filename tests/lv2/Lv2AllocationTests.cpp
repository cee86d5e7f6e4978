// Heap allocations on the audio thread around the hosted ZORVANE.lv2's
// processBlock (JUCE's LV2 hosting calls the plug-in's run there). The counter
// in common/ replaces malloc and friends in this executable; the plug-in's
// shared object binds its allocation calls to these definitions.

#include "Lv2Fixture.h"
#include "common/AllocationCounter.h"
#include "common/AllocationCounterImpl.h"

#include <functional>
#include <thread>

namespace
{
    // Processes blocks on an audio thread of its own, counting the allocations
    // inside processBlock after the first block on that thread (glibc gives a
    // dlopen'ed library its thread-local block on the first access).
    long countOnAudioThread (juce::AudioPluginInstance& plugin, int blocks, const std::function<void (int)>& beforeBlock = {})
    {
        long count = 0;
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (plugin.getTotalNumInputChannels(), 512);
            juce::MidiBuffer midi;
            juce::Random random (5);
            for (int b = 0; b < blocks + 1; ++b)
            {
                if (beforeBlock)
                    beforeBlock (b);
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

                if (b > 0)
                    zvtest::startCountingAllocations();
                plugin.processBlock (buffer, midi);
                if (b > 0)
                    count += zvtest::stopCountingAllocations();
            }
        });
        audio.join();
        return count;
    }

    lv2test::Hosted prepared (bool sidechain)
    {
        auto hosted = lv2test::loadLv2();
        if (! hosted)
            return hosted;
        auto layout = hosted->getBusesLayout();
        layout.inputBuses.getReference (1) = sidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        EXPECT_TRUE (hosted->setBusesLayout (layout));
        // The host's own lists grow on its first blocks; a first prepare and
        // block take that out of the count, then it prepares again.
        hosted->prepareToPlay (48000.0, 512);
        lv2test::processSilence (*hosted, 2);
        hosted->releaseResources();
        hosted->prepareToPlay (48000.0, 512);
        lv2test::deliverHostMessages();
        return hosted;
    }
}

TEST (Lv2Allocations, ProcessBlockAllocatesNothingWithOrWithoutTheSidechain)
{
    for (bool sidechain : { false, true })
    {
        auto hosted = prepared (sidechain);
        ASSERT_TRUE (hosted);
        EXPECT_EQ (countOnAudioThread (*hosted, 50), 0) << (sidechain ? "sidechain" : "no sidechain");
        hosted->releaseResources();
    }
}

TEST (Lv2Allocations, ProcessBlockAllocatesNothingWhileParametersAndBypassMove)
{
    auto hosted = prepared (true);
    ASSERT_TRUE (hosted);
    auto* threshold = lv2test::byName (*hosted, "LOW-MID Umbral");
    auto* mix = lv2test::byName (*hosted, "Mezcla");
    auto* bypass = hosted->getBypassParameter();
    ASSERT_TRUE (threshold != nullptr && mix != nullptr && bypass != nullptr);

    // Host automation travels to the plug-in as patch messages each block, and
    // the plug-in's answers come back the same way.
    const auto count = countOnAudioThread (*hosted, 60, [&] (int b)
    {
        threshold->setValue ((float) (b % 10) / 10.0f);
        mix->setValue ((float) (b % 7) / 7.0f);
        bypass->setValue ((float) ((b / 10) % 2));
    });
    EXPECT_EQ (count, 0);
    hosted->releaseResources();
}
