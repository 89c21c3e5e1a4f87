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

}  // namespace support
