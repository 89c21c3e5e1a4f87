// Retained segments for the objects of a picture, the pick index that says
// which model object a segment and name stand for, and the pick categories
// the index names its groups by.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace {

using ylda::PickRecord;
using ylda::detail::DeviceSlot;
using ylda::detail::State;
using ylda::detail::screen_flag;
using ylda::detail::state;
using ylda::detail::table_current;

// clear_recorder looks for this number among the device slots, and BGNSEG passes it to SETDEV
// while it starts a retained segment.
constexpr int kRecorder = 0;
constexpr int kSegmentPriority = 5;

// Segment 1 is what NXTSEG gives while interaction is off, so it is not kept, and neither is a
// segment on a device without a screen flag.
bool retained(int segment) { return segment != 1 && screen_flag() != 0; }

int visible_unless_hidden() { return ylda::IGHID() != 0 ? 0 : 1; }

// Category numbers count from 1, as PBNAMN hands them out. The pointer leads into the vector
// itself, so it must not be held across a DEFPCK that appends.
const ylda::detail::PickCategory* category(int number)
{
    const auto& list = state().categories;
    if (number < 1 || static_cast<std::size_t>(number) > list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(number - 1)];
}

void store_record(int record, const PickRecord& words)
{
    // One complete entry per record number: a reader never meets a half
    // filled one.
    state().records[record] = words;
}

std::string trimmed(std::string text)
{
    // A text of blanks only gives npos and is erased from 0, which leaves it empty.
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The text of an object of a numbered category: its number, and for an
// object of three numbers the second after one blank and the third after two.
std::string number_text(int segment, int name)
{
    int record = 0;
    ylda::PCKOBJ(segment, name, record);
    PickRecord words{};
    // PCKOBJ gives 0 for an unknown pair, and since stored records are numbered from 1 the lookup
    // then fails and the text stays empty.
    if (!ylda::pick_record(record, words))
        return {};
    auto left = [](int value) {
        std::string field(24, ' ');
        int length = 0;
        wimpel::INTTXT(value, "Left", field, 24, length);
        return trimmed(field);
    };
    std::string text = left(words[5]);
    if (words[10] == 3)
        text += " " + left(words[6]) + "  " + left(words[7]);
    return text;
}

// The 8-character name of an object of a named category, kept in two words.
std::string name_text(int segment, int name)
{
    int record = 0;
    ylda::PCKOBJ(segment, name, record);
    PickRecord words{};
    if (!ylda::pick_record(record, words))
        return {};
    std::string text;
    for (int w : {words[5], words[6]}) {
        std::string part(4, ' ');
        wimpel::INTCHR(w, part);
        text += part;
    }
    // The blanks go only after both words are joined, so a blank at the end of the first four
    // characters survives inside a longer name.
    return trimmed(text);
}

}  // namespace

// The maps and the counter are reset together, because record numbers start again at 1. With
// segment_record at 0, PBNAMN stores nothing until BGNSEG opens the next retained segment.
void ylda::detail::clear_pick_index()
{
    State& s = state();
    s.by_object.clear();
    s.by_name.clear();
    s.records.clear();
    s.record_counter = 0;
    s.segment_record = 0;
}

void ylda::detail::clear_recorder()
{
    const auto& slots = state().slots;
    if (std::any_of(slots.begin(), slots.end(),
                    [](const DeviceSlot& d) { return d.device == kRecorder && (d.state == 1 || d.state == 3); }))
        kiro::CLRDEV(kRecorder, 0);
}

// With interaction off the answer is 1 for every kind. Otherwise kinds 1 to 9 have fixed numbers:
// 1 gives 3, 2 gives 2, 3 gives 5 and 9 gives 11. Any other kind uses up a running number, which
// INIGST starts at 100.
void ylda::NXTSEG(int kind, int& n)
{
    State& s = state();
    if (s.interaction == 0) {
        n = 1;
        return;
    }
    if (kind >= 1 && kind <= 9) {
        n = kind == 1 ? 3 : kind == 2 ? 2 : kind + 2;
        return;
    }
    n = s.next_segment++;
}

void ylda::BGNSEG(int key, int item, int mode, int colour, int extra)
{
    State& s = state();
    int segment = 1;
    NXTSEG(10, segment);
    s.segment = segment;
    // Kept for later calls: ENDSEG takes the colour from here, and PBNAMN the whole set when it
    // must go on in a new segment.
    s.segment_args = {key, item, mode, colour, extra};
    if (!retained(segment)) {
        kiro::BGNPIC(segment);
        SETCOL(colour);
        if (mode == 1)
            s.name_counter = 0;
        // No record stands for this segment, so PBNAMN still opens names in it but adds nothing to
        // the pick index.
        s.segment_record = 0;
        return;
    }
    // The kernel records the segment on the recorder, while the picture
    // device table keeps naming the real device current.
    const int device = IGDEV();
    SETDEV(kRecorder);
    INIDEV();
    SETDEV(device);
    kiro::RETAIN(1);
    kiro::BGNPIC(segment);
    kiro::LPSCTL(1);
    // Between two segments of one group one name number is left out.
    s.name_counter = mode == 1 ? 0 : s.name_counter + 1;
    // If the last segment ended with name 7 and mode is not 1, the counter is now 8 and the first
    // name here is 9. In mode 1 the first name is 1.
    const int record = ++s.record_counter;
    // Readers rely on these positions: HILSEG takes the colours from words 1 and 2, PCKKEY the
    // segment from word 3 and the key and item from words 8 and 9. Words 5 to 7 and 10 stay 0
    // until PBNAMN fills them in a copy.
    store_record(record, PickRecord{colour, colour, extra, segment, s.name_counter, 0, 0, 0, key, item, 0});
    s.by_object.emplace(std::array<int, 2>{key, item}, record);
    s.segment_record = record;
}

