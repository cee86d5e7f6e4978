#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>

// A host block holding NaN or infinity would otherwise poison every recursive
// state of the chain (filters, envelopes, limiter, delays) for good. Such
// samples are replaced by silence before processing; finite input is left
// untouched, so valid audio is processed exactly as it would be without this.
namespace zv
{
    // True when any of the first numSamples samples is NaN or infinite. Tests the
    // exponent bits, so the loop vectorises and has no per-sample branch.
    inline bool containsNonFinite (const float* samples, int numSamples) noexcept
    {
        std::uint32_t found = 0;
        for (int i = 0; i < numSamples; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            found |= (std::uint32_t) ((bits & 0x7f800000u) == 0x7f800000u);
        }
        return found != 0;
    }

    // Replaces NaN and infinite samples among the first numSamples with 0;
    // returns true when any were found.
    inline bool silenceNonFinite (float* samples, int numSamples) noexcept
    {
        if (! containsNonFinite (samples, numSamples))
            return false;

        for (int i = 0; i < numSamples; ++i)
            if (containsNonFinite (samples + i, 1))
                samples[i] = 0.0f;
        return true;
    }

    // Replaces NaN and infinite samples of every channel with 0; returns true
    // when any were found.
    inline bool silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer) noexcept
    {
        bool any = false;
        const int numSamples = buffer.getNumSamples();

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (containsNonFinite (buffer.getReadPointer (c), numSamples))
                any = silenceNonFinite (buffer.getWritePointer (c), numSamples) || any;
        return any;
    }
}
