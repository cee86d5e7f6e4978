#include "processor/dsp/OutputMix.h"

#include <algorithm>
#include <cmath>

void DelayBufferPair::prepare (int maxDelay)
{
    for (auto& line : lines)
        line.assign ((size_t) std::max (0, maxDelay) + 1, 0.0f);

    writeIndex = 0;
}

void DelayBufferPair::clear() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
}

//==============================================================================
OutputMix::OutputMix (juce::SmoothedValue<float>& outputGainSmoother,
                      juce::SmoothedValue<float>& mixSmoother,
                      juce::SmoothedValue<float>& bypassSmoother,
                      juce::SmoothedValue<float>& gainMatchSmoother,
                      float (&dcPrevInput)[2], float (&dcPrevOutput)[2],
                      juce::Random& ditherRandom,
                      DelayBufferPair& dryDelay, DelayBufferPair& rawInputDelay,
                      int delaySamples, Flags blockFlags) noexcept
    : outputGain (outputGainSmoother),
      mix (mixSmoother),
      bypass (bypassSmoother),
      gainMatch (gainMatchSmoother),
      dcIn (dcPrevInput),
      dcOut (dcPrevOutput),
      random (ditherRandom),
      dryLine (dryDelay),
      rawLine (rawInputDelay),
      delay (delaySamples),
      flags (blockFlags)
{
    jassert (delaySamples >= 0 && delaySamples < (int) dryDelay.lines[0].size()
             && delaySamples < (int) rawInputDelay.lines[0].size());
}

void OutputMix::processSample (const float (&wet)[2], const float (&dry)[2], const float (&raw)[2],
                               float (&out)[2]) noexcept
{
    const float outGain = outputGain.getNextValue();
    const float mixAmount = mix.getNextValue();
    const float byp = bypass.getNextValue();
    const float gm = gainMatch.getNextValue();

    for (int c = 0; c < 2; ++c)
    {
        float w = outGain * wet[c];

        if (flags.dcBlocker)
        {
            const float y = w - dcIn[c] + 0.9995f * dcOut[c];
            dcIn[c] = w;
            dcOut[c] = y;
            w = y;
        }

        const float d = dryLine.writeAndRead (c, dry[c], delay);
        const float r = rawLine.writeAndRead (c, raw[c], delay);

        if (! flags.delta)
            w = (w - d) * mixAmount + d;

        if (flags.gainMatch && ! flags.delta)
            w = w * gm;

        w = (w - r) * byp + r;

        if (flags.dither && byp > 0.5f)
        {
            const float a = random.nextFloat();
            const float b = random.nextFloat();
            w = w + (b - a) * (1.0f / 8388608.0f);
        }

        rawPowerSum += (double) r * (double) r;
        out[c] = w;
    }

    dryLine.advance();
    rawLine.advance();
}

//==============================================================================
float measureGainMatch (double rawPowerSum, double outputPowerSum, int numSamples, double sampleRate,
                        bool gainApplied, float& dryPower, float& wetPower,
                        juce::SmoothedValue<float>& gainMatchSmoother,
                        std::atomic<float>& gainMatchMeter) noexcept
{
    if (numSamples <= 0 || sampleRate <= 0.0)
        return gainMatchMeter.load();

    const double rawMean = rawPowerSum / (2.0 * numSamples);
    double outMean = outputPowerSum / (2.0 * numSamples);

    if (gainApplied)
    {
        const float gm = gainMatchSmoother.getCurrentValue();
        outMean = outMean / std::max (gm * gm, 0.0001f);
    }

    const float t = (float) numSamples / (float) sampleRate;
    const float b = 1.0f - std::exp (-t / 2.0f);

    dryPower += (rawMean - dryPower) * b;
    wetPower += (outMean - wetPower) * b;

    float q = 0.0f;
    if (dryPower > 1.0e-9f && wetPower > 1.0e-9f)
        q = juce::jlimit (-12.0f, 12.0f, 10.0f * std::log10 (dryPower / wetPower));

    gainMatchMeter.exchange (q);
    gainMatchSmoother.setTargetValue (std::pow (10.0f, q * 0.05f));
    return q;
}
