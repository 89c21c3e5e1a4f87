// qubrix-modelcheck: checks a model file and lists what is wrong with it.
//   qubrix-modelcheck [--dump] FILE
// Exit code 0 for a sound file, 1 when problems are found, 2 when the file
// cannot be read.
#include <iostream>
#include <string>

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
