#pragma once

#include <juce_core/juce_core.h>

// The per-user settings folder (Documents/NORVIK/ZORVANE), created when missing,
// and the two small settings files in it.
juce::File getSettingsFolder();
