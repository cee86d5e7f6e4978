#include "BandDynamics.h"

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

float softKneeGainReduction (float x, float ratio, float knee) noexcept
{
    if (x <= -knee / 2.0f)
        return 0.0f;

    const float slope = 1.0f - 1.0f / std::max (ratio, 1.0f);

    if (x < knee / 2.0f)
    {
        const float t = x + knee / 2.0f;
        return t * t * slope / (2.0f * knee);
    }

    return slope * x;
}

float expanderGainReduction (float envelopeDb, float thresholdDb, float ratio) noexcept
{
    const float below = thresholdDb - envelopeDb;
    return below > 0.0f ? (ratio - 1.0f) * below * 0.5f : 0.0f;
}

float eqDinGainReduction (float relativeDb, float thresholdDb, float ratio) noexcept
{
    return softKneeGainReduction (relativeDb - (thresholdDb + 18.0f) * 0.5f, std::min (ratio, 6.0f), 12.0f);
}

float bandGainReduction (EnvelopeFollower& follower, int mode, float envelopeDb, float levelDb,
                         float fullBandDb, float thresholdDb, float ratio) noexcept
{
    if (mode == 0)
        return softKneeGainReduction (envelopeDb - thresholdDb, ratio, 6.0f);

    if (mode == 1)
        return expanderGainReduction (envelopeDb, thresholdDb, ratio);

    const float rel = follower.updateRelativeEnvelope (levelDb - fullBandDb);
    return eqDinGainReduction (rel, thresholdDb, ratio);
}
