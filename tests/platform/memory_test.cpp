#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

template <class T>
using LargeVector = std::vector<T, platform::LargeAllocator<T>>;

// Blocks on either side of the size where huge pages are asked for hold
// every byte they were asked for.
TEST(LargeMemoryTest, EveryByteOfSmallAndLargeBlocksIsUsable)
{
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{24}, (std::size_t{4} << 20) - 1, std::size_t{4} << 20,
                                    (std::size_t{9} << 20) + 5}) {
        SCOPED_TRACE(bytes);
        auto* memory = static_cast<unsigned char*>(platform::allocate_large(bytes));
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignof(std::max_align_t), 0u);
        for (std::size_t k = 0; k < bytes; k += 4096)
            memory[k] = static_cast<unsigned char>(k);
        if (bytes > 0)
            memory[bytes - 1] = 0xA5;
        platform::free_large(memory);
    }
}

// Only elements made without a value are left to the caller: a value given
// is stored, other types are constructed, and growing past the threshold
// keeps what the array held.
TEST(LargeMemoryTest, VectorsKeepGivenValuesConstructedElementsAndContentsAcrossGrowth)
{
    LargeVector<int> numbers;
    numbers.resize(3, 7);
    numbers.push_back(8);
    EXPECT_EQ(numbers, (LargeVector<int>{7, 7, 7, 8}));

    LargeVector<std::string> texts(2);
    EXPECT_EQ(texts[0], "");
    texts.emplace_back(3, 'x');
    EXPECT_EQ(texts[2], "xxx");

    LargeVector<std::uint64_t> grown;
    for (std::uint64_t k = 0; k < (std::uint64_t{1} << 20); ++k)
        grown.push_back(k * 3);
    ASSERT_EQ(grown.size(), std::size_t{1} << 20);
    for (std::size_t k = 0; k < grown.size(); k += 4099)
        ASSERT_EQ(grown[k], k * 3);
    EXPECT_EQ(grown.back(), ((std::uint64_t{1} << 20) - 1) * 3);
}

}  // namespace
