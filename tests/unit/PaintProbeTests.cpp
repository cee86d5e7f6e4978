// The content rendered headlessly with the embedded fonts at several physical
// scales, probed at named design points for the colours the layout gives.

#include "editor/window/Content.h"
#include "editor/layout/Geometry.h"
#include "editor/paint/PaintPass.h"
#include "editor/paint/Toolkit.h"
#include "processor/ZorvaneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
    // Paints the content the way a window at this physical scale does.
    juce::Image render (zvui::Content& content, float scale)
    {
        // The design surface is 1440 x 900 units, so a scale of 0.85 gives 1224 x 765 pixels. The
        // software image type is named explicitly so that drawing goes through JUCE's own renderer
        // and not a native one, whose pixels could differ between platforms.
        juce::Image image (juce::Image::RGB, juce::roundToInt (1440.0f * scale), juce::roundToInt (900.0f * scale), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        // The content gets no scale argument: it has to take the physical scale from this
        // transform, and the static layer is then built for that scale.
        g.addTransform (juce::AffineTransform::scale (scale));
        content.paint (g);
        return image;
    }

    // The pixel that holds a design point at a physical scale.
    juce::Colour probe (const juce::Image& image, float scale, float x, float y)
    {
        // Rounds down to the pixel that contains the point. Design x 18.5 falls in pixel 18 at
        // scale 1, in pixel 27 at 1.5 and in pixel 15 at 0.85, where that pixel covers 17.65 to
        // 18.82 units.
        return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
    }

    // Colour of the background gradient at design height y (pixel centre).
    juce::Colour background (float scale, float y)
    {
        // A gradient is evaluated at pixel centres, so the height is moved to the centre of its
        // pixel first. At scale 1.5, y = 0.5 lies in row 0, whose centre is 0.5 / 1.5 = 0.33
        // units.
        const auto centre = (std::floor (y * scale) + 0.5f) / scale;
        return zvui::Palette::trough.interpolatedWith (zvui::Palette::windowBackground, centre / 900.0f);
    }

    ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        // The distance is that of the worst single colour channel; alpha is not compared.
        const int d = juce::jmax (std::abs (actual.getRed() - expected.getRed()),
                                  std::abs (actual.getGreen() - expected.getGreen()),
                                  std::abs (actual.getBlue() - expected.getBlue()));
        if (d <= tolerance)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "got " << actual.toDisplayString (false) << ", expected "
                                             << expected.toDisplayString (false) << " (off by " << d << ")";
    }

    juce::File referencesFolder()
    {
        // The folder's base path is a macro that the build has to define.
        return juce::File (ZORVANE_TEST_DATA_DIR).getChildFile ("references");
    }

    bool regenerateReferences()
    {
        // getenv returns null when the variable is unset, so that is tested first. Any value other
        // than exactly "1" leaves the references alone.
        const auto* flag = std::getenv ("ZORVANE_REGENERATE_REFERENCES");
        return flag != nullptr && juce::String (flag) == "1";
    }

    class Paint : public ::testing::TestWithParam<float>
    {
    protected:
        ZorvaneProcessor processor;
        zvui::Content content { processor };
    };

    class PaintCache : public ::testing::Test
    {
    protected:
        // Number of times the layer was rendered anew over a run of paints.
        int countRenders (std::initializer_list<float> scales)
        {
            int renders = 0;
            for (auto scale : scales)
            {
                // Copying a juce::Image shares its pixel data, and comparing two images compares
                // which data they share. Holding the old copy also keeps that memory in use, so a
                // newly rendered layer cannot land at the same address and pass for the old one.
                const auto before = content.staticLayer;
                render (content, scale);
                renders += content.staticLayer != before ? 1 : 0;
            }
            return renders;
        }

        ZorvaneProcessor processor;
        zvui::Content content { processor };
    };
}

// 0.85 makes a design unit smaller than a pixel, 1.0 maps units to pixels one to one, and 1.5 puts
// odd units on half pixels. Every Paint test runs once at each of them with a fresh fixture.
INSTANTIATE_TEST_SUITE_P (Scales, Paint, ::testing::Values (0.85f, 1.0f, 1.5f));

