// The outline container: vertices owned, or viewed in the collection's store.

#include "graphics/hidden/hlhs.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

hlhs::Vertex* allocate(std::size_t n) { return std::allocator<hlhs::Vertex>().allocate(n); }

void deallocate(hlhs::Vertex* data, std::size_t n) { std::allocator<hlhs::Vertex>().deallocate(data, n); }

}  // namespace

hlhs::Outline hlhs::Outline::view(Vertex* first, std::size_t n)
{
    Outline outline;
    outline.data_ = first;
    outline.size_ = static_cast<std::uint32_t>(n);
    return outline;
}

void hlhs::Outline::out_of_range() { throw std::out_of_range("hlhs::Outline::at"); }

// A view's vertices move to storage of the outline's own before any is
// added, so what is added never overwrites the store.
void hlhs::Outline::reallocate(std::size_t n)
{
    n = std::max<std::size_t>(n, size_);
    Vertex* data = allocate(n);
    std::uninitialized_copy(begin(), end(), data);
    release_storage_keeping_size();
    data_ = data;
    capacity_ = static_cast<std::uint32_t>(n);
}

void hlhs::Outline::grow_and_push_back(const Vertex& vertex)
{
    const Vertex kept = vertex;  // it may lie in the storage about to be replaced
    reallocate(std::max<std::size_t>(4, 2 * std::size_t{size_}));
    data_[size_++] = kept;
}

void hlhs::Outline::resize(std::size_t n)
{
    if (n > size_) {
        if (n > capacity_)
            reallocate(std::max<std::size_t>(n, 2 * std::size_t{size_}));
        std::uninitialized_fill(data_ + size_, data_ + n, Vertex{});
    }
    size_ = static_cast<std::uint32_t>(n);
}

void hlhs::Outline::replace_storage(const Vertex* first, std::size_t n)
{
    const std::size_t capacity = std::max<std::size_t>(n, 4);
    Vertex* data = allocate(capacity);
    std::uninitialized_copy(first, first + n, data);
    release();
    data_ = data;
    capacity_ = static_cast<std::uint32_t>(capacity);
}

hlhs::Vertex* hlhs::Outline::erase(const Vertex* at)
{
    Vertex* const to = data_ + (at - data_);
    std::copy(to + 1, end(), to);
    --size_;
    return to;
}

bool hlhs::operator==(const Outline& l, const Outline& r)
{
    return std::equal(l.begin(), l.end(), r.begin(), r.end(), [](const Vertex& a, const Vertex& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.code == b.code && a.slope == b.slope &&
               a.intercept == b.intercept;
    });
}

void hlhs::Outline::release_storage_keeping_size() noexcept
{
    if (capacity_ > 0)
        deallocate(data_, capacity_);
    capacity_ = 0;
}
