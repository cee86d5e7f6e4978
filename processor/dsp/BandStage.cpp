#include "processor/dsp/BandStage.h"
#include "processor/dsp/BandLanes.h"
#include "processor/dsp/Meters.h"
#include "processor/dsp/VectorMath.h"

#include <cmath>

void BandStage::prepare (double sampleRate)
{
    crossover.prepare (sampleRate);
    sidechainCrossover.prepare (sampleRate);

    for (auto& follower : bandFollowers)
        follower.prepare (sampleRate);
    fullBandFollower.prepare (sampleRate);
}

void BandStage::prepareBlocks (double sampleRate, int maxBlockSize, const float (&bandGainDb)[4])
{
    sampleGainReductionDb.assign ((size_t) maxBlockSize, 0.0f);
    splitPerSample.assign ((size_t) maxBlockSize, Split {});
    lanesPerSample.assign ((size_t) maxBlockSize, Lanes {});
    fullPeak.assign ((size_t) maxBlockSize, 0.0f);
    passed.assign ((size_t) maxBlockSize, 0.0f);

    for (int b = 0; b < 4; ++b)
    {
        bandGainSmoothers[b].reset (sampleRate, 0.03);
        bandGainSmoothers[b].setCurrentAndTargetValue (bandGainDb[b]);
    }
}

void BandStage::beginBlock (const Settings& s) noexcept
{
    crossover.setCrossoverFrequencies (s.crossoverHz[0], s.crossoverHz[1], s.crossoverHz[2]);
    sidechainCrossover.setCrossoverFrequencies (s.sidechainCrossoverHz[0], s.sidechainCrossoverHz[1],
                                                s.sidechainCrossoverHz[2]);

    for (int b = 0; b < 4; ++b)
    {
        bandFollowers[b].setAttackRelease (s.bands[b].atk, s.bands[b].rel);
        bandGainSmoothers[b].setTargetValue (s.bands[b].gain);
    }

    fullBandFollower.setAttackRelease (5.0f, 150.0f);
}

void BandStage::resetState() noexcept
{
    crossover.resetState();
    sidechainCrossover.resetState();

    for (auto& follower : bandFollowers)
        follower.resetState();
    fullBandFollower.resetState();
}

bool BandStage::isStateFinite() const noexcept
{
    bool finite = crossover.isStateFinite() && sidechainCrossover.isStateFinite() && fullBandFollower.isStateFinite();

    for (const auto& follower : bandFollowers)
        finite = finite && follower.isStateFinite();

    return finite;
}

