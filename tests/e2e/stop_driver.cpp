// A program that starts a run like the real one and then meets a broken
// invariant: the system-error stop must end it with exit code 1, its report
// and the walkback in the run log.

#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

int main()
{
    jurvak::CWNDUP();
    int stars = 5;
    int levels = 4;
    zantip::ZANTIP(6, stars, levels);
    int done = 0;
    jurvak::BGNRUN("QUBRIX", "Preprocessor for Assembly of Super Elements", "7.4-03", " ", " ", "18-JAN-2011", "SHORT",
                   done);
    zantip::MSGPUT(" INVARIANT BROKEN ON PURPOSE");
    zantip::SYSERR("DRIVER");
}
