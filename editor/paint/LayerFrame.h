#pragma once

#include "editor/paint/SectionLayer.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <initializer_list>

namespace zvui
{
    // One fill of an area: a gradient fixed to the section, at an opacity.
    struct AreaFill
    {
        juce::ColourGradient gradient;
        float opacity = 1.0f;
    };

    // A section whose parts move with the audio, painted off screen: each paint starts
    // from the section layer's pixels, the moving parts are drawn over them, and the
    // result reaches the window in one copy. Off screen, an area filled with fills that
    // are fixed to the section takes the pixels it covers whole from a copy of the
    // layer with those fills laid over all of it, and only its edge pixels are blended,
    // fill by fill, as the renderer blends them. The frame is RGB, like the layer it
    // starts from: it paints as the renderer paints into an RGB image at its place.
    struct LayerFrame
    {
        juce::Image image, filled;
        juce::uint32 filledFromGeneration = 0;   // of the layer the filled copy was made from

        static constexpr size_t maxFills = 2;
    };

    // Whether the context draws with the software renderer (the frame's copy would be an
    // upload per paint for the OpenGL renderer).
    bool paintsInSoftware (const juce::Graphics& g);

    // Starts a frame from an up-to-date layer's pixels; false (nothing started) for a
    // layer that is not RGB.
    bool startFrame (LayerFrame& frame, const SectionLayer& layer);

    // Fills an area (design units) of the frame with each fill in turn, held to the clip
    // rectangles (design units, as Graphics::reduceClipRegion takes them). The fills
    // must stay the same for the life of the layer's generation.
    void fillAreaInFrame (LayerFrame& frame, const SectionLayer& layer, const juce::Path& area,
                          std::initializer_list<juce::Rectangle<int>> designClips,
                          const std::array<AreaFill, LayerFrame::maxFills>& fills);
}
