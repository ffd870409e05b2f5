// An allocator for the database's large lookup arrays: an array of 2 MiB or
// more is asked of the system in huge pages where it grants them, so that
// lookups spread over it do not each need a page-table walk.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

template <class T>
struct big_array_allocator {
    using value_type = T;
    static constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

    big_array_allocator() = default;
    template <class U>
    big_array_allocator(const big_array_allocator<U>&) noexcept {}

    static std::size_t rounded(std::size_t n) { return (n * sizeof(T) + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE; }

    T* allocate(std::size_t n)
    {
        if (n * sizeof(T) < HUGE_PAGE) return std::allocator<T>{}.allocate(n);
        void* p = std::aligned_alloc(HUGE_PAGE, rounded(n));
        if (!p) throw std::bad_alloc();
        ::madvise(p, rounded(n), MADV_HUGEPAGE);  // a hint: without it the array works all the same
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n)
    {
        if (n * sizeof(T) < HUGE_PAGE)
            std::allocator<T>{}.deallocate(p, n);
        else
            std::free(p);
    }
    template <class U>
    bool operator==(const big_array_allocator<U>&) const noexcept { return true; }
};
