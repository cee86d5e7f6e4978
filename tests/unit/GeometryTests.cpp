#include "editor/window/Content.h"
#include "editor/layout/Geometry.h"
#include "processor/ZorvaneProcessor.h"

#include "common/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using zvui::HitCode::None;

    // Content is built on the processor, so the processor is declared first: members are
    // constructed in that order and destroyed in reverse, which keeps it alive for the whole life
    // of content. GoogleTest makes a fresh fixture for every test, so settings do not leak between
    // tests, but inside one test they carry over from one table row to the next.
    struct GeometryTest : public ::testing::Test
    {
        ZorvaneProcessor processor;
        zvui::Content content { processor };

        void set (const juce::String& id, float plain) { zvtest::setPlain (processor.parameters, id, plain); }
        // Bands count from 0 here and from 1 in the parameter IDs, so band 2 with "gain" writes
        // b3_gain.
        void setBand (int band, const char* word, float plain) { set (bandParamID (band, word), plain); }
        int hit (float x, float y) const { return content.hitTestCode ({ x, y }); }

        // Crossovers at the defaults, every band compressing at -24 dB with no
        // gain, mute or solo, drive at 50, and no shown reduction.
        void SetUp() override
        {
            // The shown reductions are a plain array in content and not parameters, so they are
            // cleared separately. The response curve subtracts them from the band gains, and a
            // value left there would shift the curve and the gain handles that sit on it.
            zvtest::setNeutralBands (processor.parameters);
            for (int b = 0; b < 4; ++b)
                content.shownBandGainReduction[b] = 0.0f;
        }
    };

    juce::Point<float> centreOf (juce::Rectangle<float> r) { return r.getCentre(); }
}

//==============================================================================
TEST_F (GeometryTest, EveryKnobHitsInsideItsRadiusPlusFourAndNotAtIt)
{
    // Band knob codes are 100 + 10 * band + knob, so the loops add 24 codes to the five output
    // knobs, from 100 (band 0, knob 0) up to 135 (band 3, knob 5).
    std::vector<int> codes { 200, 201, 202, 203, 204 };
    for (int a = 0; a < 4; ++a)
        for (int k = 0; k < 6; ++k)
            codes.push_back (100 + 10 * a + k);

    for (const int code : codes)
    {
        SCOPED_TRACE (code);
        const auto info = zvui::knobInfoForCode (code);
        // A code without a knob yields an empty record with its centre at (0, 0) and radius 0. The
        // assertion stops the test there, because the probes below would otherwise measure around
        // the wrong point.
        ASSERT_TRUE (info.paramID.isNotEmpty());
        const float reach = info.radius + 4.0f;

        // A hit needs a distance strictly below the reach. For a band knob that is 23 + 4 = 27, so
        // 26.9 to the left or below still hits and exactly 27 does not.
        EXPECT_EQ (hit (info.centreX, info.centreY), code);
        EXPECT_EQ (hit (info.centreX - (reach - 0.1f), info.centreY), code);
        EXPECT_EQ (hit (info.centreX, info.centreY + (reach - 0.1f)), code);
        EXPECT_NE (hit (info.centreX, info.centreY + reach), code);
    }
}

TEST_F (GeometryTest, BandKnobCentreAndRadiusEdges)
{
    // A band's controls start 40 + 227.5 * band from the left, and three knob columns share 195.5.
    // Knob 0 sits in the middle of the first column: 40 + 0.5 * 195.5 / 3 = 72.583.
    const auto c = zvui::bandKnobCentre (0, 0);
    EXPECT_NEAR (c.x, 72.583f, 0.001f);
    EXPECT_FLOAT_EQ (c.y, 592.0f);

    EXPECT_EQ (hit (72.583f, 592.0f), 100);
    EXPECT_EQ (hit (c.x + 26.9f, c.y), 100);
    EXPECT_NE (hit (c.x, c.y + 27.0f), 100);
    // Knobs 3 to 5 form the second row, at y = 676. Knob 5 is in the third column, hence the 2.5
    // column widths in the x value below, which comes to 885.417 for band 3.
    EXPECT_FLOAT_EQ (zvui::bandKnobCentre (3, 5).y, 676.0f);
    EXPECT_NEAR (zvui::bandKnobCentre (3, 5).x, 40.0f + 3 * 227.5f + 2.5f * 195.5f / 3.0f, 0.001f);
}

TEST_F (GeometryTest, AmountKnobHasTheGenerousRadiusOutputKnobsDoNot)
{
    // The amount knob has radius 75, so its reach is 79: 78 below the centre hits and 79 does not.
    // The output knobs have radius 31 and stop at 35 in the same way.
    EXPECT_EQ (hit (1175.0f, 584.0f + 78.0f), 204);
    EXPECT_NE (hit (1175.0f, 584.0f + 79.0f), 204);
    EXPECT_NE (hit (1012.0f, 550.0f + 35.0f), 200);
    EXPECT_EQ (hit (1012.0f, 550.0f + 34.9f), 200);
}

