#include "processor/dsp/OutputStage.h"
#include "processor/dsp/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The queue of a sliding minimum (a ring of values with their stamps, oldest at
    // head, rising towards tail): drops the queued values that are no lower than this
    // one, which can no longer be the minimum, and queues it.
    inline void queueForSlidingMinimum (float* values, juce::int64* stamps, int capacity, int head, int& tail,
                                        float value, juce::int64 stamp) noexcept
    {
        while (tail != head)
        {
            const int previous = tail == 0 ? capacity - 1 : tail - 1;
            if (! (values[previous] >= value))
                break;
            tail = previous;
        }

        values[tail] = value;
        stamps[tail] = stamp;
        tail = tail + 1 == capacity ? 0 : tail + 1;
    }
}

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
    return processFrames (&left, &right, 1, active, ceiling).lastGain;
}

TruePeakLimiter::BlockResult TruePeakLimiter::processFrames (float* left, float* right, int numFrames,
                                                             bool active, float ceiling) noexcept
{
    BlockResult result;

    // The state in locals, so that it stays in registers across frames.
    float* const queueGains = gains.data();
    juce::int64* const queueStamps = stamps.data();
    float* const line[2] = { delay[0].data(), delay[1].data() };
    const bool stereo = numChannels > 1;
    const int cap = capacity;
    const juce::int64 window = span;
    int h = head, t = tail, d = delayIndex;
    juce::int64 counter = sampleCounter;
    float envelope = gainEnvelope;

    for (int j = 0; j < numFrames; ++j)
    {
        float* const x[2] = { left + j, right + j };

        const float peak = stereo ? std::max (std::max (0.0f, std::abs (*x[0])), std::abs (*x[1]))
                                  : std::max (0.0f, std::abs (*x[0]));
        const float target = (active && peak > ceiling) ? ceiling / peak : 1.0f;

        // Sliding minimum: queue this target, then drop what has left the window.
        queueForSlidingMinimum (queueGains, queueStamps, cap, h, t, target, counter);

        while (queueStamps[h] <= counter - window)
            h = h + 1 == cap ? 0 : h + 1;

        ++counter;

        const float m = queueGains[h];
        envelope += (m - envelope) * (envelope > m ? attackCoef : releaseCoef);

        const float gain = active ? envelope : 1.0f;

        for (int c = 0; c < (stereo ? 2 : 1); ++c)
        {
            const float delayed = line[c][d];
            line[c][d] = *x[c];

            float y = gain * delayed;
            if (active)
                y = juce::jlimit (-ceiling, ceiling, y);

            *x[c] = y;
            result.largestOutput = std::max (result.largestOutput, std::abs (y));
        }

        if (++d > maxIndex)
            d = 0;

        result.lowestGain = std::min (result.lowestGain, gain);
        result.lastGain = gain;
    }

    head = h;
    tail = t;
    delayIndex = d;
    sampleCounter = counter;
    gainEnvelope = envelope;
    return result;
}

//==============================================================================
void TruePeakGuard::prepare (double sampleRate)
{
    // The points a meter reads: at 192 kHz where that is a whole multiple of the
    // rate; otherwise a meter resampling to 192 kHz lands anywhere in an
    // interval, so at eighths. Each from a Kaiser-windowed sinc (beta 5) cut at
    // half the rate, the short kind of filter meters use: it lets part of the
    // images through and so reads content close to half the rate higher than
    // the band-limited waveform is.
    const double ratio = 192000.0 / sampleRate;
    const int factor = std::abs (ratio - std::round (ratio)) < 1.0e-6 ? std::max (2, (int) std::lround (ratio)) : 8;
    numPoints = std::min (maxPoints, factor - 1);

    constexpr double beta = 5.0;
    constexpr double half = kernelTaps / 2;
    for (int p = 0; p < maxPoints; ++p)
    {
        double c[kernelTaps] {}, sum = 0.0;
        if (p < numPoints)
        {
            const double fraction = (double) (p + 1) / (double) factor;
            for (int i = 0; i < kernelTaps; ++i)
            {
                c[i] = zvdsp::kaiserSincTap ((kernelTaps / 2 - 1) + fraction - i, half, beta);
                sum += c[i];
            }
        }
        for (int i = 0; i < kernelTaps; ++i)
            for (int lane = 0; lane < 4; ++lane)
                kernels[p][i][lane] = sum != 0.0 ? (float) (c[i] / sum) : 0.0f;   // unit gain at DC
    }

    // Two 0.5 ms averages: the gain falls and recovers over 1 ms around an over.
    boxLength = std::max (4, (int) std::lround (sampleRate * 0.0005));

    // The gain at sample j averages the minima of 2 boxLength - 1 frames; each
    // minimum covers the intervals within spread samples of every one of them.
    const int support = 2 * boxLength - 2;
    minWindow = support + 2 * spread + 1;

    // An interval's peak is known spread samples after it starts; its target then
    // shapes the gain up to support + spread samples earlier.
    latency = spread + support + spread;

    for (int c = 0; c < 2; ++c)
    {
        samples[c].assign ((size_t) (window - 1 + chunk + 4), 0.0f);
        delayLine[c].assign ((size_t) latency, 0.0f);
        boxRing[c].assign ((size_t) boxLength, 0.0);
    }
    estimates.assign ((size_t) chunk + 4, 0.0f);

    queueGains.assign ((size_t) minWindow + 2, 1.0f);
    queueStamps.assign ((size_t) minWindow + 2, 0);
    reset();
}

