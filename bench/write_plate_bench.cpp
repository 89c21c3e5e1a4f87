// WRITE of an assembly that includes one plate, for plates of 707 x 707
// (0.5 million) and 1414 x 1414 (2 million) nodes whose edge nodes are super
// nodes: the assembly's file holds the plate's edge, so it grows 2x for the
// 4x plate. The ratio of WRITE over the larger plate to WRITE over the
// smaller one is printed (goal: at most 2.5 x), in CPU time and in the
// instructions callgrind counts (when valgrind is installed), which the
// machine's load does not change. Two WRITEs are measured:
//   again   WRITE 10 once more, nothing below the assembly changed since the
//           last WRITE (the least of three)
//   after   WRITE 10 after a node of the plate was tagged, which changes the
//           plate (the least of three)
//   first   the first WRITE 10 of a later run: the model saved and closed
//           after those, and opened again as the next run opens it; once
//           with the figures the earlier WRITEs kept in the model file, and
//           once with them not trusted, as a model file that holds none
//           (the cost before figures were kept there)
// Each plate is read (in-process, as READ reads it) and included into the
// assembly in a child process of its own; the CPU times come from a native
// run, the instructions from a run under callgrind that counts the WRITEs
// only (client requests around them; the child's other work runs
// uninstrumented).
// QUBRIX_BENCH_PLATE_SIDES="a b" measures other sides (the first over the
// second is printed as the ratio).

#include "application/application.h"
#include "bench/command_model.h"
#include "bench/timings.h"
#include "commandinput/state.h"
#include "datamodel/pg.h"
#include "foundation/utility/jurvak.h"
#include "interfacefile/interfacefile.h"
#include "platform/units.h"

#include <valgrind/callgrind.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr std::int32_t kPlate = 5;
constexpr std::int32_t kAssembly = 10;
constexpr int kFileUnit = 41;
constexpr int kRuns = 3;

// The parent's scratch folder, named to its children on their command line.
std::filesystem::path the_folder;
std::filesystem::path folder() { return the_folder; }

std::filesystem::path plate_file(int side) { return folder() / ("P" + std::to_string(side) + ".FEM"); }

// The plate's interface file: side x side nodes 1 apart row by row, its
// four-node shells, and its edge nodes super in every degree of freedom.
void write_plate_file(int side)
{
    platform::OpenRequest request{plate_file(side).string(), platform::Disposition::Unknown};
    platform::open_unit(kFileUnit, request);
    int lines = 0;
    int status = 0;
    const auto put = [&](std::string_view id, std::vector<float> values) {
        interfacefile::WRTREC(kFileUnit, 1, id, values, static_cast<int>(values.size()), {}, lines, status);
    };
    const auto number = [side](int i, int j) { return static_cast<float>(j * side + i + 1); };
    const int n = side * side;
    put("IDENT", {1, static_cast<float>(kPlate), 3, 0});
    for (int k = 1; k <= n; ++k)
        put("GNODE", {static_cast<float>(k), static_cast<float>(k), 6, 123456});
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            put("GCOORD", {number(i, j), static_cast<float>(i), static_cast<float>(j), 0});
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            if (i == 0 || j == 0 || i == side - 1 || j == side - 1)
                put("BNBCD", {number(i, j), 6, 4, 4, 4, 4, 4, 4});
    int element = 0;
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            const auto e = static_cast<float>(++element);
            put("GELMNT1", {e, e, 24, 0, number(i, j), number(i + 1, j), number(i + 1, j + 1), number(i, j + 1)});
        }
    put("IEND", {0, 0, 0, 0});
    platform::close_unit(kFileUnit);
}

void new_superelement(std::int32_t type, std::int32_t origin)
{
    int ierr = 0;
    std::int32_t index = 0;
    pg::NEWSEL(type, 0, ierr);
    pg::NEWASU(0, type, index, ierr);
    pg::Ptr occurrence;
    pg::GIPASU(type, 1, occurrence, ierr);
    pg::PASUDT(occurrence, pg::lidata::AsuOrigin, origin, ierr);
    pg::CURSEL(type, 0, ierr);
}