TEST_F (GeometryTest, KnobTableGivesEmptyRecordsForCodesThatAreNoKnob)
{
    // The codes sit next to the valid ranges or in their gaps: 106 to 109 follow band 0's last
    // knob, 140 would be a fifth band, 205 follows the last output knob, and 300 and 500 belong to
    // other kinds of control. Callers can tell such a record by its empty paramID.
    for (const int code : { -1, 99, 106, 107, 109, 116, 136, 139, 140, 199, 205, 300, 500 })
    {
        SCOPED_TRACE (code);
        const auto info = zvui::knobInfoForCode (code);
        EXPECT_TRUE (info.paramID.isEmpty());
        EXPECT_EQ (info.radius, 0.0f);
        EXPECT_EQ (info.centreX, 0.0f);
        EXPECT_EQ (info.centreY, 0.0f);
    }

    // Code 135 splits into band 3 and knob 5, which gives b4_gain. Code 112 splits into band 1 and
    // knob 2, which gives b2_range.
    const auto gain4 = zvui::knobInfoForCode (135);
    EXPECT_EQ (gain4.paramID, "b4_gain");
    EXPECT_EQ (gain4.radius, 23.0f);
    EXPECT_EQ (gain4.centre(), zvui::bandKnobCentre (3, 5));
    EXPECT_EQ (zvui::knobInfoForCode (112).paramID, "b2_range");

    const auto amount = zvui::knobInfoForCode (204);
    EXPECT_EQ (amount.paramID, "zorvane");
    EXPECT_EQ (amount.centre(), juce::Point<float> (1175.0f, 584.0f));
    EXPECT_EQ (amount.radius, 75.0f);
    EXPECT_EQ (zvui::knobInfoForCode (203).paramID, "ceiling");
}

TEST_F (GeometryTest, ButtonsAndSelectorsAnswerWithTheirCodes)
{
    // Pairs a rectangle from the layout functions with the code its area must answer with. This
    // ties the two together but does not notice a rectangle that is misplaced as a whole; the
    // table of written-out numbers further down does that.
    struct Case { juce::Rectangle<float> bounds; int code; };
    std::vector<Case> cases {
        { zvui::amountDownBounds(), 440 },       { zvui::amountUpBounds(), 441 },
        { zvui::resetPeaksBounds(), 950 },       { zvui::undoButtonBounds(), 900 },
        { zvui::redoButtonBounds(), 901 },       { zvui::slotAButtonBounds(), 902 },
        { zvui::slotBButtonBounds(), 903 },      { zvui::copySlotButtonBounds(), 904 },
        { zvui::listenButtonBounds(), 920 },     { zvui::bypassButtonBounds(), 921 },
        { zvui::mainMenuButtonBounds(), 922 },
    };
    for (int a = 0; a < 4; ++a)
    {
        // Mode buttons leave a gap of ten between bands, while the toggles are packed by three:
        // band 2, toggle 2 is 340 + 3 * 2 + 2 = 348, and the last toggle is 351.
        for (int m = 0; m < 3; ++m)
            cases.push_back ({ zvui::bandModeButtonBounds (a, m), 300 + 10 * a + m });
        for (int j = 0; j < 3; ++j)
            cases.push_back ({ zvui::bandToggleBounds (a, j), 340 + 3 * a + j });
        cases.push_back ({ zvui::bandHeaderBounds (a), 380 + a });
    }
    // The first index picks the selector and the second its option, so option 1 of selector 2
    // answers 421. Twelve more codes are packed without gaps from 430 and 910 in the loop below,
    // four for each group.
    for (int s = 0; s < 3; ++s)
        for (int o = 0; o < 3; ++o)
            cases.push_back ({ zvui::outputSelectorOptionBounds (s, o), 400 + 10 * s + o });
    for (int i = 0; i < 4; ++i)
    {
        cases.push_back ({ zvui::outputToggleBounds (i), 430 + i });
        cases.push_back ({ zvui::topBarButtonBounds (i), 910 + i });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_EQ (content.hitTestCode (centreOf (c.bounds)), c.code);
        // The top edge belongs to the rectangle, the right and bottom edges do not.
        EXPECT_EQ (content.hitTestCode ({ c.bounds.getCentreX(), c.bounds.getY() }), c.code);
        // The check is for a different code and not for None, because neighbours can touch: the
        // right edge of one mode button is the left edge of the next, which answers with its own
        // code.
        EXPECT_NE (content.hitTestCode ({ c.bounds.getRight(), c.bounds.getCentreY() }), c.code);
        EXPECT_NE (content.hitTestCode ({ c.bounds.getCentreX(), c.bounds.getBottom() }), c.code);
    }
}

