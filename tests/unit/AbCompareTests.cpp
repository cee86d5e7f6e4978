#include "ContentFixture.h"
#include "editor/layout/Geometry.h"
#include "editor/presets/PresetsMenu.h"

#include <functional>

// A/B comparison slots, the slot copy and undo/redo, through the editor content.
namespace
{
    using AbCompare = ContentFixture;

    float slotValue (const juce::ValueTree& slot, const juce::String& id)
    {
        return (float) slot.getChildWithProperty ("id", id).getProperty ("value");
    }
}

TEST_F (AbCompare, FirstPressOnBFillsBothSlotsAndKeepsTheSettings)
{
    set ("b1_thr", -31.0f);
    set ("zorvane", 70.0f);
    ASSERT_FALSE (processor.abSlots[0].isValid());
    ASSERT_FALSE (processor.abSlots[1].isValid());

    content.switchAbSlot();

    EXPECT_EQ (processor.activeAbSlot, 1);
    EXPECT_FLOAT_EQ (plain ("b1_thr"), -31.0f);
    EXPECT_FLOAT_EQ (plain ("zorvane"), 70.0f);

    for (const auto& slot : processor.abSlots)
    {
        ASSERT_TRUE (slot.isValid());
        EXPECT_TRUE (slot.hasType (zv::parameterStateType));
        EXPECT_FLOAT_EQ (slotValue (slot, "b1_thr"), -31.0f);
        EXPECT_FLOAT_EQ (slotValue (slot, "zorvane"), 70.0f);
    }

    // Separate copies: storing into one slot leaves the other alone.
    EXPECT_FALSE (processor.abSlots[0] == processor.abSlots[1]);
}

