// Allocations that fail on request, for tests of running out of memory.
//
// Replaces the global operator new of the test program that includes this
// header (in exactly one of its files). While nothing is armed it allocates
// as usual.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <thread>

namespace failing_alloc {

// Counted atomically: a save may allocate on several threads.
// Allocations still granted before every later one fails; -1: none fails.
inline std::atomic<long> grantsLeft{-1};
// Allocations of more than this many bytes fail; 0: no limit.
inline std::atomic<std::size_t> largest{0};
// Allocations made while counting.
inline std::atomic<long> made{0};
// When set, only the allocations of threads other than the one that armed
// the failure are counted and may fail.
inline bool otherThreadsOnly = false;
inline std::thread::id armedBy;

inline void* take(std::size_t n, std::size_t align)
{
    if (!otherThreadsOnly || std::this_thread::get_id() != armedBy) {
        ++made;
        const std::size_t limit = largest;
        if (limit && n > limit)
            throw std::bad_alloc();
        for (long left = grantsLeft; left != -1;) {
            if (left == 0)
                throw std::bad_alloc();
            if (grantsLeft.compare_exchange_weak(left, left - 1))
                break;
        }
    }
    void* p = nullptr;
    if (align <= alignof(std::max_align_t)) {
        p = std::malloc(n ? n : 1);
    } else if (::posix_memalign(&p, align, n ? n : 1) != 0) {
        p = nullptr;
    }
    if (!p)
        throw std::bad_alloc();
    return p;
}

// Arms a failure for the lifetime of the scope.
struct Scope {
    // Armed before the threads whose allocations it counts start, and
    // disarmed after they have ended.
    Scope(long grants, std::size_t biggest, bool otherThreads = false)
    {
        grantsLeft = grants;
        largest = biggest;
        made = 0;
        otherThreadsOnly = otherThreads;
        armedBy = std::this_thread::get_id();
    }
    ~Scope()
    {
        grantsLeft = -1;
        largest = 0;
        otherThreadsOnly = false;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

}  // namespace failing_alloc

namespace failing_alloc {

// Out of line, so that the compiler does not pair it with an allocation it
// believes to be its own operator new.
[[gnu::noinline]] inline void give(void* p) noexcept { std::free(p); }

inline void* take_or_null(std::size_t n, std::size_t align) noexcept
{
    try {
        return take(n, align);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace failing_alloc

void* operator new(std::size_t n) { return failing_alloc::take(n, 0); }
void* operator new[](std::size_t n) { return failing_alloc::take(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return failing_alloc::take(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return failing_alloc::take(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return failing_alloc::take_or_null(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return failing_alloc::take_or_null(n, 0); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return failing_alloc::take_or_null(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return failing_alloc::take_or_null(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { failing_alloc::give(p); }
void operator delete[](void* p) noexcept { failing_alloc::give(p); }
void operator delete(void* p, std::size_t) noexcept { failing_alloc::give(p); }
void operator delete[](void* p, std::size_t) noexcept { failing_alloc::give(p); }
void operator delete(void* p, std::align_val_t) noexcept { failing_alloc::give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { failing_alloc::give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { failing_alloc::give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { failing_alloc::give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { failing_alloc::give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { failing_alloc::give(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { failing_alloc::give(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { failing_alloc::give(p); }
