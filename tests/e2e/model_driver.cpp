// model_driver: makes a model file with first-level superelements for whole
// runs, through the program's own start-up and the data model. Takes the
// program's qualifiers (/NAME, /STATUS=NEW, /INTERFACE=LINE ...).
//
//   superelement            nodes (type, index, number) at (x, y, z)
//   1  first level          (1,1,k) at (k, 0, 0), k = 1..10; elements between
//                           neighbours; the set EDGE of nodes 1 and 10
//   2  first level          (2,1,k) at (0, k, 0), k = 1..4
//   10 assembly of 1, 1, 2  (1,1,k) at (k, 0, 0), k = 1..10; (1,2,k) at
//                           (k, 1, 0), k = 1..4; (2,1,k) at (0, k, 0),
//                           k = 1..4; the set ENDS of (1,1,1) and (1,1,10);
//                           the cylindrical coordinate system CYL about Z
//
// The assembly is current when the model is next opened. Exit code 0 when
// the model was made and closed.
//
// model_driver LIST <qualifiers>: opens the model and lists, for each of
// the superelements 1, 2, 10 and 20 (when there is one), its sets with
// their member nodes and the nodes whose tag digit 1 is set, one "LIST"
// line each.
//
// model_driver NODES <qualifiers>: opens the model and lists, for the
// assembly 10 and assemblies 20 and 30 when there are, its transformations
// (number, kind, matrix) and each node that has a boundary condition, a
// direction, dependencies, inequalities or the NOT-COUPLE mark (in 20:
// every node, with its coordinates and identifications), its included
// locations (SHARED when the location's name names another location that
// holds it too, DANGLING when it names anything else), its names without an
// object and its loads by load case, one "NODE" line each.

#include "application/application.h"
#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns an error code into a yes or no. The message goes to standard error, so the LIST and NODE
// lines on standard output stay free of it; `what` is the name of the call that set the code.
bool ok(int ierr, const char* what)
{
    if (ierr != 0)
        std::cerr << "model_driver: " << what << " failed with " << ierr << "\n";
    return ierr == 0;
}

// How a location's name stands: nothing when the name's object is the
// location, " SHARED" when it is another location that holds the name too,
// " DANGLING" when it is anything else.
std::string name_holder(pg::Ptr name, pg::Ptr location)
{
    // A location without a name has nothing that could point elsewhere, so it gets no mark.
    if (name.is_none())
        return {};
    std::int32_t kind = 0;
    pg::Ptr object;
    pg::GNAMP(name, kind, object);
    // Pointer and kind must both match: the name then leads back to the very location it was read
    // from.
    if (object == location && kind == pg::number(pg::DataType::IncludedLocation))
        return {};
    pg::Ptr other;
    // The name's object is not followed directly. It counts as SHARED only when it turns up in the
    // current superelement's own chain of locations and that location holds the same name; a
    // pointer to anything else falls through to DANGLING.
    for (pg::GFSSOC(other); !other.is_none();) {
        pg::Ptr held;
        pg::GNMSOC(other, held);
        if (other == object && held == name)
            return " SHARED";
        pg::Ptr next;
        pg::GNXSOC(other, next);
        other = next;
    }
    return " DANGLING";
}

// Makes the superelement, enters it under 0 with NEWASU, then stores `kind` in that occurrence.
// build() passes 1 for the first-level superelements and 2 for the assembly. It stops at the first
// step that fails.
bool superelement(std::int32_t type, std::int32_t kind)
{
    int ierr = 0;
    pg::NEWSEL(type, 0, ierr);
    if (!ok(ierr, "NEWSEL"))
        return false;
    std::int32_t index = 0;
    pg::NEWASU(0, type, index, ierr);
    if (!ok(ierr, "NEWASU"))
        return false;
    pg::Ptr occurrence;
    // The occurrence is looked up again because NEWASU hands back an index, while PASUDT needs the
    // pointer.
    pg::GIPASU(type, 1, occurrence, ierr);
    // Both calls share ierr, so a failed lookup skips PASUDT and is still reported, under the name
    // PASUDT.
    if (ierr == 0)
        pg::PASUDT(occurrence, 313, kind, ierr);
    return ok(ierr, "PASUDT");
}

