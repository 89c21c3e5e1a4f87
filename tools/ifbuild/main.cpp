// qubrix-ifbuild DESCRIPTION OUTPUT: builds an interface file for a test from
// its description (see builder.h).

#include "tools/ifbuild/builder.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: qubrix-ifbuild DESCRIPTION OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "qubrix-ifbuild: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    ifbuild::FileBuilder builder;
    std::string error;
    if (!ifbuild::build_from_description(text.str(), builder, error)) {
        std::cerr << "qubrix-ifbuild: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    if (!builder.write(argv[2])) {
        std::cerr << "qubrix-ifbuild: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
