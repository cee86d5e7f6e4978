#include "editor/paint/Toolkit.h"

#include "editor/window/Content.h"
#include "processor/ZorvaneProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // A transparent ARGB canvas of design size w x h at one pixel per unit.
    juce::Image canvas (int w = 200, int h = 200)
    {
        return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    bool isEmpty (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }

    void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const char* where)
    {
        EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << where;
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << where;
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << where;
        EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance) << where;
    }

    //==========================================================================
    // The metrics a font file gives itself: OS/2 typo values when the font asks
    // for them (USE_TYPO_METRICS), else hhea; the rule of the portable metrics.
    struct FileMetrics
    {
        float ascender = 0, descender = 0, capHeight = 0;
    };

    FileMetrics readFileMetrics (const char* resourceName)
    {
        int size = 0;
        const auto* data = reinterpret_cast<const juce::uint8*> (zvui::getNamedResource (resourceName, size));
        const auto u16 = [&] (int at) { return (int) ((data[at] << 8) | data[at + 1]); };
        const auto s16 = [&] (int at) { return (float) (juce::int16) u16 (at); };
        const auto u32 = [&] (int at) { return (u16 (at) << 16) | u16 (at + 2); };

        int hhea = 0, os2 = 0, head = 0;
        for (int i = 0; i < u16 (4); ++i)
        {
            const auto record = 12 + 16 * i;
            const juce::String tag (reinterpret_cast<const char*> (data + record), 4);
            if (tag == "hhea") hhea = u32 (record + 8);
            if (tag == "OS/2") os2 = u32 (record + 8);
            if (tag == "head") head = u32 (record + 8);
        }

        const auto upem = (float) u16 (head + 18);
        const bool useTypo = (u16 (os2 + 62) & 0x80) != 0 && s16 (os2 + 68) != 0;
        FileMetrics m;
        m.ascender = (useTypo ? s16 (os2 + 68) : s16 (hhea + 4)) / upem;
        m.descender = -(useTypo ? s16 (os2 + 70) : s16 (hhea + 6)) / upem;
        m.capHeight = s16 (os2 + 88) / upem;
        return m;
    }
}

TEST (Toolkit, OpacityBecomesTheAlphaByteRoundedHalvesToEven)
{
    const std::pair<float, int> cases[] = {
        { 0.7f, 0xb2 },   // 178.5 -> 178
        { 0.85f, 0xd9 },  // 216.75
        { 0.55f, 0x8c },
        { 0.125f, 32 },   // 31.875
        { 0.5f, 128 },    // 127.5 -> 128
        { 0.0f, 0 },
        { -0.3f, 0 },
        { 1.0f, 255 },
        { 4.0f, 255 },
        { std::nanf (""), 0 },
    };

    for (auto [opacity, expected] : cases)
        EXPECT_EQ ((int) zvui::alphaByte (opacity), expected) << opacity;

    EXPECT_EQ (zvui::withOpacity (zvui::Palette::textSecondary, 0.85f).getARGB(), 0xd99e98aeu);
    EXPECT_EQ (zvui::withOpacity (zvui::Palette::accentPink, 0.55f).getARGB(), 0x8cff2e7eu);
}

TEST (Toolkit, InsetOutlineFloorsItsSizesAtZero)
{
    EXPECT_EQ (zvui::insetOutline ({ 10, 20, 30, 40 }), juce::Rectangle<float> (10.5f, 20.5f, 29, 39));
    EXPECT_EQ (zvui::insetOutline ({ 10, 20, 0.5f, 0 }), juce::Rectangle<float> (10.5f, 20.5f, 0, 0));
}

TEST (Toolkit, MeterLevelsAndBarHeights)
{
    const std::tuple<float, float, float> cases[] = {
        // level, dB, bar height
        { 1.0f, 0.0f, 210.0f },
        { 2.0f, 6.0206f, 210.0f },
        { 0.1f, -20.0f, 140.0f },
        { 0.001f, -60.0f, 0.0f },
        { 1.0e-6f, -60.0f, 0.0f },
        { 0.0f, -60.0f, 0.0f },
        { -0.5f, -60.0f, 0.0f },
    };

    for (auto [level, db, height] : cases)
    {
        EXPECT_NEAR (zvui::meterDb (level), db, 1.0e-3f) << level;
        EXPECT_NEAR (zvui::meterBarHeight (level), height, 1.0e-3f) << level;
    }
}

