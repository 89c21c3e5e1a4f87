// The largest job with its picture, run as a user runs it: five plates of
// 1413 x 1413 four-node shells (about 2 million nodes each) read as five
// first-level superelements, included side by side in assembly 30,
// OPTIMIZE 30 BANDWIDTH and WRITE 30, then a DISPLAY and a PLOT to
// PostScript of the assembly seen from 1 -1.2 0.8, all in one run. The job
// runs on a new model without the page and with the hidden-line page (and,
// when asked, with the page without hidden lines). For each the CPU seconds
// (user and system) and the maximum resident set (as /usr/bin/time -v
// reports it) are printed, and the hidden-line job over the job without
// the page (goals at full size: at most 120 s and 2 GB, and at most 1.6
// times the job without the page), with the memory a face takes beyond it.
//
// QUBRIX_BENCH_LARGEST_SIDE sets the elements along a plate's side (1413),
// so that smaller runs (400 shows the same ratios in a minute) can be
// measured; QUBRIX_BENCH_LARGEST_PLATES the number of plates (5).
// QUBRIX_BENCH_LARGEST_JOBS names the jobs to run (of "none plain hidden";
// "none hidden" when unset).
// QUBRIX_BENCH_LARGEST_FOLDER names a folder that keeps the interface
// files from run to run (at full size they take 5 x 700 MB and a minute
// to write); without it a scratch folder is used and removed.
// QUBRIX_BENCH_LARGEST_PROGRAM names another build of the program to run.

#include "bench/program_runs.h"
#include "bench/timings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int setting(const char* variable, int otherwise)
{
    const char* text = std::getenv(variable);
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : otherwise;
}

std::string program() { return program_runs::program("QUBRIX_BENCH_LARGEST_PROGRAM", QUBRIX_PROGRAM); }

// What a job does after WRITE: nothing, or a DISPLAY and PLOT of its page
// without hidden lines, or with them.
enum class Page { none, plain, hidden };

const char* name_of(Page page)
{
    switch (page) {
    case Page::none:
        return "none";
    case Page::plain:
        return "plain";
    case Page::hidden:
        return "hidden";
    }
    return "";
}

std::string job_of(int plates, int elements, Page page)
{
    std::ostringstream job;
    job << "READ";
    for (int p = 1; p <= plates; ++p)
        job << (p == 1 ? " " : "") << p << '\n';
    job << "END\nASSEMBLY NEW 30\nINCLUDE\n";
    // Side by side, a tenth of a plate apart: no super nodes meet.
    const int step = elements + (elements + 9) / 10;
    for (int p = 1; p <= plates; ++p)
        job << p << " TRANSLATE " << (p - 1) * step << " 0 0\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n";
    job << "END\nOPTIMIZE 30 BANDWIDTH\nWRITE 30\n";
    if (page != Page::none) {
        job << "SET PLOT FORMAT POSTSCRIPT COLOUR OFF PAGE-SIZE A4 END END\n"
               "SET GRAPHICS EYE-DIRECTION 1 -1.2 0.8\nEND\nEND\n";
        if (page == Page::hidden)
            job << "SET GRAPHICS HIDDEN ON\nEND\nEND\n";
        job << "DISPLAY CURRENT-SUPERELEMENT\nPLOT YES NO NO NONE NONE 'Largest' ' ' ' ' ' ' A4\n";
    }
    job << "EXIT\n";
    return job.str();
}

struct Result {
    program_runs::Usage usage;
    std::uintmax_t page_bytes = 0;
};

Result run(const std::filesystem::path& files, const std::filesystem::path& dir, int plates, int elements, Page page)
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (int p = 1; p <= plates; ++p) {
        const std::string name = "T" + std::to_string(p) + ".FEM";
        std::filesystem::create_symlink(std::filesystem::absolute(files / name), dir / name);
    }
    std::ofstream(dir / "job.JNL") << job_of(plates, elements, page);
    Result result;
    result.usage = program_runs::run_program_usage(program(), dir, "NEW");
    std::error_code error;
    result.page_bytes = std::filesystem::file_size(dir / "M.PS", error);
    if (error)
        result.page_bytes = 0;
    return result;
}

