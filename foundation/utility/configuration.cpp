/*
 * Reads the configuration file once and answers lookups from its lines, and keeps a small key and
 * value store beside it. IDGET finds the lines belonging to an identifier and has LINWRD pick
 * their words one at a time; LETCAS asks it for a single setting. Both the cached lines and the
 * keys live in the shared state, so they last across calls.
 */
#include "foundation/utility/jurvak.h"

#include "foundation/text/wimpel.h"
#include "foundation/utility/state.h"
#include "platform/system.h"

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

namespace {

using ConfigurationState = jurvak::detail::Configuration;
ConfigurationState& configuration_state() { return jurvak::detail::state().configuration; }

constexpr std::size_t kLineWidth = 70;
constexpr std::size_t kMaxLines = 2000;
constexpr std::size_t kIdentifierWidth = 50;
constexpr std::size_t kKeyWidth = 90;
constexpr std::size_t kMaxKeys = 100;

std::string_view without_trailing_blanks(std::string_view text)
{
    return text.substr(0, static_cast<std::size_t>(wimpel::TXTLEN(text)));
}

// A fixed-width field: cut to its width, trailing blanks not kept.
std::string field(std::string_view text, std::size_t width)
{
    return std::string(without_trailing_blanks(text.substr(0, width)));
}

std::optional<std::string> configuration_path()
{
    if (std::optional<std::string> named = platform::environment("TARNO_CONFIG"); named && !named->empty())
        return named;
    if (std::optional<std::string> home = jurvak::GetHomeDir())
        return *home + "/tarno.cfg";
    return std::nullopt;
}

const std::vector<std::string>& identifier_lines()
{
    ConfigurationState& state = configuration_state();
    if (state.loaded)
        return state.lines;
    // Set before the file is opened, so a missing path or file is not tried again and later calls
    // get the empty list.
    state.loaded = true;
    const std::optional<std::string> path = configuration_path();
    if (!path)
        return state.lines;
    std::ifstream in(*path, std::ios::binary);
    std::string line;
    while (state.lines.size() < kMaxLines && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // LINWRD splits at blanks only, so tabs must become blanks first.
        std::replace(line.begin(), line.end(), '\t', ' ');
        state.lines.push_back(field(line, kLineWidth));
    }
    return state.lines;
}

// An empty line counts as a continuation: it adds no words but does not end the identifier's
// block.
bool begins_with_blank(std::string_view line) { return line.empty() || line.front() == ' '; }

}  // namespace

// Counts words from 0, where word 0 begins in the first column. A line starting with a blank has
// an empty word 0, so values begin at n = 1 on continuation lines as on identifier lines: "KEY A
// B" gives A, and so does "   A B".
void jurvak::LINWRD(std::string_view operation, std::string_view line, int n, std::string& value)
{
    if (without_trailing_blanks(operation) != "GET")
        return;
    std::string padded(line.substr(0, kLineWidth));
    padded.resize(kLineWidth, ' ');
    std::size_t column = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t blank = padded.find(' ', column);
        // No blank is left when a word runs to column 70; value then keeps what the caller had,
        // which is why IDGET passes a fresh empty string.
        if (blank == std::string::npos)
            return;
        const std::size_t next = padded.find_first_not_of(' ', blank);
        if (next == std::string::npos) {
            value.clear();
            return;
        }
        column = next;
    }
    const std::size_t end = padded.find(' ', column);
    value = padded.substr(column, end == std::string::npos ? std::string::npos : end - column);
}

// On return found is the number of words stored, while unfilled entries hold a comma, so a caller
// must go by found and not look for empty strings.
void jurvak::IDGET(std::string_view operation, std::string_view identifier, std::span<std::string> values, int maximum,
                   int& found)
{
    if (without_trailing_blanks(operation) != "GET")
        return;
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(maximum, 0)), values.size());
    for (std::size_t i = 0; i < count; ++i)
        values[i].clear();
    found = 0;

    const std::string_view key = without_trailing_blanks(identifier.substr(0, kIdentifierWidth));
    const std::vector<std::string>& lines = identifier_lines();
    // A line matches when it begins with the identifier followed by a blank;
    // an empty identifier would match the continuation lines, so it finds nothing.
    const auto match = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return !key.empty() && line.starts_with(key) && (line.size() == key.size() || line[key.size()] == ' ');
    });
    for (auto line = match; line != lines.end(); ++line) {
        if (line != match && !begins_with_blank(*line))
            break;
        // Each line appends after the words already stored: with "KEY A B" and then "    C", found
        // is 2 after the first line and C goes to index 2.
        for (std::size_t j = 1; static_cast<std::size_t>(found) + j <= count; ++j) {
            std::string word;
            LINWRD("GET", *line, static_cast<int>(j), word);
            if (word.empty())
                break;
            values[static_cast<std::size_t>(found) + j - 1] = std::move(word);
        }
        for (std::size_t i = count; i > 0; --i)
            if (!values[i - 1].empty()) {
                found = static_cast<int>(i);
                break;
            }
    }
    for (std::size_t i = 0; i < count; ++i)
        if (values[i].empty())
            values[i].push_back(',');
}

void jurvak::KEYSTO(std::string_view operation, std::string_view key, std::string& value)
{
    const std::string_view op = without_trailing_blanks(operation);
    if (op != "PUT" && op != "GET")
        return;
    const std::string name = field(key, kKeyWidth);
    auto& keys = configuration_state().keys;
    auto entry = std::find_if(keys.begin(), keys.end(), [&](const auto& pair) { return pair.first == name; });
    if (op == "GET") {
        value = entry == keys.end() ? std::string() : entry->second;
        return;
    }
    if (entry == keys.end()) {
        // With 100 keys stored a new one is dropped without notice; existing keys can still be
        // changed.
        if (keys.size() >= kMaxKeys)
            return;
        keys.emplace_back(name, std::string());
        entry = std::prev(keys.end());
    }
    entry->second = field(value, kKeyWidth);
}

// Only the exact first word UPPER gives 1; without the setting value is a comma and the result 0.
int jurvak::LETCAS()
{
    std::string value;
    int found = 0;
    IDGET("GET", "LETTER-CASE", std::span<std::string>(&value, 1), 1, found);
    return value.substr(0, 15) == "UPPER" ? 1 : 0;
}
