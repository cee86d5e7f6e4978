#pragma once

#include "editor/JuceCompat.h"

#include <memory>

namespace zvui
{
    // Looks up one of the embedded resources ("JuraLight_ttf", "JuraMedium_ttf",
    // "GeistMonoRegular_ttf", "nk_png", "pelro_png"). Returns its read-only bytes
    // and sets sizeInBytes, or returns nullptr with size 0 for any other name,
    // an empty name or nullptr.
    const char* getNamedResource (const char* resourceName, int& sizeInBytes) noexcept;

    // A typeface made from an embedded font, or an empty pointer when the name
    // finds no block or the block is no usable font.
    juce::Typeface::Ptr typefaceFromResource (const char* resourceName);

    // An image decoded from an embedded block, or an invalid image when the name
    // finds no block or the block cannot be decoded.
    juce::Image imageFromResource (const char* resourceName);

    // Text from a UTF-8 literal; nullptr gives the empty string.
    juce::String utf8Text (const char* utf8) noexcept;

    //==========================================================================
    // The editor's typefaces and logo images, loaded once and shared by every
    // open editor (see getSharedAssets). Any member may be empty when its
    // resource is missing or cannot be decoded.
    class Assets
    {
    public:
        // Loads the three typefaces, then the two images.
        Assets();
        ~Assets();

        // Jura Medium at the given height (the default font when it is missing).
        juce::Font mediumFont (float height) const;

        // Geist Mono Regular at the given height (the default font when it is missing).
        juce::Font monoFont (float height) const;

        juce::Typeface::Ptr lightTypeface;
        juce::Typeface::Ptr mediumTypeface;
        juce::Typeface::Ptr monoTypeface;
        juce::Image companyLogo;
        juce::Image makerLogo;

    private:
        JUCE_DECLARE_NON_COPYABLE (Assets)
    };

    // The process-wide assets: the living instance while anyone holds a share,
    // otherwise a newly loaded one. Safe to call from any thread.
    std::shared_ptr<Assets> getSharedAssets();
}
