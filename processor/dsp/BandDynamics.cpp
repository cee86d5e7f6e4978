#include "processor/dsp/BandDynamics.h"

#include <algorithm>

void EnvelopeFollower::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    resetState();
    attackMs = -1.0f;
    releaseMs = -1.0f;
}

float onePoleCoefficient (float timeMs, double rate) noexcept
{
    const auto samples = (float) ((double) timeMs * rate * 0.001);
    return std::exp (-1.0f / samples);
}

void EnvelopeFollower::setAttackRelease (float newAttackMs, float newReleaseMs) noexcept
{
    if (newAttackMs == attackMs && newReleaseMs == releaseMs)
        return;

    attackMs = newAttackMs;
    releaseMs = newReleaseMs;
    attackCoef = onePoleCoefficient (std::max (newAttackMs, 0.05f), sampleRate);
    releaseCoef = onePoleCoefficient (std::max (newReleaseMs, 1.0f), sampleRate);
}
