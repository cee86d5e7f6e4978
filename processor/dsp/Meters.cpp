#include "processor/dsp/Meters.h"
#include "processor/dsp/InputGuard.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

MeterValues::MeterValues() noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        bandGainReductionDb[b].store (0.0f);
        bandLevelDb[b].store (-100.0f);
    }

    inputPeak[0].store (0.0f);
    inputPeak[1].store (0.0f);
}

//==============================================================================
GainReductionHistory::GainReductionHistory() noexcept
{
    for (int i = 0; i < numSlots; ++i)
    {
        gainReductionDb[i].store (0.0f);
        inputLevel[i].store (0.0f);
    }
}

void GainReductionHistory::push (float largestGainReductionDb, float largestInputLevel) noexcept
{
    const auto count = writeCount.load (std::memory_order_relaxed);
    const auto slot = count % numSlots;

    gainReductionDb[slot].exchange (largestGainReductionDb);
    inputLevel[slot].exchange (largestInputLevel);
    writeCount.exchange (count + 1);
}

//==============================================================================
MeterEngine::MeterEngine (MeterValues& meterValues,
                          GainReductionHistory& gainReductionHistory,
                          ScopeFifo& scopeFifo,
                          std::atomic<bool>& resetPeaksRequested) noexcept
    : meters (meterValues),
      history (gainReductionHistory),
      fifo (scopeFifo),
      resetRequested (resetPeaksRequested)
{
}