// The call names no superelement: the node goes into the current one, so CURSEL has to come first.
// A failure is reported but does not stop build().
pg::Ptr node(const pg::Nodext& triplet, const pg::Xyz& xyz)
{
    pg::Ptr made;
    int ierr = 0;
    pg::NEWNOD(triplet, xyz, made, ierr);
    ok(ierr, "NEWNOD");
    return made;
}

// Makes a set in the current superelement and fills it with nodes. The nodes must belong to that
// same superelement, which is why build() calls this before it moves on with CURSEL.
void named_set(const char* name, std::initializer_list<pg::Ptr> nodes)
{
    pg::Ptr set;
    int ierr = 0;
    pg::NEWSET(set, ierr);
    if (!ok(ierr, "NEWSET"))
        return;
    pg::DMPNAM(set, name, static_cast<int>(std::string(name).size()), ierr);
    // The set is declared for nodes and for elements, though only nodes are put in.
    pg::PTYSET(set, 0, 0, pg::number(pg::DataType::Node));
    pg::PTYSET(set, 0, 0, pg::number(pg::DataType::Element));
    for (pg::Ptr n : nodes)
        pg::PMBSET(set, 0, 0, pg::number(pg::DataType::Node), n);
}

// Makes all three superelements first, then fills them one after the other by switching the
// current one. The assembly comes last, once the superelements it takes in exist. The result is
// false at the first checked call that fails.
bool build()
{
    if (!superelement(1, 1) || !superelement(2, 1) || !superelement(10, 2))
        return false;
    int ierr = 0;
    pg::CURSEL(1, 0, ierr);
    if (!ok(ierr, "CURSEL"))
        return false;
    // The pointers are kept in order of k, so that the elements and the set EDGE can pick nodes by
    // position: line[0] is node (1,1,1), line[9] is (1,1,10).
    std::vector<pg::Ptr> line;
    for (int k = 1; k <= 10; ++k)
        line.push_back(node({1, 1, k}, {static_cast<float>(k), 0, 0}));
    // Ten nodes give nine elements. Element k joins line[k - 1] and line[k]: element 1 runs from
    // node (1,1,1) to (1,1,2), element 9 from (1,1,9) to (1,1,10).
    for (std::size_t k = 1; k < line.size(); ++k) {
        const std::array<pg::Ptr, 2> ends = {line[k - 1], line[k]};
        pg::Ptr element;
        pg::NEWELB(15, static_cast<std::int32_t>(k), 1, ends, 2, element, ierr);
        if (!ok(ierr, "NEWELB"))
            return false;
    }
    named_set("EDGE", {line.front(), line.back()});
    pg::CURSEL(2, 0, ierr);
    for (int k = 1; k <= 4; ++k)
        node({2, 1, k}, {0, static_cast<float>(k), 0});

    std::int32_t index = 0;
    // Type 1 is listed twice on purpose: the assembly holds two occurrences of it, told apart by
    // the middle number of the node triplets below, (1,1,k) and (1,2,k).
    for (std::int32_t type : {1, 1, 2}) {
        pg::NEWASU(10, type, index, ierr);
        if (!ok(ierr, "NEWASU"))
            return false;
    }
    pg::CURSEL(10, 0, ierr);
    if (!ok(ierr, "CURSEL"))
        return false;
    pg::Ptr first;
    pg::Ptr last;
    for (int k = 1; k <= 10; ++k) {
        const pg::Ptr made = node({1, 1, k}, {static_cast<float>(k), 0, 0});
        (k == 1 ? first : last) = made;
    }
    for (int k = 1; k <= 4; ++k)
        node({1, 2, k}, {static_cast<float>(k), 1, 0});
    for (int k = 1; k <= 4; ++k)
        node({2, 1, k}, {0, static_cast<float>(k), 0});
    named_set("ENDS", {first, last});

    // Nine numbers of a 3 x 3 identity matrix, then three zeros.
    const std::array<float, 12> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    pg::Ptr transformation;
    pg::NEWTRN(1, identity, transformation, ierr);
    if (!ok(ierr, "NEWTRN"))
        return false;
    pg::PTRNKD(transformation, 2);
    pg::Ptr name;
    int status = 0;
    pg::NEWNAM("CYL", 3, name, status, ierr);
    if (!ok(ierr, "NEWNAM"))
        return false;
    // Name and transformation are tied in both directions: the name gets the object it stands for,
    // and the transformation gets the pointer to its name.
    pg::PNAMP(name, pg::number(pg::DataType::Transformation), transformation);
    pg::PTRNIP(transformation, 115, name);
    // Stores 10 in the header as the current superelement. This has to happen while the model is
    // open, since main() closes it right after build().
    pg::PDBVDT(10, application::header_slot::kCurrentSuperelement, 0.0F, 0, ierr);
    return ok(ierr, "PDBVDT");
}

