// Feeds arbitrary bytes to setStateInformation: it must never crash, hang or
// leave a parameter non-finite or out of range, and the processor must keep
// producing finite audio from the state it ends up with.

#include "ZorvaneProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
    struct FuzzWorld
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ZorvaneProcessor processor;
        juce::AudioBuffer<float> buffer { 2, 64 };
        juce::MidiBuffer midi;

        FuzzWorld() { processor.prepareToPlay (48000.0, 64); }
    };

    FuzzWorld& world()
    {
        static auto* w = new FuzzWorld(); // lives for the whole run
        return *w;
    }

    void fail (const char* what, const juce::String& detail)
    {
        std::fprintf (stderr, "state fuzzer: %s %s\n", what, detail.toRawUTF8());
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& w = world();
    auto& p = w.processor;

    p.setStateInformation (data, (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max()));

    for (auto* param : p.getParameters())
    {
        const auto normalised = param->getValue();
        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            fail ("normalised value out of range:", param->getName (64) + " " + juce::String (normalised));

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            const auto plain = p.parameters.getRawParameterValue (ranged->getParameterID())->load();
            const auto& range = ranged->getNormalisableRange();
            if (! std::isfinite (plain) || plain < range.start || plain > range.end)
                fail ("plain value out of range:", ranged->getParameterID() + " " + juce::String (plain));
        }
    }

    // Whatever was accepted must save again and keep the audio finite.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    for (int block = 0; block < 2; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                w.buffer.setSample (c, i, 0.25f * std::sin ((float) (i + c * 7 + block * 64) * 0.3f));
        p.processBlock (w.buffer, w.midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                if (! std::isfinite (w.buffer.getSample (c, i)))
                    fail ("non-finite output after restoring a state", {});
    }
    return 0;
}

#if ! ZORVANE_LIBFUZZER
// Without libFuzzer: a deterministic mutation run over the seed blobs. Each
// seed is used as it is, then mutated: bytes flipped or overwritten, cut short,
// the length field changed, and number texts in the XML replaced by hostile ones.
namespace
{
    std::vector<juce::MemoryBlock> readSeeds (const juce::File& folder)
    {
        std::vector<juce::MemoryBlock> seeds;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        {
            juce::MemoryBlock block;
            if (entry.getFile().loadFileAsData (block) && block.getSize() > 0)
                seeds.push_back (block);
        }
        return seeds;
    }

    juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& random)
    {
        juce::MemoryBlock m (seed);
        auto* bytes = static_cast<std::uint8_t*> (m.getData());
        const auto size = (int) m.getSize();

        switch (random.nextInt (6))
        {
            case 0: // a few random bytes
                for (int i = 0, n = 1 + random.nextInt (8); i < n; ++i)
                    bytes[random.nextInt (size)] = (std::uint8_t) random.nextInt (256);
                break;
            case 1: // cut short
                m.setSize ((size_t) random.nextInt (size), false);
                break;
            case 2: // the 32-bit length field after the magic
                if (size >= 8)
                {
                    const std::int32_t lengths[] = { 0, -1, 1, size, size * 4, std::numeric_limits<std::int32_t>::max(),
                                                     std::numeric_limits<std::int32_t>::min(), random.nextInt() };
                    const auto value = lengths[random.nextInt ((int) std::size (lengths))];
                    std::memcpy (bytes + 4, &value, sizeof (value));
                }
                break;
            case 3: // hostile value texts
            {
                const char* texts[] = { "nan", "-nan", "inf", "-inf", "1e39", "-1e39", "1e-45", "", "-", "0x7f",
                                        "99999999999999999999", "3.4028236e38", " 1", "1,5" };
                const auto* textStart = (const char*) bytes + juce::jmin (8, size);
                const auto textBytes = juce::jmax (0, size - 9);
                // The framework's XML reader must not see malformed UTF-8 here either.
                if (! juce::CharPointer_UTF8::isValidString (textStart, textBytes))
                    break;
                auto text = juce::String::fromUTF8 (textStart, textBytes);
                for (int i = 0, n = 1 + random.nextInt (6); i < n; ++i)
                {
                    const auto at = text.indexOf (random.nextInt (juce::jmax (1, text.length())), "value=\"");
                    if (at < 0)
                        break;
                    const auto end = text.indexOfChar (at + 7, '"');
                    if (end < 0)
                        break;
                    text = text.replaceSection (at + 7, end - at - 7, texts[random.nextInt ((int) std::size (texts))]);
                }
                m.reset();
                if (auto xml = juce::parseXML (text))
                    juce::AudioProcessor::copyXmlToBinary (*xml, m);
                else
                    m.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
                break;
            }
            case 4: // bytes inserted
            {
                juce::MemoryBlock extra;
                for (int i = 0, n = 1 + random.nextInt (32); i < n; ++i)
                {
                    const auto b = (char) random.nextInt (256);
                    extra.append (&b, 1);
                }
                m.insert (extra.getData(), extra.getSize(), (size_t) random.nextInt (size + 1));
                break;
            }
            default: // a stretch of the blob repeated
            {
                const auto start = random.nextInt (size);
                const auto length = 1 + random.nextInt (juce::jmin (256, size - start));
                juce::MemoryBlock copy (bytes + start, (size_t) length);
                m.insert (copy.getData(), copy.getSize(), (size_t) random.nextInt (size + 1));
                break;
            }
        }
        return m;
    }
}

int main (int argc, char** argv)
{
    int mutations = 1000;
    juce::File lastInput; // when given, each input is written there first, to reproduce a hang
    std::vector<juce::File> folders;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--mutations" && i + 1 < argc)
            mutations = juce::jmax (0, juce::String (argv[++i]).getIntValue());
        else if (arg == "--last-input" && i + 1 < argc)
            lastInput = juce::File (juce::String (argv[++i]));
        else
            folders.push_back (juce::File (arg));
    }

    world(); // starts JUCE before anything else
    std::vector<juce::MemoryBlock> seeds;
    for (auto& f : folders)
        for (auto& s : readSeeds (f))
            seeds.push_back (s);

    if (seeds.empty())
    {
        std::fprintf (stderr, "state fuzzer: no seed blobs found\n");
        return 1;
    }

    for (auto& s : seeds)
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (s.getData()), s.getSize());

    juce::Random random (0xf22);
    for (int i = 0; i < mutations; ++i)
    {
        auto m = mutate (seeds[(size_t) random.nextInt ((int) seeds.size())], random);
        // Mutate a mutation now and then, for combined damage.
        if (random.nextInt (4) == 0 && m.getSize() > 0)
            m = mutate (m, random);
        if (lastInput != juce::File())
            lastInput.replaceWithData (m.getData(), m.getSize());
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (m.getData()), m.getSize());
    }

    std::printf ("state fuzzer: %d seeds, %d mutations, no fault\n", (int) seeds.size(), mutations);
    return 0;
}
#endif
