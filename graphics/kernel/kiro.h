#pragma once
// The graphics kernel (KIRO): numbered routines with an entry check and one
// error scheme, devices reached through a driver switch, and the services the
// drivers may use. The kernel links no toolkit and includes no driver: the
// program registers the drivers, the error hook and the hidden-line sink at
// start (application/main).
//
// ============================ The driver contract ============================
// A driver is one entry taking a function code:
//   1 DRVOPN   2 DRVBUF (one instruction)   3 DRVCLS   4 DRVCTL (one control
//   operation). It reads and writes only the driver block (DRVBLK()) and its
// own state, and calls only OPTBLK() and the system services for drivers
// (below). The program registers each driver by its device code
// (set_driver); a code without one answers as a missing driver: its open
// logs "Dnnn-Driver not impl. or at least not loaded" and fails with 133.
//
// The driver block (positions counted from 1):
//   status       the kernel sets 0 before each DRVBUF; the driver leaves 0
//                (done), sets 1 (end of medium: recorder and engine only) or
//                any other value (failure: the kernel raises error 233 with it)
//   word count   1 + the number of operands of the instruction in word 1
//   words 1-126  32-bit words, read as int32 or float32 by instruction. Data
//                exchanges carry integers in words 1-80, reals in 81-120.
//   control      class * 256 + ASCII letter; a driver decodes the letter from
//                the low byte and may ignore the class
//   params 1-16  arguments and answers of a control operation
//
// The instruction word (unsigned 32 bits):
//   bits 0-3     opcode
//   opcodes 0, 1, 3, 9, 10, 14, 15: the value in bits 4-31 (0..268435455)
//   opcodes 2, 4, 5, 7, 8, 11, 12, 13: sub-code in bits 4-7, value or count in
//   bits 8-31. For 4, 7 and 11 bits 8-31 hold the operand count (for 7 the
//   number of characters). For 5 the kernel leaves them 0: the operand count
//   is the word count minus 1. A driver ignores sub-codes it does not know.
//
// Instructions (x.y = opcode x, sub-code y; operands are float32 window
// coordinates after the modelling transformation unless marked int):
//   0          no operation; word 1 = 0 alone is the availability probe: a
//              present driver leaves it, a missing one answers -1
//   2.op w     device-window operation op on window w (int operands):
//              0 create (kind, parent), 2 clear, 3 select, 4 visibility 0/1,
//              5 redraw, 7 move (x, y, relation, anchor), 8 resize (w, h, rel)
//   3 n        pick name n begins, 0 ends the innermost (drivers ignore)
//   4.4 (2)    text justification factors
//   4.5 (3)    arc: radius, angle in radians, steps; inside 4.12, from the
//              current point (sent only when capability A bit 2 is set)
//   4.6 (1)    marker size
//   4.7 (2)    character cell proportion factors
//   4.9 (6)    viewport: width, centre x, height, centre y, depth, centre z (NDC)
//   4.11 (6)   window: width, centre x, height, centre y, depth, centre z
//   4.12 (16)  4x4 matrix by columns for the points up to 4.14
//   4.14       end of the 4.12 bracket
//   5.1 / 5.3  move / draw to x, y, z
//   5.5 / 5.9  second / third point of a text base line or arc
//   7.1 n      n characters drawn by the device; 7.2 n the same inside 4.12.
//              Two characters per int word, first in bits 8-15, second in
//              bits 0-7 (an odd n leaves the last low byte empty)
//   8.0 v      marker of type v at the current point
//   8.1 v      line type v            8.3 v  pen (devices without colour table)
//   8.4 v      clear with v; 255 is the final clear before DRVCLS
//   8.7 v      pick sensitivity       8.10 v redraw control (2 before, 0 after)
//   8.11 v     interior style of the polygon outline that follows; 0 ends it
//   8.12 v     character language     8.13 v character font
//   9 n        delete segment n       10 n   begin segment n, 0 ends it
//   11.0 (1)   colour index (int)
//   11.1 (n)   colour table: first index, then r, g, b triples 0-255 (int)
//   11.2 (n)   pattern definition (int)  11.3 (2) hatch style, angle*100 (int)
//   11.6 (n)   pattern row: x, y, one cell 0/1 per step (int; B bit 1)
//   11.8 (3)   device-filled row: left x, right x, y (int; B bit 2)
//   12.0 v     pattern-row bracket    12.1 v interior kind (bank*4 + kind)
//   12.2 v     line width in tenths   12.3 v line-type scale
//   13.0 w     clear window w                      } sent by the pick and
//   13.1       begin replay (word count 1)         } redraw engine to kind-4
//   13.2 v     save (1) / restore (0) drawing state} devices only
//   13.3 v     erase mode on/off (A bit 5)         }
//   13.4 v     highlight on (1, one int operand: the colour index) / off (0)
//              (A bit 7)
//   14 n (1)   segment attribute: 256*v + 1 visibility, 512*v + 2 pickable
//   15 n (1)   segment priority 0-32767
//   Opcode 6 is never sent.
//
// Control operations (class, letter):
//   16 '@'  open. In: p1 (slot-1)*4096 + variant, p2 handle of the kernel's
//           picture-buffer chain (0 when none; drivers do not use it),
//           p3 code*256 + 2, p4-6 0, p7-16 integer options 1-10.
//           Answer: p4 device kind (0 plot file, 1 recorder, 4 kernel-stored
//           with engine), p5 capability word A, p6 capability word B.
//           The open sequence is DRVOPN, '@', then 1 'C'.
//   4 'A'   description. In: p1 n integers (<= 80), p2 1, p3 m reals
//           (<= 40), p4 81. Integers are preset 0, reals 1.0; the driver
//           fills words 1..n and 81... Integer 2 tools, 16 device class
//           (1 pen, 2 screen, 3 raster hardcopy), 18 usable colours; real 1, 2
//           aspect ratios, 4 shorter side in metres, 5 and 7 smallest step.
//   1 'C'   status (0 'C' for tools). In: p1 0. Answer: p1 0 or an error
//           code (error*10 + severity); the driver clears its own status.
//   0 'G'   flush: bring the output up to date.
//   5 'F'   wait for input: tools (class*256 + index) in words 1.., p2 their
//           number, p5 the time limit (real, negative: none). Answer p3: k > 0
//           the k-th tool fired, 0 not served, -1 nothing came.
//   5 'H', 5 'I'  event data / tool options: p1 tool, p2 ni, p3 1, p4 nr,
//           p5 81; for 'H' the driver puts the event's window in word ni+1.
//           A piece of a hit polygon (HITPOL) travels as 'I' for the hit
//           tool with p2 4, p3 1, p4 2k, p5 5: word 1 -3, word 2 0, word 3 the
//           index of the piece's first point, word 4 its number of points k
//           (at most 58), negative while more pieces follow, then x1, y1,
//           x2, y2, ... as reals in NDC in words 5..4+2k.
//   5 'J'   text extent (A bit 8). In: p1 -count, codes in words 1.. one per
//           word, p2-5 base-line and up vectors in NDC. Answer: p2 the width
//           (real, NDC), p3 0.
//   'B', 'D', 'E'  recorder and engine only; other drivers ignore them.
//
// Capability words (answered at '@'):
//   A bit 0  set by window, printer and pen drivers (never tested)
//   A bit 1  device text and device font-0 runs (7.1, 7.2)
//   A bit 2  arcs (4.5)              A bit 5  erase by redraw (13.3)
//   A bit 7  highlight (13.4)        A bit 8  text extent ('J')
//   A bit 9  keeps the window and viewport it was last sent (4.8-4.11)
//            until it is sent others, through segments and pages
//   A bit 10 keeps the colour index it was sent (11.0) through a segment
//            until a clear (8.4) or a colour table (11.1) comes: the same
//            index sent again there changes nothing
//   B bit 0  colour table (11.0, 11.1) rather than pens (8.3)
//   B bit 1  accepts pattern rows 11.6     B bit 2 fills rows itself (11.8)
//   B bit 3  fills pattern polygons        B bit 4 hatches polygons
//   B bit 5  patterned by default
//   B bits 7-10   highest pattern style - 2; bits 11-14 highest hatch - 2
//
// The engine of kind-4 devices sits in the send loop. Its flags:
//   recording       a retained segment of a kind-4 device is being stored:
//                   instructions go to the engine only, which draws the
//                   segment from the store when it ends (and when control D
//                   announced a segment, its 9, 14 and 15 go there too)
//   recording live  stored and also drawn while recorded: each instruction
//                   goes to the engine, then to the device
//   pass-through    colour tables go to the engine and to the device
//   background      a background redraw runs: 'B'-'E' skip the engine
//                   (never set in this system)
// The engine stores points as 16-bit items of fixed-point NDC * 8192. Items
// are signed: a point with X or Y outside 0..32767 takes the long form, and
// 4.4, 4.6 and 4.7 values read back with their sign.
//
// What the kernel keeps for the drivers: attributes are sent only when they
// change (a colour index to a device that keeps it, A bit 10, only when
// it differs from the one last sent in the segment); window and viewport
// go at each segment begin (to a device that keeps them, A bit 9, only
// those that differ from what it was last sent) and the window again when
// it changes inside a segment; points are window coordinates, so a
// driver maps window to viewport itself; a device is closed with 8.4 255,
// then DRVCLS.
// =============================================================================

