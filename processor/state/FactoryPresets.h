#pragma once

#include "processor/state/SourceDefaults.h"

#include <functional>
#include <utility>
#include <vector>

// Edits a preset's map in place after the source defaults and fixed values.
using PresetModifier = std::function<void (ParameterValueMap&)>;

// The written-down form of a factory preset.
struct FactoryPresetEntry
{
    const char* name;   // UTF-8
    int source;
    PresetModifier modifier;
};

// An expanded factory preset: its name and (ID, plain value) pairs in ascending ID order.
struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

// The fourteen factory presets in menu order; touches no parameter.
std::vector<FactoryPreset> buildFactoryPresets();
