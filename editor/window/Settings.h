#pragma once

#include <juce_core/juce_core.h>

// The per-user settings folder (Documents/NORVIK/ZORVANE), created when missing,
// and the two small settings files in it. Message thread only.
juce::File getSettingsFolder();

// GPU drawing is on unless "gpu.txt" is a file whose text, trimmed, is "0".
// Read from the file on every call.
bool isGpuEnabled();

// Writes "1" or "0" to "gpu.txt"; a failed write is not reported.
void setGpuEnabled (bool enabled);

// The scale stored in "size.txt" (the number at the start of the text), or 0 when
// the file is missing, unreadable, does not begin with a number or holds a value
// that is not finite.
double readSizeSetting();

// Rewrites "size.txt" with the scale in three decimals, e.g. "0.850".
void writeSizeSetting (float scale);