// Opens two nested name levels, the category number outside and the name number inside, and PENAMN
// closes both. Interaction must therefore not be switched between the two calls.
void ylda::PBNAMN(int key, int, std::span<const int> object, int kind)
{
    State& s = state();
    if (s.interaction == 0)
        return;
    int k = kNoCategory;
    const auto& list = s.categories;
    const auto found = std::find_if(list.begin(), list.end(), [key](const auto& c) { return c.key == key; });
    if (found != list.end()) {
        if (found->mode != 1)
            zantip::SYSERR("PBNAMN");
        // Counted from 1 to match category(): the first entry of the list is number 1.
        k = static_cast<int>(found - list.begin()) + 1;
    }
    if (s.name_counter >= kMaxNames) {
        // The kernel names at most 4095 groups in a segment: the group goes
        // on in a new segment of the same object.
        const std::array<int, 5> args = s.segment_args;
        ENDSEG();
        // The arguments are copied beforehand because BGNSEG overwrites segment_args. Mode 1 is
        // passed whatever the old mode was, since it restarts the names at 0; otherwise the
        // counter would stay at the limit and every further group would open another segment.
        BGNSEG(args[0], args[1], 1, args[3], args[4]);
    }
    ++s.name_counter;
    PickRecord words{};
    // The object's record starts as a copy of its segment's, so colours, segment number, key and
    // item carry over and only the object words and the kind are replaced. It is indexed by
    // segment and name only, which leaves by_object to the segments.
    if (s.segment_record != 0 && pick_record(s.segment_record, words)) {
        words[5] = object.empty() ? 0 : object[0];
        if (kind == 3 && object.size() >= 3) {
            words[6] = object[1];
            words[7] = object[2];
        }
        words[10] = kind;
        const int record = ++s.record_counter;
        store_record(record, words);
        s.by_name[{s.segment, s.name_counter}] = record;
    }
    kiro::BGNNAM(k);
    kiro::BGNNAM(s.name_counter);
    s.last_pick = {key, 1, s.name_counter, k};
}

void ylda::PENAMN()
{
    if (state().interaction == 0)
        return;
    kiro::ENDNAM();
    kiro::ENDNAM();
}

// A retained segment is closed as recorded and then opened again under the same number to insert
// the recording. No SETDEV is needed before INIDEV, because BGNSEG has already put the real device
// back.
void ylda::ENDSEG()
{
    State& s = state();
    kiro::ENDPIC();
    const int segment = s.segment;
    // Asked afresh, so the current device must have the same screen flag as at BGNSEG, or the two
    // halves take different branches.
    if (retained(segment)) {
        INIDEV();
        kiro::RETAIN(1);
        kiro::BGNPIC(segment);
        kiro::LPSCTL(1);
        kiro::VISPIC(segment, visible_unless_hidden());
        SETCOL(s.segment_args[3]);
        kiro::INSERT(segment);
        kiro::LPSCTL(0);
        kiro::ENDPIC();
        kiro::PRIPIC(segment, kSegmentPriority);
        kiro::LPSPIC(segment, 1);
    }
    kiro::RETAIN(0);
}

// Takes a running number like BGNSEG but bypasses the recorder and stores no pick record; the name
// counter and segment_record stay as they were.
void ylda::BGNSEL()
{
    State& s = state();
    int segment = 1;
    NXTSEG(10, segment);
    s.segment = segment;
    if (!retained(segment)) {
        kiro::BGNPIC(segment);
        return;
    }
    kiro::RETAIN(1);
    kiro::BGNPIC(segment);
    kiro::LPSCTL(1);
    kiro::VISPIC(segment, visible_unless_hidden());
}

void ylda::ENDSEL()
{
    State& s = state();
    kiro::LPSCTL(0);
    kiro::ENDPIC();
    kiro::RETAIN(0);
    // The last number handed out is taken to be the one from BGNSEL, so no other running number
    // may be drawn in between. After BGNSEL took 100, next_segment is 101 and 100 is addressed; at
    // 100 none has been taken yet.
    if (s.interaction != 0 && screen_flag() != 0 && s.next_segment > 100)
        kiro::LPSPIC(s.next_segment - 1, 1);
}

