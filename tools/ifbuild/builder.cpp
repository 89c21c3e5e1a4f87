/*
 * Turns a line-by-line description into the bytes of an interface file, held in memory. The
 * description is split into lines, its REPEAT blocks are unrolled, and the resulting lines are
 * then read once, in order, and handed to the FileBuilder. A record waits until a line that is not
 * one of its text lines, or the end, shows that it is complete. The builder keeps finished lines,
 * each with the line end in force when it was added, and joins them when text() or write() is
 * called. After a failure it still holds the entries added before the bad line.
 */
#include "tools/ifbuild/builder.h"

#include "foundation/numbers/fortran.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// A text that ends with a line end yields one more, empty line: "a\n" gives "a" and "".
std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> words_of(std::string_view line)
{
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// "@" and "@+k" replaced by the turn.
std::string substitute(const std::string& line, long turn)
{
    std::string out;
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (line[k] != '@') {
            out += line[k];
            continue;
        }
        long value = turn;
        if (k + 1 < line.size() && line[k + 1] == '+') {
            std::size_t end = k + 2;
            while (end < line.size() && line[end] >= '0' && line[end] <= '9')
                ++end;
            long add = 0;
            std::from_chars(line.data() + k + 2, line.data() + end, add);
            value += add;
            // Stop on the last character used, since the loop's own step moves past it: for turn
            // 3, "@+10" becomes "13" and reading goes on after the 0.
            k = end - 1;
        }
        out += std::to_string(value);
    }
    return out;
}

// Blocks do not nest: the first line whose only word is END closes the block. A count of 0 or less
// drops the lines between.
bool expand(const std::vector<std::string>& in, std::vector<std::string>& out, std::string& error)
{
    for (std::size_t k = 0; k < in.size(); ++k) {
        const std::vector<std::string> words = words_of(in[k]);
        if (words.empty() || words[0] != "REPEAT") {
            out.push_back(in[k]);
            continue;
        }
        long times = 0;
        if (words.size() != 2 ||
            std::from_chars(words[1].data(), words[1].data() + words[1].size(), times).ec != std::errc{}) {
            error = "REPEAT needs a count: " + in[k];
            return false;
        }
        std::size_t end = k + 1;
        while (end < in.size() && words_of(in[end]) != std::vector<std::string>{"END"})
            ++end;
        if (end == in.size()) {
            error = "REPEAT without END";
            return false;
        }
        for (long turn = 1; turn <= times; ++turn) {
            for (std::size_t j = k + 1; j < end; ++j)
                out.push_back(substitute(in[j], turn));
        }
        k = end;
    }
    return true;
}

}  // namespace

std::string ifbuild::FileBuilder::field(double value) { return fortran::E(16, 8, value, 1); }

ifbuild::FileBuilder& ifbuild::FileBuilder::record(std::string_view identifier, const std::vector<double>& values,
                                                   const std::vector<std::string>& text)
{
    std::string id(identifier.substr(0, 8));
    id.resize(8, ' ');
    // Values are rounded up to whole lines of four, at least one line: 5 values make (5 + 3) / 4 *
    // 4 = 8 fields on two lines, and no values make one line of zeros.
    const std::size_t padded = std::max<std::size_t>(4, (values.size() + 3) / 4 * 4);
    for (std::size_t first = 0; first < padded; first += 4) {
        std::string line = first == 0 ? id : std::string(8, ' ');
        for (std::size_t k = first; k < first + 4; ++k)
            line += field(k < values.size() ? values[k] : 0.0);
        lines_.push_back({line, crlf_});
    }
    // The comparison relies on the identifier being padded to 8 columns above.
    const bool full = id == "TEXT    " || id == "DATE    ";
    for (const std::string& t : text) {
        std::string line = full ? t : std::string(8, ' ') + t.substr(0, 64);
        // Pads to 72 columns, and also cuts a longer TEXT or DATE line to that width; other text
        // lines hold at most 8 + 64 characters already.
        line.resize(72, ' ');
        lines_.push_back({line, crlf_});
    }
    return *this;
}

ifbuild::FileBuilder& ifbuild::FileBuilder::raw(std::string_view line)
{
    lines_.push_back({std::string(line), crlf_});
    return *this;
}

ifbuild::FileBuilder& ifbuild::FileBuilder::crlf(bool on)
{
    crlf_ = on;
    return *this;
}

ifbuild::FileBuilder& ifbuild::FileBuilder::no_last_line_end(bool on)
{
    no_last_line_end_ = on;
    return *this;
}

std::string ifbuild::FileBuilder::text() const
{
    std::string out;
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        out += lines_[k].text;
        // Lines keep their own ends, but this flag is the whole file's: it drops the end of
        // whichever line is last, however early it was set.
        if (k + 1 == lines_.size() && no_last_line_end_)
            break;
        out += lines_[k].crlf ? "\r\n" : "\n";
    }
    return out;
}

bool ifbuild::FileBuilder::write(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = text();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Close before testing the stream, so that a failure to flush the last bytes counts too.
    out.close();
    return static_cast<bool>(out);
}

bool ifbuild::build_from_description(std::string_view description, FileBuilder& builder, std::string& error)
{
    std::vector<std::string> lines;
    if (!expand(split_lines(description), lines, error))
        return false;
    // A record is held until its text lines are known.
    bool pending = false;
    std::string identifier;
    std::vector<double> values;
    std::vector<std::string> text;
    // Hands over the held record, if there is one, and empties the lists so that the next record
    // does not inherit its values or text.
    const auto flush = [&]() {
        if (pending)
            builder.record(identifier, values, text);
        pending = false;
        values.clear();
        text.clear();
    };
    for (const std::string& line : lines) {
        if (line.starts_with(">")) {
            if (!pending) {
                error = "a text line without a record: " + line;
                return false;
            }
            // Drops the ">" and the one character after it; a bare ">" gives a blank text line.
            text.push_back(line.size() > 2 ? line.substr(2) : std::string());
            continue;
        }
        // Must come before the entry is acted on: a CRLF entry would otherwise change the line
        // ends of the record above it. Blank lines and comments end a record as well, so a text
        // line after them is refused.
        flush();
        const std::vector<std::string> words = words_of(line);
        if (words.empty() || words[0].starts_with("#"))
            continue;
        if (words[0] == "RAW") {
            builder.raw(line.size() > 4 ? std::string_view(line).substr(line.find("RAW") + 4) : std::string_view());
            continue;
        }
        if (words[0] == "CRLF") {
            builder.crlf(true);
            continue;
        }
        if (words[0] == "NOEOL") {
            builder.no_last_line_end(true);
            continue;
        }
        if (words[0].size() > 8) {
            error = "an identifier longer than 8 characters: " + words[0];
            return false;
        }
        identifier = words[0] == "-" ? std::string(8, ' ') : words[0];
        for (std::size_t k = 1; k < words.size(); ++k) {
            double value = 0.0;
            if (fortran::read_real(words[k], value) != 0) {
                error = "not a number: " + words[k];
                return false;
            }
            values.push_back(value);
        }
        pending = true;
    }
    // The last record has no following entry to push it out.
    flush();
    return true;
}
