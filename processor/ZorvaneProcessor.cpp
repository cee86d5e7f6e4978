#include "processor/ZorvaneProcessor.h"
#include "processor/dsp/BandLanes.h"
#include "processor/dsp/VectorMath.h"
#include "processor/dsp/InputGuard.h"
#include "processor/state/ParameterLayout.h"
#include "processor/state/PresetManager.h"
#include "processor/state/SourceDefaults.h"
#include "editor/window/ZorvaneEditor.h"

#include <cmath>

juce::AudioProcessor::BusesProperties ZorvaneProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);
}

ZorvaneProcessor::ZorvaneProcessor()
    : juce::AudioProcessor (makeBuses()),
      parameters (*this, &undoManager, juce::Identifier (zv::parameterStateType), createParameterLayout())
{
    auto pointer = [this] (const juce::String& id)
    {
        auto* value = parameters.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    };

    raw.in = pointer (zv::id::in);
    raw.out = pointer (zv::id::out);
    raw.mix = pointer (zv::id::mix);
    raw.ceiling = pointer (zv::id::ceiling);
    raw.zorvane = pointer (zv::id::zorvane);
    raw.x1 = pointer (zv::id::x1);
    raw.x2 = pointer (zv::id::x2);
    raw.x3 = pointer (zv::id::x3);
    raw.character = pointer (zv::id::character);
    raw.stereo = pointer (zv::id::stereo);
    raw.os = pointer (zv::id::os);
    raw.tp = pointer (zv::id::tp);
    raw.delta = pointer (zv::id::delta);
    raw.gainmatch = pointer (zv::id::gainmatch);
    raw.dither = pointer (zv::id::dither);
    raw.bypass = pointer (zv::id::bypass);

    for (int b = 0; b < zv::numBands; ++b)
        for (int w = 0; w < zv::paramsPerBand; ++w)
            raw.band[b][w] = pointer (bandParamID (b, zv::bandWords[w]));

    presetManager = std::make_unique<PresetManager> (parameters, buildFactoryPresets());
    presetManager->excludedIDs = { zv::id::bypass, zv::id::delta, zv::id::os, zv::id::dither, zv::id::gainmatch };

    // Excluded parameters keep their layout defaults; nothing done here can be undone.
    // The parameter state copies new values into its tree (recording undo steps) only
    // on its timer, so flush them now, before the history is cleared.
    presetManager->applyPreset (0);
    parameters.copyState();
    undoManager.clearUndoHistory();
}

ZorvaneProcessor::~ZorvaneProcessor() = default;

const juce::String ZorvaneProcessor::getName() const { return zv::productName; }

namespace
{
    float dbToGain (float db) noexcept { return std::pow (10.0f, db * 0.05f); }
    bool isOn (std::atomic<float>* value) noexcept { return value->load() > 0.5f; }

    // Band parameter words by their index in zv::bandWords.
    enum BandWord { wThr, wRatio, wRange, wAtk, wRel, wGain, wMode, wSolo, wMute, wSc };
}

void ZorvaneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;
    maxBlockSize = juce::jmax (16, samplesPerBlock);

    crossover.prepare (sampleRate);
    sidechainCrossover.prepare (sampleRate);

    for (auto& follower : bandFollowers)
        follower.prepare (sampleRate);
    fullBandFollower.prepare (sampleRate);

    oversampling2x = createOutputOversampler (1);
    oversampling4x = createOutputOversampler (2);
    oversampling2x->initProcessing ((size_t) maxBlockSize);
    oversampling4x->initProcessing ((size_t) maxBlockSize);

    lookaheadSamples = juce::jmax (8, (int) std::round (sampleRate * 0.0015));

    for (int i = 0; i < 3; ++i)
        limiters[i].prepare (1 << i, lookaheadSamples, sampleRate);
    truePeakGuard.prepare (sampleRate);

    // Long enough for the largest latency any oversampling choice can have.
    const auto largestOversamplerLatency = juce::jmax (oversampling4x->getLatencyInSamples(),
                                                       oversampling2x->getLatencyInSamples());
    const int delayLength = (int) std::ceil (largestOversamplerLatency) + lookaheadSamples
                            + truePeakGuard.getLatency() + 72;
    dryDelay.prepare (delayLength);
    rawInputDelay.prepare (delayLength);

    wetBuffer.setSize (2, maxBlockSize);
    inputBuffer.setSize (2, maxBlockSize);
    sampleGainReductionDb.assign ((size_t) maxBlockSize, 0.0f);
    bandWork.prepare (maxBlockSize);

    const auto startSmoother = [sampleRate] (juce::SmoothedValue<float>& smoother, float value)
    {
        smoother.reset (sampleRate, 0.03);
        smoother.setCurrentAndTargetValue (value);
    };

    startSmoother (inputGainSmoother, dbToGain (raw.in->load()));
    startSmoother (outputGainSmoother, dbToGain (raw.out->load()));
    startSmoother (mixSmoother, raw.mix->load() * 0.01f);
    startSmoother (bypassSmoother, isOn (raw.bypass) ? 0.0f : 1.0f);
    startSmoother (gainMatchSmoother, 1.0f);
    startSmoother (makeupSmoother, 1.0f);

    for (int b = 0; b < zv::numBands; ++b)
        startSmoother (bandGainSmoothers[b], raw.band[b][wGain]->load());

    meterEngine.prepare (sampleRate);
    gainMatchDryPower = 0.0f;
    gainMatchWetPower = 0.0f;

    oversamplingChoice = -1;
    setOversamplingFactor ((int) raw.os->load());
}

