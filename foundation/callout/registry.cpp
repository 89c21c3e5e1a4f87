#include "foundation/callout/rosnak.h"

#include "foundation/text/wimpel.h"

#include <vector>

namespace {

struct Entry {
    std::string name;
    rosnak::Routine routine;
};

struct State {
    std::vector<Entry> entries;  // in order of first registration; a name occurs once
    int status = 0;              // result of the last call by name
    int next_version = 0;        // n of the next "VERSION_" name
};

State the_state;  // the only instance; reset_for_tests() rebuilds it
State& state() { return the_state; }

// Names compare exactly, or else ignoring letter case over their first 95 characters.
bool names_match(std::string_view a, std::string_view b)
{
    constexpr std::size_t kCompared = 95;
    return a == b || wimpel::StrEqualNoCase(a.substr(0, kCompared), b.substr(0, kCompared)) == 1;
}

using wimpel::trimmed;

Entry* find(std::string_view name)
{
    for (Entry& entry : state().entries)
        if (names_match(entry.name, name))
            return &entry;
    return nullptr;
}

// Calls the routine of that name when it has call form F. The routine is
// copied first: it may register routines itself while it runs.
template <typename F, typename... Args>
void call(std::string_view name, Args&... args)
{
    const Entry* entry = find(trimmed(name));
    const F* routine = entry ? std::get_if<F>(&entry->routine) : nullptr;
    if (routine == nullptr || !*routine) {
        state().status = rosnak::kUnknownName;
        return;
    }
    const F copy = *routine;
    copy(args...);
    state().status = rosnak::kCalled;
}

}  // namespace

void rosnak::REGRTN(const Routine& routine, std::string_view name, int& status)
{
    const std::string_view key = trimmed(name);
    if (key.empty()) {
        status = 1;
        return;
    }
    if (Entry* entry = find(key))
        entry->routine = routine;
    else
        state().entries.push_back({std::string(key), routine});
    status = 0;
}

void rosnak::REGVRS(const VersionRoutine& routine)
{
    int status = 0;
    REGRTN(routine, "VERSION_" + std::to_string(state().next_version), status);
    if (status == 0)
        ++state().next_version;
}

void rosnak::CALNM0(std::string_view name) { call<Routine0>(name); }

void rosnak::CALNM1(std::string_view name, std::string& text) { call<Routine1>(name, text); }

void rosnak::CALNM2(std::string_view name, std::string& text, int& argument) { call<Routine2>(name, text, argument); }

void rosnak::CALNM3(std::string_view name, std::string& text, int& first, int& second)
{
    call<Routine3>(name, text, first, second);
}

void rosnak::CALNM6(std::string_view name, std::string& text1, std::string& text2, std::string& text3,
                    std::string& text4, std::string& text5, std::string& text6)
{
    call<Routine6>(name, text1, text2, text3, text4, text5, text6);
    if (state().status != kCalled)
        for (std::string* text : {&text1, &text2, &text3, &text4, &text5, &text6})
            text->assign(text->size(), ' ');
}

void rosnak::CALSTA(int option, int& status)
{
    if (option == 1)
        status = state().status;
    else if (option == 2)
        state().status = status;
}

void rosnak::reset_for_tests() { state() = State{}; }
