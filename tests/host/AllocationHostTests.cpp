// Heap allocations on the audio thread as a host sees them: around the hosted
// plug-in's processBlock, with the plug-in loaded from the built ZORVANE.vst3.
//
// The counter in common/ replaces malloc and friends in this executable; the
// plug-in's shared object binds its allocation calls to these definitions, so
// allocations made inside the plug-in are counted. The first test proves that.

#include "HostFixture.h"
#include "common/AllocationCounter.h"
#include "common/AllocationCounterImpl.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace
{
    using PluginFactoryInterface = Steinberg::IPluginFactory;
    using UnknownInterface = Steinberg::FUnknown;

    // FUnknown's interface ID in the byte order used off Windows.
    constexpr char unknownIid[16] = { 0, 0, 0, 0, 0, 0, 0, 0, (char) 0xC0, 0, 0, 0, 0, 0, 0, 0x46 };

    juce::File sharedObject()
    {
        return hosttest::bundle().getChildFile ("Contents/x86_64-linux/ZORVANE.so");
    }

    struct Hosted
    {
        Hosted (int mainChannels, int sidechainChannels, int os, int blockSize = 512)
            : block (blockSize), channels (mainChannels + sidechainChannels)
        {
            plugin = hosttest::load (48000.0, blockSize);
            if (plugin == nullptr)
                return;

            juce::AudioProcessor::BusesLayout layout;
            const auto main = juce::AudioChannelSet::canonicalChannelSet (mainChannels);
            layout.inputBuses.add (main);
            layout.inputBuses.add (sidechainChannels == 0 ? juce::AudioChannelSet::disabled()
                                                          : juce::AudioChannelSet::canonicalChannelSet (sidechainChannels));
            layout.outputBuses.add (main);
            layoutAccepted = plugin->setBusesLayout (layout);

            if (auto* p = hosttest::findParameter (*plugin, "os"))
                p->setValueNotifyingHost ((float) os / 2.0f); // three choices

            // JUCE's host side grows its own channel lists on the first process
            // call; a first prepare and block take that out of the count. The
            // plug-in is then prepared again, as hosts do when they restart.
            plugin->prepareToPlay (48000.0, block);
            process (1);
            plugin->releaseResources();
            plugin->prepareToPlay (48000.0, block);
            hosttest::deliverHostMessages (20);
        }

        // Processes blocks on this thread.
        void process (int blocks)
        {
            juce::AudioBuffer<float> buffer (channels, block);
            juce::MidiBuffer midi;
            for (int b = 0; b < blocks; ++b)
            {
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
                plugin->processBlock (buffer, midi);
            }
        }

        // Processes blocks on a separate audio thread, as a host does, counting
        // the allocations made there inside processBlock after the first
        // warmUpBlocks. (glibc allocates a dlopen'ed library's thread-local
        // block for a thread on its first access from that thread: once per
        // thread, in the loader, not in the plug-in's processing.)
        long countOnAudioThread (int blocks, const std::function<void (int)>& beforeBlock = {}, int warmUpBlocks = 0)
        {
            long count = 0;
            std::thread audio ([&]
            {
                juce::AudioBuffer<float> buffer (channels, block);
                juce::MidiBuffer midi;
                for (int b = 0; b < warmUpBlocks + blocks; ++b)
                {
                    if (beforeBlock)
                        beforeBlock (b);
                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < block; ++i)
                            buffer.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

                    const auto counted = b >= warmUpBlocks;
                    if (counted)
                        zvtest::startCountingAllocations();
                    plugin->processBlock (buffer, midi);
                    if (counted)
                        count += zvtest::stopCountingAllocations();
                }
            });
            audio.join();
            return count;
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
        int block;
        int channels;
        bool layoutAccepted = false;
        juce::Random random { 99 };
    };
}

