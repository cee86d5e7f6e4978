// The audio thread processes while the message thread does what hosts and the
// editor do meanwhile: save and load state, apply presets, move parameters,
// read the meters and drain the analyser feed. Run under ThreadSanitizer in
// the sanitizer build; here it checks that nothing breaks.

#include "processor/ZorvaneProcessor.h"
#include "common/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST (Stress, AudioThreadProcessesWhileTheMessageThreadEditsEverything)
{
    ZorvaneProcessor p;
    ASSERT_TRUE (p.setBusesLayout (zvtest::makeLayout (2, 2)));
    p.prepareToPlay (48000.0, 256);

    // Two saved states to alternate between.
    std::vector<juce::MemoryBlock> states (2);
    p.getStateInformation (states[0]);
    {
        ZorvaneProcessor other;
        other.presetManager->applyPreset (12);
        other.setPlainValueById ("os", 2.0f);
        other.setPlainValueById ("b2_sc", 1.0f);
        other.getStateInformation (states[1]);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (4, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);
        while (! stop.load())
        {
            zvtest::fillNoise (buffer, random);
            p.processBlock (buffer, midi);
            if (! zvtest::allFinite (buffer, 2, 256))
                finite = false;
            blocksDone.fetch_add (1);
        }
    });

    juce::Random random (2);
    const auto& params = p.getParameters();
    std::vector<float> scopeIn (4096), scopeOut (4096);
    const int presets = (int) p.presetManager->factoryPresets.size();
    float sink = 0.0f;

    // Bounded by work done, not by time: enough operations on this side and
    // enough blocks on the other that they overlap many times.
    for (int op = 0; op < 6000 || blocksDone.load() < 800; ++op)
    {
        switch (op % 8)
        {
            case 0:
            {
                juce::MemoryBlock saved;
                p.getStateInformation (saved);
                break;
            }
            case 1:
            {
                const auto& s = states[(size_t) (op / 8) % 2];
                p.setStateInformation (s.getData(), (int) s.getSize());
                break;
            }
            case 2:
                p.presetManager->applyPreset (random.nextInt (presets));
                break;
            case 3:
                p.applySourcePreset (random.nextInt (4));
                break;
            case 4:
                p.resetPeaksRequested = true;
                p.scopeFifo.read (scopeIn.data(), scopeOut.data(), (int) scopeIn.size());
                break;
            default:
            {
                auto* param = params[random.nextInt (params.size())];
                param->beginChangeGesture();
                param->setValueNotifyingHost (random.nextFloat());
                param->endChangeGesture();
                break;
            }
        }

        // What the editor reads every tick.
        for (int b = 0; b < zv::numBands; ++b)
            sink += p.meters.bandGainReductionDb[b].load() + p.meters.bandLevelDb[b].load();
        sink += p.meters.truePeakDb.load() + p.meters.shortTermLufs.load() + p.meters.correlation.load();
        sink += p.history.gainReductionDb[p.history.writeCount.load() % GainReductionHistory::numSlots].load();
        sink += p.sidechainActive.load() ? 1.0f : 0.0f;

        if (op % 64 == 0)
            std::this_thread::yield();
    }

    stop = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_GE (blocksDone.load(), 800);
    EXPECT_FALSE (std::isnan (sink));
}