// The text starts with a blank so that callers can append one triplet after another: nodes 1 and
// 10 of the set EDGE give " 1,1,1 1,1,10".
std::string triplet_of(pg::Ptr node)
{
    pg::Nodext key{};
    pg::GNEXIP(node, key);
    return " " + std::to_string(key[0]) + "," + std::to_string(key[1]) + "," + std::to_string(key[2]);
}

void list()
{
    for (std::int32_t type : {1, 2, 10, 20}) {
        // Existence is asked first, so a superelement the model lacks is passed over without an
        // error message; ierr is not looked at here.
        int ierr = 0;
        int exists = 0;
        pg::EXSSEL(type, 0, exists, ierr);
        if (exists == 0)
            continue;
        pg::CURSEL(type, 0, ierr);
        if (!ok(ierr, "CURSEL"))
            return;
        pg::Ptr set;
        // The same call starts and continues the walk: given a none pointer it yields the first
        // set, given a set the one after it, and none at the end.
        for (pg::GNXSET(set); !set.is_none(); pg::GNXSET(set)) {
            std::string name(64, ' ');
            // Goes in as the room in `name` and comes back as the length used, which cuts off the
            // trailing blanks below.
            int n = 64;
            pg::DMGNAM(set, name, n);
            std::string line = "LIST " + std::to_string(type) + " SET ";
            line += name.substr(0, static_cast<std::size_t>(n)) + ":";
            // Members are read through a cursor: open the set, set it to the node members, fetch
            // until a none pointer comes, close. Elements in the set are therefore not listed.
            pg::OPNSET(set);
            pg::RSTSET(set, pg::number(pg::DataType::Node));
            for (;;) {
                std::int32_t super_type = 0;
                std::int32_t super_index = 0;
                std::int32_t data_type = 0;
                pg::Ptr member;
                pg::GMBSET(set, super_type, super_index, data_type, member);
                if (member.is_none())
                    break;
                line += triplet_of(member);
            }
            pg::CLSSET(set);
            std::cout << line << "\n";
        }
        // Printed even when no node is tagged, so each superelement that exists has exactly one
        // TAGGED line.
        std::string tagged = "LIST " + std::to_string(type) + " TAGGED:";
        pg::Ptr node;
        for (pg::GFSNOD(node); !node.is_none();) {
            int digit = 0;
            pg::GNODTG(node, 1, digit);
            if (digit == 1)
                tagged += triplet_of(node);
            pg::Ptr next;
            pg::GNXNOD(node, next);
            node = next;
        }
        std::cout << tagged << "\n";
    }
}

// Gives the twelve numbers as text with three decimals, each after a blank, and hands the
// transformation's number back through `number`.
std::string matrix_text(pg::Ptr transformation, std::int32_t& number)
{
    std::array<float, 12> matrix{};
    pg::GTRNDT(transformation, number, matrix);
    std::ostringstream text;
    text << std::fixed << std::setprecision(3);
    // A negative zero compares equal to 0 and is replaced, so it prints as 0.000 and not as
    // -0.000.
    for (float v : matrix)
        text << " " << (v == 0.0F ? 0.0F : v);
    return text.str();
}

