// Pixel probes of the section painters, rendered headlessly at 100 %: the colours
// each section shows for its states (fresh, bypass with delta, EQ DIN, sidechain
// missing, hover and drag).

#include "editor/painters/BandStripPainter.h"
#include "editor/window/Content.h"
#include "editor/layout/Geometry.h"
#include "editor/paint/Formatting.h"
#include "editor/paint/Palette.h"
#include "editor/paint/PainterSupport.h"
#include "editor/paint/Toolkit.h"
#include "processor/ZorvaneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdlib>

namespace
{
    using Painter = void (zvui::Content::*) (juce::Graphics&);

    // An RGB image has no alpha channel, so its pixels read back with alpha 0xff. This opaque
    // black can therefore be compared exactly with an untouched pixel, and translucent design
    // colours are laid over it to get the value a probe should read.
    const juce::Colour background { 0xff000000 };

    // Compares channel by channel, with the tolerance included: at 6, red 0x12 matches 0x18 but
    // not 0x19. Alpha is ignored, so a translucent expected colour has to be overlaid on what lies
    // under it before it is passed in.
    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
            && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
            && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
    }

    // Gives the eight digits with alpha first, the same order as the 0xffrrggbb literals in the
    // tests, so a failure message can be compared with the source directly. It returns a
    // std::string because that is what the test framework streams.
    std::string hex (juce::Colour c) { return c.toDisplayString (true).toStdString(); }

    // A processor with a content on it; painters draw into a black 1440 x 900 image.
    struct PainterProbe : ::testing::Test
    {
        // The value is in the parameter's own units, not normalised to 0..1: -58 for a threshold
        // in dB, 20 for a ratio, 2 for the third option of a choice. The ids count bands from 1,
        // while the painters, hit codes and meters count them from 0.
        void set (const juce::String& id, float plain) { processor.setPlainValueById (id, plain); }

        // Starts a new image at each call and lays the painters over each other in list order.
        // Parameters, meters and pointer state are read while painting, so they must be set before
        // the call, and an image taken earlier doesn't follow later changes.
        juce::Image render (std::initializer_list<Painter> painters, int scale = 1)
        {
            juce::Image image (juce::Image::RGB, 1440 * scale, 900 * scale, true);
            juce::Graphics g (image);
            g.fillAll (background);
            // The painters go on working in design units at any scale. At scale 2, design point
            // (30.25, 650.25) lands in device pixel (60, 1300), which is why expectPixels doubles
            // its coordinates while at uses them as they are.
            g.addTransform (juce::AffineTransform::scale ((float) scale));

            for (auto painter : painters)
                (content.*painter) (g);

            // ZORVANE_PROBE_PNG_DIR=folder keeps every probe image for a look by eye.
            if (const auto* folder = std::getenv ("ZORVANE_PROBE_PNG_DIR"))
            {
                const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
                // A test gets its own fixture, so the counter starts at 0 again and the files are
                // named after the test, as in "KnobName-0.png", "KnobName-1.png" in the order of
                // the render calls. The same test run again writes over its earlier images.
                const auto file = juce::File (folder).getChildFile (juce::String (info->name()) + "-"
                                                                    + juce::String (renders++) + ".png");
                juce::FileOutputStream out (file);
                if (out.openedOk())
                {
                    // A FileOutputStream opened on an existing file starts at its end. Without
                    // going back to 0 and truncating, a second run would append a second PNG
                    // behind the first, or leave the tail of a longer old one.
                    out.setPosition (0);
                    out.truncate();
                    juce::PNGImageFormat().writeImageToStream (image, out);
                }
            }

            return image;
        }

        juce::Image renderBandStrip()      { return render ({ &zvui::Content::paintBandStrip }); }
        juce::Image renderOutputSection()  { return render ({ &zvui::Content::paintOutputSection }); }
        juce::Image renderSpectrum()       { return render ({ &zvui::Content::paintSpectrumDisplay }); }
        juce::Image renderTopBar()         { return render ({ &zvui::Content::paintTopBar }); }

        // Cuts the fraction off, so x 40.9 reads column 40. It fits images rendered at scale 1. A
        // point outside the image reads as transparent black, whose colour channels equal the
        // background's, so near can't tell a misplaced probe from an empty one.
        static juce::Colour at (const juce::Image& image, float x, float y)
        {
            return image.getPixelAt ((int) x, (int) y);
        }

        // Pixels in the area within the tolerance of the colour.
        static int count (const juce::Image& image, juce::Rectangle<float> area, juce::Colour colour, int tolerance = 6)
        {
            int n = 0;
            // Grows the area outwards to whole pixels: x 495 with width 195.5 ends at 690.5 and so
            // covers columns 495 to 690. Pixels that the area only touches are counted as well,
            // which matters when it lies close to something else that is painted. Clipping to the
            // image keeps the loops in range.
            const auto r = area.getSmallestIntegerContainer().getIntersection (image.getBounds());

            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    if (near (image.getPixelAt (x, y), colour, tolerance))
                        ++n;

            return n;
        }

        // Pixels in the area clearly brighter than the black background.
        static int lit (const juce::Image& image, juce::Rectangle<float> area)
        {
            int n = 0;
            // Uses the same outward rounding as count. The brightness tested below is the largest
            // channel over 255, so 0.25 needs a channel of at least 64: the trough 0xff121115
            // (0.08) and the plain outline 0xff2c2833 (0.2) don't count, while text, lines and the
            // selection frame do.
            const auto r = area.getSmallestIntegerContainer().getIntersection (image.getBounds());

            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    if (image.getPixelAt (x, y).getBrightness() > 0.25f)
                        ++n;

            return n;
        }

        // Must stay declared before content, which is built from it. Members are destroyed in
        // reverse order, so the processor also outlives the content that refers to it.
        ZorvaneProcessor processor;
        zvui::Content content { processor };
        int renders = 0;
    };

    // A probe point on the left edge of a toggle's 1 px outline, halfway down.
    juce::Point<float> outlineProbe (juce::Rectangle<float> bounds)
    {
        // The outline's centre line runs half a unit inside the bounds, so the stroke covers x to
        // x + 1. The probed column is pure outline colour only when the left edge is a whole
        // number, as at 40 for toggle 0 of band 0; the one at 106.5 would give a mix with the
        // background.
        return { bounds.getX(), bounds.getCentreY() };
    }

    // A probe point inside a fill, clear of the centred label.
    juce::Point<float> fillProbe (juce::Rectangle<float> bounds)
    {
        // Five units in from both edges is past the 1 px outline and inside the rounded corner,
        // whose radius is 4 for the band toggles and 5 for the output toggles.
        return { bounds.getX() + 5.0f, bounds.getY() + 5.0f };
    }
}

//==============================================================================
TEST (KnobArc, HighlightedBandColoursAreTheBrighterForms)
{
    // The literals pin the library's rounding as well as the palette. For band 0, red 0x6f is 111:
    // 255 - (255 - 111) / 1.3 = 144.2, cut to 144 = 0x90; green 0x5b is 91: 255 - 164 / 1.3 =
    // 128.8, cut to 128 = 0x80. Blue is already full, which gives 0xff9080ff.
    const juce::uint32 expected[4] = { 0xff9080ff, 0xffb559f9, 0xffdc74e7, 0xffff77b8 };

    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (zvui::Palette::bandColours[b].brighter (0.3f).getARGB(), expected[b]) << b;

    // These two results come back as literals further down: 0xff726e77 is the outline of a hovered
    // toggle and 0xff7b7880 that of a hovered amount button. If the palette colour changes, those
    // probes have to change with it.
    EXPECT_EQ (zvui::Palette::controlOutline.brighter (0.4f).getARGB(), 0xff726e77u);
    EXPECT_EQ (zvui::Palette::controlOutline.brighter (0.5f).getARGB(), 0xff7b7880u);
}

TEST (KnobArc, SweepsFromTheStartOrFromTheTopWhenBipolar)
{
    // The image is cleared to black on creation, so no fill is needed before the arc. Centre (50,
    // 50) and radius 40 leave room for the line and its wider glow, and the same two numbers are
    // repeated in the probe below.
    const auto draw = [] (float value, bool bipolar)
    {
        juce::Image image (juce::Image::RGB, 100, 100, true);
        juce::Graphics g (image);
        zvui::drawKnobArc (g, { 50.0f, 50.0f }, 40.0f, value, juce::Colours::white, bipolar, 2.2f);
        return image;
    };

    // For angle 0.6 the point is x = 50 + 40 x 0.565 = 72.6 and y = 50 - 40 x 0.825 = 17.0 (just
    // under), so pixel (72, 16) is read. The limit of 0.8 asks for the line itself: the glow
    // alone, at alpha 0x40, reaches a brightness of only about 0.25.
    const auto lit = [] (const juce::Image& image, float angle)
    {
        // A point on the arc at this angle (0 = up, clockwise).
        const auto x = 50.0f + 40.0f * std::sin (angle), y = 50.0f - 40.0f * std::cos (angle);
        return image.getPixelAt ((int) x, (int) y).getBrightness() > 0.8f;
    };

    // Looks at the whole image with a limit of zero, so a faint remainder of the glow or a single
    // antialiased pixel at the arc's start is enough to fail.
    const auto nothing = [] (const juce::Image& image)
    {
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.0f)
                    return false;
        return true;
    };

    // At the arc's start nothing shows: 0 for a plain knob, 0.5 for a bipolar one.
    EXPECT_TRUE (nothing (draw (0.0f, false)));
    // The sweep runs from -2.356 to 2.356 radians, so 0.5 falls on angle 0. A bipolar arc starts
    // there too and therefore has no length.
    EXPECT_TRUE (nothing (draw (0.5f, true)));

    // A full plain arc reaches both ends; a bipolar one above the centre runs
    // clockwise from the top, below it anticlockwise.
    const auto full = draw (1.0f, false);
    // The sweep ends at about ±2.356, so ±2.2 lies just inside both ends and clear of the cut
    // edges of the stroke.
    EXPECT_TRUE (lit (full, -2.2f));
    EXPECT_TRUE (lit (full, 2.2f));

    // 0.75 maps to 0.75 x 4.712 - 2.356 = 1.178 radians. The arc covers 0 to 1.178, which contains
    // 0.6 but not -0.6. The 0.25 case below is its mirror image.
    const auto up = draw (0.75f, true);
    EXPECT_TRUE (lit (up, 0.6f));
    EXPECT_FALSE (lit (up, -0.6f));

    const auto down = draw (0.25f, true);
    EXPECT_TRUE (lit (down, -0.6f));
    EXPECT_FALSE (lit (down, 0.6f));

    // Values beyond 0..1 are clamped to the ends.
    EXPECT_FALSE (lit (draw (-1.0f, false), -2.2f));
}

TEST (KnobArc, GlowKeepsAlpha40WhateverTheColour)
{
    // Outside the line but inside the glow (2.5 wider) the colour is
    // white at 0x40 over black, even for a colour that is itself translucent.
    for (auto colour : { juce::Colour (0xffffffff), juce::Colour (0x80ffffff) })
    {
        juce::Image image (juce::Image::RGB, 100, 100, true);
        juce::Graphics g (image);
        zvui::drawKnobArc (g, { 50.0f, 50.0f }, 30.0f, 1.0f, colour, false, 2.0f);

        // The arc passes through (50, 20) at the top: the line covers y 19..21, the
        // glow 17.75..22.25, so the pixel row 18 is glow only.
        const auto glow = image.getPixelAt (50, 18);
        // White at alpha 0x40 over black gives 64 in each channel. If the glow multiplied the
        // colour's own alpha instead of replacing it, the second colour (0x80) would give about 32
        // and miss the tolerance of 3.
        EXPECT_NEAR ((int) glow.getRed(), 0x40, 3) << hex (glow);
    }
}

//==============================================================================
TEST_F (PainterProbe, FreshBandStripShowsTheSelectedFrameModesAndUnlitToggles)
{
    const auto image = renderBandStrip();

    // Band 1 (the second) is selected at start: only its column carries the frame.
    for (int b = 0; b < 4; ++b)
    {
        // The strip probed next is the 2 units from the column's left edge, over 100 rows. Band 1
        // starts at 257.5 and its 1.2 wide frame line covers 257.4 to 258.6, so two pixel columns
        // are about 60 % covered. With the frame's largest channel at 0x94 that still gives a
        // brightness near 0.35, enough to be counted as lit.
        const auto column = zvui::bandColumnBounds (b);
        const auto frame = lit (image, { column.getX(), 600.0f, 2.0f, 100.0f });
        if (b == content.selectedBand)
            EXPECT_GT (frame, 50) << b;
        else
            EXPECT_EQ (frame, 0) << b;
    }

    // Unlit toggles: trough fill, outline 0xff2c2833.
    const auto toggle = zvui::bandToggleBounds (0, 0);
    // The fill and the outline are compared exactly because this toggle starts at x 40, on a whole
    // pixel; no antialiasing touches either probe.
    EXPECT_EQ (at (image, fillProbe (toggle).x, fillProbe (toggle).y).getARGB(), 0xff121115u);
    EXPECT_EQ (at (image, outlineProbe (toggle).x, outlineProbe (toggle).y).getARGB(), 0xff2c2833u);

    // The lit mode button of each band carries the "on" pill fill.
    for (int b = 0; b < 4; ++b)
    {
        // A choice parameter's plain value is the index of the option, so it can be used directly
        // as the index of the button. The probe is then put near the button's lower left corner,
        // where the centred label doesn't reach.
        const auto mode = (int) content.bandValue (b, "mode");
        const auto button = zvui::bandModeButtonBounds (b, mode);
        EXPECT_TRUE (near (at (image, button.getX() + 3.0f, button.getBottom() - 4.0f), zvui::Palette::controlOutline, 2)) << b;
    }

    // Tracks are drawn; with no audio the level bar is empty (levels start at -100 dB).
    const auto barsLeft = zvui::bandColumnBounds (0).getX() + 48.0f;
    // The two tracks start 48 units into the column, at 78 for band 0. Row 746 lies in the level
    // track (744 to 750) and row 772 in the gain-reduction track (770 to 776).
    EXPECT_EQ (at (image, barsLeft + 20.0f, 746.0f).getARGB(), 0xff121115u);
    EXPECT_EQ (at (image, barsLeft + 20.0f, 772.0f).getARGB(), 0xff121115u);

    // No band listens to the sidechain: no warning.
    EXPECT_EQ (count (image, { 30.0f, 784.0f, 900.0f, 12.0f }, zvui::Palette::caution, 40), 0);
}

TEST_F (PainterProbe, LitToggleColoursAndSidechainWarning)
{
    // "b1_" in an id is band 0 in the geometry and hit codes, and "b3_" is band 2. That is why the
    // warnings are expected below for indices 0 and 2, with band 1 as the one that must stay
    // empty.
    set ("b1_solo", 1.0f);
    set ("b1_mute", 1.0f);
    set ("b1_sc", 1.0f);
    set ("b3_sc", 1.0f);
    content.hoverCode = zvui::HitCode::bandToggle (0, 1);   // lit buttons ignore the pointer
    const auto image = renderBandStrip();

    const auto solo = zvui::bandToggleBounds (0, 0), mute = zvui::bandToggleBounds (0, 1), sc = zvui::bandToggleBounds (0, 2);
    EXPECT_EQ (at (image, fillProbe (solo).x, fillProbe (solo).y).getARGB(), 0xfff4f4f6u);
    EXPECT_EQ (at (image, fillProbe (mute).x, fillProbe (mute).y).getARGB(), 0xffff5a6eu);
    EXPECT_EQ (at (image, fillProbe (sc).x, fillProbe (sc).y).getARGB(), 0xfff4f4f6u);
    // No outline on a lit button: the pixel just inside its edge is the fill.
    EXPECT_EQ (at (image, std::floor (mute.getX()) + 1.0f, mute.getCentreY()).getARGB(), 0xffff5a6eu);
    // Dark label on a lit button.
    EXPECT_GT (count (image, mute.reduced (12.0f, 8.0f), zvui::Palette::trough, 120), 5);

    // The sidechain warning shows in every band with SC on while no sidechain arrives.
    const auto warning = [&] (const juce::Image& img, int band)
    {
        // The area is the label's rectangle under the bars: 10 units into the column, 195.5 wide
        // and 12 high. The text is only 8 high, so few pixels are fully covered, hence a tolerance
        // of 70 and a low count to reach.
        return count (img, { zvui::bandColumnBounds (band).getX() + 10.0f, 784.0f, 195.5f, 12.0f }, zvui::Palette::caution, 70);
    };
    EXPECT_GT (warning (image, 0), 3);
    EXPECT_EQ (warning (image, 1), 0);
    EXPECT_GT (warning (image, 2), 3);

    // Only the flag changes between the two images; the SC toggles of bands 0 and 2 stay on. So
    // the warning must depend on both, the toggle and the missing sidechain.
    processor.sidechainActive = true;
    const auto connected = renderBandStrip();
    EXPECT_EQ (warning (connected, 0), 0);
    EXPECT_EQ (warning (connected, 2), 0);
}

