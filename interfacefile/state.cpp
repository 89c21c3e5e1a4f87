// The module's state and its reset.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "foundation/messages/zantip.h"

#include <string>

namespace {

// One instance serves the whole module, so the look-ahead card outlives each read_record call;
// reset_look_ahead clears that card but keeps the counted statistics.
interfacefile::detail::State the_state;

}  // namespace

interfacefile::detail::State& interfacefile::detail::state() { return the_state; }

void interfacefile::detail::say_file_done(std::string_view what, std::string_view path, std::string_view after)
{
    std::string shown(path);
    // A bare "a.fem" is shown as "./a.fem"; a path holding a slash stays as given.
    if (shown.find('/') == std::string::npos)
        shown.insert(0, "./");
    zantip::MSGPUT("INTERFACE FILE " + std::string(what) + ": " + shown + std::string(after));
    zantip::MSGUSE(0);
}
