#include "editor/paint/LayerFrame.h"

#include <cstring>
#include <optional>

namespace zvui
{
    namespace
    {
        // Copies an RGB layer's pixels into an image of its own, made again at the
        // layer's size when it has another.
        void copyPixels (const juce::Image& from, juce::Image& to)
        {
            jassert (from.getFormat() == juce::Image::RGB);
            if (to.isNull() || to.getBounds() != from.getBounds())
                to = juce::Image (juce::Image::RGB, from.getWidth(), from.getHeight(), false, juce::NativeImageType());

            const juce::Image::BitmapData source (from, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData dest (to, juce::Image::BitmapData::writeOnly);
            const auto rowBytes = (size_t) (source.width * source.pixelStride);

            for (int y = 0; y < source.height; ++y)
                std::memcpy (dest.getLinePointer (y), source.getLinePointer (y), rowBytes);
        }

        // The renderer's way through an area filled with each fill in turn, except that
        // pixels of full coverage are copied from the filled copy, which holds what the
        // fills give there.
        struct AreaRenderer
        {
            using GradientFiller = juce::RenderingHelpers::EdgeTableFillers::Gradient<
                juce::PixelRGB, juce::RenderingHelpers::GradientPixelIterators::Linear>;

            AreaRenderer (juce::Image::BitmapData& destData, const juce::Image::BitmapData& filledData,
                          const std::array<AreaFill, LayerFrame::maxFills>& fills, const juce::AffineTransform& transform)
                : dest (destData), filled (filledData), stride (destData.pixelStride)
            {
                // As the renderer prepares a gradient fill: opacity into the colours, the
                // half-pixel offset, and a plain translation taken into the points.
                for (size_t i = 0; i < fills.size(); ++i)
                {
                    auto gradient = fills[i].gradient;
                    gradient.multiplyOpacity (fills[i].opacity);
                    auto t = transform.translated (-0.5f, -0.5f);

                    if (t.isOnlyTranslation())
                    {
                        gradient.point1.applyTransform (t);
                        gradient.point2.applyTransform (t);
                        t = {};
                    }

                    const auto entries = gradient.createLookupTable (t, tables[i]);
                    fillers[i].emplace (dest, gradient, t, tables[i], entries);
                }
            }

            void setEdgeTableYPos (int y) noexcept
            {
                destLine = dest.getLinePointer (y);
                filledLine = filled.getLinePointer (y);
                for (auto& f : fillers)
                    f->setEdgeTableYPos (y);
            }

            void handleEdgeTablePixel (int x, int alphaLevel) noexcept
            {
                for (auto& f : fillers)
                    f->handleEdgeTablePixel (x, alphaLevel);
            }

            void handleEdgeTablePixelFull (int x) noexcept
            {
                std::memcpy (destLine + x * stride, filledLine + x * stride, (size_t) stride);
            }

            void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
            {
                if (alphaLevel >= 0xff)
                {
                    std::memcpy (destLine + x * stride, filledLine + x * stride, (size_t) (width * stride));
                    return;
                }

                for (auto& f : fillers)
                    f->handleEdgeTableLine (x, width, alphaLevel);
            }

            juce::Image::BitmapData& dest;
            const juce::Image::BitmapData& filled;
            const int stride;
            juce::uint8* destLine = nullptr;
            const juce::uint8* filledLine = nullptr;
            std::array<juce::HeapBlock<juce::PixelARGB>, LayerFrame::maxFills> tables;
            std::array<std::optional<GradientFiller>, LayerFrame::maxFills> fillers;
        };
    }

    bool paintsInSoftware (const juce::Graphics& g)
    {
        return dynamic_cast<const juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext()) != nullptr;
    }

    bool startFrame (LayerFrame& frame, const SectionLayer& layer)
    {
        if (layer.image.getFormat() != juce::Image::RGB)
            return false;

        copyPixels (layer.image, frame.image);
        return true;
    }

    void fillAreaInFrame (LayerFrame& frame, const SectionLayer& layer, const juce::Path& area,
                          std::initializer_list<juce::Rectangle<int>> designClips,
                          const std::array<AreaFill, LayerFrame::maxFills>& fills)
    {
        const auto transform = designToDevicePixels (layer.deviceArea, layer.scale);

        // The clip as the renderer makes it from rectangles under this transform.
        auto clip = frame.image.getBounds();
        for (const auto& r : designClips)
            clip = clip.getIntersection (r.transformedBy (transform));

        if (clip.isEmpty() || area.isEmpty())
            return;

        if (frame.filled.isNull() || frame.filledFromGeneration != layer.generation
            || frame.filled.getBounds() != frame.image.getBounds())
        {
            copyPixels (layer.image, frame.filled);
            frame.filledFromGeneration = layer.generation;

            juce::Graphics g (frame.filled);
            g.addTransform (transform);
            const auto everywhere = frame.filled.getBounds().toFloat().transformedBy (transform.inverted()).expanded (8.0f);
            for (const auto& fill : fills)
            {
                g.setGradientFill (fill.gradient);
                g.setOpacity (fill.opacity);
                g.fillRect (everywhere);
            }
        }

        const juce::EdgeTable coverage (clip, area, transform);
        juce::Image::BitmapData dest (frame.image, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData filled (frame.filled, juce::Image::BitmapData::readOnly);
        AreaRenderer renderer (dest, filled, fills, transform);
        coverage.iterate (renderer);
    }
}
