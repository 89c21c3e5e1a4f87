// The program's entry. Until the application frame is built it parses the
// qualifiers, starts a run (run log and banner page) and ends it.

#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv, argv + argc);
    jurvak::ParseArgs("QUBRIX", words);
    jurvak::CWNDUP();

    // The banner size: the first 5 characters of HEADER, SHORT when not given.
    std::string size(5, ' ');
    int status = 0;
    jurvak::ARGTXT("HEADER", size, status);
    jurvak::UPCASE(size);
    if (status != 0 || jurvak::TRMLEN(size) == 0)
        size = "SHORT";

    int done = 0;
    jurvak::BGNRUN("QUBRIX", "Preprocessor for Assembly of Super Elements", "7.4-03", " ", " ", "18-JAN-2011",
                   size.substr(0, static_cast<std::size_t>(jurvak::TRMLEN(size))), done);
    jurvak::ENDRUN("QUBRIX");
    zantip::EXITRN(0);
}
