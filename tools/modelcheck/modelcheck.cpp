#include "tools/modelcheck/modelcheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "datamodel/pg.h"
#include "store/dorvel.h"

namespace {

using dorvel::kWordsPerRecord;

class Checker {
public:
    explicit Checker(const modelcheck::Image& image) : image_(image) {}

    void run()
    {
        if (image_.size() % dorvel::kBytesPerRecord != 0)
            problem() << "file size " << image_.size() << " is not a whole number of records";
        records_ = image_.records();
        if (records_ < 1) {
            problem() << "file holds no record";
            return;
        }
        if (w(1, dorvel::kCheckWord) != dorvel::kMainCheck) {
            problem() << "record 1: check word " << w(1, dorvel::kCheckWord) << ", not 8203";
            return;
        }
        count_ = w(1, dorvel::kRecordCount);
        if (count_ != records_)
            problem() << "record 1: record count " << count_ << ", file holds " << records_;
        if (count_ < 1 || count_ > records_)
            return;
        walk_ring();
        check_named_directories();
        walk_free_chain();
        for (int r = 2; r <= count_; ++r)
            if (seen_.find(r) == seen_.end())
                problem() << "record " << r << " is neither listed, a directory nor free";
    }

private:
    std::ostringstream& problem()
    {
        pending_.emplace_back();
        return pending_.back();
    }

    std::int32_t w(int record, int word) const { return image_.word(record, word); }

    bool in_file(int record) const { return record >= 1 && record <= count_; }

    void claim(int record, const std::string& as)
    {
        if (!in_file(record) || record == 1) {
            problem() << as << " names record " << record << ", outside 2.." << count_;
            return;
        }
        const auto [it, fresh] = seen_.emplace(record, as);
        if (!fresh)
            problem() << "record " << record << " is both " << it->second << " and " << as;
    }

    void walk_ring()
    {
        int record = 1;
        std::set<int>& visited = ring_;
        for (;;) {
            visited.insert(record);
            check_directory(record);
            const int next = w(record, dorvel::kRingNext);
            if (!in_file(next)) {
                problem() << "directory " << record << ": next " << next << " outside the file";
                return;
            }
            if (w(next, dorvel::kRingPrevious) != record)
                problem() << "directory " << next << ": previous " << w(next, dorvel::kRingPrevious)
                          << ", reached from " << record;
            if (next == 1)
                return;
            if (visited.count(next) != 0) {
                problem() << "directory ring loops at record " << next << " without record 1";
                return;
            }
            if (w(next, dorvel::kCheckWord) != next) {
                problem() << "directory " << next << ": check word " << w(next, dorvel::kCheckWord);
                return;
            }
            claim(next, "directory " + std::to_string(next));
            record = next;
        }
    }

    void check_directory(int record)
    {
        const std::size_t before = pending_.size();
        const std::string name = "directory " + std::to_string(record);
        const int types = w(record, dorvel::kTypeCount);
        const int first = w(record, dorvel::kListFirst);
        const int last = w(record, dorvel::kListLast);
        if (types == -1 && record == 1) {
            if (first != 12 || last != 11)
                problem() << name << ": not in use, yet list words " << first << ".." << last;
            return;
        }
        constexpr int kMostTypes = (kWordsPerRecord - 12) / dorvel::kEntryWords;
        if (types < 0 || types > kMostTypes) {
            problem() << name << ": type count " << types;
            return;
        }
        if (first != dorvel::kEntryWords * types + 12)
            problem() << name << ": list area starts at " << first << ", not " << dorvel::kEntryWords * types + 12;
        if (last < first - 1 || last > kWordsPerRecord) {
            problem() << name << ": last list word " << last;
            return;
        }
        if (record != 1 && (w(record, dorvel::kFreeHead) != -1 || w(record, dorvel::kRecordCount) != -1))
            problem() << name << ": main-only words set";
        int previous_start = first;
        int previous_type = 0;
        for (int j = 0; j <= types; ++j) {
            const int e = dorvel::kEntryWords * j + dorvel::kTableStart;
            const int start = w(record, e);
            if (start < previous_start || start > last + 1)
                problem() << name << ": list start " << start << " at word " << e << " out of order";
            previous_start = start;
            if (j == types) {
                if (start != last + 1)
                    problem() << name << ": end marker " << start << ", last word " << last;
                break;
            }
            const int type = w(record, e + dorvel::kEntryType);
            if (j > 0 && type <= previous_type)
                problem() << name << ": type " << type << " after " << previous_type;
            previous_type = type;
        }
        if (pending_.size() != before)
            return;  // the table cannot be trusted to bound the lists
        for (int i = first; i <= last; ++i)
            claim(w(record, i), name + " list word " + std::to_string(i));
        if (pending_.size() != before)
            return;  // the lists cannot be trusted to reach the instances
        types_.clear();
        avl_trees_.clear();
        declared_.clear();
        for (int j = 0; j < types; ++j)
            declared_.insert(w(record, dorvel::kEntryWords * j + dorvel::kTableStart + dorvel::kEntryType));
        for (int j = 0; j < types; ++j)
            check_type(record, dorvel::kEntryWords * j + dorvel::kTableStart);
        // The data model's pointers mean something only in its own files:
        // record 1, checked first, holds their header.
        if (record == 1) {
            data_model_ = holds_model_header();
            if (data_model_)
                check_header_slots(name);
        }
        // The administration directory's own data-types, which the program
        // looks up by number.
        if (data_model_ && record == pg::kAdministrationRecord) {
            for (pg::DataType type : {pg::DataType::Prototype, pg::DataType::ActualSuperelement, pg::DataType::Header,
                                      pg::DataType::Auxiliary}) {
                if (declared_.count(pg::number(type)) == 0)
                    problem() << name << ": no data-type " << pg::number(type) << " of the data model";
            }
        }
        if (data_model_) {
            check_pointers(name);
            check_shapes(name);
            check_tree_contents(name);
            check_btree_nodes(name);
            check_chains(name);
            check_load_reach(name);
            check_sets_and_names(name);
            check_value_domains(name);
            check_kept_figures(name, record);
            if (record == pg::kAdministrationRecord) {
                check_assembly_tree(name);
                note_named_directories(name);
            }
            else
                check_included_elements(name, record);
        }
    }

    bool holds_model_header() const
    {
        const auto it = types_.find(pg::number(pg::DataType::Header));
        return it != types_.end() && !it->second.sound.empty() &&
               it->second.word(*it->second.sound.begin(), pg::layout::header::LayoutNumber) == pg::kLayoutNumber;
    }

    // The header's version, the program's own, its real slots numbers
    // (NaN and infinity are none), and its counts of integer and real
    // slots: the layout's 100 each, which the program reads its slots by.
    void check_header_slots(const std::string& directory)
    {
        namespace h = pg::layout::header;
        constexpr int kSlots = 100;
        const Instances& header = types_.at(pg::number(pg::DataType::Header));
        const int pointer = *header.sound.begin();
        // The program opens only a model file of its own version.
        constexpr std::int32_t kVersion = 70401;
        if (header.word(pointer, h::Version) != kVersion)
            problem() << directory << " type " << pg::number(pg::DataType::Header) << ": model file version "
                      << header.word(pointer, h::Version) << ", the program's is " << kVersion;
        for (int n = 1; n <= kSlots; ++n) {
            float value = 0;
            const std::int32_t bits = header.word(pointer, h::real_slot(n));
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                problem() << directory << " type " << pg::number(pg::DataType::Header) << ": real slot " << n
                          << " holds no number";
        }
        for (int word : {h::IntegerSlots, h::RealSlots}) {
            if (header.word(pointer, word) != kSlots)
                problem() << directory << " type " << pg::number(pg::DataType::Header) << ": header word " << word
                          << " counts " << header.word(pointer, word) << " slots, not " << kSlots;
        }
    }

    // A data-type's area as its record list maps it.
    struct Area {
        const Checker* checker = nullptr;
        std::vector<int> records;
        int top = 0;
        std::int32_t at(int position) const
        {
            const int index = (position - 1) / kWordsPerRecord;
            if (position < 1 || position > top || index >= static_cast<int>(records.size()))
                return 0;
            return checker->w(records[static_cast<std::size_t>(index)], (position - 1) % kWordsPerRecord + 1);
        }
    };

    void check_type(int record, int e)
    {
        const int type = w(record, e + dorvel::kEntryType);
        const std::string name = "directory " + std::to_string(record) + " type " + std::to_string(type);
        const int attribute = w(record, e + dorvel::kEntryAttribute);
        const int created = w(record, e + dorvel::kEntryCreated);
        const int deleted = w(record, e + dorvel::kEntryDeleted);
        const int top = w(record, e + dorvel::kEntryTop);
        const bool length = (attribute & dorvel::kHasLength) != 0;
        const bool own = (attribute & dorvel::kHasOwnPointer) != 0;
        const bool links = (attribute & dorvel::kHasLinks) != 0;
        const int keys = (attribute >> dorvel::kKeyShift) & dorvel::kMaxKeys;
        const int header_words = 2 * links + length + own + keys;
        // Every instance made takes at least one word of the area.
        if ((attribute & ~0x3FF) != 0 || created < 0 || deleted < 0 || deleted > created || top < 0 || created > top) {
            problem() << name << ": counts " << created << ", " << deleted << ", top " << top;
            return;
        }
        std::vector<int> list;
        for (int i = w(record, e); i < w(record, e + dorvel::kEntryWords); ++i)
            list.push_back(w(record, i));
        const int data_records = top == 0 ? 0 : (top - 1) / kWordsPerRecord + 1;
        const int keyed = static_cast<int>(list.size()) - data_records;
        const int per_key = keys > 0 ? keyed / keys : 0;
        // Each key has the records its pairs need, no fewer and no more.
        const std::int64_t pair_records = created == 0 ? 0 : (2 * std::int64_t{created} - 1) / kWordsPerRecord + 1;
        if (keyed < 0 || (keys == 0 && keyed != 0) || (keys > 0 && keyed % keys != 0) ||
            (keys > 0 && per_key != pair_records)) {
            problem() << name << ": " << list.size() << " records for top " << top << ", " << keys << " keys, "
                      << created << " created";
            return;
        }
        Area data{this, std::vector<int>(list.begin() + keyed, list.end()), top};
        if (length)
            types_[type] = Instances{data, {}, 1 + header_words, 1 + 2 * links, keys};  // no instance reached yet
        if (header_words == 0 || top == 0)
            return;

        // Instances tile the area from pointer 1 up to top.
        std::map<int, std::int32_t> headers;  // pointer -> header, first instance excluded
        std::int64_t position = 1;
        int last_pointer = 1;
        while (position <= top) {
            const auto at = static_cast<int>(position);
            const std::int32_t header = data.at(at);
            const std::int64_t size = header < 0 ? -std::int64_t{header} : header;
            if (size == 0 || (at - 1) % kWordsPerRecord + size > kWordsPerRecord) {
                problem() << name << ": header " << header << " at " << at;
                return;
            }
            if (at > 1)
                headers[at] = header;
            last_pointer = at;
            position += size;
        }
        if (position != top + 1)
            problem() << name << ": instances end at " << position - 1 << ", top " << top;
        if (data.at(5) != last_pointer)
            problem() << name << ": top instance " << data.at(5) << ", last is " << last_pointer;
        int live = 0;
        std::set<int> sound;  // live instances the program reaches without a stop
        for (const auto& [pointer, header] : headers) {
            if (header < 0)
                continue;
            ++live;
            const int own_at = pointer + 1 + 2 * links + length;
            if (own && data.at(own_at) != pointer) {
                problem() << name << ": instance " << pointer << " holds own pointer " << data.at(own_at);
                continue;
            }
            const std::int32_t words = length ? data.at(pointer + 1 + 2 * links) : 0;
            if (words < 0 || header_words + 1 + std::int64_t{words} > header) {
                problem() << name << ": instance " << pointer << " of " << header << " words holds length " << words;
                continue;
            }
            sound.insert(pointer);
        }
        if (length)
            types_[type].sound = std::move(sound);
        if (live != created - deleted || static_cast<int>(headers.size()) - live != deleted)
            problem() << name << ": " << live << " live and " << headers.size() - live
                      << " deleted instances, counts say " << created - deleted << " and " << deleted;
        if (links)
            check_two_way_list(name, data, headers, live);
        if ((attribute & dorvel::kIsTreeNode) != 0 && length && own && !links && keys == 0)
            check_avl_trees(type, name, data, headers);
        if (keys == 0)
            check_gap_chain(name, data, headers, deleted);
        std::vector<Area> key_areas;
        for (int k = 1; k <= keys; ++k) {
            key_areas.push_back(
                Area{this, std::vector<int>(list.begin() + (k - 1) * per_key, list.begin() + k * per_key), 2 * created});
            check_key(name, k, key_areas.back(), data, headers, 1 + 2 * links + length + own + k - 1, created - deleted,
                      created);
        }
        // Every key keeps the deleted pairs in key 1's order.
        for (int k = 2; k <= keys; ++k)
            for (int p = created - deleted + 1; p <= created; ++p)
                if (key_areas[static_cast<std::size_t>(k - 1)].at(2 * p) != key_areas[0].at(2 * p))
                    problem() << name << " key " << k << ": deleted pair " << p << " out of key 1's order";
    }

    void check_two_way_list(const std::string& name, const Area& data, const std::map<int, std::int32_t>& headers,
                            int live)
    {
        int previous = 1;
        int node = data.at(3);  // word 2 of the first instance: the head
        int count = 0;
        while (node != 1) {
            const auto it = headers.find(node);
            if (it == headers.end() || it->second < 0 || ++count > live) {
                problem() << name << ": two-way list reaches " << node;
                return;
            }
            if (data.at(node + 1) != previous)
                problem() << name << ": instance " << node << " links back to " << data.at(node + 1) << ", not "
                          << previous;
            previous = node;
            node = data.at(node + 2);
        }
        if (count != live || data.at(2) != previous)
            problem() << name << ": two-way list holds " << count << " of " << live << ", tail " << data.at(2);
    }

