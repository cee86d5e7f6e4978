// The output stage's oversampler against the framework's Oversampling with the
// same half-band equiripple stages and integer latency: the same latency and
// the same samples, bit for bit, up and down, over blocks of every size
// (odd ones too), with the oversampled signal changed in between as the
// limiter does, and after a reset.

#include "processor/dsp/OutputOversampler.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    std::unique_ptr<juce::dsp::Oversampling<float>> frameworkOversampler (int numStages, size_t maxSamples)
    {
        using OS = juce::dsp::Oversampling<float>;
        auto os = std::make_unique<OS> ((size_t) 2);
        os->addOversamplingStage (OS::filterHalfBandFIREquiripple, 0.05f, -90.0f, 0.06f, -75.0f);
        if (numStages > 1)
            os->addOversamplingStage (OS::filterHalfBandFIREquiripple, 0.10f, -80.0f, 0.12f, -65.0f);
        os->setUsingIntegerLatency (true);
        os->initProcessing (maxSamples);
        return os;
    }

    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
}

TEST (OutputOversampler, MatchesTheFrameworkBitForBit)
{
    for (const int numStages : { 1, 2 })
    {
        SCOPED_TRACE (numStages);
        const size_t maxSamples = 512;
        auto reference = frameworkOversampler (numStages, maxSamples);
        OutputOversampler oversampler (numStages);
        oversampler.initProcessing (maxSamples);
        EXPECT_EQ (oversampler.getLatencyInSamples(), reference->getLatencyInSamples());
        EXPECT_EQ (oversampler.getOversamplingFactor(), reference->getOversamplingFactor());

        juce::Random random (0x05a1);
        juce::AudioBuffer<float> a (2, (int) maxSamples), b (2, (int) maxSamples);
        const int sizes[] = { 512, 1, 2, 3, 17, 64, 511, 100, 5, 512, 250 };

        for (int round = 0; round < 2; ++round)
        {
            for (const int n : sizes)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        a.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * (c == 0 ? 1.0f : 0.3f));
                b.makeCopyOf (a, true);

                juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), 2, 0, (size_t) n);
                juce::dsp::AudioBlock<float> blockB (b.getArrayOfWritePointers(), 2, 0, (size_t) n);
                auto upA = reference->processSamplesUp (juce::dsp::AudioBlock<const float> (blockA));
                auto upB = oversampler.processSamplesUp (juce::dsp::AudioBlock<const float> (blockB));
                ASSERT_EQ (upA.getNumSamples(), upB.getNumSamples());

                for (int c = 0; c < 2; ++c)
                    for (size_t i = 0; i < upA.getNumSamples(); ++i)
                    {
                        ASSERT_TRUE (sameBits (upA.getSample (c, (int) i), upB.getSample (c, (int) i))) << "up, block " << n << ", channel " << c << ", sample " << i;
                        // What the limiter does in between: a gain and a clamp.
                        const float v = juce::jlimit (-0.5f, 0.5f, 0.8f * upA.getSample (c, (int) i));
                        upA.setSample (c, (int) i, v);
                        upB.setSample (c, (int) i, v);
                    }

                reference->processSamplesDown (blockA);
                oversampler.processSamplesDown (blockB);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE (sameBits (a.getSample (c, i), b.getSample (c, i))) << "down, block " << n << ", channel " << c << ", sample " << i;
            }

            reference->reset();
            oversampler.reset();
        }
    }
}
