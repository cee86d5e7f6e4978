#pragma once

#include "processor/state/ParameterIDs.h"

// Value-to-text functions of the float parameters; the length limit is ignored.
juce::String dbText (float value, int maximumLength);
juce::String percentText (float value, int maximumLength);
juce::String frequencyText (float value, int maximumLength);
juce::String ratioText (float value, int maximumLength);
juce::String msText (float value, int maximumLength);

// Continuous range whose centre value sits at normalised 0.5.
juce::NormalisableRange<float> rangeWithCentre (float start, float end, float centre);

juce::ParameterID makeParameterID (const juce::String& id);

juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();
