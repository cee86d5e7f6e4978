#include "editor/paint/Toolkit.h"

#include "editor/window/Content.h"
#include "editor/layout/Geometry.h"

#include <cmath>

namespace zvui
{
namespace
{
    constexpr float meterTop = meterSpanTop;
    constexpr float meterBottom = meterSpanBottom;
    constexpr float meterSpan = meterBottom - meterTop;

    juce::Rectangle<float> floorSizes (float x, float y, float w, float h) noexcept
    {
        return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
    }

    juce::Rectangle<float> circleBounds (float cx, float cy, float radius) noexcept
    {
        return floorSizes (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
    }
}

juce::uint8 alphaByte (float opacity) noexcept
{
    if (! (opacity > 0.0f))
        return 0;

    if (opacity >= 1.0f)
        return 255;

    // The default rounding mode rounds halves to even (0.7 -> 178.5 -> 178).
    const float scaled = opacity * 255.0f;
    return (juce::uint8) std::nearbyint (scaled);
}

juce::Colour withOpacity (juce::Colour colour, float opacity) noexcept
{
    return colour.withAlpha (alphaByte (opacity));
}

juce::Rectangle<float> insetOutline (juce::Rectangle<float> area) noexcept
{
    return floorSizes (area.getX() + 0.5f, area.getY() + 0.5f, area.getWidth() - 1.0f, area.getHeight() - 1.0f);
}

float meterDb (float linearLevel) noexcept
{
    if (! (linearLevel > 0.0f))
        return -60.0f;

    return juce::jmax (-60.0f, 20.0f * std::log10 (linearLevel));
}

float meterBarHeight (float linearLevel) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (meterDb (linearLevel) + 60.0f) / 60.0f) * meterSpan;
}

ImageScalePlan planImageScale (int imageWidth, int imageHeight, juce::Rectangle<float> area,
                               float physicalScale, juce::RectanglePlacement placement)
{
    ImageScalePlan plan;
    plan.target = placement.appliedTo (juce::Rectangle<float> (0.0f, 0.0f, (float) imageWidth, (float) imageHeight),
                                       area);
    plan.pixelWidth = juce::jmax (1, juce::roundToInt (plan.target.getWidth() * physicalScale));
    plan.pixelHeight = juce::jmax (1, juce::roundToInt (plan.target.getHeight() * physicalScale));

    auto w = imageWidth;
    auto h = imageHeight;

    while (w >= 2 * plan.pixelWidth && h >= 2 * plan.pixelHeight)
    {
        w /= 2;
        h /= 2;
        plan.halvings.push_back ({ w, h });
    }

    return plan;
}

//==============================================================================
void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                const juce::Font& font, juce::Colour colour, juce::Justification justification,
                float extraKerning)
{
    g.setColour (colour);
    g.setFont (extraKerning > 0.0f ? font.withExtraKerningFactor (extraKerning) : font);
    g.drawText (text, area, justification, false);
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour fill)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, cornerSize);

    g.setColour (Palette::panelOutline);
    g.drawRoundedRectangle (insetOutline (area), cornerSize, 1.0f);

    const auto y = area.getY();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x70000000), 0.0f, y,
                                             juce::Colour (0x00000000), 0.0f, y + 8.0f, false));
    g.fillRoundedRectangle (floorSizes (area.getX(), y, area.getWidth(), juce::jmin (area.getHeight(), 10.0f)),
                            cornerSize);
}

void drawShadowedPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                        juce::Colour top, juce::Colour bottom, juce::Colour outlineColour,
                        float shadowSize)
{
    if (shadowSize > 0.0f)
        drawSoftShadow (g, area, cornerSize, shadowSize, 0.45f);

    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();

    g.setGradientFill (juce::ColourGradient (top, 0.0f, y, bottom, 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, cornerSize);

    g.setColour (outlineColour);
    g.drawRoundedRectangle (insetOutline (area), cornerSize, 1.0f);

    g.setColour (juce::Colour (0x14ffffff));
    g.drawLine (x + cornerSize, y + 1.2f, x + w - cornerSize, y + 1.2f, 1.0f);
}

void drawSoftShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                     float size, float alpha)
{
    g.setColour (juce::Colours::black.withAlpha (alphaByte (alpha / 4.0f)));

    for (int n = 4; n >= 1; --n)
    {
        const auto s = (float) n * size / 4.0f;
        const auto e = s / 2.0f;
        g.fillRoundedRectangle (floorSizes (area.getX() - e, area.getY() + 0.6f * s - e,
                                            area.getWidth() + s, area.getHeight() + s),
                                cornerSize + e);
    }
}

