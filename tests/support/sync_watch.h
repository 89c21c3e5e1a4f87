#pragma once
// What a file held at each sync the unit layer was about to make, so a test
// can tell whether the file's last bytes were made durable.

#include "platform/units.h"
#include "tests/support/files.h"

#include <string>
#include <utility>
#include <vector>

namespace support {

class SyncWatch {
public:
    explicit SyncWatch(std::string path) : path_(std::move(path))
    {
        platform::observe_system_calls(&SyncWatch::look, this);
    }
    ~SyncWatch() { platform::observe_system_calls(nullptr, nullptr); }
    SyncWatch(const SyncWatch&) = delete;
    SyncWatch& operator=(const SyncWatch&) = delete;

    // The file's bytes at every sync, of whatever file, in order.
    const std::vector<std::string>& seen() const { return seen_; }

private:
    static void look(platform::SystemCall call, void* context)
    {
        auto* watch = static_cast<SyncWatch*>(context);
        if (call == platform::SystemCall::Sync)
            watch->seen_.push_back(read_file(watch->path_));
    }

    std::string path_;
    std::vector<std::string> seen_;
};

}  // namespace support