void ZorvaneProcessor::releaseResources() {}

void ZorvaneProcessor::setOversamplingFactor (int choice)
{
    if (choice == oversamplingChoice)
        return;

    oversamplingChoice = choice;
    float latency = 0.0f;

    if (choice == 1 && oversampling2x != nullptr)
    {
        oversampling2x->reset();
        latency = oversampling2x->getLatencyInSamples();
    }
    else if (choice == 2 && oversampling4x != nullptr)
    {
        oversampling4x->reset();
        latency = oversampling4x->getLatencyInSamples();
    }

    dryDelaySamples = (int) std::round (latency) + lookaheadSamples + truePeakGuard.getLatency();

    if (dryDelaySamples != getLatencySamples())
        setLatencySamples (dryDelaySamples);
}

void ZorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = juce::jmin (buffer.getNumChannels(), getMainBusNumOutputChannels(), 2);
    const int numSamples = buffer.getNumSamples();

    if (numChannels < 1 || numSamples == 0)
        return;

    // A host that processes before preparing gets its audio back untouched
    // rather than a chain whose buffers and delay lines have no size yet.
    if (wetBuffer.getNumSamples() < maxBlockSize)
        return;

    if (numSamples > maxBlockSize)
    {
        // Each slice is a complete block: fresh parameter snapshot, own meters.
        for (int offset = 0; offset < numSamples; offset += maxBlockSize)
        {
            juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                            offset, juce::jmin (maxBlockSize, numSamples - offset));
            juce::MidiBuffer noMidi;
            processBlock (slice, noMidi);
        }
        return;
    }

    // NaN or infinity from the host becomes silence (see InputGuard.h); each
    // slice of a long block checks its own samples.
    zv::silenceNonFiniteSamples (buffer);
    processSlice (buffer, numChannels, numSamples);

    // Finite but huge host samples (a feedback loop, a broken plug-in upstream)
    // can still overflow a filter or an average to infinity and then NaN, which
    // would never leave the recursive states again. Such output samples become
    // silence and the whole signal and measurement state starts afresh.
    bool nonFiniteOutput = false;
    for (int c = 0; c < numChannels; ++c)
        nonFiniteOutput = zv::silenceNonFinite (buffer.getWritePointer (c), numSamples) || nonFiniteOutput;

    if (nonFiniteOutput || ! isSignalStateFinite())
        resetSignalState();
}

bool ZorvaneProcessor::isSignalStateFinite() const noexcept
{
    bool finite = crossover.isStateFinite() && sidechainCrossover.isStateFinite()
                  && fullBandFollower.isStateFinite() && meterEngine.isStateFinite()
                  && truePeakGuard.isStateFinite();

    for (const auto& follower : bandFollowers)
        finite = finite && follower.isStateFinite();

    const auto& limiter = limiters[juce::jlimit (0, 2, oversamplingChoice)];
    const float sum = limiter.gainEnvelope + (dcPrevInput[0] + dcPrevInput[1]) + (dcPrevOutput[0] + dcPrevOutput[1])
                    + gainMatchDryPower + gainMatchWetPower
                    + gainMatchSmoother.getCurrentValue() + gainMatchSmoother.getTargetValue();
    return finite && std::isfinite (sum);
}