void drawKnobBody (juce::Graphics& g, juce::Point<float> centre, float radius, bool highlighted)
{
    const auto cx = centre.x;
    const auto cy = centre.y;
    const auto r = radius;

    g.setColour (juce::Colour (0x30000000));

    for (int n = 3; n >= 1; --n)
    {
        const auto grow = 0.8f * (float) n;
        g.fillEllipse (floorSizes (cx - r - grow, cy - r + grow, 2.0f * r + 2.0f * grow, 2.0f * r + 2.0f * grow));
    }

    const juce::Point<float> highlight = highlighted ? juce::Point<float> (cx - 0.25f * r, cy - 0.55f * r)
                                                     : juce::Point<float> (cx - 0.2f * r, cy - 0.45f * r);
    const juce::Point<float> edge = highlighted ? juce::Point<float> (cx + 0.4f * r, cy + r)
                                                : juce::Point<float> (cx + 0.5f * r, cy + r);

    juce::ColourGradient body (highlighted ? juce::Colour (0xfff7f7f9) : juce::Colour (0xff55515c), highlight,
                               highlighted ? juce::Colour (0xff8c8992) : juce::Colour (0xff141317), edge, true);
    body.addColour (highlighted ? 0.45 : 0.48, highlighted ? juce::Colour (0xffc9c7cf) : juce::Colour (0xff2a272f));

    g.setGradientFill (body);
    g.fillEllipse (circleBounds (cx, cy, r));

    if (highlighted)
    {
        g.setColour (juce::Colour (0x40000000));
        g.drawEllipse (circleBounds (cx, cy, r), 1.0f);
    }
    else
    {
        g.setColour (juce::Colour (0x2effffff));
        g.drawEllipse (insetOutline (circleBounds (cx, cy, r)), 0.8f);
    }
}

void drawImageScaled (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                      float physicalScale, juce::RectanglePlacement placement)
{
    if (! image.isValid())
        return;

    const auto plan = planImageScale (image.getWidth(), image.getHeight(), area, physicalScale, placement);

    auto copy = image.convertedToFormat (juce::Image::ARGB);

    for (auto size : plan.halvings)
        copy = copy.rescaled (size.x, size.y, juce::Graphics::highResamplingQuality);

    copy = copy.rescaled (plan.pixelWidth, plan.pixelHeight, juce::Graphics::highResamplingQuality);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (copy, plan.target, juce::RectanglePlacement::stretchToFit);
}

