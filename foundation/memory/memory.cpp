/*
 * Keeps the byte count behind every hosper block and offers the named allocate and free routines
 * over Block. A Block reserves its bytes here before it asks the heap, and returns them on reset
 * or when the heap refuses, so the count follows the live blocks.
 */
#include "foundation/memory/hosper.h"
#include "foundation/text/wimpel.h"

#include <limits>

namespace {

struct State {
    std::size_t cap = std::numeric_limits<std::size_t>::max();
    std::size_t in_use = 0;  // bytes held in live blocks
};

State the_state;  // the only instance

State& state() { return the_state; }

template <typename T>
int allocate(int n, hosper::Block<T>& block)
{
    return block.allocate(n) ? 1 : 0;
}

}  // namespace

bool hosper::detail::reserve_bytes(std::size_t count, std::size_t element_size)
{
    State& s = state();
    // Sizes come from callers' counts: refuse what would overflow rather
    // than wrap round to a small block.
    if (count > std::numeric_limits<std::size_t>::max() / element_size)
        return false;
    const std::size_t bytes = count * element_size;
    // The first test keeps cap - bytes from wrapping below zero; comparing with that difference
    // avoids a sum that could overflow. With cap 100 and 80 in use, 20 bytes pass and 21 do not.
    if (bytes > s.cap || s.in_use > s.cap - bytes)
        return false;
    s.in_use += bytes;
    return true;
}

void hosper::detail::release_bytes(std::size_t bytes)
{
    State& s = state();
    // Stops at 0 instead of wrapping to a huge count.
    s.in_use = bytes > s.in_use ? 0 : s.in_use - bytes;
}

int hosper::ALOINT(int n, IntBlock& block) { return allocate(n, block); }
int hosper::ALOLOG(int n, LogBlock& block) { return allocate(n, block); }
int hosper::ALOREA(int n, ReaBlock& block) { return allocate(n, block); }
int hosper::ALOCHR(int n, ChrBlock& block) { return allocate(n, block); }

void hosper::FREINT(IntBlock& block) { block.reset(); }
void hosper::FRELOG(LogBlock& block) { block.reset(); }
void hosper::FREREA(ReaBlock& block) { block.reset(); }
void hosper::FRECHR(ChrBlock& block) { block.reset(); }

void hosper::MEMVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                    std::string& remark, std::string& date)
{
    wimpel::give_version({"HOSPER", "", "2.1-03", "", "", "10-FEB-2004"}, name, description, version, information,
                         remark, date);
}

void hosper::set_allocation_cap_for_tests(std::size_t cap) { state().cap = cap; }

std::size_t hosper::bytes_in_use() { return state().in_use; }

// in_use stays, since live blocks will still give their bytes back.
void hosper::reset_for_tests() { state().cap = std::numeric_limits<std::size_t>::max(); }
