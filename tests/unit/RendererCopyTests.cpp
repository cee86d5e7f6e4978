// The software renderer's copy of an opaque RGB image onto an ARGB one (what every
// kept layer of the editor goes through on its way into a Linux window) converts
// several pixels at a time: each pixel must still come out with its own bytes and
// full alpha, whatever the row's length, position and the source's row stride.

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
    juce::Image noiseImage (int width, int height, juce::uint32 seed)
    {
        juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        juce::Random random ((juce::int64) seed);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));

        return image;
    }
}

TEST (RendererCopy, OpaqueRgbRowsReachAnArgbImageByteForByte)
{
    const auto source = noiseImage (64, 6, 7);

    struct Case { int sourceX, width, destX; };
    std::vector<Case> cases;
    for (int width = 1; width <= 41; ++width)
        cases.push_back ({ width % 5, width, (width * 3) % 7 });
    cases.push_back ({ 0, 64, 0 });   // the whole source row
    cases.push_back ({ 60, 4, 2 });   // the last pixels of the source's rows

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("width " + std::to_string (c.width) + " from x " + std::to_string (c.sourceX));
        juce::Image dest (juce::Image::ARGB, 80, 8, true, juce::SoftwareImageType());

        {
            juce::Graphics g (dest);
            // A part of the source: its rows are longer than what is drawn of them.
            g.drawImageAt (source.getClippedImage ({ c.sourceX, 0, c.width, 6 }), c.destX, 1);
        }

        const juce::Image::BitmapData pixels (dest, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < 8; ++y)
        {
            for (int x = 0; x < 80; ++x)
            {
                const auto inside = y >= 1 && y < 7 && x >= c.destX && x < c.destX + c.width;
                const auto expected = inside ? source.getPixelAt (c.sourceX + x - c.destX, y - 1).getARGB() : 0u;
                ASSERT_EQ (reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getNativeARGB(), expected)
                    << "pixel " << x << ", " << y;
            }
        }
    }
}
