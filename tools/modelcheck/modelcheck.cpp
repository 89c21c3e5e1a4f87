#include "tools/modelcheck/modelcheck.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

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
        std::set<int> visited;
        for (;;) {
            visited.insert(record);
            check_directory(record);
            const int next = w(record, dorvel::kRingNext);
            if (!in_file(next)) {
                problem() << "directory " << record << ": next " << next << " outside the file";
                return;
            }
            if (w(next, dorvel::kRingPrevious) != record)
                problem() << "directory " << next << ": previous "
                          << w(next, dorvel::kRingPrevious) << ", reached from " << record;
            if (next == 1)
                return;
            if (visited.count(next) != 0) {
                problem() << "directory ring loops at record " << next << " without record 1";
                return;
            }
            if (w(next, dorvel::kCheckWord) != next) {
                problem() << "directory " << next << ": check word "
                          << w(next, dorvel::kCheckWord);
                return;
            }
            claim(next, "directory " + std::to_string(next));
            record = next;
        }
    }

    void check_directory(int record)
    {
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
            problem() << name << ": list area starts at " << first << ", not "
                      << dorvel::kEntryWords * types + 12;
        if (last < first - 1 || last > kWordsPerRecord) {
            problem() << name << ": last list word " << last;
            return;
        }
        if (record != 1 && (w(record, dorvel::kFreeHead) != -1 ||
                            w(record, dorvel::kRecordCount) != -1))
            problem() << name << ": main-only words set";
        int previous_start = first;
        int previous_type = 0;
        for (int j = 0; j <= types; ++j) {
            const int e = dorvel::kEntryWords * j + dorvel::kTableStart;
            const int start = w(record, e);
            if (start < previous_start || start > last + 1)
                problem() << name << ": list start " << start << " at word " << e
                          << " out of order";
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
        for (int i = first; i <= last; ++i)
            claim(w(record, i), name + " list word " + std::to_string(i));
    }

    void walk_free_chain()
    {
        int record = w(1, dorvel::kFreeHead);
        while (record != -1) {
            if (!in_file(record) || record == 1) {
                problem() << "free chain names record " << record;
                return;
            }
            if (seen_.count(record) != 0 && seen_[record].rfind("free", 0) == 0) {
                problem() << "free chain loops at record " << record;
                return;
            }
            claim(record, "free record " + std::to_string(record));
            const int first = w(record, dorvel::kListFirst);
            const int last = w(record, dorvel::kListLast);
            if (last >= first) {
                if (first < 5 || last > kWordsPerRecord) {
                    problem() << "free record " << record << ": sub-list " << first << ".."
                              << last;
                } else {
                    for (int i = first; i <= last; ++i)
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

int modelcheck::Image::records() const
{
    return static_cast<int>(bytes_.size() / dorvel::kBytesPerRecord);
}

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
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return true;
}

std::vector<std::string> modelcheck::check(const Image& image)
{
    Checker checker(image);
    checker.run();
    return checker.problems();
}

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
        out << "directory " << record << ": identifier " << image.word(record, dorvel::kIdentifier)
            << ", types " << types << ", list words " << image.word(record, dorvel::kListFirst)
            << ".." << image.word(record, dorvel::kListLast) << "\n";
        for (int j = 0; j < types && j < 1819; ++j) {
            const int e = dorvel::kEntryWords * j + dorvel::kTableStart;
            out << "  type " << image.word(record, e + dorvel::kEntryType) << ": attribute "
                << image.word(record, e + dorvel::kEntryAttribute) << ", created "
                << image.word(record, e + dorvel::kEntryCreated) << ", deleted "
                << image.word(record, e + dorvel::kEntryDeleted) << ", top "
                << image.word(record, e + dorvel::kEntryTop) << ", records";
            for (int i = image.word(record, e); i < image.word(record, e + dorvel::kEntryWords);
                 ++i)
                out << ' ' << image.word(record, i);
            out << "\n";
        }
        record = image.word(record, dorvel::kRingNext);
        if (record == 1)
            break;
    }
    return out.str();
}