TEST_F (AbCompare, EachSlotKeepsItsOwnSettingsAcrossSwitches)
{
    set ("b2_ratio", 2.0f);
    set ("os", 2.0f);
    content.switchAbSlot();                 // to B, which starts as a copy of A

    set ("b2_ratio", 8.0f);                 // the change made while B is active
    set ("os", 0.0f);
    content.switchAbSlot();                 // back to A

    EXPECT_EQ (processor.activeAbSlot, 0);
    EXPECT_NEAR (plain ("b2_ratio"), 2.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (plain ("os"), 2.0f);   // A/B switches what presets leave alone

    content.switchAbSlot();                 // B again: the change is back

    EXPECT_EQ (processor.activeAbSlot, 1);
    EXPECT_NEAR (plain ("b2_ratio"), 8.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (plain ("os"), 0.0f);
}

TEST_F (AbCompare, SwitchingKeepsBypassWhateverTheSlotStored)
{
    struct Case { bool storedInB, liveAtSwitch; };

    for (const auto c : { Case { false, false }, Case { false, true }, Case { true, false }, Case { true, true } })
    {
        SCOPED_TRACE (juce::String ("B stored ") + (c.storedInB ? "on" : "off")
                      + ", live " + (c.liveAtSwitch ? "on" : "off"));

        processor.activeAbSlot = 0;
        processor.abSlots[0] = {};
        processor.abSlots[1] = {};

        set ("bypass", c.storedInB ? 1.0f : 0.0f);
        content.switchAbSlot();             // B gets the bypass state of this moment
        content.switchAbSlot();             // back to A
        ASSERT_FLOAT_EQ (slotValue (processor.abSlots[1], "bypass"), c.storedInB ? 1.0f : 0.0f);

        set ("bypass", c.liveAtSwitch ? 1.0f : 0.0f);
        content.switchAbSlot();

        EXPECT_EQ (processor.activeAbSlot, 1);
        EXPECT_FLOAT_EQ (plain ("bypass"), c.liveAtSwitch ? 1.0f : 0.0f);
    }
}

TEST_F (AbCompare, SlotChildrenWithoutAKnownIdAreSkipped)
{
    set ("out", 3.0f);
    set ("mix", 80.0f);
    set ("bypass", 0.0f);

    juce::ValueTree slot (zv::parameterStateType);
    auto addChild = [&slot] (const juce::var& id, float value)
    {
        juce::ValueTree child ("PARAM");
        if (! id.isVoid())
            child.setProperty ("id", id, nullptr);
        child.setProperty ("value", value, nullptr);
        slot.appendChild (child, nullptr);
    };

    addChild ({}, 5.0f);                     // no id
    addChild ("", 5.0f);                     // empty id
    addChild ("nonexistent", 5.0f);          // names no parameter
    addChild ("bypass", 1.0f);               // never taken from a slot
    addChild ("in", 250.0f);                 // out of range: snapped to the range
    addChild ("b3_atk", 42.0f);

    content.applySlotState (slot);

    EXPECT_FLOAT_EQ (plain ("out"), 3.0f);
    EXPECT_FLOAT_EQ (plain ("mix"), 80.0f);
    EXPECT_FLOAT_EQ (plain ("bypass"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("in"), 24.0f);
    EXPECT_NEAR (plain ("b3_atk"), 42.0f, 1.0e-3f);
}

TEST_F (AbCompare, ApplyingASlotReachesTheHostAsGestures)
{
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
        int begins = 0, ends = 0;
    } recorder;

    auto* gain = processor.parameters.getParameter ("b4_gain");
    auto* bypass = processor.parameters.getParameter ("bypass");
    gain->addListener (&recorder);
    bypass->addListener (&recorder);

    const auto gainInA = plain ("b4_gain");
    content.switchAbSlot();
    set ("b4_gain", gainInA + 4.0f);
    recorder.begins = recorder.ends = 0;
    content.switchAbSlot();

    // One gesture for the gain and one for bypass, which is set back every time.
    EXPECT_EQ (recorder.begins, 2);
    EXPECT_EQ (recorder.ends, 2);
    EXPECT_FLOAT_EQ (plain ("b4_gain"), gainInA);

    gain->removeListener (&recorder);
    bypass->removeListener (&recorder);
}

TEST_F (AbCompare, CopyFillsTheOtherSlotAndShowsTheSavedNotice)
{
    set ("ceiling", -3.0f);
    const auto before = juce::Time::getMillisecondCounter();
    content.copyToOtherAbSlot();

    EXPECT_EQ (processor.activeAbSlot, 0);
    EXPECT_FALSE (processor.abSlots[0].isValid());
    ASSERT_TRUE (processor.abSlots[1].isValid());
    EXPECT_FLOAT_EQ (slotValue (processor.abSlots[1], "ceiling"), -3.0f);
    EXPECT_GE (content.savedToastUntilMs, before + 1500);
    EXPECT_LE (content.savedToastUntilMs, juce::Time::getMillisecondCounter() + 1500);

    // A later press on B loads the copy, not the current settings.
    set ("ceiling", -7.0f);
    content.switchAbSlot();
    EXPECT_FLOAT_EQ (plain ("ceiling"), -3.0f);

    // With B active the copy goes into A.
    set ("ceiling", -5.0f);
    content.copyToOtherAbSlot();
    EXPECT_EQ (processor.activeAbSlot, 1);
    EXPECT_FLOAT_EQ (slotValue (processor.abSlots[0], "ceiling"), -5.0f);
}

TEST_F (AbCompare, CopyStartsNoUndoStep)
{
    const auto mix = plain ("mix"), out = plain ("out");
    edit ("mix", 60.0f);
    content.copyToOtherAbSlot();
    set ("out", -2.0f);                      // joins the step that is still open

    content.undo();

    EXPECT_FLOAT_EQ (plain ("mix"), mix);
    EXPECT_FLOAT_EQ (plain ("out"), out);
}

TEST_F (AbCompare, OneUndoStepTakesBackASwitchAndRedoGivesItBack)
{
    edit ("b1_gain", 3.0f);
    content.switchAbSlot();                  // to B (same settings)
    edit ("b1_gain", -4.0f);                 // B's own change
    content.switchAbSlot();                  // to A: gain back to 3

    ASSERT_FLOAT_EQ (plain ("b1_gain"), 3.0f);
    const auto slotA = processor.abSlots[0].createCopy();
    const auto slotB = processor.abSlots[1].createCopy();

    content.undo();
    EXPECT_FLOAT_EQ (plain ("b1_gain"), -4.0f);

    content.redo();
    EXPECT_FLOAT_EQ (plain ("b1_gain"), 3.0f);

    // Undo and redo act on the parameters only.
    content.undo();
    EXPECT_EQ (processor.activeAbSlot, 0);
    EXPECT_TRUE (processor.abSlots[0].isEquivalentTo (slotA));
    EXPECT_TRUE (processor.abSlots[1].isEquivalentTo (slotB));

    content.undo();                          // B's change
    EXPECT_FLOAT_EQ (plain ("b1_gain"), 3.0f);
}

TEST_F (AbCompare, AnEditNotYetRecordedKeepsItsOwnUndoStepBeforeASwitch)
{
    // The parameter state writes values into its tree on a timer; a switch right
    // after an edit must not take the edit into its own step.
    content.switchAbSlot();
    content.switchAbSlot();                  // both slots hold the defaults, A active
    edit ("x2", 1500.0f);
    content.switchAbSlot();                  // B still holds 900 Hz

    ASSERT_NEAR (plain ("x2"), 900.0f, 0.01f);

    content.undo();
    EXPECT_NEAR (plain ("x2"), 1500.0f, 0.01f);

    content.undo();
    EXPECT_NEAR (plain ("x2"), 900.0f, 0.01f);
}

TEST_F (AbCompare, UndoAndRedoStepThroughEveryParametersEditsBothWays)
{
    // Values on a skewed range do not come back bit for bit through the parameter
    // state's tree; that small difference must not count as a new edit, which would
    // take an undo press for itself and throw away what redo could bring back.
    juce::Random random (7);

    for (auto* parameter : processor.getParameters())
    {
        auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto id = ranged.paramID;
        const auto& range = ranged.getNormalisableRange();
        const auto tolerance = 1.0e-5f * (range.end - range.start);

        for (int k = 0; k < 20; ++k)
        {
            float values[3];
            for (auto& v : values)
                v = range.snapToLegalValue (range.convertFrom0to1 (random.nextFloat()));

            if (values[0] == values[1] || values[1] == values[2])
                continue;

            SCOPED_TRACE (id + ": " + juce::String (values[0], 6) + " -> " + juce::String (values[1], 6)
                          + " -> " + juce::String (values[2], 6));

            set (id, values[0]);
            processor.parameters.copyState();
            processor.undoManager.clearUndoHistory();
            values[0] = plain (id);
            edit (id, values[1]);
            values[1] = plain (id);
            edit (id, values[2]);
            values[2] = plain (id);

            content.undo();
            EXPECT_NEAR (plain (id), values[1], tolerance);
            content.undo();
            EXPECT_NEAR (plain (id), values[0], tolerance);
            content.redo();
            EXPECT_NEAR (plain (id), values[1], tolerance);
            content.redo();
            EXPECT_NEAR (plain (id), values[2], tolerance);
            EXPECT_FALSE (processor.undoManager.canRedo());
        }
    }
}

TEST_F (AbCompare, EveryActionThatStartsAnUndoStepLeavesAnEditNotYetRecordedInItsOwn)
{
    // The parameter state writes values into its tree (and the undo history) on a
    // timer; whatever starts a step must first record what came before it.
    const auto userFile = processor.presetManager->getPresetsFolder().getChildFile ("Undo step.qubp");
    ASSERT_TRUE (userFile.replaceWithText ("<QUBPRESET><P id=\"out\" v=\"-4\"/></QUBPRESET>"));

    // Every parameter's plain value, read without writing the parameter state's tree.
    const auto liveValues = [this]
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (plain (dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID));
        return values;
    };

    struct Case { const char* what; std::function<void()> action; };
    const Case cases[] = {
        { "A/B switch",                 [&] { content.switchAbSlot(); } },
        { "end of the listen analysis", [&] { content.toggleListen();
                                              content.listenBandLevels[0].assign (21, -20.0f);
                                              content.finishListenAnalysis(); } },
        { "factory preset from the menu", [&] { zvui::handlePresetsMenuResult (content, zvui::firstFactoryPresetItem + 2, {}); } },
        { "user preset from the menu",  [&] { zvui::handlePresetsMenuResult (content, zvui::firstUserPresetItem, { userFile }); } },
        { "next preset",                [&] { click (zvui::nextPresetBounds().getCentre()); } },
        { "source button",              [&] { click (zvui::topBarButtonBounds (2).getCentre()); } },
        { "mode button",                [&] { click (zvui::bandModeButtonBounds (2, 1).getCentre()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.activeAbSlot = 0;
        set ("out", 2.0f);
        set ("b1_thr", -33.0f);
        set ("b1_mode", 0.0f);
        set ("b3_mode", 0.0f);
        set ("source", 0.0f);
        processor.abSlots[1] = processor.parameters.copyState();   // B differs from what A will hold
        set ("mix", 50.0f);
        processor.parameters.copyState();
        processor.undoManager.clearUndoHistory();

        edit ("mix", 20.0f);
        const auto before = liveValues();
        c.action();
        ASSERT_NE (liveValues(), before);

        content.undo();                        // the action only
        const auto after = liveValues();

        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR (after[i], before[i], 1.0e-3f) << processor.getParameters()[(int) i]->getName (64);

        content.undo();                        // the edit
        EXPECT_FLOAT_EQ (plain ("mix"), 50.0f);
    }

    userFile.deleteFile();
}
