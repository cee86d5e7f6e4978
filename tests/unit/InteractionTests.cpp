#include "editor/window/Content.h"
#include "editor/layout/Geometry.h"
#include "processor/ZorvaneProcessor.h"

#include "common/HostRecorder.h"
#include "common/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
    using zvtest::HostRecorder;

    // An undo action that does nothing, used to see whether a handler opened a new transaction.
    struct Marker : public juce::UndoableAction
    {
        bool perform() override { return true; }
        bool undo() override { return true; }
    };

    // The processor outlives content and the recorder because it is declared first. The recorder
    // is destroyed before it, so TearDown has to remove it from the listeners while both still
    // exist.
    struct InteractionTest : public ::testing::Test
    {
        ZorvaneProcessor processor;
        zvui::Content content { processor };
        HostRecorder host;

        void SetUp() override
        {
            zvtest::setNeutralBands (processor.parameters);
            content.selectBand (1);
            // copyState pushes pending parameter values into the state tree. Clearing the history
            // only after that keeps the set-up itself from appearing later as an undoable step.
            processor.parameters.copyState();
            processor.undoManager.clearUndoHistory();
            // Some tests call SetUp again between rows. JUCE does not add a listener twice, so
            // events are not doubled, but the recorder is already attached then and logs the
            // set-up's own writes, which is why a row that counts events clears them afterwards.
            processor.addListener (&host);
        }

        void TearDown() override { processor.removeListener (&host); }

        void set (const juce::String& id, float plain) { zvtest::setPlain (processor.parameters, id, plain); }
        void setBand (int band, const char* word, float plain) { set (bandParamID (band, word), plain); }
        // Reads the parameter's live value, so it is right immediately after a change and does not
        // wait for the state tree.
        float plain (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }
        float normalised (const juce::String& id) { return processor.parameters.getParameter (id)->getValue(); }
        int indexOf (const juce::String& id) { return processor.parameters.getParameter (id)->getParameterIndex(); }

        // Builds an event in content's own coordinates, with content as both receiver and source.
        // The press position comes from downAt and not from p, so drag events keep pointing back
        // to where the button went down.
        juce::MouseEvent event (juce::Point<float> p, juce::ModifierKeys mods = {}, int clicks = 1)
        {
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                     juce::MouseInputSource::defaultTiltY, &content, &content, now, downAt, now, clicks, false };
        }

        void press (juce::Point<float> p, juce::ModifierKeys mods = {})
        {
            // Must be set before the event is made, because event copies downAt into it. The left
            // button is added to the given modifiers, so Shift can be passed on its own.
            downAt = p;
            content.mouseDown (event (p, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
        }
        void dragTo (juce::Point<float> p, juce::ModifierKeys mods = {})
        {
            content.mouseDrag (event (p, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
        }
        void release (juce::Point<float> p) { content.mouseUp (event (p)); }
        void click (juce::Point<float> p) { press (p); release (p); }
        void clickIn (juce::Rectangle<float> r) { click (r.getCentre()); }

        // Press, release, press, release and the double-click, as the framework sends them.
        void doubleClick (juce::Point<float> p)
        {
            click (p);
            press (p);
            release (p);
            // The two clicks before this open and close gestures of their own on a draggable
            // control. Tests that count events or transactions call mouseDoubleClick directly.
            content.mouseDoubleClick (event (p, {}, 2));
        }

        void wheel (juce::Point<float> p, float deltaY)
        {
            // The braces zero the other wheel fields, so only the vertical movement has an effect.
            juce::MouseWheelDetails details {};
            details.deltaY = deltaY;
            content.mouseWheelMove (event (p), details);
        }

        // Whether the action opened a new undo transaction: a marker performed before
        // it and one after it end up in different transactions only then.
        bool startsTransaction (const std::function<void()>& action)
        {
            // Flushes edits still pending from before. Otherwise they could be written during the
            // action and be mistaken for its work.
            processor.parameters.copyState();
            processor.undoManager.beginNewTransaction();
            // The undo manager takes ownership of the marker, so it is not deleted here.
            processor.undoManager.perform (new Marker());
            // There is one description for each transaction. Beginning a transaction adds none
            // until an action is performed in it, so the marker after the action is what makes a
            // newly opened one count. Without a new one, it joins the first marker and the number
            // stays the same.
            const int before = processor.undoManager.getUndoDescriptions().size();
            action();
            processor.undoManager.perform (new Marker());
            return processor.undoManager.getUndoDescriptions().size() > before;
        }

        juce::Point<float> knobCentre (int code) { return zvui::knobInfoForCode (code).centre(); }
        // A height of 300 is well below the 0 dB line, where crossovers can be grabbed. It is also
        // away from the gain handles of a flat curve, which lie at 242.
        juce::Point<float> crossoverPoint (int i) { return { zvui::freqToX (plain ("x" + juce::String (i + 1))), 300.0f }; }
        // Uses the current curve on each call. Once a drag has changed the gain, a new call gives
        // a different point, so tests keep the first result for the whole drag.
        juce::Point<float> gainHandle (int band) { return zvui::bandGainHandleCentre (content, zvui::bandEdges (content), band); }
        juce::Point<float> thresholdPoint (int band)
        {
            const auto e = zvui::bandEdges (content);
            // A third of the way into the band, clear of its gain handle.
            const float x = zvui::freqToX (e[(size_t) band]) * 0.67f + zvui::freqToX (e[(size_t) band + 1]) * 0.33f;
            return { x, zvui::thresholdLineY (content, band) };
        }

        juce::Point<float> downAt;
    };

    const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
}

//==============================================================================
TEST_F (InteractionTest, KnobDragMovesTwoHundredUnitsOverTheRangeWithoutLosingTravel)
{
    set ("mix", 30.0f);
    const auto start = knobCentre (201);
    ASSERT_EQ (content.hitTestCode (start), 201);

    // The press stores what is being dragged, both as a code and as a parameter ID, and the moves
    // that follow act on that and not on the control under the pointer.
    press (start);
    EXPECT_EQ (content.dragCode, 201);
    EXPECT_EQ (content.dragParamID, "mix");

    // Upward movement raises the value by 0.005 per unit: 0.3 + 100 * 0.005 = 0.8.
    dragTo (start.translated (0, -100));
    EXPECT_FLOAT_EQ (normalised ("mix"), 0.8f);
    // 300 units would give 1.8 and are clamped to 1. Coming back to 100 gives 0.8 again, because
    // the value is worked out from the press each time; adding up single moves would lose the
    // clamped part.
    dragTo (start.translated (0, -300));
    EXPECT_FLOAT_EQ (normalised ("mix"), 1.0f);
    dragTo (start.translated (0, -100));
    EXPECT_FLOAT_EQ (normalised ("mix"), 0.8f);
    dragTo (start.translated (40, 0));   // sideways movement does not count
    EXPECT_FLOAT_EQ (normalised ("mix"), 0.3f);
    dragTo (start.translated (0, 100));
    EXPECT_FLOAT_EQ (normalised ("mix"), 0.0f);

    release (start);
    EXPECT_EQ (content.dragCode, -1);
    EXPECT_TRUE (content.dragParamID.isEmpty());
}

TEST_F (InteractionTest, ShiftRescalesTheWholeDisplacementSinceThePress)
{
    set ("mix", 30.0f);
    const auto start = knobCentre (201);

    press (start);
    dragTo (start.translated (0, -100));
    EXPECT_FLOAT_EQ (plain ("mix"), 80.0f);
    dragTo (start.translated (0, -100), shift);
    EXPECT_FLOAT_EQ (plain ("mix"), 42.0f);   // 0.3 + 100 x 0.0012
    // Letting go of Shift returns to 80 without a step left over, so the scale applies to the
    // whole distance and not just to the part moved while the key was down.
    dragTo (start.translated (0, -100));
    EXPECT_FLOAT_EQ (plain ("mix"), 80.0f);
    release (start);
}

TEST_F (InteractionTest, KnobDragReachesTheHostAsOneGestureWithTheValuesInBetween)
{
    const auto start = knobCentre (204);   // "zorvane" at 50
    press (start);
    // Four moves of ten units, ending 40 above the press. The release is at the same point and
    // must not send a further value.
    for (int dy = 10; dy <= 40; dy += 10)
        dragTo (start.translated (0, (float) -dy));
    release (start.translated (0, -40));

    const int index = indexOf ("zorvane");
    // Ensures that events[4] exists before it is read. The order is one begin, four values and one
    // end, so index 4 is the last value: 0.5 + 40 * 0.005 = 0.7.
    ASSERT_GE (host.events.size(), 6u);
    EXPECT_EQ (host.events.front().kind, 'b');
    EXPECT_EQ (host.events.front().index, index);
    EXPECT_EQ (host.events.back().kind, 'e');
    EXPECT_EQ (host.events.back().index, index);
    EXPECT_EQ (host.count ('b'), 1);
    EXPECT_EQ (host.count ('e'), 1);
    EXPECT_EQ (host.count ('v'), 4);
    EXPECT_NEAR (host.events[4].value, 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ (plain ("zorvane"), 70.0f);
}

TEST_F (InteractionTest, PressAndReleaseWithoutMovementChangesNothingButOpensAndClosesAGesture)
{
    const float before = normalised ("b2_ratio");
    // Code 111 is band 1, knob 1, hence b2_ratio. The transaction opens at the press, before it is
    // known whether a drag will follow, so a plain click opens one too.
    const bool started = startsTransaction ([&] { click (knobCentre (111)); });

    EXPECT_TRUE (started);
    EXPECT_EQ (normalised ("b2_ratio"), before);
    EXPECT_EQ (host.count ('b'), 1);
    EXPECT_EQ (host.count ('e'), 1);
    EXPECT_EQ (host.count ('v'), 0);
}

TEST_F (InteractionTest, AnEditorClosedMidDragStillEndsTheHostGesture)
{
    // A second Content on the same processor stands for an editor window. It is held by pointer so
    // that it can be destroyed between press and release, and its gestures still reach the
    // recorder, which listens on the processor.
    auto other = std::make_unique<zvui::Content> (processor);
    const auto at = knobCentre (204);
    const auto now = juce::Time::getCurrentTime();
    // Written out in full because the fixture's event helper always names the fixture's own
    // content as the receiver.
    const juce::MouseEvent down { juce::Desktop::getInstance().getMainMouseSource(), at,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, other.get(), other.get(), now, at, now, 1, false };
    other->mouseDown (down);
    ASSERT_EQ (host.count ('b'), 1);

    // No mouseUp follows, so destroying the Content is the last chance to send the end. A gesture
    // left open would make the host believe the control is still being held.
    other.reset();

    EXPECT_EQ (host.count ('e'), 1);
    EXPECT_EQ (host.events.back().index, indexOf ("zorvane"));
}

TEST_F (InteractionTest, EveryDragIsOneGestureOnItsOwnParameterFromPressToRelease)
{
    // The position is a function and not a point because handles and lines move with the
    // parameters; it is evaluated after the row's SetUp.
    struct Case { const char* what; std::function<juce::Point<float>()> where; int code; juce::String id; };
    const std::vector<Case> cases {
        { "band knob",      [&] { return knobCentre (123); }, 123, "b3_atk" },
        { "output knob",    [&] { return knobCentre (200); }, 200, "in" },
        { "crossover",      [&] { return crossoverPoint (2); }, 502, "x3" },
        { "gain handle",    [&] { return gainHandle (0); }, 510, "b1_gain" },
        { "threshold line", [&] { return thresholdPoint (1); }, 531, "b2_thr" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        // SetUp has just written parameters with the recorder attached, and those events must not
        // count towards this row.
        host.events.clear();
        const auto p = c.where();
        ASSERT_EQ (content.hitTestCode (p), c.code);
        const int index = indexOf (c.id);

        press (p);
        ASSERT_EQ (host.events.size(), 1u);   // the gesture opens at the press, before any value
        EXPECT_EQ (host.events[0].kind, 'b');
        EXPECT_EQ (host.events[0].index, index);
        EXPECT_EQ (content.dragCode, c.code);
        EXPECT_EQ (content.dragParamID, c.id);

        // The offsets move in both directions because a crossover reads x while the others read y.
        // They all differ, so each move changes the value and gives exactly one value event.
        for (const auto offset : { juce::Point<float> (-9.0f, -11.0f), { 13.0f, -23.0f }, { 17.0f, 6.0f } })
            dragTo (p + offset);
        release (p + juce::Point<float> (17.0f, 6.0f));

        EXPECT_EQ (host.count ('b'), 1);
        EXPECT_EQ (host.count ('e'), 1);
        EXPECT_EQ (host.count ('v'), 3);
        EXPECT_EQ (host.events.back().kind, 'e');
        for (const auto& e : host.events)
            EXPECT_EQ (e.index, index);
        EXPECT_EQ (content.dragCode, -1);
        EXPECT_TRUE (content.dragParamID.isEmpty());
    }

    // A press on anything that is not dragged leaves the drags after it without effect.
    for (const auto p : { juce::Point<float> (zvui::freqToX (60.0f), 300.0f), zvui::bandHeaderBounds (1).getCentre(),
                          juce::Point<float> (5.0f, 5.0f) })
    {
        host.events.clear();
        press (p);
        dragTo (p.translated (0, -60.0f));
        release (p.translated (0, -60.0f));
        EXPECT_TRUE (host.events.empty()) << content.hitTestCode (p);
    }
}

TEST_F (InteractionTest, ShiftFinesOnlyKnobsAndGainHandlesAndDraggedValuesAreSnapped)
{
    // The two numbers are the expected plain values without and with Shift. In the knob row -1 is
    // a marker that sends the check to the normalised value instead; no other row expects -1.
    struct Case { const char* what; std::function<juce::Point<float>()> where; juce::Point<float> by; juce::String id; float plain; float withShift; };
    const std::vector<Case> cases {
        // 1 unit up: 0.18947 dB snapped to the 0.1 dB step; a quarter of it snaps to nothing.
        { "gain handle",    [&] { return gainHandle (1); }, { 0.0f, -1.0f }, "b2_gain", 0.2f, 0.0f },
        // -24 dB line moved down to a level off the 0.1 dB grid: snapped, Shift ignored.
        { "threshold line", [&] { return thresholdPoint (0); }, { 0.0f, zvui::levelToY (-30.04f) - zvui::levelToY (-24.0f) }, "b1_thr", -30.0f, -30.0f },
        // The pointer's frequency, Shift ignored.
        { "crossover",      [&] { return crossoverPoint (1); }, { zvui::freqToX (1500.0f) - zvui::freqToX (900.0f), 0.0f }, "x2", 1500.0f, 1500.0f },
        { "knob",           [&] { return knobCentre (202); }, { 0.0f, -50.0f }, "out", -1.0f, -1.0f },
    };

    for (const auto& c : cases)
    {
        for (const bool withShift : { false, true })
        {
            SCOPED_TRACE (juce::String (c.what) + (withShift ? " with Shift" : ""));
            // Each pass starts from neutral bands, since the pass without Shift has already moved
            // the same parameter.
            SetUp();
            const auto p = c.where();
            const float before = normalised (c.id);
            press (p);
            dragTo (p + c.by, withShift ? shift : juce::ModifierKeys());
            release (p + c.by);

            // The out knob moves 50 units up, which adds 0.25 normally and 0.06 with Shift. The
            // tolerance leaves room for the parameter's own step size.
            if (c.plain == -1.0f)   // knobs: 0.005 per unit, 0.0012 with Shift (the range keeps its own step)
                EXPECT_NEAR (normalised (c.id), before + 50.0f * (withShift ? 0.0012f : 0.005f), 1e-3f);
            else
                EXPECT_NEAR (plain (c.id), withShift ? c.withShift : c.plain, 0.01f);
        }
    }
}

TEST_F (InteractionTest, WheelDuringADragOfTheSameParameterStaysInsideTheDragsGesture)
{
    set ("mix", 50.0f);
    const auto at = knobCentre (201);
    host.events.clear();

    press (at);
    dragTo (at.translated (0, -10));
    // A full wheel notch is worth 0.05 of the range and is added to the value the drag has
    // reached. No second begin may be sent for it, since the host already has this parameter open.
    wheel (at.translated (0, -10), 1.0f);
    EXPECT_FLOAT_EQ (plain ("mix"), 60.0f);   // 0.55 + 0.05
    wheel (knobCentre (200), 1.0f);           // another knob: a gesture of its own
    release (at.translated (0, -10));

    const int mix = indexOf ("mix");
    const int in = indexOf ("in");
    int mixBegins = 0, mixEnds = 0, inBegins = 0, inEnds = 0;
    for (const auto& e : host.events)
    {
        // Each comparison yields 0 or 1, so the sums count begins and ends per parameter. Totals
        // alone would not show which parameter a second gesture belonged to.
        mixBegins += e.kind == 'b' && e.index == mix;
        mixEnds += e.kind == 'e' && e.index == mix;
        inBegins += e.kind == 'b' && e.index == in;
        inEnds += e.kind == 'e' && e.index == in;
    }
    EXPECT_EQ (mixBegins, 1);
    EXPECT_EQ (mixEnds, 1);
    EXPECT_EQ (inBegins, 1);
    EXPECT_EQ (inEnds, 1);
    // The drag's end comes last, from the release. Had the wheel step closed the gesture, the end
    // for mix would come before the events of the other knob.
    EXPECT_EQ (host.events.back().kind, 'e');
    EXPECT_EQ (host.events.back().index, mix);
}

TEST_F (InteractionTest, ButtonsAndResetsWriteTheirParameterInsideOneGesture)
{
    set ("mix", 40.0f);
    // Each action must cause exactly one change, so the double-click row calls the handler
    // directly, without the presses that come before it in real use.
    struct Case { const char* what; std::function<void()> action; juce::String id; float plain; };
    const std::vector<Case> cases {
        { "mode button",     [&] { clickIn (zvui::bandModeButtonBounds (1, 2)); }, "b2_mode", 2.0f },
        { "MUTE button",     [&] { clickIn (zvui::bandToggleBounds (3, 1)); }, "b4_mute", 1.0f },
        { "selector option", [&] { clickIn (zvui::outputSelectorOptionBounds (0, 2)); }, "character", 2.0f },
        { "output toggle",   [&] { clickIn (zvui::outputToggleBounds (2)); }, "gainmatch", 1.0f },
        { "amount -",        [&] { clickIn (zvui::amountDownBounds()); }, "zorvane", 45.0f },
        { "bypass",          [&] { clickIn (zvui::bypassButtonBounds()); }, "bypass", 1.0f },
        { "double-click",    [&] { content.mouseDoubleClick (event (knobCentre (201), {}, 2)); }, "mix", 100.0f },
        { "wheel step",      [&] { wheel (gainHandle (3), -1.0f); }, "b4_gain", -1.2f },
    };

    // These two are toggles and the table expects them to end at 1, so they must start at 0.
    set ("gainmatch", 0.0f);
    set ("bypass", 0.0f);
    for (const auto& c : cases)
    {
        host.events.clear();
        // Positions are worked out as the row runs. An earlier row has muted band 4, which pulls
        // the curve and its handle down, and the wheel row finds the handle at its new height. One
        // notch down is 0.05 * 24 dB = 1.2 dB.
        c.action();
        const int index = indexOf (c.id);
        ASSERT_EQ (host.events.size(), 3u) << c.what;
        EXPECT_EQ (host.events[0].kind, 'b') << c.what;
        EXPECT_EQ (host.events[1].kind, 'v') << c.what;
        EXPECT_EQ (host.events[2].kind, 'e') << c.what;
        for (const auto& e : host.events)
            EXPECT_EQ (e.index, index) << c.what;
        EXPECT_NEAR (plain (c.id), c.plain, 1e-4f) << c.what;
    }
}

TEST_F (InteractionTest, ASourceButtonWritesEveryParameterInItsOwnGestureAndKeepsTheActiveSlot)
{
    // Starts on the second slot, because with slot 0 a switch back to the first one would go
    // unnoticed.
    processor.activeAbSlot = 1;
    clickIn (zvui::topBarButtonBounds (3));
    EXPECT_EQ (processor.activeAbSlot, 1);
    EXPECT_EQ (plain ("source"), 3.0f);

    // Every value reaches the host between a begin and an end on its own parameter.
    int open = -1;
    for (const auto& e : host.events)
    {
        if (e.kind == 'b') { EXPECT_EQ (open, -1); open = e.index; }
        else if (e.kind == 'v') EXPECT_EQ (e.index, open);
        else { EXPECT_EQ (e.index, open); open = -1; }
    }
    EXPECT_EQ (open, -1);
    // More than one gesture shows that the button writes other parameters besides the source.
    EXPECT_GT (host.count ('b'), 1);
    EXPECT_EQ (host.count ('b'), host.count ('e'));
}

TEST_F (InteractionTest, BandSelectionNeverEntersTheUndoHistory)
{
    struct Case { const char* what; std::function<void()> action; int band; };
    const std::vector<Case> cases {
        { "band header",      [&] { clickIn (zvui::bandHeaderBounds (2)); }, 2 },
        { "band area",        [&] { click ({ zvui::freqToX (60.0f), 300.0f }); }, 0 },
        { "band knob drag",   [&] { const auto k = knobCentre (132); press (k); dragTo (k.translated (0, -30)); release (k); }, 3 },
        { "mode button",      [&] { clickIn (zvui::bandModeButtonBounds (2, 1)); }, 2 },
        { "gain handle drag", [&] { const auto h = gainHandle (0); press (h); dragTo (h.translated (0, -20)); release (h); }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Band 1 is not the expected band of any row, so each action really has to change the
        // selection.
        content.selectBand (1);
        processor.parameters.copyState();
        processor.undoManager.clearUndoHistory();

        c.action();
        EXPECT_EQ (content.selectedBand, c.band);
        // Undoes everything the action recorded, through the same button the user has. If the
        // selection were stored in the undoable state, it would jump back to band 1 here.
        while (processor.undoManager.canUndo())
            clickIn (zvui::undoButtonBounds());
        EXPECT_EQ (content.selectedBand, c.band);
        EXPECT_EQ ((int) processor.uiState.getProperty ("sel"), c.band);
    }

    processor.undoManager.clearUndoHistory();
    clickIn (zvui::bandHeaderBounds (3));
    // A header click changes nothing but the selection, so there must be no step to undo and not
    // even an action waiting in the current transaction.
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 0);
}

//==============================================================================
TEST_F (InteractionTest, CrossoverDragStaysWithinItsNeighboursAndNeverMovesThem)
{
    // A crossover keeps a factor of 1.25 from its neighbours, so with 200 and 2000 Hz around it
    // the middle one can move from 250 to 1600 Hz.
    set ("x1", 200.0f);
    set ("x3", 2000.0f);
    const auto handle = crossoverPoint (1);
    ASSERT_EQ (content.hitTestCode (handle), 501);

    press (handle);
    dragTo ({ 140.0f, 300.0f });
    EXPECT_NEAR (plain ("x2"), 250.0f, 0.01f);
    dragTo ({ 1200.0f, 300.0f });
    EXPECT_NEAR (plain ("x2"), 1600.0f, 0.1f);
    dragTo ({ zvui::freqToX (500.0f), 120.0f });   // the pointer's frequency, whatever its height
    EXPECT_NEAR (plain ("x2"), 500.0f, 0.1f);
    // Releasing at (0, 0) is fine here because the value comes from the last drag event and the
    // release does not write one.
    release ({});

    EXPECT_FLOAT_EQ (plain ("x1"), 200.0f);
    EXPECT_FLOAT_EQ (plain ("x3"), 2000.0f);
}

TEST_F (InteractionTest, OuterCrossoversStopAtThirtyHertzAndSixteenKilohertz)
{
    // The x values lie beyond both ends of the display, so the result depends on the limits alone.
    // Two limits meet in a row: the distance to the neighbour and the parameter's own range, and
    // the range has the last word.
    struct Case { int index; float x; const char* id; float expected; };
    const Case cases[] = {
        { 0, 0.0f,    "x1", 30.0f },      // far left
        { 0, 1400.0f, "x1", 500.0f },     // x2 / 1.25 = 720, snapped into the range
        { 2, 1400.0f, "x3", 16000.0f },   // far right
        { 2, 0.0f,    "x3", 1500.0f },    // 1.25 x 900 = 1125, below the range
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id + juce::String (" ") + juce::String (c.x));
        SetUp();
        const auto handle = crossoverPoint (c.index);
        ASSERT_EQ (content.hitTestCode (handle), 500 + c.index);
        press (handle);
        dragTo ({ c.x, 300.0f });
        release ({});
        EXPECT_NEAR (plain (c.id), c.expected, 0.01f);
    }
}

TEST_F (InteractionTest, BandGainHandleFollowsTheGainAxisAndShiftQuartersIt)
{
    const auto handle = gainHandle (2);
    ASSERT_EQ (content.hitTestCode (handle), 512);

    press (handle);
    EXPECT_EQ (content.selectedBand, 2);
    // 95 units are 18 dB on the gain axis, which the range cuts to 12. With Shift the full 18 dB
    // is quartered to 4.5, not the clamped 12. The later move down gives -38 * 18 / 95 = -7.2 dB,
    // again measured from the press.
    dragTo (handle.translated (0, -95));
    EXPECT_NEAR (plain ("b3_gain"), 12.0f, 1e-4f);   // 18 dB, clamped
    dragTo (handle.translated (0, -95), shift);
    EXPECT_NEAR (plain ("b3_gain"), 4.5f, 1e-4f);
    dragTo (handle.translated (0, 38));
    EXPECT_NEAR (plain ("b3_gain"), -7.2f, 1e-4f);
    release ({});
}

TEST_F (InteractionTest, ThresholdLineFollowsThePointerLessTheDriveOffset)
{
    set ("zorvane", 100.0f);   // offset -12 dB: the line of -24 is drawn at -36
    const auto line = thresholdPoint (2);
    ASSERT_EQ (content.hitTestCode (line), 532);
    EXPECT_FLOAT_EQ (line.y, zvui::levelToY (-36.0f));

    press (line);
    // The line is drawn at threshold plus offset, so dragging has to take the offset away again:
    // -40 - (-12) = -28 dB.
    dragTo ({ line.x, zvui::levelToY (-40.0f) });
    EXPECT_NEAR (plain ("b3_thr"), -28.0f, 1e-4f);
    // A height of 95 is about +13.8 dB on the axis and 900 is far below its lower end. The
    // pointer's level is not limited there, so the parameter's range of -60 to 0 dB does it.
    dragTo ({ line.x, 95.0f });
    EXPECT_FLOAT_EQ (plain ("b3_thr"), 0.0f);
    dragTo ({ line.x, 900.0f });
    EXPECT_FLOAT_EQ (plain ("b3_thr"), -60.0f);
    release ({});
}

//==============================================================================
TEST_F (InteractionTest, PressesOnABandsControlsSelectThatBandAndOutputKnobsDoNot)
{
    struct Case { std::function<juce::Point<float>()> where; int band; };
    const Case cases[] = {
        { [&] { return knobCentre (100); }, 0 },
        { [&] { return knobCentre (135); }, 3 },
        { [&] { return gainHandle (2); }, 2 },
        { [&] { return thresholdPoint (3); }, 3 },
        { [&] { return juce::Point<float> (zvui::freqToX (60.0f), 300.0f); }, 0 },   // band area
        { [&] { return zvui::bandHeaderBounds (2).getCentre(); }, 2 },
        { [&] { return zvui::bandModeButtonBounds (3, 1).getCentre(); }, 3 },
        { [&] { return zvui::bandToggleBounds (0, 2).getCentre(); }, 0 },
    };

    for (const auto& c : cases)
    {
        // No row expects band 1, so a press that selects nothing fails.
        content.selectBand (1);
        const auto p = c.where();
        SCOPED_TRACE (content.hitTestCode (p));
        click (p);
        EXPECT_EQ (content.selectedBand, c.band);
        // The selection is kept twice, in content and as "sel" in the processor's uiState, and the
        // two must agree. The second copy is the one that outlives the editor.
        EXPECT_EQ ((int) processor.uiState.getProperty ("sel"), c.band);
    }

    content.selectBand (3);
    for (const int code : { 200, 201, 202, 203, 204 })
        click (knobCentre (code));
    click (crossoverPoint (0));   // a crossover edges two bands and selects neither
    clickIn (zvui::outputToggleBounds (0));
    clickIn (zvui::outputSelectorOptionBounds (1, 0));
    clickIn (zvui::amountUpBounds());
    clickIn (zvui::topBarButtonBounds (1));
    EXPECT_EQ (content.selectedBand, 3);
    EXPECT_EQ ((int) processor.uiState.getProperty ("sel"), 3);
}

TEST_F (InteractionTest, ButtonsSetModesTogglesSelectorsAndTheAmount)
{
    clickIn (zvui::bandModeButtonBounds (1, 2));
    EXPECT_EQ (plain ("b2_mode"), 2.0f);

    // Two clicks show that the button flips the present value and does not just switch it on.
    clickIn (zvui::bandToggleBounds (3, 1));
    EXPECT_EQ (plain ("b4_mute"), 1.0f);
    clickIn (zvui::bandToggleBounds (3, 1));
    EXPECT_EQ (plain ("b4_mute"), 0.0f);
    clickIn (zvui::bandToggleBounds (2, 0));
    EXPECT_EQ (plain ("b3_solo"), 1.0f);

    set ("delta", 0.0f);
    clickIn (zvui::outputToggleBounds (1));
    EXPECT_EQ (plain ("delta"), 1.0f);

    set ("bypass", 0.0f);
    clickIn (zvui::bypassButtonBounds());
    EXPECT_EQ (plain ("bypass"), 1.0f);

    clickIn (zvui::outputSelectorOptionBounds (0, 2));
    EXPECT_EQ (plain ("character"), 2.0f);
    clickIn (zvui::outputSelectorOptionBounds (1, 1));
    EXPECT_EQ (plain ("stereo"), 1.0f);

    // The buttons move the amount by 5 and stop at the ends: 98 goes to 100 and 3 goes to 0. At
    // 100 a further step up changes nothing.
    struct Step { float from; bool up; float to; };
    for (const auto s : { Step { 98.0f, true, 100.0f }, Step { 3.0f, false, 0.0f }, Step { 50.0f, true, 55.0f },
                          Step { 50.0f, false, 45.0f }, Step { 100.0f, true, 100.0f } })
    {
        set ("zorvane", s.from);
        clickIn (s.up ? zvui::amountUpBounds() : zvui::amountDownBounds());
        EXPECT_EQ (plain ("zorvane"), s.to) << s.from;
    }

    // The click only raises a flag on the processor. It is cleared first so that a value left from
    // construction cannot pass the test.
    processor.resetPeaksRequested = false;
    clickIn (zvui::resetPeaksBounds());
    EXPECT_TRUE (processor.resetPeaksRequested.load());
}

TEST_F (InteractionTest, SelectorClickOnTheChosenOptionStillStartsATransactionAndSetsIt)
{
    set ("os", 1.0f);
    // Drops the events from setting the parameter, so that index 1 below is the value between the
    // click's own begin and end.
    host.events.clear();

    EXPECT_TRUE (startsTransaction ([&] { clickIn (zvui::outputSelectorOptionBounds (2, 1)); }));
    EXPECT_EQ (plain ("os"), 1.0f);
    EXPECT_EQ (host.count ('b'), 1);
    EXPECT_EQ (host.count ('e'), 1);
    ASSERT_EQ (host.count ('v'), 1);
    EXPECT_EQ (host.events[1].index, indexOf ("os"));
}

TEST_F (InteractionTest, SourceButtonAppliesTheSourceDefaults)
{
    clickIn (zvui::topBarButtonBounds (2));
    EXPECT_EQ (plain ("source"), 2.0f);
    clickIn (zvui::topBarButtonBounds (0));
    EXPECT_EQ (plain ("source"), 0.0f);
}

TEST_F (InteractionTest, SlotButtonsSwitchOnlyToTheOtherSlotAndCopyFillsIt)
{
    set ("mix", 60.0f);
    clickIn (zvui::slotAButtonBounds());   // A is lit already
    EXPECT_EQ (processor.activeAbSlot, 0);
    // A slot holds no state until the first switch or copy. Clicking the lit slot must not store
    // anything either.
    EXPECT_FALSE (processor.abSlots[0].isValid());

    // Leaving A saves its settings there and gives B a state of its own, so both are valid after
    // one switch.
    clickIn (zvui::slotBButtonBounds());
    EXPECT_EQ (processor.activeAbSlot, 1);
    EXPECT_TRUE (processor.abSlots[0].isValid());
    EXPECT_TRUE (processor.abSlots[1].isValid());

    // This edit is made while B is active. Going back to A must bring its 60 and not the 20 set
    // here.
    set ("mix", 20.0f);
    clickIn (zvui::slotAButtonBounds());
    EXPECT_EQ (processor.activeAbSlot, 0);
    EXPECT_EQ (plain ("mix"), 60.0f);

    // Copying fills the other slot and leaves A active. B held 20 before, so finding 35 there
    // proves that the copy replaced it.
    set ("mix", 35.0f);
    content.savedToastUntilMs = 0;
    clickIn (zvui::copySlotButtonBounds());
    EXPECT_EQ (processor.activeAbSlot, 0);
    // The copy is confirmed by a message with an end time, which was set to 0 just above and must
    // now be later than that.
    EXPECT_GT (content.savedToastUntilMs, 0u);
    clickIn (zvui::slotBButtonBounds());
    EXPECT_EQ (plain ("mix"), 35.0f);
}

TEST_F (InteractionTest, ListenButtonStartsAndStopsTheAnalysisAndASourceButtonClearsIt)
{
    clickIn (zvui::listenButtonBounds());
    EXPECT_TRUE (content.listening);
    clickIn (zvui::listenButtonBounds());
    EXPECT_FALSE (content.listening);

    // The finished analysis is written in by hand, so the test needs no audio. Results belong to
    // the source they were made for, and choosing a source has to drop them.
    content.analysisDone = true;
    content.problems.push_back ({ 2500.0f, "RESONANCIA", "-3 dB", 2 });
    clickIn (zvui::topBarButtonBounds (1));
    EXPECT_FALSE (content.analysisDone);
    EXPECT_TRUE (content.problems.empty());
}

TEST_F (InteractionTest, PresetArrowsStepThePresetsInOneUndoStepWithSlotAAndNoAnalysis)
{
    auto& presets = *processor.presetManager;
    for (const auto& file : presets.getUserPresetFiles())   // only the factory presets to step through
        file.deleteFile();
    presets.applyPreset (0);
    const auto first = presets.factoryPresets[0].name;
    const auto second = presets.factoryPresets[1].name;
    const auto last = presets.factoryPresets.back().name;
    ASSERT_EQ (presets.currentName, first);
    // Applying the first preset was itself an edit. Flushing and then clearing makes it the
    // starting point, so that the arrow clicks are the only steps in the history.
    processor.parameters.copyState();
    processor.undoManager.clearUndoHistory();
    const float x1AtFirst = plain ("x1");

    // The slot, the finished flag and the list are set to values the arrow has to change; their
    // defaults would let the checks pass without any work being done.
    processor.activeAbSlot = 1;
    content.analysisDone = true;
    content.problems.push_back ({ 2500.0f, "RESONANCIA", "-3 dB", 2 });

    clickIn (zvui::nextPresetBounds());
    EXPECT_EQ (presets.currentName, second);
    EXPECT_EQ (processor.activeAbSlot, 0);
    EXPECT_FALSE (content.analysisDone);
    EXPECT_TRUE (content.problems.empty());

    // The first click goes from the second preset back to the first, and the next one wraps round
    // the list.
    clickIn (zvui::previousPresetBounds());
    clickIn (zvui::previousPresetBounds());   // from the first preset round to the last
    EXPECT_EQ (presets.currentName, last);

    // Each step is one undo step of its own.
    const float x1AtLast = plain ("x1");
    clickIn (zvui::nextPresetBounds());
    ASSERT_EQ (presets.currentName, first);
    clickIn (zvui::undoButtonBounds());
    EXPECT_EQ (plain ("x1"), x1AtLast);
    // Four arrow clicks were made: next, previous, previous, next. One undo has been checked
    // already, so three more lead back to the start and leave the history empty.
    clickIn (zvui::undoButtonBounds());
    clickIn (zvui::undoButtonBounds());
    clickIn (zvui::undoButtonBounds());
    EXPECT_EQ (plain ("x1"), x1AtFirst);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (InteractionTest, PresetBoxOpensThePresetsMenuWithoutAnUndoStep)
{
    // Closes menus left open by earlier tests. The call returns whether there was one to close, so
    // the same call at the end both proves that the click opened a menu and tidies it up.
    juce::PopupMenu::dismissAllActiveMenus();
    // Opening a menu changes no parameter. Undo should therefore have nothing new to take back
    // until an entry is chosen.
    EXPECT_FALSE (startsTransaction ([&] { click (zvui::presetBoxBounds().getCentre()); }));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (InteractionTest, MenuButtonOpensTheMainMenuWithoutAnUndoStep)
{
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_FALSE (startsTransaction ([&] { clickIn (zvui::mainMenuButtonBounds()); }));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

//==============================================================================
TEST_F (InteractionTest, DoubleClickResetsKnobsCrossoversAndGainsOnly)
{
    set ("mix", 40.0f);
    doubleClick (knobCentre (201));
    EXPECT_EQ (plain ("mix"), 100.0f);

    set ("x2", 1500.0f);
    doubleClick (crossoverPoint (1));
    EXPECT_NEAR (plain ("x2"), 900.0f, 0.01f);

    setBand (0, "gain", 5.0f);
    doubleClick (gainHandle (0));
    EXPECT_EQ (plain ("b1_gain"), 0.0f);

    setBand (2, "thr", -30.0f);
    // A threshold line can be dragged but not reset this way. The presses before the double-click
    // do not move it either, as there is no movement between press and release.
    doubleClick (thresholdPoint (2));
    EXPECT_EQ (plain ("b3_thr"), -30.0f);

    doubleClick ({ zvui::freqToX (3000.0f), 350.0f });   // band area of band 2
    EXPECT_EQ (plain ("b3_thr"), -30.0f);

    set ("delta", 1.0f);
    // Only the double-click handler is called. The full sequence would click the toggle twice and
    // end at 1 whether or not the handler touched it.
    content.mouseDoubleClick (event (zvui::outputToggleBounds (1).getCentre(), {}, 2));
    EXPECT_EQ (plain ("delta"), 1.0f);
}

TEST_F (InteractionTest, WheelNudgesKnobsGainsAndBandThresholdsButNotLinesOrCrossovers)
{
    set ("mix", 50.0f);
    // The wheel's movement scales the step: 0.2 * 0.05 = 0.01 of the range, which is 1 for mix. A
    // full notch is 5.
    wheel (knobCentre (201), 0.2f);
    EXPECT_FLOAT_EQ (plain ("mix"), 51.0f);
    wheel (knobCentre (201), -1.0f);
    EXPECT_FLOAT_EQ (plain ("mix"), 46.0f);
    set ("mix", 99.0f);
    wheel (knobCentre (201), 1.0f);
    EXPECT_FLOAT_EQ (plain ("mix"), 100.0f);   // clamped at the top
    set ("mix", 2.0f);
    wheel (knobCentre (201), -1.0f);
    EXPECT_FLOAT_EQ (plain ("mix"), 0.0f);

    wheel (gainHandle (1), 1.0f);
    EXPECT_NEAR (plain ("b2_gain"), 1.2f, 1e-4f);

    const auto line = thresholdPoint (2);
    // On the line itself the wheel does nothing, while 8 units lower, past the line's reach of 6,
    // the band area takes it. One notch there is 0.05 of the 60 dB range, so -24 becomes -21.
    wheel (line, 1.0f);
    EXPECT_EQ (plain ("b3_thr"), -24.0f);
    wheel (line.translated (0, 8.0f), 1.0f);   // the same band area, off the line
    EXPECT_NEAR (plain ("b3_thr"), -21.0f, 1e-4f);

    wheel (crossoverPoint (0), 1.0f);
    EXPECT_FLOAT_EQ (plain ("x1"), 120.0f);
    wheel (zvui::bandToggleBounds (0, 0).getCentre(), 1.0f);
    EXPECT_EQ (plain ("b1_solo"), 0.0f);

    // One gesture per step.
    EXPECT_EQ (host.count ('b'), 6);
    EXPECT_EQ (host.count ('e'), 6);
}

//==============================================================================
TEST_F (InteractionTest, WhereUndoTransactionsStartAndWhereNot)
{
    struct Case { const char* what; std::function<void()> action; bool starts; };
    // The rows share one fixture and run in order. The slot rows rely on this, since each switch
    // decides which slot is lit for the next row; moving one of them alone changes what the others
    // test.
    const std::vector<Case> cases {
        { "knob press",            [&] { click (knobCentre (203)); },                              true },
        { "crossover press",       [&] { click (crossoverPoint (2)); },                            true },
        { "gain handle press",     [&] { click (gainHandle (3)); },                                true },
        { "threshold line press",  [&] { click (thresholdPoint (1)); },                            true },
        { "mode button",           [&] { clickIn (zvui::bandModeButtonBounds (0, 0)); },             true },
        { "SC button",             [&] { clickIn (zvui::bandToggleBounds (1, 2)); },                 true },
        { "output toggle",         [&] { clickIn (zvui::outputToggleBounds (3)); },                  true },
        { "bypass",                [&] { clickIn (zvui::bypassButtonBounds()); },                    true },
        { "selector option",       [&] { clickIn (zvui::outputSelectorOptionBounds (0, 0)); },       true },
        { "amount +",              [&] { clickIn (zvui::amountUpBounds()); },                        true },
        { "double-click reset",    [&] { content.mouseDoubleClick (event (knobCentre (200), {}, 2)); }, true },
        { "source button",         [&] { clickIn (zvui::topBarButtonBounds (3)); },                  true },
        { "next preset",           [&] { clickIn (zvui::nextPresetBounds()); },                    true },
        { "previous preset",       [&] { clickIn (zvui::previousPresetBounds()); },                true },
        { "slot B while A is lit", [&] { clickIn (zvui::slotBButtonBounds()); },                  true },
        { "slot B while B is lit", [&] { clickIn (zvui::slotBButtonBounds()); },                  false },
        { "slot A while B is lit", [&] { clickIn (zvui::slotAButtonBounds()); },                  true },
        { "slot A while A is lit", [&] { clickIn (zvui::slotAButtonBounds()); },                  false },
        { "copy to the other slot", [&] { clickIn (zvui::copySlotButtonBounds()); },              false },
        { "listen start",          [&] { clickIn (zvui::listenButtonBounds()); },                  false },
        { "listen stop",           [&] { clickIn (zvui::listenButtonBounds()); },                  false },
        { "wheel",                 [&] { wheel (knobCentre (200), 1.0f); },                        false },
        { "band header",           [&] { clickIn (zvui::bandHeaderBounds (2)); },                    false },
        { "band area",             [&] { click ({ zvui::freqToX (60.0f), 300.0f }); },             false },
        { "reset peaks",           [&] { clickIn (zvui::resetPeaksBounds()); },                      false },
        { "hover",                 [&] { content.mouseMove (event (knobCentre (200))); },          false },
        { "empty space",           [&] { click ({ 5.0f, 5.0f }); },                                false },
        { "double-click on a line", [&] { content.mouseDoubleClick (event (thresholdPoint (0), {}, 2)); }, false },
    };

    // The result is read from the undo manager and not from parameter values, so a press that
    // changes nothing still counts as opening a transaction.
    for (const auto& c : cases)
        EXPECT_EQ (startsTransaction (c.action), c.starts) << c.what;
}

TEST_F (InteractionTest, OneUndoStepUndoesAWholeDragAndRedoGivesItBack)
{
    set ("mix", 30.0f);
    set ("b1_gain", 0.0f);
    processor.parameters.copyState();
    processor.undoManager.clearUndoHistory();

    const auto start = knobCentre (201);
    press (start);
    for (int dy = 5; dy <= 100; dy += 5)
    {
        dragTo (start.translated (0, (float) -dy));
        // Each flush writes the value reached so far into the undo history. The twenty writes must
        // all land in the transaction opened at the press, or a single undo would take back only
        // the last few units.
        processor.parameters.copyState();   // as the parameter state's timer would, mid-drag
    }
    release (start.translated (0, -100));
    EXPECT_EQ (plain ("mix"), 80.0f);

    // A second edit right after it keeps its own step.
    const auto handle = gainHandle (0);
    // A new press has to open a new transaction. The drag of 19 units up adds 19 * 18 / 95 = 3.6
    // dB.
    press (handle);
    dragTo (handle.translated (0, -19));
    release ({});
    EXPECT_NEAR (plain ("b1_gain"), 3.6f, 1e-4f);

    // Undo works from the latest edit backwards, so the gain goes first and mix keeps its 80. Redo
    // brings them back in the order they were made.
    clickIn (zvui::undoButtonBounds());
    EXPECT_EQ (plain ("b1_gain"), 0.0f);
    EXPECT_EQ (plain ("mix"), 80.0f);
    clickIn (zvui::undoButtonBounds());
    EXPECT_EQ (plain ("mix"), 30.0f);

    clickIn (zvui::redoButtonBounds());
    EXPECT_EQ (plain ("mix"), 80.0f);
    EXPECT_EQ (plain ("b1_gain"), 0.0f);
    clickIn (zvui::redoButtonBounds());
    EXPECT_NEAR (plain ("b1_gain"), 3.6f, 1e-4f);
}

TEST_F (InteractionTest, UndoRightAfterAnUnflushedButtonPressUndoesThatPress)
{
    set ("b2_mode", 0.0f);
    processor.parameters.copyState();
    processor.undoManager.clearUndoHistory();

    set ("mix", 70.0f);   // an earlier edit, still pending in the parameter state
    // The pending edit has to reach the history before the button opens its own transaction.
    // Otherwise both changes would share one step, and the undo would take mix back as well.
    clickIn (zvui::bandModeButtonBounds (1, 1));
    // The press may still be unflushed at this moment, so undo has to write it to the history
    // first; without that it would undo an older step and leave the mode at 1.
    clickIn (zvui::undoButtonBounds());

    EXPECT_EQ (plain ("b2_mode"), 0.0f);
    EXPECT_EQ (plain ("mix"), 70.0f);
}

//==============================================================================
TEST_F (InteractionTest, HoverFollowsThePointerAndSetsTheCursor)
{
    using C = juce::MouseCursor;
    // The cursor shows which way a control can be dragged: sideways for a crossover, up and down
    // for a gain handle or threshold line. Band areas and empty space keep the normal arrow, even
    // though a band area can be clicked.
    struct Case { juce::Point<float> p; int code; C::StandardCursorType cursor; };
    const Case cases[] = {
        { crossoverPoint (0), 500, C::LeftRightResizeCursor },
        { gainHandle (1), 511, C::UpDownResizeCursor },
        { thresholdPoint (2), 532, C::UpDownResizeCursor },
        { { zvui::freqToX (60.0f), 300.0f }, 520, C::NormalCursor },
        { { 5.0f, 5.0f }, -1, C::NormalCursor },
        { knobCentre (204), 204, C::PointingHandCursor },
        { zvui::presetBoxBounds().getCentre(), 907, C::PointingHandCursor },
    };

    for (const auto& c : cases)
    {
        content.mouseMove (event (c.p));
        EXPECT_EQ (content.hoverCode, c.code);
        EXPECT_EQ (content.lastMousePosition, c.p);
        EXPECT_TRUE (content.getMouseCursor() == C (c.cursor)) << c.code;
    }

    // The exit event lies outside content, and the hover must go with it, or the last control
    // would stay highlighted.
    content.mouseExit (event ({ -1.0f, -1.0f }));
    EXPECT_EQ (content.hoverCode, -1);
}

TEST_F (InteractionTest, ReleaseAfterADragHoversWhatLiesUnderThePointer)
{
    using C = juce::MouseCursor;
    const auto knob = knobCentre (zvui::HitCode::bandKnob (0, 0));
    const juce::Point<float> overBandArea { zvui::freqToX (60.0f), 300.0f };

    content.mouseMove (event (knob));
    press (knob);
    dragTo (knob.translated (0.0f, -30.0f));
    // The pointer leaves the knob while the button is still held. The drag goes on with the knob,
    // so what lies under the pointer matters again only at the release.
    dragTo (overBandArea);
    release (overBandArea);

    // No move follows the release: the knob's bubble and hand cursor must not stay.
    EXPECT_EQ (content.hoverCode, 520);
    EXPECT_EQ (content.lastMousePosition, overBandArea);
    EXPECT_TRUE (content.getMouseCursor() == C (C::NormalCursor));

    const auto handle = crossoverPoint (1);
    // Press and release in place: the hover must be set from the release point alone, since no
    // mouseMove came before this press.
    press (handle);
    release (handle);
    EXPECT_EQ (content.hoverCode, 501);
    EXPECT_TRUE (content.getMouseCursor() == C (C::LeftRightResizeCursor));
}
