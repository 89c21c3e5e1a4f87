// Memory for large arrays (platform/memory.h).
#include "platform/memory.h"

#include <cstdlib>

#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* platform::allocate_large(std::size_t bytes, std::size_t huge_from)
{
    void* memory = nullptr;
    if (bytes >= huge_from) {
        // Rounded up because std::aligned_alloc wants a whole multiple of the alignment: 5 MiB
        // becomes 6 MiB. A sum that wraps comes out below bytes, so memory stays null and
        // std::bad_alloc follows.
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        if (rounded >= bytes)
            memory = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
        if (memory != nullptr)
            ::madvise(memory, rounded, MADV_HUGEPAGE);  // a hint: refused, small pages serve
#endif
    } else {
        // One byte stands in for none, as malloc(0) may return null, which counts as failure
        // below.
        memory = std::malloc(bytes > 0 ? bytes : 1);
    }
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void platform::free_large(void* memory) noexcept { std::free(memory); }