void ylda::CHKMEM(int& ierr)
{
    ierr = 0;
    if (state().picture_buffer != 0)
        kiro::SELBUF(state().picture_buffer);
}

// The colours come from the record of name 1 in the segment. Without such a record both calls use
// the index found for kHighlightColour.
void ylda::HILSEG(int segment)
{
    int first = 0;
    GITCOL(kHighlightColour, first);
    int second = first;
    int record = 0;
    PCKOBJ(segment, 1, record);
    PickRecord words{};
    if (pick_record(record, words)) {
        GITCOL(words[1], first);
        GITCOL(words[2], second);
    }
    kiro::VISPIC(segment, 1);
    kiro::HGHPIC(segment, first);
    kiro::HGHPIC(segment, second);
}

// A hit holds segment, category number and name, in that order. A shorter hit, an unknown category
// or a mode other than 1 and 2 leaves the text empty.
void ylda::PCKTXD(std::span<const int> hit, std::string& text)
{
    text.clear();
    if (hit.size() < 3)
        return;
    const detail::PickCategory* c = category(hit[1]);
    if (c == nullptr)
        return;
    if (c->mode == 1)
        text = number_text(hit[0], hit[2]);
    else if (c->mode == 2)
        text = name_text(hit[0], hit[2]);
}

// Each segment given a priority is remembered, so that -1 can set them all to one priority and
// forget them. Zero and other negative numbers do nothing.
void ylda::PRISEG(int segment, int priority)
{
    State& s = state();
    if (segment >= 1) {
        kiro::PRIPIC(segment, priority);
        s.prioritised.insert(segment);
    } else if (segment == -1) {
        for (int n : s.prioritised)
            kiro::PRIPIC(n, priority);
        s.prioritised.clear();
    }
}

void ylda::PCKOBJ(int segment, int name, int& record)
{
    const auto& index = state().by_name;
    const auto found = index.find({segment, name});
    record = found != index.end() ? found->second : 0;
}

void ylda::PCKREF(int key, int item, int& record)
{
    const auto& index = state().by_object;
    const auto found = index.find({key, item});
    // Equal keys keep the order stored: find gives the first of them.
    record = found != index.end() ? index.lower_bound({key, item})->second : 0;
}

// Goes from the picked name to its record, from there by key and item to the group's first record,
// and returns that record's segment number. For a group spread over segments 100 and 101, a pick
// in 101 gives 100. Any failed step gives 0.
void ylda::PCKKEY(int segment, int name, int& object_key)
{
    object_key = 0;
    int record = 0;
    PCKOBJ(segment, name, record);
    PickRecord words{};
    if (!pick_record(record, words))
        return;
    int group = 0;
    PCKREF(words[8], words[9], group);
    PickRecord first{};
    if (pick_record(group, first))
        object_key = first[3];
}

// On failure words is left untouched, so callers clear it first or return.
bool ylda::pick_record(int record, PickRecord& words)
{
    const auto& records = state().records;
    const auto found = records.find(record);
    if (found == records.end())
        return false;
    words = found->second;
    return true;
}

void ylda::DEFPCK(int key, std::string_view name, int colour, int mode)
{
    State& s = state();
    if (s.interaction == 0)
        return;
    std::string fixed(name.substr(0, 20));
    fixed.resize(20, ' ');
    auto& list = s.categories;
    const auto found = std::find_if(list.begin(), list.end(), [key](const auto& c) { return c.key == key; });
    // A known key is changed in place, which keeps its position and so the category number already
    // given to the kernel by PBNAMN.
    if (found != list.end()) {
        found->pickable = 0;
        found->name = fixed;
        found->colour = colour;
        found->mode = mode;
        return;
    }
    list.push_back({key, fixed, colour, mode, 0, 1});
}

void ylda::GITCOL(int colour, int& index)
{
    const State& s = state();
    index = colour_index(colour);
    if (index >= 0)
        return;
    const DeviceSlot* slot = table_current();
    const int usable = slot != nullptr ? slot->colours : 0;
    // The free index is only reported: next is not advanced, so a second call may give the same
    // one.
    if (s.next < usable) {
        index = s.next;
        return;
    }
    // Colours stand in threes, mostly the shades of one hue, and a neighbour that has an index
    // serves instead. Colour 5 gives (5 - 1) / 3 * 3 + 1 = 4, so 4, 5 and 6 are tried.
    const int first = (colour - 1) / 3 * 3 + 1;
    for (int c = first; c < first + 3; ++c) {
        const int i = colour_index(c);
        if (i != -1) {
            index = i;
            return;
        }
    }
    // Nothing related has an index either, so the device's colour count is the answer, or 0 when
    // no device is current.
    index = usable;
}

int ylda::IGINTR() { return state().interaction; }

void ylda::set_interaction_for_tests(int on) { state().interaction = on; }

void ylda::set_picture_buffer(int id) { state().picture_buffer = id; }
