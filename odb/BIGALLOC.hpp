// Large blocks in huge pages: an array or an arena block of 2 MiB or more is
// asked of the system in huge pages where it grants them, so that lookups
// spread over it do not each need a page-table walk, and filling it takes
// one page fault per 2 MiB.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <memory_resource>
#include <new>

namespace big_blocks {

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

inline std::size_t rounded(std::size_t bytes) { return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE; }

// A block of at least HUGE_PAGE bytes; freed with std::free.
inline void* allocate(std::size_t bytes)
{
    void* p = std::aligned_alloc(HUGE_PAGE, rounded(bytes));
    if (!p) throw std::bad_alloc();
    ::madvise(p, rounded(bytes), MADV_HUGEPAGE);  // a hint: without it the block works all the same
    return p;
}

}  // namespace big_blocks

template <class T>
struct big_array_allocator {
    using value_type = T;

    big_array_allocator() = default;
    template <class U>
    big_array_allocator(const big_array_allocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (n * sizeof(T) < big_blocks::HUGE_PAGE) return std::allocator<T>{}.allocate(n);
        return static_cast<T*>(big_blocks::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n)
    {
        if (n * sizeof(T) < big_blocks::HUGE_PAGE)
            std::allocator<T>{}.deallocate(p, n);
        else
            std::free(p);
    }
    template <class U>
    bool operator==(const big_array_allocator<U>&) const noexcept { return true; }
};

// The arena's source of blocks: large ones as above, small ones as usual.
class big_block_resource : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t align) override
    {
        if (bytes < big_blocks::HUGE_PAGE || align > big_blocks::HUGE_PAGE)
            return std::pmr::new_delete_resource()->allocate(bytes, align);
        return big_blocks::allocate(bytes);
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t align) override
    {
        if (bytes < big_blocks::HUGE_PAGE || align > big_blocks::HUGE_PAGE)
            std::pmr::new_delete_resource()->deallocate(p, bytes, align);
        else
            std::free(p);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};
