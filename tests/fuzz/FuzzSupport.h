#pragma once

// What the fuzzers share: the checks of the processor after each input, the
// format-blind mutations and the driver that replaces libFuzzer in builds
// without it (a deterministic mutation run over the seed files).

#include "processor/ZorvaneProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace zvfuzz
{
    struct FuzzWorld
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ZorvaneProcessor processor;
        juce::AudioBuffer<float> buffer { 2, 64 };
        juce::MidiBuffer midi;

        FuzzWorld() { processor.prepareToPlay (48000.0, 64); }
    };

    inline FuzzWorld& world()
    {
        static auto* w = new FuzzWorld(); // lives for the whole run
        return *w;
    }

    [[noreturn]] inline void fail (const char* fuzzer, const char* what, const juce::String& detail)
    {
        std::fprintf (stderr, "%s: %s %s\n", fuzzer, what, detail.toRawUTF8());
        std::abort();
    }

    // Every parameter finite and inside its range; the state saves again and
    // the processor keeps producing finite audio.
    inline void checkProcessor (const char* fuzzer)
    {
        auto& w = world();
        auto& p = w.processor;

        for (auto* param : p.getParameters())
        {
            const auto normalised = param->getValue();
            if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
                fail (fuzzer, "normalised value out of range:", param->getName (64) + " " + juce::String (normalised));

            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            {
                const auto plain = p.parameters.getRawParameterValue (ranged->getParameterID())->load();
                const auto& range = ranged->getNormalisableRange();
                if (! std::isfinite (plain) || plain < range.start || plain > range.end)
                    fail (fuzzer, "plain value out of range:", ranged->getParameterID() + " " + juce::String (plain));
            }
        }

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
                        fail (fuzzer, "non-finite output", {});
        }
    }

    // One of the mutations that know nothing of the format: a few bytes
    // overwritten, the data cut short, random bytes inserted or a stretch repeated.
    inline juce::MemoryBlock mutateBytes (const juce::MemoryBlock& seed, juce::Random& random)
    {
        juce::MemoryBlock m (seed);
        auto* bytes = static_cast<std::uint8_t*> (m.getData());
        const auto size = (int) m.getSize();
        if (size == 0)
            return m;

        switch (random.nextInt (4))
        {
            case 0:
                for (int i = 0, n = 1 + random.nextInt (8); i < n; ++i)
                    bytes[random.nextInt (size)] = (std::uint8_t) random.nextInt (256);
                break;
            case 1:
                m.setSize ((size_t) random.nextInt (size), false);
                break;
            case 2:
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
            default:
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

    using Mutator = std::function<juce::MemoryBlock (const juce::MemoryBlock&, juce::Random&)>;

    // The driver without libFuzzer: arguments are folders of seed files (only the
    // names matching seedPattern), "--mutations N" and "--last-input FILE" (each
    // input is written there first, to reproduce a hang). Each seed is run as it
    // is, then mutated inputs drawn from the seeds.
    inline int runMutationDriver (int argc, char** argv, const char* fuzzer, const juce::String& seedPattern,
                                  const Mutator& mutate, std::uint32_t randomSeed)
    {
        int mutations = 1000;
        juce::File lastInput;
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
        for (auto& folder : folders)
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, seedPattern, juce::File::findFiles))
            {
                juce::MemoryBlock block;
                if (entry.getFile().loadFileAsData (block) && block.getSize() > 0)
                    seeds.push_back (block);
            }

        if (seeds.empty())
        {
            std::fprintf (stderr, "%s: no seed files found\n", fuzzer);
            return 1;
        }

        for (auto& s : seeds)
            LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (s.getData()), s.getSize());

        juce::Random random ((juce::int64) randomSeed);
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

        std::printf ("%s: %d seeds, %d mutations, no fault\n", fuzzer, (int) seeds.size(), mutations);
        return 0;
    }
}
