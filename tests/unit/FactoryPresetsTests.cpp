#include "processor/state/FactoryPresets.h"

#include <gtest/gtest.h>

namespace
{
    // Built from code points, independently of how the presets spell their UTF-8.
    juce::String dotted (const char* left, const juce::String& right)
    {
        return juce::String (left) + " " + juce::String::charToString ((juce::juce_wchar) 0x00b7) + " " + right;
    }

    juce::String withChar (const char* before, juce::juce_wchar c, const char* after)
    {
        return juce::String (before) + juce::String::charToString (c) + after;
    }

    float valueOf (const FactoryPreset& preset, const juce::String& id)
    {
        for (const auto& [pairID, value] : preset.values)
            if (pairID == id)
                return value;
        ADD_FAILURE() << preset.name << " has no " << id;
        return std::numeric_limits<float>::quiet_NaN();
    }
}

TEST (FactoryPresets, FourteenNamesInMenuOrderAsUtf8)
{
    const juce::String expected[] = {
        dotted ("VOZ", "Control total"),
        dotted ("VOZ", "Trap brillante"),
        dotted ("VOZ", withChar ("Reggaet", 0x00f3, "n al frente")),
        dotted ("VOZ", "De-esser suave"),
        dotted ("COROS", "Pegados"),
        dotted ("INSTRUMENTO", "Guitarra / piano"),
        dotted ("INSTRUMENTO", "Beat completo"),
        dotted ("BAJO", "Controlado"),
        dotted ("DRUMS", "Bus con pegada"),
        dotted ("DRUMS", "Hi-hats suaves"),
        dotted ("MASTER", "Loud & limpio"),
        dotted ("MASTER", "Suave"),
        dotted ("MASTER", withChar ("M", 0x00e1, "ximo")),
        "NEUTRAL (sin procesar)",
    };

    const auto presets = buildFactoryPresets();
    ASSERT_EQ (presets.size(), 14u);
    for (size_t i = 0; i < presets.size(); ++i)
        EXPECT_EQ (presets[i].name, expected[i]) << i;

    EXPECT_EQ (presets[0].name.toRawUTF8(), std::string ("VOZ \xc2\xb7 Control total"));
    EXPECT_EQ (presets[0].name.length(), 19);
}

TEST (FactoryPresets, EveryPresetNamesAllParametersButTheExcludedFiveInAscendingOrder)
{
    const juce::StringArray excluded { "bypass", "delta", "os", "dither", "gainmatch" };
    juce::StringArray expectedIDs;
    for (const auto& id : allParameterIDs())
        if (! excluded.contains (id))
            expectedIDs.add (id);
    expectedIDs.sort (false);   // case-sensitive, code-point order

    for (const auto& preset : buildFactoryPresets())
    {
        ASSERT_EQ (preset.values.size(), 52u) << preset.name;
        EXPECT_EQ (preset.values.front().first, "b1_atk");
        EXPECT_EQ (preset.values.back().first, "zorvane");

        juce::StringArray ids;
        for (const auto& pair : preset.values)
        {
            ids.add (pair.first);
            EXPECT_TRUE (std::isfinite (pair.second)) << preset.name << " " << pair.first;
        }
        EXPECT_EQ (ids, expectedIDs) << preset.name;
    }
}

TEST (FactoryPresets, FixedValuesUnlessAModifierChangesThem)
{
    const auto presets = buildFactoryPresets();
    const std::pair<const char*, float> fixedValues[] = {
        { "mix", 100.0f }, { "in", 0.0f }, { "out", 0.0f }, { "ceiling", -1.0f }, { "tp", 1.0f }, { "stereo", 0.0f },
    };
    for (const auto& preset : presets)
    {
        for (auto& [id, value] : fixedValues)
            EXPECT_EQ (valueOf (preset, id), value) << preset.name << " " << id;
        for (int band = 0; band < 4; ++band)
            for (auto* word : { "solo", "mute", "sc" })
                EXPECT_EQ (valueOf (preset, bandParamID (band, word)), 0.0f) << preset.name;
    }

    const float zorvane[] = { 50, 60, 62, 50, 65, 50, 55, 50, 50, 50, 60, 35, 82, 50 };
    const float source[] = { 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 3 };
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ (valueOf (presets[i], "zorvane"), zorvane[i]) << i;
        EXPECT_EQ (valueOf (presets[i], "source"), source[i]) << i;
    }
}