#include <array>
#include <bit>
#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiro {

// --- Driver function codes, opcodes and capability bits -----------------------
inline constexpr int DRVOPN = 1;
inline constexpr int DRVBUF = 2;
inline constexpr int DRVCLS = 3;
inline constexpr int DRVCTL = 4;

inline constexpr std::uint32_t kMaxValue = 268435455;  // bits 4-31
inline constexpr int kWords = 126;
inline constexpr int kParameters = 16;
inline constexpr int kFirstReal = 81;  // position of the first real of a reply

inline constexpr std::uint32_t kCapDeviceText = 1u << 1;  // word A
inline constexpr std::uint32_t kCapArcs = 1u << 2;
inline constexpr std::uint32_t kCapEraseByRedraw = 1u << 5;
inline constexpr std::uint32_t kCapHighlight = 1u << 7;
inline constexpr std::uint32_t kCapTextExtent = 1u << 8;
inline constexpr std::uint32_t kCapKeepsFrame = 1u << 9;
inline constexpr std::uint32_t kCapKeepsColour = 1u << 10;
inline constexpr std::uint32_t kCapColourTable = 1u << 0;  // word B
inline constexpr std::uint32_t kCapPatternRows = 1u << 1;
inline constexpr std::uint32_t kCapFillsRows = 1u << 2;
inline constexpr std::uint32_t kCapFillsPatterns = 1u << 3;
inline constexpr std::uint32_t kCapHatches = 1u << 4;
inline constexpr std::uint32_t kCapPatternedByDefault = 1u << 5;

