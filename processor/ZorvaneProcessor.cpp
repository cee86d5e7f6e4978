#include "processor/ZorvaneProcessor.h"
#include "processor/dsp/InputGuard.h"
#include "processor/state/ParameterLayout.h"
#include "processor/state/PresetManager.h"
#include "processor/state/SourceDefaults.h"
#include "editor/window/ZorvaneEditor.h"

#include <cmath>

// The order of the inputs matters: processSlice looks the sidechain up as input bus 1 and finds
// its channels after those of the main input. It starts disabled, so a host has to switch it on.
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
    // The returned atomics belong to the parameter state and live as long as it does, so the audio
    // code can read values without looking up strings. An unknown ID trips the assertion in debug
    // builds only.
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

    // The column w is the position of the word in zv::bandWords, and the BandWord enum below
    // indexes the same columns. Reordering one without the other would make readBlockSettings load
    // the wrong parameter.
    for (int b = 0; b < zv::numBands; ++b)
        for (int w = 0; w < zv::paramsPerBand; ++w)
            raw.band[b][w] = pointer (bandParamID (b, zv::bandWords[w]));

    presetManager = std::make_unique<PresetManager> (parameters, buildFactoryPresets());
    // This list must be set before the first applyPreset call, or preset 0 would not know which
    // parameters to leave alone.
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
    // Multiplying by 0.05 divides by 20, the decibel rule for amplitudes: 0 dB gives 1, 20 dB
    // gives 10 and -6 dB about 0.501.
    float dbToGain (float db) noexcept { return std::pow (10.0f, db * 0.05f); }
    // Switches are stored as floats, so anything above the midpoint counts as on.
    bool isOn (std::atomic<float>* value) noexcept { return value->load() > 0.5f; }

    // Band parameter words by their index in zv::bandWords.
    enum BandWord { wThr, wRatio, wRange, wAtk, wRel, wGain, wMode, wSolo, wMute, wSc };
}

void ZorvaneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;
    maxBlockSize = juce::jmax (16, samplesPerBlock);
    bandStage.prepare (sampleRate);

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

    // The band stage's work buffers and its gain ramps at the band gains. The
    // allocations keep this order (crossovers first, work buffers after the wet and
    // input buffers): with the heap laid out otherwise the oversampled cases ran
    // measurably slower in the benchmark.
    {
        float bandGainDb[zv::numBands];
        for (int b = 0; b < zv::numBands; ++b)
            bandGainDb[b] = raw.band[b][wGain]->load();
        bandStage.prepareBlocks (sampleRate, maxBlockSize, bandGainDb);
    }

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

// Host entry point. It handles the cases where nothing can be processed, slices long blocks, and
// wraps processSlice in a check before and a check after it.
void ZorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // The buffer can also carry sidechain channels, so the count is limited to the main output's
    // channels, at most two.
    const int numChannels = juce::jmin (buffer.getNumChannels(), getMainBusNumOutputChannels(), 2);
    const int numSamples = buffer.getNumSamples();

    if (numChannels < 1 || numSamples == 0)
        return;

    // A host that processes before preparing gets its audio back untouched
    // rather than a chain whose buffers and delay lines have no size yet.
    if (wetBuffer.getNumSamples() < maxBlockSize)
        return;

    // With a maximum of 512, a block of 1200 becomes slices of 512, 512 and 176. Every slice fits,
    // so the recursion goes one level deep.
    if (numSamples > maxBlockSize)
    {
        // Each slice is a complete block: fresh parameter snapshot, own meters.
        for (int offset = 0; offset < numSamples; offset += maxBlockSize)
        {
            // The slice points into the host's own memory, so results land in place. It keeps all
            // the channels, which leaves the sidechain at its usual channel index.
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
    // The call stands to the left of the || on purpose: the other way round, a bad first channel
    // would skip the second one and leave it uncleaned.
    for (int c = 0; c < numChannels; ++c)
        nonFiniteOutput = zv::silenceNonFinite (buffer.getWritePointer (c), numSamples) || nonFiniteOutput;

    // The state is checked even when the output is finite, because damage can stay hidden for a
    // while. A sidechain filter, for instance, does not reach the output while no band listens to
    // it.
    if (nonFiniteOutput || ! isSignalStateFinite())
        resetSignalState();
}

bool ZorvaneProcessor::isSignalStateFinite() const noexcept
{
    const bool finite = bandStage.isStateFinite() && meterEngine.isStateFinite()
                        && truePeakGuard.isStateFinite();

    const auto& limiter = limiters[juce::jlimit (0, 2, oversamplingChoice)];
    const float sum = limiter.gainEnvelope + (dcPrevInput[0] + dcPrevInput[1]) + (dcPrevOutput[0] + dcPrevOutput[1])
                    + gainMatchDryPower + gainMatchWetPower
                    + gainMatchSmoother.getCurrentValue() + gainMatchSmoother.getTargetValue();
    return finite && std::isfinite (sum);
}

void ZorvaneProcessor::resetSignalState() noexcept
{
    bandStage.resetState();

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
    auto& stage = s.band;

    setOversamplingFactor ((int) raw.os->load());

    // The crossover frequencies for the main crossover, then read again for the sidechain's.
    for (auto* hz : { stage.crossoverHz, stage.sidechainCrossoverHz })
    {
        hz[2] = raw.x3->load();
        hz[1] = raw.x2->load();
        hz[0] = raw.x1->load();
    }

    for (int b = 0; b < zv::numBands; ++b)
    {
        auto& band = stage.bands[b];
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

        stage.anySolo = stage.anySolo || band.solo;
    }

    const float drive = raw.zorvane->load();
    stage.thresholdOffsetDb = BandStage::driveThresholdOffsetDb (drive);
    makeupSmoother.setTargetValue (driveMakeupGain (drive));

    stage.stereoMode = (int) raw.stereo->load();
    s.output.character = (int) raw.character->load();
    stage.delta = s.output.delta = s.mix.delta = isOn (raw.delta);
    s.output.truePeak = isOn (raw.tp);
    s.mix.gainMatch = isOn (raw.gainmatch);
    s.mix.dither = isOn (raw.dither);
    s.mix.dcBlocker = s.output.character == zv::characterAgresivo;
    s.output.ceiling = dbToGain (raw.ceiling->load());
    bandStage.beginBlock (stage);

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

    meterEngine.beginBlock();

    const auto bands = bandStage.process (inL, inR, scL, scR, numSamples, settings.band, inputGainSmoother, meterEngine,
                                          inputBuffer.getWritePointer (0), inputBuffer.getWritePointer (1),
                                          wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1));

    const auto limiter = runOutputStage (numSamples, settings.output);

    OutputMix mix (outputGainSmoother, mixSmoother, bypassSmoother, gainMatchSmoother,
                   dcPrevInput, dcPrevOutput, ditherRandom, dryDelay, rawInputDelay, dryDelaySamples, settings.mix);
    mix.processBlock (buffer, numChannels, numSamples, wetBuffer, inputBuffer,
                      bandStage.getSampleGainReductionDb(), meterEngine);

    MeterEngine::BlockReadings readings;
    readings.numSamples = numSamples;
    readings.bandLargestGainReductionDb = bands.largestGainReductionDb;
    readings.bandLargestEnvelopeDb = bands.largestEnvelopeDb;
    readings.lowestLimiterGain = limiter.lowestGain;
    readings.bypassOn = isOn (raw.bypass);
    meterEngine.finishBlock (readings);

    measureGainMatch (mix.getRawPowerSum(), meterEngine.getBlockOutputPowerSum(), numSamples, currentSampleRate,
                      settings.mix.gainMatch && ! settings.mix.delta, gainMatchDryPower, gainMatchWetPower,
                      gainMatchSmoother, meters.gainMatchDb);
}

