#pragma once

// Damaged copies of a saved plug-in state, for the tests that hand a host's
// state back with the plug-in's blob broken.

#include <juce_audio_processors/juce_audio_processors.h>

namespace statetest
{
    // A copy of good, cut short on even rounds and with one to eight bits flipped
    // on odd ones.
    inline juce::MemoryBlock damagedCopy (const juce::MemoryBlock& good, juce::Random& rng, int round)
    {
        juce::MemoryBlock damaged (good);
        if (round % 2 == 0)
            damaged.setSize ((size_t) rng.nextInt ((int) good.getSize()));
        else
            for (int flips = 1 + rng.nextInt (8); --flips >= 0;)
                damaged[(size_t) rng.nextInt ((int) damaged.getSize())] ^= (char) (1 << rng.nextInt (8));
        return damaged;
    }

    // Whether a blob still reads as a complete parameter document, the only kind
    // the plug-in may take: a bit flip inside a number can leave one that does.
    inline bool readsAsParameterDocument (const juce::MemoryBlock& blob)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        return xml != nullptr && xml->getTagName() == "ZORVANEPARAMS";
    }
}
