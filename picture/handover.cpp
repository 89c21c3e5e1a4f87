// The command input's hand-over to the graphics window: the flags kept for it.

#include "picture/ylda.h"
#include "picture/state.h"

void ylda::PWIFLG(int code, int& flag)
{
    if (code == 1)
        detail::state().automatic_drawing = flag;
    else if (code == 2)
        flag = detail::state().automatic_drawing;
}
