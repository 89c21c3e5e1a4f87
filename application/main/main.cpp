// The program's entry. Until the application frame is built it only says so.

#include <cstdio>

int main()
{
    std::puts("QUBRIX: the program frame (start-up dialogue and command loop) is not built yet;");
    std::puts("        the libraries and their tests are.");
    return 0;
}
