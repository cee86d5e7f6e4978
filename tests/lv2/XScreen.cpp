#include "XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lv2test
{
    ScreenPixels readScreen (int x, int y, int width, int height)
    {
        ScreenPixels pixels;
        Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return pixels;

        XSync (display, False);
        if (XImage* image = XGetImage (display, DefaultRootWindow (display), x, y,
                                       (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
        {
            pixels.width = width;
            pixels.height = height;
            pixels.rgb.resize ((size_t) width * (size_t) height);
            for (int row = 0; row < height; ++row)
                for (int column = 0; column < width; ++column)
                    pixels.rgb[(size_t) (row * width + column)] = (std::uint32_t) (XGetPixel (image, column, row) & 0xffffffu);
            XDestroyImage (image);
        }
        XCloseDisplay (display);
        return pixels;
    }

    void movePointerTo (int x, int y)
    {
        if (Display* display = XOpenDisplay (nullptr))
        {
            XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, x, y);
            XSync (display, False);
            XCloseDisplay (display);
        }
    }
}
