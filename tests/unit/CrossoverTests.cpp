#include "processor/dsp/Crossover.h"
#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    // Impulse response of the band sum (or of one band) of channel 0.
    std::vector<float> impulseResponse (MultibandCrossover& x, int length, int onlyBand = -1)
    {
        std::vector<float> out ((size_t) length);
        for (int i = 0; i < length; ++i)
        {
            float bands[4];
            x.split (0, i == 0 ? 1.0f : 0.0f, bands);
            out[(size_t) i] = onlyBand >= 0 ? bands[onlyBand] : bands[0] + bands[1] + bands[2] + bands[3];
        }
        return out;
    }

    float maxDeviationDb (const std::vector<float>& ir, double rate, double upToHz)
    {
        float worst = 0.0f;
        for (double f = 20.0; f <= upToHz; f *= 1.07)
            worst = juce::jmax (worst, (float) std::abs (audiotest::toDb (audiotest::dftMagnitude (ir, f, rate))));
        return worst;
    }
}

TEST (Crossover, BandsSumToAnAllPassForOrderedAndCrossedFrequencies)
{
    struct Case { double rate; float f1, f2, f3; };
    const Case cases[] = {
        { 48000.0, 120.0f, 900.0f, 5200.0f },
        { 44100.0, 500.0f, 200.0f, 1500.0f },  // x1 above x2
        { 96000.0, 30.0f, 4000.0f, 16000.0f },
    };

    for (const auto& c : cases)
    {
        MultibandCrossover x;
        x.prepare (c.rate);
        x.setCrossoverFrequencies (c.f1, c.f2, c.f3);
        const auto ir = impulseResponse (x, (int) c.rate);
        EXPECT_LT (maxDeviationDb (ir, c.rate, 20000.0), 0.001f) << c.rate << " " << c.f1 << " " << c.f2;
    }
}

TEST (Crossover, EachBandPassesItsOwnRangeOnly)
{
    const double centres[4] = { 40.0, 330.0, 2200.0, 15000.0 };
    for (int band = 0; band < 4; ++band)
    {
        MultibandCrossover fresh;
        fresh.prepare (48000.0);
        fresh.setCrossoverFrequencies (120.0f, 900.0f, 5200.0f);
        const auto ir = impulseResponse (fresh, 48000, band);
        for (int other = 0; other < 4; ++other)
        {
            const double db = audiotest::toDb (audiotest::dftMagnitude (ir, centres[other], 48000.0));
            if (other == band)
                EXPECT_GT (db, -1.0) << band;
            else
                EXPECT_LT (db, -12.0) << band << " at " << centres[other];
        }
    }
}

TEST (Crossover, RetunesAllSectionsOnlyWhenAFrequencyChanges)
{
    MultibandCrossover x;
    x.prepare (48000.0);
    x.setCrossoverFrequencies (100.0f, 1000.0f, 6000.0f);

    const float expected[10] = { 100, 100, 1000, 1000, 6000, 6000, 100, 100, 6000, 6000 };
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (x.sections[(size_t) i].getCutoffFrequency(), expected[i]) << i;

    // Unchanged set: sections are not touched (a cutoff poked in stays).
    x.sections[4].setCutoffFrequency (7000.0f);
    x.setCrossoverFrequencies (100.0f, 1000.0f, 6000.0f);
    EXPECT_FLOAT_EQ (x.sections[4].getCutoffFrequency(), 7000.0f);

    // Only f2 changes: all ten are retuned.
    x.setCrossoverFrequencies (100.0f, 1100.0f, 6000.0f);
    EXPECT_FLOAT_EQ (x.sections[4].getCutoffFrequency(), 6000.0f);
    EXPECT_FLOAT_EQ (x.sections[2].getCutoffFrequency(), 1100.0f);
}

TEST (Crossover, PrepareAtANewRateRecomputesTheDefaultTuning)
{
    MultibandCrossover moved, fresh;
    moved.prepare (44100.0);
    moved.setCrossoverFrequencies (120.0f, 900.0f, 5200.0f);
    moved.prepare (96000.0);
    moved.setCrossoverFrequencies (120.0f, 900.0f, 5200.0f);
    fresh.prepare (96000.0);

    const auto a = impulseResponse (moved, 4096, 0);
    const auto b = impulseResponse (fresh, 4096, 0);
    EXPECT_EQ (a, b);
}

TEST (Crossover, CutoffsAtOrAboveNyquistStayFiniteAndTheCacheKeepsTheParameter)
{
    for (double rate : { 32000.0, 22050.0, 4000.0 })
    {
        MultibandCrossover x;
        x.prepare (rate);
        x.setCrossoverFrequencies (500.0f, 4000.0f, 16000.0f);
        EXPECT_FLOAT_EQ (x.cachedF3, 16000.0f);
        EXPECT_LT (x.sections[4].getCutoffFrequency(), (float) rate * 0.5f);

        const auto ir = impulseResponse (x, (int) rate);
        for (auto v : ir)
            ASSERT_TRUE (std::isfinite (v)) << rate;
        EXPECT_LT (maxDeviationDb (ir, rate, rate * 0.45), 0.001f) << rate;
    }
}
