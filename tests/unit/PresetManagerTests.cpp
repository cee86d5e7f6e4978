#include "processor/ZorvaneProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
    const juce::StringArray excludedFive { "bypass", "delta", "os", "dither", "gainmatch" };

    float plain (ZorvaneProcessor& p, const juce::String& id)
    {
        return p.parameters.getRawParameterValue (id)->load();
    }

    // Plain values survive the trip through the normalised range only to float precision.
    void expectPlainNear (float actual, float expected, const juce::String& id)
    {
        EXPECT_NEAR (actual, expected, 1.0e-4f * juce::jmax (1.0f, std::abs (expected))) << id;
    }

    std::map<juce::String, float> snapshot (ZorvaneProcessor& p)
    {
        std::map<juce::String, float> values;
        for (const auto& id : allParameterIDs())
            values[id] = plain (p, id);
        return values;
    }

    // Sets every parameter to a value away from its default and from every preset.
    void scramble (ZorvaneProcessor& p)
    {
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (param->getValue() < 0.5f ? 0.93f : 0.07f);
    }

    struct GestureCounter : juce::AudioProcessorListener
    {
        std::map<int, int> begins, ends;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }
    };
}

TEST (PresetManager, FreshProcessorStartsOnTheFirstFactoryPresetWithNothingToUndo)
{
    ZorvaneProcessor p;
    const auto& manager = *p.presetManager;

    EXPECT_EQ (manager.currentName, juce::String (juce::CharPointer_UTF8 ("VOZ \xc2\xb7 Control total")));
    EXPECT_EQ (manager.excludedIDs, excludedFive);
    ASSERT_EQ (manager.factoryPresets.size(), 14u);

    for (const auto& [id, value] : manager.factoryPresets[0].values)
        expectPlainNear (plain (p, id), value, id);

    EXPECT_EQ (plain (p, "os"), 1.0f);
    EXPECT_EQ (p.parameters.getParameter ("os")->getCurrentValueAsText(), "2X");
    for (auto* id : { "bypass", "delta", "dither", "gainmatch" })
        EXPECT_EQ (plain (p, id), 0.0f) << id;

    // The parameter state writes new values into its tree (and the undo history) lazily;
    // force that write, then nothing may be undoable.
    p.parameters.copyState();
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_FALSE (p.undoManager.canRedo());
}

TEST (PresetManager, IndicesOutsideTheListChangeNothing)
{
    ZorvaneProcessor p;
    p.setPlainValueById ("b3_thr", -7.0f);
    p.presetManager->currentName = "mine";
    const auto before = snapshot (p);

    GestureCounter counter;
    p.addListener (&counter);
    for (int index : { -1, 14, 1000, std::numeric_limits<int>::min() })
        p.presetManager->applyPreset (index);
    p.removeListener (&counter);

    EXPECT_EQ (snapshot (p), before);
    EXPECT_EQ (p.presetManager->currentName, "mine");
    EXPECT_TRUE (counter.begins.empty());
}

TEST (PresetManager, ApplyingAPresetSetsEveryParameterButTheExcludedOnes)
{
    ZorvaneProcessor p;
    scramble (p);
    const auto before = snapshot (p);

    p.presetManager->applyPreset (12);

    const auto& preset = p.presetManager->factoryPresets[12];
    EXPECT_EQ (p.presetManager->currentName, juce::String (juce::CharPointer_UTF8 ("MASTER \xc2\xb7 M\xc3\xa1ximo")));
    for (const auto& [id, value] : preset.values)
        expectPlainNear (plain (p, id), value, id);
    EXPECT_EQ (plain (p, "character"), 2.0f);
    EXPECT_EQ (plain (p, "zorvane"), 82.0f);

    for (const auto& id : excludedFive)
    {
        EXPECT_EQ (plain (p, id), before.at (id)) << id;
        EXPECT_NE (plain (p, id), p.parameters.getParameter (id)->convertFrom0to1 (p.parameters.getParameter (id)->getDefaultValue())) << id;
    }
}

TEST (PresetManager, HostSeesAResetGestureAndAPresetGesturePerParameter)
{
    ZorvaneProcessor p;
    GestureCounter counter;
    p.addListener (&counter);
    p.presetManager->applyPreset (3);
    p.removeListener (&counter);

    int totalBegins = 0;
    for (auto* param : p.getParameters())
    {
        const auto index = param->getParameterIndex();
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (param)->paramID;
        const int expected = excludedFive.contains (id) ? 0 : 2;
        EXPECT_EQ (counter.begins[index], expected) << id;
        EXPECT_EQ (counter.ends[index], expected) << id;
        totalBegins += counter.begins[index];
    }
    EXPECT_EQ (totalBegins, 52 + 52);
}

TEST (PresetManager, PresetPairsNamingNoParameterAreSkipped)
{
    ZorvaneProcessor p;
    auto& manager = *p.presetManager;
    FactoryPreset odd;
    odd.name = "odd";
    odd.values = { { "b1_thr", -12.0f }, { "b5_thr", -3.0f }, { "nonsense", 1.0f }, { "x1", 200.0f } };
    manager.factoryPresets.push_back (odd);

    manager.applyPreset ((int) manager.factoryPresets.size() - 1);

    EXPECT_EQ (manager.currentName, "odd");
    EXPECT_EQ (plain (p, "b1_thr"), -12.0f);
    expectPlainNear (plain (p, "x1"), 200.0f, "x1");
    // Everything the preset does not name is back at its default.
    EXPECT_EQ (plain (p, "b2_thr"), -24.0f);
    EXPECT_EQ (plain (p, "character"), 1.0f);
    EXPECT_EQ (plain (p, "zorvane"), 50.0f);
}

