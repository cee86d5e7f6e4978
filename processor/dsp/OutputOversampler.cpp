#include "processor/dsp/OutputOversampler.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

//==============================================================================
// How the framework's half-band stage runs, per channel and sample, which this
// one follows lane by lane: a line buf of N = order + 1 values (only the even
// places ever hold anything); the sum out = sum over even k < N / 2 of
// (buf[k] + buf[N - 1 - k]) * fir[k], started at 0 and taken in rising k; the
// line moves two places per sample. Its even places are a plain delay line
// d[j] = buf[2 j], j = 0..N / 2, newest last, which here is a window of a longer
// line that only moves once per block.
void OutputOversampler::Stage::Filter::design (float transitionWidth, float stopbandDb)
{
    const auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
    order = (int) coefficients->getFilterOrder();
    const float* fir = coefficients->getRawCoefficients();
    const int n = order + 1;
    const int half = n / 2;

    taps.clear();
    for (int k = 0; k < half; k += 2)
        taps.push_back (fir[k]);

    centre = fir[half];
    span = half + 1;
}

OutputOversampler::OutputOversampler (int numStages)
{
    stages.resize ((size_t) juce::jlimit (1, 2, numStages));
    stages[0].up.design (0.05f, -90.0f);
    stages[0].down.design (0.06f, -75.0f);

    if (stages.size() > 1)
    {
        stages[1].up.design (0.10f, -80.0f);
        stages[1].down.design (0.12f, -65.0f);
    }

    // Latency as the framework adds it up (in float, stage by stage), then the
    // fractional delay that makes it a whole number of samples.
    float latency = 0.0f;
    size_t factor = 1;
    for (auto& stage : stages)
    {
        factor *= 2;
        latency += (float) (stage.up.order + stage.down.order) * 0.5f / (float) factor;
        stage.oddDelay = (stage.down.span - 1) / 2 + 1;   // the ring of (N / 2) / 2 + 1 odd inputs
    }

    uncompensatedLatency = latency;
    fractionalDelay = 1.0f - (latency - std::floor (latency));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;
}

void OutputOversampler::initProcessing (size_t maxSamples)
{
    maxBaseSamples = maxSamples;
    size_t inputSamples = maxSamples;

    for (auto& stage : stages)
    {
        stage.buffer.setSize (2, (int) (2 * inputSamples), false, false, true);

        // History, a block, and one spare frame for the lanes of a last odd sample.
        stage.upLine.assign ((size_t) (2 * (stage.up.span - 1 + (int) inputSamples + 1)), 0.0f);
        stage.downLine.assign ((size_t) (2 * (stage.down.span - 1 + (int) inputSamples + 1)), 0.0f);
        stage.oddLine.assign ((size_t) (2 * (stage.oddDelay + (int) inputSamples + 1)), 0.0f);
        inputSamples *= 2;
    }

    delay.prepare ({ 0.0, (juce::uint32) maxSamples, 2 });
    delay.setDelay (fractionalDelay);
    reset();
}

void OutputOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        stage.buffer.clear();
        std::fill (stage.upLine.begin(), stage.upLine.end(), 0.0f);
        std::fill (stage.downLine.begin(), stage.downLine.end(), 0.0f);
        std::fill (stage.oddLine.begin(), stage.oddLine.end(), 0.0f);
    }

    delay.reset();
}

namespace
{
    // The filter's sum for frames i and i + 1 of both channels: lanes (left i,
    // right i, left i + 1, right i + 1) of a line of interleaved frames.
    inline __m128 halfBandSum (const float* line, int i, const std::vector<float>& taps, int last) noexcept
    {
        __m128 sum = _mm_setzero_ps();
        const float* low = line + 2 * i;
        const float* high = line + 2 * (i + last);
        for (size_t q = 0; q < taps.size(); ++q)
        {
            const __m128 pair = _mm_add_ps (_mm_loadu_ps (low + 2 * q), _mm_loadu_ps (high - 2 * q));
            sum = _mm_add_ps (sum, _mm_mul_ps (pair, _mm_set1_ps (taps[q])));
        }
        return sum;
    }

    // Moves the last frames of a line to its start, where the next block's windows begin.
    inline void keepHistory (std::vector<float>& line, int consumed, int historyFrames) noexcept
    {
        std::copy (line.begin() + 2 * consumed, line.begin() + 2 * (consumed + historyFrames), line.begin());
    }
}

