#pragma once

namespace juce { class ComponentPeer; }

namespace zvui
{
    // Whether the native window of a peer can be seen: on X11, mapped with every
    // window above it mapped too (a host hides a plug-in window by unmapping its
    // own window, which JUCE does not report); elsewhere, not minimised.
    bool isPeerViewable (juce::ComponentPeer& peer);
}
