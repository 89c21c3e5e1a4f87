// Words of a data-instance, reached through the pool index BUFDAT gives.
#include "store/dorvel.h"  // own header first: it must compile on its own

#include <algorithm>
#include <bit>

#include "foundation/messages/zantip.h"
#include "store/state.h"

namespace {

// Words i .. i+count-1 of an instance of the given length, as pool indices;
// outside the instance the run stops.
int checked(std::string_view routine, int index, int i, int length, int count)
{
    // The offset i counts from 0 and the run must end inside the instance: with length 10, i = 8
    // and count 2 passes, while count 3 reaches 11 and is refused. A count of 0 passes even at i =
    // length.
    if (i < 0 || count < 0 || i + count > length) {
        dorvel::FPGMSG(-1);
        zantip::SYSERR(routine);
    }
    const int first = index + i;
    const auto pool_words = static_cast<int>(dorvel::state().pool.size());
    // Pool indices start at 1, so the last word of the run is first + count - 1. In a pool of 100
    // words, first = 99 with count 2 ends at 100 and still fits.
    if (first < 1 || first + count - 1 > pool_words) {
        dorvel::fail(routine, dorvel::kPoolIndexOutOfRange);
    }
    return first;
}

void put(std::string_view routine, int index, int i, int length, std::span<const std::int32_t> values, int count)
{
    // The check comes before the copy, so a refused run has changed no word.
    const int first = checked(routine, index, i, length, count);
    std::copy_n(values.begin(), count, &dorvel::indexed_word(first));
    // An empty run has no record to mark. The position is counted from 0 within a record, so first
    // = kWordsPerRecord + 1 gives position 0 of the next one.
    if (count > 0)
        dorvel::buffer_info(dorvel::buffer_of_area("CNGBUF", first, count))
            .mark_changed((first - 1) % dorvel::kWordsPerRecord, count);
}

void get(std::string_view routine, int index, int i, int length, std::span<std::int32_t> values, int count)
{
    const int first = checked(routine, index, i, length, count);
    std::copy_n(&dorvel::indexed_word(first), count, values.begin());
}

// Words a text of m characters takes.
int text_words(int characters) { return std::max(characters - 1, 0) / 4 + 1; }

}  // namespace

void dorvel::GEINVA(int index, int i, int length, std::int32_t& value)
{
    get("GEINVA", index, i, length, std::span(&value, 1), 1);
}

void dorvel::GEI4VA(int index, int i, int length, std::int32_t& value)
{
    get("GEI4VA", index, i, length, std::span(&value, 1), 1);
}

void dorvel::GEREVA(int index, int i, int length, float& value)
{
    // The word is fetched as an integer and its bit pattern reinterpreted; no numeric conversion
    // takes place, so PUREVA's value comes back bit for bit.
    std::int32_t bits = 0;
    get("GEREVA", index, i, length, std::span(&bits, 1), 1);
    value = std::bit_cast<float>(bits);
}

void dorvel::PUINVA(int index, int i, int length, std::int32_t value)
{
    put("PUINVA", index, i, length, std::span(&value, 1), 1);
}

void dorvel::PUI4VA(int index, int i, int length, std::int32_t value)
{
    put("PUI4VA", index, i, length, std::span(&value, 1), 1);
}

void dorvel::PUREVA(int index, int i, int length, float value)
{
    const auto bits = std::bit_cast<std::int32_t>(value);
    put("PUREVA", index, i, length, std::span(&bits, 1), 1);
}

void dorvel::GEINAR(int index, int i, int length, std::span<std::int32_t> values, int count)
{
    get("GEINAR", index, i, length, values.first(static_cast<std::size_t>(std::max(count, 0))), count);
}

void dorvel::PUINAR(int index, int i, int length, std::span<const std::int32_t> values, int count)
{
    // Only the span's length is clamped; the raw count goes on, so a negative one is still refused
    // by checked(). The caller's span must hold at least count values.
    put("PUINAR", index, i, length, values.first(static_cast<std::size_t>(std::max(count, 0))), count);
}

void dorvel::GEI4AR(int index, int i, int length, std::span<std::int32_t> values, int count)
{
    get("GEI4AR", index, i, length, values.first(static_cast<std::size_t>(std::max(count, 0))), count);
}

void dorvel::PUI4AR(int index, int i, int length, std::span<const std::int32_t> values, int count)
{
    put("PUI4AR", index, i, length, values.first(static_cast<std::size_t>(std::max(count, 0))), count);
}

void dorvel::GEREAR(int index, int i, int length, std::span<float> values, int count)
{
    // The floats need a bit cast word by word, so this calls checked() itself instead of going
    // through get().
    const int first = checked("GEREAR", index, i, length, count);
    for (int k = 0; k < count; ++k)
        values[static_cast<std::size_t>(k)] = std::bit_cast<float>(indexed_word(first + k));
}

void dorvel::PUREAR(int index, int i, int length, std::span<const float> values, int count)
{
    const int first = checked("PUREAR", index, i, length, count);
    for (int k = 0; k < count; ++k)
        indexed_word(first + k) = std::bit_cast<std::int32_t>(values[static_cast<std::size_t>(k)]);
    if (count > 0)
        CNGBUF(first, count);
}

void dorvel::GECHVA(int index, int i, int length, std::string& text, int characters)
{
    const int m = std::max(characters, 0);
    // Even an empty text occupies one word: 0 to 4 characters give 1, 5 give 2.
    const int words = text_words(m);
    const int first = checked("GECHVA", index, i, length, words);
    text.assign(static_cast<std::size_t>(m), ' ');
    for (int w = 0; w < words; ++w) {
        const std::string four = unpack_text(indexed_word(first + w));
        // The second condition cuts the last word short: for m = 6, word 1 supplies only
        // characters 4 and 5.
        for (int c = 0; c < 4 && 4 * w + c < m; ++c)
            text[static_cast<std::size_t>(4 * w + c)] = four[static_cast<std::size_t>(c)];
    }
}

void dorvel::PUCHVA(int index, int i, int length, std::string_view text, int characters)
{
    const int m = std::max(characters, 0);
    const int words = text_words(m);
    const int first = checked("PUCHVA", index, i, length, words);
    for (int w = 0; w < words; ++w) {
        const std::size_t at = static_cast<std::size_t>(4 * w);
        // Characters beyond m are dropped and a word past the end of the text is packed from an
        // empty view, so old contents are overwritten there too. With m = 6, word 1 takes two
        // characters. Testing at against the size first also keeps substr from throwing.
        const std::string_view four = at < text.size() && at < static_cast<std::size_t>(m)
                                          ? text.substr(at, std::min<std::size_t>(4, static_cast<std::size_t>(m) - at))
                                          : std::string_view();
        indexed_word(first + w) = pack_text(four);
    }
    // No test for zero is needed, since words is at least 1.
    CNGBUF(first, words);
}