TEST_F (PainterProbe, HoveredToggleAndKnobAndDraggedKnobLooks)
{
    // Hovered unlit toggle: brighter outline.
    content.hoverCode = zvui::HitCode::bandToggle (2, 0);
    auto image = renderBandStrip();
    const auto toggle = zvui::bandToggleBounds (2, 0);
    EXPECT_EQ (at (image, outlineProbe (toggle).x, outlineProbe (toggle).y).getARGB(), 0xff726e77u);

    // A full-scale knob arc in the band colour, then highlighted under the pointer
    // and while dragged with the pointer elsewhere. The arc's 9 o'clock point of
    // the ratio knob (k = 1) is lit for any value above a third.
    set ("b1_ratio", 20.0f);
    const auto centre = zvui::bandKnobCentre (0, 1);
    // 22 is the radius of the band knobs' arc, so this point lies on the middle of the 2.2 wide
    // line. The plain and highlighted colours differ by 33 in red (0x6f and 0x90) and 37 in green,
    // just over the tolerance of 30, so one full colour isn't accepted for the other.
    const juce::Point<float> onArc (centre.x - 22.0f, centre.y);

    content.hoverCode = -1;
    image = renderBandStrip();
    EXPECT_TRUE (near (at (image, onArc.x, onArc.y), zvui::Palette::bandColours[0], 30)) << hex (at (image, onArc.x, onArc.y));

    content.hoverCode = zvui::HitCode::bandKnob (0, 1);
    image = renderBandStrip();
    EXPECT_TRUE (near (at (image, onArc.x, onArc.y), juce::Colour (0xff9080ff), 30)) << hex (at (image, onArc.x, onArc.y));

    content.hoverCode = zvui::HitCode::bandToggle (3, 1);
    content.dragCode = zvui::HitCode::bandKnob (0, 1);
    image = renderBandStrip();
    EXPECT_TRUE (near (at (image, onArc.x, onArc.y), juce::Colour (0xff9080ff), 30)) << hex (at (image, onArc.x, onArc.y));
}

TEST_F (PainterProbe, GainReductionAndLevelBars)
{
    set ("b1_range", 12.0f);
    content.shownBandGainReduction[0] = 6.0f;     // half the range: half the track from the right
    content.shownBandGainReduction[1] = 40.0f;    // beyond the range: the whole track
    processor.meters.bandLevelDb[0] = -30.0f;      // half the level track
    processor.meters.bandLevelDb[1] = 3.0f;
    const auto image = renderBandStrip();

    const auto x0 = zvui::bandColumnBounds (0).getX() + 48.0f;
    // Half of the 99.5 wide track is 49.75, filled from the right end at 177.5 back to 127.75. The
    // probe at 168 is in the bar and the next one, at 88, still shows the trough.
    EXPECT_EQ (at (image, x0 + 90.0f, 772.0f).getARGB(), zvui::Palette::bandColours[0].getARGB());
    EXPECT_EQ (at (image, x0 + 10.0f, 772.0f).getARGB(), 0xff121115u);

    const auto x1 = zvui::bandColumnBounds (1).getX() + 48.0f;
    // 40 dB is far beyond the range, so the bar has to stop at the track's left end. Two units in
    // from that end is already filled.
    EXPECT_EQ (at (image, x1 + 2.0f, 772.0f).getARGB(), zvui::Palette::bandColours[1].getARGB());

    // Level bar 0xb2f4f4f6 over the trough.
    const auto levelLit = juce::Colour (0xff121115).overlaidWith (juce::Colour (0xb2f4f4f6));
    EXPECT_TRUE (near (at (image, x0 + 60.0f, 746.0f), levelLit, 3)) << hex (at (image, x0 + 60.0f, 746.0f));
    // The track spans 60 dB over 157.5 units, so -30 dB ends at 78 + 78.75 = 156.75. The probe
    // before this one, at 138, is in the bar; this one, at 178, is past it.
    EXPECT_EQ (at (image, x0 + 100.0f, 746.0f).getARGB(), 0xff121115u);
    // 3 dB is above the top of the scale. The bar is held to the full 157.5 units, and the probe
    // at 156 is just inside that end.
    EXPECT_TRUE (near (at (image, x1 + 156.0f, 746.0f), levelLit, 3));
}

//==============================================================================
TEST_F (PainterProbe, EqDinBandShowsNoThresholdLineButKeepsItsReductionZone)
{
    // Mode 2 is EQ DIN and mode 0 COMP. Bands 1 and 2 get the same reduction below, so the
    // threshold line is the one thing expected to differ between them.
    set ("b2_mode", 2.0f);
    set ("b3_mode", 0.0f);
    content.shownBandGainReduction[1] = 6.0f;
    content.shownBandGainReduction[2] = 6.0f;

    const auto image = renderSpectrum();
    // Band b lies between edges[b] and edges[b + 1], so the outermost entries are the ends of the
    // frequency range and crossover k is edges[k + 1]. The later tests index it in the same way.
    const auto edges = zvui::bandEdges (content);

    for (int b : { 1, 2 })
    {
        // Two units are taken off at both sides to stay clear of the crossover lines. The probes
        // then start further in and use only the first 30 % of the width, because the gain handle
        // and its tag sit around the band's middle.
        const auto xL = zvui::freqToX (edges[(size_t) b]) + 2.0f, xR = zvui::freqToX (edges[(size_t) b + 1]) - 2.0f;
        const auto y = zvui::thresholdLineY (content, b);
        // The dashed line: light pixels along its row, away from the handle and plates.
        const auto dashes = lit (image, { xL + 10.0f, y - 1.5f, (xR - xL) * 0.3f, 3.0f });
        if (b == 1)
            EXPECT_EQ (dashes, 0);
        else
            EXPECT_GT (dashes, 5);

        // Zone: 6 dB x 7 = 42 units hanging from the top, pink at alpha 0x8c there.
        EXPECT_TRUE (near (at (image, xL + 20.0f, 92.0f), background.overlaidWith (juce::Colour (0x8cff2e7e)), 6))
            << b << " " << hex (at (image, xL + 20.0f, 92.0f));
    }

    // The EQ DIN pill of the band strip is lit.
    const auto strip = renderBandStrip();
    const auto eq = zvui::bandModeButtonBounds (1, 2);
    EXPECT_TRUE (near (at (strip, eq.getX() + 3.0f, eq.getBottom() - 4.0f), zvui::Palette::controlOutline, 2));
}

TEST_F (PainterProbe, BypassAndDeltaShowBothNoticesAndHideTheOutputLine)
{
    // 541 points at 2 units each cover the display's width of 1080, from x 134 to 1214. A vector
    // filled this way gives a flat trace whose height is known from levelToY.
    content.inputSpectrum.assign (541, -120.0f);    // under the floor: no visible area
    content.outputSpectrum.assign (541, -80.0f);     // a flat line at y 347, clear of curve and grid
    const auto lineY = zvui::levelToY (-80.0f);
    // A patch of 40 by 4 units around the flat output line. It has to show the line first and be
    // empty later, so it must stay clear of everything else the display draws in light colours.
    const juce::Rectangle<float> lineProbe (150.0f, lineY - 2.0f, 40.0f, 4.0f);

    auto image = renderSpectrum();
    EXPECT_GT (lit (image, lineProbe), 40);
    EXPECT_EQ (count (image, { 134.0f, 292.0f, 1080.0f, 30.0f }, zvui::Palette::warning, 40), 0);

    set ("bypass", 1.0f);
    set ("delta", 1.0f);
    image = renderSpectrum();

    // Bypass and delta are both on here, so this shows that the output line is gone with the two
    // together, not which of them hides it.
    EXPECT_EQ (lit (image, lineProbe), 0);
    // The notice is drawn at alpha 0xd9, which over black comes to about (217, 77, 94). Comparing
    // with that blend, and not with the opaque colour, lets fully covered letter pixels match
    // closely and leaves the tolerance of 40 for the edges.
    const auto bypassText = count (image, { 134.0f, 292.0f, 1080.0f, 30.0f }, background.overlaidWith (juce::Colour (0xd9ff5a6e)), 40);
    const auto deltaText = count (image, { 134.0f, 322.0f, 1080.0f, 20.0f }, zvui::Palette::accentLight, 40);
    EXPECT_GT (bypassText, 30);
    EXPECT_GT (deltaText, 30);

    // The top bar's power icon turns to the warning colour, even under the pointer.
    content.hoverCode = zvui::HitCode::Bypass;
    const auto bar = renderTopBar();
    EXPECT_GT (count (bar, zvui::bypassButtonBounds(), zvui::Palette::warning, 20), 10);
    EXPECT_EQ (count (bar, zvui::bypassButtonBounds(), zvui::Palette::textPrimary, 20), 0);
}

TEST_F (PainterProbe, FlatResponseAndHandleLooks)
{
    // Neutral bands: the response curve lies on the 0 dB line (y 242) everywhere.
    for (int b = 0; b < 4; ++b)
    {
        // Both settings are needed for a flat curve: a gain shifts it, and a muted band pulls it
        // down to the floor of the range, as AllBandsMutedLayTheCurveOnTheFloorOfItsRange shows.
        set (bandParamID (b, "gain"), 0.0f);
        set (bandParamID (b, "mute"), 0.0f);
    }

    // Hover and drag name different things on purpose. The crossover under the pointer and the
    // dragged handle are both expected to look active in the same image.
    content.hoverCode = zvui::HitCode::crossover (0);
    content.dragCode = zvui::HitCode::bandGainHandle (3);
    const auto image = renderSpectrum();

    // Row 242 is probed here and row 241 in the next check, both at full colour. So the line
    // covers both rows completely, which a line centred on y 242 does when it is at least 2 units
    // thick.
    EXPECT_EQ (at (image, 300.0f, 242.0f).getARGB(), 0xfff4f4f6u);
    EXPECT_EQ (at (image, 1000.0f, 241.0f).getARGB(), 0xfff4f4f6u);

    // The active crossover line is fully bright, the others at alpha 0xbf.
    const auto edges = zvui::bandEdges (content);
    // k + 1 skips the first edge, which is the low end of the range and no crossover. Row 300 lies
    // between the tags at the top and the frequency plates at the bottom.
    const auto probeLine = [&] (int k) { return at (image, std::floor (zvui::freqToX (edges[(size_t) k + 1])), 300.0f); };
    EXPECT_GT (probeLine (0).getBrightness(), probeLine (1).getBrightness());

    // The dragged gain handle has its band-coloured halo; the others have none.
    const auto halo = [&] (int b)
    {
        const auto c = zvui::bandGainHandleCentre (content, edges, b);
        // Radius 8 holds for bands 2 and 3 because band 1 is the one selected at start; a selected
        // handle's disc is 10. Eleven units above the centre therefore lies outside these discs
        // and inside a halo that ends at 13.
        return at (image, c.x, c.y - 8.0f - 3.0f);   // between the disc (r 8) and the halo's edge (r + 5)
    };
    // 0x59 is an alpha of about 0.35, so the halo over black comes to roughly (89, 28, 57). It is
    // checked as that blend.
    EXPECT_TRUE (near (halo (3), background.overlaidWith (juce::Colour (0x59ff4fa3)), 4)) << hex (halo (3));
    EXPECT_FALSE (near (halo (2), zvui::Palette::bandColours[2], 120));
}

//==============================================================================
TEST_F (PainterProbe, OutputTogglesSelectorsAndAmountButtons)
{
    set ("tp", 1.0f);
    set ("dither", 0.0f);
    content.hoverCode = zvui::HitCode::AmountUp;
    auto image = renderOutputSection();

    const auto tp = zvui::outputToggleBounds (0), dither = zvui::outputToggleBounds (3);
    EXPECT_EQ (at (image, fillProbe (tp).x, fillProbe (tp).y).getARGB(), 0xffa028f8u);
    // Glow 3 units around a lit toggle: 0x59a028f8 over black.
    EXPECT_TRUE (near (at (image, tp.getCentreX(), tp.getY() - 1.5f), background.overlaidWith (juce::Colour (0x59a028f8)), 4))
        << hex (at (image, tp.getCentreX(), tp.getY() - 1.5f));
    EXPECT_EQ (at (image, fillProbe (dither).x, fillProbe (dither).y).getARGB(), 0xff121115u);
    EXPECT_EQ (at (image, outlineProbe (dither).x, outlineProbe (dither).y).getARGB(), 0xff2c2833u);

    // The hovered + button gets the brighter outline, the - button keeps its own.
    const auto up = zvui::amountUpBounds(), down = zvui::amountDownBounds();
    // The button starts at x 1191 on a whole pixel, so its left column is pure outline. The other
    // button, at 1131, serves as the unhovered control in the same image.
    EXPECT_EQ (at (image, up.getX(), up.getCentreY()).getARGB(), 0xff7b7880u);
    EXPECT_EQ (at (image, down.getX(), down.getCentreY()).getARGB(), 0xff3a3541u);
    EXPECT_EQ (at (image, fillProbe (down).x, fillProbe (down).y).getARGB(), 0xff17151bu);

    // Exactly one option of each selector is lit.
    for (int s = 0; s < 3; ++s)
    {
        int lit = 0;
        for (int o = 0; o < 3; ++o)
        {
            const auto option = zvui::outputSelectorOptionBounds (s, o);
            // An option counts as lit when its lower left corner shows the pill's fill. Adding up
            // over the three options catches a selector with none lit as well as one with two. The
            // tolerance of 2 is tight enough to keep the other fills out.
            lit += near (at (image, option.getX() + 3.0f, option.getBottom() - 4.0f), zvui::Palette::controlOutline, 2) ? 1 : 0;
        }
        EXPECT_EQ (lit, 1) << s;
    }

    // Hovered unlit toggle: brighter outline; a hovered lit toggle keeps its violet.
    content.hoverCode = zvui::HitCode::outputToggle (3);
    // The same parameters are painted again with only the pointer moved, so a difference from the
    // first image can come from the hover alone.
    image = renderOutputSection();
    EXPECT_EQ (at (image, outlineProbe (dither).x, outlineProbe (dither).y).getARGB(), 0xff726e77u);
    content.hoverCode = zvui::HitCode::outputToggle (0);
    image = renderOutputSection();
    EXPECT_EQ (at (image, outlineProbe (tp).x + 1.0f, outlineProbe (tp).y).getARGB(), 0xffa028f8u);
}

TEST_F (PainterProbe, SmallKnobArcTurnsBrightUnderThePointerAndLimiterReadoutNeedsTp)
{
    set ("mix", 100.0f);
    // 30 is the radius of the small knobs' arc. At mix 100 the arc covers the full sweep, so its 9
    // o'clock point is lit; the pixel is mostly line, and the tolerance of 30 allows for the glow
    // mixed in at its edge.
    const juce::Point<float> onArc (1012.0f - 30.0f, 660.0f);   // 9 o'clock of the mix knob

    auto image = renderOutputSection();
    EXPECT_TRUE (near (at (image, onArc.x, onArc.y), zvui::Palette::accentLight, 30)) << hex (at (image, onArc.x, onArc.y));

    content.dragCode = zvui::HitCode::MixKnob;
    image = renderOutputSection();
    EXPECT_TRUE (near (at (image, onArc.x, onArc.y), zvui::Palette::textPrimary, 30)) << hex (at (image, onArc.x, onArc.y));

    const juce::Rectangle<float> readout (1100.0f, 724.0f, 150.0f, 12.0f);
    // The meter holds a reduction in both of the following images. With TRUE PEAK off the readout
    // must be missing all the same, so the toggle decides and not the value.
    processor.meters.limiterGainReductionDb = 2.44f;
    set ("tp", 0.0f);
    EXPECT_EQ (count (renderOutputSection(), readout, zvui::Palette::accentPink, 40), 0);
    set ("tp", 1.0f);
    EXPECT_GT (count (renderOutputSection(), readout, zvui::Palette::accentPink, 40), 10);
}

