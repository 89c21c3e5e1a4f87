// The READ command (READCM) and the reader driver (RSUPEL): the passes over
// an interface file, the IDENT check, the identifier look-up, the hand-over
// of each record to its reader and the count of rejected cards.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "application/application.h"
#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <set>
#include <string>

namespace {

using interfacefile::detail::Reading;
using interfacefile::detail::say;
using interfacefile::detail::say_integer;

constexpr int kErrorLimit = 100;  // more rejected cards than this end the reading
constexpr int kProgressStep = 400;
// Lines read between two abort tests: a few milliseconds of reading, so that
// an abort ends a read of any size at once.
constexpr int kAbortTestLines = 1024;

// How one pass of the driver went on.
enum class PassEnd { Done, Fatal, Stopped };

constexpr int kPasses = 4;

// A superelement's directory lists the records of its data in one model
// file record: what that allows, and what to do.
void say_directory_full()
{
    const std::string records = std::to_string(dorvel::kWordsPerRecord);
    zantip::MSGPUT("THE SUPERELEMENT DOES NOT FIT IN ITS DIRECTORY, WHICH LISTS AT");
    zantip::MSGPUT("MOST " + records + " RECORDS OF THE MODEL FILE (1 GB; ABOUT 2.4 MILLION");
    zantip::MSGPUT("NODES OR ELEMENTS). SPLIT IT INTO SMALLER SUPERELEMENTS.");
    zantip::MSGPUT("Reading of superelement stopped.");
    zantip::MSGPUT("Superelement is not complete.");
    zantip::MSGUSE(-1);
}

struct Driver;
// What a pass does with a record it identified: sets good to 0 when the
// record's reader rejected it.
using Handler = void (*)(Driver& d, int& good);

struct Driver {
    Reading r;
    int verbose = 1;
    int errors = 0;
    int nodes = 0;
    int elements = 0;
    bool morssol = false;
    std::set<std::string> reported;  // identifiers already reported as not interpreted
    int read_good = 1;
    int fatal = 0;
    // The readers of each pass by identifier position; none where the pass
    // passes the record over.
    std::array<std::array<Handler, interfacefile::kIdentifierCount>, kPasses + 1> readers{};
    // Each pass converts the values of the records it hands on only: the
    // first pass has read and converted every line already.
    std::array<interfacefile::detail::IdentifierSet, kPasses + 1> converted{};
    // What the first pass met: the identifiers by position, whether an
    // unknown one, and the records identified.
    interfacefile::detail::IdentifierSet seen{};
    bool unknown_seen = false;
    int records_in_pass = 0;
    // What the first pass saw of the element cards, so that pass 3 takes
    // its memory at once: their number and their fields after the fourth,
    // the most nodes they can name.
    int element_position = -1;
    std::size_t element_cards = 0;
    std::size_t element_node_fields = 0;

    Driver();

    // A failure that ends the READ at once: no rewind and no end counts.
    PassEnd end_at_once(int message)
    {
        say(message);
        read_good = 0;
        fatal = 1;
        return PassEnd::Fatal;
    }
    // A first card whose fields do not stand in their columns ("IDENT 1 1 3
    // 0" typed free-format) is refused like any other first card, with the
    // lines that say why and where.
    PassEnd first_card_not_ident()
    {
        interfacefile::REAMSG(-3);
        if (const std::string_view name = interfacefile::detail::out_of_columns(r.identifier); !name.empty())
            say_not_in_columns(name);
        zantip::MSGUSE(-1);
        read_good = 0;
        fatal = 1;
        return PassEnd::Fatal;
    }
    // A known card typed free-format: its values are not where they would
    // be read, so the superelement would be read wrong if it were passed
    // over as unknown identifiers are.
    PassEnd card_not_in_columns(std::string_view name)
    {
        say_not_in_columns(name);
        zantip::MSGUSE(-1);
        read_good = 0;
        fatal = 1;
        return PassEnd::Fatal;
    }
    void say_not_in_columns(std::string_view name) const
    {
        interfacefile::detail::add_not_in_columns(name);
        interfacefile::detail::add_near_line(r.first_line, r.identifier);
    }
    PassEnd read_failed()
    {
        interfacefile::detail::say_read_failure(r);
        read_good = 0;
        fatal = 1;
        return PassEnd::Fatal;
    }

