#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zvui
{
    // The value arc of a knob: 270 degrees from -135 (value 0) to +135 (value 1),
    // 0 pointing up. A bipolar arc starts at the top (value 0.5). A soft glow
    // (alpha 0x40, thickness + 2.5) under the line; nothing when the value sits
    // at the arc's start.
    void drawKnobArc (juce::Graphics&, juce::Point<float> centre, float radius, float value,
                      juce::Colour colour, bool bipolar, float thickness);

    // Angle of a knob's pointer and arc end for a normalised value (clamped to 0..1),
    // radians clockwise from 12 o'clock.
    float knobAngle (float value) noexcept;
}
