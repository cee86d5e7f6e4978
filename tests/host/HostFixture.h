#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <memory>

// Loads the built ZORVANE.vst3 the way a DAW does, through JUCE's VST3 hosting.
namespace hosttest
{
    inline juce::File bundle()
    {
        return juce::File (ZORVANE_VST3_PATH);
    }

    inline juce::OwnedArray<juce::PluginDescription> describe (juce::VST3PluginFormat& format)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle().getFullPathName());
        return types;
    }

    // A fresh hosted instance, prepared for the given rate and block size.
    inline std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::VST3PluginFormat format;
        auto types = describe (format);
        if (types.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    // The wrapper tells the host of latency and parameter-info changes through
    // restartComponent, delivered on the message thread; a DAW's event loop runs
    // between calls, so tests let it run too.
    inline void deliverHostMessages (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Finds a hosted parameter by the plug-in's string ID (the VST3 wrapper
    // publishes the 31-bit hash of it as the parameter's ID).
    inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
    {
        const auto vstId = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
        for (auto* p : plugin.getParameters())
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                if (withId->getParameterID() == vstId)
                    return p;
        return nullptr;
    }
}