//==============================================================================
TEST_F (PainterProbe, TopBarLitSourceAndUndoAvailability)
{
    set ("source", 2.0f);
    content.hoverCode = zvui::HitCode::source (2);   // the lit button keeps its look
    auto image = renderTopBar();

    const auto lit = zvui::topBarButtonBounds (2);
    // Row 55 hits the underline and row 30 the fill above it, both 10 units from the button's left
    // edge and so clear of the centred label.
    EXPECT_EQ (at (image, lit.getX() + 10.0f, 55.0f).getARGB(), 0xffa028f8u);   // underline
    EXPECT_EQ (at (image, lit.getX() + 10.0f, 30.0f).getARGB(), 0xff2a2631u);   // fill
    const auto unlit = zvui::topBarButtonBounds (0);
    EXPECT_EQ (at (image, unlit.getX() + 10.0f, 30.0f).getARGB(), background.getARGB());

    // Nothing to undo: undo shows textDim even under the pointer.
    processor.undoManager.clearUndoHistory();
    content.hoverCode = zvui::HitCode::Undo;
    image = renderTopBar();
    EXPECT_GT (count (image, zvui::undoButtonBounds(), zvui::Palette::textDim, 12), 5);
    EXPECT_EQ (count (image, zvui::undoButtonBounds(), zvui::Palette::textCaption, 12), 0);

    // Idle listen button: dark fill 0xff1d1622.
    const auto listen = zvui::listenButtonBounds();
    // Eight units from the right end and five from the top is inside the outline and clear of the
    // dot and the label, so the probe sees the fill alone.
    EXPECT_EQ (at (image, listen.getRight() - 8.0f, listen.getY() + 5.0f).getARGB(), 0xff1d1622u);
    // Sets the flag directly, without starting an analysis; the painter only looks at the state.
    content.listening = true;
    image = renderTopBar();
    EXPECT_EQ (at (image, listen.getRight() - 8.0f, listen.getY() + 5.0f).getARGB(), 0xffa028f8u);
}

//==============================================================================
TEST_F (PainterProbe, LoudnessPanelStartValuesAndWarningColours)
{
    const auto panel = [this] { return render ({ &zvui::Content::paintLoudnessPanel }); };

    // At start: correlation 1 fills the track's right half; true peak "--" in textPrimary.
    auto image = panel();
    // The track spans 1236 to 1400, so 1399 is its last column. The bar grows from the centre at
    // 1318, and the probe at 1300 on the other side must still show the bare track.
    EXPECT_EQ (at (image, 1399.0f, 270.0f).getARGB(), 0xfff4f4f6u);
    EXPECT_EQ (at (image, 1300.0f, 270.0f).getARGB(), 0xff1f1c24u);
    // At scale 1 the tick covers 1317.5 to 1318.5, half of each of two columns. None of the six
    // pixels may be pure background, so the exact count of zero proves that both halves are
    // painted.
    EXPECT_EQ (count (image, { 1317.0f, 265.0f, 2.0f, 3.0f }, background, 0), 0);   // the centre tick above the track
    EXPECT_EQ (count (image, { 1234.0f, 206.0f, 76.0f, 20.0f }, zvui::Palette::warning, 60), 0);
    EXPECT_GT (count (image, { 1234.0f, 206.0f, 76.0f, 20.0f }, zvui::Palette::textPrimary, 60), 5);

    // Negative correlation: a red bar to the left; true peak over -0.05 dB in warning red.
    processor.meters.correlation = -1.0f;
    // -0.04 is just above the limit of -0.05, so the readout must already be red although the peak
    // is still below 0 dB. The correlation of -1 fills the left half, down to the probe at 1237.
    processor.meters.truePeakDb = -0.04f;
    image = panel();
    EXPECT_EQ (at (image, 1237.0f, 270.0f).getARGB(), 0xffff5a6eu);
    EXPECT_EQ (at (image, 1330.0f, 270.0f).getARGB(), 0xff1f1c24u);
    EXPECT_GT (count (image, { 1234.0f, 206.0f, 76.0f, 20.0f }, zvui::Palette::warning, 60), 5);

    // Gain-match line only while "gainmatch" is on.
    const juce::Rectangle<float> gainMatch (1236.0f, 434.0f, 168.0f, 12.0f);
    set ("gainmatch", 0.0f);
    EXPECT_EQ (lit (panel(), gainMatch), 0);
    set ("gainmatch", 1.0f);
    EXPECT_GT (lit (panel(), gainMatch), 10);

    // Console: textCaption when idle, accentLight while listening.
    const juce::Rectangle<float> console (1236.0f, 330.0f, 168.0f, 100.0f);
    content.listening = false;
    image = panel();
    // Counts are taken for both colours while idle, so the switch is checked in both directions:
    // the caption colour is there, and the lit one is absent until listening starts.
    const auto idleCaption = count (image, console, zvui::Palette::textCaption, 40);
    const auto idleLight = count (image, console, zvui::Palette::accentLight, 40);
    content.listening = true;
    image = panel();
    EXPECT_GT (idleCaption, 0);
    EXPECT_EQ (idleLight, 0);
    EXPECT_GT (count (image, console, zvui::Palette::accentLight, 40), 0);
}

//==============================================================================
// Edges at their design numbers, rendered at 200 %: every rectangle of these
// sections has its edges on half design units, so at 2 device pixels per unit a
// pixel is either wholly inside a fill or stroke or wholly outside it. Each probe
// names a design point; the pixel under it must have the exact colour (a small
// tolerance where the value behind a width is itself rounded), and the pixel just
// beyond an edge must not.
namespace
{
    // A probe on a 200 % image. Coordinates end in .25 or .75 to hit the centre of one of the two
    // device pixels in a design unit: 30.25 gives pixel 60, which covers 30.0 to 30.5, and 30.75
    // gives pixel 61.
    struct PixelProbe
    {
        const char* what;
        float x, y;            // design units; the device pixel is floor (2 x)
        juce::uint32 argb;
        // Zero asks for an exact match of the three colour channels. It is raised only where a
        // blend or a computed width may be off by a rounding step.
        int tolerance = 0;
    };

    // Works only with images rendered at scale 2, since the factor is fixed here. The checks don't
    // stop at a failure, so one run lists all the edges that are off, each with its name, place
    // and colours.
    void expectPixels (const juce::Image& image, const char* state, std::initializer_list<PixelProbe> probes)
    {
        for (const auto& p : probes)
        {
            const auto actual = image.getPixelAt ((int) std::floor (p.x * 2.0f), (int) std::floor (p.y * 2.0f));
            EXPECT_TRUE (near (actual, juce::Colour (p.argb), p.tolerance))
                << state << ": " << p.what << " at (" << p.x << ", " << p.y << ") is " << hex (actual)
                << ", expected " << hex (juce::Colour (p.argb));
        }
    }

    // Design colours written out as numbers and not taken from the palette, so a palette change
    // shows up as a failure here instead of moving the expectation along with it.
    constexpr juce::uint32 black = 0xff000000, frame = 0xff8a8494, trough = 0xff121115, outline = 0xff2c2833,
                           hoveredOutline = 0xff726e77, band0 = 0xff6f5bff, textPrimary = 0xfff4f4f6;
}

TEST_F (PainterProbe, BandStripEdgesSitAtTheirDesignNumbers)
{
    content.selectBand (0);
    set ("b1_thr", -58.0f);                        // mark at 78 + 2/60 x 157.5 - 0.75 = 82.5 .. 84
    set ("b1_solo", 1.0f);
    content.hoverCode = zvui::HitCode::bandToggle (0, 1);   // MUTE of band 0
    content.shownBandGainReduction[0] = 40.0f;     // beyond the range: the whole track
    // The level track shows -60 to 0 dB, so -20 dB fills 40 / 60 of 157.5 = 105 units, from 78 to
    // 183. The probes at 182.75 and 183.25 sit on either side of that end.
    processor.meters.bandLevelDb[0] = -20.0f;      // 2/3 of the level track: 78 .. 183

    const auto levelLit = juce::Colour (trough).overlaidWith (juce::Colour (0xb2f4f4f6)).getARGB();

    // The frame line of 1.2 around x 30.5 covers 29.9 to 31.1, so the device pixels from 30 to 31
    // are full. The two next to them are partly covered and left out: the black probes at 29.25
    // and 31.75 lie one pixel further away.
    expectPixels (render ({ &zvui::Content::paintBandStrip }, 2), "band 0 selected", {
        // Selected frame (30.5, 488.5, 214.5, 355), line 1.2.
        { "frame left", 30.25f, 650.25f, frame },      { "frame left", 30.75f, 650.25f, frame },
        { "left of frame", 29.25f, 650.25f, black },   { "inside frame", 31.75f, 650.25f, black },
        { "frame top", 200.25f, 488.25f, frame },      { "frame top", 200.25f, 488.75f, frame },
        { "above frame", 200.25f, 487.25f, black },    { "below frame top", 200.25f, 489.75f, black },
        { "frame right", 244.75f, 650.25f, frame },    { "frame right", 245.25f, 650.25f, frame },
        { "right of frame", 246.25f, 650.25f, black },
        { "frame bottom", 200.25f, 843.25f, frame },   { "frame bottom", 200.25f, 843.75f, frame },
        { "below frame", 200.25f, 844.75f, black },

        // Level track (78, 744, 157.5, 6) with the bar to 183 and the threshold mark (82.5, 741, 1.5, 12).
        { "level bar start", 78.25f, 746.25f, levelLit, 2 },   { "left of level track", 77.75f, 746.25f, black },
        { "level bar end", 182.75f, 746.25f, levelLit, 2 },    { "level track past bar", 183.25f, 746.25f, trough },
        { "level track end", 235.25f, 746.25f, trough },       { "right of level track", 235.75f, 746.25f, black },
        { "level track bottom", 200.25f, 749.75f, trough },    { "below level track", 200.25f, 750.25f, black },
        { "mark left", 82.75f, 742.25f, band0, 2 },            { "mark right", 83.75f, 742.25f, band0, 2 },
        { "left of mark", 82.25f, 742.25f, black, 2 },         { "right of mark", 84.25f, 742.25f, black, 2 },
        { "mark bottom", 83.25f, 752.75f, band0, 2 },          { "below mark", 83.25f, 753.25f, black },

        // Gain-reduction track (78, 770, 99.5, 6), filled to its left end.
        { "reduction bar start", 78.25f, 772.25f, band0 },     { "left of reduction", 77.75f, 772.25f, black },
        { "reduction bar end", 177.25f, 772.25f, band0 },      { "right of reduction", 177.75f, 772.25f, black },
        // Band 1 without reduction: the empty track (305.5, 770, 99.5, 6).
        { "empty track start", 305.75f, 772.25f, trough },     { "left of empty track", 305.25f, 772.25f, black },
        { "empty track end", 404.75f, 772.25f, trough },       { "right of empty track", 405.25f, 772.25f, black },

        // Toggles of band 0 at (40 + 66.5 j, 802, 62.5, 28): SOLO lit, MUTE hovered, SC plain.
        { "lit SOLO edge", 40.25f, 816.25f, textPrimary },     { "left of SOLO", 39.75f, 816.25f, black },
        { "hovered MUTE outline", 106.75f, 816.25f, hoveredOutline },
        { "hovered MUTE outline", 107.25f, 816.25f, hoveredOutline },
        { "left of MUTE", 106.25f, 816.25f, black },           { "inside MUTE", 107.75f, 816.25f, trough },
        { "SC outline left", 173.25f, 816.25f, outline },      { "SC outline left", 173.75f, 816.25f, outline },
        { "inside SC", 174.25f, 816.25f, trough },             { "left of SC", 172.75f, 816.25f, black },
        { "SC outline right", 234.75f, 816.25f, outline },     { "SC outline right", 235.25f, 816.25f, outline },
        { "right of SC", 235.75f, 816.25f, black },
        { "SC outline top", 200.25f, 802.25f, outline },       { "above SC", 200.25f, 801.75f, black },
    });

    // The frame moves with the selection (band 3: column at 712.5).
    content.selectBand (3);
    expectPixels (render ({ &zvui::Content::paintBandStrip }, 2), "band 3 selected", {
        { "frame left", 712.75f, 650.25f, frame },     { "frame left", 713.25f, 650.25f, frame },
        { "left of frame", 711.75f, 650.25f, black },  { "band 0 unframed", 30.25f, 650.25f, black },
        { "frame right", 927.25f, 650.25f, frame },    { "frame right", 927.75f, 650.25f, frame },
        { "right of frame", 928.75f, 650.25f, black },
    });
}

TEST_F (PainterProbe, OutputSectionEdgesSitAtTheirDesignNumbers)
{
    set ("tp", 1.0f);
    set ("delta", 0.0f);
    content.hoverCode = zvui::HitCode::AmountUp;

    // The lit toggle's violet at alpha 0x59 over black, about (56, 14, 87). Probes in the glow
    // allow 2 for the blend, while those in the fill and outside the glow are exact.
    const auto glow = juce::Colours::black.overlaidWith (juce::Colour (0x59a028f8)).getARGB();
    // The outlines run half a unit inside the button, so the one at 1131.5 covers 1131 to 1132,
    // exactly two device pixels. That is why .25 and .75 both expect the outline and the next unit
    // the face.
    const auto buttonOutline = 0xff3a3541u, hoveredButtonOutline = 0xff7b7880u, face = 0xff17151bu, violet = 0xffa028f8u;

    expectPixels (render ({ &zvui::Content::paintOutputSection }, 2), "TRUE PEAK on, + hovered", {
        // Lit TRUE PEAK (952, 790, 107, 32) in its glow (949, 787, 113, 38).
        { "glow left", 949.25f, 806.25f, glow, 2 },      { "left of glow", 948.75f, 806.25f, black },
        { "glow before fill", 951.75f, 806.25f, glow, 2 }, { "fill left", 952.25f, 806.25f, violet },
        { "fill right", 1058.75f, 806.25f, violet },     { "glow after fill", 1059.25f, 806.25f, glow, 2 },
        { "glow right", 1061.75f, 806.25f, glow, 2 },    { "right of glow", 1062.25f, 806.25f, black },
        { "glow top", 1000.25f, 787.25f, glow, 2 },      { "above glow", 1000.25f, 786.75f, black },
        { "glow above fill", 1000.25f, 789.75f, glow, 2 }, { "fill top", 1000.25f, 790.25f, violet },

        // DELTA off (1065, 790, 107, 32): outline (1065.5, 790.5, 106, 31).
        { "DELTA outline", 1065.25f, 806.25f, outline }, { "DELTA outline", 1065.75f, 806.25f, outline },
        { "inside DELTA", 1066.25f, 806.25f, trough },   { "left of DELTA", 1064.75f, 806.25f, black },

        // Amount buttons (1131 and 1191, 692, 28, 24): outline inset by half a unit.
        { "- outline", 1131.25f, 704.25f, buttonOutline }, { "- outline", 1131.75f, 704.25f, buttonOutline },
        { "- face", 1132.25f, 704.25f, face },            { "left of -", 1130.75f, 704.25f, black },
        { "hovered + outline", 1191.25f, 704.25f, hoveredButtonOutline },
        { "+ face", 1192.25f, 704.25f, face },            { "left of +", 1190.75f, 704.25f, black },
        { "+ outline bottom", 1205.25f, 715.75f, hoveredButtonOutline },
        { "below +", 1205.25f, 716.25f, black },
    });

    // The pointer moves from the right-hand amount button to DELTA, so the outline at 1191 has to
    // fall back to its plain colour in the same image in which DELTA's turns brighter.
    content.hoverCode = zvui::HitCode::outputToggle (1);
    expectPixels (render ({ &zvui::Content::paintOutputSection }, 2), "DELTA hovered", {
        { "hovered DELTA outline", 1065.25f, 806.25f, hoveredOutline },
        { "- outline back to plain", 1191.25f, 704.25f, buttonOutline },
    });
}

