#include "ZorvaneProcessor.h"

#include <cmath>
#include <cstdlib>

namespace
{
    const juce::Identifier valueProperty ("value");
    const juce::Identifier presetProperty ("preset");

    // True when the whole text (white space aside) is one number that is finite as a float.
    bool isFiniteNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty())
            return false;

        // Parsed by hand rather than with strtod so the C locale's decimal mark cannot matter.
        auto p = trimmed.getCharPointer();
        if (*p == '-' || *p == '+')
            ++p;

        int digits = 0;
        while (p.isDigit()) { ++p; ++digits; }

        if (*p == '.')
        {
            ++p;
            while (p.isDigit()) { ++p; ++digits; }
        }

        if (digits == 0)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;
            if (*p == '-' || *p == '+')
                ++p;

            int exponentDigits = 0;
            while (p.isDigit()) { ++p; ++exponentDigits; }

            if (exponentDigits == 0)
                return false;
        }

        return p.isEmpty() && std::isfinite ((float) trimmed.getDoubleValue());
    }

    // A "value" that is not a finite number counts as missing: the parameter takes its default.
    // Every child is checked, not only "PARAM": the parameter state reads any child by its "id".
    void dropNonFiniteValues (juce::ValueTree& state)
    {
        for (auto child : state)
            if (child.hasProperty (valueProperty) && ! isFiniteNumber (child[valueProperty].toString()))
                child.removeProperty (valueProperty, nullptr);
    }
}

// Saved state: the parameter tree with a copy of the UI tree (holding the current
// preset name) as its last child.
void ZorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();

    // A loaded blob may have carried more than one "UI"; the saved one is always the only one.
    for (auto oldUi = state.getChildWithName (uiState.getType()); oldUi.isValid();
         oldUi = state.getChildWithName (uiState.getType()))
        state.removeChild (oldUi, nullptr);

    uiState.setProperty (presetProperty, presetManager->currentName, nullptr);
    state.appendChild (uiState.createCopy(), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

// Restores a blob written by getStateInformation; anything else changes nothing.
void ZorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // Exact comparison: XmlElement::hasTagName ignores letter case.
    if (xml->getTagName() != parameters.state.getType().toString())
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    if (! state.isValid())
        return;

    auto ui = state.getChildWithName (uiState.getType());
    if (ui.isValid())
    {
        uiState = ui.createCopy();
        state.removeChild (ui, nullptr);
    }

    dropNonFiniteValues (state);
    parameters.replaceState (state);

    if (uiState.hasProperty (presetProperty))
        presetManager->currentName = uiState[presetProperty].toString();

    undoManager.clearUndoHistory();
}
