// Devices: opening, selecting, clearing and releasing them, their
// description, the option block and plot files.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>

namespace {

using kiro::detail::Slot;
using kiro::detail::State;
using kiro::detail::state;

// Longest text option in characters, and also the longest name DEVFIL accepts for codes 3 and 8.
constexpr int kTextOption = 40;
constexpr std::size_t kPlotFileName = 120;

// A style maximum from four bits of capability word B: 2 and 17 mean all.
int highest_style(std::uint32_t b, int shift)
{
    // Bits 0 and 15 become 2 and 17 and so 127, while bits 3 give 5.
    const int highest = static_cast<int>((b >> shift) & 15u) + 2;
    return highest == 2 || highest == 17 ? 127 : highest;
}

// The result is a view into the given text and must not outlive it. A text of nothing but blanks
// gives an empty view.
std::string_view without_trailing_blanks(std::string_view text)
{
    // The length 2 is spelled out because the set contains a NUL, at which a plain C string would
    // end.
    const std::size_t end = text.find_last_not_of(std::string_view(" \0", 2));
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Slots are numbered from 1, so 0 can mean that no open device has this code. A slot of type 0 is
// free and is passed over whatever code it holds.
int slot_of_code(int code)
{
    const State& s = state();
    for (int k = 1; k <= kiro::detail::kSlots; ++k)
        if (s.slots[k - 1].type != 0 && s.slots[k - 1].code == code)
            return k;
    return 0;
}

// The text options are left as they are, so a name stored by DEVFIL outlives the opening of a
// device.
void clear_numeric_options()
{
    kiro::OptionBlock& options = state().options;
    options.integers.fill(0);
    options.reals.fill(0);
    options.lengths.fill(0);
}

// Raises error 133 with value; true when the hook gave another value to try.
bool retry_with(int& value)
{
    const int before = value;
    kiro::SIGERR(133, value);
    return value != before;
}

}  // namespace

const kiro::OptionBlock& kiro::OPTBLK() { return state().options; }
int kiro::current_device_code() { return state().current_code; }

// Opens device n, where the last two digits are the device code and the rest a variant: 1203 is
// code 3, variant 12. The new slot becomes current before the driver is called. On failure the
// slot is emptied and the earlier device selected again.
void kiro::NITDEV(int n)
{
    if (!kiro::detail::entry_check(kNITDEV, 3))
        return;
    State& s = state();
    int previous = s.current_code;
    // The open is tried again only when the error hook names another device;
    // otherwise the failure returns with the previous device current.
    for (;;) {
        set_argument(1);
        if (!ARGCHK(n, 0, 9999))
            return;
        const int variant = n / 100;
        int code = n % 100;
        const int type = device_type_of_code(code);
        if (type == 0 || slot_of_code(code) != 0) {
            if (!retry_with(code))
                return;
            // The hook's value is taken as a whole new device number, so its variant is worked out
            // afresh.
            n = code;
            continue;
        }
        // A full slot table is reported once and not retried, since another device number would
        // not free a slot.
        const auto free = std::find_if(s.slots.begin(), s.slots.end(), [](const Slot& slot) { return slot.type == 0; });
        if (free == s.slots.end()) {
            SIGERR(133, code);
            return;
        }
        const int slot = static_cast<int>(free - s.slots.begin()) + 1;
        *free = Slot{};
        free->type = type;
        free->code = code;
        free->variant = variant;
        detail::make_current(slot);
        DRVSWT(DRVOPN);

        DriverBlock& block = s.block;
        block.params.fill(0);
        // Slot and variant share one parameter: slot 3 with variant 12 gives 2 * 4096 + 12 = 8204.
        block.set_param(1, (slot - 1) * 4096 + variant);
        block.set_param(2, s.buffer_chain);
        block.set_param(3, code * 256 + 2);
        // The first ten integer options, the ones NITOPT sets, travel as parameters 7 to 16.
        for (int k = 0; k < 10; ++k)
            block.set_param(7 + k, s.options.integers[static_cast<std::size_t>(k)]);
        SNDCTL(16, '@');
        // Parameter 1 carries the answer back, so it is cleared first and a nonzero value
        // afterwards comes from this call.
        block.set_param(1, 0);
        SNDCTL(1, 'C');
        const int answer = block.param(1);
        // An answer whose last digit is 0, 1 or 2 is reported but the device stays open; any other
        // last digit undoes the opening. So 12 is a warning and 14 a failure.
        if (answer != 0 && answer % 10 < 3) {
            SIGERR(answer, code);
        } else if (answer != 0) {
            s.slots[static_cast<std::size_t>(slot - 1)] = Slot{};
            detail::make_current(0);
            if (previous != -1)
                detail::DEVSEL(previous);
            int value = code;
            SIGERR(answer, value);
            if (value == code)
                return;
            n = value;
            // Read again because DEVSEL may have ended on a device other than the one asked for.
            previous = s.current_code;
            continue;
        }
        Slot& opened = s.slots[static_cast<std::size_t>(slot - 1)];
        opened.kind = block.param(4);
        opened.a = static_cast<std::uint32_t>(block.param(5));
        opened.b = code == 1 ? 1u : static_cast<std::uint32_t>(block.param(6));
        opened.highest_pattern = highest_style(opened.b, 7);
        opened.highest_hatch = highest_style(opened.b, 11);
        // Numeric options serve one successful opening only; after a failed one they are still
        // there for the next try.
        clear_numeric_options();
        return;
    }
}

// Makes an open device current. The number is a reference because the error hook may replace it,
// so callers see the device finally tried. -1 leaves no device current.
void kiro::detail::DEVSEL(int& n)
{
    State& s = state();
    if (n == -1) {
        make_current(0);
        return;
    }
    if (n == s.current_code)
        return;
    for (;;) {
        if (!ARGCHK(n, 0, 9999))
            return;
        const int slot = slot_of_code(n % 100);
        if (slot != 0) {
            // With a segment open, the device being left gets control G first. This has to come
            // before make_current, while the old device is still the one addressed.
            if (s.open_segment != 0 && slot != s.slot && s.slot > 0)
                SNDCTL(0, 'G');
            make_current(slot);
            return;
        }
        if (!retry_with(n))
            return;
    }
}

void kiro::SELDEV(int n)
{
    if (!kiro::detail::entry_check(kSELDEV, 3))
        return;
    set_argument(1);
    if (!ARGCHK(n, 0, 9999))
        return;
    detail::DEVSEL(n);
}

// Selects the device, clears its picture, closes the driver and frees the slot, in that order,
// because the earlier steps need the slot current and filled.
void kiro::RLSDEV(int n)
{
    if (!kiro::detail::entry_check(kRLSDEV, 3))
        return;
    set_argument(1);
    if (!ARGCHK(n, 0, 9999))
        return;
    State& s = state();
    // The slot number is kept, not the device code, so the return below needs no search and raises
    // no error.
    const int previous = s.slot;
    detail::DEVSEL(n);
    // Taken after DEVSEL, which may have changed n: the device the hook named is the one released.
    const int code = n % 100;
    const detail::Slot* slot = detail::current_slot();
    if (slot == nullptr || slot->code != code)
        return;  // not open: DEVSEL has reported it
    const int released = s.slot;
    detail::CLRPIC(255);
    DRVSWT(DRVCLS);
    s.slots[static_cast<std::size_t>(released - 1)] = detail::Slot{};
    // When the released device was the current one, or none was, no device remains current.
    if (previous == released || previous < 1)
        detail::make_current(0);
    else
        detail::make_current(previous);
    if (s.background_code == code)
        s.background_code = -1;
}

// Clears a device without changing which one is current. If none was, previous is -1 and the last
// DEVSEL deselects again.
void kiro::CLRDEV(int n, int v)
{
    if (!kiro::detail::entry_check(kCLRDEV, 3))
        return;
    set_argument(0);
    if (!ARGCHK(n, 0, 9999))
        return;
    set_argument(2);
    if (!ARGCHK(v, 0, 255))
        return;
    State& s = state();
    const int previous = s.current_code;
    int code = n % 100;
    detail::DEVSEL(code);
    const detail::Slot* slot = detail::current_slot();
    if (slot == nullptr || slot->code != code % 100)
        return;  // not open: DEVSEL has reported it
    detail::CLRPIC(v);
    // A copy, because DEVSEL may write to its argument.
    int back = previous;
    detail::DEVSEL(back);
}

// Sends the clear instruction, then drops the slot's stored pictures where the kind calls for it.
void kiro::detail::CLRPIC(int v)
{
    INSSUB(8, 4, static_cast<std::uint32_t>(v));
    State& s = state();
    const Slot* slot = current_slot();
    if (slot == nullptr)
        return;
    // Kind 1 drops them in any case, kinds from 3 up when the picture buffer is present, and kind
    // 2 only when a background device is set as well.
    const bool forget = slot->kind == 1 || (slot->kind >= 3 && s.buffer_present) ||
                        (slot->kind == 2 && s.buffer_present && s.background_code != -1);
    if (forget)
        BUFSTO(kStoreDeleteSlot, s.slot);
}

// Asks the driver of a type without opening a device: the current type is swapped for one call
// with a zero word in the block. Answers -2 for an unknown code, -1 if the driver changed the
// word, 1 if it did not.
void kiro::INQDRV(int code, int& result)
{
    if (!kiro::detail::entry_check(kINQDRV, 3))
        return;
    const int type = device_type_of_code(code);
    if (type == 0) {
        result = -2;
        return;
    }
    State& s = state();
    s.block.words[0] = 0;
    s.block.word_count = 1;
    s.block.status = 0;
    const int saved = s.current_type;
    s.current_type = type;
    DRVSWT(DRVBUF);
    s.current_type = saved;
    result = s.block.words[0] != 0 ? -1 : 1;
}

void kiro::DATDEV(std::span<int> ints, int n, std::span<float> reals, int m)
{
    if (!kiro::detail::entry_check(kDATDEV, 1))
        return;
    detail::DATINQ(ints, n, reals, m);
}

void kiro::detail::DATINQ(std::span<int> ints, int n, std::span<float> reals, int m)
{
    set_argument(2);
    if (!ARGCHK(n, 0, std::min(80, static_cast<int>(ints.size()))))
        return;
    set_argument(4);
    if (!ARGCHK(m, 0, std::min(40, static_cast<int>(reals.size()))))
        return;
    DriverBlock& block = state().block;
    // Entries the driver leaves alone come back as these defaults, 0 for integers and 1.0 for
    // reals.
    for (int k = 1; k <= n; ++k)
        block.set_int(k, 0);
    for (int k = 0; k < m; ++k)
        block.set_real(kFirstReal + k, 1.0f);
    block.params.fill(0);
    // Each list is described by its length and the place of its first element in the block.
    block.set_param(1, n);
    block.set_param(2, 1);
    block.set_param(3, m);
    block.set_param(4, kFirstReal);
    SNDCTL(4, 'A');
    // A seventh real above 0.99, which includes the default 1.0, is replaced by the fifth.
    if (m > 6 && block.real_word(kFirstReal + 6) > 0.99f)
        block.set_real(kFirstReal + 6, block.real_word(kFirstReal + 4));
    for (int k = 0; k < n; ++k)
        ints[static_cast<std::size_t>(k)] = block.int_word(k + 1);
    for (int k = 0; k < m; ++k)
        reals[static_cast<std::size_t>(k)] = block.real_word(kFirstReal + k);
}

// Sets the first ten integer options as a whole: those past n become 0, so n = 0 clears them.
// Options 11 to 20 keep their values.
void kiro::NITOPT(std::span<const int> ints, int n)
{
    if (!kiro::detail::entry_check(kNITOPT, -1))
        return;
    set_argument(0);
    if (!ARGCHK(n, 0, std::min(10, static_cast<int>(ints.size()))))
        return;
    std::array<int, 20>& options = state().options.integers;
    for (int k = 0; k < 10; ++k)
        options[static_cast<std::size_t>(k)] = k < n ? ints[static_cast<std::size_t>(k)] : 0;
}

namespace {

// A count k > 0 sets options 1..k, k < 0 option -k from the first element.
template <typename T, typename Set>
void set_options(std::span<const T> values, int count, Set set)
{
    if (count > 0) {
        for (int k = 0; k < count; ++k)
            set(k, values[static_cast<std::size_t>(k)]);
    } else if (count < 0) {
        set(-count - 1, values[0]);
    }
}

// A count of 5 with three elements becomes 3. A negative count needs just one element and becomes
// 0 when the array is empty.
int usable(int count, std::size_t size)
{
    // A count never reaches past the array given.
    const int available = static_cast<int>(size);
    return count > 0 ? std::min(count, available) : (available > 0 ? count : 0);
}

}  // namespace

// The three counts are checked before anything is stored, so a refused call changes no option.
void kiro::DEVOPT(std::span<const int> ints, int ni, std::span<const float> reals, int nr,
                  std::span<const std::string> texts, int nt)
{
    if (!kiro::detail::entry_check(kDEVOPT, -1))
        return;
    set_argument(2);
    if (!ARGCHK(ni, -20, 20))
        return;
    set_argument(4);
    if (!ARGCHK(nr, -20, 20))
        return;
    set_argument(6);
    if (!ARGCHK(nt, -10, 10))
        return;
    OptionBlock& options = state().options;
    set_options(ints, usable(ni, ints.size()),
                [&](int k, int value) { options.integers[static_cast<std::size_t>(k)] = value; });
    set_options(reals, usable(nr, reals.size()),
                [&](int k, float value) { options.reals[static_cast<std::size_t>(k)] = value; });
    // Texts are cut at 40 characters. The stored text keeps trailing blanks but the length leaves
    // them out: "ab" with two blanks is stored as four characters of length 2.
    set_options(texts, usable(nt, texts.size()), [&](int k, const std::string& value) {
        const std::string_view text = std::string_view(value).substr(0, kTextOption);
        options.texts[static_cast<std::size_t>(k)] = std::string(text);
        options.lengths[static_cast<std::size_t>(k)] = static_cast<int>(without_trailing_blanks(text).size());
    });
}

// For codes 3 and 8 no file is opened here: the name becomes the first text option and 99 is
// returned. For other codes the result is that of OpenWrite.
int kiro::DEVFIL(int code, std::string_view name)
{
    kiro::detail::entry_check(0, -1);
    const std::string_view trimmed = without_trailing_blanks(name);
    // A name that does not fit its field is refused whole: a cut name would
    // write, and truncate, some other file.
    if (code == 3 || code == 8) {
        if (trimmed.size() > static_cast<std::size_t>(kTextOption))
            return -1;
        OptionBlock& options = state().options;
        options.texts[0] = std::string(trimmed);
        options.lengths[0] = static_cast<int>(trimmed.size());
        return 99;
    }
    if (trimmed.size() > kPlotFileName)
        return -1;
    return OpenWrite(trimmed);
}
