#pragma once
// The application's calls into the commands that live in modules above it
// (interface files, reports, renumbering, drawing).
//
// Those modules link the application, so the command loop reaches their
// handlers through this interface, which the program registers at start
// (application/main). Until it does, each command answers that it is not
// available yet and its rest is skipped.

namespace application {

// How a command handler ends: with the command written to the command log;
// without it (the command was ended); refused, so that nothing of it reaches
// the command log; or with the whole command loop ended.
enum class CommandEnd { Logged, NotLogged, Refused, EndLoop };

class CommandSide {
public:
    virtual ~CommandSide() = default;

    // READ: first-level superelements from their interface files. status is
    // a failed data-model call's.
    virtual CommandEnd READCM(int mode, int& status);
    // OPTIMIZE: renumbers the nodes of an assembly superelement.
    virtual CommandEnd OPTICM();
    // WRITE (at_exit 0), or the write at EXIT of the superelement that the
    // WRITE-SUPERELEMENT qualifier names (at_exit 1). status 0 when every
    // file asked for was written.
    virtual CommandEnd WRITCM(int mode, int at_exit, int& status);
    // PRINT: the reports; count is the base of the node selection's
    // parameter count.
    virtual CommandEnd PRINT(int count);
};

void set_command_side(CommandSide* side);  // nullptr: the defaults again
CommandSide& commands();                   // the registered side or the defaults

}  // namespace application
