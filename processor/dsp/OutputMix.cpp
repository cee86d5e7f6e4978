#include "processor/dsp/OutputMix.h"
#include "processor/dsp/Meters.h"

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

void OutputMix::processBlock (juce::AudioBuffer<float>& host, int numChannels, int numSamples,
                              const juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& gained,
                              const float* sampleGainReductionDb, MeterEngine& meters) noexcept
{
    float* hostL = host.getWritePointer (0);
    float* hostR = numChannels == 2 ? host.getWritePointer (1) : hostL;
    const float* wetL = wet.getReadPointer (0);
    const float* wetR = wet.getReadPointer (1);
    const float* gainedL = gained.getReadPointer (0);
    const float* gainedR = gained.getReadPointer (1);

    for (int k = 0; k < numSamples; ++k)
    {
        const float wetPair[2] = { wetL[k], wetR[k] };
        const float dry[2] = { gainedL[k], gainedR[k] };
        const float rawIn[2] = { hostL[k], hostR[k] };   // read before the output is written over it
        float out[2];
        processSample (wetPair, dry, rawIn, out);

        hostL[k] = out[0];
        if (numChannels == 2)
            hostR[k] = out[1];

        const float r = numChannels == 2 ? out[1] : out[0];
        meters.addOutputSample (out[0], r, gainedL[k], gainedR[k], sampleGainReductionDb[k]);
    }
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
