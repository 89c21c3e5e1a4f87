// Record writers of the node loads, the load-case count and the sets.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using interfacefile::detail::NodeDofs;
using interfacefile::detail::Writing;

// Selects which chain of load heads WNLOAD walks within a load case.
constexpr int kNodeLoadKind = 2;
// A full card is therefore 1019 members plus 5 header fields, 1024 values in all.
constexpr int kMembersPerCard = 1019;  // 1024 values less the five of the header
constexpr int kNodeType = 10;
constexpr int kElementType = 20;
// Used as p * 4 * kQuarterPi / 180, which turns degrees into radians.
constexpr float kQuarterPi = 0.7853982F;

float real(std::int64_t value) { return static_cast<float>(value); }

// A null result marks a subtype that has no record here; node_load then returns false and the
// entry is passed over without a message.
const char* load_identifier(std::int32_t subtype)
{
    switch (subtype) {
    // clang-format off
    case 1: return "BNDISPL";
    case 3: return "BNLOAD";
    case 4: return "BNACCLO";
    case 5: return "BNTEMP";
    default: return nullptr;
        // clang-format on
    }
}

// One node-load entry as a record, or false when it is not written.
bool node_load(pg::Ptr entry, std::int32_t load_case, std::int32_t node_number, const NodeDofs& dofs,
               pg::Ptr transformation, std::vector<float>& values, const char*& identifier)
{
    std::array<std::int32_t, 2> index{};
    pg::GLODIX(entry, 2, index);
    const std::int32_t subtype = index[0];
    identifier = load_identifier(subtype);
    // Leaves before the data are read, so the identifier is null only together with a false result
    // and WNLOAD never hands a null one to put.
    if (identifier == nullptr)
        return false;
    std::array<std::int32_t, 2> integers{};
    std::array<float, 12> reals{};
    int ni = 2;
    int nr = 12;
    pg::GLODAR(entry, ni, integers, nr, reals);
    // Subtype 3 carries one integer, the flag; the others carry a second one, which goes into the
    // record. The reals come as one set of six or as two, and other counts are reported as a
    // system error.
    if (ni != (subtype == 3 ? 1 : 2) || (nr != 6 && nr != 12)) {
        interfacefile::WRIMSG(-24);
        zantip::MSGUSE(3);
        zantip::SYSERR("WNLOAD");
    }
    std::int32_t flag = integers[0];
    std::array<float, 12> v = reals;
    // Flags 2 and 3 hold amplitudes in the first six reals and phases in the last six, in degrees
    // for 2 and in radians for 3. They are turned into real and imaginary parts: amplitude 10 at
    // 90 degrees gives about 0 in v[k] and 10 in v[k + 6].
    if (flag == 2 || flag == 3) {
        for (std::size_t k = 0; k < 6; ++k) {
            // Both are read before v[k] is overwritten, since the sine part still needs the
            // amplitude.
            const float a = v[k];
            const float p = v[k + 6];
            const float angle = flag == 2 ? p * 4.0F * kQuarterPi / 180.0F : p;
            v[k] = a * std::cos(angle);
            v[k + 6] = a * std::sin(angle);
        }
        // From here on a non-zero flag means just that a second, imaginary set of six follows.
        flag = 1;
    }
    // Only subtype 1 is turned by the node's transformation. This has to follow the phase
    // conversion, because a rotation mixes components linearly and would give wrong figures on
    // amplitudes and phases.
    if (subtype == 1 && !transformation.is_none()) {
        std::int32_t number = 0;
        std::array<float, 12> m{};
        pg::GTRNDT(transformation, number, m);
        // R is stored by columns; each group of three gets R transposed.
        for (int g = 0; g < (nr + 2) / 3; ++g) {
            const auto at = static_cast<std::size_t>(3 * g);
            // A copy of the group, as the loop below overwrites v while later components still
            // need the old values.
            const std::array<float, 3> a{v[at], v[at + 1], v[at + 2]};
            for (std::size_t j = 0; j < 3; ++j)
                v[at + j] = a[0] * m[3 * j] + a[1] * m[3 * j + 1] + a[2] * m[3 * j + 2];
        }
    }
    // Subtype 3 has no second integer, so its field is 0. The third field tells the reader whether
    // one set of values follows or two.
    values.assign({real(load_case), subtype == 3 ? 0.0F : real(integers[1]), real(flag != 0 ? 1 : 0), 0.0F,
                   real(node_number), real(dofs.count)});
    // The real set comes first, then the imaginary one, each without the absent degrees of freedom
    // (code -1). With codes 0, 0, 0, -1, -1, -1 a complex entry writes v[0] to v[2] and then v[6]
    // to v[8].
    for (int part = 0; part < (flag != 0 ? 2 : 1); ++part) {
        for (std::size_t k = 0; k < 6; ++k) {
            if (dofs.codes[k] != -1)
                values.push_back(v[k + 6 * static_cast<std::size_t>(part)]);
        }
    }
    return true;
}

