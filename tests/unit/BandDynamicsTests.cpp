#include "processor/dsp/BandDynamics.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (BandDynamics, SoftKneeCurve)
{
    struct Case { float x, ratio, knee, expected; };
    const Case cases[] = {
        { -3.0f, 4.0f, 6.0f, 0.0f },       // at the knee's lower edge
        { -10.0f, 4.0f, 6.0f, 0.0f },
        { 0.0f, 4.0f, 6.0f, 0.5625f },     // 9 * 0.75 / 12
        { 10.0f, 4.0f, 6.0f, 7.5f },
        { 3.0f, 4.0f, 6.0f, 2.25f },       // upper edge meets the straight line
        { 10.0f, 0.5f, 6.0f, 0.0f },       // ratio below 1 acts as 1
        { 10.0f, 1.0f, 6.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (softKneeGainReduction (c.x, c.ratio, c.knee), c.expected, 1.0e-5f) << c.x << " " << c.ratio;
}

TEST (BandDynamics, ExpanderHasAHalfSlopeBelowTheThreshold)
{
    EXPECT_FLOAT_EQ (expanderGainReduction (-40.0f, -30.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ (expanderGainReduction (-20.0f, -30.0f, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ (expanderGainReduction (-90.0f, -30.0f, 1.0f), 0.0f);
}

TEST (BandDynamics, EqDinKneeIsCentredOnHalfTheThresholdPlus18AndCapsTheRatio)
{
    // Threshold -24: knee centre -3 dB, reduction starts at -9 dB.
    EXPECT_FLOAT_EQ (eqDinGainReduction (-9.0f, -24.0f, 4.0f), 0.0f);
    EXPECT_NEAR (eqDinGainReduction (-3.0f, -24.0f, 4.0f), 36.0f * 0.75f / 24.0f, 1.0e-5f);
    EXPECT_NEAR (eqDinGainReduction (7.0f, -24.0f, 20.0f), 10.0f * (1.0f - 1.0f / 6.0f), 1.0e-5f);
}

TEST (BandDynamics, FollowerCoefficientsAndTheirFloors)
{
    EnvelopeFollower f;
    f.prepare (48000.0);
    f.setAttackRelease (0.1f, 5.0f);
    EXPECT_FLOAT_EQ (f.attackCoef, std::exp (-1.0f / 4.8f));
    EXPECT_FLOAT_EQ (f.releaseCoef, std::exp (-1.0f / 240.0f));

    f.setAttackRelease (0.01f, 0.2f);
    EXPECT_FLOAT_EQ (f.attackCoef, std::exp (-1.0f / 2.4f));
    EXPECT_FLOAT_EQ (f.releaseCoef, std::exp (-1.0f / 48.0f));
}

TEST (BandDynamics, FollowerRisesWithAttackAndFallsWithRelease)
{
    EnvelopeFollower f;
    f.prepare (1000.0);
    f.setAttackRelease (1.0f, 10.0f);  // one and ten samples
    EXPECT_FLOAT_EQ (f.envelopeDb, -120.0f);

    const float up = f.updateEnvelope (0.0f);
    EXPECT_NEAR (up, -120.0f * std::exp (-1.0f), 1.0e-3f);
    const float down = f.updateEnvelope (-200.0f);
    EXPECT_NEAR (down, (1.0f - std::exp (-0.1f)) * -200.0f + std::exp (-0.1f) * up, 1.0e-3f);
}

TEST (BandDynamics, PrepareRestartsTheFollowerAtTheNewRate)
{
    EnvelopeFollower f;
    f.prepare (48000.0);
    f.setAttackRelease (10.0f, 100.0f);
    f.updateEnvelope (-3.0f);
    f.gainReductionDb = 4.0f;

    f.prepare (96000.0);
    EXPECT_FLOAT_EQ (f.envelopeDb, -120.0f);
    EXPECT_FLOAT_EQ (f.relativeEnvelopeDb, -120.0f);
    EXPECT_FLOAT_EQ (f.gainReductionDb, 0.0f);

    f.setAttackRelease (10.0f, 100.0f);  // same times: recomputed anyway
    EXPECT_FLOAT_EQ (f.attackCoef, std::exp (-1.0f / 960.0f));
}

TEST (BandDynamics, WeightsFollowMuteSoloGainAndReduction)
{
    BandSettings band;
    EXPECT_FLOAT_EQ (bandWeight (band, false, 0.0f, 0.0f), 1.0f);
    EXPECT_NEAR (bandWeight (band, false, 6.0f, 12.0f), std::pow (10.0f, -0.3f), 1.0e-6f);
    EXPECT_FLOAT_EQ (bandWeight (band, true, 0.0f, 0.0f), 0.0f);   // another band soloed

    band.solo = true;
    EXPECT_FLOAT_EQ (bandWeight (band, true, 0.0f, 0.0f), 1.0f);
    band.mute = true;                                                 // mute beats solo
    EXPECT_FLOAT_EQ (bandWeight (band, true, 0.0f, 0.0f), 0.0f);
}

TEST (BandDynamics, StereoEncodeDecodeRoundTripsAndDeltaSilencesThePassedPart)
{
    const float l = 0.7f, r = -0.2f;
    for (int mode : { 0, 1, 2 })
    {
        const auto e = encodeStereo (mode, l, r);
        float outL, outR;
        decodeStereo (mode, e.p0, e.p1, e.passed, false, outL, outR);
        EXPECT_NEAR (outL, l, 1.0e-6f) << mode;
        EXPECT_NEAR (outR, r, 1.0e-6f) << mode;
        EXPECT_EQ (e.numProcessed, mode == 0 ? 2 : 1);
    }

    float outL, outR;
    decodeStereo (1, 0.3f, 0.0f, 0.5f, true, outL, outR);   // Mid delta: L = R
    EXPECT_FLOAT_EQ (outL, 0.3f);
    EXPECT_FLOAT_EQ (outR, 0.3f);
    decodeStereo (2, 0.3f, 0.0f, 0.5f, true, outL, outR);   // Side delta: R = -L
    EXPECT_FLOAT_EQ (outL, 0.3f);
    EXPECT_FLOAT_EQ (outR, -0.3f);
}

TEST (BandDynamics, BandSumAndDelta)
{
    const float bands[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
    const float unity[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    const float some[4] = { 0.5f, 1.0f, 0.0f, 2.0f };
    EXPECT_FLOAT_EQ (sumBands (bands, unity, false), 1.0f);
    EXPECT_FLOAT_EQ (sumBands (bands, unity, true), 0.0f);
    EXPECT_FLOAT_EQ (sumBands (bands, some, false), 0.05f + 0.2f + 0.8f);
    EXPECT_FLOAT_EQ (sumBands (bands, some, true), 1.0f - 1.05f);
}
