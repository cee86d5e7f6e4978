#pragma once

// A private HOME for tests that touch the settings or Documents folders, for
// in-process code and for the hosted plug-in alike (both read HOME).

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace zvtest
{
    // Points HOME at a new empty temporary folder for its lifetime and puts the
    // previous HOME back afterwards. Documents, and with it the settings folder
    // Documents/NORVIK/ZORVANE, then live inside that folder.
    class ScopedTemporaryHome
    {
    public:
        ScopedTemporaryHome()
        {
            if (const char* old = std::getenv ("HOME"))
                previousHome = juce::String (juce::CharPointer_UTF8 (old));

            // A unique name: test programs run in parallel.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("zorvane-editor-home-" + juce::Uuid().toString());
            folder.createDirectory();
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedTemporaryHome()
        {
            if (previousHome.isNotEmpty())
                setenv ("HOME", previousHome.toRawUTF8(), 1);
            else
                unsetenv ("HOME");

            folder.deleteRecursively();
        }

        juce::File home() const { return folder; }

        // Where getSettingsFolder points while this HOME is set (not created here).
        juce::File settingsFolder() const { return folder.getChildFile ("Documents/NORVIK/ZORVANE"); }

        juce::File settingsFile (const juce::String& name) const { return settingsFolder().getChildFile (name); }

        // Writes a settings file byte for byte, creating the folder.
        void writeSettingsFile (const juce::String& name, const juce::String& text) const
        {
            settingsFolder().createDirectory();
            settingsFile (name).replaceWithText (text, false, false, nullptr);
        }

        // The file's text, or "<missing>" when there is no such file.
        juce::String readSettingsFile (const juce::String& name) const
        {
            const auto file = settingsFile (name);
            return file.existsAsFile() ? file.loadFileAsString() : juce::String ("<missing>");
        }

    private:
        juce::File folder;
        juce::String previousHome;

        JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryHome)
    };
}