inline constexpr int kKindPlotFile = 0;
inline constexpr int kKindRecorder = 1;
inline constexpr int kKindEngine = 4;

// --- The driver block -----------------------------------------------------------
// Positions are counted from 1; a position outside the block throws
// std::out_of_range rather than touching other memory.
struct DriverBlock {
    std::int32_t status = 0;
    std::int32_t word_count = 0;
    std::array<std::uint32_t, kWords> words{};
    std::uint32_t control = 0;
    std::array<std::uint32_t, kParameters> params{};

    std::uint32_t& word(int i) { return words.at(static_cast<std::size_t>(i - 1)); }
    std::int32_t int_word(int i) const { return static_cast<std::int32_t>(words.at(static_cast<std::size_t>(i - 1))); }
    float real_word(int i) const { return std::bit_cast<float>(words.at(static_cast<std::size_t>(i - 1))); }
    void set_int(int i, std::int32_t v) { word(i) = static_cast<std::uint32_t>(v); }
    void set_real(int i, float v);

    std::int32_t param(int i) const { return static_cast<std::int32_t>(params.at(static_cast<std::size_t>(i - 1))); }
    float real_param(int i) const;
    void set_param(int i, std::int32_t v)
    {
        params.at(static_cast<std::size_t>(i - 1)) = static_cast<std::uint32_t>(v);
    }
    void set_real_param(int i, float v);

    int opcode() const { return static_cast<int>(words[0] & 15u); }
    int sub_code() const { return static_cast<int>((words[0] >> 4) & 15u); }
    std::uint32_t value() const { return words[0] >> 4; }  // opcodes 0, 1, 3, 9, 10, 14, 15
    std::uint32_t count() const { return words[0] >> 8; }  // the others
    char letter() const { return static_cast<char>(control & 255u); }
};

DriverBlock& DRVBLK();  // the kernel's one block

// Instruction words; value and sub-code must fit their bits.
constexpr std::uint32_t instruction(int opcode, std::uint32_t value)
{
    return static_cast<std::uint32_t>(opcode) | (value << 4);
}
constexpr std::uint32_t instruction(int opcode, int sub_code, std::uint32_t value)
{
    return static_cast<std::uint32_t>(opcode) | (static_cast<std::uint32_t>(sub_code) << 4) | (value << 8);
}

