// Compares the processor's band stage with a straightforward sample-by-sample model
// written from the formulas: per-block parameter snapshot, input gain ramp, stereo encode,
// four-band split, peak detectors, dB followers, the three gain computers, band gain ramps,
// band weights, band sum or delta and the stereo decode.
// With 1X, "Limpio", no limiter, drive makeup 1 (drive at or below 50 %) and mix 100 % the
// rest of the chain is a plain delay of the lookahead, so the host output must be the
// model's wet signal delayed.

#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    float readParam (ZorvaneProcessor& p, const juce::String& id)
    {
        return p.parameters.getRawParameterValue (id)->load();
    }

    struct ModelFollower
    {
        float env = -120.0f, rel = -120.0f, gr = 0.0f, attackCoef = 0.0f, releaseCoef = 0.0f;
        float atkMs = -1.0f, relMs = -1.0f;

        void setTimes (float a, float r)
        {
            if (a == atkMs && r == relMs)
                return;
            atkMs = a;
            relMs = r;
            attackCoef = std::exp (-1.0f / (float) (std::max ((double) a, 0.05) * rate * 0.001));
            releaseCoef = std::exp (-1.0f / (float) (std::max ((double) r, 1.0) * rate * 0.001));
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
        float f[3] = { -1.0f, -1.0f, -1.0f };

        void prepare()
        {
            using T = juce::dsp::LinkwitzRileyFilterType;
            const T types[10] = { T::lowpass, T::highpass, T::lowpass, T::highpass, T::lowpass,
                                  T::highpass, T::allpass, T::allpass, T::allpass, T::allpass };
            for (int i = 0; i < 10; ++i)
            {
                s[i].prepare ({ rate, (juce::uint32) blockSize, 2 });
                s[i].setType (types[i]);
            }
        }

        // Retunes without touching the filter states.
        void tune (float f1, float f2, float f3)
        {
            if (f1 == f[0] && f2 == f[1] && f3 == f[2])
                return;
            f[0] = f1; f[1] = f2; f[2] = f3;
            const float cutoffs[10] = { f1, f1, f2, f2, f3, f3, f1, f1, f3, f3 };
            for (int i = 0; i < 10; ++i)
                s[i].setCutoffFrequency (cutoffs[i]);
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

    class Model
    {
    public:
        // As prepareToPlay leaves things: followers restarted, ramps at their targets.
        explicit Model (ZorvaneProcessor& p) : proc (p)
        {
            xo.prepare();
            scXo.prepare();
            inGain.reset (rate, 0.03);
            inGain.setCurrentAndTargetValue (std::pow (10.0f, readParam (p, "in") * 0.05f));
            for (int b = 0; b < 4; ++b)
            {
                bandGain[b].reset (rate, 0.03);
                bandGain[b].setCurrentAndTargetValue (readParam (p, bandParamID (b, "gain")));
            }
        }

        // The snapshot processBlock takes at the start of a block.
        void beginBlock()
        {
            xo.tune (readParam (proc, "x1"), readParam (proc, "x2"), readParam (proc, "x3"));
            scXo.tune (readParam (proc, "x1"), readParam (proc, "x2"), readParam (proc, "x3"));
            anySolo = false;
            const float offset = (50.0f - readParam (proc, "zorvane")) * 0.24f;
            for (int b = 0; b < 4; ++b)
            {
                const auto v = [&] (const char* word) { return readParam (proc, bandParamID (b, word)); };
                T[b] = v ("thr") + offset;
                ratio[b] = v ("ratio");
                range[b] = v ("range");
                mode[b] = (int) v ("mode");
                solo[b] = v ("solo") > 0.5f;
                mute[b] = v ("mute") > 0.5f;
                sc[b] = v ("sc") > 0.5f;
                anySolo = anySolo || solo[b];
                followers[b].setTimes (v ("atk"), v ("rel"));
                bandGain[b].setTargetValue (v ("gain"));
            }
            full.setTimes (5.0f, 150.0f);
            stereo = (int) readParam (proc, "stereo");
            delta = readParam (proc, "delta") > 0.5f;
            inGain.setTargetValue (std::pow (10.0f, readParam (proc, "in") * 0.05f));
        }

        void processSample (float inL, float inR, const float* side, float& wetL, float& wetR)
        {
            const float g = inGain.getNextValue();
            const float lg = inL * g, rg = inR * g;
            float pch[2] = { lg, rg };
            float passed = 0.0f;
            int numProcessed = 2;
            if (stereo == 1) { pch[0] = (rg + lg) * 0.5f; passed = (lg - rg) * 0.5f; numProcessed = 1; }
            if (stereo == 2) { pch[0] = (lg - rg) * 0.5f; passed = (rg + lg) * 0.5f; numProcessed = 1; }

            float B[2][4] {};
            float F = 0.0f, D[4] {};
            for (int c = 0; c < numProcessed; ++c)
            {
                xo.split (c, pch[c], B[c]);
                F = std::max (F, std::abs (pch[c]));
                for (int b = 0; b < 4; ++b)
                    D[b] = std::max (D[b], std::abs (B[c][b]));
            }
            if (side != nullptr)
            {
                float S[2][4];
                scXo.split (0, side[0], S[0]);
                scXo.split (1, side[1], S[1]);
                for (int b = 0; b < 4; ++b)
                    if (sc[b])
                        D[b] = std::max (std::abs (S[0][b]), std::abs (S[1][b]));
            }

            full.env = full.step (20.0f * std::log10 (F + 1.0e-9f), full.env);
            float w[4];
            for (int b = 0; b < 4; ++b)
            {
                auto& fo = followers[b];
                const float level = 20.0f * std::log10 (D[b] + 1.0e-9f);
                fo.env = fo.step (level, fo.env);
                float f;
                if (mode[b] == 0)
                    f = kneeReduction (fo.env - T[b], ratio[b], 6.0f);
                else if (mode[b] == 1)
                    f = T[b] - fo.env > 0.0f ? (ratio[b] - 1.0f) * (T[b] - fo.env) * 0.5f : 0.0f;
                else
                {
                    fo.rel = fo.step (level - full.env, fo.rel);
                    f = kneeReduction (fo.rel - (T[b] + 18.0f) * 0.5f, std::min (ratio[b], 6.0f), 12.0f);
                }
                fo.gr = f < 0.0f ? 0.0f : std::min (range[b], f);
                const float gainDb = bandGain[b].getNextValue();
                w[b] = mute[b] || (anySolo && ! solo[b]) ? 0.0f : std::pow (10.0f, (gainDb - fo.gr) * 0.05f);
            }

            float out[2] {};
            for (int c = 0; c < numProcessed; ++c)
            {
                for (int b = 0; b < 4; ++b)
                    out[c] += w[b] * B[c][b];
                if (delta)
                    out[c] = (B[c][0] + B[c][1] + B[c][2] + B[c][3]) - out[c];
            }

            if (stereo == 0)
            {
                wetL = out[0];
                wetR = out[1];
                return;
            }
            const float other = delta ? 0.0f : passed;
            const float M = stereo == 1 ? out[0] : other;
            const float S = stereo == 1 ? other : out[0];
            wetL = M + S;
            wetR = M - S;
        }

        ModelFollower followers[4], full;

    private:
        ZorvaneProcessor& proc;
        ModelCrossover xo, scXo;
        juce::SmoothedValue<float> inGain, bandGain[4];
        float T[4] {}, ratio[4] {}, range[4] {};
        int mode[4] {};
        bool solo[4] {}, mute[4] {}, sc[4] {}, anySolo = false, delta = false;
        int stereo = 0;
    };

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

    using Changes = std::vector<std::pair<const char*, float>>;

    // Runs processor and model side by side; before block n the changes of schedule[n] are made.
    void runAgainstModel (ZorvaneProcessor& p, bool sidechain, int numBlocks,
                          const std::map<int, Changes>& schedule = {})
    {
        if (sidechain)
        {
            auto layout = p.getBusesLayout();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            ASSERT_TRUE (p.setBusesLayout (layout));
        }
        p.prepareToPlay (rate, blockSize);
        ASSERT_EQ (p.getLatencySamples(), 72 + expectedGuardDelay (rate));

        Model model (p);
        const int numChannels = sidechain ? 4 : 2;
        const int numSamples = numBlocks * blockSize;
        std::vector<float> wet[2] = { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
        std::vector<float> host[2] = { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            if (auto it = schedule.find (block); it != schedule.end())
                for (auto& [id, value] : it->second)
                    set (p, id, value);

            model.beginBlock();
            for (int k = 0; k < blockSize; ++k)
            {
                const int i = block * blockSize + k;
                const float side[2] = { sidechainInput (0, i), sidechainInput (1, i) };
                model.processSample (mainInput (0, i), mainInput (1, i), sidechain ? side : nullptr,
                                     wet[0][(size_t) i], wet[1][(size_t) i]);
                for (int c = 0; c < numChannels; ++c)
                    buffer.setSample (c, k, c < 2 ? mainInput (c, i) : side[c - 2]);
            }

            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < blockSize; ++k)
                    host[c][(size_t) (block * blockSize + k)] = buffer.getSample (c, k);
        }

        EXPECT_EQ (p.sidechainActive.load(), sidechain);
        // The processor rounds its decibel levels once from double precision, the model
        // takes the float library's; single levels differ in the last bit, which the
        // followers average: 1e-5 dB.
        EXPECT_NEAR (p.bandStage.fullBandFollower.envelopeDb, model.full.env, 1.0e-5f);
        for (int b = 0; b < 4; ++b)
        {
            EXPECT_NEAR (p.bandStage.bandFollowers[b].envelopeDb, model.followers[b].env, 1.0e-5f) << "band " << b;
            EXPECT_NEAR (p.bandStage.bandFollowers[b].relativeEnvelopeDb, model.followers[b].rel, 1.0e-5f) << "band " << b;
            EXPECT_NEAR (p.bandStage.bandFollowers[b].gainReductionDb, model.followers[b].gr, 1.0e-4f) << "band " << b;
        }

        const int delay = 72 + expectedGuardDelay (rate);
        float worst = 0.0f;
        int worstAt = -1;
        for (int c = 0; c < 2; ++c)
            for (int k = delay; k < numSamples; ++k)
            {
                const float e = std::abs (host[c][(size_t) k] - wet[c][(size_t) (k - delay)]);
                if (e > worst) { worst = e; worstAt = k; }
            }
        EXPECT_LT (worst, 2.0e-6f) << "at sample " << worstAt;
    }

    // Distinct settings per band, thresholds raised 4.8 dB by a 30 % drive.
    void setUpBands (ZorvaneProcessor& p, const int (&modes)[4])
    {
        makeTransparent (p, 0);
        const float thr[4] = { -30.0f, -20.0f, -24.0f, -36.0f };
        const float ratio[4] = { 4.0f, 3.0f, 8.0f, 2.5f };
        const float range[4] = { 12.0f, 18.0f, 9.0f, 24.0f };
        const float atk[4] = { 3.0f, 0.1f, 25.0f, 1.0f };
        const float rel[4] = { 80.0f, 5.0f, 400.0f, 1500.0f };
        const float gain[4] = { 2.0f, -3.5f, 0.0f, 5.0f };
        set (p, "in", 3.0f);
        set (p, "zorvane", 30.0f);
        set (p, "x1", 180.0f);
        set (p, "x2", 1300.0f);
        set (p, "x3", 6100.0f);
        for (int b = 0; b < 4; ++b)
        {
            set (p, bandParamID (b, "thr"), thr[b]);
            set (p, bandParamID (b, "ratio"), ratio[b]);
            set (p, bandParamID (b, "range"), range[b]);
            set (p, bandParamID (b, "atk"), atk[b]);
            set (p, bandParamID (b, "rel"), rel[b]);
            set (p, bandParamID (b, "gain"), gain[b]);
            set (p, bandParamID (b, "mode"), (float) modes[b]);
        }
    }
}

TEST (BandStageReference, ProcessorMatchesTheSampleBySampleModel)
{
    struct Scenario
    {
        const char* name;
        int stereo;
        bool delta;
        int modes[4];
        bool solo[4], mute[4], sc[4];
        bool sidechain;
    };

    const Scenario scenarios[] = {
        { "L/R mixed modes", 0, false, { 0, 1, 2, 0 }, {}, {}, {}, false },
        { "Mid", 1, false, { 2, 0, 1, 2 }, {}, {}, {}, false },
        { "Side", 2, false, { 0, 2, 0, 1 }, {}, {}, {}, false },
        { "L/R delta", 0, true, { 0, 1, 2, 0 }, {}, {}, {}, false },
        { "Mid delta", 1, true, { 0, 0, 2, 1 }, {}, {}, {}, false },
        { "solo and mute", 0, false, { 0, 2, 0, 1 }, { false, true, true, false }, { true, false, true, false }, {}, false },
        { "sidechain", 0, false, { 0, 0, 2, 1 }, {}, {}, { false, true, true, false }, true },
    };

    for (const auto& sc : scenarios)
    {
        SCOPED_TRACE (sc.name);
        ZorvaneProcessor p;
        setUpBands (p, sc.modes);
        set (p, "stereo", (float) sc.stereo);
        set (p, "delta", sc.delta ? 1.0f : 0.0f);
        for (int b = 0; b < 4; ++b)
        {
            set (p, bandParamID (b, "solo"), sc.solo[b] ? 1.0f : 0.0f);
            set (p, bandParamID (b, "mute"), sc.mute[b] ? 1.0f : 0.0f);
            set (p, bandParamID (b, "sc"), sc.sc[b] ? 1.0f : 0.0f);
        }
        runAgainstModel (p, sc.sidechain, 48);
    }
}

TEST (BandStageReference, ParameterMovesBetweenBlocksMatchTheModel)
{
    // Crossover sweeps keep the filter states, new times take effect at the next block,
    // gains ramp over 30 ms, and the crossover's second channel resumes after Mid/Side.
    const std::map<int, Changes> schedule = {
        { 6, { { "x1", 260.0f }, { "b2_atk", 7.0f }, { "in", -4.0f } } },
        { 9, { { "x2", 2100.0f }, { "x3", 3000.0f }, { "b1_gain", -6.0f }, { "b4_rel", 40.0f } } },
        { 12, { { "stereo", 1.0f }, { "b3_thr", -40.0f } } },
        { 18, { { "stereo", 0.0f }, { "x1", 120.0f }, { "b2_mode", 2.0f } } },
        { 24, { { "stereo", 2.0f }, { "zorvane", 0.0f }, { "b4_mute", 1.0f } } },
        { 30, { { "stereo", 0.0f }, { "b3_solo", 1.0f }, { "b2_gain", 9.0f }, { "b1_atk", 0.5f } } },
        { 36, { { "delta", 1.0f }, { "b3_solo", 0.0f }, { "b1_range", 3.0f } } },
        { 40, { { "b1_sc", 1.0f }, { "b3_sc", 1.0f }, { "delta", 0.0f }, { "b1_mode", 1.0f } } },
    };

    for (const bool sidechain : { false, true })
    {
        SCOPED_TRACE (sidechain ? "with sidechain" : "without sidechain");
        ZorvaneProcessor p;
        setUpBands (p, { 0, 1, 2, 0 });
        runAgainstModel (p, sidechain, 48, schedule);
    }
}