TEST_F (PainterProbe, CorrelationTrackTickAndBarSitAtTheirDesignNumbers)
{
    // Half the track is 82 units, so the bar runs from 1318 to 1318 + 82 x correlation: 1400 for
    // 1, 1236 for -1 and 1277 for -0.5. The bar is painted after the tick and hides the half on
    // its own side; at 0 there is no bar and both halves of the tick show.
    constexpr juce::uint32 track = 0xff1f1c24, tick = 0xff6f6a7b, warning = 0xffff5a6e;

    // Track (1236, 268, 164, 6), tick (1317.5, 265, 1, 12) drawn over it, then the bar from 1318.
    const struct { float correlation; std::initializer_list<PixelProbe> probes; } cases[] = {
        { 1.0f, {
            { "track left", 1236.25f, 270.25f, track },    { "left of track", 1235.75f, 270.25f, black },
            { "track top", 1300.25f, 268.25f, track },     { "above track", 1300.25f, 267.75f, black },
            { "track bottom", 1300.25f, 273.75f, track },  { "below track", 1300.25f, 274.25f, black },
            { "tick over the track", 1317.75f, 270.25f, tick },
            { "bar start", 1318.25f, 270.25f, textPrimary }, { "bar end", 1399.75f, 270.25f, textPrimary },
            { "right of track", 1400.25f, 270.25f, black },
            { "tick top", 1317.75f, 265.25f, tick },       { "tick top right", 1318.25f, 265.25f, tick },
            { "above tick", 1317.75f, 264.75f, black },    { "right of tick", 1318.75f, 265.25f, black },
            { "tick bottom", 1317.75f, 276.75f, tick },    { "below tick", 1317.75f, 277.25f, black },
        } },
        { -1.0f, {
            { "bar start", 1236.25f, 270.25f, warning },   { "bar end", 1317.75f, 270.25f, warning },
            { "tick right of the bar", 1318.25f, 270.25f, tick }, { "track right", 1318.75f, 270.25f, track },
        } },
        { -0.5f, {
            { "bar start", 1277.25f, 270.25f, warning },   { "track before bar", 1276.75f, 270.25f, track },
        } },
        { 0.0f, {
            { "track left of tick", 1317.25f, 270.25f, track }, { "tick", 1317.75f, 270.25f, tick },
            { "tick", 1318.25f, 270.25f, tick },           { "track right of tick", 1318.75f, 270.25f, track },
        } },
    };

    for (const auto& c : cases)
    {
        processor.meters.correlation = c.correlation;
        // The string is kept in a variable because expectPixels takes a plain character pointer,
        // which has to stay valid during the call.
        const auto state = "correlation " + std::to_string (c.correlation);
        expectPixels (render ({ &zvui::Content::paintLoudnessPanel }, 2), state.c_str(), c.probes);
    }
}

//==============================================================================
// Every text of the loudness panel, the band strip and the output section against
// the label it should be: the expected text (written out here), drawn alone with
// drawLabel in its rectangle, typeface, height, colour, justification and kerning,
// must give the same pixels around that rectangle as the painter, at 100 and 150 %.
namespace
{
    // A black 1440 x 900 surface at the scale with the paint in design units on it.
    juce::Image drawAt (float scale, const std::function<void (juce::Graphics&)>& paint)
    {
        // Both sides of a comparison go through this function, so they share size, origin,
        // transform and antialiasing. That is what makes exact pixel equality a fair demand even
        // at 1.5. The size is rounded for scales that don't give whole pixels.
        juce::Image image (juce::Image::RGB, juce::roundToInt (1440.0f * scale), juce::roundToInt (900.0f * scale), true);
        juce::Graphics g (image);
        g.fillAll (background);
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
        return image;
    }

    // Pixels of the device area (its smallest pixel container) that differ at all.
    int pixelsDifferingIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> deviceArea)
    {
        // The area is clipped to the first image only, so both images must have the same size.
        // There is no tolerance: a difference of one level in one channel counts.
        const auto r = deviceArea.getSmallestIntegerContainer().getIntersection (a.getBounds());
        int differing = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return differing;
    }

    // The painter and the look drawn alone give the same pixels in the compared
    // design area, at 100 and 150 %.
    void expectPaintedAsLook (zvui::Content& content, Painter painter,
                              const std::function<void (juce::Graphics&)>& look,
                              juce::Rectangle<float> compared, const char* what)
    {
        for (auto scale : { 1.0f, 1.5f })
        {
            // The content's state has to be set before this helper is called. The reference holds
            // nothing but the look on black, so the compared area must leave out whatever else the
            // painter draws nearby; it is given in design units and scaled here.
            const auto painted = drawAt (scale, [&] (juce::Graphics& g) { (content.*painter) (g); });
            const auto expected = drawAt (scale, look);

            EXPECT_EQ (pixelsDifferingIn (painted, expected, compared * scale), 0) << what << " at " << scale;
        }
    }

    // Pixels of the device area that are not the background.
    int inkedIn (const juce::Image& image, juce::Rectangle<float> deviceArea)
    {
        // Guards the comparisons in the label and console tests: two empty areas are equal too, so
        // a text that drew nothing on either side would pass without a check that the reference
        // has ink.
        const auto r = deviceArea.getSmallestIntegerContainer().getIntersection (image.getBounds());
        int inked = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                inked += image.getPixelAt (x, y) != background ? 1 : 0;
        return inked;
    }

    enum class Face { mono, medium };

    // One text and all it takes to draw it alone: rectangle, typeface, height, colour,
    // justification and kerning. A change to any of these in the painter shows up as differing
    // pixels.
    struct LabelCase
    {
        const char* text;   // UTF-8
        juce::Rectangle<float> area;
        Face face;
        float height;
        juce::uint32 argb;
        juce::Justification justification;
        float kerning = 0.0f;
        // Needed where the usual margin would take in a neighbour. The "50%" text has an area from
        // 1149 to 1201, which overlaps the amount buttons ending at 1159 and starting at 1191, so
        // only 1160 to 1190 is compared.
        juce::Rectangle<float> compared {};   // empty: the area with 2 units around it
    };

    void expectLabels (zvui::Content& content, Painter painter, const char* state, std::initializer_list<LabelCase> cases)
    {
        for (auto scale : { 1.0f, 1.5f })
        {
            // The section is painted once per scale and shared by all its labels; only the
            // reference is drawn anew for each case. All the cases in a list must therefore belong
            // to one state of the content.
            const auto painted = drawAt (scale, [&] (juce::Graphics& g) { (content.*painter) (g); });

            for (const auto& c : cases)
            {
                const auto expected = drawAt (scale, [&] (juce::Graphics& g)
                {
                    const auto font = c.face == Face::mono ? content.assets->monoFont (c.height) : content.assets->mediumFont (c.height);
                    zvui::drawLabel (g, juce::String::fromUTF8 (c.text), c.area, font, juce::Colour (c.argb), c.justification, c.kerning);
                });

                const auto compared = (c.compared.isEmpty() ? c.area.expanded (2.0f) : c.compared) * scale;
                // Comes before the comparison's verdict is worth anything: it makes sure the
                // expected text left ink in the compared area, so a blank result can't match a
                // blank expectation.
                EXPECT_GT (inkedIn (expected, compared), 0) << state << ": " << c.text;
                EXPECT_EQ (pixelsDifferingIn (painted, expected, compared), 0) << state << ": \"" << c.text << "\" at " << scale;
            }
        }
    }

    const auto left = juce::Justification::centredLeft, right = juce::Justification::centredRight,
               centred = juce::Justification::centred;
}

TEST_F (PainterProbe, LoudnessPanelTextsAreTheirLabels)
{
    // The values are picked to need rounding: -12.34 must read "-12.3", -11.46 "-11.5", 9.44 "9.4"
    // and 0.914 "0.91". The true peak of 0.3 also has to show its plus sign and the warning
    // colour.
    processor.meters.shortTermLufs = -12.34f;
    processor.meters.integratedLufs = -11.46f;
    processor.meters.truePeakDb = 0.3f;
    processor.meters.plrDb = 9.44f;
    processor.meters.correlation = 0.914f;
    processor.meters.gainMatchDb = -3.2f;
    set ("gainmatch", 1.0f);

    expectLabels (content, &zvui::Content::paintLoudnessPanel, "loudness panel", {
        { "-12.3", { 1238.0f, 116.0f, 166.0f, 36.0f }, Face::mono, 32.0f, 0xfff4f4f6, left },
        { "integrado -11.5", { 1238.0f, 156.0f, 166.0f, 12.0f }, Face::mono, 10.0f, 0xff8e879f, left },
        { "+0.3", { 1234.0f, 206.0f, 76.0f, 20.0f }, Face::mono, 15.0f, 0xffff5a6e, left },
        { "9.4 dB", { 1330.0f, 206.0f, 76.0f, 20.0f }, Face::mono, 15.0f, 0xfff4f4f6, left },
        { "0.91", { 1330.0f, 248.0f, 72.0f, 10.0f }, Face::mono, 10.0f, 0xfff4f4f6, right },
        { "-1", { 1236.0f, 280.0f, 30.0f, 10.0f }, Face::mono, 8.5f, 0xff6f6a7b, left },
        { "0", { 1303.0f, 280.0f, 30.0f, 10.0f }, Face::mono, 8.5f, 0xff6f6a7b, centred },
        { "+1", { 1370.0f, 280.0f, 30.0f, 10.0f }, Face::mono, 8.5f, 0xff6f6a7b, right },
        { "GAIN MATCH -3.2 dB", { 1236.0f, 434.0f, 168.0f, 12.0f }, Face::mono, 9.0f, 0xff8e879f, left },
    });

    // Start values: blank loudness, no true peak, in the normal colour.
    processor.meters.shortTermLufs = -70.0f;
    // -69 differs from the -70 used above and must still give the blank "--.-", so the blank isn't
    // tied to one exact start value.
    processor.meters.integratedLufs = -69.0f;
    processor.meters.truePeakDb = -100.0f;
    // A tiny negative correlation rounds to zero but keeps its sign in the text, "-0.00". The
    // expected label below holds the painter to that.
    processor.meters.correlation = -0.004f;
    expectLabels (content, &zvui::Content::paintLoudnessPanel, "loudness panel at rest", {
        { "--.-", { 1238.0f, 116.0f, 166.0f, 36.0f }, Face::mono, 32.0f, 0xfff4f4f6, left },
        { "integrado --.-", { 1238.0f, 156.0f, 166.0f, 12.0f }, Face::mono, 10.0f, 0xff8e879f, left },
        { "--", { 1234.0f, 206.0f, 76.0f, 20.0f }, Face::mono, 15.0f, 0xfff4f4f6, left },
        { "-0.00", { 1330.0f, 248.0f, 72.0f, 10.0f }, Face::mono, 10.0f, 0xfff4f4f6, right },
    });
}

// The analysis console: the console text set in mono 10.5 from (1236, 346) on a line
// width of 168, lit while listening and while problems are shown, at 100 and 150 %.
TEST_F (PainterProbe, ConsoleIsItsTextInItsColour)
{
    zvui::ProblemBand problem;
    problem.frequency = 2500.0f;
    problem.name = "Dureza 2.5k";
    problem.action = "-3 dB";
    problem.band = 2;

    // The states are run in this order on one content, ending with idle again, so a colour that
    // stuck from listening or from the problems would show in the last case.
    const struct { const char* what; bool listening; bool withProblems; juce::uint32 argb; } cases[] = {
        { "idle", false, false, 0xffb4aec6 },
        { "listening", true, false, 0xffe0b8f8 },
        { "problems found", false, true, 0xffe0b8f8 },
        { "listening again over problems", true, true, 0xffe0b8f8 },
        { "analysis cleared", false, false, 0xffb4aec6 },
    };

    for (const auto& c : cases)
    {
        content.listening = c.listening;
        // Cleared before the optional push, so a case holds one problem at most and none is
        // carried over from the case before it.
        content.problems.clear();
        if (c.withProblems)
            content.problems.push_back (problem);

        for (auto scale : { 1.0f, 1.5f })
        {
            const auto painted = drawAt (scale, [&] (juce::Graphics& g) { content.paintLoudnessPanel (g); });
            const auto expected = drawAt (scale, [&] (juce::Graphics& g)
            {
                g.setColour (juce::Colour (c.argb));
                g.setFont (content.assets->monoFont (10.5f));
                // The wording comes from the content itself, so this checks font, colour, place
                // and line breaks but not what the text says. 346 is the baseline of the first
                // line, not its top, which is why the compared area starts higher, at 320.
                g.drawMultiLineText (content.getListenConsoleText(), 1236, 346, 168, juce::Justification::left, 0.0f);
            });

            const auto console = juce::Rectangle<float> (1232.0f, 320.0f, 178.0f, 110.0f) * scale;
            EXPECT_GT (inkedIn (expected, console), 50) << c.what;
            EXPECT_EQ (pixelsDifferingIn (painted, expected, console), 0) << c.what << " at " << scale;
        }
    }
}

TEST_F (PainterProbe, BandStripTextsAreTheirLabels)
{
    set ("x1", 120.0f);
    set ("x3", 5200.0f);
    set ("b1_thr", -30.0f);
    set ("b1_ratio", 3.0f);
    set ("b1_range", 10.0f);
    set ("b1_atk", 10.0f);
    set ("b1_rel", 120.0f);
    set ("b1_gain", -3.0f);
    set ("b3_sc", 1.0f);
    // 3.26 must round to 3.3 and get a real minus sign (U+2212), while 0.04 rounds to zero and is
    // expected as "0.0 dB" with no sign.
    content.shownBandGainReduction[0] = 3.26f;
    content.shownBandGainReduction[1] = 0.04f;

    // The value text sits 28 units below the knob's centre in a box of 72 by 13, centred on the
    // knob. Knobs 0 to 5 are threshold, ratio, range, attack, release and gain, as the expected
    // texts show.
    const auto knobText = [] (int k) { const auto c = zvui::bandKnobCentre (0, k); return juce::Rectangle<float> (c.x - 36.0f, c.y + 28.0f, 72.0f, 13.0f); };

    // Literals such as "\xe2\x80\x93" "120 Hz" are split on purpose: a hex escape takes in all the
    // hex digits that follow, so written as one string the 1, 2 and 0 would become part of the
    // escape and not of the text.
    expectLabels (content, &zvui::Content::paintBandStrip, "band strip", {
        { "20\xe2\x80\x93" "120 Hz", { 135.5f, 498.0f, 100.0f, 18.0f }, Face::mono, 9.5f, 0xff9e98ae, right },
        { "5.2k\xe2\x80\x93" "20.0k Hz", { 818.0f, 498.0f, 100.0f, 18.0f }, Face::mono, 9.5f, 0xff9e98ae, right },
        { "-30.0 dB", knobText (0), Face::mono, 10.5f, 0xfff4f4f6, centred },
        { "3.0:1", knobText (1), Face::mono, 10.5f, 0xfff4f4f6, centred },
        { "10.0 dB", knobText (2), Face::mono, 10.5f, 0xfff4f4f6, centred },
        { "10 ms", knobText (3), Face::mono, 10.5f, 0xfff4f4f6, centred },
        { "120 ms", knobText (4), Face::mono, 10.5f, 0xfff4f4f6, centred },
        { "-3.0 dB", knobText (5), Face::mono, 10.5f, 0xfff4f4f6, centred },
        { "\xe2\x88\x92" "3.3 dB", { 181.5f, 765.0f, 54.0f, 16.0f }, Face::mono, 10.0f, 0xfff4f4f6, right },
        { "0.0 dB", { 409.0f, 765.0f, 54.0f, 16.0f }, Face::mono, 10.0f, 0xfff4f4f6, right },
        { "SC: conecta un sidechain", { 495.0f, 784.0f, 195.5f, 12.0f }, Face::medium, 8.0f, 0xffffc76a, centred, 0.1f },
    });
}

