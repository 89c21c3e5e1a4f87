#include "foundation/text/wimpel.h"

#include "foundation/text/chars.h"

#include <algorithm>
#include <vector>

namespace {

// A group of a pattern: a literal run, a "*", or a run of "&".
struct Group {
    enum Kind { literal, star, singles } kind;
    std::string_view text;
};

std::vector<Group> groups_of(std::string_view pattern)
{
    std::vector<Group> groups;
    std::size_t i = 0;
    while (i < pattern.size()) {
        std::size_t end = i + 1;
        Group::Kind kind = Group::literal;
        if (pattern[i] == '*') {
            kind = Group::star;  // "**" is one "*"
            while (end < pattern.size() && pattern[end] == '*')
                ++end;
        } else if (pattern[i] == '&') {
            kind = Group::singles;
            while (end < pattern.size() && pattern[end] == '&')
                ++end;
        } else {
            while (end < pattern.size() && pattern[end] != '*' && pattern[end] != '&')
                ++end;
        }
        groups.push_back(Group{kind, pattern.substr(i, end - i)});
        i = end;
    }
    return groups;
}

// Matches the name against the old pattern's groups, each "*" taking as few
// characters as it can, and records where each wildcard group began and
// what it took.
// The table of known failures keeps the search polynomial.
class PatternMatch {
public:
    PatternMatch(const std::vector<Group>& groups, std::string_view name, bool ignore_case)
        : groups_(groups),
          name_(name),
          ignore_case_(ignore_case),
          failed_((groups.size() + 1) * (name.size() + 1), false),
          star_start_(groups.size(), 0),
          star_length_(groups.size(), 0)
    {
    }

    bool run() { return match(0, 0); }

    // The part of the name taken by the "*" group that began at position
    // `at` (from 0); false when no "*" began there.
    bool star_at(std::size_t at, std::string_view& part) const
    {
        for (std::size_t g = 0; g < groups_.size(); ++g)
            if (groups_[g].kind == Group::star && star_start_[g] == at) {
                part = name_.substr(star_start_[g], star_length_[g]);
                return true;
            }
        return false;
    }

    // What the wildcard groups ("*" and runs of "&") took, in pattern order.
    std::vector<std::string_view> wildcard_parts() const
    {
        std::vector<std::string_view> parts;
        for (std::size_t g = 0; g < groups_.size(); ++g)
            if (groups_[g].kind != Group::literal)
                parts.push_back(name_.substr(star_start_[g], star_length_[g]));
        return parts;
    }

private:
    bool same(char a, char b) const { return ignore_case_ ? wimpel::upper(a) == wimpel::upper(b) : a == b; }

    bool match(std::size_t g, std::size_t at)
    {
        if (g == groups_.size())
            return at == name_.size();
        const std::size_t key = g * (name_.size() + 1) + at;
        if (failed_[key])
            return false;
        const Group& group = groups_[g];
        bool matched = false;
        if (group.kind == Group::star) {
            for (std::size_t take = 0; at + take <= name_.size() && !matched; ++take) {
                star_start_[g] = at;
                star_length_[g] = take;
                matched = match(g + 1, at + take);
            }
        } else if (at + group.text.size() <= name_.size()) {
            bool equal = true;
            if (group.kind == Group::literal)
                for (std::size_t i = 0; i < group.text.size() && equal; ++i)
                    equal = same(group.text[i], name_[at + i]);
            star_start_[g] = at;
            star_length_[g] = group.text.size();
            matched = equal && match(g + 1, at + group.text.size());
        }
        if (!matched)
            failed_[key] = true;
        return matched;
    }