void ZorvaneProcessor::resetSignalState() noexcept
{
    crossover.resetState();
    sidechainCrossover.resetState();

    for (auto& follower : bandFollowers)
        follower.resetState();
    fullBandFollower.resetState();

    for (auto* oversampler : { oversampling2x.get(), oversampling4x.get() })
        if (oversampler != nullptr)
            oversampler->reset();

    for (auto& limiter : limiters)
        limiter.reset();
    truePeakGuard.reset();

    dryDelay.clear();
    rawInputDelay.clear();

    for (int c = 0; c < 2; ++c)
        dcPrevInput[c] = dcPrevOutput[c] = 0.0f;

    gainMatchDryPower = 0.0f;
    gainMatchWetPower = 0.0f;
    gainMatchSmoother.setCurrentAndTargetValue (1.0f);

    meterEngine.recover();
}

ZorvaneProcessor::BlockSettings ZorvaneProcessor::readBlockSettings()
{
    BlockSettings s;

    setOversamplingFactor ((int) raw.os->load());

    {
        const float x3 = raw.x3->load(), x2 = raw.x2->load(), x1 = raw.x1->load();
        crossover.setCrossoverFrequencies (x1, x2, x3);
    }
    {
        const float x3 = raw.x3->load(), x2 = raw.x2->load(), x1 = raw.x1->load();
        sidechainCrossover.setCrossoverFrequencies (x1, x2, x3);
    }

    for (int b = 0; b < zv::numBands; ++b)
    {
        auto& band = s.bands[b];
        auto* const* p = raw.band[b];
        band.thr = p[wThr]->load();
        band.ratio = p[wRatio]->load();
        band.range = p[wRange]->load();
        band.atk = p[wAtk]->load();
        band.rel = p[wRel]->load();
        band.gain = p[wGain]->load();
        band.mode = (int) p[wMode]->load();
        band.solo = isOn (p[wSolo]);
        band.mute = isOn (p[wMute]);
        band.sc = isOn (p[wSc]);

        s.anySolo = s.anySolo || band.solo;
        bandFollowers[b].setAttackRelease (band.atk, band.rel);
        bandGainSmoothers[b].setTargetValue (band.gain);
    }

    fullBandFollower.setAttackRelease (5.0f, 150.0f);

    const float drive = raw.zorvane->load();
    s.thresholdOffsetDb = (50.0f - drive) * 0.24f;
    makeupSmoother.setTargetValue (driveMakeupGain (drive));

    s.stereoMode = (int) raw.stereo->load();
    s.character = (int) raw.character->load();
    s.delta = isOn (raw.delta);
    s.truePeak = isOn (raw.tp);
    s.gainMatch = isOn (raw.gainmatch);
    s.dither = isOn (raw.dither);
    s.ceilingGain = dbToGain (raw.ceiling->load());

    inputGainSmoother.setTargetValue (dbToGain (raw.in->load()));
    outputGainSmoother.setTargetValue (dbToGain (raw.out->load()));
    mixSmoother.setTargetValue (raw.mix->load() * 0.01f);
    bypassSmoother.setTargetValue (isOn (raw.bypass) ? 0.0f : 1.0f);

    return s;
}