    // The element node trees' data-type also holds plain instances: the
    // per-node entries a basic element chains from its first per-node word,
    // each its code, the next entry and a word for each of the element's
    // nodes (four for the Z vectors of code 8). They are no tree nodes; the
    // program reads a node's word of an entry by the element's node count.
    // The elements' type comes before the trees' in a directory's table.
    std::set<int> per_node_entries(int type, const std::string& name, const Area& data,
                                   const std::map<int, std::int32_t>& headers)
    {
        namespace el = pg::layout::element;
        namespace pn = pg::layout::per_node;
        constexpr int kElement = 20, kNodeTree = 21, kBasic = 2, kZVectors = 8, kData = 3;
        std::set<int> plain;
        const auto elements = types_.find(kElement);
        if (type != kNodeTree || elements == types_.end())
            return plain;
        const Instances& e = elements->second;
        const auto live = [&](int pointer) {
            const auto it = headers.find(pointer);
            return it != headers.end() && it->second > 0;
        };
        std::size_t reported = 0;
        for (int element : e.sound) {
            if (e.count(element) <= el::basic::FirstPerNode || e.word(element, el::Kind) != kBasic)
                continue;
            const std::int64_t n = e.word(element, el::NodeCount);
            for (std::int32_t entry = e.word(element, el::basic::FirstPerNode);
                 entry != dorvel::kNoPointer && live(entry) && plain.insert(entry).second;
                 entry = data.at(entry + kData + pn::Next)) {
                const std::int32_t code = data.at(entry + kData + pn::Code);
                const std::int64_t words = pn::Values + (code == kZVectors ? 4 * n : n);
                const std::int32_t next = data.at(entry + kData + pn::Next);
                if (reported >= kMostPointerProblems)
                    continue;
                if (code < pg::lip::PerNodeSection || code > pg::lip::PerNode12 || data.at(entry + 1) != words) {
                    problem() << name << ": per-node entry " << entry << " of code " << code << " holds "
                              << data.at(entry + 1) << " words, its element " << element << " of " << n
                              << " nodes makes it " << words;
                    ++reported;
                } else if (next != dorvel::kNoPointer && !live(next)) {
                    problem() << name << ": per-node entry " << entry << " names " << next << " next, no live instance";
                    ++reported;
                }
            }
        }
        return plain;
    }

    // AVL instances: roots hold one data word, nodes the node words; every
    // tree is linked both ways, ordered, with true and balanced heights, and
    // a node in no tree is detached. A node's words are its eight tree
    // words, its key of at least one word and its data words, no more and no
    // fewer: the program reads the key and the data by the node's counts.
    // The trees found sound are kept with their nodes in key order.
    void check_avl_trees(int type, const std::string& name, const Area& data, const std::map<int, std::int32_t>& headers)
    {
        constexpr int kData = 3;  // header, length word, own pointer
        const auto word = [&](int handle, int i) { return data.at(handle - 8 + kData + i); };
        const auto held = [&](int handle) { return data.at(handle - 8 + 1); };
        AvlTrees& trees = avl_trees_[type];
        const auto key = [&](int handle) {
            std::vector<std::int32_t> k;
            for (int i = 0; i < word(handle, 6) && i < 1000; ++i)
                k.push_back(word(handle, 8 + i));
            return k;
        };
        std::set<int> nodes;
        std::vector<int> roots;
        const std::set<int> plain = per_node_entries(type, name, data, headers);
        for (const auto& [pointer, header] : headers) {
            if (header <= 0 || plain.count(pointer) != 0)
                continue;
            if (data.at(pointer + 1) == 1) {
                roots.push_back(pointer);
                trees.roots.insert(pointer);
            } else
                nodes.insert(pointer + 8);
        }
        std::set<int> placed;
        for (int root : roots) {
            const std::string tree = name + " tree " + std::to_string(root);
            const int top = data.at(root + kData);
            if (top == -1) {
                trees.sound[root];  // empty
                continue;
            }
            if (nodes.count(top) == 0) {
                problem() << tree << ": root names " << top;
                continue;
            }
            // Post-order walk with an explicit stack; heights computed bottom up.
            std::map<int, int> height;
            std::vector<std::pair<int, bool>> stack{{top, false}};
            std::vector<std::int32_t> previous_key;
            bool have_previous = false;
            std::vector<int> in_order;
            const std::size_t before = pending_.size();
            while (!stack.empty()) {
                auto [node, expanded] = stack.back();
                stack.pop_back();
                if (!expanded) {
                    if (nodes.count(node) == 0 || !placed.insert(node).second) {
                        problem() << tree << ": reaches " << node;
                        return;
                    }
                    if (word(node, 6) < 1 || word(node, 7) < 0 ||
                        std::int64_t{8} + word(node, 6) + word(node, 7) != held(node)) {
                        problem() << tree << ": node " << node << " of " << held(node) << " words holds a key of "
                                  << word(node, 6) << " and " << word(node, 7) << " data words";
                        return;
                    }
                    stack.push_back({node, true});
                    for (int side : {+1, -1}) {
                        const int child = word(node, side < 0 ? 2 : 3);
                        if (child == -1)
                            continue;
                        if (nodes.count(child) == 0) {
                            problem() << tree << ": node " << node << " links to " << child;
                            return;
                        }
                        if (word(child, 0) != node || word(child, 1) != side)
                            problem() << tree << ": node " << child << " links back to " << word(child, 0) << " side "
                                      << word(child, 1);
                        stack.push_back({child, false});
                    }
                    continue;
                }
                int heights[2] = {0, 0};
                for (int s = 0; s < 2; ++s) {
                    const int child = word(node, 2 + s);
                    heights[s] = child == -1 ? 0 : height[child];
                    if (word(node, 4 + s) != heights[s])
                        problem() << tree << ": node " << node << " stores height " << word(node, 4 + s)
                                  << ", subtree has " << heights[s];
                }
                if (heights[0] - heights[1] > 1 || heights[1] - heights[0] > 1)
                    problem() << tree << ": node " << node << " out of balance";
                height[node] = 1 + std::max(heights[0], heights[1]);
            }
            // Keys strictly ascending in order.
            std::vector<int> path;
            int node = top;
            while (node != -1 || !path.empty()) {
                while (node != -1) {
                    path.push_back(node);
                    node = word(node, 2);
                }
                node = path.back();
                path.pop_back();
                const auto k = key(node);
                if (have_previous && !(previous_key < k))
                    problem() << tree << ": keys out of order at node " << node;
                previous_key = k;
                have_previous = true;
                in_order.push_back(node);
                node = word(node, 3);
            }
            if (word(top, 0) != -1 || word(top, 1) != 0)
                problem() << tree << ": root " << top << " has a parent";
            if (pending_.size() == before)
                trees.sound[root] = std::move(in_order);
        }
        for (int node : nodes)
            if (placed.count(node) == 0 && (word(node, 0) != -1 || word(node, 2) != -1 || word(node, 3) != -1))
                problem() << name << ": node " << node << " in no tree but linked";
    }

    void check_gap_chain(const std::string& name, const Area& data, const std::map<int, std::int32_t>& headers,
                         int deleted)
    {
        int count = 0;
        int previous_size = 0;
        // A gap's size word keeps the size it was chained with; its header may
        // have grown since, when a new top instance skipped a record's tail.
        const auto is_gap = [&](int gap) {
            const auto it = headers.find(gap);
            return it != headers.end() && it->second < 0 && -it->second >= data.at(gap + 1);
        };
        for (int gap = data.at(4); gap != -1; gap = data.at(gap + 2)) {
            if (!is_gap(gap) || ++count > deleted) {
                problem() << name << ": size chain reaches " << gap;
                return;
            }
            const int size = data.at(gap + 1);
            if (size <= previous_size)
                problem() << name << ": size chain not increasing at " << gap;
            previous_size = size;
            for (int same = data.at(gap + 3); same != -1; same = data.at(same + 3)) {
                if (!is_gap(same) || data.at(same + 1) != size || data.at(same + 2) != 0 || ++count > deleted) {
                    problem() << name << ": same-size chain of " << gap << " reaches " << same;
                    return;
                }
            }
        }
        if (count != deleted)
            problem() << name << ": gap chains hold " << count << " of " << deleted;
    }

    void check_key(const std::string& name, int key, const Area& area, const Area& data,
                   const std::map<int, std::int32_t>& headers, int key_word, int live, int created)
    {
        const std::string what = name + " key " + std::to_string(key);
        std::set<int> named;
        bool direct_table = false;
        for (int p = 1; p <= created; ++p) {
            const std::int32_t value = area.at(2 * p - 1);
            const std::int32_t pointer = area.at(2 * p);
            if (p <= live) {
                if (p > 1 && value < area.at(2 * p - 3))
                    problem() << what << ": pair " << p << " out of order";
                if (pointer == -1) {
                    // A freed pair of a direct table. The data model keeps
                    // one for its nodes' internal numbers, each from 1 to
                    // the nodes held, and looks every one of them up.
                    if (data_model_)
                        problem() << what << ": pair " << p << " names -1, yet " << live << " instances are live";
                    direct_table = true;
                    continue;
                }
                const auto it = headers.find(pointer);
                if (it == headers.end() || it->second < 0 || !named.insert(pointer).second) {
                    problem() << what << ": pair " << p << " names " << pointer;
                    continue;
                }
                if (data.at(pointer + key_word) != value)
                    problem() << what << ": pair " << p << " holds " << value << ", instance " << pointer << " holds "
                              << data.at(pointer + key_word);
            } else {
                const auto it = headers.find(pointer);
                if (it == headers.end() || it->second >= 0)
                    problem() << what << ": deleted pair " << p << " names " << pointer;
                else if (key == 1 && (value > -it->second || value < 1))
                    problem() << what << ": deleted pair " << p << " holds size " << value;
                if (key == 1 && p > live + 1 && value < area.at(2 * p - 3))
                    problem() << what << ": deleted pair " << p << " out of order";
            }
        }
        if (!direct_table && static_cast<int>(named.size()) != live)
            problem() << what << ": " << named.size() << " live pairs of " << live;
    }

    // The live instances of a data-type with a length word, as the program
    // reaches them: data word i of instance p at p + data + i, its count at
    // p + length.
    struct Instances {
        Area area;
        std::set<int> sound;  // live, own pointer and length word right
        int data = 0;
        int length = 0;
        int keys = 0;  // key k at p + data - keys + k - 1
        std::int32_t count(int pointer) const { return area.at(pointer + length); }
        std::int32_t word(int pointer, int i) const { return area.at(pointer + data + i); }
        std::int32_t key(int pointer) const { return area.at(pointer + data - keys); }
    };

    // The AVL trees of a data-type: every root instance, and the trees found
    // sound by root with their node handles in key order.
    struct AvlTrees {
        std::set<int> roots;
        std::map<int, std::vector<int>> sound;
    };

    // Words of the data model that hold a pointer to an instance of another
    // (or the same) data-type of the directory, which the program follows
    // where it reads them: each must be -1 or name a live instance, or the
    // program stops on it ("ILLEGAL POINTER VALUE"). `kind` limits a word
    // to elements of that kind; `count_word`, when not -1, makes the word
    // the first of as many pointers as that data word says.
    struct PointerWord {
        int type;
        int word;
        int target;
        int kind = 0;
        int count_word = -1;
        int handle = 0;         // 8 where the word holds an AVL node's handle, its pointer + 8
        bool required = false;  // never -1: the program follows it wherever it reads it
    };

