#include "processor/dsp/ScopeFifo.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
    // Writes one block whose input samples count up from firstValue and whose
    // output samples are the negated input, so both streams can be checked.
    bool writeCountingBlock (ScopeFifo& fifo, float firstValue)
    {
        std::array<float, ScopeFifo::blockSize> in {}, out {};

        for (int i = 0; i < ScopeFifo::blockSize; ++i)
        {
            in[(size_t) i] = firstValue + (float) i;
            out[(size_t) i] = -(firstValue + (float) i);
        }

        return fifo.writeBlock (in.data(), out.data(), ScopeFifo::blockSize);
    }
}

TEST (ScopeFifo, ReadingAnEmptyFifoGivesNothing)
{
    ScopeFifo fifo;
    std::vector<float> in (16, 7.0f), out (16, 7.0f);

    EXPECT_EQ (fifo.read (in.data(), out.data(), 16), 0);
    EXPECT_EQ (in[0], 7.0f);
    EXPECT_EQ (fifo.read (in.data(), out.data(), 0), 0);
}

TEST (ScopeFifo, SamplesComeOutOldestFirstInChunksOfAnySizeAcrossTheRingEnd)
{
    ScopeFifo fifo;
    std::vector<float> in ((size_t) ScopeFifo::size), out ((size_t) ScopeFifo::size);

    // Pushes 300 blocks (more than two full rings) through, reading back in
    // uneven chunks so reads straddle the end of the ring.
    float nextWritten = 0.0f, nextExpected = 0.0f;
    const int chunkSizes[] = { 1, 97, 256, 1000, 333 };
    int chunk = 0;

    for (int block = 0; block < 300; ++block)
    {
        ASSERT_TRUE (writeCountingBlock (fifo, nextWritten));
        nextWritten += (float) ScopeFifo::blockSize;

        while (fifo.getNumReady() > 0)
        {
            const int wanted = chunkSizes[chunk++ % 5];
            const int expectedCount = std::min (wanted, fifo.getNumReady());
            const int got = fifo.read (in.data(), out.data(), wanted);
            ASSERT_EQ (got, expectedCount);

            for (int i = 0; i < got; ++i)
            {
                ASSERT_EQ (in[(size_t) i], nextExpected);
                ASSERT_EQ (out[(size_t) i], -nextExpected);
                nextExpected += 1.0f;
            }

            if (wanted > 500)
                break; // leave some behind now and then so the ring fills unevenly
        }
    }
}

TEST (ScopeFifo, AFullFifoDropsWholeBlocksUntilTheReaderMakesRoom)
{
    ScopeFifo fifo;

    // 127 blocks fit (32512 samples); the 128th would need 256 of the 255 free places.
    for (int block = 0; block < 127; ++block)
        ASSERT_TRUE (writeCountingBlock (fifo, (float) (block * ScopeFifo::blockSize)));

    EXPECT_EQ (fifo.getNumReady(), 127 * ScopeFifo::blockSize);
    EXPECT_FALSE (writeCountingBlock (fifo, -1000.0f));
    EXPECT_EQ (fifo.getNumReady(), 127 * ScopeFifo::blockSize);

    // One place is always kept free, so reading a single sample makes exactly
    // enough room (256 of 32768 - 32511 - 1) for the next block.
    std::vector<float> in ((size_t) ScopeFifo::size), out ((size_t) ScopeFifo::size);
    ASSERT_EQ (fifo.read (in.data(), out.data(), 1), 1);
    EXPECT_EQ (in[0], 0.0f);
    EXPECT_TRUE (writeCountingBlock (fifo, 1.0e6f));
    EXPECT_FALSE (writeCountingBlock (fifo, -1000.0f));

    // The dropped blocks left no trace: everything else arrives in order.
    const int got = fifo.read (in.data(), out.data(), ScopeFifo::size);
    ASSERT_EQ (got, 127 * ScopeFifo::blockSize + ScopeFifo::blockSize - 1);

    for (int i = 0; i < 127 * ScopeFifo::blockSize - 1; ++i)
        ASSERT_EQ (in[(size_t) i], (float) (i + 1));

    EXPECT_EQ (in[(size_t) (127 * ScopeFifo::blockSize - 1)], 1.0e6f);
    EXPECT_EQ (out[(size_t) (127 * ScopeFifo::blockSize - 1)], -1.0e6f);
    EXPECT_EQ (fifo.getNumReady(), 0);
}
