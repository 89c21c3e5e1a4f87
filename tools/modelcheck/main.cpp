// qubrix-modelcheck: checks a model file and lists what is wrong with it.
//   qubrix-modelcheck [--dump] FILE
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

#include "store/dorvel.h"
#include "tools/modelcheck/modelcheck.h"

int main(int argc, char** argv)
{
    bool dump = false;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dump")
            dump = true;
        else
            path = arg;
    }
    if (path.empty()) {
        std::cerr << "usage: qubrix-modelcheck [--dump] FILE\n";
        return 2;
    }
    std::vector<std::byte> bytes;
    std::string error;
    if (!modelcheck::load(path, bytes, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    // As the program does, a file whose first record does not carry the
    // first directory's check word is taken for no model file at all.
    if (const modelcheck::Image first(std::vector<std::byte>(
            bytes.begin(),
            bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), dorvel::kBytesPerRecord))));
        first.records() < 1 || first.word(1, dorvel::kCheckWord) != dorvel::kMainCheck) {
        std::cerr << path << ": not a model file\n";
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
