#include "processor/state/FactoryPresets.h"

namespace
{
    using Map = ParameterValueMap;

    juce::String bandID (int bandNumber, const char* word)
    {
        return bandParamID (bandNumber - 1, word);
    }

    std::vector<FactoryPresetEntry> factoryPresetEntries()
    {
        using namespace zv;
        const PresetModifier none = [] (Map&) {};

        return {
            { "VOZ \xc2\xb7 Control total", 0, none },
            { "VOZ \xc2\xb7 Trap brillante", 0, [] (Map& m)
              {
                  m[bandID (4, id::gain)] = 4.0f;
                  m[bandID (3, id::gain)] = 2.0f;
                  m[id::zorvane] = 60.0f;
              } },
            { "VOZ \xc2\xb7 Reggaet\xc3\xb3n al frente", 0, [] (Map& m)
              {
                  m[bandID (2, id::ratio)] = 3.5f;
                  m[bandID (3, id::gain)] = 2.5f;
                  m[id::zorvane] = 62.0f;
              } },
            { "VOZ \xc2\xb7 De-esser suave", 0, [] (Map& m)
              {
                  for (int n = 1; n <= 3; ++n)
                  {
                      m[bandID (n, id::ratio)] = 1.5f;
                      m[bandID (n, id::range)] = 3.0f;
                      m[bandID (n, id::gain)] = 0.0f;
                  }
                  m[bandID (4, id::thr)] = -36.0f;
                  m[bandID (4, id::range)] = 8.0f;
                  m[bandID (4, id::gain)] = 0.0f;
              } },
            { "COROS \xc2\xb7 Pegados", 0, [] (Map& m)
              {
                  for (int n = 1; n <= numBands; ++n)
                      m[bandID (n, id::ratio)] += 1.5f;
                  m[id::zorvane] = 65.0f;
                  m[id::stereo] = 0.0f;
              } },
            { "INSTRUMENTO \xc2\xb7 Guitarra / piano", 1, none },
            { "INSTRUMENTO \xc2\xb7 Beat completo", 1, [] (Map& m)
              {
                  m[bandID (1, id::gain)] = 1.0f;
                  m[bandID (1, id::ratio)] = 3.0f;
                  m[id::zorvane] = 55.0f;
              } },
            { "BAJO \xc2\xb7 Controlado", 1, [] (Map& m)
              {
                  m[id::x1] = 80.0f;
                  m[id::x2] = 400.0f;
                  m[bandID (1, id::ratio)] = 4.0f;
                  m[bandID (1, id::gain)] = 1.0f;
                  m[bandID (2, id::ratio)] = 3.0f;
                  m[bandID (4, id::gain)] = -2.0f;
              } },
            { "DRUMS \xc2\xb7 Bus con pegada", 2, none },
            { "DRUMS \xc2\xb7 Hi-hats suaves", 2, [] (Map& m)
              {
                  m[bandID (4, id::mode)] = (float) modeEqDin;
                  m[bandID (4, id::range)] = 10.0f;
                  m[bandID (4, id::gain)] = 0.0f;
              } },
            { "MASTER \xc2\xb7 Loud & limpio", 3, [] (Map& m)
              {
                  m[id::zorvane] = 60.0f;
              } },
            { "MASTER \xc2\xb7 Suave", 3, [] (Map& m)
              {
                  for (int n = 1; n <= numBands; ++n)
                  {
                      m[bandID (n, id::ratio)] = 1.4f;
                      m[bandID (n, id::range)] = 3.0f;
                  }
                  m[id::zorvane] = 35.0f;
              } },
            { "MASTER \xc2\xb7 M\xc3\xa1ximo", 3, [] (Map& m)
              {
                  m[id::zorvane] = 82.0f;
                  m[id::character] = (float) characterAgresivo;
              } },
            { "NEUTRAL (sin procesar)", 3, [] (Map& m)
              {
                  for (int n = 1; n <= numBands; ++n)
                  {
                      m[bandID (n, id::ratio)] = 1.0f;
                      m[bandID (n, id::range)] = 0.0f;
                      m[bandID (n, id::gain)] = 0.0f;
                      m[bandID (n, id::mode)] = (float) modeComp;
                  }
                  m[id::character] = (float) characterLimpio;
                  m[id::zorvane] = 50.0f;
              } },
        };
    }

    // Values every factory preset receives before its modifier runs.
    void storeFixedValues (Map& m)
    {
        using namespace zv;
        m[id::zorvane] = 50.0f;
        m[id::mix] = 100.0f;
        m[id::in] = 0.0f;
        m[id::out] = 0.0f;
        m[id::ceiling] = -1.0f;
        m[id::tp] = 1.0f;
        m[id::stereo] = 0.0f;

        for (int band = 0; band < numBands; ++band)
        {
            m[bandParamID (band, id::solo)] = 0.0f;
            m[bandParamID (band, id::mute)] = 0.0f;
            m[bandParamID (band, id::sc)] = 0.0f;
        }
    }
}

std::vector<FactoryPreset> buildFactoryPresets()
{
    std::vector<FactoryPreset> presets;

    for (const auto& entry : factoryPresetEntries())
    {
        auto map = buildSourceDefaults (entry.source);
        storeFixedValues (map);
        entry.modifier (map);

        FactoryPreset preset;
        preset.name = juce::String (juce::CharPointer_UTF8 (entry.name));
        preset.values.assign (map.begin(), map.end());
        presets.push_back (std::move (preset));
    }

    return presets;
}
