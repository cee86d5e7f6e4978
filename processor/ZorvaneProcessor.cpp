#include "ZorvaneProcessor.h"
#include "ParameterLayout.h"

#include <cmath>

namespace
{
    std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int stages)
    {
        auto os = std::make_unique<juce::dsp::Oversampling<float>> (2);
        os->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                  0.05f, -90.0f, 0.06f, -75.0f);
        if (stages > 1)
            os->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                      0.10f, -80.0f, 0.12f, -65.0f);
        os->setUsingIntegerLatency (true);
        return os;
    }
}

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
    // Preset manager, excluded IDs and factory preset 0 are set up here.
    undoManager.clearUndoHistory();
}

ZorvaneProcessor::~ZorvaneProcessor() = default;

const juce::String ZorvaneProcessor::getName() const { return zv::productName; }

void ZorvaneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate;
    maxBlockSize = juce::jmax (16, samplesPerBlock);

    oversampling2x = makeOversampler (1);
    oversampling4x = makeOversampler (2);
    oversampling2x->initProcessing ((size_t) maxBlockSize);
    oversampling4x->initProcessing ((size_t) maxBlockSize);

    lookaheadSamples = juce::jmax (8, (int) std::round (sampleRate * 0.0015));

    oversamplingChoice = -1;
    setOversamplingFactor ((int) parameters.getRawParameterValue (zv::id::os)->load());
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

    dryDelaySamples = (int) std::round (latency) + lookaheadSamples;

    if (dryDelaySamples != getLatencySamples())
        setLatencySamples (dryDelaySamples);
}

void ZorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    juce::ignoreUnused (buffer);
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
    return new juce::GenericAudioProcessorEditor (*this);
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
    auto* param = parameters.getParameter (paramID);
    if (param == nullptr || ! std::isfinite (plainValue))
        return;

    const auto& range = param->getNormalisableRange();
    param->beginChangeGesture();
    param->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    param->endChangeGesture();
}

void ZorvaneProcessor::applySourcePreset (int sourceIndex)
{
    undoManager.beginNewTransaction();
    juce::ignoreUnused (sourceIndex);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZorvaneProcessor();
}
