#pragma once

// Small helpers for driving a processor the way a host does.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace zvtest
{
    // Main bus with mainChannels in and out (1 or 2); the sidechain bus with
    // sidechainChannels (0 = disabled).
    inline juce::AudioProcessor::BusesLayout makeLayout (int mainChannels, int sidechainChannels)
    {
        auto setFor = [] (int channels)
        {
            return channels == 0 ? juce::AudioChannelSet::disabled()
                                 : juce::AudioChannelSet::canonicalChannelSet (channels);
        };

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (setFor (mainChannels));
        layout.inputBuses.add (setFor (sidechainChannels));
        layout.outputBuses.add (setFor (mainChannels));
        return layout;
    }

    // Fills every channel with independent white noise of the given peak.
    inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float peak = 0.5f)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, peak * (2.0f * random.nextFloat() - 1.0f));
    }

    inline bool allFinite (const juce::AudioBuffer<float>& buffer, int channels, int samples)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;
        return true;
    }

    // Sets a parameter by ID to a plain value, as host automation would.
    inline void setPlain (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plain)
    {
        if (auto* param = state.getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (plain));
    }
}