    // Whether a pass after the first hands a record on or says anything
    // about one: when it does not, reading the file again gives what the
    // first pass gave, and the pass shows its messages without reading.
    bool reads(int pass) const;
    void announce(int pass) const;
    PassEnd replay(int pass) const;
    PassEnd run_pass(int pass);
};

void print_text_lines(const Reading& r)
{
    std::int32_t lines = 0;
    if (!interfacefile::to_integer(r.value(3), lines))
        lines = 0;
    lines = std::clamp(lines, 0, interfacefile::kTextCapacity);
    if (lines > 0) {
        for (int k = 0; k < lines; ++k)
            zantip::MSGPUT(r.text[static_cast<std::size_t>(k)]);
        zantip::MSGUSE(0);
    }
    zantip::MSGPUT(" ");
    zantip::MSGUSE(0);
}

void not_interpreted(Driver& d, int& /*good*/)
{
    if (d.reported.insert(d.r.identifier).second) {
        interfacefile::REAMSG(-9);
        zantip::MSGTXT(d.r.identifier);
        zantip::MSGUSE(-1);
    }
}

// A record handed to its reader and nothing more.
template <void (*Reader)(Reading&, int&)>
void plain(Driver& d, int& good)
{
    Reader(d.r, good);
}

struct PassReader {
    int pass;
    std::string_view identifier;
    Handler handler;
};

// clang-format off
// Records not named for a pass are passed over in it. SCONCEPT, TDSCONC,
// SCONMESH, SCONPLIS and the SPRO* property records are accepted and kept
// nowhere; pass 2 hands nothing on.
const PassReader kPassReaders[] = {
    {1, "BNTRCOS ", plain<interfacefile::detail::RBNTRC>},
    {1, "GNODE   ", [](Driver& d, int& good) { ++d.nodes; interfacefile::detail::RGNODE(d.r, good); }},
    {1, "BGRAV   ", plain<interfacefile::detail::RLOAD>},
    {1, "BRIGAC  ", plain<interfacefile::detail::RLOAD>},
    {1, "BRIGVE  ", plain<interfacefile::detail::RLOAD>},
    {1, "MORSSOL ", [](Driver& d, int&) { d.morssol = true; }},
    {1, "TEXT    ", [](Driver& d, int&) { print_text_lines(d.r); }},
    {1, "DATE    ", [](Driver& d, int&) { print_text_lines(d.r); }},
    {1, "AMDACCL ", not_interpreted}, {1, "AMDDAMP ", not_interpreted}, {1, "AMDDISP ", not_interpreted},
    {1, "AMDLOAD ", not_interpreted}, {1, "AMDMASS ", not_interpreted}, {1, "AMDSTIFF", not_interpreted},
    {1, "AMDVELO ", not_interpreted}, {1, "TDNODE  ", not_interpreted}, {1, "TDLOAD  ", not_interpreted},

    {3, "BNBCD   ", plain<interfacefile::detail::RBNBCD>},
    {3, "BNDOF   ", plain<interfacefile::detail::RBNDOF>},
    {3, "GCOORD  ", plain<interfacefile::detail::RGCOOR>},
    {3, "GELMNT1 ", [](Driver& d, int& good) { ++d.elements; interfacefile::detail::RGELM1(d.r, good); }},
    {3, "BNDISPL ", plain<interfacefile::detail::RLOAD>},
    {3, "BNLOAD  ", plain<interfacefile::detail::RLOAD>},
    {3, "BNACCLO ", plain<interfacefile::detail::RLOAD>},
    {3, "BNTEMP  ", plain<interfacefile::detail::RLOAD>},
    {3, "BNLOAX  ", plain<interfacefile::detail::RLOAD>},
    {3, "GSETMEMB", plain<interfacefile::detail::RSETDF>},

    {4, "BLDEP   ", plain<interfacefile::detail::RBLDEP>},
    {4, "GELREF1 ", plain<interfacefile::detail::RGELR1>},
    {4, "BEUSLO  ", plain<interfacefile::detail::RLOAD>},
    {4, "BELLO2  ", plain<interfacefile::detail::RLOAD>},
    {4, "BEUVLO  ", plain<interfacefile::detail::RLOAD>},
    {4, "BELOAD1 ", plain<interfacefile::detail::RLOAD>},
    {4, "BEISTE  ", plain<interfacefile::detail::RLOAD>},
    {4, "BELLAX  ", plain<interfacefile::detail::RLOAD>},
    {4, "TDSETNAM", plain<interfacefile::detail::RSETNM>},
    {4, "GSETMEMB", plain<interfacefile::detail::RSETMB>},
};
// clang-format on

Driver::Driver()
{
    const int ident = interfacefile::find_identifier("IDENT   ");
    element_position = interfacefile::find_identifier("GELMNT1 ");
    for (const PassReader& entry : kPassReaders) {
        const int position = interfacefile::find_identifier(entry.identifier);
        assert(position >= 0 && "a record with a reader is in the identifier table");
        readers[static_cast<std::size_t>(entry.pass)][static_cast<std::size_t>(position)] = entry.handler;
    }
    for (int pass = 2; pass <= kPasses; ++pass) {
        auto& set = converted[static_cast<std::size_t>(pass)];
        for (std::size_t k = 0; k < set.size(); ++k)
            set[k] = readers[static_cast<std::size_t>(pass)][k] != nullptr;
        set[static_cast<std::size_t>(ident)] = true;  // the first card is checked in every pass
    }
}

bool Driver::reads(int pass) const
{
    if (pass == 1 || unknown_seen)
        return true;
    const auto& handlers = readers[static_cast<std::size_t>(pass)];
    for (std::size_t k = 0; k < handlers.size(); ++k)
        if (seen[k] && handlers[k] != nullptr)
            return true;
    return false;
}

void Driver::announce(int pass) const
{
    const int shown = morssol ? pass : (pass == 1 ? 1 : pass - 1);
    interfacefile::REAMSG(-1);
    zantip::MSGINT(shown);
    zantip::MSGUSE(0);
}

// A pass that would read the same records as the first and hand none on:
// its announcement and record counts as reading would show them.
PassEnd Driver::replay(int pass) const
{
    announce(pass);
    if (verbose == 0)
        for (int records = kProgressStep; records <= records_in_pass; records += kProgressStep)
            say_integer(-7, records, 0);
    return PassEnd::Done;
}

PassEnd Driver::run_pass(int pass)
{
    platform::rewind_unit(r.unit);
    // Every pass starts from the start card, whatever the pass before left.
    interfacefile::reset_look_ahead();
    r.lines = -1;
    r.status = 0;
    r.node_counter = 0;
    r.converted = pass == 1 ? nullptr : &converted[static_cast<std::size_t>(pass)];
    announce(pass);

    r.next();  // primes the look-ahead card
    if (r.status != 0)
        return read_failed();
    if (r.end_of_file != 0)
        return end_at_once(-2);
    r.next();
    if (r.status != 0)
        return read_failed();
    if (r.identifier != "IDENT   ")
        return first_card_not_ident();
    std::int32_t level = 0;
    if (!interfacefile::to_integer(r.value(1), level) || level != 1)
        return end_at_once(-4);
    std::int32_t type = 0;
    if (!interfacefile::to_integer(r.value(2), type) || type != r.type)
        return end_at_once(-5);

    int records = 1;
    int previous = -1;
    int next_abort_test = r.lines + kAbortTestLines;
    for (;;) {
        if (r.end_of_file != 0)
            return end_at_once(-2);
        if (r.lines >= next_abort_test) {
            next_abort_test = r.lines + kAbortTestLines;
            // An ended command gives the superelement up, as a read that
            // cannot go on does.
            if (vestul::TRMNAT()) {
                read_good = 0;
                fatal = 1;
                return PassEnd::Fatal;
            }
        }
        // The parts of a record past the capacity are dropped.
        const bool dropping = r.complete == 0;
        r.next();
        if (r.status != 0)
            return read_failed();
        if (dropping)
            continue;

        const int position = interfacefile::find_identifier(r.identifier, previous);
        if (pass == 1) {
            if (position < 0)
                unknown_seen = true;
            else
                seen[static_cast<std::size_t>(position)] = true;
            if (position == element_position) {
                ++element_cards;
                element_node_fields += static_cast<std::size_t>(std::max(r.count - 4, 0));
            }
        }
        if (position < 0) {
            if (const std::string_view name = interfacefile::detail::out_of_columns(r.identifier); !name.empty())
                return card_not_in_columns(name);
            interfacefile::REAMSG(-6);
            zantip::MSGTXT(r.identifier);
            zantip::MSGINT(r.lines);
            zantip::MSGUSE(1);
            continue;
        }
        previous = position;
        ++records;
        if (verbose == 0 && records % kProgressStep == 0)
            say_integer(-7, records, 0);
        if (r.identifier == "IDENT   ")
            return end_at_once(-8);
        if (r.identifier == "IEND    ") {
            records_in_pass = records;
            return PassEnd::Done;
        }

        int good = 1;
        const int overflows = dorvel::directory_overflows();
        if (const Handler handler = readers[static_cast<std::size_t>(pass)][static_cast<std::size_t>(position)])
            handler(*this, good);
        if (dorvel::directory_overflows() != overflows) {
            // Every instance after this one would be refused the same way:
            // the store's two lines stand once, with what the limit is.
            say_directory_full();
            read_good = 0;
            fatal = 1;
            return PassEnd::Stopped;
        }
        if (r.status != 0) {
            // A failed read named its line already; any other fault that
            // ends the reading (an external node number given twice, an
            // element type the program does not take) is named by the line
            // of the card's identifier, where those fields stand.
            if (!r.read_failed) {
                interfacefile::detail::add_near_line(r.first_line, r.identifier);
                zantip::MSGUSE(0);
            }
            zantip::MSGPUT("Reading of superelement stopped.");
            zantip::MSGPUT("Superelement is not complete.");
            zantip::MSGUSE(-1);
            // A superelement read part-way must not stay in the model.
            read_good = 0;
            fatal = 1;
            return PassEnd::Stopped;
        }
        if (good == 0) {
            ++errors;
            read_good = 0;
            interfacefile::REAMSG(-10);
            zantip::MSGINT(r.lines);
            zantip::MSGTXT(r.identifier);
            zantip::MSGUSE(0);
            if (errors > kErrorLimit) {
                say(-40, 3);
                fatal = 1;
                return PassEnd::Stopped;
            }
        }
    }
}

}  // namespace