TEST (Toolkit, ImageScalePlansHalveUntilTheTargetIsLessThanHalf)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<float> area;
        float scale;
        juce::RectanglePlacement placement;
        juce::Rectangle<float> target;
        int pixelW, pixelH;
        std::vector<juce::Point<int>> halvings;
    };

    const auto leftMid = juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
    const Case cases[] = {
        { 400, 160, { 0, 0, 97, 40 }, 1.0f, juce::RectanglePlacement::centred,
          { 0, 0.6f, 97, 38.8f }, 97, 39, { { 200, 80 }, { 100, 40 } } },
        { 800, 331, { 1238, 22, 97, 40 }, 1.0f, juce::RectanglePlacement::centred,
          { 1238.16f, 22, 96.68f, 40 }, 97, 40, { { 400, 165 }, { 200, 82 }, { 100, 41 } } },
        { 800, 331, { 1238, 22, 97, 40 }, 1.5f, juce::RectanglePlacement::centred,
          { 1238.16f, 22, 96.68f, 40 }, 145, 60, { { 400, 165 }, { 200, 82 } } },
        { 900, 349, { 18, 860, 86, 32 }, 1.0f, leftMid,
          { 18, 860, 82.52f, 32 }, 83, 32, { { 450, 174 }, { 225, 87 }, { 112, 43 } } },
        // A tiny target never becomes zero pixels.
        { 50, 50, { 0, 0, 0.2f, 0.2f }, 1.0f, juce::RectanglePlacement::centred,
          { 0, 0, 0.2f, 0.2f }, 1, 1, { { 25, 25 }, { 12, 12 }, { 6, 6 }, { 3, 3 }, { 1, 1 } } },
    };

    for (const auto& c : cases)
    {
        const auto plan = zvui::planImageScale (c.w, c.h, c.area, c.scale, c.placement);
        EXPECT_NEAR (plan.target.getX(), c.target.getX(), 0.01f);
        EXPECT_NEAR (plan.target.getY(), c.target.getY(), 0.01f);
        EXPECT_NEAR (plan.target.getWidth(), c.target.getWidth(), 0.01f);
        EXPECT_NEAR (plan.target.getHeight(), c.target.getHeight(), 0.01f);
        EXPECT_EQ (plan.pixelWidth, c.pixelW);
        EXPECT_EQ (plan.pixelHeight, c.pixelH);
        EXPECT_EQ (plan.halvings, c.halvings) << c.w << " x " << c.h << " at " << c.scale;
    }
}

TEST (Toolkit, ImageWithoutPixelsDrawsNothing)
{
    auto image = canvas();
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::red);
        zvui::drawImageScaled (g, juce::Image(), { 0, 0, 100, 100 }, 1.0f, juce::RectanglePlacement::centred);
    }
    EXPECT_TRUE (isEmpty (image));
}

TEST (Toolkit, ImageIsDrawnAtExactlyItsPixelTarget)
{
    // A solid image reduced by halvings keeps its colour and covers the placed
    // rectangle (97 x 38.8 centred in a 97 x 40 area) and nothing else.
    juce::Image source (juce::Image::ARGB, 400, 160, true);
    source.clear (source.getBounds(), juce::Colour (0xff40c080));

    auto image = canvas();
    {
        juce::Graphics g (image);
        zvui::drawImageScaled (g, source, { 10, 10, 97, 40 }, 1.0f, juce::RectanglePlacement::centred);
    }

    expectNear (image.getPixelAt (50, 30), juce::Colour (0xff40c080), 1, "inside");
    EXPECT_EQ (image.getPixelAt (50, 9).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (108, 30).getAlpha(), 0);
}

