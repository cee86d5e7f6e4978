#pragma once

// The few JUCE 8 calls the editor is written against, mapped onto JUCE 7.0.5
// with the same effect. Include this instead of spelling the 7.0.5 forms out,
// so the code reads the same on both versions.

#include <juce_graphics/juce_graphics.h>

#if JUCE_MAJOR_VERSION < 8

namespace juce
{
    // Font description of JUCE 8: a typeface plus a height, turned into a Font.
    // Only what the editor uses: a typeface, a height, extra kerning.
    class FontOptions
    {
    public:
        FontOptions() = default;

        // Options for an embedded typeface; an empty pointer gives the default
        // sans-serif font, as JUCE 8 does.
        explicit FontOptions (Typeface::Ptr typefaceToUse) noexcept
            : typeface (std::move (typefaceToUse)) {}

        // Copy with the given height (the same units as Font::withHeight).
        FontOptions withHeight (float newHeight) const noexcept
        {
            auto copy = *this;
            copy.height = newHeight;
            return copy;
        }

        // Copy with the given extra kerning factor.
        FontOptions withKerningFactor (float newKerning) const noexcept
        {
            auto copy = *this;
            copy.kerning = newKerning;
            return copy;
        }

        Typeface::Ptr getTypeface() const noexcept   { return typeface; }
        float getHeight() const noexcept             { return height; }
        float getKerningFactor() const noexcept      { return kerning; }

        // JUCE 8 builds a Font from options; 7.0.5 has no such constructor, so
        // the options convert themselves: Font (FontOptions (tf).withHeight (h)).
        operator Font() const
        {
            Font font = typeface != nullptr ? Font (typeface) : Font();

            if (height > 0.0f)
                font = font.withHeight (height);

            return font.withExtraKerningFactor (kerning);
        }

    private:
        Typeface::Ptr typeface;
        float height = -1.0f;   // not set: the framework's default height
        float kerning = 0.0f;
    };
}

#endif

//==============================================================================
// MessageBoxOptions::makeOptionsOk of JUCE 8: an icon, a title, a message and
// one button, optionally associated with a component.
#include <juce_gui_basics/juce_gui_basics.h>

namespace zvcompat
{
    inline juce::MessageBoxOptions makeOptionsOk (juce::MessageBoxIconType iconType, const juce::String& title,
                                                  const juce::String& message, const juce::String& buttonText = {},
                                                  juce::Component* associatedComponent = nullptr)
    {
       #if JUCE_MAJOR_VERSION < 8
        return juce::MessageBoxOptions().withIconType (iconType)
                                        .withTitle (title)
                                        .withMessage (message)
                                        .withButton (buttonText.isEmpty() ? juce::String ("OK") : buttonText)
                                        .withAssociatedComponent (associatedComponent);
       #else
        return juce::MessageBoxOptions::makeOptionsOk (iconType, title, message, buttonText, associatedComponent);
       #endif
    }
}
