#pragma once
// Memory for large arrays that a routine fills once and reads in turn: the
// waiting work of a long batch, the scratch arrays of a sort. Taken in one
// block of whole huge pages when it is large, so that the system can back it
// with few of them as it is first touched instead of one small page at a
// time; each small page's first touch is a fault, and on some machines a
// costly one. Smaller blocks come from the ordinary heap.

#include <cstddef>
#include <new>
#include <optional>
#include <string_view>
#include <vector>
#include <type_traits>
#include <utility>

namespace platform {

// Below a few huge pages the small pages' faults cost little, and a huge
// page the system has to assemble first can cost more than they do.
inline constexpr std::size_t kHugeArraysFrom = std::size_t{4} << 20;

// At least `bytes` of memory, aligned for any type, on whole huge pages
// from `huge_from` bytes up; std::bad_alloc when there is none. free_large
// gives it back.
void* allocate_large(std::size_t bytes, std::size_t huge_from = kHugeArraysFrom);
void free_large(void* memory) noexcept;

// The allocator of a std::vector of such an array. resize() leaves new
// elements of a trivially constructible type uninitialised, as the caller
// fills them next: value-initialising them would write every page twice.
// Arrays of `HugeFrom` bytes and more go on huge pages.
template <class T, std::size_t HugeFrom = kHugeArraysFrom>
struct LargeAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = LargeAllocator<U, HugeFrom>;
    };
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U, HugeFrom>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(allocate_large(n * sizeof(T), HugeFrom));
    }
    void deallocate(T* memory, std::size_t) noexcept { free_large(memory); }
    template <class U, class... Args>
    void construct(U* at, Args&&... args)
    {
        if constexpr (sizeof...(Args) == 0 && std::is_trivially_default_constructible_v<U>)
            ::new (static_cast<void*>(at)) U;
        else
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const LargeAllocator<U, HugeFrom>&) const noexcept
    {
        return true;
    }
};

// --- Room under the process's limits ------------------------------------------
// What the process may still take before one of the limits it runs under
// stops it: the lowest of the room under its address-space limit
// (RLIMIT_AS, against the address space it holds), under its data limit
// (RLIMIT_DATA, against its data), and under the memory limit (memory.max)
// of its control group and each group above it, less what that group uses
// (memory.current). None when no such limit is set.
std::optional<std::size_t> memory_room();

struct MemoryFigures {
    std::optional<std::size_t> address_space_limit;
    std::size_t address_space = 0;
    std::optional<std::size_t> data_limit;
    std::size_t data = 0;
    struct Group {
        std::optional<std::size_t> limit;  // none for "max"
        std::size_t used = 0;
    };
    std::vector<Group> groups;  // the own group first, then those above it
};
std::optional<std::size_t> memory_room_of(const MemoryFigures& figures);
// A control group's memory.max text: none for "max" or what is no number.
std::optional<std::size_t> group_limit_of(std::string_view text);

}  // namespace platform
