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

void MeterEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const auto shelfGain = std::pow (10.0f, 4.0f / 20.0f);

    for (int c = 0; c < 2; ++c)
    {
        kWeightHighPass[c].coefficients = Coefficients::makeHighPass (sampleRate, 38.0f, 0.5f);
        kWeightHighPass[c].reset();
        kWeightShelf[c].coefficients = Coefficients::makeHighShelf (sampleRate, 1500.0f, 0.707f, shelfGain);
        kWeightShelf[c].reset();
    }

    kHighPass.copyFrom (kWeightHighPass[0]);
    kShelf.copyFrom (kWeightShelf[0]);

    shortTermMeanSquare = 0.0;
    integratedSum = 0.0;
    integratedBlocks = 0;
    truePeakHold = 0.0f;

    historyBlockSamples = std::max (1, (int) (sampleRate * 0.05));
}

void MeterEngine::Biquad::copyFrom (const juce::dsp::IIR::Filter<float>& filter) noexcept
{
    // Second order: b0, b1, b2, a1, a2, normalised by a0.
    const auto* c = filter.coefficients->getRawCoefficients();
    b0 = c[0];
    b1 = c[1];
    b2 = c[2];
    a1 = c[3];
    a2 = c[4];
    reset();
}

void MeterEngine::Biquad::reset() noexcept
{
    for (int ch = 0; ch < 2; ++ch)
        s0[ch] = s1[ch] = 0.0f;
}

void MeterEngine::beginBlock() noexcept
{
    blockPower = blockLR = blockLL = blockRR = blockKSum = 0.0;
    blockPeakL = blockPeakR = 0.0f;
    rawPeakL = rawPeakR = 0.0f;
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

    // K-weighted power.
    const auto kL = kShelf.process (0, kHighPass.process (0, outL));
    const auto kR = kShelf.process (1, kHighPass.process (1, outR));
    blockKSum += (double) kL * (double) kL + (double) kR * (double) kR;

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

    // Short-term loudness.
    const double meanK = blockKSum / (double) n;
    shortTermMeanSquare += (meanK - shortTermMeanSquare) * (1.0 - std::exp (-(double) t / 1.5));
    const auto shortTermLufs = (float) (10.0 * std::log10 (shortTermMeanSquare + 1.0e-12) - 0.691);
    meters.shortTermLufs.exchange (shortTermLufs);

    // Integrated loudness over gated blocks; bypass stops the integration.
    if (shortTermLufs > -70.0f && ! readings.bypassOn)
    {
        integratedSum += meanK;
        ++integratedBlocks;
    }

    if (integratedBlocks > 0)
        meters.integratedLufs.exchange ((float) (10.0 * std::log10 (integratedSum / (double) integratedBlocks + 1.0e-12) - 0.691));

    // Reset request: consumed once; the published integrated value stays until
    // the next gated block replaces it.
    if (resetRequested.exchange (false))
    {
        truePeakHold = 0.0f;
        integratedSum = 0.0;
        integratedBlocks = 0;
    }

    // True peak of the limiter output, scaled by the output gain.
    truePeakHold = std::max (readings.largestLimiterOutput * std::pow (10.0f, readings.outputGainDb * 0.05f), truePeakHold);
    meters.truePeakDb.exchange (20.0f * std::log10 (truePeakHold + 1.0e-9f));

    // Peak-to-loudness ratio.
    const float a = 1.0f - std::exp (-t / 0.6f);
    plrMeanSquare += ((float) (blockPower / (2.0 * n)) - plrMeanSquare) * a;
    plrPeakHold = std::max (std::exp (-t) * plrPeakHold, std::max (blockPeakL, blockPeakR));
    meters.plrDb.exchange (20.0f * std::log10 (plrPeakHold + 1.0e-9f) - 10.0f * std::log10 (plrMeanSquare + 1.0e-12f));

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
    const double sum = shortTermMeanSquare + integratedSum + correlationLR + correlationLL + correlationRR
                     + (double) truePeakHold + (double) plrMeanSquare + (double) plrPeakHold
                     + (double) historyMaxGainReduction + (double) historyMaxInputLevel;
    return std::isfinite (sum);
}

void MeterEngine::recover() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        kWeightHighPass[c].reset();
        kWeightShelf[c].reset();
    }
    kHighPass.reset();
    kShelf.reset();

    shortTermMeanSquare = 0.0;
    integratedSum = 0.0;
    integratedBlocks = 0;
    truePeakHold = 0.0f;
    plrMeanSquare = 0.0f;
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
