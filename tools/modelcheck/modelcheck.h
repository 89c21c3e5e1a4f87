#pragma once
// A model-file checker: reads a model file as it lies on disk and lists
// every broken invariant of its layout. It shares the format constants with
// the store but none of its code, so it judges the store's output from the
// outside. In a file of the data model it also follows the pointers the
// program follows between instances (lists, links, load chains, trees) and
// reports each that would stop the program: one that names no live
// instance of its data-type.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace modelcheck {

// A model file's bytes.
class Image {
public:
    explicit Image(std::vector<std::byte> bytes) : bytes_(std::move(bytes)) {}
    int records() const;                         // whole records in the file
    std::int32_t word(int record, int w) const;  // word w (from 1) of a record
    std::size_t size() const { return bytes_.size(); }

private:
    std::vector<std::byte> bytes_;
};

// Reads a whole file; false with a reason when it cannot.
bool load(const std::string& path, std::vector<std::byte>& bytes, std::string& error);

// A journal beside a model file (a run that did not finish) applied to the
// file's bytes as the program rolls it back on opening. Damaged: the
// program refuses such a file; the bytes are left as they were.
enum class JournalState { RolledBack, Damaged };
JournalState roll_back(const std::vector<std::byte>& journal, std::vector<std::byte>& bytes, std::string& note);

// The problems found, each a line of text; none for a sound file.
std::vector<std::string> check(const Image& image);

// A readable listing of the directories and their type tables.
std::string dump(const Image& image);

// The data model's header: layout number, version, program and the slots
// that hold a value.
std::string dump_header(const Image& image);

}  // namespace modelcheck