TEST_P (Paint, StaticSurfaceShowsThePaletteAtNamedPoints)
{
    const auto s = GetParam();
    const auto image = render (content, s);

    // Both ends of the background gradient and its middle at the left margin.
    EXPECT_TRUE (near (probe (image, s, 700, 0.5f), background (s, 0.5f), 1)) << "top";
    EXPECT_TRUE (near (probe (image, s, 700, 899.5f), background (s, 899.5f), 1)) << "bottom";
    EXPECT_TRUE (near (probe (image, s, 2, 450), background (s, 450), 1)) << "left margin";
    // background() reads the palette itself, so it would follow a changed palette without
    // complaint. These literal colours pin the two ends of the gradient as well.
    EXPECT_TRUE (near (probe (image, s, 700, 0.5f), juce::Colour (0xff121115), 1));
    EXPECT_TRUE (near (probe (image, s, 700, 899.5f), juce::Colour (0xff0b0a0d), 1));

    // Main display: panel fill, its outline, the history strip's well and the meter well.
    EXPECT_TRUE (near (probe (image, s, 25, 250), juce::Colour (0xff040405), 0)) << "display panel";
    EXPECT_TRUE (near (probe (image, s, 700, 430), zvui::Palette::well, 0)) << "history well";
    EXPECT_TRUE (near (probe (image, s, 50, 250), zvui::Palette::meterWell, 0)) << "input meter well";
    EXPECT_TRUE (near (probe (image, s, 94, 250), zvui::Palette::meterWell, 0)) << "gain-reduction well";
    // At 0.85 the probed pixel is wider than the one-unit outline and also takes in some of its
    // neighbour, hence the tolerance of 12 in the other branch.
    if (s >= 1.0f)
        EXPECT_TRUE (near (probe (image, s, 18.5f, 250), zvui::Palette::panelOutline, 1)) << "display panel edge";
    else
        EXPECT_TRUE (near (probe (image, s, 18.5f, 250), zvui::Palette::panelOutline, 12)) << "display panel edge";

    // Band strip and output section, from the cached layer (painters draw over the live surface).
    const auto& layer = content.staticLayer;
    const auto knob = zvui::bandKnobCentre (0, 0);
    // The centre comes from the geometry code, so the probe moves along with the layout. Going 22
    // units straight up from it lands on the ring of the track, and the centre itself on the body.
    EXPECT_TRUE (near (probe (layer, s, knob.x, knob.y - 22.0f), zvui::Palette::trough, 2)) << "band knob track";
    EXPECT_TRUE (near (probe (layer, s, knob.x, knob.y), juce::Colour (0xff3a373f), 3)) << "band knob body";
    const auto amount = zvui::knobInfoForCode (zvui::HitCode::AmountKnob).centre();
    EXPECT_TRUE (near (probe (layer, s, amount.x, amount.y - 73.0f), zvui::Palette::trough, 2)) << "amount track";
    EXPECT_TRUE (near (probe (layer, s, amount.x - 15.5f, amount.y - 34.1f), juce::Colour (0xfff7f7f9), 3))
        << "amount highlight";
    EXPECT_TRUE (near (probe (layer, s, 120, 540), zvui::Palette::trough, 0)) << "mode button trough";
    EXPECT_TRUE (near (probe (layer, s, 1000, 762), zvui::Palette::trough, 0)) << "selector trough";
    // At 0.85 this pixel covers 29.4 to 30.6 units, so only about half of it lies on the column,
    // whose left edge is at 30. That mixture needs the wide tolerance.
    EXPECT_TRUE (near (probe (layer, s, 30.5f, 700), zvui::Palette::controlOutline, s >= 1.0f ? 2 : 24))
        << "band column outline";
}

