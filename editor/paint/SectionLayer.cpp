#include "editor/paint/SectionLayer.h"

#include <cmath>

namespace zvui
{
    namespace
    {
        bool layersEnabled = true;   // message thread only
        juce::uint32 layerPaints = 0;  // message thread only: one count for all layers, so a generation is never reused
    }

    void setSectionLayersEnabled (bool enabled) noexcept
    {
        layersEnabled = enabled;
    }

    bool sectionLayerCoversItsArea (const juce::Graphics& g, const juce::Image& staticLayer, float staticLayerScale)
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        return layersEnabled && ! staticLayer.isNull() && scale > 0.0f && scale == staticLayerScale;
    }

    void strokeThroughCache (juce::Graphics& g, CachedStroke& cache, const juce::Path& path,
                             const juce::PathStrokeType& type)
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

        if (scale != cache.scale || type != cache.type || path != cache.source)
        {
            cache.source = path;
            cache.type = type;
            cache.scale = scale;
            cache.outline.clear();
            type.createStrokedPath (cache.outline, path, {}, scale);
        }

        fillPathInItsBounds (g, cache.outline);
    }

    void fillPathInItsBounds (juce::Graphics& g, const juce::Path& path)
    {
        const auto area = path.getBounds().expanded (3.0f).getSmallestIntegerContainer();
        if (! g.clipRegionIntersects (area))
            return;

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        g.fillPath (path);
    }

    juce::AffineTransform designToDevicePixels (juce::Rectangle<int> deviceArea, float scale)
    {
        return juce::AffineTransform::scale (scale).translated ((float) -deviceArea.getX(), (float) -deviceArea.getY());
    }

    bool updateSectionLayer (const juce::Graphics& g, SectionLayer& layer, const juce::Image& staticLayer,
                             float staticLayerScale, juce::Rectangle<float> designArea, std::vector<float> key,
                             const std::function<void (juce::Graphics&)>& paintParts)
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

        if (! layersEnabled)
            return false;

        // The static layer lies 1:1 on the device grid only at its own scale.
        if (staticLayer.isNull() || scale <= 0.0f || scale != staticLayerScale)
        {
            layer = {};
            return false;
        }

        const auto deviceArea = (designArea * scale).getSmallestIntegerContainer().getIntersection (staticLayer.getBounds());
        if (deviceArea.isEmpty())
            return false;

        const auto* staticPixels = staticLayer.getPixelData();

        if (layer.image.isNull() || layer.scale != scale || layer.deviceArea != deviceArea
            || layer.staticPixels != staticPixels || layer.key != key)
        {
            layer.image = staticLayer.getClippedImage (deviceArea).createCopy();
            layer.deviceArea = deviceArea;
            layer.scale = scale;
            layer.staticPixels = staticPixels;
            layer.key = std::move (key);
            layer.generation = ++layerPaints;

            juce::Graphics parts (layer.image);
            parts.addTransform (designToDevicePixels (deviceArea, scale));
            paintParts (parts);
        }

        return true;
    }

    void drawDevicePixels (juce::Graphics& g, const juce::Image& pixels, juce::Rectangle<int> deviceArea, float scale)
    {
        // A 1/64 pixel nudge keeps the rounding of the design-to-device mapping on the
        // whole pixel, so the renderer copies the pixels instead of resampling them.
        g.setColour (juce::Colours::black);
        g.drawImageTransformed (pixels,
                                juce::AffineTransform::translation ((float) deviceArea.getX() + 1.0f / 64.0f,
                                                                    (float) deviceArea.getY() + 1.0f / 64.0f)
                                    .scaled (1.0f / scale));
    }

    void drawThroughSectionLayer (juce::Graphics& g, SectionLayer& layer, const juce::Image& staticLayer,
                                  float staticLayerScale, juce::Rectangle<float> designArea, std::vector<float> key,
                                  const std::function<void (juce::Graphics&)>& paintParts)
    {
        if (updateSectionLayer (g, layer, staticLayer, staticLayerScale, designArea, std::move (key), paintParts))
            drawDevicePixels (g, layer.image, layer.deviceArea, layer.scale);
        else
            paintParts (g);
    }
}
