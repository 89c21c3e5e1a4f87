// What may be picked: the switches of the pick categories, and the pick
// lists of names (the set names) shown beside the picture.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/text/wimpel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using ylda::detail::PickList;
using ylda::detail::State;
using ylda::detail::state;

std::string name8(std::string_view text, int length)
{
    const std::size_t n = static_cast<std::size_t>(std::clamp(length, 0, 8));
    std::string out(text.substr(0, std::min(text.size(), n)));
    out.resize(8, ' ');
    return out;
}

// The name as its two packed words, the first character in the highest
// byte: the lists sort by these words, so the order is that of the
// characters whatever the host's byte order.
std::array<std::int32_t, 2> packed(const std::string& name)
{
    return {wimpel::CHRINT(std::string_view(name).substr(0, 4)), wimpel::CHRINT(std::string_view(name).substr(4, 4))};
}

PickList* find_list(std::string_view list)
{
    const std::string name = name8(list, 8);
    auto& lists = state().pick_lists;
    const auto found = std::find_if(lists.begin(), lists.end(), [&](const PickList& l) { return l.name == name; });
    return found != lists.end() ? &*found : nullptr;
}

}  // namespace

void ylda::PCKSWT(int key, int on)
{
    State& s = state();
    if (s.interaction == 0)
        return;
    for (detail::PickCategory& c : s.categories)
        if (c.key == key) {
            c.pickable = on;
            return;
        }
}

int ylda::category_count() { return static_cast<int>(state().categories.size()); }

ylda::CategoryView ylda::pick_category(int n)
{
    const auto& list = state().categories;
    if (n < 1 || static_cast<std::size_t>(n) > list.size())
        return {};
    const detail::PickCategory& c = list[static_cast<std::size_t>(n - 1)];
    return {c.pickable, c.key, c.name, c.colour, c.mode, c.names};
}

// Switching the pick interface on again asks for the list again: the list
// of that name is emptied and reused rather than made twice, and no more
// than kMaxPickLists are made.
void ylda::NEWLST(std::string_view name, int, int key)
{
    State& s = state();
    if (PickList* list = find_list(name)) {
        list->state = 1;
        list->key = key;
        list->names.clear();
        return;
    }
    if (static_cast<int>(s.pick_lists.size()) >= kMaxPickLists)
        return;
    s.pick_lists.push_back({name8(name, 8), 1, key, {}});
}

void ylda::CLRLST(std::string_view list)
{
    if (PickList* l = find_list(list))
        l->names.clear();
}

void ylda::ADDLST(std::string_view list, std::string_view name, int length)
{
    if (PickList* l = find_list(list))
        l->names.insert(packed(name8(name, length)));
}

void ylda::DELLST(std::string_view list, std::string_view name, int length)
{
    if (PickList* l = find_list(list))
        l->names.erase(packed(name8(name, length)));
}

int ylda::pick_list_count() { return static_cast<int>(state().pick_lists.size()); }

ylda::PickListView ylda::pick_list(int n)
{
    const auto& lists = state().pick_lists;
    if (n < 1 || static_cast<std::size_t>(n) > lists.size())
        return {};
    const PickList& l = lists[static_cast<std::size_t>(n - 1)];
    PickListView view{l.name, l.state, static_cast<int>(l.names.size()), l.key, {}};
    for (const auto& words : l.names) {
        std::string name;
        for (std::int32_t w : words) {
            std::string part(4, ' ');
            wimpel::INTCHR(w, part);
            name += part;
        }
        view.names.push_back(name);
    }
    return view;
}
