#include "processor/state/PresetManager.h"

#include <cmath>

void setPlainValueWithGesture (juce::RangedAudioParameter& parameter, float plainValue)
{
    // A non-finite value (a NaN or an infinity from a damaged file or a caller's
    // arithmetic) leaves the parameter as it is, so it can never reach the audio path.
    if (! std::isfinite (plainValue))
        return;

    const auto& range = parameter.getNormalisableRange();
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    parameter.endChangeGesture();
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterState, std::vector<FactoryPreset> presets)
    : parameters (parameterState),
      factoryPresets (std::move (presets))
{
}

void PresetManager::applyPreset (int index)
{
    if (index < 0 || index >= (int) factoryPresets.size())
        return;

    // Every preset starts from the defaults, so nothing of the previous settings survives.
    for (auto* p : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || isExcluded (ranged->paramID))
            continue;

        const auto& range = ranged->getNormalisableRange();
        const auto normalisedDefault = juce::jlimit (0.0f, 1.0f, ranged->getDefaultValue());
        setPlainValueWithGesture (*ranged, range.snapToLegalValue (range.convertFrom0to1 (normalisedDefault)));
    }

    const auto& preset = factoryPresets[(size_t) index];

    for (const auto& [id, value] : preset.values)
        if (auto* ranged = parameters.getParameter (id))
            setPlainValueWithGesture (*ranged, value);

    currentName = preset.name;

    // Record the changes in the caller's undo transaction now rather than on the
    // parameter state's timer, when the next edit may already have begun its own.
    parameters.copyState();
}

bool PresetManager::isExcluded (const juce::String& id) const
{
    for (const auto& excluded : excludedIDs)
        if (excluded == id)
            return true;

    return false;
}
