// A stand-in for the sub-modelling program, started by RUN SUB-MODELLING
// when TARNO_PELKAN names it. It reads ./PELKAN.INP and checks its fixed
// layout column by column, writes what it saw as key=value lines to the file
// named by PELKAN_STANDIN_REPORT, creates ./PELKANEL.MOD (the file the run
// removes afterwards) and exits with PELKAN_STANDIN_EXIT (default 0).
// A layout fault is written as "error=..." and ends it with exit code 90.
//
// It parses the file with its own code, not the program's formatter, so a
// fault there cannot hide behind the same fault here.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Also returned when PELKAN.INP can't be opened, so a missing file and a bad column end with the
// same code; the error line of the report tells them apart.
constexpr int kLayoutFault = 90;

// Lines are kept in memory in the order they were added and reach the disk only through write(),
// so each way out of the program has to call it.
struct Report {
    std::vector<std::string> lines;
    void add(const std::string& key, const std::string& value) { lines.push_back(key + "=" + value); }
    void write() const
    {
        const char* path = std::getenv("PELKAN_STANDIN_REPORT");
        if (path == nullptr)
            return;
        std::ofstream out(path);
        for (const std::string& line : lines)
            out << line << '\n';
    }
};

// Global so that fault() can still write out the values gathered before the bad line.
Report report;

// Takes a zero-based line index and reports it from 1. As it never returns, the checks below can
// go on without a failure path of their own.
[[noreturn]] void fault(std::size_t line, const std::string& what)
{
    report.add("error", what + " at line " + std::to_string(line + 1));
    report.write();
    std::cerr << "pelkan stand-in: " << what << " at line " << line + 1 << '\n';
    std::exit(kLayoutFault);
}

// A cursor over the lines: each read moves on by one through next(), so the order of calls in main
// is itself the expected order of the file. integer() only parses a field and moves nothing.
class Reader {
public:
    explicit Reader(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    void comment(const std::string& text)
    {
        const std::string& line = next();
        if (line != " " + text)
            fault(at_, "comment line differs: '" + line + "'");
    }

    // A record line: blank, identifier in 2..9, nrec in 10..19; the rest of
    // the line is handed back, its length checked.
    std::string record(const std::string& identifier, long nrec, std::size_t length)
    {
        const std::string& line = next();
        // The length is checked first because the fixed substr calls below rely on it. A carriage
        // return left before the newline would count as a column.
        if (line.size() != length)
            fault(at_,
                  identifier + " line has " + std::to_string(line.size()) + " columns, not " + std::to_string(length));
        if (line.compare(0, 9, " " + identifier) != 0)
            fault(at_, "identifier in columns 2-9 is not " + identifier);
        if (integer(line.substr(9, 10)) != nrec)
            fault(at_, identifier + " nrec in columns 10-19 is not " + std::to_string(nrec));
        return line.substr(19);
    }

    // An I10 field: right-justified digits with an optional sign.
    long integer(const std::string& field)
    {
        // The whole field has to match, so trailing blanks, an all-blank field or a plus sign are
        // faults.
        static const std::regex form(" *-?[0-9]+");
        if (field.size() != 10 || !std::regex_match(field, form))
            fault(at_, "'" + field + "' is no I10 field");
        return std::stol(field);
    }

    // A text record's rest: one blank, then 260 columns.
    std::string text(const std::string& identifier)
    {
        // 280 columns are the 19 of the record head, the blank and the 260 of text, so rest holds
        // 261 characters and rest[0] exists.
        const std::string rest = record(identifier, 1, 280);
        if (rest[0] != ' ')
            fault(at_, identifier + " column 20 is not blank");
        std::string value = rest.substr(1);
        // For an all-blank text the search gives npos, and npos + 1 wraps to 0, so everything is
        // erased and the value is empty. Leading blanks are kept.
        value.erase(value.find_last_not_of(' ') + 1);
        return value;
    }

    const std::string& next()
    {
        // The first call wraps at_ from its largest value to 0. At the end of the file the fault
        // names the line after the last one.
        if (++at_ >= lines_.size())
            fault(at_, "file ends early");
        const std::string& line = lines_[at_];
        if (line.empty() || line[0] != ' ')
            fault(at_, "column 1 is not blank");
        return line;
    }

    void end()
    {
        if (at_ + 1 != lines_.size())
            fault(at_ + 1, "lines after SMENDFIL");
    }

    // Index of the line read last; public so that main can name that line in its own faults.
    std::size_t at_ = static_cast<std::size_t>(-1);

private:
    std::vector<std::string> lines_;
};

}  // namespace

