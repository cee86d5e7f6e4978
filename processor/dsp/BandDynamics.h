#pragma once

#include <algorithm>
#include <cmath>

// The per-block snapshot of one band's parameters.
struct BandSettings
{
    float thr = -24.0f;     // dB
    float ratio = 3.0f;
    float range = 10.0f;    // dB
    float atk = 10.0f;      // ms
    float rel = 120.0f;     // ms
    float gain = 0.0f;      // dB
    int mode = 0;           // 0 COMP, 1 EXPAND, 2 EQ DIN
    bool solo = false, mute = false, sc = false;
};

// Decibel-domain one-pole follower with separate attack and release.
class EnvelopeFollower
{
public:
    // Takes a new rate, restarts the envelopes and forces the next
    // setAttackRelease to recompute both coefficients.
    void prepare (double newSampleRate) noexcept;

    // Recomputes the coefficients when either time changed.
    void setAttackRelease (float newAttackMs, float newReleaseMs) noexcept;

    // Envelopes back to -120 dB and no gain reduction; coefficients kept.
    void resetState() noexcept
    {
        envelopeDb = relativeEnvelopeDb = -120.0f;
        gainReductionDb = 0.0f;
    }

    bool isStateFinite() const noexcept
    {
        return std::isfinite (envelopeDb + relativeEnvelopeDb + gainReductionDb);
    }

    // One follower step of a state towards a level, both in dB.
    float follow (float levelDb, float stateDb) const noexcept
    {
        const float c = levelDb > stateDb ? attackCoef : releaseCoef;
        return (1.0f - c) * levelDb + c * stateDb;
    }

    // Advances the envelope with a new level and returns it.
    float updateEnvelope (float levelDb) noexcept        { return envelopeDb = follow (levelDb, envelopeDb); }

    // Advances the relative envelope (EQ DIN) and returns it.
    float updateRelativeEnvelope (float levelDb) noexcept { return relativeEnvelopeDb = follow (levelDb, relativeEnvelopeDb); }

    float envelopeDb = -120.0f;
    float relativeEnvelopeDb = -120.0f;
    float gainReductionDb = 0.0f;
    double sampleRate = 48000.0;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float attackMs = -1.0f, releaseMs = -1.0f;
};

// One-pole coefficient for a time in ms at a rate, the time constant formed in double.
float onePoleCoefficient (float timeMs, double sampleRate) noexcept;

// Soft-knee compressor curve: reduction in dB for x dB above the threshold.
inline float softKneeGainReduction (float x, float ratio, float knee) noexcept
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

// Downward expander with a fixed half slope: reduction below the threshold.
inline float expanderGainReduction (float envelopeDb, float thresholdDb, float ratio) noexcept
{
    const float below = thresholdDb - envelopeDb;
    return below > 0.0f ? (ratio - 1.0f) * below * 0.5f : 0.0f;
}

// Dynamic EQ: reduction from the band's level relative to the full band.
inline float eqDinGainReduction (float relativeDb, float thresholdDb, float ratio) noexcept
{
    return softKneeGainReduction (relativeDb - (thresholdDb + 18.0f) * 0.5f, std::min (ratio, 6.0f), 12.0f);
}

// Reduction of a band by its mode before clamping; EQ DIN advances the
// follower's relative envelope with levelDb - fullBandDb. Inline: the band
// stage calls it per sample and band.
inline float bandGainReduction (EnvelopeFollower& follower, int mode, float envelopeDb, float levelDb,
                                float fullBandDb, float thresholdDb, float ratio) noexcept
{
    if (mode == 0)
        return softKneeGainReduction (envelopeDb - thresholdDb, ratio, 6.0f);

    if (mode == 1)
        return expanderGainReduction (envelopeDb, thresholdDb, ratio);

    const float rel = follower.updateRelativeEnvelope (levelDb - fullBandDb);
    return eqDinGainReduction (rel, thresholdDb, ratio);
}

// The reduction clamped to 0..range.
inline float clampGainReduction (float f, float range) noexcept
{
    return f < 0.0f ? 0.0f : (f < range ? f : range);
}

// Linear weight of a band: muted or left out by another band's solo gives 0.
inline bool isBandSilent (const BandSettings& band, bool anySolo) noexcept
{
    return band.mute || (anySolo && ! band.solo);
}

inline float bandWeight (const BandSettings& band, bool anySolo, float gainDb, float gainReductionDb) noexcept
{
    if (isBandSilent (band, anySolo))
        return 0.0f;
    return std::pow (10.0f, (gainDb - gainReductionDb) * 0.05f);
}

// The signal a stereo mode processes, and the component it passes through.
struct StereoEncoded
{
    float p0 = 0.0f, p1 = 0.0f, passed = 0.0f;
    int numProcessed = 2;
};

// 0 L/R, 1 Mid (side passed), 2 Side (mid passed).
inline StereoEncoded encodeStereo (int stereoMode, float left, float right) noexcept
{
    StereoEncoded e;
    if (stereoMode == 1)
    {
        e.p0 = (right + left) * 0.5f;
        e.passed = (left - right) * 0.5f;
        e.numProcessed = 1;
    }
    else if (stereoMode == 2)
    {
        e.p0 = (left - right) * 0.5f;
        e.passed = (right + left) * 0.5f;
        e.numProcessed = 1;
    }
    else
    {
        e.p0 = left;
        e.p1 = right;
    }
    return e;
}

// Back to left and right; the passed component is silenced in delta.
inline void decodeStereo (int stereoMode, float out0, float out1, float passed, bool delta,
                          float& left, float& right) noexcept
{
    if (stereoMode == 1 || stereoMode == 2)
    {
        const float other = delta ? 0.0f : passed;
        const float mid = stereoMode == 1 ? out0 : other;
        const float side = stereoMode == 1 ? other : out0;
        left = mid + side;
        right = mid - side;
    }
    else
    {
        left = out0;
        right = out1;
    }
}

// Weighted band sum, or the unprocessed sum minus it in delta.
inline float sumBands (const float (&bands)[4], const float (&weights)[4], bool delta) noexcept
{
    float out = 0.0f;
    for (int b = 0; b < 4; ++b)
        out += weights[b] * bands[b];

    if (delta)
        out = (bands[0] + bands[1] + bands[2] + bands[3]) - out;
    return out;
}