// Fill the block without sending (drivers' tests use these through the
// picture-code builder; the kernel's INS* routines fill and send).
void pack_value(int opcode, std::uint32_t value);
void pack_sub(int opcode, int sub_code, std::uint32_t value);
void pack_operands(int opcode, int sub_code, std::span<const float> operands);
void pack_operands(int opcode, int sub_code, std::span<const std::int32_t> operands);
void pack_text(int sub_code, std::string_view text);  // 7.1 / 7.2, two characters a word

// --- Registration (the program fills these at start) -----------------------------
using DriverEntry = std::function<void(int function_code)>;
void set_driver(int device_code, DriverEntry entry);  // an empty entry removes it
// A run of moves (5.1) and draws (5.3), points as the block carries them.
// A driver may take such runs at once beside its entry: the kernel hands a
// run over where it would send each point in its own DRVBUF (the strokes
// of a text drawn wholly inside the window, with nothing but the device
// to send them to). The entry takes the points in order, exactly as it
// takes them one instruction each, and stops after the first one that
// leaves a failure status: the number of points it took, at least 1, and
// the status (0 when all went well).
struct RunPoint {
    float x, y, z;
    int sub_code;  // 1 move, 3 draw
};
using PointRunEntry = std::size_t (*)(std::span<const RunPoint> points, int& status);
void set_point_run(int device_code, PointRunEntry entry);  // nullptr removes it

// The error hook gets the 7-word record; it may lower the severity (word 4)
// and, for a lowered severity-3 error, correct the value (word 6). A hook
// that ends the program itself should call CLSALL first, so plot files end.
using ErrorRecord = std::array<int, 7>;
using ErrorHook = std::function<void(ErrorRecord& record)>;
void set_error_hook(ErrorHook hook);  // empty: the default prints GERPRT and keeps the severity

// The hidden-line module, reached while collection is on.
class HiddenLineSink {
public:
    virtual ~HiddenLineSink() = default;
    virtual void HIDSCL() {}                                                   // window or viewport changed
    virtual void HIDLIN(std::span<const float, 3> /*point*/, int /*flag*/) {}  // 0 move, else draw
    virtual void HIDPOL(std::span<const float> /*x*/, std::span<const float> /*y*/, std::span<const float> /*z*/,
                        int /*style*/)
    {
    }
    virtual void HIDHAT(float /*angle*/, float /*spacing*/) {}
};
void set_hidden_line_sink(HiddenLineSink* sink);  // nullptr: the default, which does nothing
void set_hidden_collection(int on);               // NITHID / HIDCTL switch the collection
int hidden_collection();

// What the hidden-line module reads while it collects, and sets and puts
// back while it draws what it resolved. None of these counts as a call.
struct InteriorSettings {
    int realisation = 0;            // 0 the device's choice, 1 hatching, 2 pattern
    int reference_mode = 1;         // 1 window, 2 the polygon's plane, 0 not realised
    float spacing = 0;              // hatch spacing, window units
    std::array<float, 8> angles{};  // hatch angles of styles 3-10, radians
    int edge_colour = -1;           // polygon edge colour, negative for none
};
InteriorSettings interior_settings();
void set_interior_settings(const InteriorSettings& settings);
int current_colour();     // the current colour index
int current_line_type();  // the line type lines are drawn with
// Width, centre x, height, centre y, depth, centre z of each.
void window_and_viewport(std::array<float, 6>& window, std::array<float, 6>& viewport);
int clipping();             // the clipping switch, 0 or 1
void set_clipping(int on);  // as CLICTL, without the entry check
// The routine number and call counter error records name; saved and put
// back around calls a routine makes for itself, which must not count.
struct CallMark {
    int routine = 0;
    int calls = 0;
};
CallMark call_mark();
void restore_call_mark(const CallMark& mark);
// True when the once-per-segment report flag was clear; it is set then, so
// an overflow is reported once per segment.
bool take_once_per_segment_report();

