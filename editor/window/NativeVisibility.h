#pragma once

namespace juce { class ComponentPeer; }

namespace zvui
{
    // Whether the native window of a peer can be seen: on X11, mapped with every
    // window above it mapped too (a host hides a plug-in window by unmapping its
    // own window, which JUCE does not report) and, when askWhetherMinimised, not
    // minimised; elsewhere, not minimised. On X11 each question is a round trip to
    // the server, and a window manager unmaps the windows it minimises, so a caller
    // on a timer may ask about minimising less often.
    bool isPeerViewable (juce::ComponentPeer& peer, bool askWhetherMinimised = true);
}
