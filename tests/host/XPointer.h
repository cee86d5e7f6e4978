#pragma once

#include <cstdlib>
#include <dlfcn.h>

// Moves the X server's pointer and presses its left button through the XTEST
// extension, so a plug-in's editor gets the same events a user's mouse gives.
// Xlib and libXtst are loaded at run time, as the framework loads Xlib.
namespace hosttest
{
    class XPointer
    {
    public:
        XPointer()
        {
            x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
            xtst = dlopen ("libXtst.so.6", RTLD_LAZY | RTLD_GLOBAL);
            if (x11 == nullptr || xtst == nullptr)
                return;

            openDisplay = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
            closeDisplay = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XCloseDisplay"));
            flush = reinterpret_cast<int (*) (void*, int)> (dlsym (x11, "XSync"));
            fakeMotion = reinterpret_cast<int (*) (void*, int, int, int, unsigned long)> (dlsym (xtst, "XTestFakeMotionEvent"));
            fakeButton = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (dlsym (xtst, "XTestFakeButtonEvent"));

            if (openDisplay != nullptr && closeDisplay != nullptr && flush != nullptr
                && fakeMotion != nullptr && fakeButton != nullptr)
                display = openDisplay (nullptr);
        }

        ~XPointer()
        {
            if (display != nullptr)
                closeDisplay (display);
        }

        bool isReady() const noexcept { return display != nullptr; }

        void moveTo (int x, int y)
        {
            fakeMotion (display, -1, x, y, 0);
            sync();
        }

        void leftButton (bool down)
        {
            fakeButton (display, 1, down ? 1 : 0, 0);
            sync();
        }

        // One wheel notch per step: X buttons 4 (up) and 5 (down).
        void wheel (int notches)
        {
            for (int i = 0; i < std::abs (notches); ++i)
            {
                fakeButton (display, notches > 0 ? 4u : 5u, 1, 0);
                fakeButton (display, notches > 0 ? 4u : 5u, 0, 0);
            }
            sync();
        }

    private:
        void sync() { flush (display, 0); }

        void* x11 = nullptr;
        void* xtst = nullptr;
        void* display = nullptr;
        void* (*openDisplay) (const char*) = nullptr;
        int (*closeDisplay) (void*) = nullptr;
        int (*flush) (void*, int) = nullptr;
        int (*fakeMotion) (void*, int, int, int, unsigned long) = nullptr;
        int (*fakeButton) (void*, unsigned int, int, unsigned long) = nullptr;
    };
}