// --- Routine numbers used by the entry check and in error records -----------------
enum Routine : int {
    kNITDEV = 1,
    kRLSDEV = 2,
    kSELDEV = 3,
    kCLRDEV = 4,
    kINQDRV = 5,
    kNITOPT = 14,
    kKIRO = 17,
    kDEVOPT = 19,
    kWINDW = 20,
    kCLICTL = 22,
    kIDEN = 26,
    kSAVTRN = 34,
    kBGNTRN = 35,
    kENDTRN = 36,
    kVPORT = 40,
    kBGNPIC = 60,
    kENDPIC = 61,
    kLINE3 = 104,
    kLINE = 106,
    kMARKER = 146,
    kLINWID = 188,
    kCOTIND = 200,
    kCOTRGB = 201,
    kCOTHLS = 202,
    kNDCWIN = 247,
    kWINNDC = 248,
    kWINUSR = 249,
    kUSRWIN = 250,
    kDATDEV = 300,
    kDATWIN = 306,
    kSELBUF = 8,
    kALOBUF = 9,
    kREDRAW = 18,
    kPRIPIC = 62,
    kDELPIC = 64,
    kVISPIC = 65,
    kLPSPIC = 66,
    kHGHPIC = 69,
    kINWAIT = 80,
    kREATOL = 81,
    kWRITOL = 82,
    kINSERT = 161,
    kINSCOL = 163,
    kRETAIN = 166,
    kBACDRW = 172,
    kLPSCTL = 180,
    kBGNNAM = 186,
    kENDNAM = 187,
    kREQLOC = 223,
    kSMPLOC = 228,
    kSMPBUT = 229,
    kECHTOL = 242,
    kREADWI = 245,
    kDATBUF = 303,
    kNITDWI = 400,
    kCLRDWI = 402,
    kSELDWI = 403,
    kVISDWI = 404,
    kRDRDWI = 405,
    kMOVDWI = 407,
    kRSZDWI = 408,
    kINPDWI = 412,
    kSOFCHA = 90,
    kCESCAP = 91,
    kCHARA = 141,
    kCHARI = 142,
    kCHARE = 143,
    kCHARF = 144,
    kCHARC = 145,
    kCSIZES = 190,
    kCSIZEL = 191,
    kCSHEA = 192,
    kCROTAD = 194,
    kCJUST = 195,
    kCFONT = 196,
    kCLANG = 197,
    kDATCXC = 316,
    kDATCBX = 317,
    kPOLY3 = 132,
    kPOLY = 134,
    kHTCDEF = 210,
    kPITYP = 211,
    kPISIZ = 212,
    kPIREF = 213,
    kHITPOL = 218,
    kNXTHIT = 219,
    kSMPHIT = 226,
};

// --- Kernel frame: entry check and error scheme --------------------------------------
// Error codes are error number * 10 + severity (1 note, 2 warning, 3 error,
// 4 fatal). The record: number, routine, argument, severity, call number,
// value, version 9408.
inline constexpr int kVersion = 9408;

bool ENTCHK(int routine, int check_class);  // false: the routine returns at once
void set_argument(int position);            // the argument ARGCHK and SIGERR name
// Raises 113 while value lies outside [lowest, highest]; retries only while
// the hook corrects the value. False when it stays outside: skip the work.
namespace detail {
bool argument_refused(int& value, int lowest, int highest);
}
inline bool ARGCHK(int& value, int lowest, int highest)
{
    if (value >= lowest && value <= highest) [[likely]]
        return true;
    return detail::argument_refused(value, lowest, highest);
}
void SIGERR(int code, int& value);        // raises; a severity that stays 3, or 4, stops (exit code 1)
void SIGERR(int code, const int& value);  // for a value the caller need not get back
void KIRO();                              // restarts the kernel
void CLSALL();  // closes every device and the segment; the kernel is set up again on next entry
void KERDEF();  // the default state
void GERPRT(const ErrorRecord& record);         // the seven report lines
void GERLIN(std::string_view text, int value);  // " " text " " I10 on the run's log unit
const ErrorRecord& last_error();                // the record of the last error raised
// The lines of error number's message in the kernel's error catalogue;
// empty for a number the catalogue does not hold.
std::span<const std::string_view> error_text(int number);

// --- Picture code and the driver switch -------------------------------------------------
void INSVAL(int opcode, std::uint32_t value);  // opcodes 0, 1, 3, 9, 10, 14, 15
void INSSUB(int opcode, int sub_code, std::uint32_t value);
void INSOPS(int opcode, int sub_code, std::span<const float> operands);
void INSOPS(int opcode, int sub_code, std::span<const std::int32_t> operands);
void SNDINS();                                // sends the block to the current device
void SNDCTL(int control_class, char letter);  // the caller has set the parameters
void DRVSWT(int function_code);               // calls the current device's driver
int device_code_of_type(int type);            // -1 outside 1..64
int device_type_of_code(int code);            // 0 when no type has the code

