#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads pixels back from the X server's screen and moves its pointer, so a test
// sees what an embedded plug-in window really put on the display. Kept apart
// from JUCE's headers, which clash with Xlib's names.
namespace lv2test
{
    struct ScreenPixels
    {
        int width = 0, height = 0;
        std::vector<std::uint32_t> rgb;   // 0xRRGGBB, row by row

        bool isEmpty() const noexcept { return rgb.empty(); }
        std::uint32_t at (int x, int y) const { return rgb[(size_t) (y * width + x)]; }
    };

    // The rectangle of the root window of $DISPLAY; empty when it cannot be read.
    ScreenPixels readScreen (int x, int y, int width, int height);

    // Puts the pointer where no window under test lies.
    void movePointerTo (int x, int y);
}