TEST_P (Paint, StaticLayerElementsAtNamedDesignPoints)
{
    // One probe per element of the layer, at design points the layout names:
    // fills well inside their shapes, and 1-unit outlines and dividers where a
    // whole pixel lies on them (at 100 % and 150 %; at 85 % a pixel straddles them).
    const auto s = GetParam();
    // The comma expression paints first and only then names the layer. Taken the other way round,
    // the reference would be bound before there was anything to probe.
    const auto& layer = (render (content, s), content.staticLayer);
    const auto centreOf = [s] (float v) { return (std::floor (v * s) + 0.5f) / s; };
    // Expected colour of a top-to-bottom gradient between y0 and y1, taken at the centre of the
    // pixel row that holds y.
    const auto vertical = [&] (juce::Colour top, juce::Colour bottom, float y0, float y1, float y)
    { return top.interpolatedWith (bottom, (centreOf (y) - y0) / (y1 - y0)); };

    // A radial gradient with two or three stops at relative distance t.
    const auto radial = [] (std::initializer_list<std::pair<float, juce::Colour>> stops, float t)
    {
        // Walks the stops in ascending order and blends between the two that enclose t. At the
        // first stop previous and stop are the same entry, so the distance between them is zero
        // and the small lower bound avoids a division by it. A t past the last stop gives the last
        // colour.
        auto previous = *stops.begin();
        for (auto stop : stops)
        {
            if (t <= stop.first)
                return previous.second.interpolatedWith (stop.second, (t - previous.first) / juce::jmax (1.0e-6f, stop.first - previous.first));
            previous = stop;
        }
        return previous.second;
    };
    // (hx, hy) is the gradient's centre and (ex, ey) a point on its outer circle, both measured
    // from the knob's centre. For the dark body 0.492 / 1.610 = 0.31, so the knob's centre shows a
    // blend of the stops at 0 and 0.48, not a pure stop colour.
    const auto knobT = [] (float hx, float hy, float ex, float ey)   // centre's distance / gradient radius, in r
    { return std::hypot (hx, hy) / std::hypot (ex - hx, ey - hy); };
    const auto darkBody = radial ({ { 0.0f, juce::Colour (0xff55515c) }, { 0.48f, juce::Colour (0xff2a272f) },
                                    { 1.0f, juce::Colour (0xff141317) } },
                                  knobT (-0.2f, -0.45f, 0.5f, 1.0f));
    // Here the same ratio is 0.604 / 1.681 = 0.36, which lies between the stops at 0 and 0.45.
    const auto lightBody = radial ({ { 0.0f, juce::Colour (0xfff7f7f9) }, { 0.45f, juce::Colour (0xffc9c7cf) },
                                     { 1.0f, juce::Colour (0xff8c8992) } },
                                   knobT (-0.25f, -0.55f, 0.4f, 1.0f));

    struct Probe
    {
        juce::String what;
        float x, y;
        juce::Colour expected;
        int tolerance;
        bool wholePixelsOnly = false;   // a 1-unit feature: only at scales of 1 and more
    };

    const auto bg = [&] (float y) { return background (s, y); };
    // Outlines are often probed in pairs with the unit beside them: 264.5 must still be background
    // and 265.5 already the divider, so a shift by a single unit fails one of the two. Flat fills
    // are mostly held to tolerance 0, while gradients and curved edges get a little room.
    std::vector<Probe> probes = {
        // Header and top-bar frames.
        { "logo mark hexagon", 38, 55, juce::Colour (0xff121015), 1 },
        { "left of the divider", 264.5f, 42, bg (42), 1, true },
        { "divider", 265.5f, 42, zvui::Palette::outline, 1, true },
        { "undo face", 296, 42, zvui::Palette::buttonFace, 0 },
        { "undo outline", 279.5f, 42, zvui::Palette::outline, 1, true },
        { "left of undo", 278.5f, 42, bg (42), 1, true },
        { "redo face", 334, 42, zvui::Palette::buttonFace, 0 },
        { "redo outline", 350.5f, 42, zvui::Palette::outline, 1, true },
        { "A/B group face", 380, 42, zvui::Palette::buttonFace, 0 },
        { "A/B group divider", 429.5f, 42, zvui::Palette::outline, 1, true },
        { "A/B group outline", 460.5f, 42, zvui::Palette::outline, 1, true },
        { "preset box", 590, 50, zvui::Palette::well, 0 },
        { "preset box outline", 475.5f, 50, zvui::Palette::panelOutline, 1, true },
        { "source group face", 740, 50, zvui::Palette::buttonFace, 0 },
        { "source group outline", 969.5f, 42, zvui::Palette::outline, 1, true },
        { "right of the source group", 972, 42, bg (42), 1 },
        { "bypass disc", 1367, 50, zvui::Palette::buttonFace, 0 },
        { "menu disc", 1405, 50, zvui::Palette::buttonFace, 0 },

        // Main display and its left column.
        { "display panel right", 1419, 300, juce::Colour (0xff040405), 0 },
        { "display panel outline right", 1421.5f, 300, zvui::Palette::panelOutline, 1, true },
        { "history strip edge", 700, 400.5f, juce::Colour (0xff1a181f), 1, true },
        { "history strip left edge", 134.5f, 430, juce::Colour (0xff1a181f), 1, true },
        { "input meter well outline", 40.5f, 250, zvui::Palette::panelOutline, 1, true },
        { "gain-reduction well outline", 109.5f, 250, zvui::Palette::panelOutline, 1, true },
        { "between the meter wells", 69, 250, juce::Colour (0xff040405), 0 },

        // Loudness column: five wells and the gaps between them.
        { "short-term well", 1300, 160, zvui::Palette::meterWell, 0 },
        { "true-peak well", 1270, 220, zvui::Palette::meterWell, 0 },
        { "dynamics well", 1366, 220, zvui::Palette::meterWell, 0 },
        { "phase well", 1300, 285, zvui::Palette::meterWell, 0 },
        { "analysis well", 1300, 440, zvui::Palette::meterWell, 0 },
        { "gap under the short-term well", 1300, 182, juce::Colour (0xff040405), 0 },
        { "gap between the small wells", 1318, 220, juce::Colour (0xff040405), 0 },
        { "short-term well outline", 1409.5f, 150, zvui::Palette::panelOutline, 1, true },

        // Band strip panel: no visible outline at its edge.
        { "strip panel", 21, 666, vertical (juce::Colour (0xff2b2830), juce::Colour (0xff1d1b21), 476, 856, 666), 2 },
        { "strip panel edge", 18.5f, 666, vertical (juce::Colour (0xff2b2830), juce::Colour (0xff1d1b21), 476, 856, 666), 2, true },

        // Output section.
        { "output panel", 1100, 836, vertical (juce::Colour (0xff24212a), juce::Colour (0xff18161b), 488, 844, 836), 2 },
        { "output panel outline", 940.5f, 700, zvui::Palette::controlOutline, 2, true },
        { "amount knob centre", 1175, 584, lightBody, 3 },
        { "amount track", 1175, 511, zvui::Palette::trough, 2 },

        // Footer.
        { "footer, below the strip's shadow", 700, 892, bg (892), 1 },
    };

    const juce::Point<float> outputKnobs[] = { { 1012, 550 }, { 1012, 660 }, { 1338, 550 }, { 1338, 660 } };
    // The four knobs share one drawing, so body and track are checked at the same offsets; the
    // track is met 30 units above the centre.
    for (auto c : outputKnobs)
    {
        probes.push_back ({ "output knob body", c.x, c.y, darkBody, 3 });
        probes.push_back ({ "output knob track", c.x, c.y - 30.0f, zvui::Palette::trough, 2 });
    }

    // The selectors repeat every 151.33 units, which puts the probes at x = 1023, 1174.33 and
    // 1325.67.
    for (int s3 = 0; s3 < 3; ++s3)
        probes.push_back ({ "selector trough " + juce::String (s3), 952.0f + 151.33333f * (float) s3 + 71.0f, 762,
                            zvui::Palette::trough, 0 });

    for (int b = 0; b < 4; ++b)
    {
        // Left edges of the four columns: 30, 257.5, 485 and 712.5. The half units at bands 2 and
        // 4 are why their outlines are not probed.
        const auto x = 30.0f + 227.5f * (float) b;
        const auto column = vertical (juce::Colour (0xff27242c), juce::Colour (0xff1a181d), 488, 844, 790);
        const auto band = " of band " + juce::String (b + 1);
        probes.push_back ({ "column" + band, x + 107.0f, 790, column, 2 });
        if (b % 2 == 0)   // odd columns start half-way into a pixel
            probes.push_back ({ "column outline" + band, x + 0.5f, 790, zvui::Palette::controlOutline, 2, true });
        probes.push_back ({ "mode trough" + band, x + 100.0f, 543, zvui::Palette::trough, 0 });

        // The colour rule fades from the band colour at x + 10 to nothing at x + 205.5.
        const auto under = vertical (juce::Colour (0xff27242c), juce::Colour (0xff1a181d), 488, 844, 523);
        const auto rule = zvui::Palette::bandColours[b];
        // At 100 % the first column's probe has its centre at 42.5, so t = 2.5 / 195.5 = 0.013 and
        // the band colour is still almost opaque over the column's gradient.
        const auto t = (centreOf (x + 12.0f) - (x + 10.0f)) / 195.5f;
        probes.push_back ({ "colour rule" + band, x + 12.0f, 523, under.overlaidWith (rule.withAlpha (1.0f - t)), 3 });
        // 107.75 is 10 + 195.5 / 2, the middle of the rule, where its alpha is one half.
        probes.push_back ({ "colour rule, half way" + band, x + 107.75f, 523,
                            under.overlaidWith (rule.withAlpha (0.5f)), 4 });

        for (int k = 0; k < 6; ++k)
        {
            // Six knobs in two rows of three. A cell is 195.5 / 3 = 65.17 units wide and the knob
            // sits in its middle, so band 1 starts with a knob at 30 + 10 + 32.58 = 72.58.
            const auto cx = x + 10.0f + ((float) (k % 3) + 0.5f) * 65.166664f;
            const auto cy = k < 3 ? 592.0f : 676.0f;
            probes.push_back ({ "knob body" + band, cx, cy, darkBody, 3 });
            probes.push_back ({ "knob track" + band, cx, cy - 22.0f, zvui::Palette::trough, 2 });
        }
    }

    for (const auto& p : probes)
    {
        // At 0.85 a one-unit line never fills a pixel, so its pure colour would not be found
        // there.
        if (p.wholePixelsOnly && s < 1.0f)
            continue;

        EXPECT_TRUE (near (probe (layer, s, p.x, p.y), p.expected, p.tolerance))
            << p.what << " at (" << p.x << ", " << p.y << ")";
    }
}

