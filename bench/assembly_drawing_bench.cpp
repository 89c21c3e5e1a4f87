// DISPLAY, PLOT and LOAD COMBINATION of an assembly of m copies of one
// 10 x 10 first-level plate placed in a row, through the program in batch,
// as a user runs them: the plate is read from its interface file and
// included m times (TRANSLATE k*10 0 0, NOPRINT-CHECK-INCLUDE, PERFORM-
// INCLUDE), for m from 1024 to 8192. Each stage is a run of the program on
// a fresh copy of that model, timed as the CPU time (user and system) of
// the run beyond that of a run that only opens and closes the model, the
// least of several runs (a loaded machine only adds; the short stages run
// more often, as the opening's time is much of theirs):
//   DISPLAY   DISPLAY CURRENT-SUPERELEMENT, on the dummy device
//   COLLECT   the same DISPLAY collecting only what it would draw: its
//             lines, polygons, symbols and labels send nothing, on any
//             device (QUBRIX_TEST_COLLECT_ONLY=on)
//   PLOT      PLOT YES YES YES ALL-NODES INTERNAL-NODE-NUMBER to PostScript,
//             after the DISPLAY (the run's time beyond the DISPLAY run's)
//   PDF       the same PLOT to PDF, shown over the PostScript PLOT's time
//   SVG       the same PLOT to SVG, shown the same way
//   LOAD COMBINATION  an assembly load case combining load case 1 of
//             every copy; a run makes four such cases, and the time of
//             one is shown
// Against writing the bytes of the plot file to a new file, timed as the
// CPU time of this process, the least of five: with one buffered write,
// with one fprintf a line and with one fputs a line. After the table: the
// growth exponent of each stage from 1024 to 8192 copies (1 is linear),
// fitted over the four sizes, the PLOT's time over each of the bytes'
// times, and the DISPLAY's over the COLLECT's. The machine's load only
// adds to times; so that a ratio can also be read without it, the
// DISPLAY, COLLECT and PLOT runs of kCountedCopies copies are run once
// more under callgrind (when valgrind is installed) and their instructions
// compared: the DISPLAY's with the COLLECT's, the PLOT's with those of
// fprintf and of fputs writing the plot file's lines (this program, run
// again under callgrind to write them; the system's part of a write is not
// counted there, so those ratios are higher than the times'), and the PDF
// and SVG PLOTs' with the PostScript PLOT's, each beyond its DISPLAY.
// QUBRIX_BENCH_DRAWING_LARGEST lowers the largest number of copies (8192);
// QUBRIX_BENCH_DRAWING_PROGRAM names another build of the program to run.

#include "bench/program_runs.h"
#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using program_runs::kPlate;

constexpr int kRuns = 5;          // of the PLOT, and of writing its bytes
constexpr int kShortRuns = 9;     // of the other stages
constexpr int kCombinations = 4;  // assembly load cases a LOAD COMBINATION run makes
constexpr int kCountedCopies = 1024;  // the size whose runs callgrind counts

std::filesystem::path folder() { return bench_timing::scratch_path("qubrix_drawing_bench"); }
std::filesystem::path model_folder(int m) { return folder() / ("m" + std::to_string(m)); }

int largest_copies()
{
    const char* text = std::getenv("QUBRIX_BENCH_DRAWING_LARGEST");
    return text != nullptr && std::atoi(text) >= 1024 ? std::atoi(text) : 8192;
}

std::string program() { return program_runs::program("QUBRIX_BENCH_DRAWING_PROGRAM", QUBRIX_PROGRAM); }

// The model of m copies in its folder, made at its first use: the plate
// with its node load, included m times in a row.
bool make_model(int m)
{
    std::ostringstream job;
    job << "READ 3\nEND\nASSEMBLY NEW 10\nINCLUDE\n";
    for (int k = 0; k < m; ++k)
        job << "3 TRANSLATE " << k * kPlate << " 0 0\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n";
    job << "END\nEXIT\n";
    return program_runs::make_model(program(), model_folder(m), true, job.str());
}

enum class Stage { Open, Display, Collect, Plot, PlotPdf, PlotSvg, LoadCombination };

