// Writes a damaged copy of a model file: mutate IN OUT SEED
// [journal|pointer|link|page], mutate IN OUT CHAIN loop, or mutate IN OUT
// WHAT cut.
// The seed picks one kind of damage and where it goes, so a run is
// repeatable. With "journal" the damage is a run's that crashed: OUT.journal
// is written as the run left it, with the saved image of every record it
// changed, so rolling it back gives IN again. With "pointer" one bit is
// flipped in one word that may be a pointer (-1, or 1 .. 2^20); with "link"
// such a word takes the value of another one of its record, which mostly
// links an instance to another one of its kind. With "page" a 4 KiB page
// that holds words other than zero is damaged as a disk or a file system
// that writes a page to the wrong place does: another such page of the file
// copied over it, or (one seed in four) the page zeroed. With "loop"
// the links of one kind of chain are turned back, so that each walk along
// it comes round for ever (exit code 3 when the model holds no such chain):
//   case-heads      a node-load head's next older head of its load case: itself
//   object-heads    a node-load head's next older head of its node: itself
//   load-data       a load's next load of its head: itself
//   identifications a node identification's next one: itself
//   key-order       a right child without a right child of the node permutation
//                   tree made a left one, so that the step after it climbs back
//   assembly        a childless occurrence's next sibling in the assembly
//                   tree: itself
//   element-rings   a node's ring of two elements or more skipping from its
//                   head to its last link, whose next is itself
//   dependencies    a linear dependency's next one of its chain: itself
//   inequalities    a node inequality's next one: itself
//   directories     the next directory of the ring after each superelement's
//                   own: itself
// With "cut" one link is changed so that the program's walks miss what it
// led to (exit code 3 when the model holds no such link):
//   key-order       in each superelement, the first node of the node
//                   permutation tree hanging on a left link with no
//                   children: its parent's left link set to none
//   directories     the second superelement prototype naming the first
//                   one's directory
// Else the kinds of damage:
//   0  a few bits flipped in the used head of records
//   1  a few words set to extreme or small values
//   2  a whole record zeroed
//   3  the file cut, at a record boundary or inside a record
//   4  two records swapped
//   5  bits flipped anywhere
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kRecord = 65536;

void set_word(std::vector<char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

std::uint32_t fnv1a(std::uint32_t hash, const char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 16777619u;
    }
    return hash;
}

std::int32_t get_word(const std::vector<char>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(value);
}

// The model file's words as the store lays them out: record r, word w (both
// from 1); a type's instances by the pointers of its area in a directory.
class Model {
public:
    explicit Model(std::vector<char>& bytes) : bytes_(bytes) {}

    std::size_t records() const { return bytes_.size() / kRecord; }
    bool holds(int record, int word) const
    {
        return record >= 1 && static_cast<std::size_t>(record) <= records() && word >= 1 && word <= 16384;
    }
    std::int32_t word(int record, int word) const
    {
        return holds(record, word) ? get_word(bytes_, offset(record, word)) : 0;
    }
    void set(int record, int word, std::int32_t value)
    {
        if (holds(record, word))
            set_word(bytes_, offset(record, word), static_cast<std::uint32_t>(value));
    }

    // The directories in ring order from record 1.
    std::vector<int> directories() const
    {
        std::vector<int> found{1};
        for (int at = word(1, 6); at > 1 && found.size() <= records(); at = word(at, 6))
            found.push_back(at);
        return found;
    }

    // A type's area in a directory: its data records and where an
    // instance's data words begin; false when the directory lacks it.
    struct Area {
        int directory = 0;
        std::vector<int> records;
        int top = 0;
        int data = 0;  // data word 0 at pointer + data
    };
    bool area(int directory, int type, Area& a) const
    {
        const int types = word(directory, 10);
        for (int j = 0; j < types && j < 1819; ++j) {
            const int e = 9 * j + 11;
            if (word(directory, e + 1) != type)
                continue;
            const int attribute = word(directory, e + 2);
            a.directory = directory;
            a.top = word(directory, e + 7);
            const int first = word(directory, e);
            const int end = word(directory, e + 9);
            const int data_records = a.top < 1 ? 0 : (a.top - 1) / 16384 + 1;
            if (first < 1 || end > 16385 || end - first < data_records)
                return false;
            for (int w = end - data_records; w < end; ++w)
                a.records.push_back(word(directory, w));
            a.data = 1 + 2 * ((attribute >> 2) & 1) + (attribute & 1) + ((attribute >> 1) & 1) + ((attribute >> 4) & 63);
            return true;
        }
        return false;
    }
    // Word `position` of an area.
    std::int32_t at(const Area& a, int position) const
    {
        const auto [record, w] = place(a, position);
        return word(record, w);
    }
    void set_at(const Area& a, int position, std::int32_t value)
    {
        const auto [record, w] = place(a, position);
        set(record, w, value);
    }
    // The live instances of an area, in address order.
    std::vector<int> instances(const Area& a) const
    {
        std::vector<int> live;
        for (int p = 6; p <= a.top;) {
            const std::int32_t header = at(a, p);
            if (header == 0)
                break;
            if (header > 0)
                live.push_back(p);
            p += header > 0 ? header : -header;
        }
        return live;
    }

private:
    static std::size_t offset(int record, int word)
    {
        return static_cast<std::size_t>(record - 1) * kRecord + 4 * static_cast<std::size_t>(word - 1);
    }
    std::pair<int, int> place(const Area& a, int position) const
    {
        const auto index = static_cast<std::size_t>((position - 1) / 16384);
        if (position < 1 || index >= a.records.size())
            return {0, 0};
        return {a.records[index], (position - 1) % 16384 + 1};
    }
    std::vector<char>& bytes_;
};

