#include "Content.h"

namespace zvui
{
    // Placeholder until the paint pass is built: the design background only.
    void Content::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xff0b0a0d));
    }
}
