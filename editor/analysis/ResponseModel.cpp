#include "editor/window/Content.h"

#include "processor/ZorvaneProcessor.h"

#include <array>
#include <cmath>

namespace zvui
{
    namespace
    {
        // The model's inputs, read once: crossovers and each band's linear level
        // (0 when muted or below -100 dB).
        struct ResponseInputs
        {
            float crossovers[3];
            float levels[4];
        };

        ResponseInputs readResponseInputs (const Content& content, const float (&shownReduction)[4])
        {
            const auto read = [&content] (const juce::String& paramID)
            {
                if (auto* value = content.processor->parameters.getRawParameterValue (paramID))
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

            ResponseInputs inputs;
            for (int k = 0; k < 3; ++k)
                inputs.crossovers[k] = read (crossoverIDs[k]);

            for (int b = 0; b < 4; ++b)
            {
                inputs.levels[b] = 0.0f;

                if (read (bandIDs[(size_t) b][0]) > 0.5f)
                    continue;

                const float t = read (bandIDs[(size_t) b][1]) - shownReduction[b];
                if (t > -100.0f)
                    inputs.levels[b] = std::pow (10.0f, t * 0.05f);
            }

            return inputs;
        }

        float responseFromInputs (const ResponseInputs& inputs, float frequencyHz)
        {
            float lowPass[3], highPass[3];

            for (int k = 0; k < 3; ++k)
            {
                const float ratio = frequencyHz / inputs.crossovers[k];
                const float r = ratio * ratio * ratio * ratio;
                lowPass[k] = 1.0f / (1.0f + r);
                highPass[k] = r / (1.0f + r);
            }

            const float weights[4] = { lowPass[0] * lowPass[1], highPass[0] * lowPass[1],
                                       highPass[1] * lowPass[2], highPass[1] * highPass[2] };

            float sum = 0.0f;
            for (int b = 0; b < 4; ++b)
                if (inputs.levels[b] > 0.0f)
                    sum += weights[b] * inputs.levels[b];

            return sum > 0.0f ? juce::jmax (20.0f * std::log10 (sum), -24.0f) : -24.0f;
        }
    }

    // The band display's model of the band gains: the four bands weighted by an
    // idealised fourth-order split tree (x2 first, then x1 below and x3 above),
    // each at its gain less its shown gain reduction, a muted band silent. The curve
    // shows the band settings, so soloing a band to listen to it leaves it as it is.
    // dB, never below -24.
    float Content::responseAt (float frequencyHz) const
    {
        return responseFromInputs (readResponseInputs (*this, shownBandGainReduction), frequencyHz);
    }

    void Content::responseAt (const float* frequenciesHz, float* responsesDb, int count) const
    {
        const auto inputs = readResponseInputs (*this, shownBandGainReduction);

        for (int i = 0; i < count; ++i)
            responsesDb[i] = responseFromInputs (inputs, frequenciesHz[i]);
    }
}