    void check_pointers(const std::string& directory)
    {
        namespace lo = pg::layout;
        // An AVL node's words: its key's length, its data count, its key; a
        // handle is its pointer + 8.
        constexpr int kAvlKeyLength = 6, kAvlDataCount = 7, kAvlKey = 8, kHandle = 8;
        constexpr int kNode = 10, kPermutation = 11, kMass = 12, kLink = 13, kElement = 20, kNodeTree = 21,
                      kMaterial = 40, kBoundary = 50, kDependency = 60, kInequality = 61, kTransformation = 70,
                      kCase = 110, kHead = 111, kIndexTree = 112, kLoadData = 113, kSet = 170, kName = 190,
                      kDescription = 192, kLocation = 22, kAsu = 1010;
        constexpr int kSuperelement = 1, kBasic = 2;
        // clang-format off
        static const PointerWord kWords[] = {
            {kNode, lo::node::FirstEntry, kPermutation, 0, -1, kHandle},
            {kNode, lo::node::Boundary, kBoundary},
            {kNode, lo::node::Transformation, kTransformation},
            {kNode, lo::node::LoadsKind2, kHead},
            {kNode, lo::node::LoadsKind3, kHead},
            {kNode, lo::node::LoadsKind5, kHead},
            {kNode, lo::node::LoadsKind6, kHead},
            {kNode, lo::node::Mass, kMass},
            {kNode, lo::node::LinkRing, kLink},
            {kNode, lo::node::FirstInequality, kInequality},
            {kLink, lo::node_link::Next, kLink},
            {kLink, lo::node_link::Previous, kLink},
            {kLink, lo::node_link::Element, kElement},
            {kElement, lo::element::superelement::NodeTree, kNodeTree, kSuperelement, -1, 0, true},
            {kElement, lo::element::superelement::LoadsKind9, kHead, kSuperelement},
            {kElement, lo::element::basic::FirstPerNode, kNodeTree, kBasic},
            {kElement, lo::element::basic::Material, kMaterial, kBasic},
            {kElement, lo::element::basic::Transformation, kTransformation, kBasic},
            {kElement, lo::element::basic::LoadsKind4, kHead, kBasic},
            {kElement, lo::element::basic::LoadsKind7, kHead, kBasic},
            {kElement, lo::element::basic::LoadsKind8, kHead, kBasic},
            {kElement, lo::element::basic::LoadsKind31, kHead, kBasic},
            {kElement, lo::element::basic::Nodes, kNode, kBasic, lo::element::NodeCount},
            {kMaterial, lo::material::Transformation, kTransformation},
            {kBoundary, lo::boundary::Dependencies, kDependency},
            {kDependency, lo::dependency::Next, kDependency},
            {kDependency, lo::dependency::Dependent, kNode},
            {kInequality, lo::inequality::Node1, kNode},
            {kInequality, lo::inequality::Node2, kNode},
            {kInequality, lo::inequality::Next, kInequality},
            {kCase, lo::load_case::Kind30, kHead},
            {kCase, lo::load_case::Kind31, kHead},
            {kHead, lo::load_head::Case, kCase},
            {kHead, lo::load_head::OlderInCase, kHead},
            {kHead, lo::load_head::NewerInCase, kHead},
            {kHead, lo::load_head::OlderOnObject, kHead},
            {kHead, lo::load_head::NewerOnObject, kHead},
            {kLoadData, lo::load_data::Case, kCase},
            {kLoadData, lo::load_data::Head, kHead, 0, -1, 0, true},
            {kLoadData, lo::load_data::IndexNode, kIndexTree, 0, -1, kHandle},
            {kLoadData, lo::load_data::Pointer1, kElement},
            {kLoadData, lo::load_data::Pointer2, kTransformation},
            {kLoadData, lo::load_data::Next, kLoadData},
            {kLoadData, lo::load_data::Previous, kLoadData},
            {kName, lo::name::Description, kDescription},
            {kLocation, lo::location::Name, kName},
            {kTransformation, lo::transformation::Name, kName},
            {kSet, lo::set::Name, kName},
            {kDescription, lo::description::Next, kDescription},
            {kAsu, lo::asu::Back, kAsu},
            {kAsu, lo::asu::FirstChild, kAsu},
            {kAsu, lo::asu::NextSibling, kAsu},
        };
        // clang-format on
        constexpr int kLoadKinds = 18;  // a load case's heads of kinds 1 .. 18, then those of 30 and 31
        std::vector<PointerWord> words(std::begin(kWords), std::end(kWords));
        for (int kind = 1; kind <= kLoadKinds; ++kind)
            words.push_back({kCase, lo::load_case::Heads + kind - 1, kHead});

        std::size_t reported = 0;
        const auto report = [&](int type, int pointer, int word, std::int32_t value, int target) {
            problem() << directory << " type " << type << ": instance " << pointer << " word " << word << " names "
                      << value << ", no live instance of type " << target;
            ++reported;
        };
        // A node permutation entry, an AVL node (more than a root's one data
        // word): after its key, the handles (pointer + 8) of the entries
        // before and after it in permutation order, then its node.
        namespace pe = lo::permutation;
        if (const auto entries = types_.find(kPermutation); entries != types_.end()) {
            for (int pointer : entries->second.sound) {
                const Instances& e = entries->second;
                const std::int32_t held = e.count(pointer);
                if (held <= 1 || reported >= kMostPointerProblems)
                    continue;
                if (e.word(pointer, kAvlKeyLength) != pe::KeyWords || e.word(pointer, kAvlDataCount) != pe::DataWords ||
                    kAvlKey + pe::KeyWords + pe::DataWords > held) {
                    problem() << directory << " type " << kPermutation << ": entry " << pointer << " holds "
                              << e.word(pointer, kAvlKeyLength) << " key and " << e.word(pointer, kAvlDataCount)
                              << " data words, not " << pe::KeyWords << " and " << pe::DataWords;
                    ++reported;
                    continue;
                }
                const int base = kAvlKey + pe::KeyWords;
                for (int link : {pe::Next, pe::Previous}) {
                    const std::int32_t handle = e.word(pointer, base + link);
                    if (handle == dorvel::kNoPointer)
                        continue;
                    if (!points_at_live(kPermutation, handle - kHandle)) {
                        report(kPermutation, pointer, base + link, handle, kPermutation);
                    } else if (e.count(handle - kHandle) <= 1) {
                        // A tree's root instance: the program reads an entry's key there.
                        problem() << directory << " type " << kPermutation << ": entry " << pointer << " word "
                                  << base + link << " names " << handle << ", a tree root, not an entry";
                        ++reported;
                    }
                }
                const std::int32_t node = e.word(pointer, base + pe::Node);
                if (node != dorvel::kNoPointer && !points_at_live(kNode, node))
                    report(kPermutation, pointer, base + pe::Node, node, kNode);
            }
        }
        // A load head's first word: with one index word the first load data
        // of its chain, with more the root of its index tree. Its loaded
        // object: a node or an element as its load kind says, none for the
        // global kinds 1 and 30.
        if (const auto heads = types_.find(kHead); heads != types_.end()) {
            namespace lh = lo::load_head;
            for (int pointer : heads->second.sound) {
                const Instances& h = heads->second;
                if (h.count(pointer) < lh::Size || reported >= kMostPointerProblems)
                    continue;
                // The program looks for the first load of a head with an
                // index tree in that tree, whatever its word holds.
                const int target = h.word(pointer, lh::IndexWords) == 1 ? kLoadData : kIndexTree;
                const std::int32_t first = h.word(pointer, lh::First);
                if ((first != dorvel::kNoPointer || target == kIndexTree) && !points_at_live(target, first))
                    report(kHead, pointer, lh::First, first, target);
                const std::int32_t kind = h.word(pointer, lh::Kind);
                const std::int32_t object = h.word(pointer, lh::Object);
                const int loaded = load_kind_object(kind);
                if (loaded == kNoObject && object != dorvel::kNoPointer) {
                    problem() << directory << " type " << kHead << ": instance " << pointer << " word " << lh::Object
                              << " names " << object << ", a load of kind " << kind << " has no object";
                    ++reported;
                } else if (loaded > 0 && !points_at_live(loaded, object)) {
                    // A load on a node or an element names it: the program
                    // reads the object of every such load it writes.
                    report(kHead, pointer, lh::Object, object, loaded);
                }
            }
        }
        // A load hangs from an index node exactly when its head has more
        // than one index word: the program reads its index words by them.
        if (const auto loads = types_.find(kLoadData), heads = types_.find(kHead);
            loads != types_.end() && heads != types_.end()) {
            namespace ld = lo::load_data;
            const Instances& l = loads->second;
            const Instances& h = heads->second;
            for (int entry : l.sound) {
                if (reported >= kMostPointerProblems)
                    return;
                if (l.count(entry) <= ld::IndexNode)
                    continue;
                const std::int32_t head = l.word(entry, ld::Head);
                if (h.sound.count(head) == 0 || h.count(head) < lo::load_head::Size)
                    continue;
                const std::int32_t index_words = h.word(head, lo::load_head::IndexWords);
                if ((index_words == 1) != (l.word(entry, ld::IndexNode) == dorvel::kNoPointer)) {
                    problem() << directory << " type " << kLoadData << ": instance " << entry << " word "
                              << ld::IndexNode << " names " << l.word(entry, ld::IndexNode) << ", its head " << head
                              << " has " << index_words << " index words";
                    ++reported;
                }
                // A combination term (kind 9) holds a load case of the lower
                // superelement, a number from 1 to the largest integer, and
                // its factor: the program stops on a term it reads without
                // them. Counts at odds with the words are said with the
                // layouts.
                constexpr int kCombination = 9;
                const std::int32_t integers = l.word(entry, ld::IntegerCount);
                const std::int32_t reals = l.word(entry, ld::RealCount);
                if (h.word(head, lo::load_head::Kind) != kCombination || integers < 0 || reals < 0 ||
                    std::int64_t{ld::Values} + integers + reals != l.count(entry))
                    continue;
                if (integers < 1 || reals < 1) {
                    problem() << directory << " type " << kLoadData << ": instance " << entry << " holds " << integers
                              << " integers and " << reals << " reals, a combination term one of each";
                    ++reported;
                } else if (const std::int32_t lower = l.word(entry, ld::Values); lower < 1 || lower > kLargest) {
                    problem() << directory << " type " << kLoadData << ": instance " << entry << " word " << ld::Values
                              << " names lower load case " << lower << ", a combination term's case counts from 1 to "
                              << kLargest;
                    ++reported;
                }
            }
        }
        // A load case's chain of heads of one kind holds heads of that kind
        // and that load case: the program reads each head it walks there as
        // one of the kind it asks for.
        if (const auto cases = types_.find(kCase), heads = types_.find(kHead);
            cases != types_.end() && heads != types_.end()) {
            namespace lh = lo::load_head;
            namespace lc = lo::load_case;
            const Instances& c = cases->second;
            const Instances& h = heads->second;
            for (int load_case : c.sound) {
                // A load case's number is its key as well: the program
                // stops on one whose word differs from the key.
                if (c.count(load_case) > lc::Number && c.word(load_case, lc::Number) != c.key(load_case)) {
                    problem() << directory << " type " << kCase << ": instance " << load_case << " numbered "
                              << c.word(load_case, lc::Number) << ", its key " << c.key(load_case);
                    ++reported;
                }
                for (int kind = 1; kind <= kLoadKinds + 2; ++kind) {
                    const int number = kind <= kLoadKinds ? kind : kind - kLoadKinds - 1 + 30;
                    const int slot = kind <= kLoadKinds ? lc::Heads + kind - 1 : (number == 30 ? lc::Kind30 : lc::Kind31);
                    if (c.count(load_case) <= slot)
                        continue;
                    std::set<int> passed;
                    for (int head = c.word(load_case, slot);
                         h.sound.count(head) != 0 && h.count(head) >= lh::Size && passed.insert(head).second;
                         head = h.word(head, lh::OlderInCase)) {
                        if (reported >= kMostPointerProblems)
                            return;
                        if (h.word(head, lh::Kind) != number || h.word(head, lh::Case) != load_case) {
                            problem() << directory << " type " << kCase << ": the heads of kind " << number
                                      << " of instance " << load_case << " reach head " << head << " of kind "
                                      << h.word(head, lh::Kind) << " in load case " << h.word(head, lh::Case);
                            ++reported;
                            break;
                        }
                    }
                }
            }
        }
        // A linear dependency's independent nodes follow its n codes: the
        // program reads each node it names (WRITE reads their degrees of
        // freedom), and ends the walk at one that names none.
        if (const auto dependencies = types_.find(kDependency); dependencies != types_.end()) {
            namespace dp = lo::dependency;
            const Instances& d = dependencies->second;
            for (int pointer : d.sound) {
                const std::int32_t n = d.word(pointer, dp::Count);
                if (n < 0 || std::int64_t{dp::Codes} + 2 * std::int64_t{n} > d.count(pointer))
                    continue;  // said with the layouts
                for (std::int32_t k = 0; k < n; ++k) {
                    if (reported >= kMostPointerProblems)
                        return;
                    const std::int32_t node = d.word(pointer, dp::Codes + n + k);
                    if (node != dorvel::kNoPointer && !points_at_live(kNode, node))
                        report(kDependency, pointer, dp::Codes + n + k, node, kNode);
                }
            }
        }
        for (const PointerWord& pw : words) {
            const auto from = types_.find(pw.type);
            if (from == types_.end())
                continue;
            const Instances& source = from->second;
            for (int pointer : source.sound) {
                if (reported >= kMostPointerProblems)
                    return;
                if (pw.kind != 0 && source.word(pointer, lo::element::Kind) != pw.kind)
                    continue;
                const std::int32_t words_held = source.count(pointer);
                const std::int32_t many = pw.count_word < 0 ? 1 : source.word(pointer, pw.count_word);
                for (std::int32_t k = 0; k < many && pw.word + k < words_held; ++k) {
                    const std::int32_t value = source.word(pointer, pw.word + k);
                    if ((value != dorvel::kNoPointer || pw.required) && !points_at_live(pw.target, value - pw.handle))
                        report(pw.type, pointer, pw.word + k, value, pw.target);
                }
            }
        }
    }

    // The chains the program walks from instance to instance by one link
    // word: none may come round to an instance it passed, or the walk would
    // go on for ever (the program stops on it as on a damaged model). The
    // links of a type form chains that end, each instance followed once;
    // a word that names no live instance ends a chain (said with the
    // pointers). A node's ring of element links comes back to its head.
    void check_chains(const std::string& directory)
    {
        namespace lo = pg::layout;
        constexpr int kHandle = 8;
        // Permutation entries: after the AVL node's 8 words and the 3-word
        // key, the handle of the next entry.
        constexpr int kEntryNext = 8 + lo::permutation::KeyWords + lo::permutation::Next;
        struct Link {
            int type;
            int word;
            int handle;
        };
        // clang-format off
        static const Link kLinks[] = {
            {11, kEntryNext, kHandle},
            {21, lo::per_node::Next, 0},
            {60, lo::dependency::Next, 0},
            {61, lo::inequality::Next, 0},
            {111, lo::load_head::OlderInCase, 0},
            {111, lo::load_head::NewerInCase, 0},
            {111, lo::load_head::OlderOnObject, 0},
            {111, lo::load_head::NewerOnObject, 0},
            {113, lo::load_data::Next, 0},
            {113, lo::load_data::Previous, 0},
            {192, lo::description::Next, 0},
        };
        // clang-format on
        std::size_t reported = 0;
        for (const Link& link : kLinks) {
            const auto found = types_.find(link.type);
            if (found == types_.end())
                continue;
            const Instances& in = found->second;
            // 1 on the walk under way, 2 followed to its end before.
            std::map<int, int> state;
            for (int start : in.sound) {
                std::vector<int> path;
                for (int at = start; reported < kMostPointerProblems;) {
                    const auto [it, fresh] = state.emplace(at, 1);
                    if (!fresh) {
                        if (it->second == 1) {
                            problem() << directory << " type " << link.type << ": the chain of word " << link.word
                                      << " comes round to instance " << at;
                            ++reported;
                        }
                        break;
                    }
                    path.push_back(at);
                    if (in.count(at) <= link.word)
                        break;
                    const std::int32_t next = in.word(at, link.word) - link.handle;
                    if (in.sound.count(next) == 0)
                        break;
                    at = next;
                }
                for (int p : path)
                    state[p] = 2;
            }
        }
        const auto nodes = types_.find(10);
        const auto links = types_.find(13);
        if (nodes == types_.end() || links == types_.end())
            return;
        const Instances& l = links->second;
        const Instances& n = nodes->second;
        // A node's element count is the length of its ring: the program
        // labels a node and refuses to delete it by the count, and follows
        // the ring from its head word whenever an element on the node goes
        // (a head word of none there stops it).
        const auto count_off = [&](int node, std::int32_t head, std::size_t links_found) {
            const std::int32_t count = n.word(node, lo::node::ElementCount);
            if (count == static_cast<std::int32_t>(links_found))
                return;
            problem() << directory << " type 10: instance " << node << " counts " << count
                      << " elements, its ring from " << head << " links " << links_found;
            ++reported;
        };
        for (int node : n.sound) {
            if (reported >= kMostPointerProblems)
                return;
            if (n.count(node) <= lo::node::ElementCount)
                continue;
            const std::int32_t head = n.word(node, lo::node::LinkRing);
            if (head == dorvel::kNoPointer) {
                count_off(node, head, 0);
                continue;
            }
            if (l.sound.count(head) == 0)
                continue;
            std::set<int> passed;
            for (int at = head; l.count(at) > lo::node_link::Next;) {
                const std::int32_t next = l.word(at, lo::node_link::Next);
                if (next == head) {
                    count_off(node, head, passed.size());
                    break;
                }
                if (l.sound.count(next) == 0)
                    break;
                if (!passed.insert(next).second) {
                    problem() << directory << " type 13: the ring of node " << node << " comes round to link " << next
                              << " without its head " << head;
                    ++reported;
                    break;
                }
                at = next;
            }
        }
    }

