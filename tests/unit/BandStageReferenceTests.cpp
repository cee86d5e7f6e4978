// Compares the processor's band stage with a straightforward sample-by-sample model
// written from the formulas: stereo encode, four-band split, peak detectors, dB followers,
// the three gain computers, band weights, band sum or delta and the stereo decode.
// With 1X, "Limpio", no limiter, drive makeup 1 and mix 100 % the rest of the chain is a
// plain delay of the lookahead, so the host output must be the model's wet signal delayed.

#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    struct ModelFollower
    {
        float env = -120.0f, rel = -120.0f, gr = 0.0f, attackCoef = 0.0f, releaseCoef = 0.0f;

        void setTimes (float atkMs, float relMs)
        {
            attackCoef = std::exp (-1.0f / (float) (std::max ((double) atkMs, 0.05) * rate * 0.001));
            releaseCoef = std::exp (-1.0f / (float) (std::max ((double) relMs, 1.0) * rate * 0.001));
        }

        float step (float v, float e) const
        {
            const float c = v > e ? attackCoef : releaseCoef;
            return (1.0f - c) * v + c * e;
        }
    };

    float kneeReduction (float x, float r, float k)
    {
        if (x <= -k / 2.0f)
            return 0.0f;
        const float s = 1.0f - 1.0f / std::max (r, 1.0f);
        if (x < k / 2.0f)
            return (x + k / 2.0f) * (x + k / 2.0f) * s / (2.0f * k);
        return s * x;
    }

    struct ModelCrossover
    {
        juce::dsp::LinkwitzRileyFilter<float> s[10];

        void prepare (float f1, float f2, float f3)
        {
            using T = juce::dsp::LinkwitzRileyFilterType;
            const T types[10] = { T::lowpass, T::highpass, T::lowpass, T::highpass, T::lowpass,
                                  T::highpass, T::allpass, T::allpass, T::allpass, T::allpass };
            const float cutoffs[10] = { f1, f1, f2, f2, f3, f3, f1, f1, f3, f3 };
            for (int i = 0; i < 10; ++i)
            {
                s[i].prepare ({ rate, (juce::uint32) blockSize, 2 });
                s[i].setType (types[i]);
                s[i].setCutoffFrequency (cutoffs[i]);
            }
        }

        void split (int c, float x, float (&b)[4])
        {
            const float lo = s[2].processSample (c, x);
            const float hi = s[3].processSample (c, x);
            b[0] = s[8].processSample (c, s[0].processSample (c, lo));
            b[1] = s[9].processSample (c, s[1].processSample (c, lo));
            b[2] = s[6].processSample (c, s[4].processSample (c, hi));
            b[3] = s[7].processSample (c, s[5].processSample (c, hi));
        }
    };

    struct Scenario
    {
        const char* name;
        int stereo;
        bool delta;
        int modes[4];
        bool solo[4], mute[4], sc[4];
        bool sidechain;
    };

    float readParam (ZorvaneProcessor& p, const juce::String& id)
    {
        return p.parameters.getRawParameterValue (id)->load();
    }

    // Deterministic programme material: tones in every band, a level swell and unequal channels.
    float mainInput (int ch, int i)
    {
        const double t = i / rate;
        const double swell = 0.3 + 0.7 * std::abs (std::sin (2.0 * juce::MathConstants<double>::pi * 1.7 * t));
        const double twoPi = 2.0 * juce::MathConstants<double>::pi;
        const double l = 0.35 * std::sin (twoPi * 70.0 * t) + 0.2 * std::sin (twoPi * 440.0 * t)
                         + 0.1 * std::sin (twoPi * 2500.0 * t) + 0.05 * std::sin (twoPi * 9000.0 * t);
        const double r = 0.15 * std::sin (twoPi * 95.0 * t + 0.3) + 0.25 * std::sin (twoPi * 610.0 * t)
                         + 0.12 * std::sin (twoPi * 3100.0 * t) + 0.08 * std::sin (twoPi * 7000.0 * t);
        return (float) (swell * (ch == 0 ? l : r));
    }

    float sidechainInput (int ch, int i)
    {
        const double t = i / rate;
        const double twoPi = 2.0 * juce::MathConstants<double>::pi;
        const double burst = (i / 2400) % 2 == 0 ? 0.8 : 0.05;
        return (float) (burst * (std::sin (twoPi * 500.0 * t) + (ch == 0 ? 0.5 : 0.2) * std::sin (twoPi * 8000.0 * t)));
    }
}