std::string job_of(Stage stage, int m)
{
    const std::string display = "SET PLOT FORMAT POSTSCRIPT END END\nDISPLAY CURRENT-SUPERELEMENT\n";
    const std::string plot = "PLOT YES YES YES ALL-NODES INTERNAL-NODE-NUMBER 'Perf' 'x' ' ' ' ' A4\nEXIT\n";
    switch (stage) {
    case Stage::Open:
        return "EXIT\n";
    case Stage::Display:
    case Stage::Collect:
        return display + "EXIT\n";
    case Stage::Plot:
        return display + plot;
    case Stage::PlotPdf:
        return "SET PLOT FORMAT PDF END END\nDISPLAY CURRENT-SUPERELEMENT\n" + plot;
    case Stage::PlotSvg:
        return "SET PLOT FORMAT SVG END END\nDISPLAY CURRENT-SUPERELEMENT\n" + plot;
    case Stage::LoadCombination: {
        // Each case's terms end with END; the next case's number follows.
        std::ostringstream job;
        job << "LOAD COMBINATION 1\n";
        for (int c = 1; c <= kCombinations; ++c) {
            if (c > 1)
                job << c << "\n";
            for (int k = 1; k <= m; ++k)
                job << "3 " << k << " 1 1.0\nEND\n";
            job << "END\n";
        }
        job << "END\nEND\nEXIT\n";
        return job.str();
    }
    }
    return {};
}

// The COLLECT stage's run collects only what it would draw.
std::vector<std::string> settings_of(Stage stage)
{
    return stage == Stage::Collect ? std::vector<std::string>{"QUBRIX_TEST_COLLECT_ONLY=on"}
                                   : std::vector<std::string>{"QUBRIX_TEST_COLLECT_ONLY="};
}

// One run of the stage on a fresh copy of the model of m copies, in its
// run folder: the CPU seconds, or -1 when it failed.
double fresh_run(Stage stage, int m, const std::vector<std::string>& tool = {})
{
    return program_runs::fresh_run(program(), model_folder(m), job_of(stage, m), tool, settings_of(stage));
}

// The least CPU seconds of the runs of the stage; -1 when a run failed. The
// plot file of the last PLOT run stays in the run folder.
double least_run(Stage stage, int m)
{
    const bool plot = stage == Stage::Plot || stage == Stage::PlotPdf || stage == Stage::PlotSvg;
    const int runs = plot ? kRuns : kShortRuns;
    return program_runs::least_run(program(), model_folder(m), job_of(stage, m), runs, settings_of(stage));
}

std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The instructions callgrind counted, from its log ("==pid== Collected : N");
// -1 when it says none.
double collected(const std::filesystem::path& log)
{
    const std::string text = file_text(log);
    const std::size_t at = text.find("Collected :");
    return at == std::string::npos ? -1 : std::strtod(text.c_str() + at + std::strlen("Collected :"), nullptr);
}

constexpr const char* kValgrind = "/usr/bin/valgrind";

// The instructions of one run of the stage on kCountedCopies copies; -1
// when valgrind is missing or the run failed.
double instructions_of(Stage stage)
{
    const std::filesystem::path log = folder() / "callgrind.log";
    const std::vector<std::string> tool = {kValgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                           "--log-file=" + log.string()};
    if (::access(kValgrind, X_OK) != 0 || fresh_run(stage, kCountedCopies, tool) < 0)
        return -1;
    return collected(log);
}

// The plot file's lines, each with its line end.
std::vector<std::string> lines_of(const std::string& bytes);

// Write the lines into a new file with one fprintf, or one fputs, a line,
// as a program that writes its lines as it makes them does. Each is its
// own function, so that callgrind counts it alone. The compiler makes an
// fprintf of "%s" a call to fputs: the two do the same work, and differ
// only by the machine's load.
[[gnu::noinline]] void write_by_lines(const std::vector<std::string>& lines, const std::string& path)
{
    std::FILE* out = std::fopen(path.c_str(), "w");
    for (const std::string& line : lines)
        std::fprintf(out, "%s", line.c_str());
    std::fclose(out);
}
[[gnu::noinline]] void write_by_fputs(const std::vector<std::string>& lines, const std::string& path)
{
    std::FILE* out = std::fopen(path.c_str(), "w");
    for (const std::string& line : lines)
        std::fputs(line.c_str(), out);
    std::fclose(out);
}
std::vector<std::string> lines_of(const std::string& bytes)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size() - 1);
        lines.push_back(bytes.substr(at, end + 1 - at));
        at = end + 1;
    }
    return lines;
}

