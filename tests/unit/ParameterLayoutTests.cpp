#include "processor/ZorvaneProcessor.h"
#include "processor/state/ParameterLayout.h"

#include <gtest/gtest.h>

namespace
{
    juce::RangedAudioParameter& param (ZorvaneProcessor& p, const juce::String& id)
    {
        auto* result = p.parameters.getParameter (id);
        EXPECT_NE (result, nullptr) << id;
        return *result;
    }
}

TEST (ParameterLayout, HoldsFiftySevenParametersInLayoutOrder)
{
    ZorvaneProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 57);

    const auto idAt = [&] (int i) { return dynamic_cast<juce::RangedAudioParameter*> (params[i])->getParameterID(); };
    EXPECT_EQ (idAt (0), "in");
    EXPECT_EQ (idAt (16), "bypass");
    EXPECT_EQ (idAt (17), "b1_thr");
    EXPECT_EQ (idAt (26), "b1_sc");
    EXPECT_EQ (idAt (56), "b4_sc");

    for (int i = 0; i < 57; ++i)
    {
        EXPECT_EQ (idAt (i), allParameterIDs()[i]);
        EXPECT_EQ (params[i]->getParameterIndex(), i);
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i])->getVersionHint(), 1);
        EXPECT_TRUE (params[i]->isAutomatable());
        EXPECT_FALSE (params[i]->isMetaParameter());
    }
}

TEST (ParameterLayout, DisplayNamesFollowTheBandNamesAndCaptions)
{
    ZorvaneProcessor p;
    const std::pair<const char*, const char*> cases[] = {
        { "b2_atk", "LOW-MID Ataque" }, { "b4_sc", "HIGH Sidechain" }, { "b1_thr", "LOW Umbral" },
        { "b3_rel", "HIGH-MID Release" }, { "character", "Caracter" }, { "stereo", "Estereo" },
        { "zorvane", "ZORVANE" }, { "tp", "Limitador true peak" }, { "x2", "Cruce 2" }, { "source", "Fuente" },
    };
    for (auto& [id, name] : cases)
        EXPECT_EQ (param (p, id).getName (100), juce::String (name)) << id;
}

TEST (ParameterLayout, SkewedRangesPutTheirCentreAtHalfway)
{
    ZorvaneProcessor p;
    const std::tuple<const char*, float, float> cases[] = {
        { "x1", 120.0f, 0.41934633f }, { "x2", 900.0f, 0.40973991f }, { "x3", 5200.0f, 0.50749677f },
        { "b1_ratio", 4.0f, 0.37552127f }, { "b3_atk", 10.0f, 0.23064294f }, { "b4_rel", 150.0f, 0.26439190f },
    };
    for (auto& [id, centre, skew] : cases)
    {
        auto& range = param (p, id).getNormalisableRange();
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), centre, centre * 1.0e-5f) << id;
        EXPECT_FLOAT_EQ (range.skew, skew) << id;
        EXPECT_EQ (range.interval, 0.0f) << id;
    }
    EXPECT_NEAR (param (p, "b1_ratio").getNormalisableRange().convertTo0to1 (3.0f), 0.4294f, 1.0e-4f);
    EXPECT_NEAR (param (p, "b1_rel").getNormalisableRange().convertTo0to1 (120.0f), 0.4703f, 1.0e-4f);
}