TEST_P (Paint, MetersShowKnownLevels)
{
    const auto s = GetParam();
    // The well runs from 114 to 324, 210 units high. At 3.5 units per dB, -20 dB leaves 70 units
    // empty at the top, which gives 184.
    processor.meters.inputPeak[0].store (0.1f);   // -20 dB: the bar spans 184..324
    processor.meters.inputPeak[1].store (0.0f);
    // These bars hang from the top of the well: 12 of 24 dB covers 105 of 210 units, so the bar
    // ends at 114 + 105 = 219.
    content.shownBandGainReduction[2] = 12.0f;     // half of 24 dB: 114..219
    content.shownBandGainReduction[3] = 30.0f;     // clamped: the whole well

    const auto image = render (content, s);
    const auto x = zvui::inputMeterBarX (0) + 3.5f;
    // The gradient is tied to the whole well and not to the bar's own length: a bar that starts at
    // 190 already shows the colour of 36 % down, not the top colour.
    const auto gradientAt = [] (float y)
    { return zvui::Palette::textPrimary.interpolatedWith (juce::Colour (0xff3b3a44), (y - 114.0f) / 210.0f); };

    EXPECT_TRUE (near (probe (image, s, x, 300), gradientAt ((std::floor (300 * s) + 0.5f) / s), 2)) << "bar body";
    EXPECT_TRUE (near (probe (image, s, x, 190), gradientAt ((std::floor (190 * s) + 0.5f) / s), 2)) << "bar top";
    // 178 is just above the bar's upper end at 184, and 226 in the check below is just under the
    // band bar's end at 219, so both ends are pinned from either side.
    EXPECT_TRUE (near (probe (image, s, x, 178), zvui::Palette::meterWell, 0)) << "above the bar";
    EXPECT_TRUE (near (probe (image, s, zvui::inputMeterBarX (1) + 3.5f, 300), zvui::Palette::meterWell, 0))
        << "right bar empty";

    EXPECT_TRUE (near (probe (image, s, zvui::gainReductionBarX (2) + 3, 200), zvui::Palette::bandColours[2], 0));
    EXPECT_TRUE (near (probe (image, s, zvui::gainReductionBarX (2) + 3, 226), zvui::Palette::meterWell, 0));
    EXPECT_TRUE (near (probe (image, s, zvui::gainReductionBarX (3) + 3, 320), zvui::Palette::bandColours[3], 0));
    // Band 1 was given no reduction, so its well must be empty right from the top.
    EXPECT_TRUE (near (probe (image, s, zvui::gainReductionBarX (0) + 3, 120), zvui::Palette::meterWell, 0));

    // The bars' edges at the design x of the layout: whole pixels just outside
    // each bar show the well (at 100 % and 150 %; at 85 % a pixel straddles them).
    if (s >= 1.0f)
    {
        // Gives the remaining bars a full well. The left input bar still starts at 184 and band 3
        // still ends at 219, so the row at y = 200 crosses all six bars.
        content.shownBandGainReduction[0] = content.shownBandGainReduction[1] = 24.0f;
        processor.meters.inputPeak[1].store (1.0f);
        const auto full = render (content, s);

        struct Edge { const char* what; float x; bool inside; };
        const Edge edges[] = {
            { "left of the left input bar", 41.5f, false },  { "left input bar", 42.5f, true },
            { "right input bar's last column", 57.5f, true }, { "gap between the input bars", 50.5f, false },
            { "left input bar's last column", 48.5f, true }, { "right of the right input bar", 58.5f, false },
            { "band 1 bar", 80.5f, true },  { "gap after band 1", 86.5f, false },
            { "band 2 bar", 88.5f, true },  { "gap after band 2", 94.25f, false },
            { "band 3 bar", 100.5f, true }, { "gap after band 3", 101.5f, false },
            { "band 4 bar", 107.5f, true },
        };
        for (auto e : edges)
        {
            const auto pixel = probe (full, s, e.x, 200);
            // Only well or not well is asked here; which colour a bar has is left to the probes
            // above.
            const bool showsTheWell = static_cast<bool> (near (pixel, zvui::Palette::meterWell, 0));
            EXPECT_NE (showsTheWell, e.inside) << e.what << ": " << pixel.toDisplayString (false);
        }
    }
}