// The CPU seconds of this process, the least of kRuns, that writing the
// plot file's bytes into a new file takes: with one buffered write, and
// with one fprintf or one fputs a line, as a program that writes its lines
// as it makes them does. -1 when the file is missing, or when what a way
// wrote is not the file's bytes.
struct SameBytes {
    double one_write = -1;
    double by_lines = -1;
    double by_fputs = -1;
};

SameBytes same_bytes(int m)
{
    std::ifstream in(model_folder(m) / "run" / "M.PS", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    if (bytes.empty())
        return {};
    const std::vector<std::string> lines = lines_of(bytes);
    const std::string path = (model_folder(m) / "bytes.PS").string();
    // The least seconds of the runs of one way, or -1 when the file it
    // wrote is not the plot file's bytes.
    const auto least = [&](auto write) {
        double seconds = std::numeric_limits<double>::max();
        for (int run = 0; run < kRuns; ++run) {
            const std::clock_t start = std::clock();
            write();
            seconds = std::min(seconds, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
        }
        return file_text(path) == bytes ? seconds : -1;
    };
    SameBytes same;
    same.one_write = least([&] {
        std::FILE* out = std::fopen(path.c_str(), "w");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    });
    same.by_lines = least([&] { write_by_lines(lines, path); });
    same.by_fputs = least([&] { write_by_fputs(lines, path); });
    std::filesystem::remove(path);
    return same;
}

struct Sizes {
    double display = 0;
    double collect = 0;
    double plot = 0;
    double plot_pdf = 0;
    double plot_svg = 0;
    double load_combination = 0;
    SameBytes bytes;
    double megabytes = 0;
};
std::map<int, Sizes> measured;  // by copies

void BM_AssemblyStages(benchmark::State& state)
{
    const int m = static_cast<int>(state.range(0));
    if (m > largest_copies()) {
        state.SkipWithError("above QUBRIX_BENCH_DRAWING_LARGEST");
        return;
    }
    if (!make_model(m)) {
        state.SkipWithError("the model was not made");
        return;
    }
    for (auto _ : state) {
        const double open = least_run(Stage::Open, m);
        const double display = least_run(Stage::Display, m);
        const double collect = least_run(Stage::Collect, m);
        const double load_combination = least_run(Stage::LoadCombination, m);
        const double plot_pdf = least_run(Stage::PlotPdf, m);
        const double plot_svg = least_run(Stage::PlotSvg, m);
        const double plot = least_run(Stage::Plot, m);  // the last: its plot file stays
        if (open < 0 || display < 0 || collect < 0 || plot < 0 || plot_pdf < 0 || plot_svg < 0 ||
            load_combination < 0) {
            state.SkipWithError("a run of the program failed");
            return;
        }
        Sizes& s = measured[m];
        s.display = std::max(display - open, 1e-6);
        s.collect = std::max(collect - open, 1e-6);
        s.plot = std::max(plot - display, 1e-6);
        s.plot_pdf = std::max(plot_pdf - display, 1e-6);
        s.plot_svg = std::max(plot_svg - display, 1e-6);
        s.load_combination = std::max((load_combination - open) / kCombinations, 1e-6);
        s.bytes = same_bytes(m);
        s.megabytes = static_cast<double>(std::filesystem::file_size(model_folder(m) / "run" / "M.PS")) / 1e6;
        state.SetIterationTime(s.plot);
        state.counters["display_s"] = s.display;
        state.counters["display_over_collect"] = s.display / s.collect;
        state.counters["plot_s"] = s.plot;
        state.counters["combination_s"] = s.load_combination;
        state.counters["plot_MB"] = s.megabytes;
        state.counters["pdf_over_ps"] = s.plot_pdf / s.plot;
        state.counters["svg_over_ps"] = s.plot_svg / s.plot;
        state.counters["plot_over_write"] = s.plot / s.bytes.one_write;
        state.counters["plot_over_lines"] = s.plot / s.bytes.by_lines;
        state.counters["plot_over_fputs"] = s.plot / s.bytes.by_fputs;
    }
}
BENCHMARK(BM_AssemblyStages)->Arg(1024)->Arg(2048)->Arg(4096)->Arg(8192)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The instructions of the runs of kCountedCopies copies, by stage, and of
// fprintf and fputs writing its plot file's lines; -1 where not counted.
struct Counted {
    double open = -1, display = -1, collect = -1, plot = -1, plot_pdf = -1, plot_svg = -1, lines = -1, fputs = -1;
    double megabytes = 0;
    double pdf_bytes = 0;  // the PDF's size
};
Counted counted;

// The two ways of writing the lines that callgrind counts: the option of
// this program that writes with it, and the function that does.
struct LineWriter {
    const char* option;
    const char* function;
};
constexpr LineWriter kByFprintf{"--write-lines", "write_by_lines"};
constexpr LineWriter kByFputs{"--fputs-lines", "write_by_fputs"};

// This program, run again under callgrind, writing the lines of the plot
// file the writer's way: the instructions of its function alone; -1 when
// the run failed or what it wrote is not the plot file's bytes.
double line_instructions(const std::filesystem::path& plot_file, const LineWriter& writer)
{
    const std::filesystem::path log = folder() / "lines.log";
    const std::filesystem::path written = folder() / "lines.PS";
    std::vector<std::string> words = {kValgrind,
                                      "--tool=callgrind",
                                      "--callgrind-out-file=/dev/null",
                                      std::string("--toggle-collect=*") + writer.function + "*",
                                      "--log-file=" + log.string(),
                                      std::filesystem::read_symlink("/proc/self/exe").string(),
                                      writer.option,
                                      plot_file.string(),
                                      written.string()};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, kValgrind, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const bool same = file_text(written) == file_text(plot_file);
    std::filesystem::remove(written);
    return same ? collected(log) : -1;
}

void BM_CountedInstructions(benchmark::State& state)
{
    if (::access(kValgrind, X_OK) != 0) {
        state.SkipWithError("valgrind is not installed");
        return;
    }
    if (!make_model(kCountedCopies)) {
        state.SkipWithError("the model was not made");
        return;
    }
    for (auto _ : state) {
        counted.open = instructions_of(Stage::Open);
        counted.display = instructions_of(Stage::Display);
        counted.collect = instructions_of(Stage::Collect);
        counted.plot_pdf = instructions_of(Stage::PlotPdf);
        if (const std::filesystem::path pdf = model_folder(kCountedCopies) / "run" / "M.PDF"; std::filesystem::exists(pdf))
            counted.pdf_bytes = static_cast<double>(std::filesystem::file_size(pdf));
        counted.plot_svg = instructions_of(Stage::PlotSvg);
        counted.plot = instructions_of(Stage::Plot);  // the last: its plot file stays
        const std::filesystem::path plot_file = model_folder(kCountedCopies) / "run" / "M.PS";
        if (std::filesystem::exists(plot_file)) {
            counted.megabytes = static_cast<double>(std::filesystem::file_size(plot_file)) / 1e6;
            counted.lines = line_instructions(plot_file, kByFprintf);
            counted.fputs = line_instructions(plot_file, kByFputs);
        }
        state.SetIterationTime(1);
    }
}
BENCHMARK(BM_CountedInstructions)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The slope of log time over log copies, fitted over every size measured:
// on a machine shared with other work it is steadier than the ends alone.
double growth(double Sizes::*stage)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [copies, s] : measured) {
        const double x = std::log(static_cast<double>(copies));
        const double y = std::log(s.*stage);
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

void print_counted()
{
    const Counted& c = counted;
    if (c.open > 0 && c.display > c.open && c.collect > c.open)
        std::printf("In instructions (callgrind), %d copies: DISPLAY relative to collecting what it draws %.2f x"
                    " (%.3g against %.3g)\n",
                    kCountedCopies, (c.display - c.open) / (c.collect - c.open), c.display - c.open,
                    c.collect - c.open);
    if (c.plot > c.display && c.lines > 0)
        std::printf("In instructions (callgrind), %d copies: PLOT relative to one fprintf a line of its %.1f MB"
                    " %.1f x (%.3g against %.3g; the system's part of the writes not counted)\n",
                    kCountedCopies, c.megabytes, (c.plot - c.display) / c.lines, c.plot - c.display, c.lines);
    if (c.plot > c.display && c.fputs > 0)
        std::printf("In instructions (callgrind), %d copies: PLOT relative to one fputs a line of its %.1f MB"
                    " %.1f x (%.3g against %.3g; the system's part of the writes not counted)\n",
                    kCountedCopies, c.megabytes, (c.plot - c.display) / c.fputs, c.plot - c.display, c.fputs);
    // The other vector formats against PostScript, each PLOT beyond the
    // DISPLAY before it (the plot format does not change the DISPLAY).
    const auto format = [&](const char* name, double plot, const char* goal) {
        if (c.plot > c.display && plot > c.display)
            std::printf("In instructions (callgrind), %d copies: PLOT to %s relative to PostScript %.2f x"
                        " (goal: at most %s x; %.3g against %.3g)\n",
                        kCountedCopies, name, (plot - c.display) / (c.plot - c.display), goal, plot - c.display,
                        c.plot - c.display);
    };
    format("PDF", c.plot_pdf, "1.5");
    if (c.pdf_bytes > 0)
        std::printf("The PDF of %d copies: %.0f bytes\n", kCountedCopies, c.pdf_bytes);
    format("SVG", c.plot_svg, "1.3");
}

void summary(const bench_timing::TimingReporter&)
{
    std::printf("\n");
    print_counted();
    if (measured.empty())
        return;
    const int low = measured.begin()->first;
    const auto& [high, b] = *measured.rbegin();
    if (measured.size() >= 2)
        std::printf("Growth exponents from %d to %d copies, fitted over %zu sizes (1 is linear): DISPLAY %.2f,"
                    " PLOT %.2f, LOAD COMBINATION %.2f\n",
                    low, high, measured.size(), growth(&Sizes::display), growth(&Sizes::plot),
                    growth(&Sizes::load_combination));
    std::printf("PLOT of %d copies relative to writing its %.0f MB with one buffered write: %.1f x"
                " (DISPLAY and PLOT together %.1f x)\n",
                high, b.megabytes, b.plot / b.bytes.one_write, (b.display + b.plot) / b.bytes.one_write);
    std::printf("PLOT of %d copies to PDF relative to PostScript: %.2f x (%.2f s against %.2f s)\n", high,
                b.plot_pdf / b.plot, b.plot_pdf, b.plot);
    std::printf("PLOT of %d copies to SVG relative to PostScript: %.2f x (%.2f s against %.2f s)\n", high,
                b.plot_svg / b.plot, b.plot_svg, b.plot);
    // PLOT over one way of writing its lines, timed only where that way
    // gave the plot file's bytes (a time of 0).
    const auto against = [&](const char* way, double seconds, const char* goal) {
        if (seconds > 0)
            std::printf("PLOT of %d copies relative to writing it with one %s a line: %.1f x"
                        " (%s%.2f s against %.2f s; DISPLAY and PLOT together %.1f x)\n",
                        high, way, b.plot / seconds, goal, b.plot, seconds, (b.display + b.plot) / seconds);
        else
            std::printf("%s of the plot file's lines did not give its bytes\n", way);
    };
    against("fprintf", b.bytes.by_lines, "");
    against("fputs", b.bytes.by_fputs, "goal: at most 5 x; ");
    std::printf("DISPLAY of %d copies on the dummy device relative to collecting what it draws: %.2f x"
                " (goal: at most 1 x; %.3f s against %.3f s)\n",
                high, b.display / b.collect, b.display, b.collect);
}

}  // namespace

int main(int argc, char** argv)
{
    // The writing of a plot file's lines, counted by callgrind from
    // BM_CountedInstructions: --write-lines (fprintf) or --fputs-lines
    // <plot file> <new file>.
    if (argc == 4 && (argv[1] == std::string_view(kByFprintf.option) || argv[1] == std::string_view(kByFputs.option))) {
        const std::vector<std::string> lines = lines_of(file_text(argv[2]));
        if (argv[1] == std::string_view(kByFprintf.option))
            write_by_lines(lines, argv[3]);
        else
            write_by_fputs(lines, argv[3]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    bench_timing::TimingReporter reporter(bench_timing::Clock::real, summary);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(folder());
    return 0;
}
