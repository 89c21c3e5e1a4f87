// Set records when read: GSETMEMB makes the sets (pass 3), TDSETNAM names
// them and GSETMEMB adds their members (pass 4). The set reference number
// ties the records of one set together within the file.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>

namespace {

using interfacefile::detail::illegal_value;
using interfacefile::detail::integer_field;
using interfacefile::detail::Reading;
using interfacefile::detail::say_integer;

constexpr int kMemberKindNodes = 1;
constexpr int kMemberKindElements = 2;
constexpr int kFirstMember = 6;

// The set of a reference number: false after rejecting the card.
bool set_of(const Reading& r, std::int32_t reference, pg::Ptr& set)
{
    const auto found = r.sets.find(reference);
    if (found == r.sets.end())
        return false;
    set = found->second;
    return true;
}

}  // namespace

void interfacefile::detail::RSETDF(Reading& r, int& good)
{
    good = 1;
    std::int32_t reference = 0;
    if (!integer_field(r, 2, "SETREF", reference, good))
        return;
    if (r.sets.contains(reference))
        return;
    pg::Ptr set;
    pg::NEWSET(set, r.status);
    if (r.status != 0) {
        good = 0;
        return;
    }
    r.sets.emplace(reference, set);
}

void interfacefile::detail::RSETNM(Reading& r, int& good)
{
    good = 1;
    std::int32_t reference = 0;
    std::int32_t name_code = 0;
    std::int32_t text_code = 0;
    if (!integer_field(r, 2, "SETREF", reference, good) || !integer_field(r, 3, "NAMELEN", name_code, good) ||
        !integer_field(r, 4, "TEXTLEN", text_code, good))
        return;
    // Only lines the record carries count: without a name line there is no
    // name, and a length never reaches past the 64 characters of a line.
    // Blanks that a length past the text takes in are no part of the name:
    // names are found by their text without trailing blanks.
    const int name_lines = std::clamp(name_code / 100, 0, 1);
    const int given_length = name_lines > 0 ? std::clamp(name_code % 100, 0, kTdTextWidth) : 0;
    const std::string_view given = std::string_view(r.text[0]).substr(0, static_cast<std::size_t>(given_length));
    const int name_length = jurvak::TRMLEN(given);
    const std::string name(given.substr(0, static_cast<std::size_t>(name_length)));

    pg::Ptr set;
    if (!set_of(r, reference, set)) {
        zantip::MSGPUT("Empty set skipped:");
        zantip::MSGAPT(1, name);
        zantip::MSGUSE(1);
        return;
    }
    if (name_length == 0)
        return;
    int named = 0;
    pg::DMPNAM(set, name, name_length, named);
    if (named == pg::kNameTextExists) {
        // Another object of the superelement has that name: a fault of
        // the card, not of the model.
        illegal_value("SETREF", reference, good);
        return;
    }
    if (named != 0) {
        r.status = named;
        good = 0;
        return;
    }
    const int descriptions = std::clamp(text_code / 100, 0, kTextCapacity - name_lines);
    const int description_length = std::clamp(text_code % 100, 0, kTdTextWidth);
    if (descriptions == 0)
        return;
    pg::Ptr name_instance;
    int found = 0;
    pg::GPENAM(name, name_length, name_instance, found);
    if (name_instance.is_none())
        return;
    pg::Ptr previous;
    for (int i = 0; i < descriptions; ++i) {
        const std::string& line = r.text[static_cast<std::size_t>(name_lines + i)];
        pg::Ptr description;
        pg::NEWDES(line.substr(0, static_cast<std::size_t>(description_length)), description_length, description,
                   r.status);
        if (r.status != 0) {
            good = 0;
            return;
        }
        if (previous.is_none())
            pg::PNAMDS(name_instance, description);
        else
            pg::PNXDES(previous, description);
        previous = description;
    }
}

void interfacefile::detail::RSETMB(Reading& r, int& good)
{
    good = 1;
    std::int32_t length = 0;
    std::int32_t reference = 0;
    std::int32_t card = 0;
    std::int32_t kind = 0;
    if (!integer_field(r, 1, "CARDLEN", length, good) || !integer_field(r, 2, "SETREF", reference, good) ||
        !integer_field(r, 3, "CARDNO", card, good) || !integer_field(r, 4, "MEMKIND", kind, good))
        return;
    pg::Ptr set;
    if (!set_of(r, reference, set)) {
        illegal_value("SETREF", reference, good);
        return;
    }
    const std::int32_t data_type = static_cast<std::int32_t>(kind == kMemberKindNodes ? pg::DataType::Node
                                                                                      : pg::DataType::Element);
    const bool known_kind = kind == kMemberKindNodes || kind == kMemberKindElements;
    if (card == 1 && known_kind)
        pg::PTYSET(set, r.type, 0, data_type);

    int p = kFirstMember;  // the member's field within the part of the card in hand
    for (std::int32_t member = 0; member < length - 5; ++member, ++p) {
        if (p > r.count) {
            p -= r.count;
            // A card cut short keeps the members read before; the message says why.
            int ignored = 1;
            if (!next_part(r, ignored))
                return;
        }
        if (!known_kind)
            continue;
        std::int32_t number = 0;
        if (!integer_field(r, p, "MEMBER", number, good))
            continue;
        pg::Ptr object;
        if (kind == kMemberKindNodes) {
            object = r.node(number);
            if (object.is_none()) {
                say_integer(-15, number, 1);  // a member the superelement lacks is left out
                continue;
            }
        } else {
            object = r.elements.find(number);
            if (object.is_none()) {
                say_integer(-32, number, 1);
                continue;
            }
        }
        pg::PMBSET(set, r.type, 0, data_type, object);
    }
}
