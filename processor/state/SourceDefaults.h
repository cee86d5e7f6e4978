#pragma once

#include "processor/state/ParameterIDs.h"

#include <array>
#include <map>

// Parameter ID -> plain value, walked in ascending ID order (code point by code point).
using ParameterValueMap = std::map<juce::String, float>;

// Starting settings of one band for one source type.
struct BandDefaults
{
    float thr;
    float ratio;
    float range;
    float atk;
    float rel;
    float gain;
    int mode;
};

// Starting settings for one source type: crossovers, character and the four bands.
struct SourceDefaultsRow
{
    float x1, x2, x3;
    int character;
    std::array<BandDefaults, zv::numBands> bands;
};

// The read-only table of the four source types: 0 Voz, 1 Instrumento, 2 Drums, 3 Master.
struct SourceDefaults
{
    static constexpr int numSources = 4;
    static const std::array<SourceDefaultsRow, numSources> rows;
};

// The row for a source index clamped to 0..3.
const SourceDefaultsRow& sourceDefaultsRow (int source) noexcept;

// "source" (the index as passed), crossovers, character and seven settings per band: 33 entries.
ParameterValueMap buildSourceDefaults (int source);