// The data-model layout of the chains a loop is made in (data words).
constexpr int kHeadKind = 0, kHeadOlderInCase = 3, kHeadOlderOnObject = 5;
constexpr int kDataNext = 3;
constexpr int kAvlSide = 1, kAvlLeft = 2, kAvlRight = 3, kAvlKeyLength = 6, kHandle = 8;
constexpr int kEntryNext = 11;  // after the AVL words and the 3-word key
constexpr int kAsuFirstChild = 1, kAsuNextSibling = 2;
constexpr int kLinkNext = 0;
constexpr int kNodeLinkRing = 16;
constexpr int kDependencyNext = 5;
constexpr int kInequalityNext = 2;

// Turns the links of one kind of chain back on themselves in every
// directory; false when no link was changed.
bool make_loops(Model& model, const std::string& chain)
{
    int changed = 0;
    for (const int directory : model.directories()) {
        const auto each = [&](int type, auto change) {
            Model::Area area;
            if (!model.area(directory, type, area))
                return;
            for (const int p : model.instances(area))
                changed += change(area, p, area.data + p) ? 1 : 0;
        };
        if (chain == "case-heads" || chain == "object-heads") {
            const int link = chain == "case-heads" ? kHeadOlderInCase : kHeadOlderOnObject;
            each(111, [&](const Model::Area& h, int p, int d) {
                if (model.at(h, d + kHeadKind) != 2)
                    return false;
                model.set_at(h, d + link, p);
                return true;
            });
        } else if (chain == "load-data") {
            each(113, [&](const Model::Area& l, int p, int d) {
                model.set_at(l, d + kDataNext, p);
                return true;
            });
        } else if (chain == "identifications") {
            each(11, [&](const Model::Area& t, int p, int d) {
                if (model.at(t, d + kAvlKeyLength) != 3)
                    return false;
                model.set_at(t, d + kEntryNext, p + kHandle);
                return true;
            });
        } else if (chain == "key-order") {
            each(11, [&](const Model::Area& t, int, int d) {
                if (model.at(t, d + kAvlKeyLength) != 3 || model.at(t, d + kAvlSide) != 1 ||
                    model.at(t, d + kAvlRight) != -1)
                    return false;
                model.set_at(t, d + kAvlSide, -1);
                return true;
            });
        } else if (chain == "assembly") {
            each(1010, [&](const Model::Area& o, int p, int d) {
                if (model.at(o, d + kAsuFirstChild) != -1)
                    return false;
                model.set_at(o, d + kAsuNextSibling, p);
                return true;
            });
        } else if (chain == "element-rings") {
            Model::Area nodes;
            Model::Area links;
            if (!model.area(directory, 10, nodes) || !model.area(directory, 13, links))
                continue;
            for (const int node : model.instances(nodes)) {
                const int head = model.at(nodes, nodes.data + node + kNodeLinkRing);
                std::vector<int> ring;
                for (int at = model.at(links, links.data + head + kLinkNext);
                     at > 1 && at != head && ring.size() < 1000; at = model.at(links, links.data + at + kLinkNext))
                    ring.push_back(at);
                if (ring.size() < 2)
                    continue;
                model.set_at(links, links.data + head + kLinkNext, ring.back());
                model.set_at(links, links.data + ring.back() + kLinkNext, ring.back());
                ++changed;
            }
        } else if (chain == "dependencies") {
            each(60, [&](const Model::Area& c, int p, int d) {
                model.set_at(c, d + kDependencyNext, p);
                return true;
            });
        } else if (chain == "inequalities") {
            each(61, [&](const Model::Area& c, int p, int d) {
                model.set_at(c, d + kInequalityNext, p);
                return true;
            });
        } else if (chain == "directories" && directory != 1) {
            model.set(directory, 6, directory);
            ++changed;
        }
    }
    return changed > 0;
}

