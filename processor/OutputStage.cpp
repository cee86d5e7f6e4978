#include "OutputStage.h"

#include <algorithm>
#include <cmath>

//==============================================================================
void TruePeakLimiter::prepare (int factor, int lookahead, double sampleRate)
{
    const int frames = factor * lookahead;

    maxIndex = std::max (1, frames - 1);
    numChannels = 2;

    span = frames - 1 > 1 ? frames + 1 : 3;
    capacity = span + 2;

    gains.assign ((size_t) capacity, 1.0f);
    stamps.assign ((size_t) capacity, 0);
    head = 0;
    tail = 0;
    sampleCounter = 0;

    for (auto& line : delay)
        line.assign ((size_t) maxIndex + 1, 0.0f);

    delayIndex = 0;
    gainEnvelope = 1.0f;

    attackCoef = 1.0f - std::exp (-5.0f / (float) maxIndex);
    releaseCoef = 1.0f - std::exp (-1.0f / (float) ((double) factor * sampleRate * 0.08));
}

void TruePeakLimiter::reset() noexcept
{
    std::fill (gains.begin(), gains.end(), 1.0f);
    std::fill (stamps.begin(), stamps.end(), (juce::int64) 0);
    head = 0;
    tail = 0;
    sampleCounter = 0;

    for (auto& line : delay)
        std::fill (line.begin(), line.end(), 0.0f);

    delayIndex = 0;
    gainEnvelope = 1.0f;
}

float TruePeakLimiter::processFrame (float& left, float& right, bool active, float ceiling) noexcept
{
    float* const x[2] = { &left, &right };

    float peak = 0.0f;
    for (int c = 0; c < numChannels; ++c)
        peak = std::max (peak, std::abs (*x[c]));

    const float target = (active && peak > ceiling) ? ceiling / peak : 1.0f;

    // Sliding minimum: drop queued targets that can no longer be the minimum,
    // push this one, then drop what has left the window.
    while (tail != head && gains[(size_t) prevIndex (tail)] >= target)
        tail = prevIndex (tail);

    gains[(size_t) tail] = target;
    stamps[(size_t) tail] = sampleCounter;
    tail = nextIndex (tail);

    while (stamps[(size_t) head] <= sampleCounter - span)
        head = nextIndex (head);

    ++sampleCounter;

    const float m = gains[(size_t) head];
    gainEnvelope += (m - gainEnvelope) * (gainEnvelope > m ? attackCoef : releaseCoef);

    const float gain = active ? gainEnvelope : 1.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        auto& line = delay[c];
        const float delayed = line[(size_t) delayIndex];
        line[(size_t) delayIndex] = *x[c];

        float y = gain * delayed;
        if (active)
            y = juce::jlimit (-ceiling, ceiling, y);

        *x[c] = y;
    }

    if (++delayIndex > maxIndex)
        delayIndex = 0;

    return gain;
}

//==============================================================================
std::unique_ptr<juce::dsp::Oversampling<float>> createOutputOversampler (int numStages)
{
    using OS = juce::dsp::Oversampling<float>;
    auto os = std::make_unique<OS> ((size_t) 2);

    os->addOversamplingStage (OS::filterHalfBandFIREquiripple, 0.05f, -90.0f, 0.06f, -75.0f);

    if (numStages > 1)
        os->addOversamplingStage (OS::filterHalfBandFIREquiripple, 0.10f, -80.0f, 0.12f, -65.0f);

    os->setUsingIntegerLatency (true);
    return os;
}

float driveMakeupGain (float drivePercent) noexcept
{
    return std::pow (10.0f, std::max (drivePercent - 50.0f, 0.0f) * 0.12f * 0.05f);
}

namespace
{
    // tanh of a float evaluated in double precision and rounded once: within
    // half a float ulp of the exact value (the float library call is within two),
    // at well under half its cost, which matters at 4X.
    inline float tanhRounded (float v) noexcept
    {
        const double x = v;
        const double ax = std::abs (x);

        if (ax < 1.0e-4)
            return (float) (x - x * x * x / 3.0); // the next term is below double rounding here

        if (ax > 20.0)
            return v > 0.0f ? 1.0f : -1.0f; // tanh (20) rounds to 1 even in double

        const double t = std::exp (2.0 * ax);
        return (float) std::copysign ((t - 1.0) / (t + 1.0), x);
    }
}

float applyCharacter (float x, int character) noexcept
{
    if (character == 1)
        return tanhRounded (1.6f * x) / 1.6f;

    if (character == 2)
    {
        const float y = tanhRounded (3.2f * x) / 3.2f;
        return y + 0.03f * y * y;
    }

    return x;
}

OutputStageResult processOutputStage (juce::AudioBuffer<float>& wetBuffer, int numSamples, int choice,
                                      juce::dsp::Oversampling<float>* oversampler,
                                      TruePeakLimiter& limiter,
                                      juce::SmoothedValue<float>& makeupSmoother,
                                      const OutputStageSettings& settings) noexcept
{
    OutputStageResult result;

    if (numSamples <= 0 || wetBuffer.getNumChannels() < 2)
        return result;

    // Without an oversampler the stage runs at the base rate rather than fail.
    const bool oversampled = choice > 0 && oversampler != nullptr;

    juce::dsp::AudioBlock<float> baseBlock (wetBuffer.getArrayOfWritePointers(), 2, 0, (size_t) numSamples);
    juce::dsp::AudioBlock<float> block = oversampled
                                             ? oversampler->processSamplesUp (juce::dsp::AudioBlock<const float> (baseBlock))
                                             : baseBlock;

    const int factor = oversampled ? (1 << choice) : 1;
    const int numFrames = (int) block.getNumSamples();
    float* left = block.getChannelPointer (0);
    float* right = block.getChannelPointer (1);

    const bool limiterActive = settings.truePeak && ! settings.delta;
    float makeup = makeupSmoother.getCurrentValue();

    for (int j = 0; j < numFrames; ++j)
    {
        if (j % factor == 0)
            makeup = makeupSmoother.getNextValue();

        float l = left[j];
        float r = right[j];

        if (! settings.delta)
        {
            l = applyCharacter (l * makeup, settings.character);
            r = applyCharacter (r * makeup, settings.character);
        }

        const float g = limiter.processFrame (l, r, limiterActive, settings.ceiling);

        result.lowestGain = std::min (result.lowestGain, g);
        result.largestOutput = std::max ({ result.largestOutput, std::abs (l), std::abs (r) });

        left[j] = l;
        right[j] = r;
    }

    if (oversampled)
        oversampler->processSamplesDown (baseBlock);

    return result;
}