TEST (FactoryPresets, ModifiersChangeTheirOwnValuesOnly)
{
    const auto presets = buildFactoryPresets();
    const std::tuple<int, const char*, float> cases[] = {
        // 0: the Voz row plus the fixed values
        { 0, "x1", 120.0f }, { 0, "x2", 900.0f }, { 0, "x3", 5200.0f }, { 0, "character", 1.0f },
        { 0, "b1_thr", -30.0f }, { 0, "b4_ratio", 6.0f },
        { 1, "b4_gain", 4.0f }, { 1, "b3_gain", 2.0f }, { 1, "b2_gain", -1.5f },
        // 2: band 2's ratio is raised, band 1's stays
        { 2, "b2_ratio", 3.5f }, { 2, "b1_ratio", 3.0f }, { 2, "b3_gain", 2.5f },
        { 3, "b1_ratio", 1.5f }, { 3, "b2_range", 3.0f }, { 3, "b3_gain", 0.0f }, { 3, "b3_ratio", 1.5f },
        { 3, "b4_ratio", 6.0f }, { 3, "b4_thr", -36.0f }, { 3, "b4_range", 8.0f }, { 3, "b4_gain", 0.0f },
        // 4: the Voz ratios 3, 2.5, 4, 6 plus 1.5
        { 4, "b1_ratio", 4.5f }, { 4, "b2_ratio", 4.0f }, { 4, "b3_ratio", 5.5f }, { 4, "b4_ratio", 7.5f },
        { 6, "b1_gain", 1.0f }, { 6, "b1_ratio", 3.0f }, { 6, "b2_ratio", 2.5f },
        // 7: x3 stays on the Instrumento row
        { 7, "x1", 80.0f }, { 7, "x2", 400.0f }, { 7, "x3", 5000.0f }, { 7, "b1_ratio", 4.0f },
        { 7, "b1_gain", 1.0f }, { 7, "b2_ratio", 3.0f }, { 7, "b4_gain", -2.0f }, { 7, "b3_ratio", 2.0f },
        { 9, "b4_mode", 2.0f }, { 9, "b4_range", 10.0f }, { 9, "b4_gain", 0.0f }, { 9, "b3_mode", 1.0f },
        { 11, "b1_ratio", 1.4f }, { 11, "b4_ratio", 1.4f }, { 11, "b2_range", 3.0f }, { 11, "b4_gain", 1.5f },
        { 12, "character", 2.0f }, { 12, "b1_ratio", 2.0f },
        // 13: Master crossovers and timing, neutral bands, clean character
        { 13, "x1", 120.0f }, { 13, "x2", 1000.0f }, { 13, "x3", 6000.0f }, { 13, "character", 0.0f },
        { 13, "b1_thr", -18.0f }, { 13, "b3_atk", 6.0f }, { 13, "b2_rel", 150.0f },
    };
    for (auto& [index, id, value] : cases)
        EXPECT_EQ (valueOf (presets[(size_t) index], id), value) << index << " " << id;

    for (int band = 0; band < 4; ++band)
    {
        EXPECT_EQ (valueOf (presets[13], bandParamID (band, "ratio")), 1.0f);
        EXPECT_EQ (valueOf (presets[13], bandParamID (band, "range")), 0.0f);
        EXPECT_EQ (valueOf (presets[13], bandParamID (band, "gain")), 0.0f);
        EXPECT_EQ (valueOf (presets[13], bandParamID (band, "mode")), 0.0f);
    }
}

TEST (FactoryPresets, PresetsWithoutModifierEqualTheirSourceRow)
{
    const auto presets = buildFactoryPresets();
    const std::pair<int, int> cases[] = { { 0, 0 }, { 5, 1 }, { 8, 2 } };
    for (auto& [index, source] : cases)
        for (const auto& [id, value] : buildSourceDefaults (source))
            EXPECT_EQ (valueOf (presets[(size_t) index], id), value) << index << " " << id;
}