BandStage::Result BandStage::process (const float* inL, const float* inR, const float* scL, const float* scR,
                                      int numSamples, const Settings& s, juce::SmoothedValue<float>& inputGain,
                                      MeterEngine& meters, float* gainedL, float* gainedR,
                                      float* wetL, float* wetR) noexcept
{
    // The stage runs in passes over the block: split and detect, levels in dB,
    // followers and gain computers, weights, band sum. Only the split and the
    // followers carry state from sample to sample; the other passes have no
    // dependency between samples and keep the processor's pipelines full.
    Result measured;
    auto* bands = splitPerSample.data();
    auto* perSample = lanesPerSample.data();
    float* full = fullPeak.data();
    float* passedThrough = passed.data();
    const bool sidechain = scL != nullptr;
    const bool twoChannels = s.stereoMode != 1 && s.stereoMode != 2;
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    // Bands that follow the sidechain take their detector from it; muted bands, and
    // bands left out by another band's solo, weigh 0.
    alignas (16) int sidechainMask[4], silentMask[4];
    for (int b = 0; b < 4; ++b)
    {
        sidechainMask[b] = s.bands[b].sc ? -1 : 0;
        silentMask[b] = isBandSilent (s.bands[b], s.anySolo) ? -1 : 0;
    }
    const __m128 fromSidechain = _mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (sidechainMask)));
    const __m128 silent = _mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (silentMask)));

    // 1. Input gain, stereo encode, band split and peak detectors: per band the
    //    largest magnitude over the processed channels, max (max (0, |left|), |right|).
    for (int k = 0; k < numSamples; ++k)
    {
        const float g = inputGain.getNextValue();
        const float lg = inL[k] * g, rg = inR[k] * g;
        gainedL[k] = lg;
        gainedR[k] = rg;
        meters.trackRawInput (inL[k], inR[k]);

        const auto enc = encodeStereo (s.stereoMode, lg, rg);
        passedThrough[k] = enc.passed;
        auto& split = bands[k].values;
        __m128 detect;

        if (twoChannels)
        {
            crossover.splitPair (enc.p0, enc.p1, split);
            detect = _mm_max_ps (_mm_and_ps (_mm_load_ps (split[1]), magnitude),
                                 _mm_max_ps (_mm_and_ps (_mm_load_ps (split[0]), magnitude), _mm_setzero_ps()));
            full[k] = juce::jmax (juce::jmax (0.0f, std::abs (enc.p0)), std::abs (enc.p1));
        }
        else
        {
            crossover.split (0, enc.p0, split[0]);
            detect = _mm_max_ps (_mm_and_ps (_mm_load_ps (split[0]), magnitude), _mm_setzero_ps());
            full[k] = juce::jmax (0.0f, std::abs (enc.p0));
        }

        if (sidechain)
        {
            alignas (16) float scBands[2][4];
            sidechainCrossover.splitPair (scL[k], scR[k], scBands);
            const __m128 scDetect = _mm_max_ps (_mm_and_ps (_mm_load_ps (scBands[1]), magnitude),
                                                _mm_and_ps (_mm_load_ps (scBands[0]), magnitude));
            detect = _mm_or_ps (_mm_and_ps (fromSidechain, scDetect), _mm_andnot_ps (fromSidechain, detect));
        }

        _mm_store_ps (perSample[k].values, detect);
    }

    // 2. Levels in dB, 20 log10 (peak + 1e-9): four bands at a time, and the
    //    full band four samples at a time.
    for (int k = 0; k < numSamples; ++k)
    {
        const __m128 detect = _mm_load_ps (perSample[k].values);
        _mm_store_ps (perSample[k].values,
                      _mm_mul_ps (_mm_set1_ps (20.0f), zvdsp::log10x4 (_mm_add_ps (detect, _mm_set1_ps (1.0e-9f)))));
    }

    for (int k = 0; k < numSamples; k += 4)
    {
        alignas (16) float x[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        const int n = juce::jmin (4, numSamples - k);
        for (int i = 0; i < n; ++i)
            x[i] = full[k + i] + 1.0e-9f;
        _mm_store_ps (x, _mm_mul_ps (_mm_set1_ps (20.0f), zvdsp::log10x4 (_mm_load_ps (x))));
        for (int i = 0; i < n; ++i)
            full[k + i] = x[i];
    }

    // 3. Followers and gain computers; the weight exponents (gain - reduction) / 20.
    float thresholdDb[4];
    for (int b = 0; b < 4; ++b)
        thresholdDb[b] = s.bands[b].thr + s.thresholdOffsetDb;

    // Band gains that are not ramping stay at their target for the whole block.
    bool anyGainRamp = false;
    alignas (16) float gainDb[4];
    for (int b = 0; b < 4; ++b)
    {
        anyGainRamp = anyGainRamp || bandGainSmoothers[b].isSmoothing();
        gainDb[b] = bandGainSmoothers[b].getTargetValue();
    }

    BandLanes lanes;
    lanes.begin (bandFollowers, s.bands, thresholdDb);
    __m128 grMax = _mm_loadu_ps (measured.largestGainReductionDb.data());
    __m128 envMax = _mm_loadu_ps (measured.largestEnvelopeDb.data());
    __m128 gr = _mm_setzero_ps();

    for (int k = 0; k < numSamples; ++k)
    {
        const float fullDb = fullBandFollower.updateEnvelope (full[k]);
        gr = lanes.step (_mm_load_ps (perSample[k].values), fullDb);

        // Block maxima as juce::jmax (previous, new) takes them.
        grMax = _mm_max_ps (gr, grMax);
        envMax = _mm_max_ps (lanes.envelope, envMax);

        alignas (16) float grDb[4];
        _mm_store_ps (grDb, gr);
        sampleGainReductionDb[(size_t) k] = juce::jmax (juce::jmax (juce::jmax (juce::jmax (0.0f, grDb[0]), grDb[1]), grDb[2]), grDb[3]);

        if (anyGainRamp)
            for (int b = 0; b < 4; ++b)
                gainDb[b] = bandGainSmoothers[b].getNextValue();
        _mm_store_ps (perSample[k].values, _mm_mul_ps (_mm_sub_ps (_mm_load_ps (gainDb), gr), _mm_set1_ps (0.05f)));
    }

    if (numSamples > 0)
        lanes.end (bandFollowers, gr);
    _mm_storeu_ps (measured.largestGainReductionDb.data(), grMax);
    _mm_storeu_ps (measured.largestEnvelopeDb.data(), envMax);

    // 4. Linear weights 10^exponent, 0 for silent bands; 5. band sum or delta and
    //    the stereo decode.
    for (int k = 0; k < numSamples; ++k)
    {
        alignas (16) float weights[4];
        _mm_store_ps (weights, _mm_andnot_ps (silent, zvdsp::exp10x4 (_mm_load_ps (perSample[k].values))));

        const auto& split = bands[k].values;
        const float out0 = sumBands (split[0], weights, s.delta);
        const float out1 = twoChannels ? sumBands (split[1], weights, s.delta) : 0.0f;
        decodeStereo (s.stereoMode, out0, out1, passedThrough[k], s.delta, wetL[k], wetR[k]);
    }

    return measured;
}
