#pragma once
// The store's module state; included by store/*.cpp only.

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/dorvel.h"

namespace dorvel {

struct Buffer {
    int unit = -1;
    int record = -1;
    // kOwnerDirectory, kOwnerDetached, or the record number of the directory
    // whose lists name this data or key record.
    int owner = kOwnerDetached;
    int pins = 0;
    bool changed = false;
    bool in_use = false;      // taken by FREBUF; idle buffers are reused first
    bool referenced = false;  // the clock hand gives a referenced buffer one more round
    bool checked = false;     // holds a directory that passed its checks
};

struct State {
    bool started = false;
    bool first_call_seen = false;
    int last_status = 0;
    int default_buffers = kDefaultBuffers;
    int test_pool_size = 0;
    int test_allocation_limit = 0;

    std::vector<std::int32_t> pool;  // buffer b holds pool indices (b-1)*16384+1 .. b*16384
    std::vector<Buffer> buffers;     // buffers[b-1] describes buffer b
    std::unordered_map<std::uint64_t, int> buffer_of;  // (unit, record) -> buffer
    std::vector<int> idle;                             // idle buffers, taken from the back
    int clock_hand = 0;
    int current = -1;  // buffer of the current directory
};

State& state();

// Entry check of every routine but IFILST: the store must be started.
void require_started();

// Stops the run through the error exit: the message lines are already in
// the buffer.
[[noreturn]] void fatal(std::string_view routine, int code);

// Puts a status text and hands it back at severity 2.
void report(int code);
// The same, with the I/O status text after it.
void report_io(int code, int io_status);

inline Buffer& buffer_info(int buffer)
{
    return state().buffers[static_cast<std::size_t>(buffer - 1)];
}

inline int base_of(int buffer)
{
    return (buffer - 1) * kWordsPerRecord;
}

inline std::span<std::int32_t> words_of(int buffer)
{
    return std::span<std::int32_t>(state().pool).subspan(
        static_cast<std::size_t>(base_of(buffer)), kWordsPerRecord);
}

// Word w (from 1) of the record in a buffer.
inline std::int32_t& word(int buffer, int w)
{
    return state().pool[static_cast<std::size_t>(base_of(buffer) + w - 1)];
}

// Buffer identity, kept in step with the look-up table.
void assign(int buffer, int unit, int record);
// Back to idle: no record, no pins, not changed.
void release(int buffer);
// The resident buffer of a record, or 0.
int resident(int unit, int record);

// A directory's words pass the checks that make them safe to use.
bool directory_is_sound(std::span<const std::int32_t> words, int record);

}  // namespace dorvel
