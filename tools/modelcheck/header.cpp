// The model-file header of the data model, read from the file's bytes: the
// first instance of data-type 1020 in the administration directory.

#include "tools/modelcheck/modelcheck.h"

#include "datamodel/pg.h"
#include "store/dorvel.h"

#include <bit>
#include <sstream>

namespace {

using dorvel::kWordsPerRecord;

// Word `data` of the header's data words, or false when the file does not
// hold it where the layout says.
class HeaderReader {
public:
    explicit HeaderReader(const modelcheck::Image& image) : image_(image) {}

    bool find()
    {
        if (image_.records() < 1 || image_.word(1, dorvel::kCheckWord) != dorvel::kMainCheck)
            return false;
        const int types = image_.word(1, dorvel::kTypeCount);
        for (int j = 0; j < types && j < 1819; ++j) {
            const int e = dorvel::kEntryWords * j + dorvel::kTableStart;
            if (image_.word(1, e + dorvel::kEntryType) != pg::number(pg::DataType::Header))
                continue;
            const int attribute = image_.word(1, e + dorvel::kEntryAttribute);
            const int first = image_.word(1, e + dorvel::kEntryListStart);
            const int last = image_.word(1, e + dorvel::kEntryWords) - 1;
            if (attribute != (dorvel::kHasLength | dorvel::kHasOwnPointer) || last < first || first < 1 ||
                first > kWordsPerRecord)
                return false;
            record_ = image_.word(1, first);  // the header lies in the first data record
            if (record_ < 1 || record_ > image_.records())
                return false;
            const std::int32_t first_size = image_.word(record_, 1);
            if (first_size < 1 || first_size + 3 > kWordsPerRecord)
                return false;
            pointer_ = 1 + first_size;  // just past the first instance
            length_ = image_.word(record_, pointer_ + 1);
            return length_ > 0 && pointer_ + 2 + length_ <= kWordsPerRecord;
        }
        return false;
    }

    int length() const { return length_; }
    std::int32_t word(int data) const { return image_.word(record_, pointer_ + 3 + data); }

private:
    const modelcheck::Image& image_;
    int record_ = 0;
    int pointer_ = 0;
    int length_ = 0;
};

}  // namespace

std::string modelcheck::dump_header(const Image& image)
{
    namespace h = pg::layout::header;
    std::ostringstream out;
    HeaderReader header(image);
    if (!header.find() || header.length() < h::RealSlots + 1) {
        out << "model-file header: none\n";
        return out.str();
    }
    std::string program;
    for (int k = 0; k < h::ProgramIdWords; ++k)
        program += dorvel::unpack_text(header.word(h::ProgramId + k));
    out << "model-file header: layout " << header.word(h::LayoutNumber) << ", version " << header.word(h::Version)
        << ", program \"" << program.substr(0, program.find_last_not_of(' ') + 1) << "\", integer slots "
        << header.word(h::IntegerSlots) << ", real slots " << header.word(h::RealSlots) << "\n";
    const int integers = header.word(h::IntegerSlots);
    const int reals = header.word(h::RealSlots);
    // Slots 8, 9 and 35 tie the model to its command log (its length and
    // stamp, a log cut short), not to what the model holds: left out, so
    // that a model and the model its log reads back into dump alike.
    const auto tied_to_log = [](int n) { return n == 8 || n == 9 || n == 35; };
    for (int n = 1; n <= integers && h::integer_slot(n) < header.length(); ++n)
        if (const std::int32_t v = header.word(h::integer_slot(n)); v != 0 && !tied_to_log(n))
            out << "  integer slot " << n << " = " << v << "\n";
    for (int n = 1; n <= reals && h::real_slot(n) < header.length(); ++n)
        if (const std::int32_t v = header.word(h::real_slot(n)); v != 0)
            out << "  real slot " << n << " = " << std::bit_cast<float>(v) << "\n";
    return out.str();
}