// Lists one assembly in a fixed order: locations, names without an object, transformations, loads
// by load case, then nodes. The data calls work on the current superelement, so everything depends
// on the CURSEL at the top. An assembly that does not exist prints nothing.
void list_nodes(std::int32_t type)
{
    int ierr = 0;
    int exists = 0;
    pg::EXSSEL(type, 0, exists, ierr);
    if (exists == 0)
        return;
    pg::CURSEL(type, 0, ierr);
    if (!ok(ierr, "CURSEL"))
        return;
    std::cout << "NODE SUPERELEMENT " << type << "\n";
    pg::Ptr location;
    for (pg::GFSSOC(location); !location.is_none();) {
        pg::Ptr name;
        pg::GNMSOC(location, name);
        std::string text(129, ' ');
        // Room on the way in, length used on the way out; a location without a name gets 0 and so
        // an empty text.
        int length = 129;
        if (!name.is_none())
            pg::GDANAM(name, text, length);
        else
            length = 0;
        int counter = 0;
        int n = 0;
        // The COUNT printed is the counter stored with the location, read separately from n, the
        // number of triples that are listed after it. The two can thus be compared in the output.
        pg::GNISOC(location, counter);
        pg::GNUSOC(location, n);
        std::cout << "NODE LOCATION " << text.substr(0, static_cast<std::size_t>(length)) << " COUNT " << counter << ":";
        for (int k = 1; k <= n; ++k) {
            std::array<std::int32_t, 3> triple{};
            pg::GSUSOC(location, k, triple);
            std::cout << " " << triple[0] << "," << triple[1] << "," << triple[2];
        }
        std::cout << name_holder(name, location) << "\n";
        pg::Ptr next;
        pg::GNXSOC(location, next);
        location = next;
    }
    // Names that stand without an object (kept when their location went).
    pg::Ptr name;
    for (pg::GFSNAM(name); !name.is_none();) {
        std::int32_t kind = 0;
        pg::Ptr object;
        pg::GNAMP(name, kind, object);
        // A kind of -1 marks a name that has no object; other names are skipped here.
        if (kind == -1) {
            std::string text(129, ' ');
            int length = 129;
            pg::GDANAM(name, text, length);
            std::cout << "NODE NAME " << text.substr(0, static_cast<std::size_t>(length)) << " WITHOUT OBJECT\n";
        }
        pg::Ptr next;
        pg::GNXNAM(name, next);
        name = next;
    }
    int count = 0;
    pg::CNTTRN(count);
    for (int n = 1; n <= count; ++n) {
        pg::Ptr transformation;
        pg::GNTTRN(n, transformation);
        std::int32_t kind = 0;
        pg::GTRNKD(transformation, kind);
        std::int32_t number = 0;
        // Has to run before the output statement: it also sets `number`, which that statement
        // prints ahead of the matrix.
        const std::string matrix = matrix_text(transformation, number);
        std::cout << "NODE TRANSFORMATION " << number << " KIND " << kind << ":" << matrix << "\n";
    }
    int cases = 0;
    pg::CNTLOD(213, cases);
    for (int n = 1; n <= cases; ++n) {
        pg::Ptr lc;
        pg::GNTLCA(n, lc);
        std::int32_t number = 0;
        pg::GLCADT(lc, 218, number);
        // Each load case keeps a separate chain of loads per kind. Kind 2 is printed as NODE with
        // the node's triplet, kind 9 as ELEMENT with the type and index of the superelement the
        // element stands for.
        for (int kind : {2, 9}) {
            pg::Ptr head;
            // The chain is followed through OlderInCase, so the loads come out from the newest to
            // the oldest.
            for (pg::GLCAIP(lc, pg::lip::load_head(kind), head); !head.is_none();) {
                pg::Ptr object;
                pg::GLHDIP(head, pg::lip::LoadedObject, object);
                std::ostringstream line;
                line << "NODE LOADCASE " << number << (kind == 2 ? " NODE" : " ELEMENT");
                if (kind == 2) {
                    line << triplet_of(object);
                } else {
                    std::int32_t t = 0;
                    std::int32_t i = 0;
                    pg::GELIDT(object, pg::lidata::SuperelementType, t);
                    pg::GELIDT(object, pg::lidata::SuperelementIndex, i);
                    line << " " << t << "," << i;
                }
                line << ":";
                pg::Ptr entry;
                for (pg::GIPLDF(head, entry); !entry.is_none();) {
                    std::array<std::int32_t, 2> words{};
                    pg::GLODIX(entry, kind == 2 ? 2 : 1, words);
                    // `ni` and `nr` tell GLODAR how much the arrays hold and come back as the
                    // counts to print; the arrays must be at least as large as these starting
                    // values.
                    int ni = 2;
                    std::array<std::int32_t, 2> integers{};
                    int nr = 12;
                    std::array<float, 12> reals{};
                    pg::GLODAR(entry, ni, integers, nr, reals);
                    // A node load with words 1 and 0, the integer 3 and the reals 0.5 and 2 prints
                    // as " [1/0 3 0.5 2]"; an element load leaves out the "1/0 " part.
                    line << " [";
                    if (kind == 2)
                        line << words[0] << "/" << words[1] << " ";
                    for (int k = 0; k < ni; ++k)
                        line << integers[static_cast<std::size_t>(k)] << " ";
                    for (int k = 0; k < nr; ++k)
                        line << (k > 0 ? " " : "") << reals[static_cast<std::size_t>(k)];
                    line << "]";
                    pg::Ptr next;
                    pg::GNXLOD(entry, next);
                    entry = next;
                }
                std::cout << line.str() << "\n";
                pg::Ptr older;
                pg::GLHDIP(head, pg::lip::OlderInCase, older);
                head = older;
            }
        }
    }
    pg::Ptr node;
    for (pg::GFSNOD(node); !node.is_none();) {
        // The findings are gathered first, because only at the end is it known whether the node
        // has anything to print.
        std::ostringstream line;
        pg::Ptr condition;
        pg::GNODIP(node, 0, pg::lip::Boundary, condition);
        if (!condition.is_none()) {
            std::int32_t number = 0;
            pg::Bndcod codes{};
            pg::Ptr chain;
            pg::GBNDIP(condition, number, codes, chain);
            line << " BC";
            for (std::int32_t c : codes)
                line << " " << c;
            // Dependencies hang on the boundary condition, so DEP can only appear after BC on a
            // line.
            for (pg::Ptr entry = chain; !entry.is_none();) {
                pg::Ptr dependent;
                std::int32_t kind2 = 0;
                std::int32_t kind1 = 0;
                std::array<pg::Ptr, 1> independent{};
                std::array<std::int32_t, 1> kinds{};
                std::array<float, 36> c{};
                // Room for one independent node, matching the arrays of length 1: each entry of
                // the chain is printed as one DEP with one node.
                int n = 1;
                std::int32_t chain_count = 0;
                pg::GDEPIP(entry, dependent, kind2, independent, kinds, kind1, c, n, chain_count);
                line << " DEP" << triplet_of(independent[0]);
                // The 36 coefficients form a 6 x 6 table whose first index runs fastest: k = 8
                // prints as c(3,2). Zeros are left out.
                for (std::size_t k = 0; k < 36; ++k)
                    if (c[k] != 0.0F)
                        line << " c(" << k % 6 + 1 << "," << k / 6 + 1 << ")=" << c[k];
                pg::Ptr next;
                pg::GDEPNX(entry, next);
                entry = next;
            }
        }
        pg::Ptr direction;
        pg::GNODIP(node, 0, pg::lip::Transformation, direction);
        if (!direction.is_none()) {
            std::int32_t number = 0;
            std::array<float, 12> matrix{};
            pg::GTRNDT(direction, number, matrix);
            // Only the number is printed; the matrix stands in the TRANSFORMATION line of the same
            // number.
            line << " DIRECTION " << number;
        }
        pg::Ptr inequality;
        pg::GNODIP(node, 0, pg::lip::FirstInequality, inequality);
        while (!inequality.is_none()) {
            pg::Ptr first;
            pg::Ptr second;
            std::array<float, 42> values{};
            std::array<std::int32_t, 42> codes{};
            pg::GIEQIP(inequality, first, second, values, codes, ierr);
            line << " IEQ" << triplet_of(second);
            // Six rows by seven columns, first index fastest: k = 41 prints as A(6,7). The code
            // decides whether a place is printed, so a value whose code is 0 does not show.
            for (std::size_t k = 0; k < 42; ++k)
                if (codes[k] != 0)
                    line << " A(" << k % 6 + 1 << "," << k / 6 + 1 << ")=" << codes[k] << ",B=" << values[k];
            pg::Ptr older;
            pg::GIEQLK(inequality, older);
            inequality = older;
        }
        // Collected for the nodes of all assemblies but printed for 20 alone.
        std::string ids;
        pg::Ptr entry;
        pg::GNODIP(node, 0, pg::lip::FirstEntry, entry);
        while (!entry.is_none()) {
            pg::Nodext key{};
            pg::GNPTKY(entry, key);
            ids += " " + std::to_string(key[0]) + "," + std::to_string(key[1]) + "," + std::to_string(key[2]);
            pg::Ptr next;
            pg::GNPTIP(entry, pg::lip::PermutationNext, next);
            entry = next;
        }
        if (type == 20) {
            pg::Xyz xyz{};
            pg::GNODXZ(node, xyz);
            line << " AT";
            for (float v : xyz) {
                // Rounding to thousandths keeps tiny float differences out of the listing. -0.0004
                // rounds to a negative zero, which the next line turns into a plain 0.
                const double rounded = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
                line << " " << (rounded == 0.0 ? 0.0 : rounded);
            }
            line << " IDS" << ids;
        }
        int mark = 0;
        pg::GNODTG(node, 5, mark);
        if (mark == 1)
            line << " NOT-COUPLE";
        // Outside assembly 20, a node for which nothing was found gets no line.
        if (!line.str().empty() || type == 20)
            std::cout << "NODE" << triplet_of(node) << ":" << line.str() << "\n";
        pg::Ptr next;
        pg::GNXNOD(node, next);
        node = next;
    }
}

}  // namespace