TEST (Toolkit, SoftShadowRingsShareOneAlpha)
{
    // Area (50, 50, 100, 60), size 20: the largest ring reaches 10 beyond each
    // side and 22 below the bottom; the next one 7.5 and 16.5.
    const std::pair<float, int> cases[] = { { 0.5f, 32 }, { 0.2f, 13 }, { 4.0f, 255 }, { 10.0f, 255 } };

    for (auto [alpha, ringAlpha] : cases)
    {
        auto image = canvas();
        {
            juce::Graphics g (image);
            zvui::drawSoftShadow (g, { 50, 50, 100, 60 }, 8, 20, alpha);
        }

        const auto outer = image.getPixelAt (100, 130);  // only the largest ring (bottom 132)
        EXPECT_EQ (outer.getAlpha(), ringAlpha) << alpha;
        EXPECT_EQ (outer.getRed(), 0);

        // Inside the area all four rings overlap: darker than any one ring.
        const auto inner = image.getPixelAt (100, 80).getAlpha();
        const auto a = ringAlpha / 255.0;
        EXPECT_NEAR (inner, 255.0 * (1.0 - std::pow (1.0 - a, 4.0)), 2.0) << alpha;

        EXPECT_EQ (image.getPixelAt (100, 134).getAlpha(), 0) << alpha;
        EXPECT_EQ (image.getPixelAt (38, 80).getAlpha(), 0) << alpha;
        EXPECT_EQ (image.getPixelAt (100, 40).getAlpha(), 0) << alpha;
    }
}

TEST (Toolkit, PanelShadeIsTenUnitsAtMostAndFadesOutAtEight)
{
    const auto fill = juce::Colour (0xff808080);

    for (auto height : { 6.0f, 30.0f })
    {
        auto image = canvas();
        {
            juce::Graphics g (image);
            zvui::drawPanel (g, { 20, 20, 100, height }, 0, fill);
        }

        // Near the top the shade darkens the fill.
        EXPECT_LT (image.getPixelAt (60, 21).getRed(), 0x80 - 40);

        if (height > 10)
        {
            // Past 8 units the shade is transparent, past 10 there is none.
            expectNear (image.getPixelAt (60, 28), fill, 1, "after fade");
            expectNear (image.getPixelAt (60, 40), fill, 0, "below shade");
            // Outline on the half-pixel inset: the edge column is the outline colour.
            expectNear (image.getPixelAt (20, 40), zvui::Palette::panelOutline, 1, "outline");
        }
    }
}

TEST (Toolkit, ShadowedPanelDrawsGradientOutlineAndHighlight)
{
    auto image = canvas();
    {
        juce::Graphics g (image);
        zvui::drawShadowedPanel (g, { 40, 40, 120, 100 }, 8, juce::Colour (0xff204060), juce::Colour (0xff604020),
                                 juce::Colours::transparentBlack, 0);
    }

    EXPECT_EQ (image.getPixelAt (100, 20).getAlpha(), 0);        // no shadow when its size is 0
    EXPECT_EQ (image.getPixelAt (100, 150).getAlpha(), 0);
    expectNear (image.getPixelAt (100, 43), juce::Colour (0xff22405e), 2, "top of the gradient");
    expectNear (image.getPixelAt (41, 80), juce::Colour (0xff3a4046), 3, "left edge: no visible outline");
    expectNear (image.getPixelAt (100, 139), juce::Colour (0xff604020), 4, "bottom edge");
    EXPECT_GT (image.getPixelAt (100, 41).getRed(), 0x20 + 2);  // the 0x14ffffff highlight at y 41.2
    expectNear (image.getPixelAt (45, 41), image.getPixelAt (45, 42), 1, "the highlight stops one corner from the side");
}

TEST (Toolkit, KnobBodyShadowReachesRadiusPlusTwoPointFourBelow)
{
    // Radius 18 at (100, 100): largest shadow circle radius 20.4 at (100, 104.8), bottom at 125.2.
    auto image = canvas();
    {
        juce::Graphics g (image);
        zvui::drawKnobBody (g, { 100, 100 }, 18, false);
    }

    EXPECT_EQ (image.getPixelAt (100, 124).getAlpha(), 0x30);
    EXPECT_EQ (image.getPixelAt (100, 126).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 80).getAlpha(), 0);

    // The normal body is dark and lightest towards the upper left.
    const auto upperLeft = image.getPixelAt (96, 92);
    const auto lowerRight = image.getPixelAt (108, 112);
    EXPECT_EQ (upperLeft.getAlpha(), 255);
    EXPECT_GT (upperLeft.getBrightness(), lowerRight.getBrightness());
    EXPECT_LT (upperLeft.getRed(), 0x60);

    // The highlighted body is light.
    auto light = canvas();
    {
        juce::Graphics g (light);
        zvui::drawKnobBody (g, { 100, 100 }, 62, true);
    }
    expectNear (light.getPixelAt (84, 66), juce::Colour (0xfff7f7f9), 3, "highlight point");
    EXPECT_GT (light.getPixelAt (120, 150).getRed(), 0x8c - 4);
}

