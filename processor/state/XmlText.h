#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>
#include <string>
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

    // The framework's number reader (String::getDoubleValue, and so juce::var and
    // XmlElement::getDoubleAttribute) overflows an int, which is undefined
    // behaviour, on an exponent of ten or more digits. Every exponent beyond 99999
    // reads as infinity or zero alike, so longer ones are cut to 99999 here first.
    inline juce::String withBoundedExponents (const juce::String& text)
    {
        const auto in = text.toStdString();
        std::string out;
        bool changed = false;

        for (size_t i = 0; i < in.size();)
        {
            const char c = in[i++];
            out += c;
            if (c != 'e' && c != 'E')
                continue;

            if (i < in.size() && (in[i] == '+' || in[i] == '-'))
                out += in[i++];

            const auto start = i;
            while (i < in.size() && in[i] >= '0' && in[i] <= '9')
                ++i;

            auto significant = start;
            while (significant < i && in[significant] == '0')
                ++significant;

            if (i - significant > 5)
            {
                out += "99999";
                changed = true;
            }
            else
            {
                out.append (in, start, i - start);
            }
        }

        return changed ? juce::String::fromUTF8 (out.data(), (int) out.size()) : text;
    }

    // A number held in a juce::var as a loaded state leaves it (the text of an XML
    // attribute) or as code stores it (a number): text is read with its exponent
    // bounded as above; a missing value gives the fallback.
    inline double numberFromVar (const juce::var& value, double fallback)
    {
        if (value.isVoid() || value.isUndefined())
            return fallback;

        if (value.isString())
            return withBoundedExponents (value.toString()).getDoubleValue();

        return (double) value;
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
