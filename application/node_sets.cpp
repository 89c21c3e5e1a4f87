// Named node sets: DEFINE SET, CHANGE SET and DELETE SET (SETCMD) and the
// temporary set of one node selection (NODSET).
//
// A set made here has a node group and an element group of superelement
// type 0, index 0. Its name is unique among all names of the superelement
// and is entered in the pick list of sets, so that it can be picked by name.

#include "application/application.h"
#include "application/graphics.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

namespace value_prompt = application::value_prompt;
using application::detail::ask_alternative;

constexpr int kSetCategory = 170;
constexpr int kNameRoom = 64;
constexpr std::string_view kPickList = "SET";
constexpr std::int32_t kNodes = pg::number(pg::DataType::Node);
constexpr std::int32_t kElements = pg::number(pg::DataType::Element);

enum Operation { kUnion = 1, kSubtract, kIntersect, kEnd };

// A set name read with NAMINP; empty after an abort or an empty answer.
std::string ask_name(int prompt)
{
    std::string name(kNameRoom, ' ');
    int length = 0;
    int wildcard = 0;
    application::NAMINP(prompt, "", 1, name, length, wildcard);
    if (vestul::TRMNAT())
        return {};
    return name.substr(0, static_cast<std::size_t>(length));
}

// The unnamed sets of one operation, deleted on every path out.
class TemporarySet {
public:
    TemporarySet() { application::NODSET(set_); }
    ~TemporarySet() { pg::DMDEL(set_); }
    TemporarySet(const TemporarySet&) = delete;
    TemporarySet& operator=(const TemporarySet&) = delete;
    pg::Ptr get() const { return set_; }

private:
    pg::Ptr set_;
};

// Combines the set with sets of selected nodes until END or an abort.
void operations(pg::Ptr set)
{
    for (;;) {
        const int operation = ask_alternative(application::prompt::kSetOperation);
        if (vestul::TRMNAT() || operation == kEnd || operation < 1)
            return;
        ask_alternative(application::prompt::kSetSelection);  // NODE, the one kind of selection
        if (vestul::TRMNAT())
            return;
        const TemporarySet chosen;
        if (vestul::TRMNAT())
            return;
        switch (operation) {
        case kUnion:
            pg::UNISET(set, chosen.get());
            break;
        case kSubtract:
            pg::DIFSET(set, chosen.get());
            break;
        default:
            pg::INTSET(set, chosen.get(), 0);
            break;
        }
    }
}

void define_set()
{
    std::string name;
    for (;;) {
        name = ask_name(value_prompt::kSetToDefine);
        if (name.empty())
            return;
        pg::Ptr found;
        int status = 0;
        pg::GPENAM(name, static_cast<int>(name.size()), found, status);
        if (found.is_none())
            break;
        zantip::MSGPUT("The name " + std::string(wimpel::trimmed(name)) + " is used. Please give a new name");
        zantip::MSGUSE(1);
        vestul::NEWTRY(1);
    }
    pg::Ptr set;
    int ierr = 0;
    pg::NEWSET(set, ierr);
    if (ierr != 0)
        return;
    pg::DMPNAM(set, name, static_cast<int>(name.size()), ierr);
    if (ierr != 0) {
        pg::DMDEL(set);
        return;
    }
    pg::PTYSET(set, 0, 0, kNodes);
    pg::PTYSET(set, 0, 0, kElements);
    application::graphics().ADDLST(kPickList, name);
    operations(set);
}

void change_or_delete_set(int mode)
{
    std::string name;
    pg::Ptr set;
    for (;;) {
        application::graphics().PCKSWT(kSetCategory, 1);
        name = ask_name(value_prompt::kSetToChange);
        application::graphics().PCKSWT(kSetCategory, 0);
        if (name.empty())
            return;
        if (application::detail::named_set(name, set))
            break;
        application::detail::say_no_set(name);
        vestul::NEWTRY(1);
    }
    if (mode == 2) {
        operations(set);
        return;
    }
    pg::DMDEL(set);
    application::graphics().DELLST(kPickList, name);
}

}  // namespace

std::string application::detail::with_field(std::string_view text, std::string_view value)
{
    const std::size_t first = text.find('$');
    if (first == std::string_view::npos)
        return std::string(text);
    std::size_t last = first;
    while (last < text.size() && text[last] == '$')
        ++last;
    std::string filled(value);
    if (filled.size() < last - first)
        filled.resize(last - first, ' ');
    return std::string(text.substr(0, first)) + filled + std::string(text.substr(last));
}

bool application::detail::named_set(std::string_view name, pg::Ptr& set)
{
    set = pg::Ptr::none();
    pg::Ptr found;
    int status = 0;
    pg::GPENAM(name, static_cast<int>(name.size()), found, status);
    if (found.is_none())
        return false;
    std::int32_t kind = 0;
    pg::GNAMP(found, kind, set);
    if (kind != pg::number(pg::DataType::Set) || set.is_none()) {
        set = pg::Ptr::none();
        return false;
    }
    return true;
}

void application::detail::say_no_set(std::string_view name)
{
    zantip::MSGPUT("SET " + std::string(wimpel::trimmed(name)) + " does not exist. Please give a new name");
    zantip::MSGUSE(1);
}

void application::SETCMD(int mode)
{
    if (mode == 1)
        define_set();
    else
        change_or_delete_set(mode);
}

void application::NODSET(pg::Ptr& set)
{
    int ierr = 0;
    pg::NEWSET(set, ierr);
    if (ierr != 0)
        return;
    pg::PTYSET(set, 0, 0, kElements);
    pg::PTYSET(set, 0, 0, kNodes);
    int changed = 0;
    SELNOD(0, kSetDigit, 1, 1, changed);
    if (changed == 0 || vestul::TRMNAT())
        return;
    pg::OPNSET(set);
    pg::Ptr node;
    for (pg::GFSNOD(node); !node.is_none();) {
        int digit = 0;
        pg::GNODTG(node, kSetDigit, digit);
        if (digit == 1)
            pg::PMBSET(set, 0, 0, kNodes, node);
        pg::Ptr next;
        pg::GNXNOD(node, next);
        node = next;
    }
    pg::CLSSET(set);
}
