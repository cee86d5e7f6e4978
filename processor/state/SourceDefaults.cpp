#include "processor/state/SourceDefaults.h"

const std::array<SourceDefaultsRow, SourceDefaults::numSources> SourceDefaults::rows {{
    // Voz
    { 120.0f, 900.0f, 5200.0f, zv::characterAnalogico,
      {{ { -30.0f, 3.0f, 10.0f, 12.0f, 140.0f, -3.0f, zv::modeComp },
         { -22.0f, 2.5f, 6.0f, 6.0f, 90.0f, -1.5f, zv::modeEqDin },
         { -26.0f, 4.0f, 8.0f, 1.5f, 45.0f, 1.5f, zv::modeEqDin },
         { -32.0f, 6.0f, 10.0f, 0.5f, 30.0f, 2.5f, zv::modeEqDin } }} },
    // Instrumento
    { 150.0f, 1000.0f, 5000.0f, zv::characterAnalogico,
      {{ { -28.0f, 2.0f, 8.0f, 20.0f, 180.0f, -2.0f, zv::modeComp },
         { -24.0f, 2.5f, 6.0f, 10.0f, 120.0f, -2.0f, zv::modeEqDin },
         { -28.0f, 2.0f, 6.0f, 4.0f, 80.0f, 1.0f, zv::modeComp },
         { -34.0f, 1.5f, 6.0f, 2.0f, 60.0f, 2.0f, zv::modeEqDin } }} },
    // Drums
    { 100.0f, 600.0f, 4500.0f, zv::characterAgresivo,
      {{ { -20.0f, 4.0f, 10.0f, 25.0f, 90.0f, 1.5f, zv::modeComp },
         { -24.0f, 3.0f, 8.0f, 8.0f, 70.0f, -1.0f, zv::modeComp },
         { -40.0f, 1.5f, 10.0f, 2.0f, 50.0f, -1.0f, zv::modeExpand },
         { -30.0f, 3.0f, 8.0f, 0.8f, 35.0f, 2.0f, zv::modeEqDin } }} },
    // Master
    { 120.0f, 1000.0f, 6000.0f, zv::characterAnalogico,
      {{ { -18.0f, 2.0f, 6.0f, 30.0f, 200.0f, 0.5f, zv::modeComp },
         { -20.0f, 1.8f, 5.0f, 15.0f, 150.0f, -1.0f, zv::modeComp },
         { -22.0f, 1.6f, 5.0f, 6.0f, 100.0f, 0.5f, zv::modeComp },
         { -26.0f, 1.5f, 5.0f, 2.0f, 60.0f, 1.5f, zv::modeEqDin } }} },
}};

const SourceDefaultsRow& sourceDefaultsRow (int source) noexcept
{
    return SourceDefaults::rows[(size_t) juce::jlimit (0, SourceDefaults::numSources - 1, source)];
}

ParameterValueMap buildSourceDefaults (int source)
{
    const auto& row = sourceDefaultsRow (source);
    ParameterValueMap map;

    // The index as passed in; the choice parameter snaps it when the map is applied.
    map[zv::id::source] = (float) source;
    map[zv::id::x1] = row.x1;
    map[zv::id::x2] = row.x2;
    map[zv::id::x3] = row.x3;
    map[zv::id::character] = (float) row.character;

    for (int band = 0; band < zv::numBands; ++band)
    {
        const auto& b = row.bands[(size_t) band];
        map[bandParamID (band, zv::id::thr)] = b.thr;
        map[bandParamID (band, zv::id::ratio)] = b.ratio;
        map[bandParamID (band, zv::id::range)] = b.range;
        map[bandParamID (band, zv::id::atk)] = b.atk;
        map[bandParamID (band, zv::id::rel)] = b.rel;
        map[bandParamID (band, zv::id::gain)] = b.gain;
        map[bandParamID (band, zv::id::mode)] = (float) b.mode;
    }

    return map;
}
