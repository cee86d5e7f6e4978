#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

// Single-producer single-consumer FIFO carrying two mono streams side by side
// (input after input gain, final output) from the audio thread to the editor's
// spectrum analyser. Both streams share one set of read and write positions, so
// they always advance together. The audio thread writes whole blocks with
// writeBlock and never waits: a block that does not fit is dropped entirely.
// The message thread drains it with read. At most size - 1 samples are held.
class ScopeFifo
{
public:
    static constexpr int size = 32768;
    static constexpr int blockSize = 256;

    ScopeFifo()
        : input ((size_t) size, 0.0f),
          output ((size_t) size, 0.0f)
    {
    }

    // Audio thread: appends numSamples of each stream, or drops both when fewer
    // than numSamples places are free. Returns true when the samples were written.
    bool writeBlock (const float* inputSamples, const float* outputSamples, int numSamples) noexcept
    {
        if (numSamples <= 0 || fifo.getFreeSpace() < numSamples)
            return false;

        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

        std::copy (inputSamples, inputSamples + size1, input.data() + start1);
        std::copy (outputSamples, outputSamples + size1, output.data() + start1);

        if (size2 > 0)
        {
            std::copy (inputSamples + size1, inputSamples + size1 + size2, input.data() + start2);
            std::copy (outputSamples + size1, outputSamples + size1 + size2, output.data() + start2);
        }

        // Publishes the new write position after the data is in place.
        fifo.finishedWrite (size1 + size2);
        return true;
    }

    // Message thread: copies up to maxSamples waiting samples of each stream,
    // oldest first, into the two destinations, then frees their places for the
    // writer. Returns the number of samples copied per stream (0 when none).
    int read (float* inputDest, float* outputDest, int maxSamples) noexcept
    {
        if (maxSamples <= 0 || inputDest == nullptr || outputDest == nullptr)
            return 0;

        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead (maxSamples, start1, size1, start2, size2);

        std::copy (input.data() + start1, input.data() + start1 + size1, inputDest);
        std::copy (output.data() + start1, output.data() + start1 + size1, outputDest);

        if (size2 > 0)
        {
            std::copy (input.data() + start2, input.data() + start2 + size2, inputDest + size1);
            std::copy (output.data() + start2, output.data() + start2 + size2, outputDest + size1);
        }

        // Publishes the new read position only after the copy, so the writer
        // never overwrites samples still being read.
        const auto numRead = size1 + size2;
        fifo.finishedRead (numRead);
        return numRead;
    }

    // Number of samples per stream waiting to be read.
    int getNumReady() const noexcept { return fifo.getNumReady(); }

    juce::AbstractFifo fifo { size };
    std::vector<float> input;
    std::vector<float> output;

private:
    JUCE_DECLARE_NON_COPYABLE (ScopeFifo)
};