// Cuts one link of a kind in the model; false when none was changed.
bool make_cut(Model& model, const std::string& what)
{
    int changed = 0;
    const std::vector<int> directories = model.directories();
    if (what == "directories") {
        constexpr int kPrototypeDirectory = 2;
        Model::Area prototypes;
        if (!model.area(1, 1000, prototypes))
            return false;
        const std::vector<int> live = model.instances(prototypes);
        if (live.size() < 2)
            return false;
        model.set_at(prototypes, prototypes.data + live[1] + kPrototypeDirectory,
                     model.at(prototypes, prototypes.data + live[0] + kPrototypeDirectory));
        return true;
    }
    if (what != "key-order")
        return false;
    for (const int directory : directories) {
        Model::Area tree;
        if (directory == 1 || !model.area(directory, 11, tree))
            continue;
        for (const int p : model.instances(tree)) {
            const int d = tree.data + p;
            if (model.at(tree, d + kAvlKeyLength) != 3)
                continue;
            const int left = model.at(tree, d + kAvlLeft);
            if (left < 1)
                continue;
            const int child = tree.data + left - kHandle;
            if (model.at(tree, child + kAvlLeft) != -1 || model.at(tree, child + kAvlRight) != -1)
                continue;
            model.set_at(tree, d + kAvlLeft, -1);
            ++changed;
            break;
        }
    }
    return changed > 0;
}