void ZorvaneProcessor::processSlice (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    const auto settings = readBlockSettings();

    // Sidechain: the channels after the main input's, when the bus is enabled.
    const float* scL = nullptr;
    const float* scR = nullptr;
    {
        bool active = false;
        if (getBusCount (true) >= 2)
        {
            auto* bus = getBus (true, 1);
            const int scChannels = bus != nullptr ? bus->getNumberOfChannels() : 0;
            const int first = getMainBusNumInputChannels();

            if (scChannels >= 1 && bus->isEnabled() && buffer.getNumChannels() > first)
            {
                active = true;
                scL = buffer.getReadPointer (first);
                scR = (scChannels >= 2 && buffer.getNumChannels() > first + 1) ? buffer.getReadPointer (first + 1) : scL;
            }
        }
        sidechainActive.exchange (active);
    }

    const float* inL = buffer.getReadPointer (0);
    const float* inR = numChannels == 2 ? buffer.getReadPointer (1) : inL;

    BlockMeasurements measured;
    for (int b = 0; b < zv::numBands; ++b)
        measured.bandMaxEnvelopeDb[b] = -120.0f;

    meterEngine.beginBlock();
    runBandStage (inL, inR, scL, scR, numSamples, settings, measured);
    runOutputStage (numSamples, settings, measured);
    const double rawPowerSum = runOutputMix (buffer, numChannels, numSamples, settings);

    MeterEngine::BlockReadings readings;
    readings.numSamples = numSamples;
    for (int b = 0; b < zv::numBands; ++b)
    {
        readings.bandLargestGainReductionDb[(size_t) b] = measured.bandMaxGainReductionDb[b];
        readings.bandLargestEnvelopeDb[(size_t) b] = measured.bandMaxEnvelopeDb[b];
    }
    readings.lowestLimiterGain = measured.lowestLimiterGain;
    readings.bypassOn = isOn (raw.bypass);
    meterEngine.finishBlock (readings);

    measureGainMatch (rawPowerSum, meterEngine.getBlockOutputPowerSum(), numSamples, currentSampleRate,
                      settings.gainMatch && ! settings.delta, gainMatchDryPower, gainMatchWetPower,
                      gainMatchSmoother, meters.gainMatchDb);
}