TEST (PresetManager, IsExcludedComparesExactly)
{
    ZorvaneProcessor p;
    const std::pair<const char*, bool> cases[] = {
        { "bypass", true }, { "delta", true }, { "os", true }, { "dither", true }, { "gainmatch", true },
        { "Bypass", false }, { "OS", false }, { "bypass ", false }, { "", false }, { "b1_thr", false },
    };
    for (auto& [id, expected] : cases)
        EXPECT_EQ (p.presetManager->isExcluded (id), expected) << id;
}

TEST (PresetManager, SetPlainValueWithGestureSnapsAndIgnoresNonFiniteValues)
{
    ZorvaneProcessor p;
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const std::tuple<const char*, float, float> cases[] = {
        { "b2_ratio", 25.0f, 20.0f }, { "in", 3.14159f, 3.1f }, { "character", 1.6f, 2.0f },
        { "mix", -5.0f, 0.0f }, { "tp", 0.4f, 0.0f }, { "x3", 2000.0f, 2000.0f },
    };
    for (auto& [id, value, expected] : cases)
    {
        setPlainValueWithGesture (*p.parameters.getParameter (id), value);
        expectPlainNear (plain (p, id), expected, id);
    }

    GestureCounter counter;
    p.addListener (&counter);
    auto& thr = *p.parameters.getParameter ("b1_thr");
    const auto before = plain (p, "b1_thr");
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), inf, -inf })
        setPlainValueWithGesture (thr, bad);
    EXPECT_EQ (plain (p, "b1_thr"), before);
    EXPECT_TRUE (counter.begins.empty());

    setPlainValueWithGesture (thr, -10.0f);
    p.removeListener (&counter);
    EXPECT_EQ (counter.begins[thr.getParameterIndex()], 1);
    EXPECT_EQ (counter.ends[thr.getParameterIndex()], 1);
}

TEST (PresetManager, SourceButtonsApplyTheirDefaultsAsOneUndoStep)
{
    ZorvaneProcessor p;
    p.setPlainValueById ("b2_solo", 1.0f);
    p.setPlainValueById ("in", 4.0f);
    p.parameters.copyState();
    p.undoManager.clearUndoHistory();
    const auto before = snapshot (p);

    p.applySourcePreset (2);
    for (const auto& [id, value] : buildSourceDefaults (2))
        expectPlainNear (plain (p, id), value, id);
    EXPECT_EQ (plain (p, "b2_solo"), 1.0f);   // not part of the source defaults
    EXPECT_EQ (plain (p, "in"), 4.0f);

    p.parameters.copyState();
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_FALSE (p.undoManager.canUndo());
    const auto after = snapshot (p);
    for (const auto& [id, value] : before)
        expectPlainNear (after.at (id), value, id);
}

TEST (PresetManager, SourceIndicesOutsideTheChoicesSnapToTheEnds)
{
    const std::tuple<int, float, float> cases[] = { { -1, 0.0f, 5200.0f }, { 9, 3.0f, 6000.0f } };
    for (auto& [source, snapped, x3] : cases)
    {
        ZorvaneProcessor p;
        p.setPlainValueById ("source", 1.0f);
        p.applySourcePreset (source);
        EXPECT_EQ (plain (p, "source"), snapped) << source;
        expectPlainNear (plain (p, "x3"), x3, "x3");
    }
}

// The parameter state writes values into its tree (and so into the undo history) only
// on its timer. A source button or a preset must still be its own undo step when the
// user's next edit starts a new transaction before that timer has run.
TEST (PresetManager, SourceButtonAndPresetStayOneUndoStepWhenTheNextEditFollowsAtOnce)
{
    const std::pair<const char*, std::function<void (ZorvaneProcessor&)>> actions[] = {
        { "source button", [] (ZorvaneProcessor& p) { p.applySourcePreset (2); } },
        { "factory preset", [] (ZorvaneProcessor& p)
          {
              p.undoManager.beginNewTransaction();
              p.presetManager->applyPreset (12);
          } },
    };

    for (auto& [name, action] : actions)
    {
        ZorvaneProcessor p;
        action (p);
        p.undoManager.beginNewTransaction();
        p.setPlainValueById ("dither", 1.0f);   // not touched by sources or presets
        p.parameters.copyState();

        ASSERT_TRUE (p.undoManager.undo()) << name;
        EXPECT_EQ (plain (p, "dither"), 0.0f) << name;
        EXPECT_EQ (plain (p, "character"), 2.0f) << name;

        ASSERT_TRUE (p.undoManager.undo()) << name;
        EXPECT_EQ (plain (p, "character"), 1.0f) << name;
        EXPECT_FALSE (p.undoManager.canUndo()) << name;
    }
}

// An edit made just before a source button, still waiting to be written to the tree,
// stays in its own undo step.
TEST (PresetManager, EditJustBeforeASourceButtonStaysItsOwnUndoStep)
{
    ZorvaneProcessor p;
    p.undoManager.beginNewTransaction();
    p.setPlainValueById ("in", 4.0f);
    p.applySourcePreset (2);
    p.parameters.copyState();

    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (plain (p, "character"), 1.0f);
    EXPECT_EQ (plain (p, "in"), 4.0f);

    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (plain (p, "in"), 0.0f);
    EXPECT_FALSE (p.undoManager.canUndo());
}