    // The program finds loads only along the chains from their load case:
    // each live load head is in its load case's chain of its kind, and each
    // load data in a chain of its head (the head's first word with one index
    // word, else one from each node of its index tree), naming that head and
    // its load case. A head or a load data left out of them is a load the
    // program's reads would lose.
    void check_load_reach(const std::string& directory)
    {
        namespace lo = pg::layout;
        namespace lc = lo::load_case;
        namespace lh = lo::load_head;
        namespace ld = lo::load_data;
        constexpr int kCase = 110, kHead = 111, kIndexTree = 112, kLoadData = 113;
        constexpr int kKey = 8, kHandle = 8;
        const auto cases = types_.find(kCase);
        const auto heads = types_.find(kHead);
        const auto loads = types_.find(kLoadData);
        if (cases == types_.end() || heads == types_.end() || loads == types_.end())
            return;
        const Instances& c = cases->second;
        const Instances& h = heads->second;
        const Instances& l = loads->second;
        const auto trees = avl_trees_.find(kIndexTree);
        std::size_t reported = 0;
        std::set<int> heads_reached;
        // Each load data reached: the head and the walk it was reached by.
        std::map<int, std::pair<int, int>> loads_reached;
        int walks = 0;
        // The chain of load data from `first`, each naming `head` and
        // `load_case`. A load that an earlier walk reached is in two chains:
        // the program reads it as a load of both heads, and relinks it by
        // one. One the same walk reached again is a ring, said with the
        // chains.
        const auto walk_loads = [&](int first, int head, int load_case) {
            ++walks;
            for (int at = first; l.sound.count(at) != 0 && l.count(at) > ld::Next; at = l.word(at, ld::Next)) {
                if (const auto [it, fresh] = loads_reached.try_emplace(at, head, walks); !fresh) {
                    if (it->second.second != walks) {
                        problem() << directory << " type " << kLoadData << ": instance " << at
                                  << " is in the chains of head " << it->second.first << " and of head " << head;
                        ++reported;
                    }
                    return;
                }
                if (l.word(at, ld::Head) != head || l.word(at, ld::Case) != load_case) {
                    problem() << directory << " type " << kLoadData << ": instance " << at << ", reached from head "
                              << head << " of load case " << load_case << ", names head " << l.word(at, ld::Head)
                              << " and load case " << l.word(at, ld::Case);
                    ++reported;
                    return;
                }
            }
        };
        for (int load_case : c.sound) {
            for (int slot = lc::Heads; slot < lc::Item14 && slot < c.count(load_case); ++slot) {
                std::int32_t newer = dorvel::kNoPointer;
                for (int head = c.word(load_case, slot);
                     h.sound.count(head) != 0 && h.count(head) >= lh::Size && heads_reached.insert(head).second;
                     newer = head, head = h.word(head, lh::OlderInCase)) {
                    // A head of another kind or load case is reported with the pointers.
                    if (h.word(head, lh::Case) != load_case)
                        break;
                    // Each head names the one before it in the chain, the
                    // first none: taking a head out relinks by them.
                    if (h.word(head, lh::NewerInCase) != newer) {
                        problem() << directory << " type " << kHead << ": instance " << head << " word "
                                  << lh::NewerInCase << " names " << h.word(head, lh::NewerInCase) << ", not " << newer
                                  << " before it in load case " << load_case;
                        ++reported;
                    }
                    const std::int32_t first = h.word(head, lh::First);
                    if (h.word(head, lh::IndexWords) == 1) {
                        walk_loads(first, head, load_case);
                    } else if (trees != avl_trees_.end()) {
                        const int key_length = h.word(head, lh::IndexWords) - 1;
                        const auto tree = trees->second.sound.find(first);
                        if (tree == trees->second.sound.end())
                            continue;  // a damaged tree, reported with the trees
                        for (int node : tree->second)
                            walk_loads(types_.at(kIndexTree).word(node - kHandle, kKey + key_length), head, load_case);
                    }
                }
            }
        }
        for (int head : h.sound) {
            if (reported >= kMostPointerProblems)
                return;
            if (heads_reached.count(head) == 0 && h.count(head) >= lh::Size) {
                problem() << directory << " type " << kHead << ": instance " << head << " of load kind "
                          << h.word(head, lh::Kind) << " is in no chain of its load case " << h.word(head, lh::Case);
                ++reported;
            }
        }
        for (int load : l.sound) {
            if (reported >= kMostPointerProblems)
                return;
            if (loads_reached.count(load) == 0 && l.count(load) > ld::Head &&
                heads_reached.count(l.word(load, ld::Head)) != 0) {
                problem() << directory << " type " << kLoadData << ": instance " << load
                          << " is in no chain of its head " << l.word(load, ld::Head);
                ++reported;
            }
        }
    }

    // An instance of the data model holds the words its data-type's layout
    // gives it: a fixed number, or a fixed part and as many further words as
    // its count words say (`per` words for each of `count`, one for each of
    // `count2`). The program reads the words it walks by those counts and
    // stops on one past the instance's length.
    struct Shape {
        int type;
        int fixed;
        int count = -1;
        int per = 1;
        int count2 = -1;
    };

    void check_shapes(const std::string& directory)
    {
        namespace lo = pg::layout;
        namespace el = lo::element;
        constexpr int kElement = 20, kSuperelement = 1, kBasic = 2;
        // clang-format off
        static const Shape kShapes[] = {
            {10, lo::node::Size},
            {12, lo::node_mass::Size},
            {13, lo::node_link::Size},
            {30, lo::section::Values, lo::section::Count},
            {40, lo::material::Values, lo::material::Count},
            {50, lo::boundary::Size},
            {60, lo::dependency::FixedSize, lo::dependency::Count, 2},
            {61, lo::inequality::Size},
            {70, lo::transformation::Size},
            {80, lo::eccentricity::Size},
            {90, lo::hinge::Size},
            {110, lo::load_case::Size},
            {111, lo::load_head::Size},
            {113, lo::load_data::Values, lo::load_data::IntegerCount, 1, lo::load_data::RealCount},
            {250, lo::initial_condition::Size},
            {1000, lo::prototype::Size},
            {1010, lo::asu::Size},
            {1020, lo::header::Size},
        };
        // clang-format on
        std::size_t reported = 0;
        const auto report = [&](int type, int pointer) -> std::ostream& {
            ++reported;
            return problem() << directory << " type " << type << ": instance " << pointer << " of "
                             << types_.at(type).count(pointer) << " words";
        };
        // The words a shape gives an instance, or -1 when a count is negative.
        const auto expected = [](const Shape& shape, const Instances& in, int pointer) -> std::int64_t {
            const std::int64_t n = shape.count < 0 ? 0 : in.word(pointer, shape.count);
            const std::int64_t m = shape.count2 < 0 ? 0 : in.word(pointer, shape.count2);
            if (n < 0 || m < 0)
                return -1;
            return shape.fixed + shape.per * n + m;
        };
        for (const Shape& shape : kShapes) {
            const auto it = types_.find(shape.type);
            if (it == types_.end())
                continue;
            for (int pointer : it->second.sound) {
                if (reported >= kMostPointerProblems)
                    return;
                const std::int64_t words = expected(shape, it->second, pointer);
                if (words != it->second.count(pointer))
                    report(shape.type, pointer) << ", its layout and counts make it " << words;
            }
        }
        // Elements: a superelement element of fixed size, a basic element
        // with a word for each of its nodes; there is no third kind.
        const auto elements = types_.find(kElement);
        if (elements == types_.end())
            return;
        const Instances& e = elements->second;
        for (int pointer : e.sound) {
            if (reported >= kMostPointerProblems)
                return;
            const std::int32_t kind = e.word(pointer, el::Kind);
            const std::int32_t nodes = e.word(pointer, el::NodeCount);
            if (kind != kSuperelement && kind != kBasic)
                report(kElement, pointer) << " is of kind " << kind << ", neither 1 nor 2";
            else if (const Shape shape = kind == kSuperelement ? Shape{kElement, el::superelement::Size}
                                                               : Shape{kElement, el::basic::FixedSize, el::NodeCount};
                     nodes < 0 || expected(shape, e, pointer) != e.count(pointer))
                report(kElement, pointer) << ", element of kind " << kind << " with " << nodes << " nodes";
        }
    }

    // What the program finds in the AVL trees that instances name: a
    // superelement element's node tree holds one node for each of its node
    // positions 1 .. n, keyed by the position, its one data word the node
    // there or none; a load head with n index words holds the first load
    // data of each key of n - 1 words in its index tree.
    void check_tree_contents(const std::string& directory)
    {
        namespace lo = pg::layout;
        namespace lh = lo::load_head;
        constexpr int kKeyLength = 6, kDataCount = 7, kKey = 8, kHandle = 8;
        constexpr int kNode = 10, kElement = 20, kNodeTree = 21, kHead = 111, kIndexTree = 112, kLoadData = 113;
        constexpr int kSuperelement = 1, kMostIndexWords = 10;
        std::size_t reported = 0;
        const auto report = [&](int type, int pointer) -> std::ostream& {
            ++reported;
            return problem() << directory << " type " << type << ": instance " << pointer;
        };
        // The tree an instance's word names, in key order, when that word
        // names a root and its tree is sound; a word naming an instance that
        // is no root is reported.
        const auto tree_of = [&](int type, int from, int pointer, int word, std::int32_t root) -> const std::vector<int>* {
            const auto trees = avl_trees_.find(type);
            const auto nodes = types_.find(type);
            if (root == dorvel::kNoPointer || trees == avl_trees_.end() || nodes == types_.end())
                return nullptr;  // no tree, or damage of the tree's data-type, reported with it
            if (trees->second.roots.count(root) == 0) {
                report(from, pointer) << " word " << word << " names " << root << ", no tree of type " << type;
                return nullptr;
            }
            const auto sound = trees->second.sound.find(root);
            return sound == trees->second.sound.end() ? nullptr : &sound->second;
        };
        // Checks a tree's nodes: keys of `key_length` words, one data word
        // naming none or a live instance of `target`.
        const auto check_nodes = [&](int type, const std::vector<int>& nodes, int key_length, int target,
                                     const std::function<bool(std::size_t, int)>& key_right) {
            const Instances& t = types_.at(type);
            for (std::size_t i = 0; i < nodes.size() && reported < kMostPointerProblems; ++i) {
                const int node = nodes[i] - kHandle;
                if (t.word(node, kKeyLength) != key_length || t.word(node, kDataCount) != 1 || !key_right(i, node)) {
                    report(type, node) << " holds a key of " << t.word(node, kKeyLength) << " words, first "
                                       << t.word(node, kKey) << ", and " << t.word(node, kDataCount)
                                       << " data words in tree place " << i + 1;
                    continue;
                }
                const std::int32_t value = t.word(node, kKey + key_length);
                if (value != dorvel::kNoPointer && !points_at_live(target, value))
                    report(type, node) << " word " << kKey + key_length << " names " << value
                                       << ", no live instance of type " << target;
            }
        };

        if (const auto elements = types_.find(kElement); elements != types_.end()) {
            namespace se = lo::element::superelement;
            const Instances& e = elements->second;
            for (int pointer : e.sound) {
                if (reported >= kMostPointerProblems)
                    return;
                if (e.word(pointer, lo::element::Kind) != kSuperelement || e.count(pointer) < se::Size)
                    continue;
                const std::vector<int>* nodes = tree_of(kNodeTree, kElement, pointer, se::NodeTree,
                                                        e.word(pointer, se::NodeTree));
                if (nodes == nullptr)
                    continue;
                const std::int32_t count = e.word(pointer, lo::element::NodeCount);
                if (static_cast<std::int64_t>(nodes->size()) != count) {
                    report(kElement, pointer) << " has " << count << " nodes, its node tree " << nodes->size();
                    continue;
                }
                const Instances& t = types_.at(kNodeTree);
                check_nodes(kNodeTree, *nodes, 1, kNode, [&](std::size_t i, int node) {
                    return t.word(node, kKey) == static_cast<std::int32_t>(i + 1);
                });
            }
        }
        if (const auto heads = types_.find(kHead); heads != types_.end()) {
            const Instances& h = heads->second;
            for (int pointer : h.sound) {
                if (reported >= kMostPointerProblems)
                    return;
                if (h.count(pointer) < lh::Size)
                    continue;
                const std::int32_t kind = h.word(pointer, lh::Kind);
                const std::int32_t index_words = h.word(pointer, lh::IndexWords);
                if (load_kind_object(kind) == -1) {
                    report(kHead, pointer) << " is of load kind " << kind;
                    continue;
                }
                if (index_words < 1 || index_words > kMostIndexWords || (kind == 30 && index_words != 1)) {
                    report(kHead, pointer) << " of load kind " << kind << " has " << index_words << " index words";
                    continue;
                }
                if (index_words == 1)
                    continue;
                if (const std::vector<int>* nodes = tree_of(kIndexTree, kHead, pointer, lh::First,
                                                            h.word(pointer, lh::First)))
                    check_nodes(kIndexTree, *nodes, index_words - 1, kLoadData, [](std::size_t, int) { return true; });
            }
        }
    }