int main(int argc, char** /*argv*/)
{
    report.add("argc", std::to_string(argc));
    // getcwd ends the path with a null; c_str() below drops the unused rest of the buffer.
    std::string cwd(4096, '\0');
    if (::getcwd(cwd.data(), cwd.size()) != nullptr)
        report.add("cwd", cwd.c_str());

    std::ifstream in("PELKAN.INP", std::ios::binary);
    if (!in) {
        report.add("error", "no PELKAN.INP");
        report.write();
        return kLayoutFault;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    Reader file(lines);

    file.comment("% SMCOOTOL <nrec> <cotol> * Coordinate tolerance");
    const std::string tolerance = file.record("SMCOOTOL", 1, 35);
    // Zero has its own form, as other values need a first digit of 1 to 9. The pattern leaves the
    // width of nonzero values open; the 35 columns asked of record() fix it at 35 - 19 = 16.
    static const std::regex e16(" *-?[1-9]\\.[0-9]{6}E[-+][0-9]{2}|    0\\.000000E\\+00");
    if (!std::regex_match(tolerance, e16))
        fault(file.at_, "'" + tolerance + "' is no 1PE16.6 field");
    report.add("tolerance", tolerance.substr(tolerance.find_first_not_of(' ')));

    file.comment("% SMMATELN <nrec> <match> * Match node/node or node/element");
    report.add("match", std::to_string(file.integer(file.record("SMMATELN", 1, 29))));
    file.comment("% SMMIXDOF <nrec> <mixdof> * Mixed 3 to 6 DOF on or off");
    report.add("mixdof", std::to_string(file.integer(file.record("SMMIXDOF", 1, 29))));

    file.comment("% SMGLOPRF <nrec> <gprfix> * Global results file prefix");
    report.add("results_prefix", file.text("SMGLOPRF"));
    file.comment("% SMGLONAM <nrec> <gname>  * Global results file name");
    report.add("results_name", file.text("SMGLONAM"));
    file.comment("% SMSUBPRF <nrec> <sprfix> * File prefix for the sub-model");
    report.add("submodel_prefix", file.text("SMSUBPRF"));
    file.comment("% SMSUBNAM <nrec> <sname>  * File name for the sub-model");
    report.add("submodel_name", file.text("SMSUBNAM"));

    file.comment("% SMSSCOPE <nrec> <scopfl> <nsel> * Super element scope");
    // Read without record(), since nrec here depends on nsel, which stands later in the same line.
    const std::string& scope_line = file.next();
    if (scope_line.size() != 39 || scope_line.compare(0, 9, " SMSSCOPE") != 0)
        fault(file.at_, "SMSSCOPE line is not 39 columns with its identifier");
    const long nrec = file.integer(scope_line.substr(9, 10));
    const long code = file.integer(scope_line.substr(19, 10));
    const long selected = file.integer(scope_line.substr(29, 10));
    // With three super elements selected, nrec has to be 4.
    if (nrec != selected + 1)
        fault(file.at_, "SMSSCOPE nrec is not nsel + 1");
    // Code 0 goes with an empty selection and only with it; 1 and 2 need a nonzero nsel.
    if (code < 0 || code > 2 || (code == 0) != (selected == 0))
        fault(file.at_, "SMSSCOPE scope code does not fit nsel");
    report.add("scope", std::to_string(code));
    report.add("nsel", std::to_string(selected));
    // Without a selection the heading and the entries are both absent, and SMENDFIL follows at
    // once.
    if (selected > 0) {
        file.comment("%          <supel>  <index> * Super element no and index");
        for (long k = 1; k <= selected; ++k) {
            const std::string& entry = file.next();
            if (entry.size() != 29 || entry.compare(0, 9, "         ") != 0)
                fault(file.at_, "entry line is not 9 blanks and two I10 fields");
            report.add("entry" + std::to_string(k), std::to_string(file.integer(entry.substr(9, 10))) + " " +
                                                        std::to_string(file.integer(entry.substr(19, 10))));
        }
    }
    file.comment("% SMENDFIL <nrec>          * End of file detected");
    file.record("SMENDFIL", 1, 19);
    file.end();

    // Reached only when the whole layout passed. The temporary stream closes at the end of the
    // statement, so the file is complete before the exit.
    std::ofstream("PELKANEL.MOD") << "scratch of the stand-in\n";
    report.write();
    // Looked up last, so a layout fault wins over the requested exit code. Text that is no number
    // gives 0.
    const char* code_text = std::getenv("PELKAN_STANDIN_EXIT");
    return code_text != nullptr ? std::atoi(code_text) : 0;
}