TEST (Toolkit, MeterBarSpansFollowTheLevel)
{
    const auto top = juce::Colour (0xffffffff);
    const auto bottom = juce::Colour (0xff000000);

    struct Case { float level; int firstFilledRow; };
    const Case cases[] = { { 1.0f, 114 }, { 0.1f, 184 }, { 0.001f, 324 }, { 3.0f, 114 } };

    for (auto c : cases)
    {
        auto image = canvas (40, 400);
        {
            juce::Graphics g (image);
            zvui::paintMeterBar (g, 10, 7, c.level, top, bottom);
        }

        EXPECT_EQ (image.getPixelAt (13, c.firstFilledRow - 1).getAlpha(), 0) << c.level;
        if (c.firstFilledRow < 324)
        {
            EXPECT_EQ (image.getPixelAt (13, c.firstFilledRow).getAlpha(), 255) << c.level;
            EXPECT_EQ (image.getPixelAt (13, 323).getAlpha(), 255) << c.level;
        }
        EXPECT_EQ (image.getPixelAt (13, 324).getAlpha(), 0) << c.level;
        EXPECT_EQ (image.getPixelAt (9, 300).getAlpha(), 0) << c.level;
        EXPECT_EQ (image.getPixelAt (17, 300).getAlpha(), 0) << c.level;
    }

    // The gradient spans 114..324 whatever the bar's height: at -20 dB the bar's
    // top row already shows a third of the way down the gradient.
    auto image = canvas (40, 400);
    {
        juce::Graphics g (image);
        zvui::paintMeterBar (g, 10, 7, 0.1f, top, bottom);
    }
    EXPECT_NEAR (image.getPixelAt (13, 184).getRed(), 255.0 * (1.0 - 70.5 / 210.0), 3.0);
    EXPECT_LT (image.getPixelAt (13, 323).getRed(), 4);
}

TEST (Toolkit, IconsOutsideTheGlyphsDrawNothing)
{
    for (int glyph : { -1, 5, 99 })
    {
        auto image = canvas (40, 40);
        {
            juce::Graphics g (image);
            zvui::drawIcon (g, { 0, 0, 40, 40 }, static_cast<zvui::Icon> (glyph), juce::Colours::white);
        }
        EXPECT_TRUE (isEmpty (image)) << glyph;
    }

    // More: three dots of diameter 3.2 six units apart, nothing between them.
    auto image = canvas (40, 40);
    {
        juce::Graphics g (image);
        zvui::drawIcon (g, { 0, 0, 40, 40 }, zvui::Icon::More, juce::Colours::white);
    }
    for (int x : { 14, 20, 26 })
        EXPECT_GT (image.getPixelAt (x, 20).getAlpha(), 200) << x;
    EXPECT_EQ (image.getPixelAt (17, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 23).getAlpha(), 0);
}

TEST (Toolkit, UndoAndRedoAreMirrorImages)
{
    juce::Image images[2] = { canvas (40, 40), canvas (40, 40) };
    for (int i = 0; i < 2; ++i)
    {
        juce::Graphics g (images[i]);
        zvui::drawIcon (g, { 0, 0, 40, 40 }, i == 0 ? zvui::Icon::Undo : zvui::Icon::Redo, juce::Colours::white);
    }

    EXPECT_FALSE (isEmpty (images[0]));
    int differences = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            differences += std::abs (images[0].getPixelAt (x, y).getAlpha() - images[1].getPixelAt (39 - x, y).getAlpha()) > 40;
    EXPECT_EQ (differences, 0);

    // Undo's arrowhead is on the left: the point (cx - 6, cy - 4) = (14, 16).
    EXPECT_GT (images[0].getPixelAt (14, 16).getAlpha(), 100);
    EXPECT_GT (images[1].getPixelAt (26, 16).getAlpha(), 100);
}

