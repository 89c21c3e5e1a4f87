// The outline container: vertices owned, or viewed in the collection's store.

#include "graphics/hidden/hlhs.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

hlhs::Vertex* allocate(std::size_t n) { return std::allocator<hlhs::Vertex>().allocate(n); }

void deallocate(hlhs::Vertex* data, std::size_t n) { std::allocator<hlhs::Vertex>().deallocate(data, n); }

}  // namespace

hlhs::Outline& hlhs::Outline::operator=(const Outline& other)
{
    if (this != &other)
        assign(other.begin(), other.end());
    return *this;
}

hlhs::Outline& hlhs::Outline::operator=(Outline&& other) noexcept
{
    if (this != &other) {
        release();
        take(other);
    }
    return *this;
}

hlhs::Outline& hlhs::Outline::operator=(const std::vector<Vertex>& vertices)
{
    assign(vertices.data(), vertices.data() + vertices.size());
    return *this;
}

hlhs::Outline& hlhs::Outline::operator=(std::initializer_list<Vertex> vertices)
{
    assign(vertices.begin(), vertices.end());
    return *this;
}

hlhs::Outline hlhs::Outline::view(Vertex* first, std::size_t n)
{
    Outline outline;
    outline.data_ = first;
    outline.size_ = static_cast<std::uint32_t>(n);
    return outline;
}

const hlhs::Vertex& hlhs::Outline::at(std::size_t i) const
{
    if (i >= size_)
        throw std::out_of_range("hlhs::Outline::at");
    return data_[i];
}

hlhs::Vertex& hlhs::Outline::at(std::size_t i)
{
    if (i >= size_)
        throw std::out_of_range("hlhs::Outline::at");
    return data_[i];
}

// Room for n vertices in storage of the outline's own; a view always moves
// its vertices there, so what is added never overwrites the store.
void hlhs::Outline::reserve(std::size_t n)
{
    if (!is_view() && n <= capacity_)
        return;
    n = std::max<std::size_t>(n, size_);
    Vertex* data = allocate(n);
    std::uninitialized_copy(begin(), end(), data);
    release_storage_keeping_size();
    data_ = data;
    capacity_ = static_cast<std::uint32_t>(n);
}

void hlhs::Outline::push_back(const Vertex& vertex)
{
    if (is_view() || size_ == capacity_) {
        const Vertex kept = vertex;  // it may lie in the storage about to be replaced
        reserve(std::max<std::size_t>(4, 2 * std::size_t{size_}));
        data_[size_++] = kept;
        return;
    }
    data_[size_++] = vertex;
}

void hlhs::Outline::resize(std::size_t n)
{
    if (n > size_) {
        if (is_view() || n > capacity_)
            reserve(std::max<std::size_t>(n, 2 * std::size_t{size_}));
        std::uninitialized_fill(data_ + size_, data_ + n, Vertex{});
    }
    size_ = static_cast<std::uint32_t>(n);
}

void hlhs::Outline::assign(const Vertex* first, const Vertex* last)
{
    const std::size_t n = static_cast<std::size_t>(last - first);
    if (is_view() || n > capacity_) {
        Vertex* data = allocate(std::max<std::size_t>(n, 4));
        std::uninitialized_copy(first, last, data);
        release();
        data_ = data;
        capacity_ = static_cast<std::uint32_t>(std::max<std::size_t>(n, 4));
    } else {
        std::copy(first, last, data_);
    }
    size_ = static_cast<std::uint32_t>(n);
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

void hlhs::Outline::take(Outline& other) noexcept
{
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.capacity_ = 0;
}

void hlhs::Outline::release() noexcept
{
    release_storage_keeping_size();
    data_ = nullptr;
    size_ = 0;
}

void hlhs::Outline::release_storage_keeping_size() noexcept
{
    if (capacity_ > 0)
        deallocate(data_, capacity_);
    capacity_ = 0;
}