TEST (ParameterLayout, DefaultsAndRangesMatchTheTable)
{
    ZorvaneProcessor p;
    struct Row { const char* id; float start, end, interval, def; };
    const Row rows[] = {
        { "in", -24, 24, 0.1f, 0 }, { "out", -24, 24, 0.1f, 0 }, { "mix", 0, 100, 1, 100 },
        { "ceiling", -12, 0, 0.1f, -1 }, { "zorvane", 0, 100, 1, 50 }, { "x1", 30, 500, 0, 120 },
        { "x2", 200, 4000, 0, 900 }, { "x3", 1500, 16000, 0, 5200 }, { "character", 0, 2, 1, 1 },
        { "stereo", 0, 2, 1, 0 }, { "os", 0, 2, 1, 1 }, { "source", 0, 3, 1, 0 }, { "tp", 0, 1, 1, 1 },
        { "delta", 0, 1, 1, 0 }, { "gainmatch", 0, 1, 1, 0 }, { "dither", 0, 1, 1, 0 }, { "bypass", 0, 1, 1, 0 },
        { "b3_thr", -60, 0, 0.1f, -24 }, { "b3_ratio", 1, 20, 0, 3 }, { "b3_range", 0, 24, 0.1f, 10 },
        { "b3_atk", 0.1f, 200, 0, 10 }, { "b3_rel", 5, 2000, 0, 120 }, { "b3_gain", -12, 12, 0.1f, 0 },
        { "b3_mode", 0, 2, 1, 0 }, { "b3_solo", 0, 1, 1, 0 }, { "b3_mute", 0, 1, 1, 0 }, { "b3_sc", 0, 1, 1, 0 },
    };
    for (auto& r : rows)
    {
        auto& prm = param (p, r.id);
        auto& range = prm.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, r.start) << r.id;
        EXPECT_FLOAT_EQ (range.end, r.end) << r.id;
        EXPECT_FLOAT_EQ (range.interval, r.interval) << r.id;
        EXPECT_NEAR (prm.convertFrom0to1 (prm.getDefaultValue()), r.def, 1.0e-3f) << r.id;
    }
}

TEST (ParameterLayout, ValueTextFunctionsWriteTheSpecifiedTexts)
{
    using Fn = juce::String (*) (float, int);
    const std::tuple<Fn, float, const char*> cases[] = {
        { dbText, -24.0f, "-24.0 dB" }, { dbText, 0.0f, "0.0 dB" }, { dbText, 12.34f, "12.3 dB" },
        { dbText, 24.0f, "24.0 dB" }, { dbText, -0.04f, "-0.0 dB" },
        { percentText, 49.5f, "50 %" }, { percentText, 100.0f, "100 %" }, { percentText, 0.4f, "0 %" },
        { frequencyText, 120.0f, "120 Hz" }, { frequencyText, 999.4f, "999 Hz" },
        { frequencyText, 999.6f, "1000 Hz" }, { frequencyText, 1000.0f, "1.00 kHz" },
        { frequencyText, 5200.0f, "5.20 kHz" }, { frequencyText, 16000.0f, "16.00 kHz" },
        { ratioText, 3.0f, "3.0:1" }, { ratioText, 20.0f, "20.0:1" }, { ratioText, 1.0f, "1.0:1" },
        { msText, 0.1f, "0.10 ms" }, { msText, 9.99f, "9.99 ms" }, { msText, 9.996f, "10.00 ms" },
        { msText, 10.0f, "10 ms" }, { msText, 10.5f, "11 ms" }, { msText, 2000.0f, "2000 ms" },
    };
    for (auto& [fn, value, expected] : cases)
        for (int limit : { 0, 2, 100 })
            EXPECT_EQ (fn (value, limit), juce::String (expected)) << value << " limit " << limit;
}

TEST (ParameterLayout, ParametersShowTheirTexts)
{
    ZorvaneProcessor p;
    p.setPlainValueById ("character", 1.0f);
    EXPECT_EQ (param (p, "character").getCurrentValueAsText(), juce::String (juce::CharPointer_UTF8 ("Anal\xc3\xb3gico")));
    auto& os = param (p, "os");
    EXPECT_EQ (os.getText (os.getDefaultValue(), 100), "2X");
    auto& x3 = param (p, "x3");
    EXPECT_EQ (x3.getText (x3.convertTo0to1 (5200.0f), 3), "5.20 kHz");
    auto& atk = param (p, "b2_atk");
    EXPECT_EQ (atk.getText (atk.convertTo0to1 (0.1f), 100), "0.10 ms");
}

TEST (ParameterLayout, BandParamIdFollowsTheRuleForAnyIndex)
{
    EXPECT_EQ (bandParamID (0, "thr"), "b1_thr");
    EXPECT_EQ (bandParamID (3, "sc"), "b4_sc");
    EXPECT_EQ (bandParamID (4, "gain"), "b5_gain");
}