double cpu_seconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One WRITE 10 command: its CPU seconds, -1 when it failed.
double write_assembly(const std::filesystem::path& dir, bool counted)
{
    command_model::start_command(dir, "WRITE 10\n", "WRITE");
    vestul::detail::state().command_running = true;
    int status = 0;
    const double start = cpu_seconds();
    if (counted)
        CALLGRIND_START_INSTRUMENTATION;
    interfacefile::WRITCM(0, 0, status);
    if (counted) {
        CALLGRIND_STOP_INSTRUMENTATION;
        CALLGRIND_DUMP_STATS;
    }
    const double took = cpu_seconds() - start;
    return status == 0 ? took : -1;
}

// Tags a node of the plate (by turns on and off): the plate has changed.
void touch_plate(int run)
{
    int ierr = 0;
    pg::CURSEL(kPlate, 0, ierr);
    pg::Ptr node;
    pg::GNTNOD(1, node);
    pg::PNODTG(node, 2, run % 2 == 0 ? 1 : 0);
    pg::CURSEL(kAssembly, 0, ierr);
}

// The child: reads the plate, includes it, and prints the least CPU seconds
// of the WRITEs again and after a change of the plate. Counting (under
// callgrind) it writes each once, the "after" one dumped first.
int child(int side, bool counting)
{
    const std::filesystem::path dir = command_model::open_model("write-plate-" + std::to_string(side));
    application::PUTC(application::setting::kFilePrefix, dir.string() + "/");
    new_superelement(kPlate, 1);
    pg::NODDST(0);
    int iostat = 0;
    jurvak::OPNINP(kFileUnit, "", plate_file(side).string(), "", "OLD", "FORMATTED", iostat);
    int read_good = 0;
    int fatal = 0;
    interfacefile::RSUPEL(11, 0.001F, kFileUnit, kPlate, 1, read_good, fatal);
    jurvak::CLSINP(kFileUnit, iostat);
    if (iostat != 0 || read_good != 1 || fatal != 0) {
        std::fprintf(stderr, "the plate of side %d was not read\n", side);
        return 1;
    }
    new_superelement(kAssembly, 2);
    command_model::read_commands_from_files(dir);
    command_model::start_command(dir, "INCLUDE 5\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n", "INCLUDE");
    int ierr = 0;
    application::INCLUD(0, ierr);
    pg::CURSEL(kAssembly, 0, ierr);
    if (ierr != 0 || write_assembly(dir, false) < 0) {
        std::fprintf(stderr, "the assembly over the plate of side %d was not made or written\n", side);
        return 1;
    }
    double after = std::numeric_limits<double>::max();
    double again = std::numeric_limits<double>::max();
    for (int run = 0; run < (counting ? 1 : kRuns); ++run) {
        touch_plate(run);
        const double a = write_assembly(dir, run == 0);
        const double b = write_assembly(dir, run == 0);
        if (a < 0 || b < 0)
            return 1;
        after = std::min(after, a);
        again = std::min(again, b);
    }
    // A later run, first with the figures kept in the model file, then with
    // them not trusted; each opening as the program's: the witness of the
    // log's length written at the save and compared at the opening.
    double first = -1;
    double first_uncounted = -1;
    for (const bool trusted : {true, false}) {
        pg::witness_kept_figures(1);
        command_model::reopen_model(dir);
        pg::trust_kept_figures(trusted ? 1 : 0);
        application::PUTC(application::setting::kFilePrefix, dir.string() + "/");
        command_model::read_commands_from_files(dir);
        pg::CURSEL(kAssembly, 0, ierr);
        (trusted ? first : first_uncounted) = write_assembly(dir, true);
    }
    std::printf("%.6f %.6f %.6f %.6f\n", after, again, first, first_uncounted);
    command_model::close_model(dir);
    return 0;
}

