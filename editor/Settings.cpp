#include "Settings.h"

juce::File getSettingsFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                      .getChildFile ("NORVIK")
                      .getChildFile ("ZORVANE");
    folder.createDirectory();   // failure shows later as missing files
    return folder;
}
