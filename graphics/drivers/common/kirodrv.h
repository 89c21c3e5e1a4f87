#pragma once
// What the graphics drivers share (the driver library KIRODRV): the device
// options the application preset for the device being opened, the creator and
// date texts of the file headers, the library's version texts, the calls that
// every plot-file driver takes alike (control letters, the status and
// description answers, instruction operands, the driver entry), and two tables
// that several drivers draw with: the marker strokes on a 5 x 5 grid and the
// national replacement characters. Links no toolkit.
//
// Marker shapes (grid x, y from 0 to 4, centre 2,2; M starts a polyline, D
// continues it):
//   0 small square   M 1,1 D 1,3 D 3,3 D 3,1 D 1,1
//   1 triangle       M 0,0 D 4,0 D 2,4 D 0,0
//   2 inverted       M 2,0 D 4,4 D 0,4 D 2,0
//   3 plus           M 2,0 D 2,4 M 0,2 D 4,2
//   4 cross          M 0,0 D 4,4 M 0,4 D 4,0
//   5 square         M 0,0 D 4,0 D 4,4 D 0,4 D 0,0
//   6 diamond        M 2,0 D 4,2 D 2,4 D 0,2 D 2,0
//   7 octagon        M 1,0 D 3,0 D 4,1 D 4,3 D 3,4 D 1,4 D 0,3 D 0,1 D 1,0
//   Types 8 and above draw shape 3 and then shape 4.
//
// National character sets: sets 2 to 11 replace the twelve characters
// # $ @ [ \ ] ^ ` { | } ~ by ISO 8859-1 codes; sets 0 and 1, and any set
// outside 0..11, replace nothing.

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kirodrv {

// --- Device options and header texts ----------------------------------------------
// Copies the first min(n, 20) integer options, min(m, 20) real options and,
// for the first min(k, 10) texts, the length and the text (its first length
// characters, blank-padded to text_width: 40, or 50 for the command-record
// file). A count of 0 or less copies nothing of that kind; no more is copied
// than the caller's spans hold.
void OPTCPY(std::span<int> integers, int n, std::span<float> reals, int m, std::span<int> lengths,
            std::span<std::string> texts, int k, int text_width = 40);
// The integer device options 1..10 the kernel puts in the driver block
// (parameters 7..16) at the open control: option k at [k], [0] unused.
std::array<int, 11> device_options(const kiro::DriverBlock& block);
// Code 1 "TARNO(KIRO-F)"; 3, 4, 5 the date, time, and date and time of
// GetDateText; anything else, or a date that comes back empty, "?". The text
// is 40 characters, blank-padded; length says how many are used.
void DRVTXT(int code, std::string& text, int& length);
// The six version texts, each padded with blanks to the length its argument
// had (longer texts are kept whole).
void DRVVRS(std::span<std::string, 6> texts);

// --- Driver calls ------------------------------------------------------------------
// The letter of a control call: the low byte of the control word modulo 64,
// to be compared with 'L' % 64 ('@' open, 'A' describe, 'C' file status,
// 'G' flush, 'I' tool data, ...).
int control_letter(const kiro::DriverBlock& block);
// The answer to control 'C': the kernel's error 23 of severity 3 (233) in
// parameter 1 when the file cannot be written (status not 0), else 0.
void put_file_status(kiro::DriverBlock& block, int status);
// The answer to control 'A': the first integers, as many as parameter 1 asks
// for, into integer words 1..; the first reals, as many as parameter 3 asks
// for, into the real words.
void put_description(kiro::DriverBlock& block, std::span<const int> integers, std::span<const double> reals);
// Real operand k (1-based: word k + 1) of an instruction, 0 when the
// instruction has fewer words.
inline double real_operand(const kiro::DriverBlock& block, int k)
{
    return block.word_count > k ? static_cast<double>(block.real_word(k + 1)) : 0.0;
}
// The count of an instruction, at most the largest int.
int count_operand(const kiro::DriverBlock& block);
// The characters of a text instruction: two a word from word 2 on, the first
// in bits 8-15 (an odd count takes the high byte of the last word), each
// masked with mask (127: seven bits, 255: all eight). As many as the count
// says, never more than the block holds.
std::vector<unsigned char> text_operand(const kiro::DriverBlock& block, std::uint32_t mask);

// A plot-file driver as the calls that every such driver takes alike see it.
struct FileDriver {
    void (*open)(kiro::DriverBlock&);         // control '@'
    void (*describe)(kiro::DriverBlock&);     // control 'A'
    void (*flush)();                          // control 'G'
    void (*tool_data)(kiro::DriverBlock&);    // control 'I'; nullptr: none taken
    void (*instruction)(kiro::DriverBlock&);  // one instruction of DRVBUF
    bool (*is_open)();                        // the plot file is open
    int (*status)();                          // not 0 once a write failed
};
// The driver entry of a plot-file driver. DRVCTL: '@' opens, 'C' answers the
// file's status, and while the file is open 'A', 'G' and 'I' go to the
// driver; other letters do nothing. DRVBUF, while the file is open: the
// instruction of a block whose word count fits the block, then a failed
// write's status into the block's status. Other calls do nothing.
void serve_file_driver(int function_code, const FileDriver& driver);

// --- File output --------------------------------------------------------------------
// A driver's output: characters gather in text and go to the file descriptor
// when capacity of them are waiting or the driver flushes. Once status is not
// 0 (a failed write sets kWriteError) nothing more goes out: a file with a
// hole in the middle is worse than one that stops.
inline constexpr int kWriteError = 38;
struct Output {
    // A capacity of 0 still holds the one character put before it goes out.
    explicit Output(std::size_t size) : capacity(size), text(std::max<std::size_t>(size, 1), ' ') {}

    std::size_t capacity;
    int fd = 1;
    int status = 0;

    void put(char c)
    {
        text[used++] = c;
        if (used >= capacity)
            flush();
    }
    void put(std::string_view characters)
    {
        // Most pieces are a number or a word that fits: copied at once.
        if (characters.empty())
            return;  // an empty view may hold no address at all
        if (used + characters.size() < capacity) {
            std::memcpy(text.data() + used, characters.data(), characters.size());
            used += characters.size();
        } else {
            put_filling(characters);
        }
    }
    std::size_t size() const { return used; }  // characters waiting
    void flush();

private:
    void put_filling(std::string_view characters);  // up to capacity, then out, and on
    std::string text;                               // capacity characters, the first `used` waiting
    std::size_t used = 0;
};

// --- Marker strokes ---------------------------------------------------------------
struct MarkerStroke {
    int x = 0;  // grid 0..4
    int y = 0;
    bool draw = false;  // false: a new polyline starts here
};
inline constexpr int kMarkerShapes = 8;
// The strokes of shape 0..7; an empty span for any other shape.
std::span<const MarkerStroke> marker_strokes(int shape);

// --- National characters ------------------------------------------------------------
inline constexpr int kNationalSets = 12;  // sets 0..11
// The character c as national set `set` shows it (ISO 8859-1 code); every
// other character, and every set outside 2..11, gives c.
unsigned char national_char(int set, unsigned char c);

}  // namespace kirodrv