void TruePeakGuard::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        std::fill (samples[c].begin(), samples[c].end(), 0.0f);
        std::fill (delayLine[c].begin(), delayLine[c].end(), 0.0f);
        std::fill (boxRing[c].begin(), boxRing[c].end(), 0.0);
        boxSum[c] = 0.0;
    }

    delayIndex = 0;
    std::fill (queueGains.begin(), queueGains.end(), 1.0f);
    std::fill (queueStamps.begin(), queueStamps.end(), (juce::int64) 0);
    head = tail = 0;
    counter = 0;
    boxIndex = 0;
    quietFrames = 0;
}

bool TruePeakGuard::isStateFinite() const noexcept
{
    return std::isfinite (boxSum[0] + boxSum[1]);
}

float TruePeakGuard::estimateChunk (int n) noexcept
{
    // Four intervals at a time, with no branch on the signal: the samples that
    // start the intervals, then every point of both channels.
    const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const float* const x0 = samples[0].data();
    const float* const x1 = samples[1].data();
    float* const out = estimates.data();
    __m128 largest = _mm_setzero_ps();

    for (int j = 0; j < n; j += 4)
    {
        __m128 m = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (x0 + j + spread - 1), absMask),
                               _mm_and_ps (_mm_loadu_ps (x1 + j + spread - 1), absMask));

        for (int p = 0; p < numPoints; ++p)
        {
            const float* a = x0 + j + kernelStart;
            const float* b = x1 + j + kernelStart;
            __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), b0 = _mm_setzero_ps(), b1 = _mm_setzero_ps();
            for (int i = 0; i < kernelTaps; i += 2)
            {
                const __m128 k0 = _mm_load_ps (kernels[p][i]);
                const __m128 k1 = _mm_load_ps (kernels[p][i + 1]);
                a0 = _mm_add_ps (a0, _mm_mul_ps (k0, _mm_loadu_ps (a + i)));
                b0 = _mm_add_ps (b0, _mm_mul_ps (k0, _mm_loadu_ps (b + i)));
                a1 = _mm_add_ps (a1, _mm_mul_ps (k1, _mm_loadu_ps (a + i + 1)));
                b1 = _mm_add_ps (b1, _mm_mul_ps (k1, _mm_loadu_ps (b + i + 1)));
            }
            m = _mm_max_ps (m, _mm_max_ps (_mm_and_ps (_mm_add_ps (a0, a1), absMask),
                                           _mm_and_ps (_mm_add_ps (b0, b1), absMask)));
        }

        _mm_storeu_ps (out + j, m);
        largest = _mm_max_ps (largest, m);
    }

    // Lanes past n read samples beyond the chunk; leave them out of the largest.
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, largest);
    float result = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
    if ((n & 3) != 0)
    {
        result = 0.0f;
        for (int j = 0; j < n; ++j)
            result = std::max (result, out[j]);
    }
    return result;
}

