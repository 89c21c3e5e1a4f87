// A tiny command loop in the way the application runs one: a command file in,
// a command log out, and the log read back as a command file gives the same
// commands and values and the same log.

#include "tests/commandinput/fixture.h"

#include <array>

using vestul_test::CommandInputTest;

namespace {

// run_session compares the index with these positions as plain numbers, and its last branch takes
// whatever is left for KIND. A word added or moved here needs the same change there.
const std::vector<std::string> kWords = {"NAME", "SIZE", "KIND", "EXIT"};
const std::vector<std::string> kKinds = {"BEAM", "SHELL", "SOLID-ELEMENT"};

// Runs the loop on the terminal input; returns what each command received.
std::vector<std::string> run_session()
{
    std::vector<std::string> received;
    vestul::BGNCOM(4);
    for (;;) {
        int index = 0;
        vestul::NXTCOM(index, "#", kWords, static_cast<int>(kWords.size()));
        // The input has ended. This must leave the loop at once, because the last branch below
        // would otherwise treat -1 as the KIND command.
        if (index == -1)
            break;
        if (vestul::TRMNAT())
            continue;
        vestul::LOGCON();
        if (index == 4) {
            received.push_back("EXIT");
            vestul::WRTLOG();
            break;
        }
        if (index == 1) {
            std::string text(40, ' ');
            int length = 0;
            vestul::NXTTXT(text, length, "DEFAULT NAME", "TEXT");
            // An aborted command goes straight to the next one, past both the entry in received
            // and WRTLOG.
            if (vestul::TRMNAT())
                continue;
            received.push_back("NAME " + text.substr(0, static_cast<std::size_t>(length)));
        } else if (index == 2) {
            int count = 0;
            float size = 0.0F;
            vestul::NXTINT(count, 3, "COUNT");
            if (vestul::TRMNAT())
                continue;
            vestul::NXTREA(size, 2.5F, "SIZE");
            if (vestul::TRMNAT())
                continue;
            received.push_back("SIZE " + std::to_string(count) + ' ' + std::to_string(size));
        } else {
            int kind = 0;
            vestul::NXTALT(kind, 2, "KIND", kKinds, 3);
            if (vestul::TRMNAT())
                continue;
            // The alternatives count from 1: sh gives kind 2, which is element 1, SHELL.
            received.push_back("KIND " + kKinds[static_cast<std::size_t>(kind - 1)]);
        }
        vestul::WRTLOG();
    }
    return received;
}

}  // namespace

TEST_F(CommandInputTest, ACommandLogReplaysToTheSameSession)
{
    // The semicolon lets the remaining values take their defaults, so SI ; gives 3 and 2.5. The
    // doubled apostrophe stands for a single one, and the blank line after na takes the default
    // name. The line si 4 .. is aborted at its second value and is therefore absent from the
    // expected list.
    const std::string commands = "% a session\n"
                                 "na 'it''s, mine'\n"
                                 "SI ;\n"
                                 "si 7 1\n"
                                 "ki sh\n"
                                 "KI so-e ;\n"
                                 "na\n"
                                 "  \n"
                                 "si 4 ..\n"
                                 "ki sh\n"
                                 "exit\n";
    open_input(vestul_test::kFileUnit, "session.jnl", commands);
    vestul::INICOM(10, 2147483647, vestul_test::kInputUnit, vestul_test::kPromptUnit);
    // No terminal input, so every value received must come from the command file or from a
    // default.
    type("");
    vestul::SETCMF(vestul_test::kFileUnit, 100000);
    open_log();
    const std::vector<std::string> first = run_session();
    const std::string log = log_file();
    EXPECT_EQ(first, (std::vector<std::string>{"NAME IT'S, MINE", "SIZE 3 2.500000", "SIZE 7 1.000000", "KIND SHELL",
                                               "KIND SOLID-ELEMENT", "NAME DEFAULT NAME", "KIND SHELL", "EXIT"}));

    // The log as the next run's command file.
    vestul::reset_for_tests();
    vestul::INICOM(10, 2147483647, vestul_test::kInputUnit, vestul_test::kPromptUnit);
    open_input(vestul_test::kFileUnit, "replay.jnl", log);
    type("");
    vestul::SETCMF(vestul_test::kFileUnit, 100000);
    open_output(vestul_test::kLogUnit, "log");
    vestul::SETLOG(vestul_test::kLogUnit);
    EXPECT_EQ(run_session(), first);
    // The log must reproduce itself exactly: the full words and written-out defaults of the first
    // run are read back and logged again without change.
    EXPECT_EQ(log_file(), log);
}