// --- Devices and device options ------------------------------------------------------
// A device number is variant * 100 + device code; one device per code is open
// at a time, in at most four slots.
struct OptionBlock {
    std::array<std::string, 10> texts;  // at most 40 characters each
    std::array<int, 10> lengths{};      // significant length of each text
    std::array<int, 20> integers{};     // 1-10 also go to the driver at open
    std::array<float, 20> reals{};
};
const OptionBlock& OPTBLK();  // the options of the next device opened; drivers read them at open

void NITDEV(int n);                  // opens device n; a driver's failure leaves the current device as it was
void RLSDEV(int n);                  // final clear, close, free the slot
void SELDEV(int n);                  // makes the open device n current
void CLRDEV(int n, int v);           // clears device n with v (0-255)
void INQDRV(int code, int& result);  // 1 present, -1 not present, -2 not a device code
void DATDEV(std::span<int> ints, int n, std::span<float> reals, int m);  // description values
void NITOPT(std::span<const int> ints, int n);                           // integer options 1..n, the rest of 1-10 zero
// Per kind, a count k > 0 sets options 1..k, k < 0 only option -k from the
// first element, 0 nothing.
void DEVOPT(std::span<const int> ints, int ni, std::span<const float> reals, int nr, std::span<const std::string> texts,
            int nt);
// Codes 3 and 8: text option 1 := name, result 99. Others: the plot file is
// created (OpenWrite) and its descriptor returned; -1 when it cannot be, or
// when the name does not fit (120 characters; 40 for codes 3 and 8).
int DEVFIL(int code, std::string_view name);
int current_device_code();  // -1 without a current device

// --- Windows, viewports and transformations ---------------------------------------------
void WINDW(std::span<const float, 4> w);  // x1, x2, y1, y2
void VPORT(std::span<const float, 4> v);  // in normalised device coordinates; sent at the next segment
void CLICTL(int on);
void DATWIN(std::span<float, 6> w);  // x min, x max, y min, y max, z min, z max
void IDEN();
void SAVTRN(std::span<float, 16> m);
void BGNTRN();
void ENDTRN();
void USRWIN(float x, float y, float z, float& xw, float& yw, float& zw);
void WINUSR(int mode, float x, float y, float z, float& xu, float& yu, float& zu);  // mode 1 inverts again
void WINNDC(float x, float y, float z, float& xn, float& yn, float& zn);
void NDCWIN(float xn, float yn, float zn, float& x, float& y, float& z);

// --- Lines, markers, colours --------------------------------------------------------------
void LINE(float x, float y, int line_type);  // line type 0 only moves
void LINE3(float x, float y, float z, int line_type);
// A polyline: LINE3 to the first of n points with line type 0 (a move),
// then to each of the others with the line type; the same checks, errors
// and instructions as those calls, with the points a run at a time where
// they reach a driver that takes runs.
void POLYL3(std::span<const float> x, std::span<const float> y, std::span<const float> z, int n, int line_type);
void MARKER(int type);
void COTIND(int ci);
void LINWID(float w);  // in units of the nominal width
void COTRGB(int i0, std::span<const float> r, std::span<const float> g, std::span<const float> b, int n);
void COTHLS(int i0, std::span<const float> h, std::span<const float> l, std::span<const float> s, int n);

// --- Polygons ---------------------------------------------------------------------
// Style 1 and 2 are plain fills; 3 and above hatch styles or patterns
// (bank (s - 128) / 128 and index s mod 128 + 128 from 128 on). A device
// that cannot realise a style gets hatch lines or rows of pattern cells
// from the kernel.
void POLY(std::span<const float> x, std::span<const float> y, int n, int style);
void POLY3(std::span<const float> x, std::span<const float> y, std::span<const float> z, int n, int style);
void HTCDEF(int n, float angle);  // 3-10 the kernel's table; from 11 sent to the device
void PITYP(int k);                // 0 device's choice, 1 hatching, 2 pattern
void PISIZ(float w, float h, float s);
void PIREF(float x, float y);
// Where interiors are laid out: 1 in window coordinates, 2 in the polygon's
// plane, 0 not realised; the hidden-line output sets it.
void set_interior_reference(int mode);

