#include "Content.h"

namespace zvui
{
    // Placeholders until the pointer handling is built.
    void Content::mouseMove (const juce::MouseEvent&) {}
    void Content::mouseExit (const juce::MouseEvent&) {}
    void Content::mouseDown (const juce::MouseEvent&) {}
    void Content::mouseDrag (const juce::MouseEvent&) {}
    void Content::mouseUp (const juce::MouseEvent&) {}
    void Content::mouseDoubleClick (const juce::MouseEvent&) {}
    void Content::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
}
