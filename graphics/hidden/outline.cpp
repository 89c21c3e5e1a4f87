// The outline container.

#include "graphics/hidden/hlhs.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <stdexcept>

namespace {

hlhs::Vertex* allocate(std::size_t n) { return std::allocator<hlhs::Vertex>().allocate(n); }

void deallocate(hlhs::Vertex* data, std::size_t n) { std::allocator<hlhs::Vertex>().deallocate(data, n); }

}  // namespace

void hlhs::Outline::out_of_range() { throw std::out_of_range("hlhs::Outline::at"); }

// The capacity is the power of two at or above n, and its exponent is stored one higher so that 0
// can stand for no storage: n = 5 gives capacity 8 and exponent 4, n = 0 gives 1 and 1.
void hlhs::Outline::allocate_storage(std::size_t n, Vertex*& data, std::uint32_t& exponent)
{
    if (n > kMaxSize)
        throw std::length_error("hlhs::Outline");
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(n, 1));
    data = allocate(capacity);
    exponent = static_cast<std::uint32_t>(std::countr_zero(capacity)) + 1;
}

void hlhs::Outline::reallocate(std::size_t n)
{
    // A request below the count is raised to it, so no vertex is lost.
    n = std::max<std::size_t>(n, count());
    Vertex* data = nullptr;
    std::uint32_t exponent = 0;
    allocate_storage(n, data, exponent);
    std::uninitialized_copy(begin(), end(), data);
    // Only after the copy, which reads the old block; the count survives for the new word below.
    release_storage_keeping_size();
    data_ = data;
    word_ = count() | exponent << kCountBits;
}

void hlhs::Outline::grow_and_push_back(const Vertex& vertex)
{
    const Vertex kept = vertex;  // it may lie in the storage about to be replaced
    // Widened before doubling, so the product cannot wrap in 32 bits.
    reallocate(std::max<std::size_t>(4, 2 * std::size_t{count()}));
    data_[count()] = kept;
    // The count fills the low bits, so adding one to the word leaves the exponent alone.
    ++word_;
}

void hlhs::Outline::resize(std::size_t n)
{
    if (n > count()) {
        if (n > capacity())
            reallocate(std::max<std::size_t>(n, 2 * std::size_t{count()}));
        std::uninitialized_fill(data_ + count(), data_ + n, Vertex{});
    }
    set_count(n);
}

// The count is left at 0 for the caller to set. The copy precedes the release, so the source may
// lie in this outline's own storage.
void hlhs::Outline::replace_storage(const Vertex* first, std::size_t n)
{
    Vertex* data = nullptr;
    std::uint32_t exponent = 0;
    allocate_storage(std::max<std::size_t>(n, 4), data, exponent);
    std::uninitialized_copy(first, first + n, data);
    release();
    data_ = data;
    word_ = exponent << kCountBits;
}

// Needs an existing vertex, not the end: on an empty outline the decrement would borrow from the
// exponent.
hlhs::Vertex* hlhs::Outline::erase(const Vertex* at)
{
    Vertex* const to = data_ + (at - data_);
    std::copy(to + 1, end(), to);
    --word_;
    return to;
}

bool hlhs::operator==(const Outline& l, const Outline& r)
{
    // Coordinates compare exactly, with no tolerance, so a NaN makes outlines unequal.
    return std::equal(l.begin(), l.end(), r.begin(), r.end(), [](const Vertex& a, const Vertex& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.code == b.code && a.slope == b.slope &&
               a.intercept == b.intercept;
    });
}

void hlhs::Outline::release_storage_keeping_size() noexcept
{
    if (const std::size_t held = capacity(); held > 0)
        deallocate(data_, held);
    // Clearing the exponent marks the block as gone, so a second call frees nothing.
    word_ &= kCountMask;
}