// Brings the program up in order (registration, shell, application, run, model), does the one job
// asked for, then closes the model before ending the run. Without LIST or NODES as the first word,
// the job is build().
int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    const bool listing = !words.empty() && words.front() == "LIST";
    const bool nodes = !words.empty() && words.front() == "NODES";
    // The mode word is this driver's own and is taken out, so that the program sees only its
    // qualifiers.
    if (listing || nodes)
        words.erase(words.begin());
    application::REGMOD();
    const std::string command_line = application::program_command_line("QUBRIX", " " + jurvak::ArgWordsToCmdLine(words));
    if (vestul::StartShell(0, "QUBRIX", command_line, 0) != 0)
        return 1;
    application::INIAPP();
    std::string name, description, version, information, remark, date;
    application::APPVRS(name, description, version, information, remark, date);
    int done = 0;
    jurvak::BGNRUN(name, description, version, information, remark, date, "NONE", done);
    int status = 0;
    application::OPNMOD(status);
    if (status != 0)
        return 1;
    if (nodes)
        for (std::int32_t type : {10, 20, 30})
            list_nodes(type);
    // list() returns nothing, so the comma supplies the true. Both listings count as done whatever
    // they printed; only build() can make this false.
    const bool built = listing ? (list(), true) : nodes ? true : build();
    // The model is closed even when build() failed. `status` is overwritten here, so the exit code
    // reflects the closing as well as the building.
    application::CLSMOD(status);
    jurvak::ENDRUN(name);
    return built && status == 0 ? 0 : 1;
}
