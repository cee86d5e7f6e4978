#include "Content.h"

#include "ZorvaneProcessor.h"

#include <array>
#include <cmath>

namespace zvui
{
    // The band display's model of the band gains: the four bands weighted by an
    // idealised fourth-order split tree (x2 first, then x1 below and x3 above),
    // each at its gain less its shown gain reduction, a muted band silent. The curve
    // shows the band settings, so soloing a band to listen to it leaves it as it is.
    // dB, never below -24.
    float Content::responseAt (float frequencyHz) const
    {
        const auto read = [this] (const juce::String& paramID)
        {
            if (auto* value = processor->parameters.getRawParameterValue (paramID))
                return value->load (std::memory_order_relaxed);

            return 0.0f;
        };

        // The IDs are built once: the display samples the model a few hundred times per paint.
        static const juce::String crossoverIDs[3] = { "x1", "x2", "x3" };
        static const auto bandIDs = []
        {
            std::array<std::array<juce::String, 2>, 4> ids;
            for (int b = 0; b < 4; ++b)
                ids[(size_t) b] = { bandParamID (b, "mute"), bandParamID (b, "gain") };
            return ids;
        }();

        float lowPass[3], highPass[3];

        for (int k = 0; k < 3; ++k)
        {
            const float ratio = frequencyHz / read (crossoverIDs[k]);
            const float r = ratio * ratio * ratio * ratio;
            lowPass[k] = 1.0f / (1.0f + r);
            highPass[k] = r / (1.0f + r);
        }

        const float weights[4] = { lowPass[0] * lowPass[1], highPass[0] * lowPass[1],
                                   highPass[1] * lowPass[2], highPass[1] * highPass[2] };

        float sum = 0.0f;
        for (int b = 0; b < 4; ++b)
        {
            if (read (bandIDs[(size_t) b][0]) > 0.5f)
                continue;

            const float t = read (bandIDs[(size_t) b][1]) - shownBandGainReduction[b];
            if (t > -100.0f)
                sum += weights[b] * std::pow (10.0f, t * 0.05f);
        }

        return sum > 0.0f ? juce::jmax (20.0f * std::log10 (sum), -24.0f) : -24.0f;
    }
}