// Control: creating a component through the plug-in's own factory allocates
// inside the shared object only; the counter must see it.
TEST (HostAllocations, CounterSeesAllocationsMadeInsideThePlugin)
{
    auto plugin = hosttest::load(); // loads the shared object the usual way
    ASSERT_NE (plugin, nullptr);

    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (sharedObject().getFullPathName())) << sharedObject().getFullPathName();
    using GetFactory = PluginFactoryInterface* (*)();
    auto getFactory = (GetFactory) library.getFunction ("GetPluginFactory");
    ASSERT_NE (getFactory, nullptr);
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PClassInfo component {};
    bool found = false;
    for (Steinberg::int32 i = 0; i < factory->countClasses() && ! found; ++i)
        if (factory->getClassInfo (i, &component) == Steinberg::kResultOk && std::strcmp (component.category, "Audio Module Class") == 0)
            found = true;
    ASSERT_TRUE (found);

    void* instance = nullptr;
    zvtest::startCountingAllocations();
    const auto result = factory->createInstance (component.cid, unknownIid, &instance);
    const auto count = zvtest::stopCountingAllocations();

    ASSERT_EQ (result, Steinberg::kResultOk);
    ASSERT_NE (instance, nullptr);
    static_cast<UnknownInterface*> (instance)->release();
    factory->release();

    // A whole processor with its parameter state: far more than a handful.
    EXPECT_GT (count, 50);
}

TEST (HostAllocations, HostedProcessBlockAllocatesNothing)
{
    struct Case { int main, sidechain, os; };
    const Case cases[] = {
        { 2, 0, 0 }, { 2, 0, 1 }, { 2, 0, 2 },
        { 2, 2, 0 }, { 2, 2, 1 }, { 2, 2, 2 },
        { 2, 1, 1 }, { 1, 0, 1 }, { 1, 2, 2 },
    };

    for (auto c : cases)
    {
        Hosted h (c.main, c.sidechain, c.os);
        ASSERT_NE (h.plugin, nullptr);
        ASSERT_TRUE (h.layoutAccepted) << c.main << "/" << c.sidechain;
        EXPECT_EQ (h.plugin->getBus (true, 1)->isEnabled(), c.sidechain > 0);

        EXPECT_EQ (h.countOnAudioThread (50), 0)
            << "main " << c.main << " sidechain " << c.sidechain << " os " << c.os;
    }
}

TEST (HostAllocations, HostedProcessBlockAllocatesNothingWhileParametersMove)
{
    Hosted h (2, 2, 1, 256);
    ASSERT_NE (h.plugin, nullptr);
    auto* threshold = hosttest::findParameter (*h.plugin, "b2_thr");
    auto* mix = hosttest::findParameter (*h.plugin, "mix");
    auto* sidechain = hosttest::findParameter (*h.plugin, "b1_sc");
    ASSERT_TRUE (threshold != nullptr && mix != nullptr && sidechain != nullptr);

    // Host automation arrives through the wrapper's parameter changes each
    // block; the first block on the new thread is not counted (see above).
    const auto count = h.countOnAudioThread (60, [&] (int b)
    {
        threshold->setValue ((float) (b % 10) / 10.0f);
        mix->setValue ((float) (b % 7) / 7.0f);
        sidechain->setValue ((float) (b % 2));
    }, 1);
    EXPECT_EQ (count, 0);
}

TEST (HostAllocations, OversamplingChangesAllocateOnlyForTheFrameworksLatencyMessage)
{
    // A change of "os" reports the new latency from the audio thread; JUCE's
    // VST3 wrapper passes it to the host through an AsyncUpdater, whose message
    // post allocates (once per change) in JUCE's Linux message queue. Nothing
    // else on the path may allocate.
    Hosted h (2, 2, 0);
    ASSERT_NE (h.plugin, nullptr);
    auto* os = hosttest::findParameter (*h.plugin, "os");
    ASSERT_NE (os, nullptr);

    const float choices[] = { 0.5f, 1.0f, 0.0f, 1.0f, 0.5f, 0.0f };
    const int changes = (int) std::size (choices);
    const auto count = h.countOnAudioThread (10 * changes, [&] (int b)
    {
        if (b % 10 == 0)
            os->setValue (choices[(b / 10) % changes]);
    }, 1);
    hosttest::deliverHostMessages (20);
    EXPECT_LE (count, changes);
}