TEST (Toolkit, LogoMarkScalesWithTheWidth)
{
    auto image = canvas (100, 100);
    {
        juce::Graphics g (image);
        zvui::drawLogoMark (g, { 0, 0, 100, 100 });
    }

    expectNear (image.getPixelAt (50, 85), juce::Colour (0xff121015), 1, "hexagon fill");
    EXPECT_EQ (image.getPixelAt (50, 2).getAlpha(), 0) << "above the hexagon's top corner";
    EXPECT_EQ (image.getPixelAt (5, 50).getAlpha(), 0) << "left of the hexagon";
    // Dashed bar at y 31: dashes 3 on, 3 off from x 25.
    EXPECT_GT (image.getPixelAt (26, 31).getRed(), 0x60);
    EXPECT_LT (image.getPixelAt (29, 31).getRed(), 0x20);
    // Zig-zag stroke: the lower-left end is bluer than the upper-right end of the gradient.
    const auto left = image.getPixelAt (27, 60);
    const auto right = image.getPixelAt (73, 45);
    EXPECT_GT (left.getBlue(), left.getRed());
    EXPECT_GT (right.getRed(), left.getRed());

    // At half the width everything halves.
    auto half = canvas (50, 50);
    {
        juce::Graphics g (half);
        zvui::drawLogoMark (g, { 0, 0, 50, 50 });
    }
    expectNear (half.getPixelAt (25, 42), juce::Colour (0xff121015), 1, "half-size fill");
    EXPECT_EQ (half.getPixelAt (25, 0).getAlpha(), 0);
}

TEST (Toolkit, LabelsAreNeverShortenedAndKerningZeroKeepsTheFont)
{
    zvui::Assets assets;
    const auto font = assets.mediumFont (12.0f).withExtraKerningFactor (0.05f);
    const juce::String text ("OVERSAMPLING WIDE TEXT");

    auto label = canvas (60, 20);
    auto plain = canvas (60, 20);
    auto ellipsis = canvas (60, 20);
    {
        juce::Graphics g (label);
        zvui::drawLabel (g, text, { 0, 0, 60, 20 }, font, juce::Colours::white, juce::Justification::centredLeft, 0.0f);
    }
    {
        juce::Graphics g (plain);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, juce::Rectangle<float> (0, 0, 60, 20), juce::Justification::centredLeft, false);
    }
    {
        juce::Graphics g (ellipsis);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, juce::Rectangle<float> (0, 0, 60, 20), juce::Justification::centredLeft, true);
    }

    EXPECT_TRUE (samePixels (label, plain));
    EXPECT_FALSE (samePixels (label, ellipsis));

    // Positive kerning spaces the letters wider.
    const auto spaced = assets.mediumFont (12.0f).withExtraKerningFactor (0.3f);
    EXPECT_GT (spaced.getStringWidthFloat (text), assets.mediumFont (12.0f).getStringWidthFloat (text) + 20.0f);
}

TEST (Toolkit, EmbeddedFontsAreSizedByTheirOwnAscenderAndDescender)
{
    zvui::Assets assets;
    const std::pair<juce::Typeface*, const char*> cases[] = {
        { assets.lightTypeface.get(), "JuraLight_ttf" },
        { assets.mediumTypeface.get(), "JuraMedium_ttf" },
        { assets.monoTypeface.get(), "GeistMonoRegular_ttf" },
    };

    for (auto [typeface, name] : cases)
    {
        ASSERT_NE (typeface, nullptr) << name;
        const auto metrics = readFileMetrics (name);
        const auto total = metrics.ascender + metrics.descender;

        for (auto height : { 8.5f, 12.0f, 24.0f })
        {
            const juce::Font font = juce::FontOptions (juce::Typeface::Ptr (typeface)).withHeight (height);
            EXPECT_FLOAT_EQ (font.getHeight(), height) << name;
            EXPECT_NEAR (font.getAscent(), height * metrics.ascender / total, 1.0e-3f) << name;
            EXPECT_NEAR (font.getDescent(), height * metrics.descender / total, 1.0e-3f) << name;

            // The drawn outline of a capital is the cap height at that em size.
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, "H", 0, 0);
            const auto bounds = glyphs.getBoundingBox (0, 1, false);
            juce::Path outline;
            glyphs.createPath (outline);
            EXPECT_NEAR (outline.getBounds().getHeight(), height * metrics.capHeight / total, 0.01f * height) << name;
            EXPECT_GT (bounds.getWidth(), 0.0f);
        }
    }

    // The mono and medium helpers give the same fonts.
    EXPECT_EQ (assets.mediumFont (9.0f), juce::Font (juce::FontOptions (assets.mediumTypeface).withHeight (9.0f)));
    EXPECT_EQ (assets.monoFont (9.0f).getTypefacePtr(), assets.monoTypeface);
}