TEST_F (PainterProbe, OutputSectionTextsAreTheirLabels)
{
    // Round values for the knobs, with the limiter's 2.44 to check rounding to "-2.4 dB". TRUE
    // PEAK has to be on, otherwise the limiter line isn't painted at all.
    set ("in", 0.0f);
    set ("mix", 100.0f);
    set ("out", 2.5f);
    set ("ceiling", -1.0f);
    set ("zorvane", 50.0f);
    set ("tp", 1.0f);
    processor.meters.limiterGainReductionDb = 2.44f;

    expectLabels (content, &zvui::Content::paintOutputSection, "output section", {
        { "0.0 dB", { 962.0f, 585.0f, 100.0f, 13.0f }, Face::mono, 11.0f, 0xfff4f4f6, centred },
        { "100 %", { 962.0f, 695.0f, 100.0f, 13.0f }, Face::mono, 11.0f, 0xfff4f4f6, centred },
        { "2.5 dB", { 1288.0f, 585.0f, 100.0f, 13.0f }, Face::mono, 11.0f, 0xfff4f4f6, centred },
        { "-1.0 dB", { 1288.0f, 695.0f, 100.0f, 13.0f }, Face::mono, 11.0f, 0xfff4f4f6, centred },
        // Between the two amount buttons (1131..1159 and 1191..1219).
        { "50%", { 1149.0f, 692.0f, 52.0f, 24.0f }, Face::mono, 12.0f, 0xffe0b8f8, centred, 0.0f, { 1160.0f, 690.0f, 30.0f, 28.0f } },
        { "LIMITADOR -2.4 dB", { 1100.0f, 724.0f, 150.0f, 12.0f }, Face::mono, 9.0f, 0xffff2e7e, centred },
    });
}

// The toggles, mode buttons and selector options, each against its look drawn alone
// from its own numbers (fill, outline, glow, label font, kerning and colour for
// lit, hovered and plain), at 100 and 150 %.
TEST_F (PainterProbe, TogglesAndOptionsAreTheirLooks)
{
    set ("b1_solo", 1.0f);
    set ("b1_mute", 1.0f);
    set ("b1_sc", 0.0f);
    set ("b2_mode", 2.0f);
    set ("tp", 1.0f);
    set ("delta", 0.0f);
    set ("gainmatch", 0.0f);
    set ("dither", 1.0f);
    set ("character", 1.0f);
    set ("stereo", 0.0f);
    set ("os", 2.0f);

    using Look = std::function<void (juce::Graphics&)>;
    // The looks below hold a reference to this lambda, not a copy. They are used only within this
    // test, where it is still alive, and must not be stored anywhere that outlasts it.
    const auto medium9 = [this] { return content.assets->mediumFont (9.0f).withExtraKerningFactor (0.14f); };

    const auto bandToggle = [&] (int b, int j, bool on, bool hovered) -> Look
    {
        return [=, &medium9] (juce::Graphics& g)
        {
            const auto B = zvui::bandToggleBounds (b, j);
            // Toggle 1 is MUTE and lights up red; the other two turn light. The hovered flag has
            // no part in a lit look, neither in the fill nor in the label, so the case "lit MUTE
            // under the pointer" fails if the painter reacts to the pointer.
            g.setColour (juce::Colour (on ? (j == 1 ? 0xffff5a6e : 0xfff4f4f6) : 0xff121115));
            g.fillRoundedRectangle (B, 4.0f);
            if (! on)
            {
                g.setColour (juce::Colour (hovered ? 0xff726e77 : 0xff2c2833));
                // The outline is half a unit inside the 62.5 by 28 button, so it measures 61.5 by
                // 27 and starts at y 802.5. The row's position is written out as a number and so
                // checks the geometry's y as well.
                g.drawRoundedRectangle (B.getX() + 0.5f, 802.5f, 61.5f, 27.0f, 4.0f, 1.0f);
            }
            g.setColour (juce::Colour (on ? 0xff121115 : (hovered ? 0xff9e98ae : 0xd99e98ae)));
            g.setFont (medium9());
            g.drawText (j == 0 ? "SOLO" : (j == 1 ? "MUTE" : "SC"), B, juce::Justification::centred, false);
        };
    };

    const auto outputToggle = [&] (int i, bool on, bool hovered) -> Look
    {
        return [=, &medium9] (juce::Graphics& g)
        {
            const auto B = zvui::outputToggleBounds (i);
            if (on)
            {
                g.setColour (juce::Colour (0x59a028f8));
                // Three units more on each side turn the 107 by 32 button into 113 by 38, starting
                // at y 790 - 3 = 787. The glow is laid down first, so the solid fill covers its
                // middle.
                g.fillRoundedRectangle ({ B.getX() - 3.0f, 787.0f, 113.0f, 38.0f }, 7.0f);
                g.setColour (juce::Colour (0xffa028f8));
                g.fillRoundedRectangle (B, 5.0f);
            }
            else
            {
                g.setColour (juce::Colour (0xff121115));
                g.fillRoundedRectangle (B, 5.0f);
                g.setColour (juce::Colour (hovered ? 0xff726e77 : 0xff2c2833));
                g.drawRoundedRectangle (B.getX() + 0.5f, 790.5f, 106.0f, 31.0f, 5.0f, 1.0f);
            }
            static const char* const labels[] = { "TRUE PEAK", "DELTA", "GAIN MATCH", "DITHER" };
            g.setColour (juce::Colour (on ? 0xfff4f4f6 : (hovered ? 0xff9e98ae : 0xd99e98ae)));
            g.setFont (medium9());
            g.drawText (labels[i], B, juce::Justification::centred, false);
        };
    };

    // The reference calls the content's own drawPillButton. These cases therefore check that the
    // painter picks the right place, label, state and text height, not how a pill itself looks.
    const auto pill = [&] (juce::Rectangle<float> B, const char* label, bool on, bool hovered, float height) -> Look
    {
        return [=] (juce::Graphics& g) { content.drawPillButton (g, B, juce::String::fromUTF8 (label), on, hovered, height); };
    };

    const struct
    {
        const char* what;
        int hover;
        Painter painter;
        // The margins differ because neighbours are close. Output toggles are 6 units apart and a
        // lit one glows 3 units out, so lit ones are compared with 3 units around them and unlit
        // ones with 2, which stays out of a neighbour's glow.
        juce::Rectangle<float> compared;
        Look look;
    } cases[] = {
        { "lit SOLO", -1, &zvui::Content::paintBandStrip, zvui::bandToggleBounds (0, 0).expanded (1.0f), bandToggle (0, 0, true, false) },
        { "lit MUTE under the pointer", zvui::HitCode::bandToggle (0, 1), &zvui::Content::paintBandStrip,
          zvui::bandToggleBounds (0, 1).expanded (1.0f), bandToggle (0, 1, true, true) },
        { "plain SC", -1, &zvui::Content::paintBandStrip, zvui::bandToggleBounds (0, 2).expanded (1.0f), bandToggle (0, 2, false, false) },
        { "hovered SC", zvui::HitCode::bandToggle (0, 2), &zvui::Content::paintBandStrip,
          zvui::bandToggleBounds (0, 2).expanded (1.0f), bandToggle (0, 2, false, true) },
        { "plain MUTE of band 4", -1, &zvui::Content::paintBandStrip, zvui::bandToggleBounds (3, 1).expanded (1.0f), bandToggle (3, 1, false, false) },

        { "plain COMP", -1, &zvui::Content::paintBandStrip, zvui::bandModeButtonBounds (1, 0), pill (zvui::bandModeButtonBounds (1, 0), "COMP", false, false, 8.5f) },
        { "hovered EXPAND", zvui::HitCode::bandMode (1, 1), &zvui::Content::paintBandStrip, zvui::bandModeButtonBounds (1, 1),
          pill (zvui::bandModeButtonBounds (1, 1), "EXPAND", false, true, 8.5f) },
        { "lit EQ DIN", -1, &zvui::Content::paintBandStrip, zvui::bandModeButtonBounds (1, 2), pill (zvui::bandModeButtonBounds (1, 2), "EQ DIN", true, false, 8.5f) },
        { "lit EQ DIN under the pointer", zvui::HitCode::bandMode (1, 2), &zvui::Content::paintBandStrip, zvui::bandModeButtonBounds (1, 2),
          pill (zvui::bandModeButtonBounds (1, 2), "EQ DIN", true, true, 8.5f) },

        { "lit TRUE PEAK under the pointer", zvui::HitCode::outputToggle (0), &zvui::Content::paintOutputSection,
          zvui::outputToggleBounds (0).expanded (3.0f), outputToggle (0, true, true) },
        { "hovered DELTA", zvui::HitCode::outputToggle (1), &zvui::Content::paintOutputSection,
          zvui::outputToggleBounds (1).expanded (2.0f), outputToggle (1, false, true) },
        { "plain GAIN MATCH", -1, &zvui::Content::paintOutputSection, zvui::outputToggleBounds (2).expanded (2.0f), outputToggle (2, false, false) },
        { "lit DITHER", -1, &zvui::Content::paintOutputSection, zvui::outputToggleBounds (3).expanded (3.0f), outputToggle (3, true, false) },

        { "plain LIMPIO", -1, &zvui::Content::paintOutputSection, zvui::outputSelectorOptionBounds (0, 0),
          pill (zvui::outputSelectorOptionBounds (0, 0), "LIMPIO", false, false, 7.5f) },
        { "lit ANAL\xc3\x93G", -1, &zvui::Content::paintOutputSection, zvui::outputSelectorOptionBounds (0, 1),
          pill (zvui::outputSelectorOptionBounds (0, 1), "ANAL\xc3\x93G", true, false, 7.5f) },
        { "hovered AGRESIVO", zvui::HitCode::selector (0, 2), &zvui::Content::paintOutputSection, zvui::outputSelectorOptionBounds (0, 2),
          pill (zvui::outputSelectorOptionBounds (0, 2), "AGRESIVO", false, true, 7.5f) },
        { "lit L/R", -1, &zvui::Content::paintOutputSection, zvui::outputSelectorOptionBounds (1, 0),
          pill (zvui::outputSelectorOptionBounds (1, 0), "L/R", true, false, 7.5f) },
        { "plain SIDE", -1, &zvui::Content::paintOutputSection, zvui::outputSelectorOptionBounds (1, 2),
          pill (zvui::outputSelectorOptionBounds (1, 2), "SIDE", false, false, 7.5f) },
        { "plain 1X", -1, &zvui::Content::paintOutputSection, zvui::outputSelectorOptionBounds (2, 0),
          pill (zvui::outputSelectorOptionBounds (2, 0), "1X", false, false, 7.5f) },
        { "lit 4X under the pointer", zvui::HitCode::selector (2, 2), &zvui::Content::paintOutputSection, zvui::outputSelectorOptionBounds (2, 2),
          pill (zvui::outputSelectorOptionBounds (2, 2), "4X", true, true, 7.5f) },
    };

    for (const auto& c : cases)
    {
        // Only the pointer changes from case to case; -1 means it is over nothing. The parameters
        // set at the top hold for all the cases.
        content.hoverCode = c.hover;

        expectPaintedAsLook (content, c.painter, c.look, c.compared, c.what);
    }
}

// Knob arcs and pointers against the look drawn alone from its own numbers: band
// knobs (radius 22, 2.2 thick, glow 0x40 and 2.5 wider, pointer 0.25..0.8 of 18, 2
// thick), small knobs (radius 30, pointer of 23, 2.2 thick) and the amount knob
// (radius 73, gradient glow 9 at 0.25 and line 4, dark pointer 0.35..0.85 of 62, 6
// thick), at 100 and 150 %.
TEST_F (PainterProbe, KnobArcsAndPointersAreTheirLooks)
{
    // A sweep of 270 degrees (4.712389 radians) starting at -135 degrees, with 0 pointing up and
    // positive angles clockwise. So 0 gives -2.356, 0.5 gives 0 and 1 gives 2.356; values outside
    // 0..1 are held at the ends.
    const auto angle = [] (float v) { return juce::jlimit (0.0f, 1.0f, v) * 4.712389f - 2.3561945f; };
    // Butt ends stop the stroke exactly at the arc's end angle. Rounded or square ends would reach
    // past it and light pixels beyond the value.
    const auto strokeType = [] (float t) { return juce::PathStrokeType (t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt); };

    const auto arcLook = [=] (juce::Graphics& g, juce::Point<float> c, float r, float v, juce::Colour colour, bool bipolar, float t)
    {
        const auto a = angle (v);
        // A plain arc starts at the left end. A bipolar one lies between the top and the value on
        // either side: 0.75 gives 0 to 1.178 and 0.25 gives -1.178 to 0, always in rising order so
        // that the path runs clockwise.
        const auto from = bipolar ? juce::jmin (a, 0.0f) : -2.3561945f, to = bipolar ? juce::jmax (a, 0.0f) : a;
        if (to <= from)
            return;
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, r, r, 0.0f, from, to, true);
        // The cast picks the overload that takes alpha as 0 to 255 and not the one that takes a
        // fraction. The alpha replaces the colour's own, and the glow is stroked before the line
        // so that the line stays at full strength on top.
        g.setColour (colour.withAlpha ((juce::uint8) 0x40));
        g.strokePath (arc, strokeType (t + 2.5f));
        g.setColour (colour);
        g.strokePath (arc, strokeType (t));
    };

    const auto pointerLook = [=] (juce::Graphics& g, juce::Point<float> c, float v, float reach, float from, float to, float t, juce::Colour colour)
    {
        const auto a = angle (v);
        // A vector from the centre towards the value, as long as the reach. The pointer is drawn
        // between two fractions of it: for a band knob from 0.25 x 18 = 4.5 to 0.8 x 18 = 14.4
        // units from the centre.
        const juce::Point<float> d (std::sin (a) * reach, -std::cos (a) * reach);
        g.setColour (colour);
        g.drawLine ({ c + d * from, c + d * to }, t);
    };

    const auto bandKnob = [=] (int b, int k, float v, bool highlighted)
    {
        return [=] (juce::Graphics& g)
        {
            const auto c = zvui::bandKnobCentre (b, k);
            const auto colour = highlighted ? zvui::Palette::bandColours[b].brighter (0.3f) : zvui::Palette::bandColours[b];
            // Knob 5, the gain, is the one band knob whose arc starts from the top. The case at 0
            // dB gives it 0.5 and so expects the pointer with no arc at all.
            arcLook (g, c, 22.0f, v, colour, k == 5, 2.2f);
            pointerLook (g, c, v, 18.0f, 0.25f, 0.8f, 2.0f, juce::Colour (0xfff4f4f6));
        };
    };

    const auto smallKnob = [=] (juce::Point<float> c, float v, bool bipolar, bool bright)
    {
        return [=] (juce::Graphics& g)
        {
            arcLook (g, c, 30.0f, v, juce::Colour (bright ? 0xfff4f4f6 : 0xffe0b8f8), bipolar, 2.2f);
            pointerLook (g, c, v, 23.0f, 0.25f, 0.8f, 2.2f, juce::Colour (0xfff4f4f6));
        };
    };

    const auto amountKnob = [=] (float v)
    {
        return [=] (juce::Graphics& g)
        {
            const juce::Point<float> c (1175.0f, 584.0f);
            const auto a = v * 4.712389f - 2.3561945f;
            // At amount 0 the arc has no length, so neither the glow nor the line is drawn and
            // just the dark pointer remains.
            if (a > -2.3561945f)
            {
                juce::Path arc, glow;
                arc.addCentredArc (c.x, c.y, 73.0f, 73.0f, 0.0f, -2.3561945f, a, true);
                // The gradient runs diagonally from 60 units left of and below the knob's centre
                // (1175, 584) to 60 units right of and above it. Its third colour sits at 0.55,
                // slightly past the middle.
                juce::ColourGradient gradient (juce::Colour (0xff4b3bff), 1115.0f, 644.0f, juce::Colour (0xffff2e7e), 1235.0f, 524.0f, false);
                gradient.addColour (0.55, juce::Colour (0xffa028f8));
                strokeType (9.0f).createStrokedPath (glow, arc);
                g.setGradientFill (gradient);
                // The opacity belongs to the current fill, so it has to be set after the gradient.
                // Setting the gradient afterwards would replace the fill and lose the 0.25.
                g.setOpacity (0.25f);
                g.fillPath (glow);
                g.setOpacity (1.0f);
                g.setGradientFill (gradient);
                g.strokePath (arc, strokeType (4.0f));
            }
            pointerLook (g, c, v, 62.0f, 0.35f, 0.85f, 6.0f, juce::Colour (0xff121115));
        };
    };

    // The half sizes passed in just enclose the arc with its glow: 22 + 4.7 / 2 = 24.35 for 25, 30
    // + 2.35 = 32.35 for 33 and 73 + 9 / 2 = 77.5 for 78.
    const auto around = [] (juce::Point<float> c, float r) { return juce::Rectangle<float> (c.x - r, c.y - r, 2.0f * r, 2.0f * r); };

    // The value given to the look is the knob's position for the plain value in the same row,
    // worked out by hand: +6 dB on a scale of -12 to 12 is 0.75, and so is +12 dB on -24 to 24.
    // The rows thus check the mapping along with the drawing.
    const struct
    {
        const char* what;
        const char* id;
        float plain;
        int hover, drag;
        Painter painter;
        juce::Rectangle<float> compared;
        std::function<void (juce::Graphics&)> look;
    } cases[] = {
        { "band gain at -12 dB", "b1_gain", -12.0f, -1, -1, &zvui::Content::paintBandStrip, around (zvui::bandKnobCentre (0, 5), 25.0f), bandKnob (0, 5, 0.0f, false) },
        { "band gain at 0 dB: no arc", "b1_gain", 0.0f, -1, -1, &zvui::Content::paintBandStrip, around (zvui::bandKnobCentre (0, 5), 25.0f), bandKnob (0, 5, 0.5f, false) },
        { "band gain at +6 dB hovered", "b1_gain", 6.0f, zvui::HitCode::bandKnob (0, 5), -1, &zvui::Content::paintBandStrip,
          around (zvui::bandKnobCentre (0, 5), 25.0f), bandKnob (0, 5, 0.75f, true) },
        { "band threshold at the bottom", "b2_thr", -60.0f, -1, -1, &zvui::Content::paintBandStrip, around (zvui::bandKnobCentre (1, 0), 25.0f), bandKnob (1, 0, 0.0f, false) },
        { "band range full, dragged", "b4_range", 24.0f, zvui::HitCode::Bypass, zvui::HitCode::bandKnob (3, 2), &zvui::Content::paintBandStrip,
          around (zvui::bandKnobCentre (3, 2), 25.0f), bandKnob (3, 2, 1.0f, true) },
        { "input +12 dB", "in", 12.0f, -1, -1, &zvui::Content::paintOutputSection, around ({ 1012.0f, 550.0f }, 33.0f), smallKnob ({ 1012.0f, 550.0f }, 0.75f, true, false) },
        { "output -24 dB hovered", "out", -24.0f, zvui::HitCode::OutputKnob, -1, &zvui::Content::paintOutputSection,
          around ({ 1338.0f, 550.0f }, 33.0f), smallKnob ({ 1338.0f, 550.0f }, 0.0f, true, true) },
        { "mix 50 % dragged", "mix", 50.0f, -1, zvui::HitCode::MixKnob, &zvui::Content::paintOutputSection,
          around ({ 1012.0f, 660.0f }, 33.0f), smallKnob ({ 1012.0f, 660.0f }, 0.5f, false, true) },
        { "ceiling at the bottom", "ceiling", -12.0f, -1, -1, &zvui::Content::paintOutputSection, around ({ 1338.0f, 660.0f }, 33.0f), smallKnob ({ 1338.0f, 660.0f }, 0.0f, false, false) },
        { "amount 0", "zorvane", 0.0f, -1, -1, &zvui::Content::paintOutputSection, around ({ 1175.0f, 584.0f }, 78.0f), amountKnob (0.0f) },
        { "amount 50 hovered", "zorvane", 50.0f, zvui::HitCode::AmountKnob, zvui::HitCode::AmountKnob, &zvui::Content::paintOutputSection,
          around ({ 1175.0f, 584.0f }, 78.0f), amountKnob (0.5f) },
        { "amount 100", "zorvane", 100.0f, -1, -1, &zvui::Content::paintOutputSection, around ({ 1175.0f, 584.0f }, 78.0f), amountKnob (1.0f) },
    };

    for (const auto& c : cases)
    {
        // Parameters aren't put back between cases. That does no harm because a case compares only
        // the area of the knob it has just set, while hover and drag are overwritten in every
        // round.
        set (c.id, c.plain);
        content.hoverCode = c.hover;
        content.dragCode = c.drag;

        expectPaintedAsLook (content, c.painter, c.look, c.compared, c.what);
    }
}

