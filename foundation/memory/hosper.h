#pragma once
// Memory allocation (module HOSPER): blocks of 32-bit integers, flags, 32-bit
// reals and characters obtained at run time.
//
// A block is typed storage owned by the caller's Block object; the caller
// addresses its elements by index (0 .. size-1) and tests for failure, which
// is never an exception: an allocation that cannot be had leaves the block
// empty and returns 0. Blocks free themselves when they leave scope; the FRE*
// routines free them early.
//
// Tests can cap the bytes held in all live blocks together
// (set_allocation_cap_for_tests), so that the callers' failure paths (a
// buffer pool that retries with fewer buffers, a work area that is refused)
// run without exhausting the machine.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

namespace hosper {

namespace detail {
bool reserve_bytes(std::size_t count, std::size_t element_size);  // false when refused
void release_bytes(std::size_t bytes);
}  // namespace detail

// A run of n elements of T, owned by this object; empty means "no block".
template <typename T>
class Block {
public:
    Block() = default;
    Block(Block&& other) noexcept { swap(other); }
    Block& operator=(Block&& other) noexcept
    {
        Block(std::move(other)).swap(*this);
        return *this;
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { reset(); }

    explicit operator bool() const { return data_ != nullptr; }
    std::size_t size() const { return size_; }
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::span<T> elements() { return {data_.get(), size_}; }
    std::span<const T> elements() const { return {data_.get(), size_}; }

    // Allocates n elements, freeing what the block held first. Returns false,
    // leaving the block empty, when n <= 0 or the memory cannot be had. The
    // contents of a new block are not defined by callers' rules; they are
    // zeroed here so that a run never depends on what the heap held. calloc
    // zeroes a large block by mapping fresh pages, which costs nothing until
    // a page is used: a work pool of hundreds of megabytes is had at once.
    bool allocate(std::int64_t n)
    {
        static_assert(std::is_trivial_v<T>, "a block holds plain words, zero when all its bytes are");
        reset();
        constexpr auto kMost = static_cast<std::int64_t>(PTRDIFF_MAX / sizeof(T));
        if (n <= 0 || n > kMost || !detail::reserve_bytes(static_cast<std::size_t>(n), sizeof(T)))
            return false;
        data_.reset(static_cast<T*>(std::calloc(static_cast<std::size_t>(n), sizeof(T))));
        if (!data_) {
            detail::release_bytes(static_cast<std::size_t>(n) * sizeof(T));
            return false;
        }
        size_ = static_cast<std::size_t>(n);
        return true;
    }

    void reset()
    {
        if (data_)
            detail::release_bytes(size_ * sizeof(T));
        data_.reset();
        size_ = 0;
    }

    void swap(Block& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T[], Free> data_;
    std::size_t size_ = 0;
};

using IntBlock = Block<std::int32_t>;  // 32-bit integers
using LogBlock = Block<std::int32_t>;  // flags, one 32-bit word each
using ReaBlock = Block<float>;         // 32-bit reals
using ChrBlock = Block<char>;          // characters

// --- Allocation: each returns 1 when the block was had, 0 when not ------
int ALOINT(int n, IntBlock& block);  // n 32-bit integers
int ALOLOG(int n, LogBlock& block);  // n flags
int ALOREA(int n, ReaBlock& block);  // n 32-bit reals
int ALOCHR(int n, ChrBlock& block);  // n characters

// --- Freeing: the block becomes empty; an empty block is left alone -----
void FREINT(IntBlock& block);
void FRELOG(LogBlock& block);
void FREREA(ReaBlock& block);
void FRECHR(ChrBlock& block);

// --- Version routine -------------------------------------------------------
void MEMVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);

// --- Tests -------------------------------------------------------------------
// Refuses any allocation that would bring the bytes held in live blocks above
// cap; SIZE_MAX (the default) sets no cap.
void set_allocation_cap_for_tests(std::size_t cap);
std::size_t bytes_in_use();  // bytes held in live blocks
void reset_for_tests();      // removes the cap; live blocks stay counted

}  // namespace hosper