OutputStageResult ZorvaneProcessor::runOutputStage (int numSamples, const OutputStageSettings& settings) noexcept
{
    const int choice = juce::jlimit (0, 2, oversamplingChoice);
    auto* oversampler = choice == 1 ? oversampling2x.get() : choice == 2 ? oversampling4x.get() : nullptr;

    return processOutputStage (wetBuffer, numSamples, choice, oversampler, limiters[choice], makeupSmoother, settings,
                               &truePeakGuard);
}

double ZorvaneProcessor::getTailLengthSeconds() const { return 0.0; }
bool ZorvaneProcessor::acceptsMidi() const { return false; }
bool ZorvaneProcessor::producesMidi() const { return false; }

// Since JUCE gets a parameter here, a host's bypass button moves that parameter and audio keeps
// going through processBlock. The change is then a smooth fade with the latency unchanged.
juce::AudioProcessorParameter* ZorvaneProcessor::getBypassParameter() const
{
    return parameters.getParameter (zv::id::bypass);
}

juce::AudioProcessorEditor* ZorvaneProcessor::createEditor()
{
    return new ZorvaneEditor (*this);
}

bool ZorvaneProcessor::hasEditor() const { return true; }

// Presets are handled by PresetManager and not offered as host programs, so one fixed program is
// reported and changes to it are ignored.
int ZorvaneProcessor::getNumPrograms() { return 1; }
int ZorvaneProcessor::getCurrentProgram() { return 0; }
void ZorvaneProcessor::setCurrentProgram (int) {}
const juce::String ZorvaneProcessor::getProgramName (int) { return zv::productName; }
void ZorvaneProcessor::changeProgramName (int, const juce::String&) {}

// Accepts mono to mono and stereo to stereo, with a sidechain that is absent, disabled, mono or
// stereo. Mono in with stereo out is refused.
bool ZorvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // A missing bus becomes an empty channel set, which matches neither format and is therefore
    // refused.
    const auto mainOut = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.outputBuses.getReference (0);
    if (mainOut != mono && mainOut != stereo)
        return false;

    // Processing happens in place, channel for channel, so the main input and output must have the
    // same layout.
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

// Takes the value in the parameter's own units, not normalised; an ID that does not exist is
// ignored.
void ZorvaneProcessor::setPlainValueById (const juce::String& paramID, float plainValue)
{
    if (auto* param = parameters.getParameter (paramID))
        setPlainValueWithGesture (*param, plainValue);
}

// Applies the defaults for one source as a single undo step. Parameters missing from the returned
// list keep their values.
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

// The JUCE plug-in wrapper calls this for each new instance and owns the returned object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZorvaneProcessor();
}
