// The program status report and the node coordinate reports of the current
// superelement and of a set.

#include "reports/frame.h"

#include "application/application.h"
#include "foundation/print/trevin.h"
#include "foundation/utility/jurvak.h"

#include <array>

namespace {

using reports::detail::fitted;
namespace setting = application::setting;

// A text setting without its trailing blanks.
std::string text_setting(int number)
{
    std::string text;
    application::GETC(number, text, 80);
    // GETC is asked for 80 characters; cutting at TRMLEN keeps the padding out of the names that
    // FILNAM joins.
    text.resize(static_cast<std::size_t>(jurvak::TRMLEN(text)));
    return text;
}

// The file name made of the prefix and model name settings and the extension
// setting given, cut to the 44 columns of the report.
std::string model_file_name(int extension)
{
    std::string full;
    jurvak::FILNAM(text_setting(setting::kFilePrefix), text_setting(setting::kModelName), text_setting(extension), full);
    return fitted(full, 44);
}

// The coordinates, the boundary mark and the count of existing degrees of
// freedom of a node into a value line.
void put_node(std::string& line, pg::Ptr node, std::string_view letter, int decimals)
{
    pg::Xyz xyz{};
    pg::GNODXZ(node, xyz);
    // The column arguments count from 1: the three fields are 33-46, 48-61 and 63-76, under the
    // dashes of the table heading. The string indexes 77 and 78 further down count from 0 and are
    // columns 78 and 79.
    for (int i = 0; i < 3; ++i)
        jurvak::PUTREA(line, 33 + 15 * i, 46 + 15 * i, letter, decimals, xyz[static_cast<std::size_t>(i)]);
    // A node without a boundary condition keeps these values: six degrees of freedom and no mark.
    int existing = 6;
    bool marked = false;
    if (const std::optional<reports::detail::NodeBoundary> boundary = reports::detail::node_boundary(node)) {
        existing = 0;
        for (std::int32_t code : boundary->codes) {
            // Any code above 0 sets the mark, and -1 stands for a degree of freedom that does not
            // exist. Codes 0, 0, 1, -1, -1, -1 give "X" and 3.
            if (code > 0)
                marked = true;
            if (code != -1)
                ++existing;
        }
    }
    line[77] = marked ? 'X' : ' ';
    // A single character is enough, as six codes give a count from 0 to 6.
    line[78] = static_cast<char>('0' + existing);
}

// Fills the first three columns and leaves 25-31 to the caller: PRINDC puts the internal number
// there, PRINDS the number of identifications.
void put_triplet(std::string& line, const pg::Nodext& triplet)
{
    jurvak::PUTINT(line, 1, 7, triplet[0]);
    jurvak::PUTINT(line, 9, 15, triplet[1]);
    jurvak::PUTINT(line, 17, 23, triplet[2]);
}

const std::array<std::string, 3> kCoordinateTitles = {
    "SUP.EL  SUP.EL  EXT.    INT.                C O O R D I N A T E S           BOU",
    "TYPE    INDEX   NO.     NO.            X              Y              Z      /ND",
    "------- ------- ------- ------- -------------- -------------- -------------- --",
};

// Differs from the titles of PRINDC only in the fourth column, so both tables share the dashes and
// the column positions of put_node and put_triplet.
const std::array<std::string, 3> kSetTitles = {
    "SUP.EL  SUP.EL  EXT.    # of                C O O R D I N A T E S           BOU",
    "TYPE    INDEX   NO.     NODES          X              Y              Z      /ND",
    kCoordinateTitles[2],
};

}  // namespace