void OutputOversampler::upStage (Stage& stage, const float* left, const float* right, int numSamples) noexcept
{
    const auto& f = stage.up;
    const int last = f.span - 1;
    const int centreFrame = (f.span) / 2;   // buf[N / 2 + 1] = d[(N / 2 + 1) / 2]
    float* line = stage.upLine.data();

    for (int i = 0; i < numSamples; ++i)
    {
        line[2 * (last + i)] = 2.0f * left[i];
        line[2 * (last + i) + 1] = 2.0f * right[i];
    }

    float* outLeft = stage.buffer.getWritePointer (0);
    float* outRight = stage.buffer.getWritePointer (1);
    const __m128 centre = _mm_set1_ps (f.centre);

    for (int i = 0; i < numSamples; i += 2)
    {
        const __m128 even = halfBandSum (line, i, f.taps, last);
        const __m128 odd = _mm_mul_ps (_mm_loadu_ps (line + 2 * (i + centreFrame)), centre);
        const __m128 low = _mm_unpacklo_ps (even, odd);    // left e, left o, right e, right o of frame i
        const __m128 high = _mm_unpackhi_ps (even, odd);   // the same of frame i + 1

        if (i + 1 < numSamples)
        {
            _mm_storeu_ps (outLeft + 2 * i, _mm_movelh_ps (low, high));
            _mm_storeu_ps (outRight + 2 * i, _mm_movehl_ps (high, low));
        }
        else
        {
            alignas (16) float v[4];
            _mm_store_ps (v, low);
            outLeft[2 * i] = v[0];
            outLeft[2 * i + 1] = v[1];
            outRight[2 * i] = v[2];
            outRight[2 * i + 1] = v[3];
        }
    }

    keepHistory (stage.upLine, numSamples, last);
}

void OutputOversampler::downStage (Stage& stage, float* left, float* right, int numSamples) noexcept
{
    const auto& f = stage.down;
    const int last = f.span - 1;
    float* line = stage.downLine.data();
    float* odd = stage.oddLine.data();
    const float* inLeft = stage.buffer.getReadPointer (0);
    const float* inRight = stage.buffer.getReadPointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        line[2 * (last + i)] = inLeft[2 * i];
        line[2 * (last + i) + 1] = inRight[2 * i];
        odd[2 * (stage.oddDelay + i)] = inLeft[2 * i + 1];
        odd[2 * (stage.oddDelay + i) + 1] = inRight[2 * i + 1];
    }

    const __m128 centre = _mm_set1_ps (f.centre);

    for (int i = 0; i < numSamples; i += 2)
    {
        const __m128 sum = _mm_add_ps (halfBandSum (line, i, f.taps, last),
                                       _mm_mul_ps (_mm_loadu_ps (odd + 2 * i), centre));
        alignas (16) float v[4];
        _mm_store_ps (v, sum);
        left[i] = v[0];
        right[i] = v[1];
        if (i + 1 < numSamples)
        {
            left[i + 1] = v[2];
            right[i + 1] = v[3];
        }
    }

    keepHistory (stage.downLine, numSamples, last);
    keepHistory (stage.oddLine, numSamples, stage.oddDelay);
}

juce::dsp::AudioBlock<float> OutputOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    jassert (input.getNumChannels() >= 2 && input.getNumSamples() <= maxBaseSamples);
    int n = (int) std::min (input.getNumSamples(), maxBaseSamples);

    upStage (stages[0], input.getChannelPointer (0), input.getChannelPointer (1), n);
    n *= 2;

    for (size_t s = 1; s < stages.size(); ++s)
    {
        const auto& previous = stages[s - 1].buffer;
        upStage (stages[s], previous.getReadPointer (0), previous.getReadPointer (1), n);
        n *= 2;
    }

    return juce::dsp::AudioBlock<float> (stages.back().buffer).getSubBlock (0, (size_t) n);
}

void OutputOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    jassert (output.getNumChannels() >= 2 && output.getNumSamples() <= maxBaseSamples);
    const int n = (int) std::min (output.getNumSamples(), maxBaseSamples);

    // From the last stage down, each into the buffer of the stage before it.
    for (size_t s = stages.size() - 1; s > 0; --s)
    {
        auto& below = stages[s - 1].buffer;
        downStage (stages[s], below.getWritePointer (0), below.getWritePointer (1), n << s);
    }

    downStage (stages[0], output.getChannelPointer (0), output.getChannelPointer (1), n);

    if (fractionalDelay > 0.0f)
    {
        auto block = output.getSubBlock (0, (size_t) n);
        juce::dsp::ProcessContextReplacing<float> context (block);
        delay.process (context);
    }
}