// The internal element number of a set member.
std::int32_t element_number(pg::Ptr member, int elements)
{
    // The number stored in the element is tried first and believed only if the element at that
    // position is this very member.
    std::int32_t stored = 0;
    pg::GELIDT(member, 208, stored);
    pg::Ptr found;
    if (stored >= 1 && stored <= elements) {
        pg::GNTEL(stored, found);
        if (found == member)
            return stored;
    }
    // The stored number was out of range or stale, so every position is searched; a member found
    // at none is a system error.
    for (int n = 1; n <= elements; ++n) {
        pg::GNTEL(n, found);
        if (found == member)
            return n;
    }
    zantip::SYSERR("WSET");
}

// Reads the members of one type in a single pass. The set is opened, restricted to the type, read
// until an empty member comes back, and closed again, so that WSET can call this twice in a row
// for the same set.
std::vector<pg::Ptr> members_of(pg::Ptr set, std::int32_t type)
{
    std::vector<pg::Ptr> members;
    pg::OPNSET(set);
    pg::RSTSET(set, type);
    for (;;) {
        std::int32_t isutp = 0;
        std::int32_t isuin = 0;
        std::int32_t t = 0;
        pg::Ptr member;
        pg::GMBSET(set, isutp, isuin, t, member);
        if (member.is_none())
            break;
        members.push_back(member);
    }
    pg::CLSSET(set);
    return members;
}

// TDSETNAM of a set: its name, then up to four description lines.
bool WTDNAM(Writing& w, const std::string& name, int length, int reference)
{
    int status = 0;
    pg::Ptr named;
    pg::GPENAM(name, length, named, status);
    // A name that is not found is no failure: the true result lets WSET go on to the member cards.
    if (named.is_none())
        return true;
    std::vector<std::string> text{name.substr(0, static_cast<std::size_t>(length))};
    text[0].resize(interfacefile::kTdTextWidth, ' ');
    pg::Ptr line;
    pg::GNAMDS(named, line);
    // The name counts as one of the five lines, which leaves four for descriptions; further ones
    // are dropped.
    while (!line.is_none() && text.size() < 5) {
        std::string description;
        int n = interfacefile::kTdTextWidth;
        pg::Ptr next;
        pg::GDADES(line, description, n, next);
        description.resize(interfacefile::kTdTextWidth, ' ');
        text.push_back(description);
        line = next;
    }
    // The last two fields pack line count and width into one number each. A name of 8 characters
    // with two description lines gives 108 and 200 plus the text width; without descriptions the
    // last field is 0.
    const int d = static_cast<int>(text.size()) - 1;
    const std::array<float, 4> values{4.0F, real(reference), real(100 + length),
                                      d > 0 ? real(100 * d + interfacefile::kTdTextWidth) : 0.0F};
    return w.put("TDSETNAM", values, text);
}

// The GSETMEMB cards of one member group.
bool member_cards(Writing& w, int reference, float kind, const std::vector<std::int32_t>& numbers)
{
    // 2000 members give card 1 with 1019 of them (first field 1024) and card 2 with 981 (first
    // field 986). An empty list writes no card and still counts as success.
    std::vector<float> values;
    int card = 0;
    for (std::size_t start = 0; start < numbers.size(); start += kMembersPerCard) {
        const std::size_t on_card = std::min<std::size_t>(kMembersPerCard, numbers.size() - start);
        ++card;
        values.assign({real(static_cast<std::int64_t>(on_card) + 5), real(reference), real(card), kind, 0.0F});
        for (std::size_t k = 0; k < on_card; ++k)
            values.push_back(real(numbers[start + k]));
        if (!w.put("GSETMEMB", values))
            return false;
    }
    return true;
}

}  // namespace

