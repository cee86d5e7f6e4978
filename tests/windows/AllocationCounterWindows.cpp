// The allocation counter for the Windows build. The program is linked with
// malloc, calloc, realloc and _aligned_malloc wrapped (-Wl,--wrap=...), so
// every call to them from the code linked into it, the statically linked C++
// library's operator new included, passes through here first.

#include "common/AllocationCounter.h"

#include <atomic>
#include <cstddef>

#include <windows.h>

namespace
{
    // A Windows thread-local slot rather than thread_local: MinGW's emulated
    // thread-locals allocate on first use, which would come back here.
    const DWORD countingSlot = TlsAlloc();
    std::atomic<long> allocationCount { 0 };

    void noteAllocation() noexcept
    {
        if (countingSlot != TLS_OUT_OF_INDEXES && TlsGetValue (countingSlot) != nullptr)
            allocationCount.fetch_add (1, std::memory_order_relaxed);
    }
}

extern "C"
{
    void* __real_malloc (size_t);
    void* __real_calloc (size_t, size_t);
    void* __real_realloc (void*, size_t);
    void* __real__aligned_malloc (size_t, size_t);

    void* __wrap_malloc (size_t size)
    {
        noteAllocation();
        return __real_malloc (size);
    }

    void* __wrap_calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __real_calloc (count, size);
    }

    void* __wrap_realloc (void* p, size_t size)
    {
        noteAllocation();
        return __real_realloc (p, size);
    }

    void* __wrap__aligned_malloc (size_t size, size_t alignment)
    {
        noteAllocation();
        return __real__aligned_malloc (size, alignment);
    }
}

namespace zvtest
{
    void startCountingAllocations() noexcept
    {
        allocationCount.store (0);
        if (countingSlot != TLS_OUT_OF_INDEXES)
            TlsSetValue (countingSlot, reinterpret_cast<void*> (1));
    }

    long stopCountingAllocations() noexcept
    {
        if (countingSlot != TLS_OUT_OF_INDEXES)
            TlsSetValue (countingSlot, nullptr);
        return allocationCount.load();
    }
}
