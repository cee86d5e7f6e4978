#pragma once

#include "editor/window/Content.h"
#include "processor/ZorvaneProcessor.h"

#include <array>

// What the section painters read from the processor and the shared fonts, in one
// place: parameters by ID (raw plain value, normalised value, value text) without
// a gesture, and the three typefaces at a height in design units.
namespace zvui::painter
{
    inline juce::RangedAudioParameter* parameter (const Content& content, const juce::String& paramID)
    {
        return content.processor->parameters.getParameter (paramID);
    }

    // Current plain value; 0 for an unknown ID.
    inline float raw (const Content& content, const juce::String& paramID)
    {
        if (auto* value = content.processor->parameters.getRawParameterValue (paramID))
            return value->load (std::memory_order_relaxed);

        return 0.0f;
    }

    inline bool isOn (const Content& content, const juce::String& paramID)
    {
        return raw (content, paramID) > 0.5f;
    }

    // Normalised value 0..1 after the parameter's skew; 0 for an unknown ID.
    inline float normalised (const Content& content, const juce::String& paramID)
    {
        if (auto* p = parameter (content, paramID))
            return p->getValue();

        return 0.0f;
    }

    // The parameter's own value text; empty for an unknown ID.
    inline juce::String valueText (const Content& content, const juce::String& paramID)
    {
        if (auto* p = parameter (content, paramID))
            return p->getCurrentValueAsText();

        return {};
    }

    inline juce::Font mono (const Content& content, float height)
    {
        return juce::FontOptions (content.assets != nullptr ? content.assets->monoTypeface : nullptr).withHeight (height);
    }

    inline juce::Font medium (const Content& content, float height)
    {
        return juce::FontOptions (content.assets != nullptr ? content.assets->mediumTypeface : nullptr).withHeight (height);
    }

    inline juce::Font light (const Content& content, float height)
    {
        return juce::FontOptions (content.assets != nullptr ? content.assets->lightTypeface : nullptr).withHeight (height);
    }

    // The ID of a band parameter, band 0..3, word in the layout's order (zv::bandWords:
    // thr, ratio, range, atk, rel, gain, mode, solo, mute, sc), built once.
    inline const juce::String& bandID (int band, int wordIndex)
    {
        static const auto table = []
        {
            std::array<std::array<juce::String, zv::paramsPerBand>, zv::numBands> ids;
            for (int b = 0; b < zv::numBands; ++b)
                for (int w = 0; w < zv::paramsPerBand; ++w)
                    ids[(size_t) b][(size_t) w] = bandParamID (b, zv::bandWords[w]);
            return ids;
        }();

        return table[(size_t) juce::jlimit (0, zv::numBands - 1, band)][(size_t) juce::jlimit (0, zv::paramsPerBand - 1, wordIndex)];
    }

    namespace word
    {
        inline constexpr int thr = 0, ratio = 1, range = 2, atk = 3, rel = 4, gain = 5, mode = 6, solo = 7, mute = 8, sc = 9;
    }

    // Whether the element with this hit code is under the pointer, or (for knobs
    // and display handles) being dragged.
    inline bool isHovered (const Content& content, int code)          { return content.hoverCode == code; }
    inline bool isHoveredOrDragged (const Content& content, int code) { return content.hoverCode == code || content.dragCode == code; }
}

namespace zvui::painter
{
    // Width of a single line of text in the font, white space included, as the
    // glyph arrangement of the framework measures it.
    inline float textWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement arrangement;
        arrangement.addLineOfText (font, text, 0.0f, 0.0f);
        return arrangement.getBoundingBox (0, -1, true).getWidth();
    }
}
