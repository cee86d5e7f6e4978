// Sessions move between machines: a state saved by one platform's ZORVANE.vst3
// loads into the other's with the same parameter values. The same tests are
// built for Linux and for Windows; each platform writes its state, with the
// hosted values it saved, into ZORVANE_STATE_EXCHANGE_DIR, and reads the other
// platform's from there (the Windows build's CTest orders the four runs).

#include "HostFixture.h"

#include <cstdlib>

namespace
{
   #if JUCE_WINDOWS
    const char* const ownName = "windows";
    const char* const otherName = "linux";
   #else
    const char* const ownName = "linux";
    const char* const otherName = "windows";
   #endif

    juce::File exchangeFolder()
    {
        const char* dir = std::getenv ("ZORVANE_STATE_EXCHANGE_DIR");
        return dir != nullptr ? juce::File (juce::String (juce::CharPointer_UTF8 (dir))) : juce::File();
    }

    std::vector<float> hostedValues (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;
        for (auto* p : plugin.getParameters())
            values.push_back (p->getValue());
        return values;
    }

    // One value a line, written so that it reads back as the same float.
    juce::String valuesText (const std::vector<float>& values)
    {
        juce::String text;
        for (auto v : values)
            text << juce::String::toHexString (&v, (int) sizeof (v), 0) << " " << juce::String (v, 9) << "\n";
        return text;
    }
}

TEST (StateExchange, WritesThisPlatformsState)
{
    const auto folder = exchangeFolder();
    ASSERT_NE (folder, juce::File()) << "ZORVANE_STATE_EXCHANGE_DIR is not set";
    ASSERT_TRUE (folder.createDirectory());

    auto plugin = hosttest::load();
    ASSERT_NE (plugin, nullptr);
    // Values away from every round number and from the defaults; each platform its own.
    juce::Random random (juce::String (ownName).hashCode());
    for (auto* p : plugin->getParameters())
        p->setValueNotifyingHost (random.nextFloat());
    hosttest::deliverHostMessages();

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 100u);

    // The values as this platform reads the state back (the plug-in snaps
    // some, which the editing instance's host-side values do not show).
    auto reader = hosttest::load();
    ASSERT_NE (reader, nullptr);
    reader->setStateInformation (state.getData(), (int) state.getSize());
    hosttest::deliverHostMessages();
    ASSERT_TRUE (folder.getChildFile (juce::String (ownName) + "-state.bin").replaceWithData (state.getData(), state.getSize()));
    ASSERT_TRUE (folder.getChildFile (juce::String (ownName) + "-values.txt").replaceWithText (valuesText (hostedValues (*reader))));
}

TEST (StateExchange, ReadsTheOtherPlatformsStateWithTheSameValues)
{
    const auto folder = exchangeFolder();
    ASSERT_NE (folder, juce::File()) << "ZORVANE_STATE_EXCHANGE_DIR is not set";

    juce::MemoryBlock state;
    ASSERT_TRUE (folder.getChildFile (juce::String (otherName) + "-state.bin").loadFileAsData (state));
    const auto expected = folder.getChildFile (juce::String (otherName) + "-values.txt").loadFileAsString().replace ("\r\n", "\n");
    ASSERT_TRUE (expected.isNotEmpty());

    auto plugin = hosttest::load();
    ASSERT_NE (plugin, nullptr);
    const auto fresh = valuesText (hostedValues (*plugin));
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    hosttest::deliverHostMessages();

    const auto loaded = valuesText (hostedValues (*plugin));
    EXPECT_EQ (loaded, expected);
    EXPECT_NE (loaded, fresh);
    EXPECT_EQ (juce::StringArray::fromLines (loaded.trimEnd()).size(), 57);
}