TEST_P (Paint, MeterColumnTextsHaveTheirFontsColoursAndPlaces)
{
    // The readouts and the legend under the meters, against the same texts drawn
    // from the layout's values over the static layer: any other text, font,
    // height, colour, kerning, place or justification changes pixels.
    const auto s = GetParam();
    const zvui::Assets& assets = *content.assets;

    struct Case
    {
        float leftPeak, rightPeak, reduction;
        const char* peakText;
        const char* reductionText;
    };
    // The second case shows that the louder channel is printed, 2.0 being +6.0 dB, and that the
    // reduction text gives the full 30 dB although its bar stops at 24.
    const Case cases[] = { { 0.0f, 0.0f, 0.0f, "-60.0", "-0.0" }, { 0.5f, 2.0f, 30.0f, "6.0", "-30.0" } };

    for (const auto& c : cases)
    {
        processor.meters.inputPeak[0].store (c.leftPeak);
        processor.meters.inputPeak[1].store (c.rightPeak);
        content.shownBandGainReduction[1] = c.reduction;
        const auto image = render (content, s);

        // A deep copy is needed: an ordinary image copy shares its pixels, so the text drawn here
        // would also land in the content's cached layer and spoil the next paint.
        auto expected = content.staticLayer.createCopy();
        {
            // The inner scope ends the Graphics object before the pixels are read, so that all
            // drawing has reached the image.
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (s));
            const auto centred = juce::Justification::centred;
            zvui::drawLabel (g, c.peakText, { 30, 340, 40, 12 }, assets.monoFont (9.5f), juce::Colour (0xfff4f4f6), centred, 0);
            zvui::drawLabel (g, c.reductionText, { 74, 340, 40, 12 }, assets.monoFont (9.5f), juce::Colour (0xffe0b8f8), centred, 0);
            const char* legend[] = { "0", "-6", "-12", "-24" };
            for (int i = 0; i < 4; ++i)
                zvui::drawLabel (g, legend[i], { 30, 360.0f + 13.0f * (float) i, 84, 12 }, assets.monoFont (8.5f),
                                 juce::Colour (0xff6f6a7b), centred, 0);
        }

        // Below the wells' band digits (to y 338), left of the spectrum display and above the panel's edge.
        int differing = 0;
        // The area covers the readouts and the legend only. Both images use the same renderer and
        // fonts, so not one pixel may differ.
        for (int y = juce::roundToInt (338.5f * s); y < juce::roundToInt (414.0f * s); ++y)
            for (int x = juce::roundToInt (20.0f * s); x < juce::roundToInt (130.0f * s); ++x)
                differing += image.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << c.peakText << " / " << c.reductionText;
    }
}