//==============================================================================
TEST_F (PainterProbe, ValueBubbleFollowsTheDragThenTheHoverAndSkipsOtherCodes)
{
    const auto bubble = [this] { return render ({ &zvui::Content::paintValueBubble }); };
    const auto bubbleFill = background.overlaidWith (juce::Colour (0xf2070608));

    // Hovering the mix knob: the box is centred 30 above the knob's top (y 660 - 31 - 30 = 599).
    content.hoverCode = zvui::HitCode::MixKnob;
    auto image = bubble();
    // The box is 22 high, so around y 599 it covers 588 to 610. The next check probes its fill at
    // y 590, above the text, and the one after it makes sure nothing bright was painted higher up.
    EXPECT_GT (lit (image, { 900.0f, 588.0f, 224.0f, 22.0f }), 20);
    EXPECT_TRUE (near (at (image, 1012.0f, 590.0f), bubbleFill, 2));
    EXPECT_EQ (lit (image, { 0.0f, 0.0f, 1440.0f, 560.0f }), 0);

    // A drag wins over the hover: the bubble is at the dragged band threshold knob.
    content.dragCode = zvui::HitCode::bandKnob (0, 0);
    image = bubble();
    const auto knob = zvui::bandKnobCentre (0, 0);
    // The knob's top counts as 23 above its centre; 30 more is the middle of the box and another
    // 11 its upper edge, hence 41. The hover on the mix knob is still set, so the next check
    // proves that its bubble is gone.
    EXPECT_GT (lit (image, { 0.0f, knob.y - 23.0f - 41.0f, 300.0f, 22.0f }), 20);
    EXPECT_EQ (lit (image, { 900.0f, 588.0f, 224.0f, 22.0f }), 0);

    // A gain handle dragged with the pointer above the window: the box is held at the top,
    // and at the right edge it ends at 1440.
    content.dragCode = zvui::HitCode::bandGainHandle (3);
    // Outside the window at both the top and the right. The box must be moved back inside, so it
    // is looked for in rows 0 to 22 and in the last column, 1439.
    content.lastMousePosition = { 1500.0f, -50.0f };
    image = bubble();
    EXPECT_GT (lit (image, { 1300.0f, 0.0f, 140.0f, 22.0f }), 20);
    EXPECT_NE (at (image, 1439.0f, 11.0f).getARGB(), background.getARGB());

    // Band areas, buttons and empty space show nothing.
    content.dragCode = -1;
    // The drag is cleared first because it would win over the hover. What is left are codes with
    // no value to show, and -1 for no target at all.
    for (int code : { zvui::HitCode::bandArea (1), zvui::HitCode::Bypass, zvui::HitCode::bandToggle (0, 0), -1 })
    {
        content.hoverCode = code;
        EXPECT_EQ (lit (bubble(), { 0.0f, 0.0f, 1440.0f, 900.0f }), 0) << code;
    }
}

TEST_F (PainterProbe, HelpLineChangesEverySixSeconds)
{
    const juce::Rectangle<float> line (440.0f, 868.0f, 760.0f, 16.0f);
    const auto snapshot = [&] (double seconds)
    {
        content.elapsedSeconds = seconds;
        // The clipped image still refers to the pixels of the whole render; the copy makes it a
        // separate small image of the line, which can be kept and compared after later renders.
        return render ({ &zvui::Content::paintHelp }).getClippedImage (line.toNearestInt()).createCopy();
    };

    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // 5.9 is still within the first 6 seconds and 6.0 is not, which fixes the moment of the
    // change. At 18.0 the first text is back, so the cycle is three texts long.
    const auto first = snapshot (0.0);
    EXPECT_TRUE (same (first, snapshot (5.9)));
    EXPECT_FALSE (same (first, snapshot (6.0)));
    EXPECT_FALSE (same (snapshot (6.0), snapshot (12.0)));
    EXPECT_TRUE (same (first, snapshot (18.0)));

    // The version text at the bottom right.
    EXPECT_GT (lit (render ({ &zvui::Content::paintHelp }), { 1350.0f, 868.0f, 72.0f, 16.0f }), 10);
}

//==============================================================================
namespace
{
    // A few seconds of music-like audio through the processor, with the editor
    // ticking at 30 Hz as its window timer would: chords, a kick, hats.
    void playMusic (ZorvaneProcessor& processor, zvui::Content& content, double seconds)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;
        // Rate and block size have to be announced before the first block. The loop then delivers
        // blocks of this one size, rounding the length up to whole blocks: one second is 93.75
        // blocks and becomes 94.
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // The fixed seed makes the noise the same in every run, so the audio going into the
        // processor doesn't vary from one run to the next.
        juce::Random random (0x3a5e);
        const double twoPi = juce::MathConstants<double>::twoPi;
        const double chord[] = { 110.0, 220.0, 277.18, 329.63, 440.0, 659.25 };
        double nextTick = 0.0;

        for (int start = 0; start < (int) (seconds * rate); start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = (start + i) / rate;
                // The time since the last beat, which comes every half second. The kick starts
                // again from zero phase and full level at each one.
                const auto beat = std::fmod (t, 0.5);
                double s = 0.0;

                for (auto f : chord)
                    s += 0.07 * std::sin (twoPi * f * t) * (1.0 + 0.3 * std::sin (twoPi * 0.5 * t));

                // The level decays with exp (-10 x beat), while the frequency term falls from 130
                // towards 50, which gives the drop in pitch of a kick drum.
                s += 0.8 * std::exp (-beat * 10.0) * std::sin (twoPi * (50.0 + 80.0 * std::exp (-beat * 30.0)) * beat);

                const auto eighth = std::fmod (t, 0.25);
                // Noise between -1 and 1 that starts afresh every quarter second and dies out much
                // faster than the kick, at a rate of 60 against 10.
                s += 0.15 * std::exp (-eighth * 60.0) * (2.0 * random.nextDouble() - 1.0);

                buffer.setSample (0, i, (float) s);
                // The right channel is slightly quieter and has a 1500 Hz tone of its own, so the
                // two channels differ and the stereo meters get more than plain mono.
                buffer.setSample (1, i, (float) (s * 0.9 + 0.05 * std::sin (twoPi * 1500.0 * t)));
            }

            processor.processBlock (buffer, midi);

