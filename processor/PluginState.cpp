#include "ZorvaneProcessor.h"

// Saved state: the parameter tree with the UI tree as its last child.
void ZorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void ZorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->getTagName() == parameters.state.getType().toString())
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
}