float TruePeakGuard::process (float* left, float* right, int numSamples, bool active, float ceiling) noexcept
{
    if (numSamples <= 0 || delayLine[0].empty())
        return 1.0f;

    float* const x[2] = { left, right };
    float* const line[2] = { delayLine[0].data(), delayLine[1].data() };
    double* const box[2] = { boxRing[0].data(), boxRing[1].data() };
    const int capacity = (int) queueGains.size();
    const double inverseBox = 1.0 / (double) boxLength;

    // Reductions start at the ceiling itself: below it the sound is left alone.
    const float threshold = ceiling;
    float lowest = 1.0f;

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);
        for (int c = 0; c < 2; ++c)
            std::copy (x[c] + start, x[c] + start + n, samples[c].data() + window - 1);

        const bool over = active && estimateChunk (n) > threshold;

        if (! over && head == tail && quietFrames >= 2 * boxLength)
        {
            // Nothing over and nothing left of an earlier reduction: the gain is 1,
            // and every sample is within the ceiling, so the output is the input delayed.
            for (int c = 0; c < 2; ++c)
            {
                float* y = x[c] + start;
                int d = delayIndex;
                for (int k = 0; k < n; ++k)
                {
                    const float delayed = line[c][d];
                    line[c][d] = y[k];
                    y[k] = delayed;
                    d = d + 1 == latency ? 0 : d + 1;
                }
            }
            delayIndex = (delayIndex + n) % latency;
            counter += n;
        }
        else
        {
            for (int k = 0; k < n; ++k)
            {
                float target = 1.0f;
                if (over && estimates[(size_t) k] > threshold)
                    target = threshold / estimates[(size_t) k];

                // Sliding minimum of the targets over minWindow intervals. Targets of 1
                // never lower it, so only reductions are queued; an empty queue means 1.
                if (target < 1.0f)
                    queueForSlidingMinimum (queueGains.data(), queueStamps.data(), capacity, head, tail, target, counter);
                while (head != tail && queueStamps[head] <= counter - minWindow)
                    head = head + 1 == capacity ? 0 : head + 1;
                ++counter;

                // Two moving averages of the deficit of that minimum. Two box lengths
                // after the last deficit both rings hold zeros only and the gain is 1.
                const double deficit = head != tail ? 1.0 - (double) queueGains[head] : 0.0;
                quietFrames = deficit > 0.0 ? 0 : std::min (quietFrames + 1, 2 * boxLength);
                float gain = 1.0f;

                if (quietFrames < 2 * boxLength)
                {
                    boxSum[0] += deficit - box[0][boxIndex];
                    box[0][boxIndex] = deficit;
                    if (quietFrames >= boxLength)
                        boxSum[0] = 0.0;   // every deficit in the first average is zero

                    const double smoothed = boxSum[0] * inverseBox;
                    boxSum[1] += smoothed - box[1][boxIndex];
                    box[1][boxIndex] = smoothed;

                    boxIndex = boxIndex + 1 == boxLength ? 0 : boxIndex + 1;
                    if (active)
                        gain = (float) (1.0 - boxSum[1] * inverseBox);
                }
                else
                {
                    boxSum[0] = boxSum[1] = 0.0;   // and every value in the second
                }

                lowest = std::min (lowest, gain);

                for (int c = 0; c < 2; ++c)
                {
                    float& sample = x[c][start + k];
                    const float delayed = line[c][delayIndex];
                    line[c][delayIndex] = sample;
                    sample = active ? juce::jlimit (-ceiling, ceiling, gain * delayed) : delayed;
                }
                delayIndex = delayIndex + 1 == latency ? 0 : delayIndex + 1;
            }
        }

        // The last window - 1 samples open the next chunk's windows.
        for (int c = 0; c < 2; ++c)
            std::copy (samples[c].data() + n, samples[c].data() + n + window - 1, samples[c].data());
    }

    return lowest;
}