// --- Picture segments and their store ------------------------------------------------
// A segment is numbered 1..268435455 and belongs to the device slot current
// when it was begun. Retained segments are kept as recorded picture code in
// picture buffers, which ALOBUF creates and names by an opaque handle.
void BGNPIC(int n);
void ENDPIC();
void PRIPIC(int n, int p);  // priority 0-32767
void DELPIC(int n);
void VISPIC(int n, int v);  // visibility 0/1
void LPSPIC(int n, int v);  // detectability 0/1
void HGHPIC(int n, int v);  // highlight with colour index v
void INSERT(int n);         // replays stored segment n into the open one
void INSCOL(int v);
void RETAIN(int v);
void BACDRW();
void LPSCTL(int v);
void BGNNAM(int name);  // 1-4095, ten deep
void ENDNAM();
// n words (at least 500), growth increment inc and k growth steps; id the
// buffer's handle. A buffer of a segment that outgrows its block gets an
// extension block large enough for it.
void ALOBUF(int n, int inc, int k, int& id);
void SELBUF(int id);
// values(1) free tail words, (2) smallest free space since the last call
// with m >= 2, (3) size, (4) extension blocks; compacts first.
void DATBUF(std::span<int> values, int m);
void REDRAW();
void set_store_limit_for_tests(std::size_t words);  // allocations beyond this many words in all are refused
// The segment recorder, device code 0, as a driver: control B begins
// recording into a picture buffer, each DRVBUF records the instruction in
// the driver block, control E ends and gives the recorded length.
void record(int function_code);
// The words of picture buffer id, word k at [k - 1]; empty when there is none.
std::span<const std::uint32_t> picture_buffer_words(int id);
// Recorded words expanded back into the instructions as they were sent.
std::vector<std::vector<std::uint32_t>> expand_recorded(std::span<const std::uint32_t> recorded);

// --- Device windows and input tools -------------------------------------------------
// A tool number is class * 100 + index; a device code times 1024 may be
// added to name the device the tool belongs to (201 + 1024 * 72).
// Each device-window routine returns its status: 0 done, 1 refused.
int NITDWI(int n, int kind, int parent);
int CLRDWI(int n);
int SELDWI(int n);
int VISDWI(int n, int v);
int RDRDWI(int n);
int MOVDWI(int n, int x, int y, int rel, int anchor);
int RSZDWI(int n, int w, int h, int rel);
void WRITOL(int tool, std::span<const int> ints, int ni, std::span<const float> reals, int nr);
void REATOL(int tool, std::span<int> ints, int ni, std::span<float> reals, int nr);
void ECHTOL(int tool, std::span<const int> ints, int ni, std::span<const float> reals, int nr);
void INPDWI(int n, int mode);
void SMPBUT(int tool, int& state);
void SMPLOC(int tool, float& x, float& y);
void REQLOC(int tool, float& x, float& y);
// Waits for the first of up to 20 tools (the list ends at the first -1) and
// reads its data: the position (from 1) of the tool that fired, 0 when
// nothing came, -1 on an error.
int INWAIT(float time, std::span<const int> tools, std::span<int> ints, int ni, std::span<float> reals, int nr);
void READWI(int& w);
// Hit searches with the hit tool (3): the path is the segment number and
// its open pick names (at most n, 1-10); count 0 when nothing was hit.
// NXTHIT returns the next hit of the last search, count -1 when none.
void SMPHIT(int tool, int n, std::span<int> path, int& count);
void NXTHIT(int n, std::span<int> path, int& count);
// The hit polygon: 3-10000 points in normalised device coordinates.
void HITPOL(std::span<const float> x, std::span<const float> y, int n);

// --- Text ---------------------------------------------------------------------------
// Texts are drawn at the current position with the character attributes,
// by the kernel's stroke fonts (SOFCHA 1) or as the device's characters.
// Inside CHARA and CHARC texts the escape character starts a command:
// . end, C carriage return, N new line, U upper case, L lower case, S the
// next code + 128, P nothing, the escape character itself.
void SOFCHA(int mode);
void CESCAP(int code);
void CSIZES(float w, float h);
void CSIZEL(float f1, float f2);
void CSHEA(float k);
void CROTAD(float degrees);
void CJUST(float hj, float vj);
void CFONT(int font);      // 0-127; above 7 draws as font 0
void CLANG(int language);  // 0-127; 0 means 2
void CHARA(std::span<const int> codes, int n);
void CHARI(int i, int width);  // width 1-30
void CHARE(float x, int width, int decimals);
void CHARF(float x, int width, int decimals);
void CHARC(std::string_view text);
void DATCXC(std::string_view text, float& length, int& lines);
void DATCBX(float x, float y, float length, int lines, float& xn, float& yn, std::span<float, 4> xs,
            std::span<float, 4> ys);