TEST_P (Paint, HistoryShowsTheKnownInput)
{
    const auto s = GetParam();

    // 100 entries of 6 dB reduction at -20 dB input: the newest 100 slots on the
    // right; the 60 unwritten ones on the left draw nothing.
    for (int i = 0; i < 100; ++i)
        processor.history.push (6.0f, 0.1f);

    const auto image = render (content, s);
    const auto well = zvui::Palette::well;
    // Both fills are translucent, so the expected colours are built in drawing order: the level
    // over the well, and then the reduction over whatever lies there.
    const auto level = well.overlaidWith (juce::Colour (0xcc3b3a44));
    const auto reduction = juce::Colour (0x8cff2e7e);

    // Slots are 1078 / 159 = 6.78 units apart from x = 135. x = 400 falls near slot 39, among the
    // 60 unwritten ones, and x = 900 near slot 113, among the written ones.
    EXPECT_TRUE (near (probe (image, s, 400, 430), well, 0)) << "unwritten part";
    EXPECT_TRUE (near (probe (image, s, 900, 412), well.overlaidWith (reduction), 3)) << "reduction area (to y 425)";
    EXPECT_TRUE (near (probe (image, s, 900, 423), level.overlaidWith (reduction), 3)) << "both (level from y 421)";
    EXPECT_TRUE (near (probe (image, s, 900, 440), level, 1)) << "level area";
    EXPECT_TRUE (near (probe (image, s, 900, 427.5f), level, 1)) << "below the reduction";
}

TEST_P (Paint, StaticLayerHasThePhysicalSizeAndCoversEveryPixel)
{
    const auto s = GetParam();
    render (content, s);

    const auto& layer = content.staticLayer;
    EXPECT_EQ (layer.getWidth(), juce::roundToInt (1440.0f * s));
    EXPECT_EQ (layer.getHeight(), juce::roundToInt (900.0f * s));
    // RGB has no alpha channel, so the layer cannot let anything behind it show through and has to
    // paint its own background.
    EXPECT_EQ (layer.getFormat(), juce::Image::RGB);
    EXPECT_FLOAT_EQ (content.staticLayerScale, s);

    // A cleared pixel would be black: the gradient fills the corners too.
    EXPECT_TRUE (near (layer.getPixelAt (0, 0), juce::Colour (0xff121115), 1));
    EXPECT_TRUE (near (layer.getPixelAt (layer.getWidth() - 1, layer.getHeight() - 1), juce::Colour (0xff0b0a0d), 1));
}

TEST_P (Paint, MissingLogosLeaveTheirPlacesToTheBackground)
{
    const auto s = GetParam();
    render (content, s);
    const auto withLogos = content.staticLayer.createCopy();

    // Replaces the shared asset set by one whose two logo images are null; the fonts remain, so
    // texts are drawn as before.
    auto bare = std::make_shared<zvui::Assets>();
    bare->companyLogo = {};
    bare->makerLogo = {};
    content.assets = bare;
    // The cache goes by scale and does not notice new assets. Without emptying it the old layer,
    // logos included, would be used again at the same scale.
    content.staticLayer = {};
    render (content, s);

    int companyInk = 0, makerInk = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 97; ++x)
        {
            // Steps through the 97 x 40 logo box one design unit at a time, so at 1.5 some pixels
            // are passed over; a sample is enough to find leftover ink.
            const auto px = (int) ((1238.0f + (float) x) * s), py = (int) ((22.0f + (float) y) * s);
            EXPECT_TRUE (near (content.staticLayer.getPixelAt (px, py), background (s, (float) py / s), 1))
                << x << ", " << y;
            // Counts the points where the first rendering had something other than bare
            // background.
            companyInk += withLogos.getPixelAt (px, py) != content.staticLayer.getPixelAt (px, py);
        }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 82; ++x)
            makerInk += withLogos.getPixelAt ((int) ((18.0f + (float) x) * s), (int) ((860.0f + (float) y) * s))
                        != content.staticLayer.getPixelAt ((int) ((18.0f + (float) x) * s), (int) ((860.0f + (float) y) * s));

    // Proves that the logos were there in the first rendering, out of 3880 and 2624 sampled
    // points. If neither had loaded, the background checks above would pass without testing
    // anything.
    EXPECT_GT (companyInk, 100);
    EXPECT_GT (makerInk, 100);

    // Everything else is unchanged: the logo mark and the chain caption are still there.
    EXPECT_EQ (withLogos.getPixelAt ((int) (38 * s), (int) (42 * s)), content.staticLayer.getPixelAt ((int) (38 * s), (int) (42 * s)));
}

TEST_F (PaintCache, RendersOncePerScaleChangeNeverPerPaint)
{
    EXPECT_EQ (countRenders ({ 1.0f }), 1);
    EXPECT_EQ (content.staticLayer.getWidth(), 1440);

    // Repaints at the same scale, and a change within 0.01, reuse the layer.
    EXPECT_EQ (countRenders ({ 1.0f, 1.0f, 1.008f, 1.0f, 1.008f }), 0);
    EXPECT_FLOAT_EQ (content.staticLayerScale, 1.0f);

    EXPECT_EQ (countRenders ({ 1.02f, 1.02f, 1.02f }), 1);
    // 1440 x 1.02 = 1468.8, rounded to 1469.
    EXPECT_EQ (content.staticLayer.getWidth(), 1469);
    EXPECT_EQ (content.staticLayer.getHeight(), 918);

    // Three new scales, each painted twice: the first paint renders and the second reuses. The
    // last one leaves a layer of 1440 x 1.25 = 1800 by 900 x 1.25 = 1125.
    EXPECT_EQ (countRenders ({ 0.85f, 0.85f, 1.5f, 1.5f, 1.25f, 1.25f }), 3);
    EXPECT_EQ (content.staticLayer.getWidth(), 1800);
    EXPECT_EQ (content.staticLayer.getHeight(), 1125);

    // Meters, pointer and parameters never invalidate it.
    processor.meters.inputPeak[0].store (1.0f);
    content.hoverCode = zvui::HitCode::AmountKnob;
    content.shownBandGainReduction[0] = 9.0f;
    // These values are painted over the layer afresh in each pass, so changing them must not cost
    // a new rendering of the static parts.
    EXPECT_EQ (countRenders ({ 1.25f, 1.25f }), 0);
}

