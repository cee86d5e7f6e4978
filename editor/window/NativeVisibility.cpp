// The X11 declarations come with the framework's headers only on request, so this
// file asks for them before anything else includes the framework.
#if defined (__linux__) || defined (__FreeBSD__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/window/NativeVisibility.h"

namespace zvui
{
    bool isPeerViewable (juce::ComponentPeer& peer)
    {
        if (peer.isMinimised())
            return false;

       #if JUCE_LINUX || JUCE_BSD
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = system != nullptr ? system->getDisplay() : nullptr;
        const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();

        if (display == nullptr || window == 0)
            return true;

        XWindowAttributes attributes {};
        juce::XWindowSystemUtilities::ScopedXLock lock;

        if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) == 0)
            return true;

        return attributes.map_state == IsViewable;
       #else
        return true;
       #endif
    }
}
