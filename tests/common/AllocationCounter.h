#pragma once

// Counts heap allocations made on the calling thread while counting is on.
//
// The counting functions are defined once per executable by including
// AllocationCounterImpl.h in exactly one translation unit. Plain builds
// interpose malloc and friends in the executable, so allocations made inside
// a dlopen'ed plug-in are seen too (its malloc binds to the executable's);
// sanitizer builds use the sanitizer runtime's allocation hooks instead.
namespace zvtest
{
    // Starts counting on this thread from zero.
    void startCountingAllocations() noexcept;

    // Stops counting on this thread and returns the allocations seen.
    long stopCountingAllocations() noexcept;

    // Counts the allocations made while it is alive, on this thread.
    class ScopedAllocationCount
    {
    public:
        ScopedAllocationCount() noexcept { startCountingAllocations(); }
        ~ScopedAllocationCount() noexcept { if (! stopped) stopCountingAllocations(); }

        // Stops counting and returns the count.
        long stop() noexcept { stopped = true; return stopCountingAllocations(); }

    private:
        bool stopped = false;
    };
}