//==============================================================================
std::unique_ptr<OutputOversampler> createOutputOversampler (int numStages)
{
    return std::make_unique<OutputOversampler> (numStages);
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

namespace
{
    // tanh (k x_i) / k for the two values of v (already multiplied by k), in double
    // lanes, each rounded to float once. Lanes whose
    // magnitude lies outside [1e-4, 20] (the series and saturated ends of
    // tanhRounded, and NaN) come back in the bit mask and hold no useful value.
    inline int tanhOverK (__m128d v, float k, float* out) noexcept
    {
        const __m128d signs = _mm_and_pd (v, _mm_set1_pd (-0.0));
        const __m128d ax = _mm_xor_pd (v, signs);
        const __m128d inside = _mm_and_pd (_mm_cmpge_pd (ax, _mm_set1_pd (1.0e-4)), _mm_cmple_pd (ax, _mm_set1_pd (20.0)));
        const __m128d a = _mm_or_pd (_mm_and_pd (inside, ax), _mm_andnot_pd (inside, _mm_set1_pd (1.0)));

        // tanh |x| / k = (e^2|x| - 1) / ((e^2|x| + 1) k), e^v = 2^(v log2 (e)).
        const __m128d t = zvdsp::detail::exp2Pair (_mm_mul_pd (_mm_add_pd (a, a), _mm_set1_pd (1.44269504088896340736)));
        const __m128d one = _mm_set1_pd (1.0);
        const __m128d denominator = _mm_mul_pd (_mm_add_pd (t, one), _mm_set1_pd ((double) k));
        const __m128d y = _mm_or_pd (_mm_div_pd (_mm_sub_pd (t, one), denominator), signs);
        _mm_storel_pi (reinterpret_cast<__m64*> (out), _mm_cvtpd_ps (y));
        return _mm_movemask_pd (inside) ^ 3;
    }

    inline float evenTerm (float y) noexcept { return y + 0.03f * y * y; }
}

void applyCharacterPair (float& left, float& right, int character) noexcept
{
    if (character != 1 && character != 2)
        return;

    const float k = character == 1 ? 1.6f : 3.2f;
    alignas (16) float y[2];
    const int outside = tanhOverK (_mm_cvtps_pd (_mm_setr_ps (k * left, k * right, 0.0f, 0.0f)), k, y);

    // Each value takes the one-sample curve where the lanes do not cover it.
    left = (outside & 1) != 0 ? applyCharacter (left, character) : (character == 2 ? evenTerm (y[0]) : y[0]);
    right = (outside & 2) != 0 ? applyCharacter (right, character) : (character == 2 ? evenTerm (y[1]) : y[1]);
}

void applyCharacterBlock (float* left, float* right, int numFrames, int character) noexcept
{
    if (character != 1 && character != 2)
        return;

    // Two frames at a time: each channel's pair of samples in its own double lanes.
    int j = 0;
    for (; j + 1 < numFrames; j += 2)
    {
        for (float* channel : { left, right })
        {
            const float k = character == 1 ? 1.6f : 3.2f;
            float* x = channel + j;
            alignas (16) float y[2];
            const int outside = tanhOverK (_mm_cvtps_pd (_mm_setr_ps (k * x[0], k * x[1], 0.0f, 0.0f)), k, y);

            for (int i = 0; i < 2; ++i)
                x[i] = (outside & (1 << i)) != 0 ? applyCharacter (x[i], character)
                                                 : (character == 2 ? evenTerm (y[i]) : y[i]);
        }
    }

    if (j < numFrames)
        applyCharacterPair (left[j], right[j], character);
}

OutputStageResult processOutputStage (juce::AudioBuffer<float>& wetBuffer, int numSamples, int choice,
                                      OutputOversampler* oversampler,
                                      TruePeakLimiter& limiter,
                                      juce::SmoothedValue<float>& makeupSmoother,
                                      const OutputStageSettings& settings,
                                      TruePeakGuard* guard) noexcept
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

    // Make-up, then character; the make-up ramp advances once per base-rate sample
    // (at the first frame of each group of factor frames); in delta the ramp runs
    // but nothing is applied.
    float makeup = makeupSmoother.getCurrentValue();
    for (int j = 0, phase = 0; j < numFrames; ++j)
    {
        if (phase == 0)
            makeup = makeupSmoother.getNextValue();
        if (++phase == factor)
            phase = 0;

        if (! settings.delta)
        {
            left[j] = left[j] * makeup;
            right[j] = right[j] * makeup;
        }
    }

    if (! settings.delta)
        applyCharacterBlock (left, right, numFrames, settings.character);

    const bool limiterActive = settings.truePeak && ! settings.delta;
    const auto limited = limiter.processFrames (left, right, numFrames, limiterActive, settings.ceiling);
    result.lowestGain = limited.lowestGain;
    result.largestOutput = limited.largestOutput;

    if (oversampled)
        oversampler->processSamplesDown (baseBlock);

    if (guard != nullptr)
        result.lowestGain = std::min (result.lowestGain,
                                      guard->process (baseBlock.getChannelPointer (0), baseBlock.getChannelPointer (1),
                                                      numSamples, limiterActive, settings.ceiling));

    return result;
}
