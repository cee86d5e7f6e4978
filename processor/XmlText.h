#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>
#include <string_view>

// The one way stored XML (state blobs, preset files) reaches the framework's
// parser, which does not return on some damaged texts.
namespace zv
{
    // The parser can loop for ever on malformed UTF-8 (inside a quoted attribute,
    // for one). The check ends at the first zero byte, where the parser stops.
    inline bool isValidUtf8Text (const char* text, int numBytes)
    {
        return numBytes <= 0 || juce::CharPointer_UTF8::isValidString (text, numBytes);
    }

    // The parser also loops for ever on a processing instruction ("<?...?>")
    // inside an element when text follows it: it skips the instruction, then
    // steps back to it. Nothing written here holds one after the prolog.
    inline bool hasInstructionAfterProlog (std::string_view text)
    {
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '<' && text[i + 1] != '?' && text[i + 1] != '!')
                return text.find ("<?", i) != std::string_view::npos;

        return false;
    }

    // Parses XML text held in memory as UTF-8 (a leading byte-order mark is
    // skipped); nullptr when it is malformed or fails the checks above, which
    // run before the parser sees it. Nothing outside the text is read: an
    // external DTD or entity file is not opened.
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

        if (! isValidUtf8Text (text, numBytes) || hasInstructionAfterProlog ({ text, (size_t) numBytes }))
            return {};

        return juce::XmlDocument::parse (juce::String::fromUTF8 (text, numBytes));
    }
}