//==============================================================================
class PillButton : public ::testing::Test
{
protected:
    juce::Image render (bool on, bool hover)
    {
        auto image = canvas (120, 40);
        juce::Graphics g (image);
        content.drawPillButton (g, { 10, 5, 100, 30 }, "COMP", on, hover, 10.0f);
        return image;
    }

    ZorvaneProcessor processor;
    zvui::Content content { processor };
};

TEST_F (PillButton, OnWinsOverHoverAndOffHasNoBackground)
{
    const auto onAndHover = render (true, true);
    EXPECT_TRUE (samePixels (onAndHover, render (true, false)));
    expectNear (onAndHover.getPixelAt (15, 30), zvui::Palette::controlOutline, 0, "on fill");
    EXPECT_EQ (onAndHover.getPixelAt (10, 30).getAlpha(), 0) << "the fill is inset by one unit";

    const auto hover = render (false, true);
    EXPECT_EQ (hover.getPixelAt (15, 30).getARGB(), 0x12ffffffu);

    const auto off = render (false, false);
    EXPECT_EQ (off.getPixelAt (15, 30).getAlpha(), 0);
    EXPECT_EQ (off.getPixelAt (15, 7).getAlpha(), 0);

    // Labels: bright when on, secondary when hovered, dimmer when off.
    const auto brightest = [] (const juce::Image& image)
    {
        int best = 0;
        for (int y = 10; y < 30; ++y)
            for (int x = 40; x < 80; ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());
        return best;
    };
    EXPECT_NEAR (brightest (off), brightest (hover) * 0xd9 / 255.0, 2.0);
    EXPECT_GT (brightest (hover), 200);
}

TEST (Toolkit, CharactersAFontLacksAreDrawnWithASystemFontNotAsABox)
{
    // Jura has no arrow; the chain caption "BANDAS → CARÁCTER" must not show the missing-glyph box.
    zvui::Assets assets;
    const auto font = assets.mediumFont (18.0f);
    const auto outline = [&] (const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0, 0);
        juce::Path path;
        glyphs.createPath (path);
        return path;
    };

    const auto arrow = outline (zvui::utf8Text ("→"));
    const auto box = outline (juce::String::charToString ((juce::juce_wchar) 0x10fffd));
    EXPECT_FALSE (arrow.isEmpty());
    EXPECT_FALSE (box.isEmpty()) << "the font's missing-glyph shape";
    EXPECT_FALSE (arrow == box);
    // An arrow is wider than tall; the font's box is taller than wide.
    EXPECT_GT (arrow.getBounds().getWidth(), 1.5f * arrow.getBounds().getHeight());

    // Characters the font has keep its own glyphs, advances and kerning.
    int size = 0;
    const auto* data = zvui::getNamedResource ("JuraMedium_ttf", size);
    const juce::Font raw = juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size)).withHeight (18.0f);
    for (auto text : { "AV", "CARÁCTER", "LIMITADOR 0123" })
    {
        const auto t = zvui::utf8Text (text);
        EXPECT_FLOAT_EQ (font.getStringWidthFloat (t), raw.getStringWidthFloat (t)) << text;

        juce::GlyphArrangement rawGlyphs;
        rawGlyphs.addLineOfText (raw, t, 0, 0);
        juce::Path rawPath;
        rawGlyphs.createPath (rawPath);
        EXPECT_TRUE (outline (t) == rawPath) << text;
    }

    // A mixed run: the text around the arrow is laid out as without it.
    EXPECT_NEAR (font.getStringWidthFloat (zvui::utf8Text ("A → B")),
                 raw.getStringWidthFloat ("A ") + font.getStringWidthFloat (zvui::utf8Text ("→")) + raw.getStringWidthFloat (" B"),
                 0.01f);
}