    // Values with a domain, which the program checks where it reads them:
    // a boundary condition's codes (-1 .. 4, or 100 and more); a node permutation entry's key (a superelement's type
    // and index 1 .. the largest integer, a node's number not negative); a
    // node's internal number (1 .. the nodes) and its first identification
    // (every node of a superelement with a permutation tree has one); an
    // occurrence's type (0 .. the largest integer), number (1 .. it) and
    // position among its parent's children (not negative).
    // The figures a WRITE keeps in a superelement's directory (400) and the
    // witness in the administration directory (1040): one instance each, of
    // a length word, an own pointer and no keys or links, with the words
    // their layouts give them, and each in its own kind of directory. The
    // figures are not counted again here.
    // The check word a holding instance of kept figures carries: FNV-1a over
    // the directory's record number and the instance's other words, as
    // little-endian bytes, never 0.
    static std::int32_t kept_check(int record, const Instances& in, int pointer, int words)
    {
        std::uint32_t hash = 2166136261u;
        const auto mix = [&hash](std::int32_t value) {
            for (int shift = 0; shift < 32; shift += 8) {
                hash ^= (static_cast<std::uint32_t>(value) >> shift) & 0xffu;
                hash *= 16777619u;
            }
        };
        mix(record);
        for (int k = 1; k < words; ++k)
            mix(in.word(pointer, k));
        return hash == 0 ? 1 : static_cast<std::int32_t>(hash);
    }

    void check_kept_figures(const std::string& directory, int record)
    {
        namespace kf = pg::layout::kept_figures;
        namespace wt = pg::layout::witness;
        const bool admin = record == pg::kAdministrationRecord;
        struct Kept {
            pg::DataType type;
            bool in_admin;
            int size;
        };
        for (const Kept& kept : {Kept{pg::DataType::KeptFigures, false, kf::Size},
                                 Kept{pg::DataType::KeptFiguresWitness, true, wt::Size}}) {
            const int type = pg::number(kept.type);
            if (declared_.count(type) == 0)
                continue;
            const std::string what = directory + " type " + std::to_string(type);
            if (kept.in_admin != admin) {
                problem() << what << ": in " << (admin ? "the administration directory" : "a superelement's directory");
                continue;
            }
            const auto found = types_.find(type);
            if (found == types_.end() || found->second.keys != 0 || found->second.length != 1 || found->second.data != 3) {
                problem() << what << ": not a length word and an own pointer alone";
                continue;
            }
            const Instances& in = found->second;
            if (in.sound.size() > 1)
                problem() << what << ": " << in.sound.size() << " instances";
            for (int pointer : in.sound) {
                const int words = kept.size;
                if (in.count(pointer) != words) {
                    problem() << what << ": instance " << pointer << " of " << in.count(pointer) << " words, not "
                              << words;
                    continue;
                }
                if (kept.in_admin) {
                    if (in.word(pointer, wt::Epoch) < 1 || in.word(pointer, wt::LogLength) < -1)
                        problem() << what << ": epoch " << in.word(pointer, wt::Epoch) << ", log length "
                                  << in.word(pointer, wt::LogLength);
                    continue;
                }
                const std::int32_t holds = in.word(pointer, kf::Holds);
                if (in.word(pointer, kf::Epoch) < 1)
                    problem() << what << ": epoch " << in.word(pointer, kf::Epoch);
                else if (holds != 0 && holds != kept_check(record, in, pointer, words))
                    problem() << what << ": check word " << holds << " does not match the figures";
            }
        }
    }

    void check_value_domains(const std::string& directory)
    {
        namespace bd = pg::layout::boundary;
        namespace nd = pg::layout::node;
        namespace asu = pg::layout::asu;
        constexpr int kNode = 10, kPermutation = 11, kBoundary = 50, kAsu = 1010;
        constexpr int kAvlKeyLength = 6, kAvlKey = 8;
        std::size_t reported = 0;
        const auto live = [&](int type) {
            const auto found = types_.find(type);
            return found == types_.end() ? 0 : static_cast<std::int64_t>(found->second.sound.size());
        };
        if (const auto conditions = types_.find(kBoundary); conditions != types_.end()) {
            const Instances& b = conditions->second;
            for (int pointer : b.sound) {
                if (reported >= kMostPointerProblems || b.count(pointer) < bd::Size)
                    continue;
                for (int i = 0; i < 6; ++i) {
                    const std::int32_t code = b.word(pointer, bd::Codes + i);
                    if (code < -1 || (code > 4 && code < 100)) {
                        problem() << directory << " type " << kBoundary << ": instance " << pointer << " word "
                                  << bd::Codes + i << " holds code " << code;
                        ++reported;
                    }
                }
            }
        }
        const auto entries = types_.find(kPermutation);
        if (entries != types_.end()) {
            const Instances& e = entries->second;
            for (int pointer : e.sound) {
                if (reported >= kMostPointerProblems || e.count(pointer) <= 1 ||
                    e.word(pointer, kAvlKeyLength) != pg::layout::permutation::KeyWords)
                    continue;
                for (int k = 0; k < pg::layout::permutation::KeyWords; ++k) {
                    const std::int32_t value = e.word(pointer, kAvlKey + k);
                    if (value < (k < 2 ? 1 : 0) || (k < 2 && value > kLargest)) {
                        problem() << directory << " type " << kPermutation << ": entry " << pointer << " key word "
                                  << k + 1 << " holds " << value;
                        ++reported;
                    }
                }
            }
        }
        if (const auto nodes = types_.find(kNode); nodes != types_.end()) {
            const Instances& n = nodes->second;
            const std::int64_t count = live(kNode);
            for (int pointer : n.sound) {
                if (reported >= kMostPointerProblems || n.count(pointer) <= nd::InternalNumber)
                    continue;
                const std::int32_t number = n.word(pointer, nd::InternalNumber);
                if (number < 1 || number > count) {
                    problem() << directory << " type " << kNode << ": node " << pointer << " has internal number "
                              << number << ", of " << count << " nodes";
                    ++reported;
                }
                if (entries != types_.end() && n.word(pointer, nd::FirstEntry) == -1) {
                    problem() << directory << " type " << kNode << ": node " << pointer << " has no identification";
                    ++reported;
                }
            }
        }
        if (const auto occurrences = types_.find(kAsu); occurrences != types_.end()) {
            const Instances& a = occurrences->second;
            for (int pointer : a.sound) {
                if (reported >= kMostPointerProblems || a.count(pointer) <= asu::Position)
                    continue;
                const std::int32_t type = a.word(pointer, asu::Type);
                const std::int32_t number = a.word(pointer, asu::Index);
                const std::int32_t position = a.word(pointer, asu::Position);
                if (type < 0 || type > kLargest || number < 1 || number > kLargest || position < 0) {
                    problem() << directory << " type " << kAsu << ": occurrence " << pointer << " is (" << type << ", "
                              << number << ") at position " << position;
                    ++reported;
                }
            }
        }
    }

    // A virtual array's pages (230) from its root, as the program walks
    // them: each a live page of E + 3 words (E from the root, at least 2),
    // the root covering from index 1; an index page's entries are none or a
    // page covering its part, one level down. The value at `index` of each
    // of `wanted` goes into `values` (0 where no page holds it); false
    // after a problem is said.
    bool walk_array(const std::string& what, std::int32_t root, const std::vector<int>& wanted,
                    std::map<int, std::int32_t>& values, std::size_t& reported)
    {
        namespace ap = pg::layout::array_page;
        constexpr int kPage = 230;
        const auto pages = types_.find(kPage);
        const auto say = [&]() -> std::ostream& {
            ++reported;
            return problem() << what;
        };
        if (pages == types_.end()) {
            if (declared_.count(kPage) == 0)  // else its damage is said already
                say() << " names page " << root << ", and the directory holds no type " << kPage;
            return false;
        }
        const Instances& t = pages->second;
        if (t.sound.count(root) == 0) {
            say() << " names page " << root << ", no live instance of type " << kPage;
            return false;
        }
        const std::int64_t entries = std::int64_t{t.count(root)} - ap::Entries;
        if (entries < 2 || t.word(root, ap::First) != 1 || t.word(root, ap::Span) < 1) {
            say() << " names page " << root << " of " << t.count(root) << " words, first index "
                  << t.word(root, ap::First) << ", span " << t.word(root, ap::Span) << ": no array's root";
            return false;
        }
        // The root covers indexes 1 to E times its span: the program finds
        // no page for an index past them.
        for (int index : wanted) {
            if (index > entries * t.word(root, ap::Span)) {
                say() << " names page " << root << ", which covers " << entries * t.word(root, ap::Span)
                      << " indexes, not index " << index;
                return false;
            }
        }
        std::set<int> passed;
        // (page, its first index, its span)
        std::vector<std::tuple<int, std::int64_t, std::int64_t>> pending{{root, 1, t.word(root, ap::Span)}};
        while (!pending.empty()) {
            const auto [page, first, span] = pending.back();
            pending.pop_back();
            if (!passed.insert(page).second) {
                say() << ": page " << page << " is reached twice";
                return false;
            }
            if (t.count(page) != entries + ap::Entries || t.word(page, ap::First) != first ||
                t.word(page, ap::Span) != span) {
                say() << ": page " << page << " of " << t.count(page) << " words covers from "
                      << t.word(page, ap::First) << " by " << t.word(page, ap::Span) << ", its parent makes it "
                      << entries + ap::Entries << " words from " << first << " by " << span;
                return false;
            }
            for (int index : wanted)
                if (span == 1 && index >= first && index < first + entries)
                    values[index] = t.word(page, ap::Entries + static_cast<int>(index - first));
            if (span == 1)
                continue;
            if (span % entries != 0) {
                say() << ": page " << page << " of span " << span << ", no power of " << entries;
                return false;
            }
            for (int j = 0; j < entries; ++j) {
                const std::int32_t child = t.word(page, ap::Entries + j);
                if (child == dorvel::kNoPointer)
                    continue;
                if (t.sound.count(child) == 0) {
                    say() << ": page " << page << " entry " << j << " names " << child << ", no live instance of type "
                          << kPage;
                    return false;
                }
                pending.emplace_back(child, first + j * (span / entries), span / entries);
            }
        }
        return true;
    }

    // A set group's member tree (171) from its root: each member its
    // leaves hold (the first word of an entry's key) is a live instance of
    // the group's data-type, which the program reads as one.
    // `count` is the group's count of the entries its tree holds (members
    // of an explicit group, exclusions of a complement one): the program
    // stops on a tree that ends before it.
    void check_members(const std::string& what, std::int32_t root, std::int32_t type, std::int32_t count,
                       std::size_t& reported)
    {
        namespace bt = pg::layout::btree;
        const auto found = types_.find(171);
        if (found == types_.end())
            return;  // the tree names a type whose damage is said
        const Instances& t = found->second;
        std::set<int> passed;
        std::vector<int> pending{root};
        bool whole = true;  // every node of the tree was read
        std::int64_t held = 0;
        while (!pending.empty() && reported < kMostPointerProblems) {
            const int node = pending.back();
            pending.pop_back();
            if (t.sound.count(node) == 0 || !passed.insert(node).second) {
                whole = false;
                continue;  // said with the B-tree nodes
            }
            const std::int32_t k = t.word(node, bt::KeyWords);
            const std::int32_t a = t.word(node, bt::IntegerWords);
            const std::int32_t b = t.word(node, bt::RealWords);
            const std::int32_t level = t.word(node, bt::Level);
            const std::int32_t entries = t.word(node, bt::Entries);
            if (k < 1 || a < 0 || b < 0 || level < 1 || entries < 0 || entries > bt::Capacity ||
                t.count(node) != bt::node_size(k, a, b)) {
                whole = false;
                continue;  // said with the B-tree nodes
            }
            if (level == 1)
                held += entries;
            for (int p = 1; p <= entries; ++p) {
                if (level > 1) {
                    pending.push_back(t.word(node, bt::FirstEntry + (p - 1) * (k + 2) + k + 1));
                    continue;
                }
                const int at = bt::FirstEntry + (p - 1) * (k + 1 + a + b);
                if (!points_at_live(type, t.word(node, at))) {
                    problem() << what << ": member tree node " << node << " word " << at << " names "
                              << t.word(node, at) << ", no live instance of type " << type;
                    ++reported;
                }
            }
        }
        if (whole && pending.empty() && held < count) {
            problem() << what << ": member tree holds " << held << " entries, the group counts " << count;
            ++reported;
        }
    }