TEST (BandStageReference, ProcessorMatchesTheSampleBySampleModel)
{
    const Scenario scenarios[] = {
        { "L/R mixed modes", 0, false, { 0, 1, 2, 0 }, {}, {}, {}, false },
        { "Mid", 1, false, { 2, 0, 1, 2 }, {}, {}, {}, false },
        { "Side", 2, false, { 0, 2, 0, 1 }, {}, {}, {}, false },
        { "L/R delta", 0, true, { 0, 1, 2, 0 }, {}, {}, {}, false },
        { "Mid delta", 1, true, { 0, 0, 2, 1 }, {}, {}, {}, false },
        { "solo and mute", 0, false, { 0, 2, 0, 1 }, { false, true, true, false }, { true, false, true, false }, {}, false },
        { "sidechain", 0, false, { 0, 0, 2, 1 }, {}, {}, { false, true, true, false }, true },
    };

    const float thr[4] = { -30.0f, -20.0f, -24.0f, -36.0f };
    const float ratio[4] = { 4.0f, 3.0f, 8.0f, 2.5f };
    const float range[4] = { 12.0f, 18.0f, 9.0f, 24.0f };
    const float atk[4] = { 3.0f, 0.1f, 25.0f, 1.0f };
    const float rel[4] = { 80.0f, 5.0f, 400.0f, 1500.0f };
    const float gain[4] = { 2.0f, -3.5f, 0.0f, 5.0f };

    for (const auto& sc : scenarios)
    {
        SCOPED_TRACE (sc.name);
        ZorvaneProcessor p;
        makeTransparent (p, 0);
        set (p, "in", 3.0f);
        set (p, "zorvane", 30.0f);   // below 50 % the makeup stays at 1; thresholds rise 4.8 dB
        set (p, "x1", 180.0f);
        set (p, "x2", 1300.0f);
        set (p, "x3", 6100.0f);
        set (p, "stereo", (float) sc.stereo);
        set (p, "delta", sc.delta ? 1.0f : 0.0f);
        for (int b = 0; b < 4; ++b)
        {
            set (p, bandParamID (b, "thr"), thr[b]);
            set (p, bandParamID (b, "ratio"), ratio[b]);
            set (p, bandParamID (b, "range"), range[b]);
            set (p, bandParamID (b, "atk"), atk[b]);
            set (p, bandParamID (b, "rel"), rel[b]);
            set (p, bandParamID (b, "gain"), gain[b]);
            set (p, bandParamID (b, "mode"), (float) sc.modes[b]);
            set (p, bandParamID (b, "solo"), sc.solo[b] ? 1.0f : 0.0f);
            set (p, bandParamID (b, "mute"), sc.mute[b] ? 1.0f : 0.0f);
            set (p, bandParamID (b, "sc"), sc.sc[b] ? 1.0f : 0.0f);
        }
        const float driveForThresholds = readParam (p, "zorvane");

        if (sc.sidechain)
        {
            auto layout = p.getBusesLayout();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            ASSERT_TRUE (p.setBusesLayout (layout));
        }
        p.prepareToPlay (rate, blockSize);
        const int numChannels = sc.sidechain ? 4 : 2;

        // Model, fed with the values the parameters actually hold.
        ModelCrossover xo, scXo;
        xo.prepare (readParam (p, "x1"), readParam (p, "x2"), readParam (p, "x3"));
        scXo.prepare (readParam (p, "x1"), readParam (p, "x2"), readParam (p, "x3"));
        ModelFollower followers[4], full;
        float T[4], w0[4];
        bool anySolo = false;
        for (int b = 0; b < 4; ++b)
        {
            followers[b].setTimes (readParam (p, bandParamID (b, "atk")), readParam (p, bandParamID (b, "rel")));
            T[b] = readParam (p, bandParamID (b, "thr")) + (50.0f - driveForThresholds) * 0.24f;
            anySolo = anySolo || sc.solo[b];
        }
        full.setTimes (5.0f, 150.0f);
        const float inGain = std::pow (10.0f, readParam (p, "in") * 0.05f);

        const int numSamples = 12000;
        std::vector<float> wet[2] = { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };

        for (int k = 0; k < numSamples; ++k)
        {
            const float lg = mainInput (0, k) * inGain, rg = mainInput (1, k) * inGain;
            float pch[2] = { lg, rg };
            float passed = 0.0f;
            int numProcessed = 2;
            if (sc.stereo == 1) { pch[0] = (rg + lg) * 0.5f; passed = (lg - rg) * 0.5f; numProcessed = 1; }
            if (sc.stereo == 2) { pch[0] = (lg - rg) * 0.5f; passed = (rg + lg) * 0.5f; numProcessed = 1; }

            float B[2][4] {};
            float F = 0.0f, D[4] {};
            for (int c = 0; c < numProcessed; ++c)
            {
                xo.split (c, pch[c], B[c]);
                F = std::max (F, std::abs (pch[c]));
                for (int b = 0; b < 4; ++b)
                    D[b] = std::max (D[b], std::abs (B[c][b]));
            }
            if (sc.sidechain)
            {
                float S[2][4];
                scXo.split (0, sidechainInput (0, k), S[0]);
                scXo.split (1, sidechainInput (1, k), S[1]);
                for (int b = 0; b < 4; ++b)
                    if (sc.sc[b])
                        D[b] = std::max (std::abs (S[0][b]), std::abs (S[1][b]));
            }

            full.env = full.step (20.0f * std::log10 (F + 1.0e-9f), full.env);
            for (int b = 0; b < 4; ++b)
            {
                auto& fo = followers[b];
                const float level = 20.0f * std::log10 (D[b] + 1.0e-9f);
                fo.env = fo.step (level, fo.env);
                float f;
                if (sc.modes[b] == 0)
                    f = kneeReduction (fo.env - T[b], ratio[b], 6.0f);
                else if (sc.modes[b] == 1)
                    f = T[b] - fo.env > 0.0f ? (ratio[b] - 1.0f) * (T[b] - fo.env) * 0.5f : 0.0f;
                else
                {
                    fo.rel = fo.step (level - full.env, fo.rel);
                    f = kneeReduction (fo.rel - (T[b] + 18.0f) * 0.5f, std::min (ratio[b], 6.0f), 12.0f);
                }
                fo.gr = f < 0.0f ? 0.0f : std::min (range[b], f);
                const float g = readParam (p, bandParamID (b, "gain"));
                w0[b] = sc.mute[b] || (anySolo && ! sc.solo[b]) ? 0.0f : std::pow (10.0f, (g - fo.gr) * 0.05f);
            }

            float out[2] {};
            for (int c = 0; c < numProcessed; ++c)
            {
                for (int b = 0; b < 4; ++b)
                    out[c] += w0[b] * B[c][b];
                if (sc.delta)
                    out[c] = (B[c][0] + B[c][1] + B[c][2] + B[c][3]) - out[c];
            }

            if (sc.stereo == 0)
            {
                wet[0][(size_t) k] = out[0];
                wet[1][(size_t) k] = out[1];
            }
            else
            {
                const float other = sc.delta ? 0.0f : passed;
                const float M = sc.stereo == 1 ? out[0] : other;
                const float S = sc.stereo == 1 ? other : out[0];
                wet[0][(size_t) k] = M + S;
                wet[1][(size_t) k] = M - S;
            }
        }

        const auto host = run (p, numSamples, blockSize, [&] (int ch, int i)
        {
            return ch < 2 ? mainInput (ch, i) : sidechainInput (ch - 2, i);
        }, numChannels);

        EXPECT_EQ (p.sidechainActive.load(), sc.sidechain);
        EXPECT_FLOAT_EQ (p.fullBandFollower.envelopeDb, full.env);
        for (int b = 0; b < 4; ++b)
        {
            EXPECT_FLOAT_EQ (p.bandFollowers[b].envelopeDb, followers[b].env) << "band " << b;
            EXPECT_FLOAT_EQ (p.bandFollowers[b].relativeEnvelopeDb, followers[b].rel) << "band " << b;
            EXPECT_NEAR (p.bandFollowers[b].gainReductionDb, followers[b].gr, 1.0e-4f) << "band " << b;
        }

        const int delay = p.getLatencySamples();
        ASSERT_EQ (delay, 72);
        float worst = 0.0f;
        int worstAt = -1;
        for (int c = 0; c < 2; ++c)
            for (int k = delay; k < numSamples; ++k)
            {
                const float e = std::abs (host[(size_t) c][(size_t) k] - wet[c][(size_t) (k - delay)]);
                if (e > worst) { worst = e; worstAt = k; }
            }
        EXPECT_LT (worst, 2.0e-6f) << "at sample " << worstAt;
    }
}