// Runs this program as a child on a side (under the tool's words, when
// given): its standard output, empty when it failed.
std::string run_child(const std::string& self, int side, const std::vector<std::string>& tool)
{
    std::vector<std::string> words = tool;
    words.insert(words.end(), {self, "--child", std::to_string(side), folder().string()});
    if (!tool.empty())
        words.emplace_back("count");
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::filesystem::path out = folder() / ("child" + std::to_string(side) + ".out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The instructions of each dump of a callgrind run ("totals: N" in each
// dump file out.1, out.2, ...), in dump order.
std::vector<double> dumped_instructions(const std::filesystem::path& out)
{
    std::vector<double> counts;
    for (int k = 1;; ++k) {
        std::ifstream in(out.string() + "." + std::to_string(k));
        if (!in)
            return counts;
        std::string line;
        double count = -1;
        while (std::getline(in, line)) {
            if (line.rfind("totals:", 0) == 0)
                count = std::strtod(line.c_str() + line.find(':') + 1, nullptr);
        }
        counts.push_back(count);
    }
}

std::vector<int> sides()
{
    std::vector<int> given;
    if (const char* text = std::getenv("QUBRIX_BENCH_PLATE_SIDES")) {
        std::istringstream in(text);
        for (int side = 0; in >> side;)
            if (side >= 3)
                given.push_back(side);
    }
    if (given.size() == 2)
        return given;
    return {1414, 707};
}

}  // namespace

int main(int argc, char** argv)
{
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--child") == 0) {
        the_folder = argv[3];
        return child(std::atoi(argv[2]), argc == 5);
    }
    the_folder = bench_timing::scratch_path("qubrix_write_plate_bench");
    std::filesystem::create_directories(folder());
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::vector<int> measured = sides();
    for (const int side : measured)
        write_plate_file(side);
    struct Result {
        double after = -1;
        double again = -1;
        double first = -1;
        double first_uncounted = -1;
        std::vector<double> instructions;  // after, again, first, first not trusted
    };
    std::vector<Result> results;
    const bool counting = ::access("/usr/bin/valgrind", X_OK) == 0;
    for (const int side : measured) {
        Result r;
        std::istringstream(run_child(self, side, {})) >> r.after >> r.again >> r.first >> r.first_uncounted;
        if (counting) {
            const std::filesystem::path out = folder() / ("callgrind" + std::to_string(side));
            run_child(self, side,
                      {"/usr/bin/valgrind", "--tool=callgrind", "--instr-atstart=no",
                       "--callgrind-out-file=" + out.string(), "--log-file=" + out.string() + ".log"});
            r.instructions = dumped_instructions(out);
        }
        std::printf("plate of %d x %d nodes: WRITE after a change of the plate %.3f s, again %.3f s CPU", side, side,
                    r.after, r.again);
        if (r.instructions.size() >= 2)
            std::printf("; %.4g and %.4g instructions", r.instructions[0], r.instructions[1]);
        std::printf("\n  first WRITE of a later run %.3f s CPU, figures not trusted %.3f s", r.first, r.first_uncounted);
        if (r.instructions.size() >= 4)
            std::printf("; %.4g and %.4g instructions", r.instructions[2], r.instructions[3]);
        std::printf("\n");
        results.push_back(r);
    }
    const Result& large = results[0];
    const Result& small = results[1];
    const auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : -1.0; };
    std::printf("\nWRITE over the plate of %d x %d nodes relative to the plate of %d x %d (goal: at most 2.5 x)\n",
                measured[0], measured[0], measured[1], measured[1]);
    std::printf("  again, nothing below changed:   CPU %.2f x", ratio(large.again, small.again));
    if (large.instructions.size() >= 2 && small.instructions.size() >= 2)
        std::printf(", instructions %.2f x", ratio(large.instructions[1], small.instructions[1]));
    std::printf("\n  after a change of the plate:    CPU %.2f x", ratio(large.after, small.after));
    if (!large.instructions.empty() && !small.instructions.empty())
        std::printf(", instructions %.2f x", ratio(large.instructions[0], small.instructions[0]));
    std::printf("\n  first of a later run:           CPU %.2f x", ratio(large.first, small.first));
    if (large.instructions.size() >= 4 && small.instructions.size() >= 4)
        std::printf(", instructions %.2f x", ratio(large.instructions[2], small.instructions[2]));
    std::printf("\n  first, figures not trusted:     CPU %.2f x", ratio(large.first_uncounted, small.first_uncounted));
    if (large.instructions.size() >= 4 && small.instructions.size() >= 4)
        std::printf(", instructions %.2f x", ratio(large.instructions[3], small.instructions[3]));
    std::printf("\n");
    std::filesystem::remove_all(folder());
    return 0;
}