    // Sets (170), their group lists and member arrays, and names (190):
    // what the program reads of a set it opens (each group's data-type of
    // the model, count of no fewer than 0, member tree and member array
    // from its group list) and what it
    // follows from a name (its object, by the name's kind) and from the name
    // tree's entries (the name each stands for).
    void check_sets_and_names(const std::string& directory)
    {
        namespace st = pg::layout::set;
        namespace nm = pg::layout::name;
        namespace bt = pg::layout::btree;
        constexpr int kSet = 170, kMembers = 171, kName = 190, kNameTree = 191, kDescription = 192;
        constexpr int kGroupEntries = 9, kType = 1, kCount = 4, kRepresentation = 5, kTree = 7, kArray = 8;
        std::size_t reported = 0;
        if (const auto sets = types_.find(kSet); sets != types_.end()) {
            const Instances& s = sets->second;
            for (int set : s.sound) {
                if (reported >= kMostPointerProblems || s.count(set) < st::Size)
                    continue;
                const std::string what = directory + " type " + std::to_string(kSet) + ": set " + std::to_string(set);
                const std::int32_t groups = s.word(set, st::GroupCount);
                const std::int32_t list = s.word(set, st::Groups);
                if (groups < 0 || groups > kWordsPerRecord) {
                    problem() << what << " counts " << groups << " groups";
                    ++reported;
                    continue;
                }
                if (list == dorvel::kNoPointer) {
                    if (groups > 0) {
                        problem() << what << " counts " << groups << " groups and names no group list";
                        ++reported;
                    }
                    continue;
                }
                std::vector<int> wanted;
                for (int c = 1; c <= groups; ++c)
                    for (int e : {kType, kCount, kRepresentation, kTree, kArray})
                        wanted.push_back(kGroupEntries * (c - 1) + e);
                std::map<int, std::int32_t> entries;
                if (!walk_array(what + " group list", list, wanted, entries, reported))
                    continue;
                for (int c = 1; c <= groups; ++c) {
                    // The program stops on a group of members of a
                    // data-type no group is made of.
                    const std::int32_t type = entries[kGroupEntries * (c - 1) + kType];
                    const std::int32_t count = entries[kGroupEntries * (c - 1) + kCount];
                    if (!pg::set_member_type(type) || count < 0) {
                        problem() << what << " group " << c << " holds " << count << " members of type " << type;
                        ++reported;
                    }
                    const std::int32_t tree = entries[kGroupEntries * (c - 1) + kTree];
                    const std::int32_t array = entries[kGroupEntries * (c - 1) + kArray];
                    // A group that counts entries has the program look for
                    // them in its tree, whatever the tree word holds: the
                    // members of an explicit group (unless a member array
                    // holds them), the exclusions of a complement one.
                    const bool complement = entries[kGroupEntries * (c - 1) + kRepresentation] == 0;
                    const bool followed = count > 0 && (complement || array == dorvel::kNoPointer);
                    if ((followed || (tree != dorvel::kNoPointer && tree != 0)) && !points_at_live(kMembers, tree)) {
                        problem() << what << " group " << c << " of " << count << " entries names member tree " << tree
                                  << ", no live instance of type " << kMembers;
                        ++reported;
                    } else if (tree != dorvel::kNoPointer && tree != 0) {
                        check_members(what + " group " + std::to_string(c), tree, type, count, reported);
                    }
                    // The program opens a member array wherever the word
                    // names one, and takes an explicit group's members from
                    // it, index 1 to the count, each an instance it reads.
                    if (array == dorvel::kNoPointer)
                        continue;
                    const std::string members = what + " group " + std::to_string(c) + " member array";
                    std::vector<int> read;
                    if (!complement && pg::set_member_type(type))
                        for (std::int32_t m = 1; m <= std::min(count, kWordsPerRecord); ++m)
                            read.push_back(m);
                    std::map<int, std::int32_t> held;
                    if (!walk_array(members, array, read, held, reported))
                        continue;
                    for (int m : read) {
                        if (reported >= kMostPointerProblems)
                            break;
                        const auto it = held.find(m);
                        const std::int32_t member = it == held.end() ? dorvel::kNoPointer : it->second;
                        if (!points_at_live(type, member)) {
                            problem() << members << " member " << m << " names " << member
                                      << ", no live instance of type " << type;
                            ++reported;
                        }
                    }
                }
            }
        }
        if (const auto names = types_.find(kName); names != types_.end()) {
            const Instances& n = names->second;
            for (int name : n.sound) {
                if (reported >= kMostPointerProblems || n.count(name) < nm::Text)
                    continue;
                // The program reads a name's characters by its count: they
                // lie in the instance's words.
                const std::int64_t characters = n.word(name, nm::Length);
                if (characters < 0 || (characters + 3) / 4 + nm::Text > n.count(name)) {
                    problem() << directory << " type " << kName << ": instance " << name << " word " << nm::Length
                              << " counts " << characters << " characters, more than its " << n.count(name)
                              << " words hold";
                    ++reported;
                    continue;
                }
                const std::int32_t kind = n.word(name, nm::Kind);
                const std::int32_t object = n.word(name, nm::Object);
                const bool known = kind == pg::number(pg::DataType::IncludedLocation) ||
                                   kind == pg::number(pg::DataType::Transformation) || kind == kSet;
                if (known && object != dorvel::kNoPointer && !points_at_live(kind, object)) {
                    problem() << directory << " type " << kName << ": instance " << name << " word " << nm::Object
                              << " names " << object << ", no live instance of type " << kind;
                    ++reported;
                }
            }
        }
        // A description line's characters, as a name's, lie in its words.
        if (const auto lines = types_.find(kDescription); lines != types_.end()) {
            namespace ds = pg::layout::description;
            const Instances& d = lines->second;
            for (int line : d.sound) {
                if (reported >= kMostPointerProblems || d.count(line) < ds::Text)
                    continue;
                const std::int64_t characters = d.word(line, ds::Length);
                if (characters < 0 || (characters + 3) / 4 + ds::Text > d.count(line)) {
                    problem() << directory << " type " << kDescription << ": instance " << line << " word "
                              << ds::Length << " counts " << characters << " characters, more than its "
                              << d.count(line) << " words hold";
                    ++reported;
                }
            }
        }
        if (const auto tree = types_.find(kNameTree); tree != types_.end()) {
            const Instances& t = tree->second;
            for (int node : t.sound) {
                if (reported >= kMostPointerProblems)
                    return;
                const std::int32_t k = t.word(node, bt::KeyWords);
                const std::int32_t a = t.word(node, bt::IntegerWords);
                const std::int32_t b = t.word(node, bt::RealWords);
                const std::int32_t entries = t.word(node, bt::Entries);
                if (t.word(node, bt::Level) != 1 || k < 1 || a < 1 || b < 0 || entries < 0 ||
                    entries > bt::Capacity || t.count(node) != bt::node_size(k, a, b))
                    continue;  // said with the B-tree nodes
                for (int p = 1; p <= entries; ++p) {
                    const int first = bt::FirstEntry + (p - 1) * (k + 1 + a + b);
                    const int at = first + k + 1;
                    const std::int32_t name = t.word(node, at);
                    if (!points_at_live(kName, name)) {
                        problem() << directory << " type " << kNameTree << ": node " << node << " word " << at
                                  << " names " << name << ", no live instance of type " << kName;
                        ++reported;
                        continue;
                    }
                    // The program takes an entry's name only when the name
                    // is stored under the entry's key. (Names whose type is
                    // reported damaged pass as live, their words unread.)
                    const auto names = types_.find(kName);
                    if (names == types_.end())
                        continue;
                    const Instances& n = names->second;
                    if (n.count(name) > nm::Hash && n.word(name, nm::Hash) != t.word(node, first)) {
                        problem() << directory << " type " << kNameTree << ": node " << node << " entry " << p
                                  << " holds key " << t.word(node, first) << ", its name " << name << " the hash "
                                  << n.word(name, nm::Hash);
                        ++reported;
                    }
                }
            }
        }
    }

    // B-tree nodes (node coordinates, set members, names, composite data):
    // each holds the layout its tree was made with, which the program
    // reads at the root and uses for every node it reaches: keys of at
    // least one word, no negative counts, the words those counts give a
    // node, a level of at least 1 and no more entries than a node takes.
    // An inner node's children are nodes of its tree one level down, and
    // the list of a tree's nodes (from its root) holds nodes of the tree;
    // the program stops where a node it reaches is not so.
    void check_btree_nodes(const std::string& directory)
    {
        namespace bt = pg::layout::btree;
        std::size_t reported = 0;
        for (const pg::DataType tree : {pg::DataType::NodeCoordinateBtree, pg::DataType::SetMemberBtree,
                                        pg::DataType::NameBtree, pg::DataType::CompositeBtree}) {
            const int type = pg::number(tree);
            const auto found = types_.find(type);
            if (found == types_.end())
                continue;
            const Instances& t = found->second;
            const auto report = [&](int node) -> std::ostream& {
                ++reported;
                return problem() << directory << " type " << type << ": node " << node;
            };
            for (int node : t.sound) {
                if (reported >= kMostPointerProblems)
                    return;
                const std::int32_t k = t.word(node, bt::KeyWords);
                const std::int32_t a = t.word(node, bt::IntegerWords);
                const std::int32_t b = t.word(node, bt::RealWords);
                const std::int32_t level = t.word(node, bt::Level);
                const std::int32_t entries = t.word(node, bt::Entries);
                if (k < 1 || a < 0 || b < 0 || k > kWordsPerRecord || a > kWordsPerRecord || b > kWordsPerRecord ||
                    t.count(node) != bt::node_size(k, a, b)) {
                    report(node) << " of " << t.count(node) << " words holds keys of " << k << " words and " << a
                                 << " and " << b << " data words";
                    continue;
                }
                if (level < 1 || entries < 0 || entries > bt::Capacity) {
                    report(node) << " holds level " << level << " and " << entries << " entries";
                    continue;
                }
                for (int side : {bt::Previous, bt::Next}) {
                    const std::int32_t next = t.word(node, side);
                    if (next != dorvel::kNoPointer && t.sound.count(next) == 0)
                        report(node) << " word " << side << " names " << next << ", no node of its tree";
                }
                for (int p = 1; p <= entries && level > 1; ++p) {
                    const int at = bt::FirstEntry + (p - 1) * (k + 2) + k + 1;
                    const std::int32_t child = t.word(node, at);
                    if (t.sound.count(child) == 0 || t.count(child) < bt::FirstEntry ||
                        t.word(child, bt::Level) != level - 1) {
                        report(node) << " of level " << level << " word " << at << " names " << child
                                     << ", no node of its tree one level down";
                        break;
                    }
                }
            }
            if (reported == 0)
                check_btree_order(directory, type, t, reported);
        }
    }

    // The entries of a B-tree in key order, as the program's searches take
    // them: its leaves, walked from the root, hold keys (with the sequence
    // word after them) that rise strictly, and each entry of an inner node
    // after its first separates the keys of the child before it from those
    // of its own child (no more than the lowest of these, above the
    // highest of those). A search finds no entry out of that order, and a
    // walk from entry to entry ends before it. Run on nodes found sound.
    void check_btree_order(const std::string& directory, int type, const Instances& t, std::size_t& reported)
    {
        namespace bt = pg::layout::btree;
        using Key = std::vector<std::int32_t>;  // the key words and the sequence word
        std::set<int> children;
        for (int node : t.sound) {
            const std::int32_t k = t.word(node, bt::KeyWords);
            if (t.word(node, bt::Level) > 1)
                for (int p = 1; p <= t.word(node, bt::Entries); ++p)
                    children.insert(t.word(node, bt::FirstEntry + (p - 1) * (k + 2) + k + 1));
        }
        const auto key_at = [&](int node, int at, int k) {
            Key key(static_cast<std::size_t>(k + 1));
            for (int i = 0; i <= k; ++i)
                key[static_cast<std::size_t>(i)] = t.word(node, at + i);
            return key;
        };
        std::set<int> passed;
        for (int root : t.sound) {
            if (children.count(root) != 0 || reported >= kMostPointerProblems)
                continue;
            const std::int32_t k = t.word(root, bt::KeyWords);
            const std::int32_t a = t.word(root, bt::IntegerWords);
            const std::int32_t b = t.word(root, bt::RealWords);
            std::optional<Key> last;   // the highest leaf key met
            std::optional<Key> floor;  // the separator the keys met since must reach
            // (node, entry): entry 0 is the node before its entries.
            std::vector<std::pair<int, int>> pending{{root, 0}};
            while (!pending.empty() && reported < kMostPointerProblems) {
                auto [node, p] = pending.back();
                pending.pop_back();
                if (p == 0 && !passed.insert(node).second)
                    break;  // a node reached twice: said with the pointers
                const std::int32_t entries = t.word(node, bt::Entries);
                if (t.word(node, bt::Level) == 1) {
                    for (int q = 1; q <= entries; ++q) {
                        const int at = bt::FirstEntry + (q - 1) * (k + 1 + a + b);
                        Key key = key_at(node, at, k);
                        if ((last && key <= *last) || (floor && key < *floor)) {
                            problem() << directory << " type " << type << ": node " << node << " entry " << q
                                      << " holds key " << key.front() << " out of the tree's key order";
                            ++reported;
                            break;
                        }
                        last = std::move(key);
                    }
                    continue;
                }
                if (p == entries)
                    continue;
                pending.emplace_back(node, p + 1);
                const int at = bt::FirstEntry + p * (k + 2);
                if (p >= 1) {
                    Key separator = key_at(node, at, k);
                    if ((last && separator <= *last) || (floor && separator < *floor)) {
                        problem() << directory << " type " << type << ": node " << node << " entry " << p + 1
                                  << " separates at key " << separator.front() << ", out of the tree's key order";
                        ++reported;
                        break;
                    }
                    floor = std::move(separator);
                }
                pending.emplace_back(t.word(node, at + k + 1), 0);
            }
        }
    }

