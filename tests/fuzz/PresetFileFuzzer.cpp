// Feeds arbitrary bytes, as a ".qubp" file, to PresetManager::loadPresetFile: it
// must never crash or hang, nor leave a parameter non-finite or out of range,
// and the processor must keep producing finite audio afterwards.

#include "FuzzSupport.h"
#include "processor/state/XmlText.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The input as a file of this run's own, gone again once it is read (libFuzzer
    // ends runs without running static destructors). Written with plain stdio: the
    // framework's streams sync every write, and on ext4 rewriting a truncated file does too.
    static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("zorvane-preset-fuzz-" + juce::Uuid().toString() + ".qubp");
    const auto path = file.getFullPathName().toStdString();

    auto* out = std::fopen (path.c_str(), "wb");
    // An empty input may come without a data pointer, which fwrite must not be given.
    if (out == nullptr || (size > 0 && std::fwrite (data, 1, size, out) != size) || std::fclose (out) != 0)
        zvfuzz::fail ("preset fuzzer", "cannot write", file.getFullPathName());

    zvfuzz::world().processor.presetManager->loadPresetFile (file);
    std::remove (path.c_str());

    zvfuzz::checkProcessor ("preset fuzzer");
    return 0;
}

#if ! ZORVANE_LIBFUZZER
// Without libFuzzer: besides the format-blind mutations, damage that knows the
// format: hostile "v" and "id" texts, tag letter case, malformed UTF-8, entities
// and a DTD.
namespace
{
    template <size_t N>
    const char* pick (const char* const (&texts)[N], juce::Random& random)
    {
        return texts[random.nextInt ((int) N)];
    }

    // Replaces the quoted value of up to a few attributes named attribute.
    juce::String replaceValues (juce::String text, const char* attribute, const char* const* texts, int numTexts, juce::Random& random)
    {
        const auto marker = juce::String (attribute) + "=\"";
        for (int i = 0, n = 1 + random.nextInt (6); i < n; ++i)
        {
            const auto at = text.indexOf (random.nextInt (juce::jmax (1, text.length())), marker);
            if (at < 0)
                break;
            const auto start = at + marker.length();
            const auto end = text.indexOfChar (start, '"');
            if (end < 0)
                break;
            text = text.replaceSection (start, end - start, texts[random.nextInt (numTexts)]);
        }
        return text;
    }

    juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& random)
    {
        static const char* const values[] = { "nan", "-nan", "NaN", "inf", "-inf", "Infinity", "1e39", "-1e39", "1e308",
                                              "1e-45", "", "-", "+", ".", "e5", "0x7f", "99999999999999999999",
                                              "3.4028236e38", " 1", "1,5", "&x;", "&#0;", "&#x110000;", "&#xD800;",
                                              "&amp;", "&lt;1", "1e", "--1" };
        static const char* const ids[] = { "bypass", "os", "delta", "mix", "MIX", "x1", "b4_sc", "b5_thr", "", " mix",
                                           "foo", "in", "ceiling", "b1_ratio" };
        static const char* const invalidUtf8[] = { "\x80", "\xc3", "\xe2\x82", "\xf0\x9f\x98", "\xff", "\xfe\xff",
                                                   "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc0\xaf" };
        static const char* const prefixes[] = { "<!DOCTYPE QUBPRESET [<!ENTITY x \"&x;\">]>",
                                                "<!DOCTYPE QUBPRESET [<!ENTITY x \"&y;\"><!ENTITY y \"&x;\">]>",
                                                "<!DOCTYPE QUBPRESET [<!ENTITY x \"1\"><!ENTITY % p \"&x;\"> %p;]>",
                                                "<!DOCTYPE QUBPRESET SYSTEM \"/dev/zero\">",
                                                "<?xml version=\"1.0\"?><?xml version=\"1.0\"?>",
                                                "\xef\xbb\xbf", "\xff\xfe", "<!-- ", "<![CDATA[" };

        // Text-level damage needs text the string class can hold.
        if (random.nextInt (3) == 0 || ! zv::isValidUtf8Text (static_cast<const char*> (seed.getData()), (int) seed.getSize()))
            return zvfuzz::mutateBytes (seed, random);

        auto text = juce::String::fromUTF8 (static_cast<const char*> (seed.getData()), (int) seed.getSize());
        juce::MemoryBlock m;

        switch (random.nextInt (5))
        {
            case 0:
                text = replaceValues (text, "v", values, (int) std::size (values), random);
                break;
            case 1:
                text = replaceValues (text, "id", ids, (int) std::size (ids), random);
                break;
            case 2: // tag letter case and names
            {
                const char* const tags[] = { "<qubpreset", "<QubPreset", "<p ", "<Q ", "</qubpreset>", "<QUBPRESET><QUBPRESET>",
                                             "</P>", "<P>", "<P id=\"mix\" v=\"1\"" };
                const char* const found[] = { "<QUBPRESET", "<P ", "</QUBPRESET>", "/>" };
                const auto* from = pick (found, random);
                const auto at = text.indexOf (random.nextInt (juce::jmax (1, text.length())), from);
                if (at >= 0)
                    text = text.replaceSection (at, (int) std::strlen (from), pick (tags, random));
                break;
            }
            case 3: // malformed UTF-8 anywhere, most of all inside a quoted attribute
            {
                const auto quote = text.indexOfChar (random.nextInt (juce::jmax (1, text.length())), '"');
                const auto at = (size_t) juce::jmax (0, random.nextBool() && quote >= 0 ? quote + 1 : random.nextInt (text.length() + 1));
                m.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
                const auto* bad = pick (invalidUtf8, random);
                m.insert (bad, std::strlen (bad), juce::jmin (at, m.getSize()));
                return m;
            }
            default: // a DTD, entities or other odd things in front
            {
                const auto declarationEnd = text.indexOf ("?>");
                text = text.substring (0, declarationEnd < 0 ? 0 : declarationEnd + 2) + pick (prefixes, random)
                       + text.substring (declarationEnd < 0 ? 0 : declarationEnd + 2);
                break;
            }
        }

        m.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return m;
    }
}

int main (int argc, char** argv)
{
    return zvfuzz::runMutationDriver (argc, argv, "preset fuzzer", "*.qubp", mutate, 0x119);
}
#endif