// Walks load cases, the node-load heads of each case, and the entries of each head, with one
// record per entry that node_load accepts. A failed put or a request to end leaves all three loops
// at once.
void interfacefile::detail::WNLOAD(Writing& w)
{
    pg::check_loads("WNLOAD");
    int cases = 0;
    pg::CNTLOD(213, cases);
    std::vector<float> values;
    for (int n = 1; n <= cases; ++n) {
        if (vestul::TRMNAT())
            return;
        pg::Ptr load_case;
        pg::GNTLCA(n, load_case);
        if (load_case.is_none())
            continue;
        std::int32_t number = 0;
        pg::GLCADT(load_case, 218, number);
        pg::Ptr head;
        dorvel::WalkGuard heads = pg::walk_guard(pg::DataType::LoadHead, "WNLOAD");
        for (pg::GLCAIP(load_case, pg::lip::load_head(kNodeLoadKind), head); !head.is_none();) {
            heads.step();
            pg::Ptr node;
            pg::GLHDIP(head, 20, node);
            std::int32_t node_number = 0;
            pg::GNODID(node, 201, node_number);
            // The degrees of freedom and the transformation belong to the head's node, so they are
            // read once and serve all its entries.
            const NodeDofs dofs = NODDOF(node);
            pg::Ptr transformation;
            pg::GNODIP(node, 0, pg::lip::Transformation, transformation);
            pg::Ptr entry;
            dorvel::WalkGuard entries = pg::walk_guard(pg::DataType::LoadData, "WNLOAD");
            for (pg::GIPLDF(head, entry); !entry.is_none();) {
                entries.step();
                if (vestul::TRMNAT())
                    return;
                const char* identifier = nullptr;
                // The order matters: put runs only after node_load has filled the values and set
                // an identifier. An entry it declines is skipped, while a failed put ends the
                // writer.
                if (node_load(entry, number, node_number, dofs, transformation, values, identifier) &&
                    !w.put(identifier, values))
                    return;
                pg::Ptr next;
                pg::GNXLOD(entry, next);
                entry = next;
            }
            pg::Ptr next;
            pg::GLHDIP(head, 16, next);
            head = next;
        }
    }
}

void interfacefile::detail::WELOAD(Writing& w)
{
    (void)w;
    int cases = 0;
    pg::CNTLOD(213, cases);
    // An assembly holds no element loads; what is left is the count.
    WRIMSG(-8);
    zantip::MSGINT(cases);
    zantip::MSGUSE(0);
    // Without load cases a second message follows the count.
    if (cases == 0) {
        WRIMSG(-25);
        zantip::MSGUSE(1);
    }
}

// Each set that has members gets a reference number, which ties its TDSETNAM record to its
// GSETMEMB cards. Element cards come before node cards, and each group counts its cards from 1.
void interfacefile::detail::WSET(Writing& w)
{
    int elements = 0;
    pg::CNTEL(elements);
    int reference = 0;
    pg::Ptr set;
    for (pg::GNXSET(set); !set.is_none(); pg::GNXSET(set)) {
        const std::vector<pg::Ptr> element_members = members_of(set, kElementType);
        const std::vector<pg::Ptr> node_members = members_of(set, kNodeType);
        if (element_members.empty() && node_members.empty())
            continue;
        // Empty sets have been passed over by now and take no number. Of an empty, an unnamed and
        // a named set, the named one gets reference 2.
        ++reference;  // used up by a set without a name too
        std::string name;
        int length = 0;
        pg::DMGNAM(set, name, length);
        if (length <= 0)
            continue;
        if (!WTDNAM(w, name, length, reference))
            return;
        std::vector<std::int32_t> numbers;
        // Resolved to element numbers before any card is written, so a member that cannot be found
        // stops the set before its first card.
        for (const pg::Ptr member : element_members)
            numbers.push_back(element_number(member, elements));
        if (!member_cards(w, reference, 2.0F, numbers))
            return;
        numbers.clear();
        for (const pg::Ptr member : node_members) {
            std::int32_t n = 0;
            pg::GNODID(member, 201, n);
            numbers.push_back(n);
        }
        if (!member_cards(w, reference, 1.0F, numbers))
            return;
        WRIMSG(-37);
        // Cut or padded to exactly 64 characters, so the text that follows starts in the same
        // column for every set.
        std::string shown = name.substr(0, std::min<std::size_t>(name.size(), 64));
        shown.resize(64, ' ');
        zantip::MSGTXT(shown);
        zantip::MSGTXT(": ELEMENTS AND NODES");
        zantip::MSGUSE(0);
    }
}