TEST_F (PaintCache, ComponentSnapshotAtTheWindowScaleUsesOneLayer)
{
    // Goes through JUCE's component painting and not the render() helper, so it shows that the
    // scale is also found when a component draws itself: 1440 x 0.85 = 1224.
    content.createComponentSnapshot (content.getLocalBounds(), true, 0.85f);
    EXPECT_EQ (content.staticLayer.getWidth(), 1224);
    EXPECT_EQ (content.staticLayer.getHeight(), 765);

    const auto first = content.staticLayer;
    content.createComponentSnapshot (content.getLocalBounds(), true, 0.85f);
    // Equality here means the same pixel data, not merely the same picture, so the second snapshot
    // rendered no new layer.
    EXPECT_TRUE (content.staticLayer == first);
}

TEST (PaintReference, StaticLayerMatchesTheReferenceImage)
{
    // Text layout, logo rescaling and the logo mark as a whole, where single
    // probes cannot say enough. ZORVANE_REGENERATE_REFERENCES=1 rewrites it.
    ZorvaneProcessor processor;
    zvui::Content content { processor };
    render (content, 1.0f);
    const auto& layer = content.staticLayer;

    const auto file = referencesFolder().getChildFile ("static-layer-100.png");

    // Writing ends in a skip, so a run that only stored the current picture is never reported as a
    // successful comparison.
    if (regenerateReferences())
    {
        file.getParentDirectory().createDirectory();
        // FileOutputStream appends to a file that exists, so the old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (layer, out));
        GTEST_SKIP() << "reference written: " << file.getFullPathName();
    }

    const auto reference = juce::ImageFileFormat::loadFrom (file);
    // A file that is absent or cannot be decoded gives an invalid image. Stopping here, and at the
    // size checks that follow, keeps the pixel loop from comparing positions the reference does
    // not have.
    ASSERT_TRUE (reference.isValid()) << "missing " << file.getFullPathName();
    ASSERT_EQ (reference.getWidth(), layer.getWidth());
    ASSERT_EQ (reference.getHeight(), layer.getHeight());

    // The chain caption's arrows come from whichever system sans-serif font the
    // machine has (the embedded font lacks them); they are left out here.
    const juce::Rectangle<int> systemFontText (116, 868, 360, 16);

    int differing = 0, worst = 0;
    for (int y = 0; y < layer.getHeight(); ++y)
        for (int x = 0; x < layer.getWidth(); ++x)
        {
            // The rectangle is in design units, which are pixels here because the layer was
            // rendered at scale 1.
            if (systemFontText.contains (x, y))
                continue;

            const auto a = layer.getPixelAt (x, y), b = reference.getPixelAt (x, y);
            const int d = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                      std::abs (a.getBlue() - b.getBlue()));
            worst = juce::jmax (worst, d);
            // Differences of up to 2 in a channel are ignored as rounding. worst takes no part in
            // the verdict; it only tells a reader of the failure how large the deviation was.
            differing += d > 2 ? 1 : 0;
        }

    // Rasterisers may differ by a few edge pixels; a moved or missing element differs by hundreds.
    EXPECT_LE (differing, 50) << "worst channel difference " << worst;
}

//==============================================================================
TEST (PaintPassText, ReadoutsBeforeAnyAudioAndAtTheEdges)
{
    // Silence has no finite level in decibels, so the text stops at the floor of -60.
    EXPECT_EQ (zvui::peakReadoutText (0.0f, 0.0f), "-60.0");
    EXPECT_EQ (zvui::peakReadoutText (1.0f, 0.0f), "0.0");
    EXPECT_EQ (zvui::peakReadoutText (0.0f, 2.0f), "6.0");        // not clamped at the top
    EXPECT_EQ (zvui::peakReadoutText (0.1f, 0.01f), "-20.0");
    // 1e-9 would be -180 dB and a negative peak has no level at all; both end at the same floor.
    EXPECT_EQ (zvui::peakReadoutText (1.0e-9f, -1.0f), "-60.0");

    const float none[4] = { 0, 0, 0, 0 };
    const float some[4] = { 3.25f, 30.0f, 0.0f, 12.0f };
    // Negative reductions count as none. The minus sign belongs to the text itself, which is why
    // zero reads "-0.0".
    const float negative[4] = { -1.0f, -2.0f, -0.5f, -3.0f };
    EXPECT_EQ (zvui::largestReductionText (none), "-0.0");
    EXPECT_EQ (zvui::largestReductionText (some), "-30.0");
    EXPECT_EQ (zvui::largestReductionText (negative), "-0.0");

    EXPECT_EQ (zvui::scaleLegendText (0), "0");
    EXPECT_EQ (zvui::scaleLegendText (1), "-6");
    EXPECT_EQ (zvui::scaleLegendText (2), "-12");
    EXPECT_EQ (zvui::scaleLegendText (3), "-24");
}

