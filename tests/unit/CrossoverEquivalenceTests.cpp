// The crossover's inlined sections must compute exactly what the framework's
// Linkwitz-Riley filters compute in the same topology, retunes included.

#include "processor/dsp/Crossover.h"

#include <gtest/gtest.h>

TEST (CrossoverEquivalence, InlinedSectionsMatchTheFrameworkFiltersExactly)
{
    using LR = juce::dsp::LinkwitzRileyFilterType;
    const LR types[MultibandCrossover::numSections] = { LR::lowpass, LR::highpass, LR::lowpass, LR::highpass,
                                                        LR::lowpass, LR::highpass, LR::allpass, LR::allpass,
                                                        LR::allpass, LR::allpass };

    for (double rate : { 44100.0, 96000.0 })
    {
        MultibandCrossover x;
        x.prepare (rate);

        std::array<juce::dsp::LinkwitzRileyFilter<float>, MultibandCrossover::numSections> ref;
        for (int i = 0; i < MultibandCrossover::numSections; ++i)
        {
            ref[(size_t) i].prepare ({ rate, 512, 2 });
            ref[(size_t) i].setType (types[i]);
        }

        auto retune = [&] (float f1, float f2, float f3)
        {
            x.setCrossoverFrequencies (f1, f2, f3);
            for (int i = 0; i < MultibandCrossover::numSections; ++i)
                ref[(size_t) i].setCutoffFrequency (x.sections[(size_t) i].getCutoffFrequency());
        };

        juce::Random random (42);
        const float tunings[][3] = { { 120.0f, 900.0f, 5200.0f }, { 40.0f, 2500.0f, 30000.0f }, { 700.0f, 300.0f, 9000.0f } };
        int mismatches = 0;

        for (auto& t : tunings)
        {
            retune (t[0], t[1], t[2]);
            for (int i = 0; i < 3000; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    const auto in = 2.0f * random.nextFloat() - 1.0f;
                    float bands[4];
                    x.split (c, in, bands);

                    const auto lo = ref[2].processSample (c, in);
                    const auto hi = ref[3].processSample (c, in);
                    const float expected[4] = { ref[8].processSample (c, ref[0].processSample (c, lo)),
                                                ref[9].processSample (c, ref[1].processSample (c, lo)),
                                                ref[6].processSample (c, ref[4].processSample (c, hi)),
                                                ref[7].processSample (c, ref[5].processSample (c, hi)) };
                    for (int b = 0; b < 4; ++b)
                        mismatches += bands[b] != expected[b] ? 1 : 0;
                }
        }
        EXPECT_EQ (mismatches, 0) << rate;
    }
}

// Both channels side by side must give what one channel at a time gives, bit for bit.
TEST (CrossoverEquivalence, PairSplitMatchesTheOneChannelSplitExactly)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        MultibandCrossover single, pair;
        single.prepare (rate);
        pair.prepare (rate);

        juce::Random random (43);
        const float tunings[][3] = { { 120.0f, 900.0f, 5200.0f }, { 40.0f, 2500.0f, 30000.0f }, { 700.0f, 300.0f, 9000.0f } };
        int mismatches = 0;

        for (auto& t : tunings)
        {
            single.setCrossoverFrequencies (t[0], t[1], t[2]);
            pair.setCrossoverFrequencies (t[0], t[1], t[2]);
            for (int i = 0; i < 3000; ++i)
            {
                const float l = 2.0f * random.nextFloat() - 1.0f, r = 0.5f * random.nextFloat();
                float expected[2][4], bands[2][4];
                single.split (0, l, expected[0]);
                single.split (1, r, expected[1]);
                pair.splitPair (l, r, bands);

                // A one-channel sample in between, as in Mid or Side mode.
                if (i % 500 == 7)
                {
                    single.split (0, r, expected[0]);
                    pair.split (0, r, bands[0]);
                }

                for (int c = 0; c < 2; ++c)
                    for (int b = 0; b < 4; ++b)
                        mismatches += bands[c][b] != expected[c][b] ? 1 : 0;
            }
        }
        EXPECT_EQ (mismatches, 0) << rate;
    }
}
