#pragma once

// Definitions of the allocation counter; include in one translation unit only.

#include "AllocationCounter.h"

#if ! defined (_WIN32)   // Windows: tests/windows/AllocationCounterWindows.cpp

#include <atomic>
#include <cstddef>
#include <cstdlib>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define ZVTEST_SANITIZER_HOOKS 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define ZVTEST_SANITIZER_HOOKS 1
 #endif
#endif

namespace zvtest
{
    namespace detail
    {
        inline thread_local bool countingOnThisThread = false;
        inline std::atomic<long> allocationCount { 0 };

        // Called for every counted allocation; a debugger breakpoint here
        // shows where an unwanted allocation comes from.
        __attribute__ ((noinline)) inline void countedAllocation() noexcept
        {
            allocationCount.fetch_add (1, std::memory_order_relaxed);
            asm volatile ("");
        }

        inline void noteAllocation() noexcept
        {
            if (countingOnThisThread)
                countedAllocation();
        }
    }

    void startCountingAllocations() noexcept
    {
        detail::allocationCount.store (0);
        detail::countingOnThisThread = true;
    }

    long stopCountingAllocations() noexcept
    {
        detail::countingOnThisThread = false;
        return detail::allocationCount.load();
    }
}

#if ZVTEST_SANITIZER_HOOKS
// Declared here: GCC ships no allocator_interface.h, its runtime has the call.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*malloc_hook) (const volatile void*, size_t),
                                                           void (*free_hook) (const volatile void*));

namespace
{
    void zvtestMallocHook (const volatile void*, size_t) { zvtest::detail::noteAllocation(); }
    void zvtestFreeHook (const volatile void*) {}

    const int zvtestHooksInstalled = __sanitizer_install_malloc_and_free_hooks (zvtestMallocHook, zvtestFreeHook);
}

#else
// glibc's own entry points; the replacements below forward to them, so memory
// from either side may be released by the other.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void* __libc_valloc (size_t);
    void* __libc_pvalloc (size_t);
    void __libc_free (void*);

    void* malloc (size_t size) noexcept
    {
        zvtest::detail::noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
        zvtest::detail::noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size) noexcept
    {
        zvtest::detail::noteAllocation();
        return __libc_realloc (p, size);
    }

    void* memalign (size_t alignment, size_t size) noexcept
    {
        zvtest::detail::noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size) noexcept
    {
        zvtest::detail::noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size) noexcept
    {
        zvtest::detail::noteAllocation();
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL

        auto* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return 12; // ENOMEM

        *result = p;
        return 0;
    }

    void* valloc (size_t size) noexcept
    {
        zvtest::detail::noteAllocation();
        return __libc_valloc (size);
    }

    void* pvalloc (size_t size) noexcept
    {
        zvtest::detail::noteAllocation();
        return __libc_pvalloc (size);
    }

    void free (void* p) noexcept
    {
        __libc_free (p);
    }
}
#endif
#endif