    // The data-type of the object a load of a kind is on: nodes, elements,
    // none for the global kinds; 0 for the kinds whose objects this program
    // does not hold, -1 for a kind that does not exist.
    static constexpr int kNoObject = -2;
    static int load_kind_object(std::int32_t kind)
    {
        switch (kind) {
        case 1:
        case 30:
            return kNoObject;
        case 2:
        case 3:
        case 5:
        case 6:
            return 10;
        case 4:
        case 7:
        case 8:
        case 9:
        case 31:
            return 20;
        default:
            return kind >= 10 && kind <= 18 ? 0 : -1;
        }
    }

    bool points_at_live(int type, std::int32_t pointer) const
    {
        const auto it = types_.find(type);
        if (it == types_.end())
            return declared_.count(type) != 0;  // a type whose damage is reported already
        return it->second.sound.count(pointer) != 0;
    }

    static constexpr std::size_t kMostPointerProblems = 20;
    // The largest integer the program takes for a number (setting 118).
    static constexpr std::int32_t kLargest = 10000000;

    // Superelements (1000) and their occurrences (1010) are found by their
    // (type, number): each pair once, its type word the type it is keyed
    // by, or the program finds another or none. Every superelement has its
    // own occurrence, number 1, and every occurrence its superelement. The
    // occurrences form one tree from the root (type 0, number 1) along
    // first-child and next-sibling words, each node's back link naming its
    // parent or previous sibling, and each node's level is one more than
    // its highest child's (1 without children): the program walks up by the
    // back links and stops where a level is not what the levels below make
    // it.
    void check_assembly_tree(const std::string& directory)
    {
        namespace asu = pg::layout::asu;
        namespace proto = pg::layout::prototype;
        constexpr int kPrototype = 1000, kAsu = 1010;
        const auto prototypes = types_.find(kPrototype);
        const auto occurrences = types_.find(kAsu);
        if (prototypes == types_.end() || occurrences == types_.end())
            return;
        const Instances& p = prototypes->second;
        const Instances& a = occurrences->second;
        std::size_t reported = 0;
        const auto report = [&](int type) -> std::ostream& {
            ++reported;
            return problem() << directory << " type " << type << ": ";
        };
        using Pair = std::pair<std::int32_t, std::int32_t>;

        std::map<Pair, int> superelement;  // (type, number) -> prototype instance
        for (int pointer : p.sound) {
            if (p.count(pointer) <= proto::Directory || reported >= kMostTreeProblems)
                continue;
            const Pair pair{p.word(pointer, proto::Type), p.word(pointer, proto::Index)};
            if (pair.first != p.key(pointer))
                report(kPrototype) << "superelement " << pointer << " holds type " << pair.first << ", keyed "
                                   << p.key(pointer);
            else if (const auto [it, fresh] = superelement.emplace(pair, pointer); !fresh)
                report(kPrototype) << "superelements " << it->second << " and " << pointer << " are both ("
                                   << pair.first << ", " << pair.second << ")";
            else
                directory_type_[p.word(pointer, proto::Directory)] = pair.first;
        }
        std::map<Pair, int> occurrence;  // (type, number) -> instance
        for (int pointer : a.sound) {
            if (a.count(pointer) < asu::Size || reported >= kMostTreeProblems)
                continue;
            const Pair pair{a.word(pointer, asu::Type), a.word(pointer, asu::Index)};
            if (pair.first != a.key(pointer))
                report(kAsu) << "occurrence " << pointer << " holds type " << pair.first << ", keyed " << a.key(pointer);
            else if (pair.second < 1)
                report(kAsu) << "occurrence " << pointer << " of type " << pair.first << " is numbered " << pair.second;
            else if (const auto [it, fresh] = occurrence.emplace(pair, pointer); !fresh)
                report(kAsu) << "occurrences " << it->second << " and " << pointer << " are both number " << pair.second
                             << " of type " << pair.first;
        }
        std::set<std::int32_t> types_with_superelement;
        for (const auto& [pair, pointer] : superelement) {
            types_with_superelement.insert(pair.first);
            if (occurrence.count({pair.first, 1}) == 0 && reported < kMostTreeProblems)
                report(kAsu) << "superelement type " << pair.first << " has no occurrence 1";
        }
        for (const auto& [pair, pointer] : occurrence)
            if (pair.first != 0 && types_with_superelement.count(pair.first) == 0 && reported < kMostTreeProblems)
                report(kAsu) << "occurrence " << pointer << " (" << pair.first << ", " << pair.second
                             << ") is of no superelement";
        const auto root = occurrence.find({0, 1});
        if (root == occurrence.end()) {
            report(kAsu) << "no root, type 0 number 1";
            return;
        }
        // The root has no parent and no sibling before it: the program
        // walks back links up to a none, and one that names an occurrence
        // from the root leads it round.
        if (a.word(root->second, asu::Back) != dorvel::kNoPointer)
            report(kAsu) << "the root " << root->second << " links back to " << a.word(root->second, asu::Back);
        if (reported != 0 || a.sound.size() != occurrence.size())
            return;  // the tree cannot be trusted to hold what its words say

        // Pre-order from the root; each node's children in order.
        std::map<int, std::vector<int>> children;
        std::vector<int> order{root->second};
        for (std::size_t at = 0; at < order.size(); ++at) {
            const int node = order[at];
            int back = node;
            std::vector<int>& mine = children[node];
            for (int child = a.word(node, asu::FirstChild); child != dorvel::kNoPointer;
                 child = a.word(child, asu::NextSibling)) {
                if (a.sound.count(child) == 0)
                    return;  // reported with the pointers
                if (children.count(child) != 0) {
                    report(kAsu) << "the tree reaches occurrence " << child << " twice";
                    return;
                }
                children[child];
                if (a.word(child, asu::Back) != back)
                    report(kAsu) << "occurrence " << child << " links back to " << a.word(child, asu::Back) << ", not "
                                 << back;
                mine.push_back(child);
                order.push_back(child);
                back = child;
            }
        }
        for (const auto& [pair, pointer] : occurrence)
            if (children.count(pointer) == 0 && reported < kMostTreeProblems)
                report(kAsu) << "occurrence " << pointer << " (" << pair.first << ", " << pair.second
                             << ") is not in the tree";
        std::map<int, int> level;
        for (auto node = order.rbegin(); node != order.rend(); ++node) {
            int highest = 0;
            for (int child : children[*node])
                highest = std::max(highest, level[child]);
            level[*node] = 1 + highest;
            if (a.word(*node, asu::Level) != level[*node] && reported < kMostTreeProblems)
                report(kAsu) << "occurrence " << *node << " (" << a.word(*node, asu::Type) << ", "
                             << a.word(*node, asu::Index) << ") stores level " << a.word(*node, asu::Level)
                             << ", its children make it " << level[*node];
        }
        if (reported != 0)
            return;
        // What each superelement includes: the children of its occurrence 1.
        for (const auto& [pair, pointer] : occurrence) {
            if (pair.second != 1)
                continue;
            std::set<Pair>& included = included_[pair.first];
            for (int child : children[pointer])
                included.insert({a.word(child, asu::Type), a.word(child, asu::Index)});
        }
        // Every other occurrence of a superelement includes what its
        // occurrence 1 includes, each child at the position of one there:
        // the program finds the element that includes a child so.
        std::map<std::int32_t, std::set<Pair>> own_positions;  // type -> (child type, position)
        for (const auto& [pair, pointer] : occurrence)
            if (pair.second == 1)
                for (int child : children[pointer])
                    own_positions[pair.first].insert({a.word(child, asu::Type), a.word(child, asu::Position)});
        for (const auto& [pair, pointer] : occurrence) {
            if (pair.second == 1 || pair.first == 0)
                continue;
            for (int child : children[pointer]) {
                const Pair at{a.word(child, asu::Type), a.word(child, asu::Position)};
                if (own_positions[pair.first].count(at) != 0 || reported >= kMostTreeProblems)
                    continue;
                report(kAsu) << "occurrence " << child << " (" << at.first << ", " << a.word(child, asu::Index)
                             << ") at position " << at.second << " in occurrence (" << pair.first << ", "
                             << pair.second << "): occurrence 1 includes no type " << at.first << " there";
            }
        }
        tree_known_ = reported == 0;
    }

    // A superelement's elements of the superelement kind name the
    // occurrences its own occurrence includes, by (type, number), each a
    // different one: the program finds an element's occurrence so, and the
    // element that includes an occurrence so (writing the hierarchy, it
    // takes the first of two naming one occurrence, and stops on the
    // occurrence the second should name).
    void check_included_elements(const std::string& directory, int record)
    {
        namespace se = pg::layout::element::superelement;
        constexpr int kElement = 20, kSuperelement = 1;
        const auto type = directory_type_.find(record);
        const auto elements = types_.find(kElement);
        if (!tree_known_ || type == directory_type_.end() || elements == types_.end())
            return;
        const std::set<std::pair<std::int32_t, std::int32_t>>& included = included_[type->second];
        const Instances& e = elements->second;
        std::size_t reported = 0;
        std::map<std::pair<std::int32_t, std::int32_t>, int> named;  // occurrence -> the element naming it
        for (int pointer : e.sound) {
            if (e.count(pointer) <= se::Index || e.word(pointer, pg::layout::element::Kind) != kSuperelement)
                continue;
            const std::pair<std::int32_t, std::int32_t> pair{e.word(pointer, se::Type), e.word(pointer, se::Index)};
            if (included.count(pair) == 0) {
                if (++reported <= kMostTreeProblems)
                    problem() << directory << " type " << kElement << ": element " << pointer << " names occurrence ("
                              << pair.first << ", " << pair.second << "), which superelement type " << type->second
                              << " does not include";
            } else if (const auto [it, fresh] = named.emplace(pair, pointer); !fresh && ++reported <= kMostTreeProblems) {
                problem() << directory << " type " << kElement << ": elements " << it->second << " and " << pointer
                          << " both name occurrence (" << pair.first << ", " << pair.second << ")";
            }
        }
    }

    static constexpr std::size_t kMostTreeProblems = 20;

    // The directory records that superelements and auxiliaries name: the
    // program makes each current when it selects its superelement, and reads
    // the record it names, inside the file or not.
    void note_named_directories(const std::string& directory)
    {
        struct Naming {
            int type;
            int word;
        };
        static const Naming kNamings[] = {
            {pg::number(pg::DataType::Prototype), pg::layout::prototype::Directory},
            {pg::number(pg::DataType::Auxiliary), pg::layout::auxiliary::Directory},
        };
        for (const Naming& naming : kNamings) {
            const auto it = types_.find(naming.type);
            if (it == types_.end())
                continue;
            for (int pointer : it->second.sound)
                if (it->second.count(pointer) > naming.word)
                    named_directories_.push_back({directory + " type " + std::to_string(naming.type) + ": instance " +
                                                      std::to_string(pointer) + " word " + std::to_string(naming.word),
                                                  it->second.word(pointer, naming.word)});
        }
    }

    // Each names a directory of the ring other than the main one, and no
    // two name the same: else the program reads a record past the file's
    // end, a record that is no directory, or another superelement's words.
    void check_named_directories()
    {
        std::map<std::int32_t, std::string> named_by;
        std::size_t reported = 0;
        for (const auto& [what, record] : named_directories_) {
            if (reported >= kMostTreeProblems)
                return;
            if (!in_file(record)) {
                problem() << what << " names directory record " << record << ", outside the file's " << count_
                          << " records";
                ++reported;
            } else if (record == 1 || ring_.count(record) == 0) {
                problem() << what << " names record " << record << ", no superelement directory of the ring";
                ++reported;
            } else if (const auto [it, fresh] = named_by.emplace(record, what); !fresh) {
                problem() << what << " names directory " << record << ", as " << it->second << " does";
                ++reported;
            }
        }
    }

    // Every walk is bounded: a record is visited once.
    void walk_free_chain()
    {
        std::set<int> chained;
        int record = w(1, dorvel::kFreeHead);
        while (record != -1) {
            if (!in_file(record) || record == 1) {
                problem() << "free chain names record " << record;
                return;
            }
            if (!chained.insert(record).second) {
                problem() << "free chain loops at record " << record;
                return;
            }
            claim(record, "free record " + std::to_string(record));
            const int first = w(record, dorvel::kListFirst);
            const int last = w(record, dorvel::kListLast);
            if (last >= first) {
                if (first < 5 || last > kWordsPerRecord) {
                    problem() << "free record " << record << ": sub-list " << first << ".." << last;
                } else {
                    const std::size_t before = pending_.size();
                    for (int i = first; i <= last && pending_.size() - before < 10; ++i)
                        claim(w(record, i), "free in the sub-list of " + std::to_string(record));
                }
            }
            record = w(record, dorvel::kFreeHead);
        }
    }

    const modelcheck::Image& image_;
    int records_ = 0;
    int count_ = 0;
    std::map<int, std::string> seen_;
    std::set<int> ring_;  // the directories reached along the ring from record 1
    // Each word of the main directory's instances that names a directory
    // record, with the record it names.
    std::vector<std::pair<std::string, std::int32_t>> named_directories_;
    std::map<int, Instances> types_;     // of the directory being checked, by type
    std::map<int, AvlTrees> avl_trees_;  // of its AVL data-types, by type
    std::set<int> declared_;             // the types its table declares
    bool data_model_ = false;            // a file of the data model, not of the store alone
    // From the administration directory: each superelement's directory
    // record and type, and what its own occurrence includes, known when
    // the assembly tree is sound.
    std::map<int, std::int32_t> directory_type_;
    std::map<std::int32_t, std::set<std::pair<std::int32_t, std::int32_t>>> included_;
    bool tree_known_ = false;
    std::vector<std::ostringstream> pending_;
    std::vector<std::string> problems_;

public:
    std::vector<std::string> problems()
    {
        for (auto& p : pending_)
            problems_.push_back(p.str());
        return problems_;
    }
};

}  // namespace

int modelcheck::Image::records() const { return static_cast<int>(bytes_.size() / dorvel::kBytesPerRecord); }

