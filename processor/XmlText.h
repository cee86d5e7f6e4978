#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>

// The one way stored XML (state blobs, preset files) reaches the framework's parser.
namespace zv
{
    // JUCE's XML reader can loop for ever on malformed UTF-8 (inside a quoted
    // attribute, for one), so text from a host or a file must pass this before
    // it is parsed. The check ends at the first zero byte, where the parser stops.
    inline bool isValidUtf8Text (const char* text, int numBytes)
    {
        return numBytes <= 0 || juce::CharPointer_UTF8::isValidString (text, numBytes);
    }

    // Parses XML text held in memory as UTF-8 (a leading byte-order mark is
    // skipped). Text that is not valid UTF-8 never reaches the parser. Nothing
    // outside the text is read: an external DTD or entity file is not opened.
    inline std::unique_ptr<juce::XmlElement> parseUtf8Xml (const char* text, int numBytes)
    {
        if (text == nullptr || numBytes <= 0)
            return {};

        if (numBytes >= 3 && (juce::uint8) text[0] == 0xef && (juce::uint8) text[1] == 0xbb && (juce::uint8) text[2] == 0xbf)
        {
            text += 3;
            numBytes -= 3;
        }

        // Whatever follows a zero byte is neither checked nor parsed, so it is dropped.
        numBytes = (int) ::strnlen (text, (size_t) numBytes);

        if (! isValidUtf8Text (text, numBytes))
            return {};

        return juce::XmlDocument::parse (juce::String::fromUTF8 (text, numBytes));
    }
}