// The journal of a crashed run that changed `changed` into what it is: the
// first old image in a batch of its own, the others in a second one, each
// batch's slot vouching for the entries up to its end. It is written as the
// build before wrote its journals (no generation), which are still rolled
// back: a model crashed under that build opens under this one.
bool write_journal(const std::string& path, const std::vector<char>& saved, const std::vector<char>& changed)
{
    const std::size_t records = saved.size() / kRecord;
    std::vector<std::vector<char>> entries;
    for (std::size_t r = 0; r < records; ++r) {
        const auto first = saved.begin() + static_cast<long>(r * kRecord);
        const bool same = changed.size() >= (r + 1) * kRecord &&
                          std::equal(first, first + static_cast<long>(kRecord),
                                     changed.begin() + static_cast<long>(r * kRecord));
        if (same)
            continue;
        std::vector<char> entry(8 + kRecord + 4);
        for (int i = 0; i < 8; ++i)
            entry[static_cast<std::size_t>(i)] = static_cast<char>((r + 1) >> (8 * i));
        std::copy(first, first + static_cast<long>(kRecord), entry.begin() + 8);
        const std::uint32_t hash = fnv1a(2166136261u, entry.data(), 8 + kRecord);
        for (int i = 0; i < 4; ++i)
            entry[8 + kRecord + static_cast<std::size_t>(i)] = static_cast<char>(hash >> (8 * i));
        entries.push_back(std::move(entry));
    }
    std::vector<char> header(48, '\0');
    std::copy_n("QBXJRNL2", 8, header.begin());
    for (int i = 0; i < 8; ++i)
        header[8 + static_cast<std::size_t>(i)] = static_cast<char>(records >> (8 * i));
    const auto slot = [&](std::size_t at, std::uint32_t sequence, std::uint64_t count) {
        for (int i = 0; i < 4; ++i)
            header[at + static_cast<std::size_t>(i)] = static_cast<char>(sequence >> (8 * i));
        for (int i = 0; i < 8; ++i)
            header[at + 4 + static_cast<std::size_t>(i)] = static_cast<char>(count >> (8 * i));
        const std::uint32_t sum = fnv1a(fnv1a(2166136261u, header.data(), 16), header.data() + at, 12);
        for (int i = 0; i < 4; ++i)
            header[at + 12 + static_cast<std::size_t>(i)] = static_cast<char>(sum >> (8 * i));
    };
    slot(16, 1, std::min<std::size_t>(entries.size(), 1));
    if (entries.size() > 1)
        slot(32, 2, entries.size());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    for (const auto& entry : entries)
        out.write(entry.data(), static_cast<std::streamsize>(entry.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 5 ? argv[4] : "";
    if (argc != 4 &&
        !(argc == 5 && (mode == "journal" || mode == "pointer" || mode == "link" || mode == "page" || mode == "loop" ||
                       mode == "cut"))) {
        std::cerr << "usage: mutate IN OUT SEED [journal|pointer|link|page], mutate IN OUT CHAIN loop, mutate IN OUT "
                     "WHAT cut\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    std::vector<char> bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::size_t records = bytes.size() / kRecord;
    if (records < 2) {
        std::cerr << "mutate: " << argv[1] << " holds fewer than two records\n";
        return 2;
    }
    const auto write = [&] {
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return out ? 0 : 1;
    };
    if (mode == "loop" || mode == "cut") {
        Model model(bytes);
        if (!(mode == "loop" ? make_loops(model, argv[3]) : make_cut(model, argv[3]))) {
            std::cerr << "mutate: " << argv[1] << " holds no " << (mode == "loop" ? "chain " : "link to cut: ")
                      << argv[3] << "\n";
            return 3;
        }
        return write();
    }
    const std::vector<char> saved = bytes;
    const auto seed = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    if (mode == "page") {
        constexpr std::size_t kPage = 4096;
        std::vector<std::size_t> used;
        for (std::size_t at = 0; at + kPage <= bytes.size(); at += kPage)
            if (std::any_of(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + kPage),
                            [](char c) { return c != 0; }))
                used.push_back(at);
        if (used.size() < 2)
            return 3;
        const std::size_t to = used[pick(used.size())];
        if (random() % 4 == 0) {
            std::fill_n(bytes.begin() + static_cast<long>(to), kPage, 0);
        } else {
            std::size_t from = to;
            while (from == to)
                from = used[pick(used.size())];
            std::copy_n(saved.begin() + static_cast<long>(from), kPage, bytes.begin() + static_cast<long>(to));
        }
        return write();
    }
    if (mode == "pointer" || mode == "link") {
        std::vector<std::size_t> candidates;
        for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
            std::int32_t value = 0;
            for (int i = 3; i >= 0; --i)
                value = static_cast<std::int32_t>((static_cast<std::uint32_t>(value) << 8) |
                                                  static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]));
            if (value == -1 || (value >= 1 && value <= (1 << 20)))
                candidates.push_back(at);
        }
        const std::size_t at = candidates[pick(candidates.size())];
        if (mode == "link") {
            // Another word of the record that may be a pointer: most often
            // one to an instance of the same kind, which can close a chain
            // into a loop.
            const auto record = [](std::size_t a) { return a / kRecord; };
            const auto begin = std::lower_bound(candidates.begin(), candidates.end(), record(at) * kRecord);
            const auto end = std::lower_bound(candidates.begin(), candidates.end(), (record(at) + 1) * kRecord);
            const std::size_t other = *(begin + static_cast<long>(pick(static_cast<std::size_t>(end - begin))));
            std::copy_n(bytes.begin() + static_cast<long>(other), 4, bytes.begin() + static_cast<long>(at));
            return write();
        }
        const std::size_t bit = pick(random() % 4 == 0 ? 32 : 16);
        bytes[at + bit / 8] = static_cast<char>(bytes[at + bit / 8] ^ (1 << (bit % 8)));
        return write();
    }
    switch (seed % 6) {
    case 0:
        for (std::size_t k = 1 + pick(4); k > 0; --k) {
            const std::size_t at = pick(records) * kRecord + pick(1024);
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << pick(8)));
        }
        break;
    case 1: {
        const std::uint32_t values[] = {0, 1, 2, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 12, 16384, 16385, 8203};
        for (std::size_t k = 1 + pick(3); k > 0; --k)
            set_word(bytes, pick(records) * kRecord + 4 * pick(256), values[pick(std::size(values))]);
        break;
    }
    case 2: {
        const std::size_t r = pick(records);
        std::fill(bytes.begin() + static_cast<long>(r * kRecord), bytes.begin() + static_cast<long>((r + 1) * kRecord),
                  0);
        break;
    }
    case 3:
        bytes.resize(random() % 2 == 0 ? pick(records) * kRecord : pick(bytes.size()));
        break;
    case 4: {
        const std::size_t a = pick(records);
        const std::size_t b = (a + 1 + pick(records - 1)) % records;
        std::swap_ranges(bytes.begin() + static_cast<long>(a * kRecord),
                         bytes.begin() + static_cast<long>((a + 1) * kRecord),
                         bytes.begin() + static_cast<long>(b * kRecord));
        break;
    }
    default:
        for (std::size_t k = 1 + pick(8); k > 0; --k) {
            const std::size_t at = pick(bytes.size());
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << pick(8)));
        }
        break;
    }
    if (mode == "journal" && !write_journal(std::string(argv[2]) + ".journal", saved, bytes))
        return 1;
    return write();
}
