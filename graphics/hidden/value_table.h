#pragma once
// A table of the distinct values of a small struct in use, for the
// hidden-line module's collections: millions of entries that share a
// handful of values keep only the values' numbers.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace hlhs {

// The distinct values of a small struct of 32-bit fields in use, each
// entered once and numbered by its place; number 0 is the value
// default-constructed. Values are told apart by their bits, so no two that
// draw differently (0 and -0) share a number. A picture uses a handful,
// in runs: the value entered last is tried first, then a walk over them,
// and where more are in use, a hash table.
template <typename T>
class ValueTable {
public:
    ValueTable() : keys_{std::bit_cast<Key>(T{})}, values_{T{}} {}
    std::uint32_t enter(const T& value)
    {
        const Key key = std::bit_cast<Key>(value);
        if (same(key, keys_[last_]))
            return last_;
        last_ = find_or_add(key, value);
        return last_;
    }
    const T& operator[](std::uint32_t number) const { return values_[number]; }
    std::size_t size() const { return values_.size(); }

private:
    static_assert(sizeof(T) % sizeof(std::uint32_t) == 0 && std::is_trivially_copyable_v<T>);
    using Key = std::array<std::uint32_t, sizeof(T) / sizeof(std::uint32_t)>;
    std::uint32_t find_or_add(const Key& key, const T& value)
    {
        const std::size_t n = keys_.size();
        if (n <= kWalked) {
            for (std::size_t i = 0; i < n; ++i)
                if (same(keys_[i], key))
                    return static_cast<std::uint32_t>(i);
            if (n == kWalked)
                for (std::size_t i = 0; i < n; ++i)
                    numbers_.emplace(keys_[i], static_cast<std::uint32_t>(i));
        } else if (const auto at = numbers_.find(key); at != numbers_.end()) {
            return at->second;
        }
        const auto number = static_cast<std::uint32_t>(n);
        if (n >= kWalked)
            numbers_.emplace(key, number);
        keys_.push_back(key);
        values_.push_back(value);
        return number;
    }
    struct Hash {
        std::size_t operator()(const Key& key) const noexcept
        {
            std::uint64_t h = 0x9e3779b97f4a7c15u;
            for (const std::uint32_t word : key)
                h = (h ^ word) * 0x100000001b3u;
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    static bool same(const Key& l, const Key& r)
    {
        bool same = true;
        for (std::size_t i = 0; i < l.size(); ++i)
            same &= l[i] == r[i];
        return same;
    }
    static constexpr std::size_t kWalked = 8;  // values found by a walk
    std::vector<Key> keys_;
    std::vector<T> values_;
    std::unordered_map<Key, std::uint32_t, Hash> numbers_;  // filled once the walk grows long
    std::uint32_t last_ = 0;  // the number entered last, tried first: styles come in runs
};

}  // namespace hlhs