// The design's rectangles written out as numbers (not through the layout
// functions), so a wrong constant in a layout function shows here.
TEST_F (GeometryTest, LayoutRectanglesAndTheirCodesAtTheDesignValues)
{
    using R = juce::Rectangle<float>;
    // A row with None compares the rectangle only. Such rectangles are display areas or
    // containers, and what a point in them hits depends on the controls lying over them.
    struct Case { const char* what; R actual; R expected; int code; };

    // The fractions come from dividing widths by three. A selector is 143.333 wide with an inset
    // of 2 on both sides, so an option is (143.333 - 4) / 3 = 46.444 wide. Selectors repeat every
    // 151.333, which puts option 2 of selector 1 at 952 + 151.333 + 2 + 2 * 46.444 = 1198.222.
    const Case cases[] = {
        { "band column 0",        zvui::bandColumnBounds (0),               { 30, 488, 215.5f, 356 },          None },
        { "band column 3",        zvui::bandColumnBounds (3),               { 712.5f, 488, 215.5f, 356 },      None },
        { "band header 0",        zvui::bandHeaderBounds (0),               { 36, 494, 130, 26 },              380 },
        { "band header 3",        zvui::bandHeaderBounds (3),               { 718.5f, 494, 130, 26 },          383 },
        { "mode 0, COMP",         zvui::bandModeButtonBounds (0, 0),        { 40, 530, 65.166664f, 26 },       300 },
        { "mode 1, EQ DIN",       zvui::bandModeButtonBounds (1, 2),        { 397.83333f, 530, 65.166664f, 26 }, 312 },
        { "mode 3, EXPAND",       zvui::bandModeButtonBounds (3, 1),        { 787.66666f, 530, 65.166664f, 26 }, 331 },
        { "band 0 solo",          zvui::bandToggleBounds (0, 0),            { 40, 802, 62.5f, 28 },            340 },
        { "band 2 sc",            zvui::bandToggleBounds (2, 2),            { 628, 802, 62.5f, 28 },           348 },
        { "band 3 mute",          zvui::bandToggleBounds (3, 1),            { 789, 802, 62.5f, 28 },           350 },
        { "selector 0",           zvui::outputSelectorBounds (0),           { 952, 748, 143.33333f, 28 },      None },
        { "selector 2",           zvui::outputSelectorBounds (2),           { 1254.6666f, 748, 143.33333f, 28 }, None },
        { "character option 0",   zvui::outputSelectorOptionBounds (0, 0),  { 954, 750, 46.444443f, 24 },      400 },
        { "stereo option 2",      zvui::outputSelectorOptionBounds (1, 2),  { 1198.2222f, 750, 46.444443f, 24 }, 412 },
        { "os option 1",          zvui::outputSelectorOptionBounds (2, 1),  { 1303.1111f, 750, 46.444443f, 24 }, 421 },
        { "tp",                   zvui::outputToggleBounds (0),             { 952, 790, 107, 32 },             430 },
        { "dither",               zvui::outputToggleBounds (3),             { 1291, 790, 107, 32 },            433 },
        { "amount down",          zvui::amountDownBounds(),                 { 1131, 692, 28, 24 },             440 },
        { "amount up",            zvui::amountUpBounds(),                   { 1191, 692, 28, 24 },             441 },
        { "reset peaks",          zvui::resetPeaksBounds(),                 { 1226, 187, 184, 45 },            950 },
        { "undo",                 zvui::undoButtonBounds(),                 { 279, 26, 34, 32 },               900 },
        { "redo",                 zvui::redoButtonBounds(),                 { 317, 26, 34, 32 },               901 },
        { "slot A",               zvui::slotAButtonBounds(),                { 365, 26, 32, 32 },               902 },
        { "slot B",               zvui::slotBButtonBounds(),                { 397, 26, 32, 32 },               903 },
        { "copy",                 zvui::copySlotButtonBounds(),             { 429, 26, 32, 32 },               904 },
        { "previous preset",      zvui::previousPresetBounds(),             { 475, 26, 28, 32 },               905 },
        { "next preset",          zvui::nextPresetBounds(),                 { 680, 26, 28, 32 },               906 },
        { "source voz",           zvui::topBarButtonBounds (0),             { 718, 26, 52, 32 },               910 },
        { "source drums",         zvui::topBarButtonBounds (2),             { 832, 26, 68, 32 },               912 },
        { "listen",               zvui::listenButtonBounds(),               { 978, 26, 130, 32 },              920 },
        { "bypass",               zvui::bypassButtonBounds(),               { 1350, 25, 34, 34 },              921 },
        { "main menu",            zvui::mainMenuButtonBounds(),             { 1388, 25, 34, 34 },              922 },
        { "preset box",           zvui::presetBoxBounds(),                  { 475, 26, 233, 32 },              None },
        { "spectrum display",     zvui::spectrumDisplayBounds(),            { 134, 92, 1080, 300 },            None },
        { "upper panel",          zvui::upperPanelBounds(),                 { 18, 80, 1404, 386 },             None },
        { "history strip",        zvui::historyStripBounds(),               { 134, 400, 1080, 54 },            None },
        { "readouts",             zvui::latencyReadoutBounds(),             { 1100, 24, 126, 36 },             None },
        { "loudness column",      zvui::loudnessColumnBounds(),             { 1226, 92, 184, 362 },            None },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Horizontal values get the wider tolerance because they hold rounded thirds and sums of
        // them; the vertical ones are whole numbers.
        EXPECT_NEAR (c.actual.getX(), c.expected.getX(), 1e-3f);
        EXPECT_NEAR (c.actual.getY(), c.expected.getY(), 1e-4f);
        EXPECT_NEAR (c.actual.getWidth(), c.expected.getWidth(), 1e-3f);
        EXPECT_NEAR (c.actual.getHeight(), c.expected.getHeight(), 1e-4f);

        if (c.code == None)
            continue;

        // Just inside the four corners hits; just outside each edge does not.
        const auto& e = c.expected;
        // The offset must be larger than the 1e-3 tolerance above, or a rectangle that passed the
        // comparison could still miss a probe. At these coordinates it is also far above the
        // spacing of float values.
        const float d = 0.01f;
        for (const auto p : { e.getTopLeft() + juce::Point<float> (d, 0), e.getTopRight() + juce::Point<float> (-d, 0),
                              e.getBottomLeft() + juce::Point<float> (d, -d), e.getBottomRight() - juce::Point<float> (d, d) })
            EXPECT_EQ (content.hitTestCode (p), c.code) << p.toString();

        // The bottom probe lies exactly on the edge, since the bottom row is already outside. The
        // right probe steps 0.01 past it, because a right edge made of rounded thirds may differ
        // slightly from the expected one.
        for (const auto p : { juce::Point<float> (e.getX() - d, e.getCentreY()), juce::Point<float> (e.getRight() + d, e.getCentreY()),
                              juce::Point<float> (e.getCentreX(), e.getY() - d), juce::Point<float> (e.getCentreX(), e.getBottom()) })
            EXPECT_NE (content.hitTestCode (p), c.code) << p.toString();
    }
}

