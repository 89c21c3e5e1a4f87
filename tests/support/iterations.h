#pragma once
// The number of rounds of a randomised test: QUBRIX_TEST_ITERATIONS when set
// (CTest sets it, smaller in the sanitizer tree), else the test's own count.

#include <algorithm>
#include <cstdlib>

namespace support {

inline int iterations(int fallback)
{
    const char* text = std::getenv("QUBRIX_TEST_ITERATIONS");
    return text != nullptr ? std::max(1, std::atoi(text)) : fallback;
}

// The seed of a randomised test: QUBRIX_FIRST_SEED when set, so that a sweep
// run by hand tries other workloads, else the test's own.
inline unsigned first_seed(unsigned fallback)
{
    const char* text = std::getenv("QUBRIX_FIRST_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

}  // namespace support