void drawIcon (juce::Graphics& g, juce::Rectangle<float> area, Icon icon, juce::Colour colour)
{
    const auto cx = area.getCentreX();
    const auto cy = area.getCentreY();
    juce::Path path;

    switch (icon)
    {
        case Icon::Undo:
        case Icon::Redo:
        {
            const auto f = icon == Icon::Undo ? 1.0f : -1.0f;
            path.startNewSubPath (cx - 5.0f * f, cy - 4.0f);
            path.lineTo (cx + 2.0f * f, cy - 4.0f);
            path.quadraticTo (cx + 7.0f * f, cy - 4.0f, cx + 7.0f * f, cy + 1.0f);
            path.quadraticTo (cx + 7.0f * f, cy + 6.0f, cx + 2.0f * f, cy + 6.0f);
            path.lineTo (cx - f, cy + 6.0f);
            path.startNewSubPath (cx - 2.0f * f, cy - 8.0f);
            path.lineTo (cx - 6.0f * f, cy - 4.0f);
            path.lineTo (cx - 2.0f * f, cy);
            break;
        }

        case Icon::Copy:
            path.addRoundedRectangle (cx - 3.0f, cy - 3.0f, 9.0f, 9.0f, 1.5f);
            path.startNewSubPath (cx + 3.0f, cy - 4.0f);
            path.lineTo (cx + 3.0f, cy - 6.0f);
            path.lineTo (cx - 6.0f, cy - 6.0f);
            path.lineTo (cx - 6.0f, cy + 3.0f);
            path.lineTo (cx - 4.0f, cy + 3.0f);
            break;

        case Icon::Power:
            path.addCentredArc (cx, cy, 7.0f, 7.0f, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
            path.startNewSubPath (cx, cy - 9.0f);
            path.lineTo (cx, cy - 2.0f);
            break;

        case Icon::More:
        default:
            break;
    }

    g.setColour (colour);

    if (! path.isEmpty())
        g.strokePath (path, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (icon == Icon::More)
        for (int i = -1; i <= 1; ++i)
            g.fillEllipse (cx + 6.0f * (float) i - 1.6f, cy - 1.6f, 3.2f, 3.2f);
}

void drawLogoMark (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto u = area.getWidth() / 100.0f;
    const auto grid = [&] (float a, float b) { return juce::Point<float> (x + a * u, y + b * u); };
    // A path through grid points, closed or open.
    const auto through = [&] (std::initializer_list<juce::Point<float>> points, bool closed)
    {
        juce::Path path;
        bool first = true;
        for (auto p : points)
        {
            const auto at = grid (p.x, p.y);
            if (first)
                path.startNewSubPath (at);
            else
                path.lineTo (at);
            first = false;
        }
        if (closed)
            path.closeSubPath();
        return path;
    };

    const auto hexagon = through ({ { 50.0f, 5.0f }, { 89.0f, 27.5f }, { 89.0f, 72.5f },
                                    { 50.0f, 95.0f }, { 11.0f, 72.5f }, { 11.0f, 27.5f } }, true);

    g.setColour (juce::Colour (0xff121015));
    g.fillPath (hexagon);

    g.setGradientFill (Palette::accentGradient (area.getBottomLeft(), area.getTopRight()));
    g.strokePath (hexagon, juce::PathStrokeType (3.0f * u, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    juce::Path bar;
    bar.startNewSubPath (grid (25.0f, 31.0f));
    bar.lineTo (grid (75.0f, 31.0f));

    const float dashes[] = { 3.0f * u, 3.0f * u };
    juce::Path dashed;
    juce::PathStrokeType (1.6f * u, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (dashed, bar, dashes, 2);

    g.setColour (juce::Colour (0x8cf4f4f6));
    g.fillPath (dashed);

    const auto zigzag = through ({ { 27.0f, 70.0f }, { 27.0f, 37.0f }, { 39.0f, 37.0f }, { 50.0f, 58.0f },
                                   { 61.0f, 37.0f }, { 73.0f, 37.0f }, { 73.0f, 70.0f } }, false);

    g.setGradientFill (Palette::accentGradient (area.getBottomLeft(), area.getTopRight()));
    g.strokePath (zigzag, juce::PathStrokeType (7.0f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintMeterBar (juce::Graphics& g, float x, float width, float linearLevel,
                    juce::Colour top, juce::Colour bottom)
{
    const auto height = meterBarHeight (linearLevel);

    g.setGradientFill (juce::ColourGradient (top, 0.0f, meterTop, bottom, 0.0f, meterBottom, false));
    g.fillRect (juce::Rectangle<float> (x, meterBottom - height, width, height));
}

//==============================================================================
void Content::drawPillButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                              bool on, bool hover, float fontHeight)
{
    const auto inner = floorSizes (area.getX() + 1.0f, area.getY() + 1.0f, area.getWidth() - 2.0f, area.getHeight() - 2.0f);
    auto labelColour = withOpacity (Palette::textSecondary, 0.85f);

    if (on)
    {
        g.setColour (Palette::controlOutline);
        g.fillRoundedRectangle (inner, 4.0f);
        g.setColour (juce::Colour (0x1effffff));
        g.drawLine (area.getX() + 4.0f, area.getY() + 1.5f, area.getRight() - 4.0f, area.getY() + 1.5f, 1.0f);
        labelColour = Palette::textPrimary;
    }
    else if (hover)
    {
        g.setColour (juce::Colour (0x12ffffff));
        g.fillRoundedRectangle (inner, 4.0f);
        labelColour = Palette::textSecondary;
    }

    const auto font = assets != nullptr ? assets->mediumFont (fontHeight)
                                        : juce::Font (juce::FontOptions().withHeight (fontHeight));
    drawLabel (g, text, area, font, labelColour, juce::Justification::centred, 0.12f);
}
}
