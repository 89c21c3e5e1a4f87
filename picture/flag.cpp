// A flag the application keeps with the picture module; the module itself
// does not read it.

#include "picture/ylda.h"
#include "picture/state.h"

void ylda::PWIFLG(int code, int& flag)
{
    int& kept = detail::state().program_flag;
    if (code == 1)
        kept = flag;
    else if (code == 2)
        flag = kept;
}
