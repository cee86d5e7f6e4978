#include "processor/dsp/Meters.h"
#include "processor/dsp/InputGuard.h"

#include <algorithm>
#include <cmath>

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

int MeterEngine::truePeakFactor (double fs) noexcept
{
    return juce::jlimit (1, 5, (int) std::ceil (192000.0 / fs - 1.0e-9));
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

    peakInterpolator.design (truePeakFactor (sampleRate), 0.42);
    for (auto& window : peakWindow)
        std::fill (std::begin (window), std::end (window), 0.0f);
    peakWindowIndex = 0;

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
    truePeakSkipFloor = resetRequested.load (std::memory_order_relaxed) ? 0.0f
                                                                        : std::min (truePeakHold, plrPeakHold * lastBlockDecay);

    // Every window of the block starts with samples of the previous one.
    blockSampleLargest = 0.0f;
    for (const auto& window : peakWindow)
        for (float v : window)
            blockSampleLargest = std::max (blockSampleLargest, std::abs (v));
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

    // True peak: the samples themselves, and the interior points of the interval
    // that starts peakTaps / 2 samples back.
    {
        peakWindow[0][peakWindowIndex] = peakWindow[0][peakWindowIndex + peakTaps] = outL;
        peakWindow[1][peakWindowIndex] = peakWindow[1][peakWindowIndex + peakTaps] = outR;
        peakWindowIndex = peakWindowIndex + 1 == peakTaps ? 0 : peakWindowIndex + 1;

        const float* wl = peakWindow[0] + peakWindowIndex;
        const float* wr = peakWindow[1] + peakWindowIndex;
        blockSampleLargest = std::max (blockSampleLargest, std::max (std::abs (outL), std::abs (outR)));
        blockTruePeak = std::max (blockTruePeak, std::max (std::abs (outL), std::abs (outR)));

        // The block's largest value only matters above truePeakSkipFloor, and only
        // the largest one is kept: the full interpolation only where the cheap
        // bound on the points exceeds both.
        if (peakInterpolator.points > 0)
        {
            const float floor = std::max (blockTruePeak, truePeakSkipFloor);
            blockTruePeak = std::max (blockTruePeak, std::max (peakInterpolator.peakAbove (wl, blockSampleLargest, floor),
                                                               peakInterpolator.peakAbove (wr, blockSampleLargest, floor)));
        }
    }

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

    for (auto& window : peakWindow)
        std::fill (std::begin (window), std::end (window), 0.0f);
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
