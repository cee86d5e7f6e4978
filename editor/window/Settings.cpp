#include "editor/window/Settings.h"

#include "processor/state/XmlText.h"

#include <cmath>

namespace
{
    juce::File settingsFile (const char* name)
    {
        return getSettingsFolder().getChildFile (name);
    }

    // Whole text, no byte-order mark or line break, through a temporary file in
    // the same folder that then replaces the target.
    void rewriteSettingsFile (const char* name, const juce::String& text)
    {
        settingsFile (name).replaceWithText (text, false, false, "\r\n");
    }
}

juce::File getSettingsFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                      .getChildFile ("NORVIK")
                      .getChildFile ("ZORVANE");
    folder.createDirectory();   // failure shows later as missing files
    return folder;
}

bool isGpuEnabled()
{
    const auto file = settingsFile ("gpu.txt");
    return ! (file.existsAsFile() && file.loadFileAsString().trim() == "0");
}

void setGpuEnabled (bool enabled)
{
    rewriteSettingsFile ("gpu.txt", enabled ? "1" : "0");
}

double readSizeSetting()
{
    const auto file = settingsFile ("size.txt");
    if (! file.existsAsFile())
        return 0.0;

    // "nan" or "inf" would otherwise pass as a number and reach the window size.
    const auto value = zv::withBoundedExponents (file.loadFileAsString()).getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

void writeSizeSetting (float scale)
{
    rewriteSettingsFile ("size.txt", juce::String (scale, 3));
}