void ZorvaneProcessor::runBandStage (const float* inL, const float* inR, const float* scL, const float* scR,
                                     int numSamples, const BlockSettings& s, BlockMeasurements& measured) noexcept
{
    // The stage runs in passes over the block: split and detect, levels in dB,
    // followers and gain computers, weights, band sum. Only the split and the
    // followers carry state from sample to sample; the other passes have no
    // dependency between samples and keep the processor's pipelines full.
    float* gainedL = inputBuffer.getWritePointer (0);
    float* gainedR = inputBuffer.getWritePointer (1);
    float* wetL = wetBuffer.getWritePointer (0);
    float* wetR = wetBuffer.getWritePointer (1);
    auto* bands = bandWork.bands.data();
    auto* lanesPerSample = bandWork.lanes.data();
    float* fullPeak = bandWork.fullPeak.data();
    float* passed = bandWork.passed.data();
    const bool sidechain = scL != nullptr;
    const bool twoChannels = s.stereoMode != 1 && s.stereoMode != 2;
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    // Bands that follow the sidechain take their detector from it; muted bands, and
    // bands left out by another band's solo, weigh 0.
    alignas (16) int sidechainMask[4], silentMask[4];
    for (int b = 0; b < zv::numBands; ++b)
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
        const float g = inputGainSmoother.getNextValue();
        const float lg = inL[k] * g, rg = inR[k] * g;
        gainedL[k] = lg;
        gainedR[k] = rg;
        meterEngine.trackRawInput (inL[k], inR[k]);

        const auto enc = encodeStereo (s.stereoMode, lg, rg);
        passed[k] = enc.passed;
        auto& split = bands[k].values;
        __m128 detect;

        if (twoChannels)
        {
            crossover.splitPair (enc.p0, enc.p1, split);
            detect = _mm_max_ps (_mm_and_ps (_mm_load_ps (split[1]), magnitude),
                                 _mm_max_ps (_mm_and_ps (_mm_load_ps (split[0]), magnitude), _mm_setzero_ps()));
            fullPeak[k] = juce::jmax (juce::jmax (0.0f, std::abs (enc.p0)), std::abs (enc.p1));
        }
        else
        {
            crossover.split (0, enc.p0, split[0]);
            detect = _mm_max_ps (_mm_and_ps (_mm_load_ps (split[0]), magnitude), _mm_setzero_ps());
            fullPeak[k] = juce::jmax (0.0f, std::abs (enc.p0));
        }

        if (sidechain)
        {
            alignas (16) float scBands[2][4];
            sidechainCrossover.splitPair (scL[k], scR[k], scBands);
            const __m128 scDetect = _mm_max_ps (_mm_and_ps (_mm_load_ps (scBands[1]), magnitude),
                                                _mm_and_ps (_mm_load_ps (scBands[0]), magnitude));
            detect = _mm_or_ps (_mm_and_ps (fromSidechain, scDetect), _mm_andnot_ps (fromSidechain, detect));
        }

        _mm_store_ps (lanesPerSample[k].values, detect);
    }

    // 2. Levels in dB, 20 log10 (peak + 1e-9): four bands at a time, and the
    //    full band four samples at a time.
    for (int k = 0; k < numSamples; ++k)
    {
        const __m128 detect = _mm_load_ps (lanesPerSample[k].values);
        _mm_store_ps (lanesPerSample[k].values,
                      _mm_mul_ps (_mm_set1_ps (20.0f), zvdsp::log10x4 (_mm_add_ps (detect, _mm_set1_ps (1.0e-9f)))));
    }

    for (int k = 0; k < numSamples; k += 4)
    {
        alignas (16) float x[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        const int n = juce::jmin (4, numSamples - k);
        for (int i = 0; i < n; ++i)
            x[i] = fullPeak[k + i] + 1.0e-9f;
        _mm_store_ps (x, _mm_mul_ps (_mm_set1_ps (20.0f), zvdsp::log10x4 (_mm_load_ps (x))));
        for (int i = 0; i < n; ++i)
            fullPeak[k + i] = x[i];
    }

    // 3. Followers and gain computers; the weight exponents (gain - reduction) / 20.
    float thresholdDb[zv::numBands];
    for (int b = 0; b < zv::numBands; ++b)
        thresholdDb[b] = s.bands[b].thr + s.thresholdOffsetDb;

    // Band gains that are not ramping stay at their target for the whole block.
    bool anyGainRamp = false;
    alignas (16) float gainDb[4];
    for (int b = 0; b < zv::numBands; ++b)
    {
        anyGainRamp = anyGainRamp || bandGainSmoothers[b].isSmoothing();
        gainDb[b] = bandGainSmoothers[b].getTargetValue();
    }

    BandLanes lanes;
    lanes.begin (bandFollowers, s.bands, thresholdDb);
    __m128 grMax = _mm_loadu_ps (measured.bandMaxGainReductionDb);
    __m128 envMax = _mm_loadu_ps (measured.bandMaxEnvelopeDb);
    __m128 gr = _mm_setzero_ps();

    for (int k = 0; k < numSamples; ++k)
    {
        const float fullDb = fullBandFollower.updateEnvelope (fullPeak[k]);
        gr = lanes.step (_mm_load_ps (lanesPerSample[k].values), fullDb);

        // Block maxima as juce::jmax (previous, new) takes them.
        grMax = _mm_max_ps (gr, grMax);
        envMax = _mm_max_ps (lanes.envelope, envMax);

        alignas (16) float grDb[4];
        _mm_store_ps (grDb, gr);
        sampleGainReductionDb[(size_t) k] = juce::jmax (juce::jmax (juce::jmax (juce::jmax (0.0f, grDb[0]), grDb[1]), grDb[2]), grDb[3]);

        if (anyGainRamp)
            for (int b = 0; b < zv::numBands; ++b)
                gainDb[b] = bandGainSmoothers[b].getNextValue();
        _mm_store_ps (lanesPerSample[k].values, _mm_mul_ps (_mm_sub_ps (_mm_load_ps (gainDb), gr), _mm_set1_ps (0.05f)));
    }

    if (numSamples > 0)
        lanes.end (bandFollowers, gr);
    _mm_storeu_ps (measured.bandMaxGainReductionDb, grMax);
    _mm_storeu_ps (measured.bandMaxEnvelopeDb, envMax);

    // 4. Linear weights 10^exponent, 0 for silent bands; 5. band sum or delta and
    //    the stereo decode.
    for (int k = 0; k < numSamples; ++k)
    {
        alignas (16) float weights[4];
        _mm_store_ps (weights, _mm_andnot_ps (silent, zvdsp::exp10x4 (_mm_load_ps (lanesPerSample[k].values))));

        const auto& split = bands[k].values;
        const float out0 = sumBands (split[0], weights, s.delta);
        const float out1 = twoChannels ? sumBands (split[1], weights, s.delta) : 0.0f;
        decodeStereo (s.stereoMode, out0, out1, passed[k], s.delta, wetL[k], wetR[k]);
    }
}

