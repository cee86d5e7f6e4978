#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace zvui
{
    // A section's parts that change only with parameters and the pointer, kept as
    // pixels: the static layer's pixels under the section with those parts painted
    // over them, cut on the device pixel grid so that drawing it back is a plain
    // copy of the same pixels a direct paint would give. It is painted again
    // whenever its key (every value those parts read), the scale or the static
    // layer changes.
    struct SectionLayer
    {
        juce::Image image;
        juce::Rectangle<int> deviceArea;
        std::vector<float> key;
        float scale = -1.0f;
        const void* staticPixels = nullptr;
        juce::uint32 generation = 0;   // changes with every paint of its parts: what is made from it knows when to follow
    };

    // Draws paintParts through the layer, or directly when the static layer does not
    // match the graphics context's pixel scale (or layers are switched off).
    void drawThroughSectionLayer (juce::Graphics& g, SectionLayer& layer, const juce::Image& staticLayer,
                                  float staticLayerScale, juce::Rectangle<float> designArea, std::vector<float> key,
                                  const std::function<void (juce::Graphics&)>& paintParts);

    // The first half of drawThroughSectionLayer: brings the layer up to date and says
    // whether it holds the area's pixels at the context's scale. When it does not,
    // nothing was painted (the caller paints the parts directly).
    bool updateSectionLayer (const juce::Graphics& g, SectionLayer& layer, const juce::Image& staticLayer,
                             float staticLayerScale, juce::Rectangle<float> designArea, std::vector<float> key,
                             const std::function<void (juce::Graphics&)>& paintParts);

    // Copies pixels cut on the device grid at deviceArea (a layer's, or a frame made
    // from one) to the same device pixels of the context.
    void drawDevicePixels (juce::Graphics& g, const juce::Image& pixels, juce::Rectangle<int> deviceArea, float scale);

    // The transform that maps design units onto pixels cut at deviceArea.
    juce::AffineTransform designToDevicePixels (juce::Rectangle<int> deviceArea, float scale);

    // A stroke's outline kept between paints and built again only when the path, the
    // stroke type or the pixel scale changes: filling it gives what strokePath gives.
    struct CachedStroke
    {
        juce::Path source, outline;
        juce::PathStrokeType type { -1.0f };
        float scale = -1.0f;
    };

    void strokeThroughCache (juce::Graphics& g, CachedStroke& cache, const juce::Path& path,
                             const juce::PathStrokeType& type);

    // fillPath with the clip first held to a few units around the path. The renderer
    // works out a shape's coverage over every row of the clip's bounds; a clip that
    // still holds the whole shape (or keeps the old clip's edges where the shape
    // reaches them) gives the very same pixels for much less work.
    void fillPathInItsBounds (juce::Graphics& g, const juce::Path& path);

    // Whether drawThroughSectionLayer, given this static layer and the graphics context's
    // pixel scale, draws the layer's pixels over the whole of its area (rather than
    // painting the parts directly).
    bool sectionLayerCoversItsArea (const juce::Graphics& g, const juce::Image& staticLayer, float staticLayerScale);

    // Section layers are on by default; tests and the benchmark compare with direct painting.
    void setSectionLayersEnabled (bool enabled) noexcept;
}
