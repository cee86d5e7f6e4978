#pragma once

#include <dlfcn.h>

namespace zvtest
{
    // What a desktop host does before any window opens: Xlib thread support, and an
    // X error handler that carries on (Xlib's default one ends the process on the
    // first error, such as an atom that no window manager has created under Xvfb).
    inline void prepareX11LikeAHost()
    {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        {
            using ErrorHandler = int (*) (void*, void*);
            if (auto initThreads = reinterpret_cast<int (*)()> (dlsym (x11, "XInitThreads")))
                initThreads();
            if (auto setErrorHandler = reinterpret_cast<ErrorHandler (*) (ErrorHandler)> (dlsym (x11, "XSetErrorHandler")))
                setErrorHandler ([] (void*, void*) { return 0; });
        }
    }
}
