#pragma once

// The few JUCE 8 calls the editor is written against, mapped onto JUCE 7.0.5
// with the same effect. Include this instead of spelling the 7.0.5 forms out,
// so the code reads the same on both versions.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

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


namespace zvui::compat
{
    // JUCE 8 draws a character that the typeface lacks with a system font that
    // has it. The FreeType typeface of 7.0.5 draws the font's missing-glyph box
    // instead (e.g. "→" in Jura). This typeface gives each character to the
    // embedded font when it has the glyph, else to the default sans-serif font;
    // metrics, names and kerning within runs stay the embedded font's.
    class TypefaceWithFallback final : public juce::Typeface
    {
    public:
        explicit TypefaceWithFallback (juce::Typeface::Ptr primaryToUse)
            : juce::Typeface (primaryToUse->getName(), primaryToUse->getStyle()),
              primary (std::move (primaryToUse)),
              fallback (juce::Font (juce::Font::getDefaultSansSerifFontName(), 10.0f, juce::Font::plain).getTypefacePtr())
        {
            for (auto& state : coverage)
                state.store (unknown, std::memory_order_relaxed);

            primaryMissing = missingGlyphShape (*primary);

            if (fallback != nullptr)
                fallbackMissing = missingGlyphShape (*fallback);
        }

        float getAscent() const override                 { return primary->getAscent(); }
        float getDescent() const override                { return primary->getDescent(); }
        float getHeightToPointsFactor() const override   { return primary->getHeightToPointsFactor(); }
        bool isHinted() const override                   { return primary->isHinted(); }

        float getStringWidth (const juce::String& text) override
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            getGlyphPositions (text, glyphs, offsets);
            return offsets.getLast();
        }

        void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
        {
            xOffsets.add (0.0f);
            float x = 0.0f;
            auto runStart = text.getCharPointer();

            // Runs the embedded font covers keep its kerning; other characters go one by one.
            const auto addRun = [&] (juce::Typeface& typeface, const juce::String& run, int flag)
            {
                juce::Array<int> runGlyphs;
                juce::Array<float> runOffsets;
                typeface.getGlyphPositions (run, runGlyphs, runOffsets);

                for (int i = 0; i < runGlyphs.size(); ++i)
                {
                    glyphs.add (runGlyphs.getUnchecked (i) | flag);
                    xOffsets.add (x + runOffsets[i + 1]);
                }

                x += runOffsets.getLast();
            };

            for (auto t = text.getCharPointer();;)
            {
                const auto here = t;
                const auto c = t.isEmpty() ? 0 : t.getAndAdvance();

                if (c != 0 && ! usesFallback (c))
                    continue;

                if (here != runStart)
                    addRun (*primary, juce::String (runStart, here), 0);

                if (c == 0)
                    break;

                addRun (*fallback, juce::String::charToString (c), fallbackFlag);
                runStart = t;
            }
        }

        bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
        {
            if ((glyphNumber & fallbackFlag) != 0)
                return fallback->getOutlineForGlyph (glyphNumber & ~fallbackFlag, path);

            return primary->getOutlineForGlyph (glyphNumber, path);
        }

        juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                               float fontHeight) override
        {
            if ((glyphNumber & fallbackFlag) != 0)
                return fallback->getEdgeTableForGlyph (glyphNumber & ~fallbackFlag, transform, fontHeight);

            return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
        }

    private:
        static constexpr int fallbackFlag = 0x40000000;
        static constexpr signed char unknown = 0, own = 1, borrowed = 2;

        // The shape a typeface draws for a character it has no glyph for.
        static juce::Path missingGlyphShape (juce::Typeface& typeface)
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            typeface.getGlyphPositions (juce::String::charToString ((juce::juce_wchar) 0x10fffd), glyphs, offsets);

            juce::Path shape;
            if (! glyphs.isEmpty())
                typeface.getOutlineForGlyph (glyphs.getFirst(), shape);
            return shape;
        }

        static bool lacks (juce::Typeface& typeface, const juce::Path& missingShape, juce::juce_wchar c)
        {
            if (missingShape.isEmpty())
                return false;   // cannot tell: trust the font

            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

            juce::Path shape;
            return glyphs.isEmpty() || (typeface.getOutlineForGlyph (glyphs.getFirst(), shape) && shape == missingShape);
        }

        bool decideFallback (juce::juce_wchar c)
        {
            return fallback != nullptr && lacks (*primary, primaryMissing, c) && ! lacks (*fallback, fallbackMissing, c);
        }

        bool usesFallback (juce::juce_wchar c)
        {
            if (c < 0x20)
                return false;

            if ((size_t) c >= coverage.size())
                return decideFallback (c);

            auto state = coverage[(size_t) c].load (std::memory_order_relaxed);

            if (state == unknown)
            {
                state = decideFallback (c) ? borrowed : own;
                coverage[(size_t) c].store (state, std::memory_order_relaxed);
            }

            return state == borrowed;
        }

        juce::Typeface::Ptr primary, fallback;
        juce::Path primaryMissing, fallbackMissing;
        std::array<std::atomic<signed char>, 0x3000> coverage;   // Latin to arrows, symbols and shapes

        JUCE_DECLARE_NON_COPYABLE (TypefaceWithFallback)
    };

    // A typeface from font file bytes, drawing characters it lacks with a system font as JUCE 8 does.
    inline juce::Typeface::Ptr typefaceFromMemory (const void* data, size_t size)
    {
        auto typeface = juce::Typeface::createSystemTypefaceFor (data, size);

        if (typeface == nullptr)
            return typeface;

        return new TypefaceWithFallback (typeface);
    }
}

#else

namespace zvui::compat
{
    inline juce::Typeface::Ptr typefaceFromMemory (const void* data, size_t size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, size);
    }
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
