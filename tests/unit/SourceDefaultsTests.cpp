#include "processor/state/SourceDefaults.h"

#include <gtest/gtest.h>

TEST (SourceDefaults, DrumsRowHoldsExactlyItsThirtyThreeValues)
{
    const ParameterValueMap expected {
        { "source", 2.0f }, { "x1", 100.0f }, { "x2", 600.0f }, { "x3", 4500.0f }, { "character", 2.0f },
        { "b1_thr", -20.0f }, { "b1_ratio", 4.0f }, { "b1_range", 10.0f }, { "b1_atk", 25.0f }, { "b1_rel", 90.0f }, { "b1_gain", 1.5f }, { "b1_mode", 0.0f },
        { "b2_thr", -24.0f }, { "b2_ratio", 3.0f }, { "b2_range", 8.0f }, { "b2_atk", 8.0f }, { "b2_rel", 70.0f }, { "b2_gain", -1.0f }, { "b2_mode", 0.0f },
        { "b3_thr", -40.0f }, { "b3_ratio", 1.5f }, { "b3_range", 10.0f }, { "b3_atk", 2.0f }, { "b3_rel", 50.0f }, { "b3_gain", -1.0f }, { "b3_mode", 1.0f },
        { "b4_thr", -30.0f }, { "b4_ratio", 3.0f }, { "b4_range", 8.0f }, { "b4_atk", 0.8f }, { "b4_rel", 35.0f }, { "b4_gain", 2.0f }, { "b4_mode", 2.0f },
    };
    EXPECT_EQ (buildSourceDefaults (2), expected);
}

TEST (SourceDefaults, SpotValuesOfTheOtherRows)
{
    const std::tuple<int, const char*, float> cases[] = {
        { 0, "x1", 120.0f }, { 0, "x3", 5200.0f }, { 0, "character", 1.0f }, { 0, "b2_mode", 2.0f },
        { 0, "b3_atk", 1.5f }, { 0, "b4_ratio", 6.0f }, { 0, "b4_gain", 2.5f },
        { 1, "x1", 150.0f }, { 1, "x2", 1000.0f }, { 1, "x3", 5000.0f }, { 1, "b1_rel", 180.0f },
        { 1, "b3_mode", 0.0f }, { 1, "b4_thr", -34.0f },
        { 3, "x3", 6000.0f }, { 3, "b1_atk", 30.0f }, { 3, "b2_ratio", 1.8f }, { 3, "b3_ratio", 1.6f },
        { 3, "b4_mode", 2.0f }, { 3, "b4_gain", 1.5f },
    };
    for (auto& [source, id, value] : cases)
    {
        const auto map = buildSourceDefaults (source);
        ASSERT_EQ (map.size(), 33u);
        ASSERT_EQ (map.count (id), 1u) << id;
        EXPECT_EQ (map.at (id), value) << source << " " << id;
        EXPECT_EQ (map.at ("source"), (float) source);
    }
}

TEST (SourceDefaults, OutOfRangeSourcesTakeTheEndRowsButKeepTheIndexAsPassed)
{
    const std::tuple<int, int> cases[] = { { -1, 0 }, { -100, 0 }, { 4, 3 }, { 9, 3 } };
    for (auto& [source, row] : cases)
    {
        EXPECT_EQ (&sourceDefaultsRow (source), &sourceDefaultsRow (row)) << source;

        auto map = buildSourceDefaults (source);
        EXPECT_EQ (map.at ("source"), (float) source);
        map.erase ("source");
        auto rowMap = buildSourceDefaults (row);
        rowMap.erase ("source");
        EXPECT_EQ (map, rowMap) << source;
    }
}

TEST (SourceDefaults, MapWalksInAscendingIdOrder)
{
    juce::StringArray expected;
    for (int band = 1; band <= 4; ++band)
        for (auto* word : { "atk", "gain", "mode", "range", "ratio", "rel", "thr" })
            expected.add ("b" + juce::String (band) + "_" + word);
    expected.addArray ({ "character", "source", "x1", "x2", "x3" });

    juce::StringArray walked;
    for (const auto& entry : buildSourceDefaults (1))
        walked.add (entry.first);

    EXPECT_EQ (walked, expected);
}
