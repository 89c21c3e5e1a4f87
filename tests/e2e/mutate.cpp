// Writes a damaged copy of a model file: mutate IN OUT SEED [journal|pointer].
// The seed picks one kind of damage and where it goes, so a run is
// repeatable. With "journal" the damage is a run's that crashed: OUT.journal
// is written as the run left it, with the saved image of every record it
// changed, so rolling it back gives IN again. With "pointer" one bit is
// flipped in one word that may be a pointer (-1, or 1 .. 2^20). Else the
// kinds of damage:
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
    if (argc != 4 && !(argc == 5 && (mode == "journal" || mode == "pointer"))) {
        std::cerr << "usage: mutate IN OUT SEED [journal|pointer]\n";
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
    const std::vector<char> saved = bytes;
    const auto seed = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    if (mode == "pointer") {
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
        const std::size_t bit = pick(random() % 4 == 0 ? 32 : 16);
        bytes[at + bit / 8] = static_cast<char>(bytes[at + bit / 8] ^ (1 << (bit % 8)));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return out ? 0 : 1;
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
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