// The plate of type `type` as a copy of the first plate's file, its IDENT
// record written anew: writing each plate whole takes five times as long.
// False when there is no first plate to copy.
bool copy_plate(const std::filesystem::path& first, const std::filesystem::path& file, int type)
{
    std::ifstream in(first, std::ios::binary);
    std::string ident;
    if (!in || !std::getline(in, ident))
        return false;
    platform::OpenRequest request{file.string(), platform::Disposition::Unknown};
    platform::open_unit(program_runs::kFileUnit, request);
    int lines = 0;
    int status = 0;
    const std::vector<float> values = {1, static_cast<float>(type), 3, 0};
    interfacefile::WRTREC(program_runs::kFileUnit, 1, "IDENT", values, 4, {}, lines, status);
    platform::close_unit(program_runs::kFileUnit);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << in.rdbuf();
    return status == 0 && static_cast<bool>(out);
}

}  // namespace

int main()
{
    const int elements = setting("QUBRIX_BENCH_LARGEST_SIDE", 1413);
    const int plates = setting("QUBRIX_BENCH_LARGEST_PLATES", 5);
    const char* jobs_text = std::getenv("QUBRIX_BENCH_LARGEST_JOBS");
    const std::string jobs = jobs_text != nullptr && *jobs_text != '\0' ? jobs_text : "none hidden";
    const char* kept = std::getenv("QUBRIX_BENCH_LARGEST_FOLDER");
    const bool keep = kept != nullptr && *kept != '\0';
    const std::filesystem::path folder = keep ? std::filesystem::path(kept) : bench_timing::scratch_path("qubrix_largest");
    const std::filesystem::path files = folder / ("plates" + std::to_string(elements));
    std::filesystem::create_directories(files);
    for (int p = 1; p <= plates; ++p) {
        const std::filesystem::path file = files / ("T" + std::to_string(p) + ".FEM");
        if (!std::filesystem::exists(file) && !copy_plate(files / "T1.FEM", file, p))
            program_runs::write_plate(file, p, elements, false);
    }
    const double faces = static_cast<double>(plates) * elements * elements;
    std::printf("%d plates of %d x %d four-node shells: %.3g faces, %.3g nodes\n", plates, elements, elements, faces,
                static_cast<double>(plates) * (elements + 1) * (elements + 1));
    Result results[3];
    bool ran[3] = {};
    for (const Page page : {Page::none, Page::plain, Page::hidden}) {
        if (jobs.find(name_of(page)) == std::string::npos)
            continue;
        const int k = static_cast<int>(page);
        results[k] = run(files, folder / name_of(page), plates, elements, page);
        ran[k] = true;
        const Result& r = results[k];
        if (r.usage.seconds < 0) {
            std::printf("  %-6s the run failed (see %s)\n", name_of(page), (folder / name_of(page) / "job.out").c_str());
            continue;
        }
        std::printf("  %-6s %8.2f s  %8.1f MB at the peak  page %.3g MB\n", name_of(page), r.usage.seconds,
                    static_cast<double>(r.usage.peak_kb) / 1024.0, static_cast<double>(r.page_bytes) / 1e6);
    }
    const Result& none = results[static_cast<int>(Page::none)];
    const Result& hidden = results[static_cast<int>(Page::hidden)];
    if (ran[0] && ran[2] && none.usage.seconds > 0 && hidden.usage.seconds > 0)
        std::printf("hidden-line job over the job without the page: time x %.2f (goal 1.6), peak x %.2f;"
                    " %.1f s (goal 120), %.0f MB (goal 2048); %.0f bytes a face beyond the job without the page\n",
                    hidden.usage.seconds / none.usage.seconds,
                    static_cast<double>(hidden.usage.peak_kb) / static_cast<double>(none.usage.peak_kb),
                    hidden.usage.seconds, static_cast<double>(hidden.usage.peak_kb) / 1024.0,
                    1024.0 * static_cast<double>(hidden.usage.peak_kb - none.usage.peak_kb) / faces);
    for (const Page page : {Page::none, Page::plain, Page::hidden})
        std::filesystem::remove_all(folder / name_of(page));
    if (!keep)
        std::filesystem::remove_all(folder);
    return 0;
}
