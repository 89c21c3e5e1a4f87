// Writes one generated session into the current directory, the same for the
// same seed:
//   session.JNL    the lines a user types, also run as a command file
//   SUB<k>.JNL     command files that the session runs with "#"
// A session mixes commands that work with bad answers up to and past the try
// limit, "..", ",,", ";", Ctrl+C (a "!" line that interrupts the program),
// refused and not-built sub-commands, SET MODEL-FILE and "#" files.
//
//   session_generator SEED

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

class Session {
public:
    explicit Session(std::uint32_t seed) : random_(seed) {}

    std::vector<std::string> lines;
    std::vector<std::vector<std::string>> command_files;

    int pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    template <typename T>
    const T& one_of(const std::vector<T>& items)
    {
        return items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
    }

    void add(const std::string& line) { lines.push_back(line); }

    // Words of one command, as one line, one word a line, or commas between.
    void words(const std::vector<std::string>& parts)
    {
        const int form = pick(4);
        std::string line;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (form == 0 && i > 0) {
                add(line);
                line.clear();
            } else if (i > 0) {
                line += form == 1 ? "," : " ";
            }
            line += parts[i];
        }
        add(line);
    }

    // Between 1 and 12 bad answers: with the default 10 tries the tenth ends
    // the command; fewer leave it waiting for a good one.
    void bad_answers(const std::string& bad)
    {
        const int count = chance(40) ? 10 + pick(3) : 1 + pick(3);
        for (int i = 0; i < count; ++i)
            add(bad);
    }

    // Ctrl+C: the interrupt arrives while the next line is read; the abort
    // test after that read ends the command. Once a session: a second one
    // before the first was tested for (while bad answers are asked again)
    // would end the program, as a second Ctrl+C does.
    void interrupt()
    {
        if (interrupted_)
            return;
        interrupted_ = true;
        add("! kill -INT $PPID");
    }

    std::string type() { return std::to_string(1 + pick(6)); }

    std::string abbreviated(const std::string& word)
    {
        if (!chance(30))
            return word;
        const std::size_t hyphen = word.find('-');
        if (hyphen != std::string::npos)
            return word.substr(0, 1 + pick(static_cast<int>(hyphen))) + "-" + word.substr(hyphen + 1, 1);
        return word.substr(0, std::min<std::size_t>(word.size(), 3 + static_cast<std::size_t>(pick(3))));
    }

    void assembly()
    {
        const std::string kind = chance(60) ? "NEW" : "OLD";
        switch (pick(8)) {
        case 0:
            add(abbreviated("ASSEMBLY"));
            bad_answers("J");
            add(kind);
            add(type());
            return;
        case 1:
            words({"ASSEMBLY", kind});
            bad_answers(chance(50) ? "J" : "0");
            add(type());
            return;
        case 2:
            words({"ASSEMBLY", kind, ".."});
            return;
        case 3:
            add("ASSEMBLY ,, " + type());  // the default, OLD
            return;
        case 4:
            words({"ASSEMBLY", kind});
            interrupt();
            add(type());
            return;
        default:
            words({abbreviated("ASSEMBLY"), abbreviated(kind), type()});
            return;
        }
    }

    void delete_menu()
    {
        std::vector<std::string> parts = {"DELETE"};
        const int steps = 1 + pick(3);
        for (int i = 0; i < steps; ++i) {
            switch (pick(7)) {
            case 0:
            case 1:
                parts.push_back("ASSEMBLY");
                parts.push_back(chance(80) ? type() : "END");
                // The menu asks again on a new line after a sub-command.
                words(parts);
                parts.clear();
                continue;
            case 2:
                parts.push_back(one_of<std::string>({"INCLUDED", "TRANSFORMATION", "BOUNDARY", "LINEAR-DEPENDENT"}));
                break;
            case 3:
                parts.push_back(one_of<std::string>({"LOAD", "SET"}));
                break;
            case 4:
                parts.push_back("ASSEMBLY");
                bad_answers("0");
                break;
            case 5:
                parts.push_back(",,");
                break;
            default:
                if (chance(50)) {
                    if (!parts.empty())
                        words(parts);
                    parts.clear();
                    interrupt();
                    parts.push_back("END");
                } else {
                    parts.push_back("..");
                }
                break;
            }
            words(parts);
            parts.clear();
        }
        parts.push_back("END");
        words(parts);
    }

    std::string tolerance(bool good)
    {
        static const std::vector<std::string> good_values = {"0.5", "0.01", "1E-3", "0.25", "2", "0"};
        static const std::vector<std::string> bad_values = {"-1", "X", "1X2"};
        return good ? one_of(good_values) : one_of(bad_values);
    }

    void set_menu(bool allow_switch)
    {
        std::vector<std::string> parts = {"SET"};
        const int steps = 1 + pick(3);
        for (int i = 0; i < steps; ++i) {
            switch (pick(allow_switch ? 10 : 8)) {
            case 0:
                parts.push_back(abbreviated("COORDINATE-TOLERANCE"));
                parts.push_back(tolerance(chance(70)));
                break;
            case 1:
                parts.push_back("ANGLE-TOLERANCE");
                parts.push_back(chance(70) ? "30" : "45");
                break;
            case 2:
                parts.push_back("UNIT-VECTOR-TOLERANCE");
                parts.push_back(chance(70) ? "0.1" : "0.5");
                break;
            case 3:
                parts.push_back("PRINT");
                parts.push_back(one_of<std::string>({"DESTINATION FILE", "FORMAT G", "PAGESIZE SCREEN 30",
                                                     "PAGESIZE FILE 5", "TABLE BOUNDARY-CONDITIONS 2", ".."}));
                parts.push_back("END");
                break;
            case 4:
                parts.push_back("JOURNALLING");
                parts.push_back(one_of<std::string>({"PRINT ON", "GRAPHICS OFF", "PRINT"}));
                parts.push_back("END");
                break;
            case 5:
                words(parts);
                parts.clear();
                bad_answers("X");
                break;
            case 6:
                words(parts);
                parts.clear();
                interrupt();
                parts.push_back("END");
                break;
            case 7:
                parts.push_back(chance(50) ? ";" : "..");
                break;
            default: {
                // Another model, one opened before, or the question ended:
                // the model just closed is opened again.
                parts.push_back("MODEL-FILE");
                words(parts);
                parts.clear();
                const int choice = pick(10);
                if (choice < 5) {
                    add(",,M" + std::to_string(++models_) + ",NEW");
                } else if (choice < 8) {
                    // A model of this session again: its log goes on.
                    const int model = pick(models_ + 1);
                    add(",," + (model == 0 ? std::string("S") : "M" + std::to_string(model)) + ",OLD");
                } else {
                    add(",,MISSING,OLD");
                    add("..");
                }
                break;
            }
            }
        }
        if (!parts.empty() || chance(80)) {
            parts.push_back("END");
            words(parts);
        }
    }

    void command_file()
    {
        std::vector<std::string> file;
        const int commands = 1 + pick(4);
        for (int i = 0; i < commands; ++i) {
            switch (pick(4)) {
            case 0:
                file.push_back("ASSEMBLY NEW " + type());
                break;
            case 1:
                file.push_back("ASSEMBLY OLD " + type());
                break;
            case 2:
                file.push_back("SET COORDINATE-TOLERANCE " + tolerance(true) + " END");
                break;
            default:
                file.push_back("DELETE ASSEMBLY " + type() + "\nEND");
                break;
            }
        }
        command_files.push_back(file);
        const std::string name = "SUB" + std::to_string(command_files.size());
        add("SET COMMAND-INPUT-FILE " + name + " END");
        add("#");
        if (chance(50)) {
            add("ALL");
        } else {
            add(std::to_string(1 + pick(2)));
            // The step prompt: an empty line goes on with the file; "#"
            // returns to the terminal.
            add(chance(50) ? "" : "#");
        }
    }

    void generate()
    {
        const int commands = 4 + pick(14);
        for (int i = 0; i < commands; ++i) {
            switch (pick(16)) {
            case 0:
            case 1:
            case 2:
            case 3:
                assembly();
                break;
            case 4:
            case 5:
            case 6:
                delete_menu();
                break;
            case 7:
            case 8:
            case 9:
                set_menu(true);
                break;
            case 10:
                command_file();
                break;
            case 11:
                add(one_of<std::string>({"INCLUDE", "BOUNDARY", "TAG", "PRINT ALL", "NODE", "CHANGE LOAD", "DEFINE SET"}));
                break;
            case 12:
                add(one_of<std::string>({"", ",", ",,", " , "}));
                break;
            case 13:
                add(one_of<std::string>({"% a comment", "%% a comment kept out of the log"}));
                break;
            case 14:
                interrupt();
                assembly();
                break;
            default:
                add(one_of<std::string>(
                    {"ASSEMBLY NEW " + type() + " ; SET ANGLE-TOLERANCE 10 END", "ASS", "XYZZY", "EXI"}));
                break;
            }
        }
        if (chance(70))
            add("EXIT");
    }

private:
    std::mt19937 random_;
    int models_ = 0;
    bool interrupted_ = false;
};

bool write(const std::string& name, const std::vector<std::string>& lines)
{
    std::ofstream out(name, std::ios::binary);
    for (const std::string& line : lines)
        out << line << '\n';
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: session_generator SEED\n";
        return 2;
    }
    Session session(static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)));
    session.generate();
    bool ok = write("session.JNL", session.lines);
    for (std::size_t k = 0; k < session.command_files.size(); ++k)
        ok = write("SUB" + std::to_string(k + 1) + ".JNL", session.command_files[k]) && ok;
    return ok ? 0 : 1;
}