int LENTRM(std::string_view text);
// The character attributes that shape a text, all but its size and the
// escape character. A drawing that must come out the same whatever was
// drawn before it (a plot) starts from the kernel's start-up attributes
// and puts back the ones it found.
struct TextAttributes {
    float f1 = 0.0f;  // cell factors
    float f2 = 0.0f;
    float angle = 0.0f;  // rotation, radians
    float shear = 0.0f;
    float hj = 0.0f;  // justification
    float vj = 0.0f;
    int font = 0;
    int language = 0;
    int mode = 0;  // 1 stroke fonts, 0 device characters
    bool operator==(const TextAttributes&) const = default;
};
TextAttributes text_attributes();                            // those in force
TextAttributes startup_text_attributes();                    // those the kernel starts with
void set_text_attributes(const TextAttributes& attributes);  // sent again before the next text
// The number fields as drawn: an integer in base 2-16, right-aligned; a real
// in form 'F' or 'E' ('e' as 'E'). A number that does not fit, or is not
// finite, fills the field with asterisks.
std::string FMTINT(long long i, int width, int base);
std::string FMTREA(char form, float x, int width, int decimals);

// --- System services for drivers ------------------------------------------------------
// Texts are bytes. WriteChars writes in pieces of at most 80 bytes and
// returns the bytes written, or -1 when a write failed. Descriptor 0 means
// standard output (and 1 standard input for ReadLineChars) unless the
// descriptor was handed out by OpenWrite. For a plain file OpenWrite
// opened, the bytes are held and written 64 KiB at a time: a failure shows
// at the WriteChars that writes them, or at FlushFd, ReadLineChars or
// CloseFd, which write what is held first.
int WriteChars(int fd, std::string_view text);
int FlushFd(int fd);  // writes what is held: 0, or the errno of a failed write
// Reads one line (without its end) and keeps at most n characters of it;
// bytes after the line end wait for the next call on that descriptor.
int ReadLineChars(int fd, std::string& line, int n);
void SleepMillis(int ms);  // 0 waits 1 s; above 10 s or negative waits 10 s
// Creates or truncates, mode 0644; -1 for a name that is empty, holds a NUL
// or is longer than kMaxFileName (never cut), or cannot be opened. A
// symbolic link at the name is never followed: the open fails (ELOOP).
inline constexpr int kMaxFileName = 255;
int OpenWrite(std::string_view name);
int CloseFd(int fd);  // 0, or the errno of a failed write of what was held, or of the close
// The errno of the last OpenWrite that failed (0 for a refused name), and of
// the first write that failed on a descriptor OpenWrite handed out (0 none).
int OpenFailure();
int WriteFailure(int fd);
// Test seam: the write after `skip` successful ones fails with error_number,
// once.
void fail_write_for_tests(int error_number, int skip = 0);
// 3 "Sun Dec 13 2026" (day padded with a blank), 4 "hh:mm:ss", 5 the 24
// characters of ctime; other codes give an empty text and length 0.
void GetDateText(int code, std::string& text, int& length);
// Memory blocks addressed by handle: a handle names a block the kernel owns.
// MoveWords copies between words and the block at 1-based position;
// direction 0 reads the block, 1 writes it. False when the handle is unknown
// or the range leaves the block; nothing is copied then.
void AllocBytes(int nbytes, int& handle);  // handle 0 when refused
void FreeBlock(int handle);
bool MoveWords(int handle, int position, std::span<std::uint32_t> words, int direction);
std::uint32_t BITSET(std::uint32_t value, int bit);
std::uint32_t BITCLR(std::uint32_t value, int bit);

// --- Hardware font ----------------------------------------------------------------------
// The points of a font-0 glyph in the national character set `language`, in
// grid units from its origin on the baseline (x 0-4, capitals 6 high); pen 1
// draws to the point, 0 moves. For drivers that draw text themselves.
struct GlyphPoint {
    int x;
    int y;
    int pen;
};
void hardware_glyph(int code, int language, std::vector<GlyphPoint>& points);

// --- Test seams ----------------------------------------------------------------------------
void set_local_time_for_tests(const std::tm& local);  // GetDateText's clock stands still
void set_sleep_for_tests(std::function<void(int ms)> sleep);
void reset_for_tests();  // every module's state, registrations included

}  // namespace kiro
