#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

// Loads the built ZORVANE.lv2 the way an LV2 host does, through JUCE's LV2
// hosting (lilv underneath), and the built ZORVANE.vst3 beside it for
// comparisons made in the same run.
namespace lv2test
{
    inline juce::File bundle() { return juce::File (ZORVANE_LV2_PATH); }
    inline juce::String uri() { return ZORVANE_LV2_URI; }

    // The format keeps the lilv world the instance was made in; it goes after the instance.
    struct Hosted
    {
        std::unique_ptr<juce::AudioPluginFormat> format;
        std::unique_ptr<juce::AudioPluginInstance> plugin;

        Hosted() = default;
        Hosted (Hosted&&) = default;
        Hosted& operator= (Hosted&&) = default;
        ~Hosted() { plugin.reset(); format.reset(); }

        juce::AudioPluginInstance* operator->() const { return plugin.get(); }
        juce::AudioPluginInstance& operator*() const { return *plugin; }
        explicit operator bool() const { return plugin != nullptr; }
    };

    // lilv keeps the first bundle it finds for a URI, and the format looks in the
    // system folders first: an installed copy would stand in for the built one.
    inline bool anInstalledCopyWouldShadowTheBuild()
    {
        for (auto* folder : { "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2", "/usr/local/lib64/lv2" })
            if (juce::File (folder).getChildFile ("ZORVANE.lv2").exists())
                return true;
        return juce::File ("~/.lv2/ZORVANE.lv2").exists();
    }

    // The first plug-in the format finds for a file or URI, made at the given rate
    // and block size; a failure to find or make it fails the test.
    inline Hosted instantiate (std::unique_ptr<juce::AudioPluginFormat> format, const juce::String& fileOrIdentifier,
                               double sampleRate, int blockSize)
    {
        Hosted hosted;
        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, fileOrIdentifier);
        if (types.isEmpty())
        {
            ADD_FAILURE() << "no " << format->getName() << " plug-in " << fileOrIdentifier;
            return hosted;
        }

        juce::String error;
        hosted.plugin = format->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        hosted.format = std::move (format);
        return hosted;
    }

    inline Hosted loadLv2 (double sampleRate = 48000.0, int blockSize = 512)
    {
        EXPECT_FALSE (anInstalledCopyWouldShadowTheBuild()) << "an installed ZORVANE.lv2 would be loaded instead of the built one";

        auto format = std::make_unique<juce::LV2PluginFormat>();
        format->searchPathsForPlugins (juce::FileSearchPath (bundle().getParentDirectory().getFullPathName()), false, false);
        return instantiate (std::move (format), uri(), sampleRate, blockSize);
    }

    inline Hosted loadVst3 (double sampleRate = 48000.0, int blockSize = 512)
    {
        return instantiate (std::make_unique<juce::VST3PluginFormat>(), ZORVANE_VST3_PATH, sampleRate, blockSize);
    }

    // Lets queued host messages (latency changes, parameter echoes) arrive.
    inline void deliverHostMessages (int milliseconds = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // A hosted parameter by the name the host shows ("LOW-MID Ataque"); the
    // first one of that name.
    inline juce::AudioProcessorParameter* byName (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (1024) == name)
                return p;
        return nullptr;
    }

    // LV2 hosts set parameters in plain units, which JUCE's hosting maps
    // linearly onto 0..1 between the declared minimum and maximum.
    inline void setPlain (juce::AudioPluginInstance& plugin, const juce::String& name, float plain, float minimum, float maximum)
    {
        auto* p = byName (plugin, name);
        ASSERT_NE (p, nullptr) << name;
        p->setValueNotifyingHost ((plain - minimum) / (maximum - minimum));
    }

    inline void processSilence (juce::AudioPluginInstance& plugin, int blocks, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            plugin.processBlock (buffer, midi);
        }
    }

    // Runs a stereo signal through the instance block by block; the output, as long as the input.
    inline juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int blockSize = 512)
    {
        const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), 2);
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, input.getNumSamples() - start);
            block.setSize (channels, n, false, false, true);
            block.clear();
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, input, c, start, n);
            plugin.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, start, block, c, 0, n);
        }
        return output;
    }

    // A test signal with content in every band: two sines, a decaying burst and noise.
    inline juce::AudioBuffer<float> testSignal (int samples, double sampleRate = 48000.0)
    {
        juce::AudioBuffer<float> signal (2, samples);
        juce::Random random (2112);
        for (int i = 0; i < samples; ++i)
        {
            const double t = i / sampleRate;
            const float burst = (float) std::exp (-8.0 * std::fmod (t, 0.5)) * 0.5f;
            const float low = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 80.0 * t);
            const float high = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 3100.0 * t);
            signal.setSample (0, i, 0.4f * low + 0.2f * high + burst * (random.nextFloat() - 0.5f));
            signal.setSample (1, i, 0.3f * low - 0.25f * high + burst * (random.nextFloat() - 0.5f));
        }
        return signal;
    }

    // The plug-in's own state inside an LV2 host's saved state: the base64 text of
    // the state property "<uri>:StateString".
    inline std::string stateStringPattern()
    {
        return "(<" + std::regex_replace (uri().toStdString(), std::regex ("[.]"), "\\.") + R"re(:StateString>\s*")([^"]*)("))re";
    }

    inline juce::MemoryBlock pluginBlob (const juce::MemoryBlock& hostState)
    {
        const std::string text (static_cast<const char*> (hostState.getData()), hostState.getSize());
        std::smatch match;
        juce::MemoryBlock blob;
        if (std::regex_search (text, match, std::regex (stateStringPattern())))
            blob.fromBase64Encoding (juce::String (match[2].str()));
        return blob;
    }

    // The host's state with the plug-in's state property (name and quoted value)
    // replaced by the given Turtle text.
    inline juce::MemoryBlock replaceStateString (const juce::MemoryBlock& hostState, const std::string& property, bool withName = false)
    {
        const std::string state (static_cast<const char*> (hostState.getData()), hostState.getSize());
        std::smatch match;
        if (! std::regex_search (state, match, std::regex (stateStringPattern())))
        {
            ADD_FAILURE() << "no state string in the host's state";
            return hostState;
        }
        const auto from = (size_t) (withName ? match.position (0) : match.position (2) - 1);
        const auto to = (size_t) (match.position (3) + 1);
        const auto replaced = state.substr (0, from) + property + state.substr (to);
        return { replaced.data(), replaced.size() };
    }

    // The host's state with the plug-in's own state replaced by the given text.
    inline juce::MemoryBlock withStateText (const juce::MemoryBlock& hostState, const juce::String& text)
    {
        return replaceStateString (hostState, "\"" + text.toStdString() + "\"");
    }

    inline juce::MemoryBlock withPluginBlob (const juce::MemoryBlock& hostState, const juce::MemoryBlock& blob)
    {
        return withStateText (hostState, blob.toBase64Encoding());
    }

    inline juce::MemoryBlock hostState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    inline void setHostState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
    {
        plugin.setStateInformation (state.getData(), (int) state.getSize());
    }

    // The plug-in's saved parameter document, read back from the host's state.
    inline std::unique_ptr<juce::XmlElement> savedXml (juce::AudioPluginInstance& plugin)
    {
        const auto blob = pluginBlob (hostState (plugin));
        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    }

    // Plain value of a parameter in the plug-in's saved state (NaN when absent).
    inline double savedValue (juce::AudioPluginInstance& plugin, const juce::String& id)
    {
        if (auto xml = savedXml (plugin))
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                if (param->getStringAttribute ("id") == id)
                    return param->getDoubleAttribute ("value");
        return std::nan ("");
    }
}
