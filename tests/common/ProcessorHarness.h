#pragma once

// Small helpers for driving a processor the way a host does.

#include "processor/state/ParameterIDs.h"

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

    // Crossovers at the defaults, drive at 50, every band compressing at -24 dB
    // with no gain, mute or solo: the layout the editor tests start from.
    inline void setNeutralBands (juce::AudioProcessorValueTreeState& state)
    {
        setPlain (state, "x1", 120.0f);
        setPlain (state, "x2", 900.0f);
        setPlain (state, "x3", 5200.0f);
        setPlain (state, "zorvane", 50.0f);
        for (int b = 0; b < 4; ++b)
        {
            setPlain (state, bandParamID (b, "gain"), 0.0f);
            setPlain (state, bandParamID (b, "thr"), -24.0f);
            setPlain (state, bandParamID (b, "mode"), 0.0f);
            setPlain (state, bandParamID (b, "mute"), 0.0f);
            setPlain (state, bandParamID (b, "solo"), 0.0f);
        }
    }
}