            const auto now = (start + blockSize) / rate;
            // A block lasts 10.7 ms and a tick 33.3 ms, so roughly every third block brings a
            // tick. Ticks follow the audio's time and not the clock, which lets the music run as
            // fast as the processor can while the display sees the same sequence.
            while (nextTick <= now)
            {
                content.tick (1.0 / 30.0);
                nextTick += 1.0 / 30.0;
            }
        }
    }

    juce::Image renderWindow (zvui::Content& content, float scale, juce::Image::PixelFormat format = juce::Image::RGB)
    {
        juce::Image image (format, juce::roundToInt (1440.0f * scale), juce::roundToInt (900.0f * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        content.paint (g);
        return image;
    }
}

// ZORVANE_LOOK_PNG_DIR=folder writes the whole window at 60, 100 and 150 % with
// music playing, for a look by eye.
TEST_F (PainterProbe, WholeWindowWithMusicForALookByEye)
{
    // Without the folder the test reports itself as skipped. It has nothing to compare, so its
    // images are of use only to someone who asks for them.
    const auto* folder = std::getenv ("ZORVANE_LOOK_PNG_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "set ZORVANE_LOOK_PNG_DIR to write the PNGs";

    set ("tp", 1.0f);
    set ("gainmatch", 1.0f);
    set ("b3_sc", 1.0f);
    playMusic (processor, content, 4.0);
    // Set after the music so that the pointer state belongs to the final images, with a knob
    // highlighted and its value bubble open.
    content.hoverCode = zvui::HitCode::bandKnob (1, 0);

    for (auto scale : { 0.6f, 1.0f, 1.5f })
    {
        const auto file = juce::File (folder).getChildFile ("window-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");
        // The stream would otherwise continue at the end of a file from an earlier run. Here the
        // old file is removed, where the fixture's render rewinds and truncates. If the file can't
        // be opened, the assertion below ends the test.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat().writeImageToStream (renderWindow (content, scale), out);
    }
}

TEST_F (PainterProbe, AllBandsMutedLayTheCurveOnTheFloorOfItsRange)
{
    for (int b = 0; b < 4; ++b)
        set (bandParamID (b, "mute"), 1.0f);

    const auto image = renderSpectrum();
    // The plot ends at -24 dB, so a curve with all bands silent has to be held at that line
    // instead of running out of the display.
    const auto y = zvui::gainToY (-24.0f);   // 242 + 24 x 5.2777777 = 368.7

    // Away from the handles and plates: the curve's core is at the floor line, not at 0 dB.
    EXPECT_GT (count (image, { 450.0f, y - 1.5f, 80.0f, 3.0f }, zvui::Palette::textPrimary, 20), 20);
    // Rows 240 to 243 surround the 0 dB line at 242, where FlatResponseAndHandleLooks finds the
    // curve for neutral bands. No pixel may have the curve's colour there now.
    EXPECT_EQ (count (image, { 450.0f, 240.0f, 80.0f, 4.0f }, zvui::Palette::textPrimary, 20), 0);
}

TEST_F (PainterProbe, ProblemMarkersGiveWayToTheListenProgress)
{
    zvui::ProblemBand problem;
    problem.frequency = 2500.0f;
    problem.name = "Dureza 2.5k";
    problem.action = "-3 dB";
    problem.band = 2;
    content.problems = { problem };

    // Not listening: the marker box at freqToX (2500) - 60, top 162, with its pink square.
    auto image = renderSpectrum();
    // The box is placed by its left edge, 60 units left of the problem's frequency. The probe 11
    // units in from the left and the top lands in the small square, which spans about 9 to 14
    // units from the left.
    const auto left = zvui::freqToX (2500.0f) - 60.0f;
    EXPECT_EQ (at (image, left + 11.0f, 162.0f + 11.0f).getARGB(), 0xffff2e7eu);

    // Listening for 4 counted seconds: no marker, a bright progress line at x 674.
    content.listening = true;
    // The list of problems is left in place, so the marker must vanish because of the listening
    // flag alone. x 674 is 134 + 1080 / 2: four seconds bring the line to the middle of the
    // display.
    content.listenSeconds = 4.0;
    image = renderSpectrum();
    EXPECT_NE (at (image, left + 11.0f, 162.0f + 11.0f).getARGB(), 0xffff2e7eu);
    EXPECT_TRUE (near (at (image, 674.0f, 300.0f), zvui::Palette::textPrimary, 100)) << hex (at (image, 674.0f, 300.0f));
    EXPECT_FALSE (near (at (image, 676.0f, 300.0f), zvui::Palette::textPrimary, 100));
}

//==============================================================================
namespace
{
    // Pixels of two images of one size whose channels differ by more than the tolerance.
    int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
    {
        // Counts pixels, not levels: one is taken as different when its worst channel is off by
        // more than the tolerance. The loops use the first image's size for both, so the sizes
        // must agree.
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto d = std::max ({ std::abs ((int) p.getRed() - (int) q.getRed()),
                                      std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                      std::abs ((int) p.getBlue() - (int) q.getBlue()) });
                differing += d > tolerance ? 1 : 0;
            }
        return differing;
    }

    // Switches the kept section pixels off for the length of a scope. The switch is global, so it
    // has to be turned on again before the next paint. The destructor always sets it to on, not to
    // an earlier state, so two of these must not be nested.
    struct LayersOff
    {
        LayersOff()  { zvui::setSectionLayersEnabled (false); }
        ~LayersOff() { zvui::setSectionLayersEnabled (true); }
    };
}

TEST_F (PainterProbe, KeptSectionPixelsEqualADirectPaintAndFollowEveryChange)
{
    // Gives the meters, spectra and gain-reduction displays something to show, so the comparison
    // covers a window in use and not an empty one.
    playMusic (processor, content, 1.0);

    for (auto scale : { 0.6f, 0.85f, 1.0f, 1.5f })
    {
        const auto check = [&] (const char* what)
        {
            // Painted with the layers on, so sections that appear unchanged come from their kept
            // pixels. If a change isn't noticed as one, this image is stale and the direct paint
            // below shows the difference.
            const auto kept = renderWindow (content, scale);   // through the kept pixels
            juce::Image direct;
            {
                // The braces around this limit its life to the one direct render. The following
                // check needs the layers on again to test what they have kept.
                LayersOff off;
                direct = renderWindow (content, scale);
            }
            // Drawn at another origin, curves are flattened with other rounding, which moves
            // a few edge pixels by a few levels; a stale part differs in many more.
            const auto differing = differingPixels (kept, direct, 6);
            EXPECT_LE (differing, 8) << what << " at " << scale;
        };

        // Fills the kept pixels at the new scale. Without it the check right after would compare
        // two fresh paints and say nothing about reuse.
        renderWindow (content, scale);   // the first paint keeps the pixels
        check ("unchanged");

        // From here on the steps build on each other, with a check after each one so that a
        // failure names the change that wasn't followed. Parameters also carry over to the next
        // scale, while the sidechain and listening flags are flipped and so change at every scale.
        set ("b2_ratio", 8.0f);
        check ("band knob moved");
        set ("b4_mute", 1.0f);
        check ("band toggle on");
        set ("character", 2.0f);
        check ("selector moved");
        content.hoverCode = zvui::HitCode::outputToggle (1);
        check ("output toggle hovered");
        content.dragCode = zvui::HitCode::bandKnob (3, 5);
        check ("band knob dragged");
        content.selectBand (0);
        check ("band selected");
        set ("x2", 1500.0f);
        check ("crossover moved");
        set ("b1_mode", 1.0f);
        check ("band mode chosen");
        content.hoverCode = zvui::HitCode::bandMode (2, 0);
        check ("band mode hovered");
        set ("b3_sc", 1.0f);
        check ("band listens to the sidechain");
        // The amount takes one value for the two small scales and another for the two large ones.
        // It therefore moves again when the loop reaches 1.0; the bypass step below does the same.
        set ("zorvane", scale > 0.9f ? 80.0f : 20.0f);
        check ("amount moved");
        set ("ceiling", -6.0f);
        check ("small knob moved");
        set ("dither", 1.0f);
        check ("output toggle on");
        set ("os", 2.0f);
        check ("oversampling chosen");
        content.hoverCode = zvui::HitCode::AmountDown;
        check ("amount button hovered");
        content.dragCode = zvui::HitCode::InputKnob;
        check ("small knob dragged");
        processor.sidechainActive = ! processor.sidechainActive.load();
        check ("sidechain arrived or left");
        set ("source", 3.0f);
        check ("source chosen");
        content.hoverCode = zvui::HitCode::source (1);   // an unlit one: only its label brightens
        check ("source hovered");
        processor.presetManager->currentName = "Otro nombre";
        check ("preset renamed");
        processor.presetManager->currentName = "Voz BB";
        check ("preset renamed again");
        // The hash multiplies by 101 and adds the next character. "BB" gives 66 x 101 + 66 = 6732
        // and "A" with U+00A7 gives 65 x 101 + 167 = 6732, after the same beginning. A layer that
        // compared hashes instead of the names themselves would keep showing the old one.
        processor.presetManager->currentName = juce::String::fromUTF8 ("Voz A\xc2\xa7");   // the same 64-bit string hash as "Voz BB"
        check ("preset renamed to a name of the same hash");
        content.listening = ! content.listening;
        check ("listen started or stopped");
        content.elapsedSeconds += 0.3;
        check ("listen dot pulsed");
        content.elapsedSeconds += 6.0;
        check ("help line turned");
        set ("bypass", scale > 0.9f ? 1.0f : 0.0f);
        check ("bypass switched");
        // Hover and drag are cleared so that the next scale starts with no highlighted element;
        // nothing else is put back.
        content.hoverCode = -1;
        content.dragCode = -1;
    }
}

// The spectrum display's moving parts, painted off screen over the grid's pixels (its
// input area taking most of its pixels from a filled copy of the grid) give the pixels
// of painting them straight into the window, into RGB and into ARGB (the X11 window's
// own format).
TEST_F (PainterProbe, SpectrumDisplayPaintedOffScreenEqualsADirectPaint)
{
    playMusic (processor, content, 1.0);
    ASSERT_FALSE (content.inputSpectrum.empty());

    for (auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (auto scale : { 0.6f, 0.85f, 1.0f, 1.5f })
        {
            const auto kept = renderWindow (content, scale, format);
            juce::Image direct;
            {
                LayersOff off;
                direct = renderWindow (content, scale, format);
            }

            const auto display = (zvui::spectrumDisplayBounds() * scale).getSmallestIntegerContainer();
            const auto keptDisplay = kept.getClippedImage (display), directDisplay = direct.getClippedImage (display);

            // At a whole scale the frame's origin moves nothing by a fraction, so every
            // pixel is the same; at others curves are flattened with other rounding.
            if (scale == 1.0f)
                EXPECT_EQ (differingPixels (keptDisplay, directDisplay, 0), 0) << "format " << (int) format;
            else
                EXPECT_LE (differingPixels (keptDisplay, directDisplay, 6), 8) << "format " << (int) format << " at " << scale;
        }
}

// A path filled with the clip held to its own neighbourhood gives the pixels of a plain
// fill: shapes well inside the display, shapes that run off its right edge (where the
// renderer pulls crossings just inside the clip's bounds), at whole and fractional
// scales, with the display's clip and with a clip of two pieces.
TEST (PathFill, InItsBoundsEqualsAPlainFillPixelForPixel)
{
    const auto display = zvui::spectrumDisplayBounds();

    juce::Path jagged;
    for (int i = 0; i <= 300; ++i)
    {
        const juce::Point<float> p (display.getX() + 3.7f * (float) i, 250.0f + 60.0f * std::sin ((float) i * 1.7f) * (i % 5 == 0 ? 1.0f : 0.3f));
        if (i == 0) jagged.startNewSubPath (p); else jagged.lineTo (p);
    }

    juce::Path dashed, line;
    line.startNewSubPath (700.3f, 181.6f);
    line.lineTo (996.8f, 181.6f);
    const float dashes[] = { 4.0f, 4.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, line, dashes, 2);

    juce::Path ellipse;
    ellipse.addEllipse (display.getRight() - 7.3f, 200.4f, 20.0f, 20.0f);

    struct Shape
    {
        const char* what;
        juce::Path path;
    };

    const Shape shapes[] = {
        { "a jagged line's mitred stroke, off the right edge", [&]
          {
              juce::Path outline;
              juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (outline, jagged);
              return outline;
          }() },
        { "a dashed line", dashed },
        { "a disc across the right edge", ellipse },
    };

    const juce::RectangleList<int> twoPieces = [&]
    {
        juce::RectangleList<int> list (display.toNearestInt());
        list.subtract ({ 500, 80, 40, 400 });
        return list;
    }();

    for (auto scale : { 0.6f, 0.85f, 1.0f, 1.5f })
        for (const auto& shape : shapes)
            for (bool pieces : { false, true })
            {
                const auto paint = [&] (bool inItsBounds)
                {
                    juce::Image image (juce::Image::RGB, juce::roundToInt (1440.0f * scale), juce::roundToInt (900.0f * scale), true);
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    if (pieces)
                        g.reduceClipRegion (twoPieces);
                    g.reduceClipRegion (display.toNearestInt());
                    g.setColour (juce::Colour (0xb2f0f0f4));
                    if (inItsBounds)
                        zvui::fillPathInItsBounds (g, shape.path);
                    else
                        g.fillPath (shape.path);
                    return image;
                };

                EXPECT_EQ (differingPixels (paint (true), paint (false), 0), 0)
                    << shape.what << (pieces ? ", clip of two pieces" : "") << " at " << scale;
            }
}

// The input spectrum's area is the shape through the display points, filled with the
// two gradients and edged, and nothing less at its edge pixels: at the apex of a peak
// and along the display's left edge, on whole and on fractional pixel scales.
TEST_F (PainterProbe, InputSpectrumAreaMatchesAFillOfItsShape)
{
    for (int b = 0; b < 4; ++b)
        set (bandParamID (b, "mode"), 2.0f);   // no threshold lines over the area

    std::vector<float> spectrum (541);
    for (size_t i = 0; i < spectrum.size(); ++i)
    {
        const auto x = 134.0f + 2.0f * (float) i;
        // The points lie at even x, so the apex at 641 falls between 640 and 642. Both get 40.37 -
        // 0.9 = 39.47, that is -20.53 dB, and the top is a short flat piece at a height that isn't
        // a whole pixel. The slopes reach the -60 dB base about 45 units to either side.
        spectrum[i] = -60.0f + juce::jmax (0.0f, 40.37f - std::abs (x - 641.0f) * 0.9f);   // apex at a fraction of a pixel
    }

    const auto paintArea = [&] (juce::Graphics& g)
    {
        // Two paths from the same points: the area is closed along the floor at y 374, while the
        // edge stays open so that its stroke doesn't run down the sides or along the bottom.
        juce::Path area, edge;
        area.startNewSubPath (134.0f, 374.0f);
        for (size_t i = 0; i < spectrum.size(); ++i)
        {
            const juce::Point<float> p (134.0f + juce::jmin (2.0f * (float) i, 1080.0f), zvui::levelToY (spectrum[i]));
            area.lineTo (p);
            if (i == 0) edge.startNewSubPath (p); else edge.lineTo (p);
        }
        area.lineTo (1214.0f, 374.0f);
        area.closeSubPath();

        juce::Graphics::ScopedSaveState saved (g);
        // The display's rectangle. It cuts the edge stroke at the left border, which is part of
        // what the second compared area looks at. The saved state above ends this clip with the
        // lambda.
        g.reduceClipRegion (juce::Rectangle<int> (134, 92, 1080, 300));
        juce::ColourGradient across (juce::Colour (0xff4b3bff), 134.0f, 0.0f, juce::Colour (0xffff2e7e), 1214.0f, 0.0f, false);
        across.addColour (0.45, juce::Colour (0xffa028f8));
        across.addColour (0.8, juce::Colour (0xffe0359a));
        g.setGradientFill (across);
        // Set after the gradient because it changes the current fill. It goes back to 1 below,
        // before the second gradient darkens the area from nothing at y 132 to 0x8c at the floor.
        g.setOpacity (0.92f);
        g.fillPath (area);
        g.setOpacity (1.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), 0.0f, 132.0f, juce::Colour (0x8c000000), 0.0f, 374.0f, false));
        g.fillPath (area);
        g.setColour (juce::Colour (0x59ffffff));
        g.strokePath (edge, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    };

    for (auto scale : { 1.0f, 1.25f, 0.85f })
    {
        const auto draw = [&] (bool withSpectrum)
        {
            juce::Image image (juce::Image::RGB, juce::roundToInt (1440.0f * scale), juce::roundToInt (900.0f * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            // With an empty spectrum the painter draws everything but the area, and the reference
            // area is then laid on top. It ends up above parts that the painter draws later, so
            // the two images agree only where nothing overlaps the area.
            content.inputSpectrum = withSpectrum ? spectrum : std::vector<float>();
            content.paintSpectrumDisplay (g);
            if (! withSpectrum)
                paintArea (g);
            return image;
        };

        const auto painted = draw (true), expected = draw (false);

        // The apex (clear of the curve, the handles and the tags) and the display's left edge.
        for (const auto area : { juce::Rectangle<float> (600.0f, 140.0f, 80.0f, 90.0f),
                                 juce::Rectangle<float> (130.0f, 260.0f, 10.0f, 100.0f) })
        {
            // The left strip starts at 130, four units before the display, so it also catches
            // paint that spills over the border. At 1.25 and 0.85 the edges fall within pixels,
            // where partial coverage has to agree exactly too.
            const auto r = (area * scale).getSmallestIntegerContainer();
            int differing = 0;
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    differing += painted.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

            EXPECT_EQ (differing, 0) << "scale " << scale << " area " << area.toString();
        }
    }
}

namespace
{
    // The brightest pixel of an area: where a glyph or stroke covers a whole pixel, its colour.
    juce::Colour brightest (const juce::Image& image, juce::Rectangle<float> area)
    {
        // Starts as transparent black, and only a brighter pixel replaces it. An all-black area
        // therefore returns this start value, which near takes as equal to black since it ignores
        // alpha; the cases that expect nothing to be shown depend on that.
        juce::Colour best;
        const auto r = area.getSmallestIntegerContainer().getIntersection (image.getBounds());
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getPerceivedBrightness() > best.getPerceivedBrightness())
                    best = c;
        return best;
    }

    // A top-bar strip (y 0..80) painted at a scale large enough that thin glyphs and strokes
    // cover whole pixels; probe areas are in design units.
    struct MagnifiedStrip
    {
        // At four device pixels per unit a line of 0.6 units is still 2.4 pixels wide, so one
        // pixel is likely to be covered fully and show the colour without antialiasing.
        static constexpr float scale = 4.0f;
        juce::Image image;

        // The number of rows is chosen to fit the section: 80 units for the top bar make an image
        // of 5760 by 320. Anything painted lower is cut off, so probes have to stay within the
        // rows that were asked for.
        MagnifiedStrip (zvui::Content& content, std::initializer_list<Painter> painters = { &zvui::Content::paintTopBar },
                        float rows = 80.0f)
            : image (juce::Image::RGB, (int) (1440.0f * scale), (int) (rows * scale), true)
        {
            juce::Graphics g (image);
            g.fillAll (background);
            g.addTransform (juce::AffineTransform::scale (scale));
            for (auto painter : painters)
                (content.*painter) (g);
        }

        juce::Colour brightestIn (juce::Rectangle<float> area) const { return brightest (image, area * scale); }
    };

    // An undo step with no effect, there to make undo available. perform has to return true, since
    // the undo manager keeps only actions that succeed; it also takes over and deletes the object
    // passed to it.
    struct NothingToDo : juce::UndoableAction
    {
        bool perform() override { return true; }
        bool undo() override    { return true; }
    };
}

// Every top-bar element in each of its states: the colour (with its alpha, over black)
// of the element's fully covered pixels.
TEST_F (PainterProbe, TopBarElementColoursInEveryState)
{
    const auto over = [] (juce::uint32 argb) { return background.overlaidWith (juce::Colour (argb)); };
    const auto listen = zvui::listenButtonBounds();
    // The plain listen outline is translucent (0xcc) and lies on the button's own fill, so its
    // expected colour is blended with this and not with black. The hovered one is opaque and needs
    // no such base.
    const juce::Colour idleListenFill { 0xff1d1622 };   // the outline lies over it

    // The cases share one fixture, and their order counts: "undo available, hovered" performs no
    // action itself and relies on the step left in the history by the first case.
    const struct
    {
        const char* what;
        std::function<void()> setUp;
        juce::Rectangle<float> area;
        juce::Colour expected;   // over black, or over the element's own fill
    } cases[] = {
        { "undo available",             [&] { processor.undoManager.perform (new NothingToDo()); },                      zvui::undoButtonBounds(), over (0xccb4aec6) },
        { "undo available, hovered",    [&] { content.hoverCode = zvui::HitCode::Undo; },                       zvui::undoButtonBounds(), over (0xffb4aec6) },
        { "redo unavailable, hovered",  [&] { content.hoverCode = zvui::HitCode::Redo; },                       zvui::redoButtonBounds(), over (0xff6f6a7b) },
        { "copy",                       [] {},                                                                  zvui::copySlotButtonBounds(), over (0xff8e879f) },
        { "copy hovered",               [&] { content.hoverCode = zvui::HitCode::CopySlot; },                   zvui::copySlotButtonBounds(), over (0xfff4f4f6) },
        { "previous preset",            [] {},                                                                  zvui::previousPresetBounds(), over (0xff8e879f) },
        { "previous preset hovered",    [&] { content.hoverCode = zvui::HitCode::PreviousPreset; },             zvui::previousPresetBounds(), over (0xfff4f4f6) },
        { "next preset hovered",        [&] { content.hoverCode = zvui::HitCode::NextPreset; },                 zvui::nextPresetBounds(), over (0xfff4f4f6) },
        { "preset name",                [] {},                                                                  { 505.0f, 26.0f, 173.0f, 32.0f }, over (0xe6f4f4f6) },
        { "preset name hovered",        [&] { content.hoverCode = zvui::HitCode::PresetMenu; },                 { 505.0f, 26.0f, 173.0f, 32.0f }, over (0xfff4f4f6) },
        { "unlit source",               [] {},                                                                  zvui::topBarButtonBounds (3), over (0xd99e98ae) },
        { "unlit source hovered",       [&] { content.hoverCode = zvui::HitCode::source (3); },                 zvui::topBarButtonBounds (3), over (0xff9e98ae) },
        { "lit source label",           [&] { set ("source", 3.0f); content.hoverCode = zvui::HitCode::source (3); },
                                                                                                                { 906.0f, 36.0f, 58.0f, 14.0f }, over (0xfff4f4f6) },
        { "listen outline",             [] {},                                                                  { listen.getRight() - 2.0f, 34.0f, 2.0f, 16.0f },
                                                                                                                idleListenFill.overlaidWith (juce::Colour (0xcca028f8)) },
        { "listen outline hovered",     [&] { content.hoverCode = zvui::HitCode::Listen; },                     { listen.getRight() - 2.0f, 34.0f, 2.0f, 16.0f }, over (0xffa028f8) },
        { "listen label",               [] {},                                                                  { 1006.0f, 26.0f, 102.0f, 32.0f }, over (0xfff4f4f6) },
        { "listening dot, steady",      [&] { content.listening = true; },                                      { 992.0f, 38.5f, 7.0f, 7.0f }, over (0xffe0b8f8) },
        { "oversampling readout",       [] {},                                                                  { 1100.0f, 24.0f, 126.0f, 18.0f }, over (0xff8e879f) },
        { "latency readout",            [] {},                                                                  { 1100.0f, 42.0f, 126.0f, 18.0f }, over (0xff8e879f) },
        { "bypass off",                 [] {},                                                                  zvui::bypassButtonBounds(), over (0xffe0b8f8) },
        { "bypass off, hovered",        [&] { content.hoverCode = zvui::HitCode::Bypass; },                     zvui::bypassButtonBounds(), over (0xfff4f4f6) },
        { "bypassed, hovered",          [&] { set ("bypass", 1.0f); content.hoverCode = zvui::HitCode::Bypass; }, zvui::bypassButtonBounds(), over (0xffff5a6e) },
        { "main menu",                  [] {},                                                                  zvui::mainMenuButtonBounds(), over (0xff9e98ae) },
        { "main menu hovered",          [&] { content.hoverCode = zvui::HitCode::MainMenu; },                   zvui::mainMenuButtonBounds(), over (0xfff4f4f6) },
        { "saved notice",               [&] { content.savedToastUntilMs = juce::Time::getMillisecondCounter() + 60000; },
                                                                                                                { 475.0f, 62.0f, 233.0f, 10.0f }, over (0xffe0b8f8) },
        { "no saved notice after its deadline", [&] { content.savedToastUntilMs = juce::Time::getMillisecondCounter() - 1; },
                                                                                                                { 475.0f, 62.0f, 233.0f, 10.0f }, over (0xff000000) },
    };

    for (const auto& c : cases)
    {
        c.setUp();
        // Picks the brightest pixel of the area, so the area must not contain anything brighter
        // than the element meant. The label of the lit source, for example, has a narrower area
        // than its button.
        const auto shown = MagnifiedStrip (content).brightestIn (c.area);
        EXPECT_TRUE (near (shown, c.expected, 3)) << c.what << ": " << hex (shown) << " for " << hex (c.expected);

        // Undoes by hand what a case may have set, because the next one uses the same content. A
        // new case that touches other state has to add its reset here.
        content.hoverCode = -1;
        content.listening = false;
        content.savedToastUntilMs = 0;
        set ("bypass", 0.0f);
        set ("source", 0.0f);
    }
}

// The spectrum display's handles, lines, tags, zones, notices and markers in each of
// their states, probed like the top bar on a magnified paint.
TEST_F (PainterProbe, SpectrumDisplayElementColoursInEveryState)
{
    const auto over = [] (juce::uint32 argb) { return background.overlaidWith (juce::Colour (argb)); };
    // The frequency plates are filled with the window's background, not left black, so their
    // translucent outlines blend with this colour.
    const auto windowBackground = juce::Colour (0xff0b0a0d);   // under the plate outlines

    // With band 0 selected, bands 2 and 3 serve as the unselected examples for tags, disc sizes
    // and halos. Band 3 is put in mode 0 so that it has a threshold line to probe.
    content.selectBand (0);
    set (bandParamID (3, "mode"), 0.0f);
    const auto edges = zvui::bandEdges (content);
    // edges[3] is the border between bands 2 and 3, which is crossover number 2 in the hit codes.
    // Edges and positions are worked out once here, so no case may move a crossover.
    const auto x3 = zvui::freqToX (edges[3]);
    const auto handle = [&] (int b) { return zvui::bandGainHandleCentre (content, edges, b); };
    const juce::Rectangle<float> x3Line (x3 - 0.3f, 140.0f, 0.6f, 35.0f);
    const juce::Rectangle<float> x3PlateEdge (x3 - 29.2f, 358.0f, 0.4f, 10.0f);
    const auto thresholdY = zvui::thresholdLineY (content, 3);
    const juce::Rectangle<float> band4Threshold (x3 + 8.0f, thresholdY - 0.3f, 60.0f, 0.6f);
    const auto tagLeft = [&] (int b) { return juce::Rectangle<float> (handle (b).x - 41.9f, 100.0f, 0.6f, 26.0f); };
    // A patch 0.4 units high, d units above a handle's centre. At 10 it touches the selected disc
    // of radius 10 and misses the others of radius 8; at 11.5 it is outside a plain disc and
    // inside its halo, which ends at 13.
    const auto above = [&] (int b, float d) { return juce::Rectangle<float> (handle (b).x - 0.5f, handle (b).y - d - 0.2f, 1.0f, 0.4f); };

    zvui::ProblemBand problem;
    problem.frequency = 2500.0f;
    problem.name = "Dureza 2.5k";
    problem.action = "-3 dB";
    // The marker's width depends on its text, so the text is measured here in the same form, name,
    // three spaces and action, in mono 10.5. The probes for the action count back from the right
    // end that results.
    const auto marker = zvui::problemMarkerBounds (zvui::freqToX (2500.0f),
                                                   zvui::painter::textWidth (zvui::painter::mono (content, 10.5f), problem.name + "   " + problem.action), 0);

    const struct
    {
        const char* what;
        std::function<void()> setUp;
        juce::Rectangle<float> area;
        juce::Colour expected;
    } cases[] = {
        { "crossover line",                [] {},                                                          x3Line, over (0xbff4f4f6) },
        { "crossover line hovered",        [&] { content.hoverCode = zvui::HitCode::crossover (2); },      x3Line, over (0xfff4f4f6) },
        { "crossover line dragged",        [&] { content.dragCode = zvui::HitCode::crossover (2); },       x3Line, over (0xfff4f4f6) },
        { "crossover plate outline",       [] {},                                                          x3PlateEdge, windowBackground.overlaidWith (juce::Colour (0x80f4f4f6)) },
        { "crossover plate outline, active", [&] { content.hoverCode = zvui::HitCode::crossover (2); },    x3PlateEdge, windowBackground.overlaidWith (juce::Colour (0xe6f4f4f6)) },
        { "threshold line",                [] {},                                                          band4Threshold, over (0xb2f4f4f6) },
        { "threshold line hovered",        [&] { content.hoverCode = zvui::HitCode::thresholdLine (3); },  band4Threshold, over (0xfff4f4f6) },
        { "threshold line dragged",        [&] { content.dragCode = zvui::HitCode::thresholdLine (3); },   band4Threshold, over (0xfff4f4f6) },
        { "no threshold line in EQ DIN",   [&] { set (bandParamID (3, "mode"), 2.0f); },                   band4Threshold, over (0xff000000) },
        { "selected band's tag outline",   [] {},                                                          tagLeft (0), over (0xfff4f4f6) },
        { "other band's tag outline",      [] {},                                                          tagLeft (2), over (0xff2c2833) },
        { "band name",                     [] {},                                                          { handle (2).x - 42.0f, 98.0f, 84.0f, 12.0f }, over (0xff9e98ae) },
        { "attack",                        [] {},                                                          { handle (2).x - 42.0f, 109.0f, 84.0f, 9.0f }, over (0xfff4f4f6) },
        { "release",                       [] {},                                                          { handle (2).x - 42.0f, 120.0f, 84.0f, 9.0f }, over (0xffb4aec6) },
        { "selected handle's disc is r 10", [] {},                                                         above (0, 10.0f), over (0xfff4f4f6) },
        { "other handles' discs are r 8",  [] {},                                                          above (2, 10.0f), over (0xff000000) },
        { "hovered handle's halo",         [&] { content.hoverCode = zvui::HitCode::bandGainHandle (2); }, above (2, 11.5f), over (0x59d24be0) },
        { "dragged handle's halo",         [&] { content.dragCode = zvui::HitCode::bandGainHandle (2); },  above (2, 11.5f), over (0x59d24be0) },
        { "gain-reduction zone's edge",    [&] { content.shownBandGainReduction[3] = 6.0f; },              { x3 + 20.0f, 133.8f, 40.0f, 0.4f }, over (0xffff2e7e) },
        { "BYPASS",                        [&] { set ("bypass", 1.0f); },                                  { 620.0f, 296.0f, 100.0f, 22.0f }, over (0xd9ff5a6e) },
        { "DELTA notice",                  [&] { set ("delta", 1.0f); },                                   { 520.0f, 322.0f, 200.0f, 20.0f }, over (0xffe0b8f8) },
        { "marker outline and square",     [&] { content.problems = { problem }; },                        { marker.getX() + 9.0f, marker.getY() + 8.5f, 5.0f, 5.0f }, over (0xffff2e7e) },
        { "marker name",                   [&] { content.problems = { problem }; },                        { marker.getX() + 20.0f, marker.getY() + 4.0f, 50.0f, 14.0f }, over (0xfff4f4f6) },
        { "marker action",                 [&] { content.problems = { problem }; },                        { marker.getRight() - 36.0f, marker.getY() + 4.0f, 26.0f, 14.0f }, over (0xff9e98ae) },
        { "listen progress line",          [&] { content.listening = true; content.listenSeconds = 4.0; }, { 673.5f, 300.0f, 1.0f, 20.0f }, over (0xfff4f4f6) },
        { "listen progress fill",          [&] { content.listening = true; content.listenSeconds = 4.0; }, { 520.0f, 300.0f, 100.0f, 20.0f }, over (0x0dffffff) },
    };

    for (const auto& c : cases)
    {
        c.setUp();
        // 400 rows are enough for the display, whose lowest probes are at the plates around y 360,
        // and keep the magnified image less than half as high as the window.
        const auto shown = MagnifiedStrip (content, { &zvui::Content::paintSpectrumDisplay }, 400.0f).brightestIn (c.area);
        EXPECT_TRUE (near (shown, c.expected, 3)) << c.what << ": " << hex (shown) << " for " << hex (c.expected);

        // The cases set hover, drag, listening, problems, reduction, bypass, delta and the mode of
        // band 3. All of these go back here, the mode to 0 because the threshold line must exist
        // for later cases.
        content.hoverCode = content.dragCode = -1;
        content.listening = false;
        content.problems.clear();
        content.shownBandGainReduction[3] = 0.0f;
        set ("bypass", 0.0f);
        set ("delta", 0.0f);
        set (bandParamID (3, "mode"), 0.0f);
    }
}

// The help line, the version and the value bubble at its anchors (crossover plate line
// at y 202, 30 above a dragged threshold line's pointer), probed on a magnified paint.
TEST_F (PainterProbe, HelpLineAndValueBubbleColoursAndAnchors)
{
    const auto over = [] (juce::uint32 argb) { return background.overlaidWith (juce::Colour (argb)); };
    const auto bubbleFill = over (0xf2070608);

    // Works out the box for an anchor point from the text the bubble should show, the parameter's
    // name, a colon and its value. The width follows the text, so the parameter must not change
    // between this call and the paint.
    const auto bubbleFor = [&] (const juce::String& paramID, float u, float v)
    {
        auto* p = processor.parameters.getParameter (paramID);
        const auto text = p->getName (40) + ": " + p->getCurrentValueAsText();
        return zvui::valueBubbleBounds (u, v, zvui::painter::textWidth (zvui::painter::mono (content, 10.5f), text));
    };

    const auto crossoverBox = bubbleFor ("x2", zvui::freqToX (processor.parameters.getRawParameterValue ("x2")->load()), 202.0f);
    // The pointer will be at (600, 300), and a bubble for a threshold line sits 30 above it, so
    // the box is centred on (600, 270).
    const auto thresholdBox = bubbleFor (bandParamID (1, "thr"), 600.0f, 300.0f - 30.0f);
    const auto leftEdge = [] (juce::Rectangle<float> box) { return juce::Rectangle<float> (box.getX() - 0.2f, box.getCentreY() - 2.0f, 0.4f, 4.0f); };
    const auto topEdge = [] (juce::Rectangle<float> box) { return juce::Rectangle<float> (box.getCentreX() - 2.0f, box.getY() - 0.2f, 4.0f, 0.4f); };
    // Three to five units from the left border and in the middle rows: past the outline and before
    // the text begins, so the brightest pixel there is the plain fill.
    const auto fillSpot = [] (juce::Rectangle<float> box) { return juce::Rectangle<float> (box.getX() + 3.0f, box.getY() + 8.0f, 2.0f, 6.0f); };

    const struct
    {
        const char* what;
        std::function<void()> setUp;
        juce::Rectangle<float> area;
        juce::Colour expected;
    } cases[] = {
        { "help text",                  [] {},                                                          { 440.0f, 868.0f, 760.0f, 16.0f }, over (0xffb4aec6) },
        { "version",                    [] {},                                                          { 1350.0f, 868.0f, 72.0f, 16.0f }, over (0xff8e879f) },
        { "crossover bubble outline",   [&] { content.hoverCode = zvui::HitCode::crossover (1); },      leftEdge (crossoverBox), bubbleFill.overlaidWith (juce::Colour (0xb2a028f8)) },
        { "crossover bubble's top",     [&] { content.hoverCode = zvui::HitCode::crossover (1); },      topEdge (crossoverBox), bubbleFill.overlaidWith (juce::Colour (0xb2a028f8)) },
        { "crossover bubble fill",      [&] { content.hoverCode = zvui::HitCode::crossover (1); },      fillSpot (crossoverBox), bubbleFill },
        { "crossover bubble text",      [&] { content.hoverCode = zvui::HitCode::crossover (1); },      crossoverBox.reduced (4.0f), over (0xfff4f4f6) },
        { "threshold bubble follows the pointer", [&] { content.dragCode = zvui::HitCode::thresholdLine (1);
                                                        // The hover points at something else during the
                                                        // drag, as happens when the pointer leaves the line.
                                                        // The bubble must follow the dragged threshold all
                                                        // the same.
                                                        content.hoverCode = zvui::HitCode::Bypass;
                                                        content.lastMousePosition = { 600.0f, 300.0f }; }, leftEdge (thresholdBox), bubbleFill.overlaidWith (juce::Colour (0xb2a028f8)) },
        { "threshold bubble's top",     [&] { content.dragCode = zvui::HitCode::thresholdLine (1);
                                              content.lastMousePosition = { 600.0f, 300.0f }; },       topEdge (thresholdBox), bubbleFill.overlaidWith (juce::Colour (0xb2a028f8)) },
        { "no bubble over a band area", [&] { content.hoverCode = zvui::HitCode::bandArea (2); },       crossoverBox, over (0xff000000) },
    };

    for (const auto& c : cases)
    {
        c.setUp();
        // The help line is at the bottom of the window, so the full 900 rows are painted, which
        // makes each image 5760 by 3600. Both painters go into one image; their areas lie far
        // enough apart for the probes not to mix.
        const auto shown = MagnifiedStrip (content, { &zvui::Content::paintHelp, &zvui::Content::paintValueBubble }, 900.0f)
                               .brightestIn (c.area);
        EXPECT_TRUE (near (shown, c.expected, 3)) << c.what << ": " << hex (shown) << " for " << hex (c.expected);

        content.hoverCode = content.dragCode = -1;
    }
}