    const std::vector<Group>& groups_;
    std::string_view name_;
    bool ignore_case_;
    std::vector<bool> failed_;
    std::vector<std::size_t> star_start_;
    std::vector<std::size_t> star_length_;
};

bool is_literal_character(char c) { return c == '.' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The new name of a renaming, blank-padded to its width, or blanks and the
// status of the failure.
void finish_renaming(std::string built, int failure, std::string& new_name, int& status)
{
    const std::size_t width = new_name.size();
    if (failure == wimpel::kRenameDone && width > 0 && built.size() > width)
        failure = wimpel::kRenameTooLong;
    if (failure != wimpel::kRenameDone) {
        new_name.assign(width, ' ');
        status = failure;
        return;
    }
    built.resize(std::max(width, built.size()), ' ');
    new_name = std::move(built);
    status = wimpel::kRenameDone;
}

std::vector<Group> pattern_groups(std::string_view pattern)
{
    return groups_of(pattern.substr(0, static_cast<std::size_t>(wimpel::TXTLEN(pattern))));
}

// Appends a literal group of the new pattern; false when it holds a
// character a name may not.
bool append_literal(const Group& group, std::string& built)
{
    if (!std::all_of(group.text.begin(), group.text.end(), is_literal_character))
        return false;
    built += group.text;
    return true;
}

// The new name TXTREN builds: at a running position p aligned with the
// name's positions, so a "*" of the new pattern takes what the old
// pattern's "*" took at that position; positions beyond the name read as
// blanks. Returns kRenameDone or the failure.
int build_by_position(std::string_view n, const PatternMatch& match, const std::vector<Group>& new_groups,
                      std::string& built)
{
    const auto name_part = [&n](std::size_t from, std::size_t count) {
        std::string part(count, ' ');
        if (from < n.size())
            n.copy(part.data(), std::min(count, n.size() - from), from);
        return part;
    };
    for (std::size_t g = 0; g < new_groups.size(); ++g) {
        const Group& group = new_groups[g];
        const std::size_t p = built.size();
        if (group.kind == Group::literal) {
            if (!append_literal(group, built))
                return wimpel::kRenameBadCharacter;
        } else if (group.kind == Group::singles) {
            built += name_part(p, group.text.size());
        } else if (g + 1 == new_groups.size()) {
            if (p < n.size())
                built += n.substr(p);
        } else {
            std::string_view part;
            if (!match.star_at(p, part))
                return wimpel::kRenameNoCounterpart;
            built += part;
        }
    }
    return wimpel::kRenameDone;
}

// The new name substitute_wildcards builds: each wildcard group of the new
// pattern takes what the old pattern's wildcard groups took, in order.
int build_in_order(std::string_view, const PatternMatch& match, const std::vector<Group>& new_groups, std::string& built)
{
    const std::vector<std::string_view> parts = match.wildcard_parts();
    std::size_t next_part = 0;
    for (const Group& group : new_groups) {
        if (group.kind == Group::literal) {
            if (!append_literal(group, built))
                return wimpel::kRenameBadCharacter;
        } else if (next_part < parts.size()) {
            built += parts[next_part++];
        } else {
            return wimpel::kRenameNoCounterpart;
        }
    }
    return wimpel::kRenameDone;
}

using Builder = int (*)(std::string_view, const PatternMatch&, const std::vector<Group>&, std::string&);

// A renaming: the name without its trailing blanks is matched against the
// old pattern, and on a match the builder forms the new name from the new
// pattern's groups.
void rename(std::string_view name, std::string_view old_pattern, std::string_view new_pattern, int case_option,
            Builder build, std::string& new_name, int& status)
{
    const std::string_view n = name.substr(0, static_cast<std::size_t>(wimpel::TXTLEN(name)));
    const std::vector<Group> old_groups = pattern_groups(old_pattern);
    const std::vector<Group> new_groups = pattern_groups(new_pattern);
    PatternMatch match(old_groups, n, case_option != 0);
    std::string built;
    const int failure = match.run() ? build(n, match, new_groups, built) : wimpel::kRenameNoMatch;
    finish_renaming(std::move(built), failure, new_name, status);
}

}  // namespace

void wimpel::TXTREN(std::string_view name, std::string_view old_pattern, std::string_view new_pattern, int case_option,
                    std::string& new_name, int& status)
{
    rename(name, old_pattern, new_pattern, case_option, build_by_position, new_name, status);
}

void wimpel::substitute_wildcards(std::string_view name, std::string_view old_pattern, std::string_view new_pattern,
                                  int case_option, std::string& new_name, int& status)
{
    rename(name, old_pattern, new_pattern, case_option, build_in_order, new_name, status);
}
