#pragma once

#include "editor/JuceCompat.h"
#include "editor/paint/Palette.h"

#include <vector>

// The drawing vocabulary every paint step of the editor shares. All functions
// draw in design units (the caller's transform maps them to pixels), set the
// colour, gradient and font they need and leave them set: none saves or
// restores the graphics state.
namespace zvui
{
    // Glyphs of drawIcon.
    enum class Icon : int
    {
        Undo = 0,
        Redo = 1,
        Copy = 2,
        Power = 3,
        More = 4
    };

    //==========================================================================
    // Numbers behind the primitives (testable without drawing).

    // An opacity 0..1 as an alpha byte: a x 255 in single precision, rounded to
    // the nearest with halves to even; 0 at or below 0, 255 at or above 1.
    juce::uint8 alphaByte (float opacity) noexcept;

    // The colour's RGB with the opacity as its alpha byte.
    juce::Colour withOpacity (juce::Colour colour, float opacity) noexcept;

    // The 1 px outline rectangle of a filled shape: inset by half a unit, sizes floored at 0.
    juce::Rectangle<float> insetOutline (juce::Rectangle<float> area) noexcept;

    // 20 log10 (level), at least -60; -60 for a level of 0 or below.
    float meterDb (float linearLevel) noexcept;

    // Height of an input meter bar (0..210 design units) for a linear level.
    float meterBarHeight (float linearLevel) noexcept;

    // Where drawImageScaled puts an image and how it gets there: the placed
    // rectangle in design units, its size in pixels, and the sizes after each
    // halving step before the final rescale.
    struct ImageScalePlan
    {
        juce::Rectangle<float> target;
        int pixelWidth = 0;
        int pixelHeight = 0;
        std::vector<juce::Point<int>> halvings;
    };

    ImageScalePlan planImageScale (int imageWidth, int imageHeight, juce::Rectangle<float> area,
                                   float physicalScale, juce::RectanglePlacement placement);

    //==========================================================================
    // Primitives.

    // One line of text in the area; extra kerning above 0 letter-spaces the
    // font. Never shortened with an ellipsis.
    void drawLabel (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                    const juce::Font& font, juce::Colour colour, juce::Justification justification,
                    float extraKerning);

    // Recessed rounded panel: fill, outline, and a dark shade along the top.
    void drawPanel (juce::Graphics&, juce::Rectangle<float> area, float cornerSize, juce::Colour fill);

    // Raised rounded panel: optional soft shadow, vertical gradient, outline, top highlight.
    void drawShadowedPanel (juce::Graphics&, juce::Rectangle<float> area, float cornerSize,
                            juce::Colour top, juce::Colour bottom, juce::Colour outlineColour,
                            float shadowSize);

    // Soft drop shadow: four overlapping black rings, offset downwards.
    void drawSoftShadow (juce::Graphics&, juce::Rectangle<float> area, float cornerSize,
                         float size, float alpha);

    // Knob disc with its drop shadow; the highlighted look is the light metallic disc.
    void drawKnobBody (juce::Graphics&, juce::Point<float> centre, float radius, bool highlighted);

    // The image fitted into the area with the placement, reduced by halving
    // steps to exactly the pixels it covers at the physical scale, then drawn.
    // An image without pixel data draws nothing.
    void drawImageScaled (juce::Graphics&, const juce::Image& image, juce::Rectangle<float> area,
                          float physicalScale, juce::RectanglePlacement placement);

    // One line-drawn glyph centred in the area.
    void drawIcon (juce::Graphics&, juce::Rectangle<float> area, Icon icon, juce::Colour colour);

    // The product's logo mark, laid out on a 100-unit grid of the area's width.
    void drawLogoMark (juce::Graphics&, juce::Rectangle<float> area);

    // One vertical input meter bar growing upwards from y 324, with a gradient
    // fixed to the whole span 114..324.
    void paintMeterBar (juce::Graphics&, float x, float width, float linearLevel,
                        juce::Colour top, juce::Colour bottom);
}