MeterEngine::BiquadCoefficients MeterEngine::kWeightingShelf (double fs) noexcept
{
    // The analogue prototype behind the 48 kHz coefficients of BS.1770-4, by the
    // bilinear transform with the centre frequency pre-warped.
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan (juce::MathConstants<double>::pi * f0 / fs);
    const double vh = std::pow (10.0, gainDb / 20.0);
    const double vb = std::pow (vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
}

MeterEngine::BiquadCoefficients MeterEngine::kWeightingHighPass (double fs) noexcept
{
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan (juce::MathConstants<double>::pi * f0 / fs);
    const double a0 = 1.0 + k / q + k * k;
    return { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
}

//==============================================================================
void TruePeakScanner::prepare (double sampleRate)
{
    // The grid: pointsPerCycle points every cycle samples, 192 kHz where that
    // repeats soon enough and leaves at most maxPoints in an interval.
    const int rate = (int) std::lround (sampleRate);
    const int divisor = std::gcd (192000, std::max (1, rate));
    cycle = std::max (1, rate) / divisor;
    pointsPerCycle = 192000 / divisor;

    const bool exactRate = std::abs (sampleRate - (double) rate) < 1.0e-6;
    if (! exactRate || cycle > maxCycle || pointsPerCycle > (maxPoints + 1) * cycle)
    {
        cycle = 1;
        pointsPerCycle = juce::jlimit (1, maxPoints + 1, (int) std::ceil (192000.0 / sampleRate - 1.0e-9));
    }

    // Point j of the cycle lies j * cycle / pointsPerCycle samples after its start.
    slots = 0;
    if (pointsPerCycle > cycle)
        for (int k = 0; k < cycle; ++k)
        {
            const int64_t first = (int64_t) k * pointsPerCycle / cycle + 1;
            const int64_t last = ((int64_t) (k + 1) * pointsPerCycle - 1) / cycle;
            slots = std::max (slots, (int) (last - first + 1));
        }

    // Per interval of the cycle, slot and tap (0 = oldest sample of the window).
    std::vector<float> c ((size_t) (cycle * std::max (1, slots) * taps), 0.0f);
    const auto at = [this] (int k, int s, int i) { return (size_t) ((k * std::max (1, slots) + s) * taps + i); };

    constexpr double beta = 9.0, halfWidth = taps / 2;

    totalGain = 0.0f;
    for (auto& level : outerGain)
        std::fill (std::begin (level), std::end (level), 0.0f);

    for (int k = 0; k < cycle; ++k)
    {
        // The points inside interval k: j * cycle / pointsPerCycle strictly between k and k + 1.
        const int64_t firstPoint = (int64_t) k * pointsPerCycle / cycle + 1;
        for (int s = 0; s < slots; ++s)
        {
            const int64_t offset = (firstPoint + s) * cycle - (int64_t) k * pointsPerCycle;   // fraction x pointsPerCycle
            if (offset >= pointsPerCycle)
                continue;

            // Tap i lies d = i - (taps / 2 - 1) - fraction samples from the point.
            const double fraction = (double) offset / (double) pointsPerCycle;
            double h[taps], sum = 0.0;
            for (int i = 0; i < taps; ++i)
            {
                h[i] = zvdsp::kaiserSincTap ((double) (i - (taps / 2 - 1)) - fraction, halfWidth, beta);
                sum += h[i];
            }

            double total = 0.0;
            for (int i = 0; i < taps; ++i)
            {
                c[at (k, s, i)] = (float) (h[i] / sum);
                total += std::abs ((double) c[at (k, s, i)]);
            }

            // The bounds get a little headroom for the float rounding of the sums.
            totalGain = std::max (totalGain, (float) (total * 1.0001 + 1.0e-6));
            for (int level = 0; level < numLevels; ++level)
            {
                const int first = taps / 2 - levelWidth[level] / 2, last = taps / 2 - 1 + levelWidth[level] / 2;
                double outer = 0.0;
                for (int i = 0; i < taps; ++i)
                    if (i < first || i > last)
                        outer += std::abs ((double) c[at (k, s, i)]);
                outerGain[level][s] = std::max (outerGain[level][s], (float) (outer * 1.0001 + total * 1.0e-6 + 1.0e-7));
            }
        }
    }

    // The registers of each group start; a group may run past the end of the cycle.
    const int numSlots = std::max (1, slots);
    const auto size = (size_t) (cycle * taps * numSlots);
    if (size <= std::size (everySample))
    {
        longCycle = {};
        coefficients = everySample;
        std::fill (std::begin (everySample), std::end (everySample), Lanes {});
    }
    else
    {
        longCycle.assign (size, Lanes {});
        coefficients = longCycle.data();
    }
    for (int q = 0; q < cycle; ++q)
        for (int t = 0; t < taps; ++t)
            for (int s = 0; s < numSlots; ++s)
                for (int lane = 0; lane < 4; ++lane)
                    coefficients[(size_t) ((q * taps + t) * numSlots + s)].lane[lane] = c[at ((q + lane) % cycle, s, tapOrder[t])];

    // The first interval scanned is the one taps / 2 samples before the first sample.
    phase = ((-(taps / 2)) % cycle + cycle) % cycle;
    clear();
    begin (0.0f);
}

void TruePeakScanner::clear() noexcept
{
    for (auto& channel : history)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    fill = 0;
}

namespace
{
    inline float horizontalMax (__m128 v) noexcept
    {
        const __m128 h = _mm_max_ps (v, _mm_movehl_ps (v, v));
        return _mm_cvtss_f32 (_mm_max_ss (h, _mm_shuffle_ps (h, h, 1)));
    }

    inline __m128 absolute (__m128 v) noexcept
    {
        return _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
    }

    // Largest |x| of n samples (n > 0).
    inline float largestMagnitude (const float* x, int n) noexcept
    {
        __m128 m = _mm_setzero_ps();
        int i = 0;
        for (; i + 4 <= n; i += 4)
            m = _mm_max_ps (m, absolute (_mm_loadu_ps (x + i)));
        float r = horizontalMax (m);
        for (; i < n; ++i)
            r = std::max (r, std::abs (x[i]));
        return r;
    }
}

void TruePeakScanner::scan() noexcept
{
    const int count = fill;
    float windowLargest[2];

    for (int c = 0; c < 2; ++c)
    {
        largest = std::max (largest, largestMagnitude (history[c] + taps - 1, count));
        windowLargest[c] = largestMagnitude (history[c], taps - 1 + count);
    }

    // No point of the chunk can exceed totalGain x its largest sample.
    if (slots > 0 && totalGain * std::max (windowLargest[0], windowLargest[1]) > std::max (largest, skipFloor))
    {
        for (int c = 0; c < 2; ++c)
        {
            switch (slots)
            {
                case 1: scanChannel<1> (history[c], count, windowLargest[c]); break;
                case 2: scanChannel<2> (history[c], count, windowLargest[c]); break;
                case 3: scanChannel<3> (history[c], count, windowLargest[c]); break;
                case 4: scanChannel<4> (history[c], count, windowLargest[c]); break;
                default: scanChannel<5> (history[c], count, windowLargest[c]); break;
            }
        }
    }

    phase = (phase + count) % cycle;

    // The last taps - 1 samples begin the next chunk's windows.
    for (auto& channel : history)
        std::copy (channel + count, channel + count + taps - 1, channel);
    fill = 0;
}

namespace
{
    // Sums taps From .. To - 1 of the summing order into the slots' sums.
    template <size_t numSlots, int From, int... I>
    inline void addTaps (__m128 (&sum)[numSlots], const float* window, const float* group,
                         std::integer_sequence<int, I...>) noexcept
    {
        const auto addTap = [&] (auto t) noexcept
        {
            constexpr int position = decltype (t)::value;
            const __m128 v = _mm_loadu_ps (window + TruePeakScanner::tapOrder[position]);
            for (size_t s = 0; s < numSlots; ++s)
                sum[s] = _mm_add_ps (sum[s], _mm_mul_ps (_mm_load_ps (group + ((size_t) position * numSlots + s) * 4), v));
        };
        (addTap (std::integral_constant<int, From + I> {}), ...);
    }

    template <size_t numSlots, int From, int To>
    inline void addTaps (__m128 (&sum)[numSlots], const float* window, const float* group) noexcept
    {
        addTaps<numSlots, From> (sum, window, group, std::make_integer_sequence<int, To - From> {});
    }
}

template <int numSlots>
void TruePeakScanner::scanChannel (const float* x, int count, float windowLargest) noexcept
{
    static_assert (levelWidth[0] == 4 && levelWidth[1] == 8 && levelWidth[2] == 16 && levelWidth[3] == taps);

    __m128 slack[numLevels - 1][(size_t) numSlots];
    for (int level = 0; level < numLevels - 1; ++level)
        for (int s = 0; s < numSlots; ++s)
            slack[level][s] = _mm_set1_ps (outerGain[level][s] * windowLargest);

    const __m128 laneIndex = _mm_set_ps (3.0f, 2.0f, 1.0f, 0.0f);
    const float* table = coefficients->lane;

    // Intervals j .. j + 3: the window of interval j is x[j .. j + taps - 1]; q is
    // the place of interval j in the grid's cycle.
    for (int j = 0, q = phase; j < count; j += 4, q = (q + 4) % cycle)
    {
        const __m128 valid = _mm_cmplt_ps (laneIndex, _mm_set1_ps ((float) (count - j)));
        const __m128 floor = _mm_set1_ps (std::max (largest, skipFloor));
        const float* w = x + j;
        const float* group = table + (size_t) (q * taps * numSlots) * 4;

        __m128 sum[(size_t) numSlots];
        for (auto& s : sum)
            s = _mm_setzero_ps();

        // True where a lane's sum so far, plus what the other taps can add, exceeds the floor.
        const auto mayExceed = [&] (int level) noexcept
        {
            __m128 above = _mm_setzero_ps();
            for (int s = 0; s < numSlots; ++s)
                above = _mm_or_ps (above, _mm_cmpgt_ps (_mm_add_ps (absolute (sum[s]), slack[level][s]), floor));
            return _mm_movemask_ps (_mm_and_ps (above, valid)) != 0;
        };

        constexpr auto n = (size_t) numSlots;
        addTaps<n, 0, 4> (sum, w, group);
        if (! mayExceed (0))
            continue;
        addTaps<n, 4, 8> (sum, w, group);
        if (! mayExceed (1))
            continue;
        addTaps<n, 8, 16> (sum, w, group);
        if (! mayExceed (2))
            continue;
        addTaps<n, 16, taps> (sum, w, group);

        __m128 m = absolute (sum[0]);
        for (int s = 1; s < numSlots; ++s)
            m = _mm_max_ps (m, absolute (sum[s]));
        largest = std::max (largest, horizontalMax (_mm_and_ps (m, valid)));
    }
}

void MeterEngine::StereoBiquad::set (const BiquadCoefficients& c) noexcept
{
    b0 = _mm_set1_pd (c.b0);
    b1 = _mm_set1_pd (c.b1);
    b2 = _mm_set1_pd (c.b2);
    a1 = _mm_set1_pd (c.a1);
    a2 = _mm_set1_pd (c.a2);
    reset();
}

void MeterEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    kShelf.set (kWeightingShelf (sampleRate));
    kHighPass.set (kWeightingHighPass (sampleRate));

    truePeakScanner.prepare (sampleRate);

    stepLength = std::max (1, (int) std::lround (sampleRate * 0.1));
    stepFill = 0;
    stepSum = 0.0;
    std::fill (std::begin (stepSums), std::end (stepSums), 0.0);
    stepIndex = 0;
    integrationSteps = 0;
    shortTermLufs = -120.691;
    numPendingBlocks = 0;

    gateBinPower.assign ((size_t) numGateBins, 0.0);
    gateBinCount.assign ((size_t) numGateBins, 0);
    lowestGateBin = numGateBins;
    highestGateBin = -1;
    gatedPowerSum = 0.0;
    gatedBlocks = 0;

    truePeakHold = 0.0f;

    historyBlockSamples = std::max (1, (int) (sampleRate * 0.05));
}

void MeterEngine::beginBlock() noexcept
{
    blockPower = blockLR = blockLL = blockRR = 0.0;
    blockPeakL = blockPeakR = 0.0f;
    rawPeakL = rawPeakR = 0.0f;
    blockTruePeak = 0.0f;

    // Values under both holds (the plain one, and PLR's after the decay of a
    // block as long as the last) change nothing; with a reset pending the plain
    // hold restarts, so every value counts.
    truePeakScanner.begin (resetRequested.load (std::memory_order_relaxed) ? 0.0f
                                                                           : std::min (truePeakHold, plrPeakHold * lastBlockDecay));
}

void MeterEngine::trackRawInput (float rawL, float rawR) noexcept
{
    rawPeakL = std::max (rawPeakL, std::abs (rawL));
    rawPeakR = std::max (rawPeakR, std::abs (rawR));
}

void MeterEngine::addOutputSample (float outL, float outR,
                                   float inputGainedL, float inputGainedR,
                                   float largestBandGainReductionDb) noexcept
{
    // Block sums.
    const auto l = (double) outL;
    const auto r = (double) outR;
    blockPower += l * l + r * r;
    blockLR += l * r;
    blockLL += l * l;
    blockRR += r * r;
    blockPeakL = std::max (blockPeakL, std::abs (outL));
    blockPeakR = std::max (blockPeakR, std::abs (outR));

    // K-weighted power, summed per 100 ms step.
    {
        const __m128d k = kHighPass.process (kShelf.process (_mm_set_pd (r, l)));
        const __m128d k2 = _mm_mul_pd (k, k);
        const double power = _mm_cvtsd_f64 (_mm_add_sd (k2, _mm_unpackhi_pd (k2, k2)));
        stepSum += power;
        if (++stepFill >= stepLength)
            completeStep();
    }

    truePeakScanner.push (outL, outR);

    // Scope staging: whole blocks go to the FIFO, or are dropped when it is full.
    scopeBlock[0][scopeBlockFill] = (inputGainedR + inputGainedL) * 0.5f;
    scopeBlock[1][scopeBlockFill] = (outR + outL) * 0.5f;

    if (++scopeBlockFill >= ScopeFifo::blockSize)
    {
        // The analyser must never be handed NaN or infinity.
        for (auto* staged : scopeBlock)
            zv::silenceNonFinite (staged, ScopeFifo::blockSize);

        fifo.writeBlock (scopeBlock[0], scopeBlock[1], ScopeFifo::blockSize);
        scopeBlockFill = 0;
    }

    // History.
    historyMaxGainReduction = std::max ({ historyMaxGainReduction, 0.0f, largestBandGainReductionDb });
    historyMaxInputLevel = std::max ({ historyMaxInputLevel, std::abs (inputGainedL), std::abs (inputGainedR) });

    if (++historySampleCount >= historyBlockSamples)
    {
        historySampleCount = 0;
        history.push (std::isfinite (historyMaxGainReduction) ? historyMaxGainReduction : 0.0f,
                      std::isfinite (historyMaxInputLevel) ? historyMaxInputLevel : 0.0f);
        historyMaxGainReduction = 0.0f;
        historyMaxInputLevel = 0.0f;
    }
}

void MeterEngine::completeStep() noexcept
{
    stepSums[stepIndex] = stepSum;
    stepIndex = stepIndex + 1 == stepsPerShortTerm ? 0 : stepIndex + 1;
    stepSum = 0.0;
    stepFill = 0;
    ++integrationSteps;

    // The window is the last 3 s of the stream since prepare, silence before it.
    double window = 0.0;
    for (double sum : stepSums)
        window += sum;
    shortTermLufs = 10.0 * std::log10 (window / ((double) stepsPerShortTerm * stepLength) + 1.0e-12) - 0.691;

    if (integrationSteps >= stepsPerGatingBlock && numPendingBlocks < maxPendingBlocks)
    {
        double block = 0.0;
        for (int i = 1; i <= stepsPerGatingBlock; ++i)
            block += stepSums[(stepIndex - i + stepsPerShortTerm) % stepsPerShortTerm];
        pendingBlockPower[numPendingBlocks++] = block / ((double) stepsPerGatingBlock * stepLength);
    }
}

void MeterEngine::integratePendingBlocks (bool bypassOn) noexcept
{
    const int pending = numPendingBlocks;
    numPendingBlocks = 0;

    if (bypassOn || gateBinPower.empty())
        return;

    bool added = false;
    for (int i = 0; i < pending; ++i)
    {
        const double power = pendingBlockPower[i];
        const double lufs = 10.0 * std::log10 (power + 1.0e-300) - 0.691;
        if (! (lufs > -70.0))
            continue;

        const int bin = juce::jlimit (0, numGateBins - 1, (int) ((lufs + 70.0) * gateBinsPerLu));
        gateBinPower[(size_t) bin] += power;
        ++gateBinCount[(size_t) bin];
        lowestGateBin = std::min (lowestGateBin, bin);
        highestGateBin = std::max (highestGateBin, bin);
        gatedPowerSum += power;
        ++gatedBlocks;
        added = true;
    }

    if (! added)
        return;

    // Relative gate 10 LU under the mean of the blocks above the absolute gate;
    // a bin counts when its centre lies above it.
    const double relativeGate = 10.0 * std::log10 (gatedPowerSum / (double) gatedBlocks) - 0.691 - 10.0;
    const int first = std::max (lowestGateBin, (int) std::floor ((relativeGate + 70.0) * gateBinsPerLu - 0.5) + 1);

    double power = 0.0;
    int64_t count = 0;
    for (int bin = first; bin <= highestGateBin; ++bin)
    {
        power += gateBinPower[(size_t) bin];
        count += gateBinCount[(size_t) bin];
    }

    if (count > 0)
        meters.integratedLufs.exchange ((float) (10.0 * std::log10 (power / (double) count + 1.0e-12) - 0.691));
}

void MeterEngine::clearIntegration() noexcept
{
    for (int bin = lowestGateBin; bin <= highestGateBin; ++bin)
    {
        gateBinPower[(size_t) bin] = 0.0;
        gateBinCount[(size_t) bin] = 0;
    }

    lowestGateBin = numGateBins;
    highestGateBin = -1;
    gatedPowerSum = 0.0;
    gatedBlocks = 0;
}

void MeterEngine::finishBlock (const BlockReadings& readings) noexcept
{
    const int n = readings.numSamples;

    if (n <= 0)
        return;

    const float t = (float) n / (float) sampleRate;

    // Band meters.
    for (int b = 0; b < numBands; ++b)
    {
        const auto previous = meters.bandGainReductionDb[b].load (std::memory_order_relaxed);
        meters.bandGainReductionDb[b].exchange (std::max (previous * 0.8f, readings.bandLargestGainReductionDb[(size_t) b]));
        meters.bandLevelDb[b].exchange (readings.bandLargestEnvelopeDb[(size_t) b]);
    }

    // Limiter; the leading 0 keeps an idle limiter from reading as -0.
    meters.limiterGainReductionDb.exchange (std::max (0.0f, -20.0f * std::log10 (readings.lowestLimiterGain + 1.0e-9f)));

    // Raw input peaks.
    meters.inputPeak[0].exchange (std::max (meters.inputPeak[0].load (std::memory_order_relaxed) * 0.85f, rawPeakL));
    meters.inputPeak[1].exchange (std::max (meters.inputPeak[1].load (std::memory_order_relaxed) * 0.85f, rawPeakR));

    // Short-term loudness, renewed by every completed 100 ms step.
    meters.shortTermLufs.exchange ((float) shortTermLufs);

    // Integrated loudness over the gating blocks completed in this block; bypass
    // stops the integration. The published value changes only when a block passes.
    integratePendingBlocks (readings.bypassOn);

    // Reset request: consumed once; the published integrated value stays until
    // the next gated block replaces it.
    if (resetRequested.exchange (false))
    {
        truePeakHold = 0.0f;
        clearIntegration();

        // Gating blocks start again with the audio after the reset; a step under
        // way holds audio from before it.
        integrationSteps = stepFill > 0 ? -1 : 0;
        numPendingBlocks = 0;
    }

    // True peak of the final output.
    blockTruePeak = truePeakScanner.finish();
    truePeakHold = std::max (blockTruePeak, truePeakHold);
    meters.truePeakDb.exchange (20.0f * std::log10 (truePeakHold + 1.0e-9f));

    // Peak-to-loudness ratio: the true peak held with a 1 s decay over the
    // short-term loudness.
    const float a = 1.0f - std::exp (-t / 0.6f);
    lastBlockDecay = std::exp (-t);
    plrPeakHold = std::max (lastBlockDecay * plrPeakHold, blockTruePeak);
    meters.plrDb.exchange ((float) (20.0 * std::log10 ((double) plrPeakHold + 1.0e-9) - shortTermLufs));

    // Phase correlation.
    correlationLR += (blockLR - correlationLR) * (double) a;
    correlationLL += (blockLL - correlationLL) * (double) a;
    correlationRR += (blockRR - correlationRR) * (double) a;

    if (correlationLL > 1.0e-9 && correlationRR > 1.0e-9)
        meters.correlation.exchange ((float) juce::jlimit (-1.0, 1.0, correlationLR / std::sqrt (correlationRR * correlationLL)));
    else
        meters.correlation.exchange (1.0f);
}

bool MeterEngine::isStateFinite() const noexcept
{
    const double sum = stepSum + shortTermLufs + gatedPowerSum + correlationLR + correlationLL + correlationRR
                     + (double) truePeakHold + (double) plrPeakHold
                     + (double) historyMaxGainReduction + (double) historyMaxInputLevel;
    return std::isfinite (sum);
}

void MeterEngine::recover() noexcept
{
    kHighPass.reset();
    kShelf.reset();

    truePeakScanner.clear();
    stepFill = 0;
    stepSum = 0.0;
    std::fill (std::begin (stepSums), std::end (stepSums), 0.0);
    integrationSteps = 0;
    shortTermLufs = -120.691;
    numPendingBlocks = 0;
    if (! gateBinPower.empty())
        clearIntegration();

    truePeakHold = 0.0f;
    plrPeakHold = 0.0f;
    correlationLR = correlationLL = correlationRR = 0.0;
    historyMaxGainReduction = 0.0f;
    historyMaxInputLevel = 0.0f;
    scopeBlockFill = 0;

    const auto restore = [] (std::atomic<float>& value, float startValue) noexcept
    {
        if (! std::isfinite (value.load (std::memory_order_relaxed)))
            value.exchange (startValue);
    };

    for (int b = 0; b < numBands; ++b)
    {
        restore (meters.bandGainReductionDb[b], 0.0f);
        restore (meters.bandLevelDb[b], -100.0f);
    }

    restore (meters.inputPeak[0], 0.0f);
    restore (meters.inputPeak[1], 0.0f);
    restore (meters.limiterGainReductionDb, 0.0f);
    restore (meters.shortTermLufs, -70.0f);
    restore (meters.integratedLufs, -70.0f);
    restore (meters.truePeakDb, -100.0f);
    restore (meters.plrDb, 0.0f);
    restore (meters.correlation, 1.0f);
    restore (meters.gainMatchDb, 0.0f);
}