void ZorvaneProcessor::runOutputStage (int numSamples, const BlockSettings& s, BlockMeasurements& measured) noexcept
{
    const int choice = juce::jlimit (0, 2, oversamplingChoice);
    auto* oversampler = choice == 1 ? oversampling2x.get() : choice == 2 ? oversampling4x.get() : nullptr;

    OutputStageSettings stage;
    stage.character = s.character;
    stage.delta = s.delta;
    stage.truePeak = s.truePeak;
    stage.ceiling = s.ceilingGain;

    const auto result = processOutputStage (wetBuffer, numSamples, choice, oversampler, limiters[choice],
                                            makeupSmoother, stage, &truePeakGuard);
    measured.lowestLimiterGain = result.lowestGain;
}

double ZorvaneProcessor::runOutputMix (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples,
                                       const BlockSettings& s) noexcept
{
    OutputMix::Flags flags;
    flags.delta = s.delta;
    flags.gainMatch = s.gainMatch;
    flags.dither = s.dither;
    flags.dcBlocker = s.character == zv::characterAgresivo;

    OutputMix mix (outputGainSmoother, mixSmoother, bypassSmoother, gainMatchSmoother,
                   dcPrevInput, dcPrevOutput, ditherRandom, dryDelay, rawInputDelay, dryDelaySamples, flags);

    float* hostL = buffer.getWritePointer (0);
    float* hostR = numChannels == 2 ? buffer.getWritePointer (1) : hostL;
    const float* wetL = wetBuffer.getReadPointer (0);
    const float* wetR = wetBuffer.getReadPointer (1);
    const float* gainedL = inputBuffer.getReadPointer (0);
    const float* gainedR = inputBuffer.getReadPointer (1);

    for (int k = 0; k < numSamples; ++k)
    {
        const float wet[2] = { wetL[k], wetR[k] };
        const float dry[2] = { gainedL[k], gainedR[k] };
        const float rawIn[2] = { hostL[k], hostR[k] };   // read before the output is written over it
        float out[2];
        mix.processSample (wet, dry, rawIn, out);

        hostL[k] = out[0];
        if (numChannels == 2)
            hostR[k] = out[1];

        // A mono buffer shows the meters two equal channels.
        const float r = numChannels == 2 ? out[1] : out[0];
        meterEngine.addOutputSample (out[0], r, gainedL[k], gainedR[k], sampleGainReductionDb[(size_t) k]);
    }

    return mix.getRawPowerSum();
}

double ZorvaneProcessor::getTailLengthSeconds() const { return 0.0; }
bool ZorvaneProcessor::acceptsMidi() const { return false; }
bool ZorvaneProcessor::producesMidi() const { return false; }

juce::AudioProcessorParameter* ZorvaneProcessor::getBypassParameter() const
{
    return parameters.getParameter (zv::id::bypass);
}

juce::AudioProcessorEditor* ZorvaneProcessor::createEditor()
{
    return new ZorvaneEditor (*this);
}

bool ZorvaneProcessor::hasEditor() const { return true; }

int ZorvaneProcessor::getNumPrograms() { return 1; }
int ZorvaneProcessor::getCurrentProgram() { return 0; }
void ZorvaneProcessor::setCurrentProgram (int) {}
const juce::String ZorvaneProcessor::getProgramName (int) { return zv::productName; }
void ZorvaneProcessor::changeProgramName (int, const juce::String&) {}

bool ZorvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    const auto mainOut = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.outputBuses.getReference (0);
    if (mainOut != mono && mainOut != stereo)
        return false;

    const auto mainIn = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.inputBuses.getReference (0);
    if (mainIn != mainOut)
        return false;

    if (layouts.inputBuses.size() < 2)
        return true;

    const auto& side = layouts.inputBuses.getReference (1);
    return side.isDisabled() || side == mono || side == stereo;
}

juce::AudioProcessorValueTreeState::ParameterLayout ZorvaneProcessor::createParameterLayout()
{
    return buildParameterLayout();
}

void ZorvaneProcessor::setPlainValueById (const juce::String& paramID, float plainValue)
{
    if (auto* param = parameters.getParameter (paramID))
        setPlainValueWithGesture (*param, plainValue);
}

void ZorvaneProcessor::applySourcePreset (int sourceIndex)
{
    // The parameter state records values into the undo history only when it writes
    // them into its tree, normally on its timer. Write pending edits first, so they keep
    // their own step, and these values last, so a following transaction cannot take them.
    parameters.copyState();
    undoManager.beginNewTransaction();

    for (const auto& [id, value] : buildSourceDefaults (sourceIndex))
        setPlainValueById (id, value);

    parameters.copyState();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZorvaneProcessor();
}
