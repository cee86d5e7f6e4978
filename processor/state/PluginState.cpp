#include "processor/ZorvaneProcessor.h"
#include "processor/state/XmlText.h"

#include <cmath>

namespace
{
    const juce::Identifier valueProperty ("value");
    const juce::Identifier presetProperty ("preset");

    // The framework's blob layout (AudioProcessor::copyXmlToBinary): magic,
    // 32-bit length, UTF-8 text. Read here rather than with getXmlFromBinary so
    // the text passes the checks of XmlText.h before it is parsed;
    // getStateInformation never writes anything they refuse.
    std::unique_ptr<juce::XmlElement> xmlFromBlob (const void* data, int sizeInBytes)
    {
        constexpr juce::uint32 blobMagic = 0x21324356;
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != blobMagic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (length <= 0)
            return {};

        return zv::parseUtf8Xml (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length));
    }

    // The parameter state reads a "value" as a float through juce::var, that is the
    // number the text starts with ("12abc" gives 12, "5,5" gives 5, "abc" gives 0).
    // Where that float is NaN or infinite ("nan", "inf", "1e39") the value counts as
    // missing and the parameter takes its default. Every child is checked, not only
    // "PARAM": the parameter state reads any child by its "id".
    void dropNonFiniteValues (juce::ValueTree& state)
    {
        for (auto child : state)
        {
            if (! child.hasProperty (valueProperty))
                continue;

            // The parameter state reads the text again; it must never meet an
            // exponent the framework's reader overflows on (see XmlText.h).
            const auto text = child[valueProperty].toString();
            const auto bounded = zv::withBoundedExponents (text);
            if (bounded != text)
                child.setProperty (valueProperty, bounded, nullptr);

            if (! std::isfinite (static_cast<float> (child[valueProperty])))
                child.removeProperty (valueProperty, nullptr);
        }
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
    auto xml = xmlFromBlob (data, sizeInBytes);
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