void interfacefile::RSUPEL(int driver, float tolerance, int unit, std::int32_t type, int /*formatted*/, int& read_good,
                           int& fatal)
{
    Driver d;
    d.verbose = driver / 10;
    d.r.unit = unit;
    d.r.type = type;
    d.r.tolerance = tolerance;
    application::GETI(application::setting::kLargestInteger, d.r.largest);
    int elements_before = 0;
    pg::CNTEL(elements_before);
    d.r.elements_all_made = elements_before == 0;
    for (int pass = 1; pass <= kPasses; ++pass) {
        if (pass == 2 && !d.morssol)
            continue;
        // The elements of pass 3 are made over nodes in the file's order,
        // which may be no order at all: their links wait and go into the
        // nodes' rings together when the pass ends.
        if (pass == 3) {
            pg::begin_link_batch(d.element_node_fields);
            d.r.elements.reserve(d.element_cards);
            if (d.r.elements_all_made)
                d.r.externals.reserve(d.element_cards);
        }
        const PassEnd end = d.reads(pass) ? d.run_pass(pass) : d.replay(pass);
        if (pass == 3)
            pg::end_link_batch();
        if (end == PassEnd::Fatal) {
            read_good = d.read_good;
            fatal = d.fatal;
            return;
        }
        if (end == PassEnd::Stopped)
            break;
    }
    platform::rewind_unit(unit);
    if (d.r.status == 0) {
        int cases = 0;
        pg::CNTLOD(pg::lidata::LoadCases, cases);
        REAMSG(-11);
        zantip::MSGINT(d.nodes);
        REAMSG(-12);
        zantip::MSGINT(d.elements);
        REAMSG(-13);
        zantip::MSGINT(cases);
        zantip::MSGUSE(0);
    }
    read_good = d.read_good;
    fatal = d.fatal;
}