// Builds all six lines before writing any. The third stays blank and parts the file names from the
// tolerances, which is why the tolerance lines start at index 3.
void reports::PRISTA(int screen, std::string_view letter, int decimals)
{
    detail::sub_heading(screen, "STATUS", 6, 0);
    trevin::TABHDG({}, 0);
    std::array<std::string, 6> lines;
    lines.fill(std::string(78, ' '));
    lines[0].replace(0, 10, "MODEL FILE");
    // 34 plus 44 is 78, so a name of the full width ends exactly at the end of the line. Index 34
    // is column 35, where the tolerance values start too.
    lines[0].replace(34, 44, model_file_name(setting::kModelFileExtension));
    lines[1].replace(0, 8, "LOG FILE");
    lines[1].replace(34, 44, model_file_name(setting::kJournalExtension));
    const std::array<std::pair<std::string_view, int>, 3> tolerances = {{
        {"COORDINATE-TOLERANCE", setting::kCoordinateTolerance},
        {"ANGLE-TOLERANCE", setting::kAngleTolerance},
        {"UNIT-VECTOR-TOLERANCE", setting::kUnitVectorTolerance},
    }};
    for (std::size_t i = 0; i < tolerances.size(); ++i) {
        std::string& line = lines[3 + i];
        line.replace(0, tolerances[i].first.size(), tolerances[i].first);
        float value = 0.0F;
        application::GETR(tolerances[i].second, value);
        jurvak::PUTREA(line, 35, 48, letter, decimals, value);
    }
    detail::Lines out(screen);
    // Room is asked for the whole block first, then line by line; a refusal at either point ends
    // the report.
    if (!out.room(6))
        return;
    for (std::string& line : lines) {
        if (!out.room(1))
            return;
        out.write(line);
    }
}

void reports::PRINDC(int screen, int /*page_length*/, std::string_view letter, int decimals, int digit, int value)
{
    if (!detail::begin_table(screen, "NODE COORDINATES", kCoordinateTitles))
        return;
    detail::Lines out(screen);
    detail::SelectedNodes selection(digit, value);
    for (pg::Ptr node; selection.next(node);) {
        std::string line(detail::kLineWidth, ' ');
        put_node(line, node, letter, decimals);
        // The coordinates are put into the line once; the callback then adds what belongs to each
        // identification. The internal number is the selection's position, the same on every line
        // of a node.
        const bool going_on = detail::write_per_identification(
            out, node, line,
            [&](std::string& l, const pg::Nodext& triplet) {
                put_triplet(l, triplet);
                jurvak::PUTINT(l, 25, 31, selection.position());
            },
            "PRINDC");
        if (!going_on)
            return;
    }
    if (!out.any())
        detail::say_empty(screen, -510);
}

// Walks the set's node members between OPNSET and CLSSET. Once the set is open, no path may return
// early, or it would stay open: the loop is left by break, and a failed superelement line skips
// only the printing.
void reports::PRINDS(int screen, std::string_view letter, int decimals, pg::Ptr set)
{
    pg::OPNSET(set);
    pg::RSTSET(set, pg::number(pg::DataType::Node));
    std::string name;
    int length = 0;
    pg::DMGNAM(set, name, length);
    std::string superelement;
    if (detail::superelement_line(superelement)) {
        // The set name goes into the superelement line at columns 46-60: seven characters of
        // label, then eight of name. The line must have at least 45 characters, as replace throws
        // when it starts past the end.
        superelement.replace(45, 7, "  SET: ");
        superelement.replace(52, 8, fitted(name, 8));
        detail::sub_heading(screen, "NODE COORDINATES", 25, 1);
        detail::table_heading(superelement, kSetTitles);
        detail::Lines out(screen);
        bool ended = false;
        for (;;) {
            std::int32_t type = 0;
            std::int32_t index = 0;
            std::int32_t data_type = 0;
            pg::Ptr node;
            pg::GMBSET(set, type, index, data_type, node);
            if (node.is_none())
                break;
            std::string line(detail::kLineWidth, ' ');
            put_node(line, node, letter, decimals);
            pg::Ptr entry;
            // Only the first identification is printed, and the walk along the chain merely counts
            // the rest. A node with three gives one line with the first triplet and 3; a node with
            // none shows zeros.
            pg::GNODIP(node, 0, pg::lip::FirstEntry, entry);
            int identifications = 0;
            pg::Nodext triplet{};
            if (!entry.is_none())
                pg::GNPTKY(entry, triplet);
            dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::NodePermutationTree, "PRINDS");
            while (!entry.is_none()) {
                walk.step();
                ++identifications;
                pg::Ptr next;
                pg::GNPTIP(entry, pg::lip::PermutationNext, next);
                entry = next;
            }
            put_triplet(line, triplet);
            jurvak::PUTINT(line, 25, 31, identifications);
            if (!out.room(1)) {
                ended = true;
                break;
            }
            out.write(line);
        }
        // A refused line can leave nothing written although the set has nodes, so the empty
        // message also needs the loop to have run to its end.
        if (!ended && !out.any())
            detail::say_empty(screen, -510);
    }
    pg::CLSSET(set);
}
