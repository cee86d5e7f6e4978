// The X11 declarations come with the framework's headers only on request, so this
// file asks for them before anything else includes the framework.
#if defined (__linux__) || defined (__FreeBSD__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/window/NativeVisibility.h"

namespace zvui
{
    bool isPeerViewable (juce::ComponentPeer& peer, bool askWhetherMinimised)
    {
       #if JUCE_LINUX || JUCE_BSD
        // The window's own map state first, which also answers for a hidden
        // ancestor and for a window the window manager minimised, so that a hidden
        // window costs one round trip.
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = system != nullptr ? system->getDisplay() : nullptr;
        const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();

        if (display != nullptr && window != 0)
        {
            XWindowAttributes attributes {};
            juce::XWindowSystemUtilities::ScopedXLock lock;

            if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) != 0
                && attributes.map_state != IsViewable)
                return false;
        }

        if (! askWhetherMinimised)
            return true;
       #else
        juce::ignoreUnused (askWhetherMinimised);
       #endif

        return ! peer.isMinimised();
    }
}