namespace {

std::string setting_text(int number)
{
    std::string text;
    application::GETC(number, text, jurvak::kFullNameLength);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Opens the interface file of a type: the name as composed, else the same
// name in lower case, as files made on systems that ignore letter case are
// often named.
int open_interface_file(int unit, std::int32_t type, std::string& full_name)
{
    const std::string prefix = setting_text(application::setting::kFilePrefix);
    const std::string name = setting_text(application::setting::kInterfaceFileLetter) + std::to_string(type);
    const std::string extension = setting_text(application::setting::kInterfaceFileExtension);
    jurvak::FILNAM(prefix, name, extension, full_name);
    int iostat = 0;
    jurvak::OPNINP(unit, prefix, name, extension, "OLD", "FORMATTED", iostat);
    if (iostat == platform::kIoNotFound) {
        int lower_status = 0;
        jurvak::OPNINP(unit, prefix, lower(name), lower(extension), "OLD", "FORMATTED", lower_status);
        if (lower_status != platform::kIoNotFound)
            iostat = lower_status;
    }
    return iostat;
}

// Removes a superelement that was not read completely and without errors.
void delete_superelement(std::int32_t type)
{
    int ierr = 0;
    pg::DELSEL(type, 0, ierr);
    int kept = 0;
    pg::DELASU(type, 1, kept, ierr);
    if (kept != 0)
        zantip::SYSERR("READCM");
}

}  // namespace

application::CommandEnd interfacefile::READCM(int /*mode*/, int& status)
{
    status = 0;
    float tolerance = 0.0F;
    application::GETR(application::setting::kUnitVectorTolerance, tolerance);
    std::int32_t current_type = -1;
    std::int32_t current_index = -1;
    pg::WHCSEL(current_type, current_index, status);
    if (status != 0)
        return application::CommandEnd::NotLogged;
    application::QBXMSG(application::msg::kRememberToOptimize);
    zantip::MSGUSE(0);

    int verbose = 1;
    constexpr int kMaximum = 2;
    std::array<std::string, kMaximum> alternatives;
    std::string prompt;
    int default_index = 0;
    int count = 0;
    application::QBXNXA(-103, kMaximum, default_index, prompt, alternatives, count);
    int largest = 0;
    application::GETI(application::setting::kLargestInteger, largest);
    int unit = 0;
    application::GETI(application::setting::kReadUnit, unit);

    application::CommandEnd end = application::CommandEnd::Logged;
    for (;;) {
        vestul::ALWINT();
        int index = 0;
        vestul::NXTALT(index, default_index, prompt, std::span(alternatives).first(static_cast<std::size_t>(count)),
                       count);
        if (vestul::TRMNAT()) {
            end = application::CommandEnd::NotLogged;
            break;
        }
        if (index == 1) {  // SHOW-PROGRESS
            verbose = 0;
            continue;
        }
        if (index != 0)  // END
            break;
        const std::int32_t type = vestul::ANSINT();
        if (type < 1 || type > largest) {
            application::QBXMSG(application::msg::kMustBeFromOne);
            zantip::MSGINT(largest);
            zantip::MSGUSE(-1);
            vestul::NEWTRY(1);
            continue;
        }
        int exists = 0;
        pg::EXSSEL(type, 0, exists, status);
        if (status != 0) {
            end = application::CommandEnd::NotLogged;
            break;
        }
        if (exists != 0) {
            application::QBXMSG(application::msg::kTypeAlreadyExists);
            zantip::MSGINT(type);
            zantip::MSGUSE(-1);
            vestul::NEWTRY(1);
            continue;
        }
        pg::Ptr occurrence;
        pg::GIPASU(type, 1, occurrence, status);
        if (status != 0) {
            end = application::CommandEnd::NotLogged;
            break;
        }
        if (!occurrence.is_none()) {
            application::QBXMSG(application::msg::kTypeCannotBeReused);
            zantip::MSGUSE(4);
            vestul::NEWTRY(1);
            continue;
        }
        std::string full_name;
        const int iostat = open_interface_file(unit, type, full_name);
        if (iostat != 0) {
            application::QBXMSG(application::msg::kOpenError);
            zantip::MSGTXT("INTERFACE");
            zantip::MSGTXT(full_name);
            zantip::MSGOPR(iostat);
            zantip::say_missing_folder(iostat, full_name);
            zantip::MSGUSE(-1);
            vestul::NEWTRY(1);
            continue;
        }

        pg::NEWSEL(type, 0, status);
        if (status != 0) {
            int ignored = 0;
            jurvak::CLSINP(unit, ignored);
            end = application::CommandEnd::NotLogged;
            break;
        }
        std::int32_t instance = 0;
        pg::NEWASU(0, type, instance, status);
        if (status == 0)
            pg::GIPASU(type, 1, occurrence, status);
        if (status == 0)
            pg::PASUDT(occurrence, 313, 1, status);
        if (status == 0)
            pg::CURSEL(type, 0, status);
        int read_good = 0;
        int fatal = 1;
        if (status == 0) {
            pg::NODDST(0);
            RSUPEL(10 * verbose + 1, tolerance, unit, type, 1, read_good, fatal);
        }
        const std::string read_path = platform::unit_path(unit);  // the file found, in its letter case
        int close_status = 0;
        jurvak::CLSINP(unit, close_status);
        if (status != 0) {
            delete_superelement(type);
            end = application::CommandEnd::NotLogged;
            break;
        }
        if (fatal != 0) {
            application::QBXMSG(application::msg::kReadAborted);
            zantip::MSGUSE(-1);
        } else if (read_good == 0) {
            application::QBXMSG(application::msg::kReadErrors);
            zantip::MSGUSE(-1);
        }
        if (fatal != 0 || read_good == 0) {
            delete_superelement(type);
            application::note_read_given_up();
            // In a batch of reads the file and type given up are named, as
            // a file read is.
            detail::say_file_done("NOT READ", read_path, ", SUPER ELEMENT TYPE " + std::to_string(type));
        } else {
            detail::say_file_done("READ", read_path);
        }
        if (vestul::TRMNAT()) {  // the read was ended
            end = application::CommandEnd::NotLogged;
            break;
        }
        vestul::WRTLOG();
        vestul::SKPCOM();
    }
    int ignored = 0;
    pg::CURSEL(current_type, current_index, ignored);
    return end;
}
