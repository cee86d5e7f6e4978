#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zvui
{
    // The editor's named colours (0xAARRGGBB). Paint code names colours by role;
    // any other colour is written where it is used.
    namespace Palette
    {
        inline const juce::Colour windowBackground { 0xff0b0a0d };
        inline const juce::Colour trough           { 0xff121115 };
        inline const juce::Colour buttonFace       { 0xff17151b };
        inline const juce::Colour well             { 0xff08080a };
        inline const juce::Colour meterWell        { 0xff0c0b0e };
        inline const juce::Colour panelOutline     { 0xff1f1c24 };
        inline const juce::Colour outline          { 0xff2c2833 };
        inline const juce::Colour controlOutline   { 0xff3a3541 };
        inline const juce::Colour textPrimary      { 0xfff4f4f6 };
        inline const juce::Colour textSecondary    { 0xff9e98ae };
        inline const juce::Colour textCaption      { 0xffb4aec6 };
        inline const juce::Colour textMuted        { 0xff8e879f };
        inline const juce::Colour textDim          { 0xff6f6a7b };
        inline const juce::Colour accentLight      { 0xffe0b8f8 };
        inline const juce::Colour accentBlue       { 0xff4b3bff };
        inline const juce::Colour accentViolet     { 0xffa028f8 };
        inline const juce::Colour accentPink       { 0xffff2e7e };
        inline const juce::Colour warning          { 0xffff5a6e };
        inline const juce::Colour caution          { 0xffffc76a };

        // Bands 1 to 4, in band order.
        inline const juce::Colour bandColours[4] { juce::Colour (0xff6f5bff), juce::Colour (0xffa028f8),
                                                   juce::Colour (0xffd24be0), juce::Colour (0xffff4fa3) };

        // The accent gradient: blue at 0, violet at 0.55, pink at 1, between two points.
        inline juce::ColourGradient accentGradient (juce::Point<float> from, juce::Point<float> to)
        {
            juce::ColourGradient gradient (accentBlue, from, accentPink, to, false);
            gradient.addColour (0.55, accentViolet);
            return gradient;
        }
    }
}