namespace
{
    // Lists the points of a path in drawing order. Only x1 and y1 are read, which is the whole
    // element for starts and straight lines; a curve's further points would be lost. A closing
    // element carries no point, so it is counted in closes, which is reset on every call.
    std::vector<juce::Point<float>> pointsOf (const juce::Path& path, int& closes)
    {
        std::vector<juce::Point<float>> points;
        closes = 0;
        for (juce::Path::Iterator it (path); it.next();)
        {
            if (it.elementType == juce::Path::Iterator::closePath)
                ++closes;
            else
                points.push_back ({ it.x1, it.y1 });
        }
        return points;
    }
}

TEST (PaintPassHistory, AreasHave162PointsAndFollowTheEntries)
{
    GainReductionHistory history;

    // Empty history: both areas have zero thickness.
    {
        // The 162 points are one corner on the baseline, the 160 entries from left to right, and a
        // closing corner on the baseline. Entry i is therefore point 1 + i, and points 160 and 161
        // share the right edge at x = 1213.
        const auto areas = zvui::buildHistoryAreas (history);
        int closes = 0;
        const auto level = pointsOf (areas.level, closes);
        ASSERT_EQ (level.size(), 162u);
        EXPECT_EQ (closes, 1);
        // The level area stands on its baseline at 453 and the reduction area hangs from 401, so
        // with no entries each collapses onto its own line.
        for (auto p : level)
            EXPECT_FLOAT_EQ (p.y, 453.0f);
        const auto reduction = pointsOf (areas.reduction, closes);
        ASSERT_EQ (reduction.size(), 162u);
        for (auto p : reduction)
            EXPECT_FLOAT_EQ (p.y, 401.0f);
        EXPECT_FLOAT_EQ (level.front().x, 135.0f);
        EXPECT_FLOAT_EQ (level.back().x, 1213.0f);
        EXPECT_FLOAT_EQ (level[160].x, 1213.0f);
    }

    // Three entries: oldest of them at i = 157, newest at the right edge.
    history.push (6.0f, 1.0f);
    history.push (15.0f, 0.1f);
    history.push (3.0f, 0.0f);
    {
        const auto areas = zvui::buildHistoryAreas (history);
        int closes = 0;
        const auto level = pointsOf (areas.level, closes);
        const auto reduction = pointsOf (areas.reduction, closes);

        // Three entries fill the last three of 160 slots, 157 to 159; slot 156 is unwritten and
        // stays on the baseline. The reduction goes down 48 units for 12 dB, so 3 dB gives 12
        // units and 15 dB is cut off at 48.
        EXPECT_FLOAT_EQ (reduction[1 + 156].y, 401.0f);
        EXPECT_FLOAT_EQ (reduction[1 + 157].y, 425.0f);   // 6 dB: 24 units down
        EXPECT_FLOAT_EQ (reduction[1 + 158].y, 449.0f);   // 15 dB: the full depth
        EXPECT_FLOAT_EQ (reduction[1 + 159].y, 413.0f);
        EXPECT_FLOAT_EQ (level[1 + 157].y, 405.0f);       // 0 dB: 48 up
        // 60 dB take up 48 units, so -20 dB rises 40 / 60 x 48 = 32 units above 453.
        EXPECT_FLOAT_EQ (level[1 + 158].y, 421.0f);       // -20 dB
        EXPECT_FLOAT_EQ (level[1 + 159].y, 453.0f);       // silence
        EXPECT_NEAR (level[1 + 157].x, 135.0f + 157.0f * 1078.0f / 159.0f, 1.0e-3f);
    }

    // Past 160 entries the strip scrolls: the oldest visible entry is count - 160.
    for (int i = 0; i < 160; ++i)
        history.push ((float) (i % 13), 0.5f);
    {
        const auto areas = zvui::buildHistoryAreas (history);
        int closes = 0;
        // 3 + 160 = 163 writes, of which the last 160 are visible, so the three entries pushed
        // earlier must have left the strip.
        const auto reduction = pointsOf (areas.reduction, closes);
        // Entry 3 + i holds (i % 13) dB; after 163 writes the left point is entry 3.
        for (int i = 0; i < 160; ++i)
            EXPECT_NEAR (reduction[1 + (size_t) i].y, 401.0f + juce::jmin (1.0f, (float) (i % 13) / 12.0f) * 48.0f, 1.0e-3f);
    }
}

TEST (PaintPassHistory, AWriteCountPastTheIntegerRangeStillPicksValidSlots)
{
    GainReductionHistory history;
    // A remainder of a negative number is negative in C++, so a slot computed as a plain count
    // modulo size would point in front of the array.
    history.writeCount.store (-7);   // what a wrapped count would look like
    const auto areas = zvui::buildHistoryAreas (history);
    EXPECT_FALSE (areas.level.isEmpty());

    // The largest int is the last count before the wrap. Adding to it would overflow, so the slot
    // arithmetic must not go past it. As above, only a finished, non-empty path is asked for.
    history.writeCount.store (std::numeric_limits<int>::max());
    EXPECT_FALSE (zvui::buildHistoryAreas (history).reduction.isEmpty());
}
