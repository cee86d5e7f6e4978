#include "processor/ZorvaneProcessor.h"
#include "common/AllocationCounter.h"
#include "common/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    struct Prepared
    {
        Prepared (int mainChannels, int sidechainChannels, int os, double rate = 48000.0, int block = 512)
            : buffer (mainChannels + sidechainChannels, block)
        {
            EXPECT_TRUE (processor.setBusesLayout (zvtest::makeLayout (mainChannels, sidechainChannels)));
            zvtest::setPlain (processor.parameters, "os", (float) os);
            processor.prepareToPlay (rate, block);
        }

        // Processes blocks of the given sizes (cycled) and returns the allocations
        // made inside processBlock.
        long countWhileProcessing (std::initializer_list<int> sizes, int blocks)
        {
            long total = 0;
            const std::vector<int> sizeList (sizes);
            juce::AudioBuffer<float> host (buffer.getNumChannels(), 2048);
            juce::MidiBuffer midi;

            for (int b = 0; b < blocks; ++b)
            {
                const auto n = sizeList[(size_t) b % sizeList.size()];
                host.setSize (host.getNumChannels(), n, false, false, true);
                zvtest::fillNoise (host, random);

                zvtest::startCountingAllocations();
                processor.processBlock (host, midi);
                total += zvtest::stopCountingAllocations();
            }
            return total;
        }

        ZorvaneProcessor processor;
        juce::AudioBuffer<float> buffer;
        juce::Random random { 1234 };
    };
}

TEST (AllocationCounter, CountsAllocationsOfTheCallingThreadOnly)
{
    zvtest::startCountingAllocations();
    {
        std::vector<int> v (100);
        juce::HeapBlock<float> block (100); // malloc, not operator new
        // Keep the optimiser from removing the allocation pairs.
        asm volatile ("" : : "g" (v.data()), "g" (block.get()) : "memory");
    }
    EXPECT_GE (zvtest::stopCountingAllocations(), 2);

    zvtest::startCountingAllocations();
    std::thread other ([]
    {
        std::vector<std::unique_ptr<int>> kept;
        kept.reserve (1000);
        for (int i = 0; i < 1000; ++i)
            kept.push_back (std::make_unique<int> (i));
    });
    other.join();
    EXPECT_LT (zvtest::stopCountingAllocations(), 1000);
}

TEST (AudioThreadAllocations, NoneInProcessBlockForAnyOversamplingLayoutOrBlockSize)
{
    struct Case { int main, sidechain, os; };
    const Case cases[] = {
        { 2, 0, 0 }, { 2, 0, 1 }, { 2, 0, 2 },
        { 2, 2, 0 }, { 2, 2, 1 }, { 2, 2, 2 },
        { 1, 0, 1 }, { 1, 1, 2 }, { 2, 1, 0 },
    };

    for (auto c : cases)
    {
        Prepared p (c.main, c.sidechain, c.os);
        // 700 exceeds the prepared size and is processed in slices.
        EXPECT_EQ (p.countWhileProcessing ({ 512, 64, 1, 700, 333 }, 60), 0)
            << "main " << c.main << " sidechain " << c.sidechain << " os " << c.os;
    }
}

TEST (AudioThreadAllocations, NoneAcrossOversamplingChangesAndSidechainToggles)
{
    Prepared p (2, 2, 0);
    long total = 0;
    const int choices[] = { 1, 2, 0, 2, 1, 0 };

    for (auto choice : choices)
    {
        zvtest::setPlain (p.processor.parameters, "os", (float) choice);
        total += p.countWhileProcessing ({ 512 }, 4);
    }
    EXPECT_EQ (total, 0);
}

TEST (AudioThreadAllocations, NoneAfterRestoringState)
{
    ZorvaneProcessor source;
    zvtest::setPlain (source.parameters, "os", 2.0f);
    zvtest::setPlain (source.parameters, "tp", 1.0f);
    zvtest::setPlain (source.parameters, "character", 2.0f);
    zvtest::setPlain (source.parameters, "b2_sc", 1.0f);
    zvtest::setPlain (source.parameters, "b3_mode", 2.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    Prepared p (2, 2, 0);
    EXPECT_EQ (p.countWhileProcessing ({ 512 }, 8), 0);
    p.processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (p.countWhileProcessing ({ 512, 128 }, 40), 0);
}

TEST (AudioThreadAllocations, NoneAfterApplyingEachFactoryPreset)
{
    Prepared p (2, 2, 2);
    const auto count = (int) p.processor.presetManager->factoryPresets.size();
    ASSERT_GT (count, 0);

    long total = 0;
    for (int i = 0; i < count; ++i)
    {
        p.processor.presetManager->applyPreset (i);
        total += p.countWhileProcessing ({ 512, 96 }, 6);
    }
    EXPECT_EQ (total, 0);
}