TEST_F (GeometryTest, KnobTableAtTheDesignValues)
{
    // The centres and radii are written as numbers, so this catches a wrong layout constant that
    // the tests built on knobInfoForCode would follow without failing.
    struct Case { int code; const char* paramID; float x, y, radius; };
    const Case cases[] = {
        { 100, "b1_thr",   72.583332f, 592, 23 },
        { 102, "b1_range", 202.91666f, 592, 23 },
        { 114, "b2_rel",   365.25f,    676, 23 },
        { 125, "b3_gain",  657.91666f, 676, 23 },
        { 131, "b4_ratio", 820.25f,    592, 23 },
        { 133, "b4_atk",   755.08333f, 676, 23 },
        { 200, "in",       1012, 550, 31 },
        { 201, "mix",      1012, 660, 31 },
        { 202, "out",      1338, 550, 31 },
        { 203, "ceiling",  1338, 660, 31 },
        { 204, "zorvane",  1175, 584, 75 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        const auto info = zvui::knobInfoForCode (c.code);
        EXPECT_EQ (info.paramID, c.paramID);
        EXPECT_NEAR (info.centreX, c.x, 1e-4f);
        EXPECT_NEAR (info.centreY, c.y, 1e-4f);
        EXPECT_EQ (info.radius, c.radius);

        // Band codes are split back into their indices to check that bandKnobCentre agrees with
        // the table: 125 gives band 2 and knob 5. Output knobs have no such indices.
        if (c.code < 200)
        {
            const auto centre = zvui::bandKnobCentre ((c.code - 100) / 10, c.code % 10);
            EXPECT_NEAR (centre.x, c.x, 1e-4f);
            EXPECT_NEAR (centre.y, c.y, 1e-4f);
        }

        // The hit reach is the radius plus 4, measured from the design centre.
        const float reach = c.radius + 4.0f;
        // The factors 0.6 and 0.8 form a 3-4-5 triangle, so the point lies exactly the bracketed
        // distance from the centre. For radius 23 that is 26.95 and 27.05. The outer point is only
        // 21.64 away vertically, so a square hit area would wrongly accept it.
        EXPECT_EQ (hit (c.x + 0.6f * (reach - 0.05f), c.y - 0.8f * (reach - 0.05f)), c.code);
        EXPECT_NE (hit (c.x - 0.6f * (reach + 0.05f), c.y + 0.8f * (reach + 0.05f)), c.code);
    }
}

TEST_F (GeometryTest, SourceButtonsStandSideBySide)
{
    // Each button starts where the one before it ends: 718 + 52 = 770, then 832 and 900. The last
    // one ends at 970, which is why 969.9 still hits it and 970 hits nothing.
    const float x[] = { 718, 770, 832, 900 }, w[] = { 52, 62, 68, 70 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (zvui::topBarButtonBounds (i), juce::Rectangle<float> (x[i], 26, w[i], 32));

    EXPECT_TRUE (zvui::topBarButtonBounds (4).isEmpty());
    EXPECT_EQ (hit (969.9f, 40.0f), 913);
    EXPECT_EQ (hit (970.0f, 40.0f), None);
}

TEST_F (GeometryTest, PresetArrowsLieOverThePresetBoxAndWin)
{
    // The box runs from 475 to 708 and the arrows take 28 at either end, which leaves 503 to 680
    // for the box's own code 907. The arrows have to be tested before the box, since it covers
    // them completely.
    EXPECT_EQ (hit (475.0f, 40.0f), 905);
    EXPECT_EQ (hit (502.9f, 40.0f), 905);
    EXPECT_EQ (hit (503.0f, 40.0f), 907);
    EXPECT_EQ (hit (600.0f, 26.0f), 907);
    EXPECT_EQ (hit (679.9f, 57.9f), 907);
    EXPECT_EQ (hit (680.0f, 40.0f), 906);
    EXPECT_EQ (hit (707.9f, 40.0f), 906);
    EXPECT_EQ (hit (708.0f, 40.0f), None);
    EXPECT_EQ (hit (600.0f, 58.0f), None);
}

TEST_F (GeometryTest, PointsOutsideEveryControlGiveMinusOne)
{
    const std::initializer_list<juce::Point<float>> points {
        { 5, 5 }, { 1439.9f, 899.9f },
        { 600, 420 },    // history strip
        { 1150, 40 },    // latency readout
        { 24, 300 },     // upper panel frame, left of the display
        { 1300, 120 },   // loudness column above the reset area
        { 45, 640 },     // band column, between the knobs
    };
    // None equals -1, the value that dragCode and hoverCode also use for nothing.
    for (const auto p : points)
    {
        SCOPED_TRACE (p.toString());
        EXPECT_EQ (content.hitTestCode (p), None);
    }
}

//==============================================================================
TEST_F (GeometryTest, CrossoverGrabBandLiesBelowTheZeroDbLineAndWithinSeven)
{
    // 120 Hz is the default first crossover. Points are taken relative to its x because the grab
    // area is a vertical strip around it.
    const float x = zvui::freqToX (120.0f);

    EXPECT_EQ (hit (x, 100.0f), None);   // on the band edge above the 0 dB line
    // The strip starts strictly below the 0 dB line at y = 132, so that line itself does not grab
    // and the next unit does.
    EXPECT_EQ (hit (x, 132.0f), None);
    EXPECT_EQ (hit (x, 133.0f), 500);
    EXPECT_EQ (hit (x + 6.9f, 300.0f), 500);
    EXPECT_EQ (hit (x - 6.9f, 300.0f), 500);
    // At exactly 7 the crossover lets go and the band area on that side answers: 520 + band index,
    // so 521 to the right and 520 to the left.
    EXPECT_EQ (hit (x + 7.0f, 300.0f), 521);
    EXPECT_EQ (hit (x - 7.0f, 300.0f), 520);

    // Moves the third crossover away from its default of 5200 Hz. The hit area must follow the
    // parameter and leave nothing at the old place.
    set ("x3", 12000.0f);
    EXPECT_EQ (hit (zvui::freqToX (12000.0f), 391.0f), 502);
    EXPECT_NE (hit (zvui::freqToX (5200.0f), 391.0f), 502);
}

TEST_F (GeometryTest, ThresholdLineWithinSixOfItsHeightMovesWithTheDriveOffset)
{
    const float x = zvui::freqToX (1200.0f);   // band index 2, between 900 and 5200, clear of its handle
    // The level axis falls 242 units over 90 dB, so -24 dB lies at 132 + 24 * 242 / 90 = 196.53
    // and -36 dB at 228.8. The 12 dB shift below therefore moves the line far outside its reach of
    // 6.
    const float y50 = zvui::levelToY (-24.0f);

    EXPECT_FLOAT_EQ (content.thresholdOffset(), 0.0f);
    EXPECT_EQ (hit (x, y50), 532);
    EXPECT_EQ (hit (x, y50 + 5.9f), 532);
    EXPECT_EQ (hit (x, y50 - 5.9f), 532);
    EXPECT_EQ (hit (x, y50 + 6.0f), 522);
    EXPECT_EQ (hit (x, y50 - 6.0f), 522);

    // Full drive lowers the line by 12 dB without changing the threshold parameter. The old height
    // then belongs to the band area (522), and the line's code 532 is found at -36 dB.
    set ("zorvane", 100.0f);
    EXPECT_FLOAT_EQ (content.thresholdOffset(), -12.0f);
    EXPECT_EQ (hit (x, y50), 522);
    EXPECT_EQ (hit (x, zvui::levelToY (-36.0f)), 532);
    EXPECT_FLOAT_EQ (zvui::thresholdLineY (content, 2), zvui::levelToY (-36.0f));

    set ("zorvane", 0.0f);
    EXPECT_FLOAT_EQ (content.thresholdOffset(), 12.0f);
}

TEST_F (GeometryTest, EqDinBandHasNoThresholdLine)
{
    const float x = zvui::freqToX (1200.0f);
    const float y = zvui::levelToY (-24.0f);

    // Mode 2 takes the threshold line away, so a point on its former height falls through to the
    // band area. Mode 1 brings it back, which shows that the line depends on the mode and not on
    // an earlier change.
    setBand (2, "mode", 2.0f);
    EXPECT_EQ (hit (x, y), 522);
    EXPECT_TRUE (zvui::isEqDinBand (content, 2));

    setBand (2, "mode", 1.0f);
    EXPECT_EQ (hit (x, y), 532);
}

// Where the display's handles overlap: gain handle, then crossovers in order, then
// threshold line or band area.
TEST_F (GeometryTest, DisplayHandlesOverlapInTheirOrder)
{
    // Two close crossovers put band 2's handle within 7 of both.
    set ("x1", 210.0f);
    set ("x2", 220.0f);
    // The handle's place is worked out while the crossovers stand at 210 and 220 Hz and is kept
    // for the table. On screen they are 7.3 apart with the handle midway, about 3.6 from both, so
    // a single point can fall within reach of three controls.
    const auto edges = zvui::bandEdges (content);
    const auto handle = zvui::bandGainHandleCentre (content, edges, 1);
    const float x1 = zvui::freqToX (edges[1]), x2 = zvui::freqToX (edges[2]);
    ASSERT_LT (std::abs (handle.x - x1), 7.0f);
    ASSERT_LT (std::abs (handle.x - x2), 7.0f);

    const float thresholdY = zvui::levelToY (-24.0f);
    const float x120 = zvui::freqToX (120.0f);
    set ("x1", 120.0f);
    set ("x2", 900.0f);
    const float x900 = zvui::freqToX (900.0f);

    struct Case { const char* what; float x1, x2, px, py; int code; };
    // The handle reaches 14, so 13.9 below its centre is still 511 and 14.1 is not. Both
    // crossovers are within reach there and the lower index wins. The last row stands 7.5 from the
    // crossover, just past its 7, so the threshold line answers.
    const Case cases[] = {
        { "handle over both crossovers",       210, 220, handle.x, handle.y,        511 },
        { "handle reach over the crossovers",  210, 220, handle.x, handle.y + 13.9f, 511 },
        { "first crossover before the second", 210, 220, handle.x, handle.y + 14.1f, 500 },
        { "crossover over the threshold line", 120, 900, x120 + 3.0f, thresholdY,   500 },
        { "crossover over the band area",      120, 900, x900 - 6.5f, 300.0f,       501 },
        { "threshold line beside a crossover", 120, 900, x900 + 7.5f, thresholdY,   532 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every row sets both crossovers, so the rows do not depend on their order.
        set ("x1", c.x1);
        set ("x2", c.x2);
        EXPECT_EQ (hit (c.px, c.py), c.code);
    }
}

TEST_F (GeometryTest, DisplayLeftEdgeMatchesNoBand)
{
    // The first band's area leaves out its own left edge: exactly 134 gives nothing, and 134.1
    // gives band 0.
    EXPECT_EQ (hit (134.0f, 300.0f), None);
    EXPECT_EQ (hit (134.1f, 300.0f), 520);
}

TEST_F (GeometryTest, GainHandleSitsOnTheResponseCurveAndWinsOverLinesAndAreas)
{
    // A band's centre is the geometric mean of its edges, which is the middle on a logarithmic
    // axis: sqrt(120 * 900) = 328.63 Hz.
    const auto edges = zvui::bandEdges (content);
    EXPECT_FLOAT_EQ (zvui::bandCentreFrequency (edges, 1), std::sqrt (120.0f * 900.0f));

    setBand (1, "gain", 6.0f);
    const auto handle = zvui::bandGainHandleCentre (content, edges, 1);
    EXPECT_FLOAT_EQ (handle.x, zvui::freqToX (std::sqrt (120.0f * 900.0f)));
    // The handle follows the curve and not the gain parameter. With +6 dB the curve reaches only
    // about 5.85 dB here because the neighbouring bands still contribute. A smaller y means more
    // gain, so the check against 5 dB uses less-than.
    EXPECT_FLOAT_EQ (handle.y, zvui::gainToY (content.responseAt (std::sqrt (120.0f * 900.0f))));
    EXPECT_LT (handle.y, zvui::gainToY (5.0f));

    EXPECT_EQ (hit (handle.x, handle.y), 511);
    EXPECT_EQ (hit (handle.x + 13.9f, handle.y), 511);
    EXPECT_EQ (hit (handle.x, handle.y + 14.0f), 521);

    // A threshold line through the handle does not take it.
    setBand (1, "thr", zvui::yToLevel (handle.y));
    EXPECT_EQ (hit (handle.x, handle.y), 511);
    // The threshold was just set to the level at the handle's height, about -29.4 dB. Twenty units
    // to the side the handle no longer reaches, and the same height gives the line.
    EXPECT_EQ (hit (handle.x + 20.0f, handle.y), 531);

    // The outer bands' handles sit at 20 Hz and 20 kHz centres.
    EXPECT_FLOAT_EQ (zvui::bandCentreFrequency (edges, 0), std::sqrt (20.0f * 120.0f));
    EXPECT_FLOAT_EQ (zvui::bandCentreFrequency (edges, 3), std::sqrt (5200.0f * 20000.0f));
}

//==============================================================================
TEST (GeometryAxes, MappingsAtTheirEnds)
{
    // Drawing clamps the level to 0 and -90 dB, but yToLevel does not clamp: y = 100 gives (132 -
    // 100) * 90 / 242 = 11.9 dB. Code that turns a pointer height into a parameter value has to
    // limit the result itself.
    EXPECT_FLOAT_EQ (zvui::levelToY (6.0f), 132.0f);
    EXPECT_FLOAT_EQ (zvui::levelToY (0.0f), 132.0f);
    EXPECT_FLOAT_EQ (zvui::levelToY (-90.0f), 374.0f);
    EXPECT_FLOAT_EQ (zvui::levelToY (-120.0f), 374.0f);
    EXPECT_FLOAT_EQ (zvui::levelToY (-45.0f), 253.0f);
    EXPECT_FLOAT_EQ (zvui::yToLevel (374.0f), -90.0f);
    EXPECT_NEAR (zvui::yToLevel (100.0f), 11.9f, 0.001f);
    EXPECT_NEAR (zvui::yToLevel (500.0f), -136.86f, 0.01f);

    // Three decades share 1080 units, 360 for each. Frequencies below 20 Hz stop at the left edge,
    // while those above 20 kHz run on past the right one.
    EXPECT_FLOAT_EQ (zvui::freqToX (10.0f), 134.0f);
    EXPECT_FLOAT_EQ (zvui::freqToX (20.0f), 134.0f);
    EXPECT_NEAR (zvui::freqToX (200.0f), 494.0f, 0.001f);
    EXPECT_NEAR (zvui::freqToX (2000.0f), 854.0f, 0.001f);
    EXPECT_NEAR (zvui::freqToX (20000.0f), 1214.0f, 0.001f);
    EXPECT_GT (zvui::freqToX (40000.0f), 1214.0f);
    EXPECT_NEAR (zvui::xToFreq (1214.0f), 20000.0f, 0.05f);
    EXPECT_NEAR (zvui::xToFreq (134.0f), 20.0f, 1e-5f);
    EXPECT_LT (zvui::xToFreq (100.0f), 20.0f);
    // The tolerance grows with the frequency because the axis is logarithmic, so a rounding error
    // in x becomes a relative error in Hz.
    for (const float f : { 31.0f, 120.0f, 999.6f, 5200.0f, 15999.0f })
        EXPECT_NEAR (zvui::xToFreq (zvui::freqToX (f)), f, f * 1e-5f);

    // The gain axis takes 95 units for 18 dB, or 5.2778 per dB, and goes on past 18: the -24 dB
    // floor lies at 368.67.
    EXPECT_FLOAT_EQ (zvui::gainToY (0.0f), 242.0f);
    EXPECT_NEAR (zvui::gainToY (18.0f), 147.0f, 1e-4f);
    EXPECT_NEAR (zvui::gainToY (-18.0f), 337.0f, 1e-4f);
    EXPECT_NEAR (zvui::gainToY (-24.0f), 242.0f + 24.0f * 5.2777777f, 1e-4f);
}

//==============================================================================
TEST_F (GeometryTest, ResponseIsFlatZeroWithNeutralBands)
{
    // Walks the whole width of the display in steps of 4, so a dip or bump at a crossover would
    // show up as well as a wrong level at the ends.
    for (float x = 134.0f; x <= 1214.0f; x += 4.0f)
        EXPECT_NEAR (content.responseAt (zvui::xToFreq (x)), 0.0f, 1e-4f) << x;
}

TEST_F (GeometryTest, ResponseFollowsBandGainsAndShownReduction)
{
    setBand (0, "gain", 6.0f);
    EXPECT_NEAR (content.responseAt (20.0f), 6.0f, 0.01f);
    EXPECT_NEAR (content.responseAt (20000.0f), 0.0f, 0.01f);

    // Reduction counts against the gain: 6 - 4 = 2 dB at 20 Hz, where band 0 makes up nearly the
    // whole sum.
    content.shownBandGainReduction[0] = 4.0f;
    EXPECT_NEAR (content.responseAt (20.0f), 2.0f, 0.01f);

    // Far below the floor: the band drops out instead of going to -inf.
    content.shownBandGainReduction[0] = 200.0f;
    EXPECT_EQ (content.responseAt (20.0f), -24.0f);
}

TEST_F (GeometryTest, EveryBandMutedGivesTheFloor)
{
    // With every band silent the sum is zero, whose logarithm has no finite value. The curve must
    // give exactly -24 then, and the handles need that finite value for their y.
    for (int b = 0; b < 4; ++b)
        setBand (b, "mute", 1.0f);

    for (const float f : { 20.0f, 120.0f, 1000.0f, 20000.0f })
        EXPECT_EQ (content.responseAt (f), -24.0f);

    // The handles follow the curve down.
    const auto edges = zvui::bandEdges (content);
    EXPECT_NEAR (zvui::bandGainHandleCentre (content, edges, 2).y, 242.0f + 24.0f * 5.2777777f, 1e-3f);
}

TEST_F (GeometryTest, ResponseModelAtWorkedPoints)
{
    // Expected values worked out from the split tree by hand (double precision).
    // Solo is a listening switch: the curve shows the band settings whatever is soloed.
    struct Case
    {
        const char* what;
        // Only the third crossover varies; the first two stay at 120 and 900 Hz. The arrays are
        // indexed by band from 0, while the row names count bands from 1.
        float x3, gain[4], reduction[4];
        bool mute[4], solo[4];
        float frequency, expectedDb;
    };

    // Muting one side of a crossover leaves about half the amplitude at that frequency, near 20 *
    // log10(0.5) = -6.02 dB. At 10 kHz band 4 stands at -12 - 3 = -15 dB, yet the curve shows
    // -12.62 because some of band 3 still passes there.
    const Case cases[] = {
        { "neutral",                      5200, { 0, 0, 0, 0 },   { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, 1000,   0.0f },
        { "band 1 muted, at x1",          5200, { 0, 0, 0, 0 },   { 0, 0, 0, 0 }, { 1, 0, 0, 0 }, { 0, 0, 0, 0 }, 120,    -6.01786f },
        { "band 3 muted, at x2",          5200, { 0, 0, 0, 0 },   { 0, 0, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 0 }, 900,    -6.01282f },
        { "band 2 +6 at its centre",      5200, { 0, 6, 0, 0 },   { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, 328.63353f, 5.84865f },
        { "band 4 -12 less 3 reduction",  5200, { 0, 0, 0, -12 }, { 0, 0, 0, 3 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, 10000,  -12.61953f },
        { "band 3 +12 at x3 = 2000",      2000, { 0, 0, 12, 0 },  { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, 2000,   7.71864f },
        { "bands 1-3 muted, at 20",       5200, { 0, 0, 0, 0 },   { 0, 0, 0, 0 }, { 1, 1, 1, 0 }, { 0, 0, 0, 0 }, 20,     -24.0f },
        { "band 2 soloed, at 20",         5200, { 0, 0, 0, 0 },   { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 1, 0, 0 }, 20,     0.0f },
        { "bands 2, 4 soloed, band 1 +6", 5200, { 6, 0, 0, 0 },   { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 1, 0, 1 }, 20,     5.99666f },
        { "band 2 soloed, band 1 muted",  5200, { 0, 0, 0, 0 },   { 0, 0, 0, 0 }, { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, 120,    -6.01786f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set ("x3", c.x3);
        // Each row writes the gain, mute, solo and reduction of all four bands, zeros included,
        // since the fixture keeps what the row before it left.
        for (int b = 0; b < 4; ++b)
        {
            setBand (b, "gain", c.gain[b]);
            setBand (b, "mute", c.mute[b] ? 1.0f : 0.0f);
            setBand (b, "solo", c.solo[b] ? 1.0f : 0.0f);
            content.shownBandGainReduction[b] = c.reduction[b];
        }

        EXPECT_NEAR (content.responseAt (c.frequency), c.expectedDb, 2e-3f);
    }
}
