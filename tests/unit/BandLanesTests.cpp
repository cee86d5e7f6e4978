// The four-lane followers and gain computers against the scalar ones they stand
// for (EnvelopeFollower, bandGainReduction, clampGainReduction), bit for bit, in
// every mode, with settings that change between blocks.

#include "processor/dsp/BandLanes.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>

TEST (BandLanes, MatchTheScalarFollowersAndGainComputersExactly)
{
    EnvelopeFollower laneFollowers[4], scalarFollowers[4];
    for (int b = 0; b < 4; ++b)
    {
        laneFollowers[b].prepare (48000.0);
        scalarFollowers[b].prepare (48000.0);
    }

    juce::Random random (5);
    int mismatches = 0;

    for (int block = 0; block < 200; ++block)
    {
        BandSettings bands[4];
        float thresholdDb[4];
        for (int b = 0; b < 4; ++b)
        {
            auto& band = bands[b];
            band.mode = (block + b) % 3;
            band.ratio = block % 7 == 0 ? 0.5f : 1.0f + 20.0f * random.nextFloat();
            band.range = block % 11 == 0 ? 0.0f : 30.0f * random.nextFloat();
            band.atk = 0.01f + 50.0f * random.nextFloat();
            band.rel = 1.0f + 500.0f * random.nextFloat();
            thresholdDb[b] = -60.0f + 60.0f * random.nextFloat();
            for (auto* f : { &laneFollowers[b], &scalarFollowers[b] })
                f->setAttackRelease (band.atk, band.rel);
        }

        BandLanes lanes;
        lanes.begin (laneFollowers, bands, thresholdDb);
        __m128 gr = _mm_setzero_ps();

        for (int k = 0; k < 64; ++k)
        {
            alignas (16) float level[4];
            for (auto& l : level)
                l = -180.0f + 185.0f * random.nextFloat();
            const float fullDb = -100.0f + 100.0f * random.nextFloat();

            gr = lanes.step (_mm_load_ps (level), fullDb);
            alignas (16) float laneGr[4], laneEnv[4];
            _mm_store_ps (laneGr, gr);
            _mm_store_ps (laneEnv, lanes.envelope);

            for (int b = 0; b < 4; ++b)
            {
                auto& f = scalarFollowers[b];
                const float env = f.updateEnvelope (level[b]);
                const float reduction = clampGainReduction (
                    bandGainReduction (f, bands[b].mode, env, level[b], fullDb, thresholdDb[b], bands[b].ratio), bands[b].range);
                f.gainReductionDb = reduction;
                mismatches += std::memcmp (&reduction, &laneGr[b], 4) != 0 || std::memcmp (&env, &laneEnv[b], 4) != 0;
            }
        }

        lanes.end (laneFollowers, gr);
        for (int b = 0; b < 4; ++b)
        {
            EXPECT_EQ (laneFollowers[b].envelopeDb, scalarFollowers[b].envelopeDb);
            EXPECT_EQ (laneFollowers[b].relativeEnvelopeDb, scalarFollowers[b].relativeEnvelopeDb);
            EXPECT_EQ (laneFollowers[b].gainReductionDb, scalarFollowers[b].gainReductionDb);
        }
    }
    EXPECT_EQ (mismatches, 0);
}
