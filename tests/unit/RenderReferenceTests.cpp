// Whole-chain renders of every factory preset at 1X, 2X and 4X, 44.1 and 96 kHz,
// with the sidechain off and on, plus a few settings the presets leave out
// (delta, gain match, a mono bus, the stereo modes, solo and mute), compared
// with renders stored in tests/data/render-reference.bin. The stored renders
// pin the output of the signal chain while its inner loops are reworked for
// speed: every sample must stay within 1e-6 of them, the published meters
// within 1e-6 relative (loudness: 1e-3 dB).
//
// Regenerate (only when the sound is meant to change) with
//   ZORVANE_WRITE_RENDER_REFERENCE=1 zorvane_tests --gtest_filter='RenderReference.*'

#include "AudioTestHelpers.h"
#include "processor/state/FactoryPresets.h"
#include "common/RenderCases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace audiotest;

namespace
{
    using namespace zvrender;

    void applyVariant (ZorvaneProcessor& p, int variant)
    {
        switch (variant)
        {
            case 1: set (p, "delta", 1.0f); break;
            case 2: set (p, "gainmatch", 1.0f); break;
            case 3: set (p, "stereo", 1.0f); break;
            case 4: set (p, "stereo", 2.0f); set (p, "character", 2.0f); break;
            case 5: set (p, bandParamID (1, "solo"), 1.0f); set (p, bandParamID (2, "solo"), 1.0f);
                    set (p, bandParamID (2, "mute"), 1.0f); break;
            case 6: set (p, "tp", 0.0f); set (p, "mix", 60.0f); set (p, "zorvane", 90.0f); break;
            case monoVariant: break;  // mono main bus
            default: break;
        }
    }

    // Output samples (channel 0 then 1, every keepEvery-th) followed by the meters.
    std::vector<float> render (const RenderCase& c)
    {
        ZorvaneProcessor p;
        const bool mono = c.variant == monoVariant;
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (0) = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        layout.outputBuses.getReference (0) = layout.inputBuses.getReference (0);
        layout.inputBuses.getReference (1) = c.sidechain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
        EXPECT_TRUE (p.setBusesLayout (layout));

        p.presetManager->applyPreset (c.preset);
        set (p, "os", (float) c.os);
        set (p, "dither", 0.0f);
        applyVariant (p, c.variant);
        p.prepareToPlay (c.rate, 512);

        auto kept = renderKept (p, makeInput (c.rate), mono ? 1 : 2, c.sidechain);

        const auto& m = p.meters;
        for (int b = 0; b < 4; ++b)
        {
            kept.push_back (m.bandGainReductionDb[b].load());
            kept.push_back (m.bandLevelDb[b].load());
        }
        for (auto* v : { &m.inputPeak[0], &m.inputPeak[1], &m.limiterGainReductionDb, &m.shortTermLufs,
                         &m.integratedLufs, &m.truePeakDb, &m.plrDb, &m.correlation, &m.gainMatchDb })
            kept.push_back (v->load());
        return kept;
    }

    std::vector<RenderCase> allCases() { return zvrender::allCases ((int) buildFactoryPresets().size()); }

    const juce::File referenceFile { juce::String (ZORVANE_TEST_DATA_DIR) + "/render-reference.bin" };
}

TEST (RenderReference, EveryPresetAndModeMatchesTheStoredRenders)
{
    const auto cases = allCases();
    const size_t perCase = valuesPerCase;

    if (std::getenv ("ZORVANE_WRITE_RENDER_REFERENCE") != nullptr)
    {
        juce::MemoryOutputStream stream;
        for (const auto& c : cases)
        {
            const auto v = render (c);
            ASSERT_EQ (v.size(), perCase);
            stream.write (v.data(), v.size() * sizeof (float));
        }
        ASSERT_TRUE (referenceFile.replaceWithData (stream.getData(), stream.getDataSize()));
        GTEST_SKIP() << "wrote " << referenceFile.getFullPathName();
    }

    juce::MemoryBlock stored;
    ASSERT_TRUE (referenceFile.loadFileAsData (stored));
    ASSERT_EQ (stored.getSize(), cases.size() * perCase * sizeof (float));
    const auto* reference = static_cast<const float*> (stored.getData());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto v = render (cases[i]);
        ASSERT_EQ (v.size(), perCase);
        const float* r = reference + i * perCase;

        float worst = 0.0f;
        size_t worstAt = 0;
        for (size_t k = 0; k < 2 * numKept; ++k)
            if (const auto e = std::abs (v[k] - r[k]); ! (e <= worst))
            {
                worst = e;
                worstAt = k;
            }
        EXPECT_LE (worst, 1.0e-6f) << describe (cases[i]) << ": output sample " << worstAt;

        // The loudness readings (short-term and integrated, in LUFS) run the output
        // through the float K-weighting filters, whose low-frequency poles magnify
        // last-bit differences of the input some hundredfold (near 1e-4 dB); they get 1e-3 dB.
        for (size_t k = 2 * numKept; k < perCase; ++k)
        {
            const auto meter = k - 2 * numKept;
            const bool loudness = meter == 11 || meter == 12;
            EXPECT_NEAR (v[k], r[k], loudness ? 1.0e-3f : 1.0e-6f * juce::jmax (1.0f, std::abs (r[k])))
                << describe (cases[i]) << ": meter value " << meter;
        }
    }
}