std::int32_t modelcheck::Image::word(int record, int w) const
{
    if (record < 1 || record > records() || w < 1 || w > kWordsPerRecord)
        return 0;
    const auto offset = static_cast<std::size_t>(record - 1) * dorvel::kBytesPerRecord;
    return dorvel::load_word(std::span<const std::byte>(bytes_).subspan(offset), w);
}

bool modelcheck::load(const std::string& path, std::vector<std::byte>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // One sized read for a file; a stream without a size (a pipe) is read in
    // pieces until its end.
    bytes.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.clear();  // a pipe cannot seek: read it from where it stands
    in.seekg(0, std::ios::beg);
    in.clear();
    const std::size_t piece = size > 0 ? static_cast<std::size_t>(size) : std::size_t{1} << 20;
    while (in && in.peek() != std::char_traits<char>::eof()) {
        const std::size_t had = bytes.size();
        bytes.resize(had + piece);
        in.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(piece));
        bytes.resize(had + static_cast<std::size_t>(in.gcount()));
    }
    return true;
}

namespace {

std::uint64_t little_endian(const std::vector<std::byte>& bytes, std::size_t at, int count)
{
    std::uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint64_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

}  // namespace

modelcheck::JournalState modelcheck::roll_back(const std::vector<std::byte>& journal, std::vector<std::byte>& bytes,
                                               std::string& note)
{
    constexpr std::size_t kHeader = dorvel::kJournalHeaderBytes;
    constexpr std::size_t kSlot = dorvel::kJournalSlotBytes;
    constexpr std::size_t kEntry = dorvel::kJournalEntryBytes;
    const auto fnv1a = [&](std::uint32_t hash, std::size_t from, std::size_t to) {
        for (std::size_t b = from; b < to; ++b) {
            hash ^= static_cast<std::uint32_t>(journal[b]);
            hash *= 16777619u;
        }
        return hash;
    };
    const auto zero = [&](std::size_t from, std::size_t to) {
        return std::all_of(journal.begin() + static_cast<std::ptrdiff_t>(from),
                           journal.begin() + static_cast<std::ptrdiff_t>(to),
                           [](std::byte b) { return b == std::byte{0}; });
    };
    const char* const cut = "journal cut in its first batch: the file was not written since its last save";
    if (journal.size() >= dorvel::kJournalHeaderBytesV1 &&
        std::memcmp(journal.data(), dorvel::kJournalMagicV1, sizeof dorvel::kJournalMagicV1) == 0) {
        // An older build's journal: entries synced one at a time, only the
        // last may be torn.
        constexpr std::size_t kHeaderV1 = dorvel::kJournalHeaderBytesV1;
        const std::uint64_t saved = little_endian(journal, 8, 8);
        if (saved > bytes.size() / dorvel::kBytesPerRecord + (std::uint64_t{1} << 20)) {
            note = "journal damaged: saved record count " + std::to_string(saved);
            return JournalState::Damaged;
        }
        const std::size_t count = (journal.size() - kHeaderV1) / kEntry;
        const bool cut_short = (journal.size() - kHeaderV1) % kEntry != 0;
        std::size_t whole = 0;
        for (; whole < count; ++whole) {
            const std::size_t at = kHeaderV1 + whole * kEntry;
            if (fnv1a(2166136261u, at, at + kEntry - 4) != little_endian(journal, at + kEntry - 4, 4)) {
                if (whole + 1 == count && !cut_short)
                    break;  // the last entry, torn
                note = "journal damaged: entry " + std::to_string(whole + 1) + " fails its checksum";
                return JournalState::Damaged;
            }
            const std::uint64_t record = little_endian(journal, at, 8);
            if (record < 1 || record > saved) {
                note = "journal damaged: entry " + std::to_string(whole + 1) + " names record " +
                       std::to_string(record) + " of " + std::to_string(saved);
                return JournalState::Damaged;
            }
        }
        bytes.resize(static_cast<std::size_t>(saved) * dorvel::kBytesPerRecord);
        for (std::size_t i = 0; i < whole; ++i) {
            const std::size_t at = kHeaderV1 + i * kEntry;
            const std::size_t offset = (little_endian(journal, at, 8) - 1) * dorvel::kBytesPerRecord;
            std::copy_n(journal.begin() + static_cast<std::ptrdiff_t>(at + 8), dorvel::kBytesPerRecord,
                        bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        }
        note = "journal of a run that did not finish (older build): " + std::to_string(whole) +
               " records and the length of " + std::to_string(saved) + " records put back";
        return JournalState::RolledBack;
    }
    // The journal of the build before has no generation: its slots come
    // earlier and its entry sums start from nothing.
    const bool v2 = journal.size() >= 8 && std::memcmp(journal.data(), dorvel::kJournalMagicV2, 8) == 0;
    // The journal of the build before has no commit entries.
    const bool v3 = journal.size() >= 8 && std::memcmp(journal.data(), dorvel::kJournalMagicV3, 8) == 0;
    const bool commits = !v2 && !v3;
    const std::size_t slots_at = v2 ? dorvel::kJournalSlotsAtV2 : dorvel::kJournalSlotsAt;
    const std::size_t header = slots_at + 2 * kSlot;
    if (journal.size() < header) {
        note = cut;
        return JournalState::RolledBack;
    }
    if (commits && std::memcmp(journal.data(), dorvel::kJournalMagic, sizeof dorvel::kJournalMagic) != 0) {
        if (zero(0, kHeader)) {
            note = cut;
            return JournalState::RolledBack;
        }
        note = "journal damaged: no journal header";
        return JournalState::Damaged;
    }
    const std::uint64_t saved = little_endian(journal, 8, 8);
    if (saved > bytes.size() / dorvel::kBytesPerRecord + (std::uint64_t{1} << 20)) {
        note = "journal damaged: saved record count " + std::to_string(saved);
        return JournalState::Damaged;
    }
    // The sound slots, newest first: (sequence, entries).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> slots;
    const std::uint32_t seed = v2 ? 2166136261u : fnv1a(2166136261u, 16, 24);
    for (std::size_t at : {slots_at, slots_at + kSlot}) {
        if (fnv1a(fnv1a(2166136261u, 0, slots_at), at, at + 12) == little_endian(journal, at + 12, 4))
            slots.emplace_back(little_endian(journal, at, 4), little_endian(journal, at + 4, 8));
    }
    std::sort(slots.rbegin(), slots.rend());
    std::string failed;
    for (const auto& [sequence, entries] : slots) {
        std::uint64_t i = 0;
        for (; i < entries; ++i) {
            const std::size_t at = header + i * kEntry;
            if (at + kEntry > journal.size()) {
                failed = "entry " + std::to_string(i + 1) + " of " + std::to_string(entries) + " is missing";
                break;
            }
            if (fnv1a(seed, at, at + kEntry - 4) != little_endian(journal, at + kEntry - 4, 4)) {
                failed = "entry " + std::to_string(i + 1) + " of " + std::to_string(entries) + " fails its checksum";
                break;
            }
            const std::uint64_t record = little_endian(journal, at, 8);
            if ((record < 1 && !commits) || record > saved) {
                failed = "entry " + std::to_string(i + 1) + " names record " + std::to_string(record) + " of " +
                         std::to_string(saved);
                break;
            }
        }
        if (i < entries)
            continue;  // a batch never synced: the slot before holds
        // Commit entries at the end: when the file holds what they list (its
        // length, and each record by its hash), the save was written whole.
        std::uint64_t first_commit = entries;
        while (first_commit > 0 && little_endian(journal, header + (first_commit - 1) * kEntry, 8) == 0)
            --first_commit;
        if (first_commit < entries) {
            bool whole = true;
            std::uint64_t listed = 0;
            for (std::uint64_t e = first_commit; e < entries && whole; ++e) {
                const std::size_t at = header + e * kEntry + 8;
                const std::uint64_t count = little_endian(journal, at, 8);
                const std::uint64_t n = little_endian(journal, at + 8, 8);
                whole = count * dorvel::kBytesPerRecord == bytes.size() && n <= dorvel::kCommitRecordsPerEntry;
                for (std::uint64_t k = 0; k < n && whole; ++k) {
                    const std::uint64_t record = little_endian(journal, at + 16 + 16 * k, 8);
                    whole = record >= 1 && record <= count &&
                            dorvel::record_hash(std::span(bytes).subspan((record - 1) * dorvel::kBytesPerRecord,
                                                                         dorvel::kBytesPerRecord)) ==
                                little_endian(journal, at + 24 + 16 * k, 8);
                }
                listed += n;
            }
            if (whole) {
                note = "journal of a save written whole: its " + std::to_string(listed) +
                       " records are in the file, nothing put back";
                return JournalState::RolledBack;
            }
        }
        bytes.resize(static_cast<std::size_t>(saved) * dorvel::kBytesPerRecord);
        for (i = 0; i < first_commit; ++i) {
            const std::size_t at = header + i * kEntry;
            if (little_endian(journal, at, 8) == 0)
                continue;  // the commit entries of a save that did not finish
            const std::size_t offset = (little_endian(journal, at, 8) - 1) * dorvel::kBytesPerRecord;
            std::copy_n(journal.begin() + static_cast<std::ptrdiff_t>(at + 8), dorvel::kBytesPerRecord,
                        bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        }
        note = "journal of a run that did not finish: " + std::to_string(entries) + " records and the length of " +
               std::to_string(saved) + " records put back";
        return JournalState::RolledBack;
    }
    if (zero(slots_at + kSlot, header)) {
        note = cut;
        return JournalState::RolledBack;
    }
    note = slots.empty() ? "journal damaged: no sound slot" : "journal damaged: " + failed;
    return JournalState::Damaged;
}

std::vector<std::string> modelcheck::check(const Image& image)
{
    Checker checker(image);
    checker.run();
    return checker.problems();
}

namespace {

// One line per instance of a type with header words: pointer, the header
// (negative for a deleted one) and, with a length word, the data count.
void dump_instances(std::ostringstream& out, const modelcheck::Image& image, int record, int e)
{
    const int attribute = image.word(record, e + dorvel::kEntryAttribute);
    const int top = image.word(record, e + dorvel::kEntryTop);
    const bool links = (attribute & dorvel::kHasLinks) != 0;
    const bool length = (attribute & dorvel::kHasLength) != 0;
    const int header_words = 2 * links + length + ((attribute & dorvel::kHasOwnPointer) != 0) +
                             ((attribute >> dorvel::kKeyShift) & dorvel::kMaxKeys);
    if (header_words == 0 || top <= 0)
        return;
    const int first = image.word(record, e);
    const int end = image.word(record, e + dorvel::kEntryWords);
    if (first < 1 || end < first || end > kWordsPerRecord + 1)
        return;
    const int listed = end - first;
    const int data_first = first + listed - ((top - 1) / kWordsPerRecord + 1);
    const auto at = [&](int position) {
        const int list_word = data_first + (position - 1) / kWordsPerRecord;
        if (list_word < first || list_word >= first + listed)
            return 0;
        return image.word(image.word(record, list_word), (position - 1) % kWordsPerRecord + 1);
    };
    // Each step moves on by at least one word of the listed records.
    const std::int64_t most = std::min<std::int64_t>(top, std::int64_t{listed} * kWordsPerRecord);
    for (std::int64_t pointer = 1; pointer <= most;) {
        const std::int32_t header = at(static_cast<int>(pointer));
        out << "    instance " << pointer << ": header " << header;
        if (length && pointer > 1) {
            const int words = at(static_cast<int>(pointer) + 1 + 2 * links);
            out << ", words " << words;
            // The kept figures and their witness are few words, which say
            // whether a WRITE takes its figures from the file: shown whole.
            const int type = image.word(record, e + dorvel::kEntryType);
            if ((type == pg::number(pg::DataType::KeptFigures) || type == pg::number(pg::DataType::KeptFiguresWitness)) &&
                header > 0 && words > 0 && words <= pg::layout::kept_figures::Size) {
                out << ":";
                for (int i = 0; i < words; ++i)
                    out << ' ' << at(static_cast<int>(pointer) + 1 + header_words + i);
            }
        }
        out << "\n";
        if (header == 0) {
            out << "    (a header of 0 ends the walk)\n";
            return;
        }
        pointer += header < 0 ? -std::int64_t{header} : header;
    }
}

}  // namespace

std::string modelcheck::dump(const Image& image)
{
    std::ostringstream out;
    out << "records in file: " << image.records() << "\n";
    if (image.records() < 1)
        return out.str();
    out << "record count " << image.word(1, dorvel::kRecordCount) << ", free chain head "
        << image.word(1, dorvel::kFreeHead) << "\n";
    int record = 1;
    std::set<int> visited;
    while (visited.insert(record).second && record >= 1 && record <= image.records()) {
        const int types = image.word(record, dorvel::kTypeCount);
        out << "directory " << record << ": identifier " << image.word(record, dorvel::kIdentifier) << ", types "
            << types << ", list words " << image.word(record, dorvel::kListFirst) << ".."
            << image.word(record, dorvel::kListLast) << "\n";
        for (int j = 0; j < types && j < 1819; ++j) {
            const int e = dorvel::kEntryWords * j + dorvel::kTableStart;
            const int type = image.word(record, e + dorvel::kEntryType);
            out << "  type " << type;
            if (const std::string_view name = pg::type_name(type); !name.empty())
                out << " (" << name << ")";
            out << ": attribute " << image.word(record, e + dorvel::kEntryAttribute) << ", created "
                << image.word(record, e + dorvel::kEntryCreated) << ", deleted "
                << image.word(record, e + dorvel::kEntryDeleted) << ", top "
                << image.word(record, e + dorvel::kEntryTop) << ", records";
            const int end = std::min(image.word(record, e + dorvel::kEntryWords), kWordsPerRecord + 1);
            for (int i = std::max(image.word(record, e), 1); i < end; ++i)
                out << ' ' << image.word(record, i);
            out << "\n";
            dump_instances(out, image, record, e);
        }
        record = image.word(record, dorvel::kRingNext);
        if (record == 1)
            break;
    }
    return out.str();
}
