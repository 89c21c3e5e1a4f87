#pragma once
// The stop seam: while a guard lives, the process exit throws
// runtime::ExitRequested instead of ending the test program, so stop paths
// are tested without forking.

#include "foundation/runtime/runtime.h"

namespace support {

class ThrowingExit {
public:
    ThrowingExit()
    {
        runtime::reset_stop_for_tests();
        runtime::throw_on_exit_for_tests(true);
    }
    ~ThrowingExit() { runtime::reset_stop_for_tests(); }
    ThrowingExit(const ThrowingExit&) = delete;
    ThrowingExit& operator=(const ThrowingExit&) = delete;
};

}  // namespace support
