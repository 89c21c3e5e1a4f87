// qubrix-modelcheck: checks a model file and lists what is wrong with it.
//   qubrix-modelcheck [--dump] FILE
//   qubrix-modelcheck --help | -h | --version
// A journal "FILE.journal" beside the file means the last run did not
// finish: the file is then checked as the program opens it, with the
// journal rolled back in memory (the files are not changed).
// Exit code 0 for a sound file, 1 when problems are found (a damaged
// journal among them), 2 when the file cannot be read or is not a model
// file at all.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "store/dorvel.h"
#include "tools/modelcheck/modelcheck.h"

namespace {

constexpr std::string_view kVersion = "7.4-03";  // the program whose model files it checks

constexpr std::string_view kUsage =
    "usage: qubrix-modelcheck [--dump] FILE\n"
    "       qubrix-modelcheck --help | -h | --version\n"
    "\n"
    "Checks the QUBRIX model file FILE as it lies on disk (a journal FILE.journal\n"
    "beside it is rolled back in memory first) and lists what is wrong, one a line;\n"
    "the file is never changed.\n"
    "  --dump   list the directories, their type tables and the model's header first\n"
    "  --       ends the options: a FILE beginning with - follows\n"
    "\n"
    "Exit codes: 0 the file is sound (OK), 1 problems were found,\n"
    "2 the file cannot be read or is not a model file, or the words are wrong.\n";

}  // namespace

int main(int argc, char** argv)
{
    bool dump = false;
    // --help and --version answer whatever else stands before a "--".
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return std::cout.flush() ? 0 : 2;
        }
        if (arg == "--version") {
            std::cout << "qubrix-modelcheck " << kVersion << "\n";
            return std::cout.flush() ? 0 : 2;
        }
    }
    bool options_end = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!options_end && arg == "--") {
            options_end = true;
        } else if (!options_end && arg == "--dump") {
            dump = true;
        } else if (!options_end && arg.size() > 1 && arg.front() == '-') {
            std::cerr << "qubrix-modelcheck: " << arg << " is not an option\n" << kUsage;
            return 2;
        } else if (!path.empty()) {
            std::cerr << "qubrix-modelcheck: one FILE is checked at a time (" << path << ", " << arg << ")\n"
                      << kUsage;
            return 2;
        } else {
            path = arg;
        }
    }
    if (path.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    std::vector<std::byte> bytes;
    std::string error;
    if (!modelcheck::load(path, bytes, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    const std::string journal_path = dorvel::journal_path(path);
    std::error_code ignored;
    if (std::filesystem::exists(journal_path, ignored)) {
        std::vector<std::byte> journal;
        if (!modelcheck::load(journal_path, journal, error)) {
            std::cerr << error << "\n";
            return 2;
        }
        std::string note;
        const auto state = modelcheck::roll_back(journal, bytes, note);
        std::cout << journal_path << ": " << note << "\n";
        if (state == modelcheck::JournalState::Damaged) {
            std::cout << "the program will not open the file while this journal lies beside it\n";
            return 1;
        }
    }
    // As the program does, a file whose first record does not carry the
    // first directory's check word once a crashed run's journal is rolled
    // back is taken for no model file at all.
    if (const modelcheck::Image first(std::vector<std::byte>(
            bytes.begin(),
            bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), dorvel::kBytesPerRecord))));
        first.records() < 1 || first.word(1, dorvel::kCheckWord) != dorvel::kMainCheck) {
        std::cerr << path << ": not a model file\n";
        return 2;
    }
    const modelcheck::Image image(std::move(bytes));
    if (dump)
        std::cout << modelcheck::dump(image) << modelcheck::dump_header(image);
    const auto problems = modelcheck::check(image);
    for (const auto& p : problems)
        std::cout << p << "\n";
    if (problems.empty())
        std::cout << "OK\n";
    return problems.empty() ? 0 : 1;
}
