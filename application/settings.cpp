// The settings store: the tables of settings with their defaults, the
// routines that read and change them, and DEFSET.

#include "application/application.h"
#include "application/graphics.h"
#include "application/state.h"
#include "foundation/callout/rosnak.h"
#include "foundation/messages/zantip.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

using application::detail::state;

namespace {

namespace detail = application::detail;

enum class Access : unsigned char { None, Read, Change };

struct IntegerSetting {
    int number;
    int start;
    Access access;
};

struct RealSetting {
    int number;
    float start;
};

struct TextSetting {
    int number;
    int length;
    std::string_view start;
    Access access;
};

constexpr Access R = Access::Read;
constexpr Access C = Access::Change;

// DISPLAY-DEVICE-NUMBER (110) starts as the display default of the device
// list and PLOT-FILE-OPEN (155) keeps its value; DEFSET sees to both.
// clang-format off
constexpr IntegerSetting kIntegers[] = {
    {101, 5, R},         // TERMINAL-INPUT-UNIT
    {102, 6, R},         // TERMINAL-OUTPUT-UNIT
    {103, 4, R},         // PRINT-UNIT
    {104, 8, R},         // COMMAND-INPUT-UNIT
    {105, 9, R},         // COMMAND-LOG-UNIT
    {106, 10, R},        // READ-UNIT
    {107, 11, R},        // WRITE-UNIT
    {108, 12, C},        // MODEL-UNIT
    {109, -1, R},        // BACKUP-UNIT, none
    {110, 0, C},         // DISPLAY-DEVICE-NUMBER
    {111, 13, C},        // PLOT-FORMAT
    {113, 5, R},         // MESSAGE-STARS
    {114, 4, R},         // MESSAGE-MAX-LEVEL
    {115, 2, R},         // MESSAGE-DEFAULT-LEVEL
    {117, 10, R},        // INPUT-TRIES
    {118, 10000000, R},  // LARGEST-INTEGER
    {119, -1, R},        // not read
    {120, 14, R},        // MESSAGE-FILE-UNIT
    {125, 4, R},         // FILE-STORE-SIZES
    {126, 4, R},
    {127, 4, R},
    {128, 4, R},
    {129, 4, R},
    {130, 8, R},
    {131, 1, R},         // word counts of the type catalogue
    {132, 1, R},
    {133, 16384, R},     // MODEL-RECORD-LENGTH, words
    {134, 70401, R},     // MODEL-FILE-VERSION
    {137, 24, C},        // SCREEN-PAGESIZE
    {138, 79, C},        // SCREEN-WIDTH
    {139, 60, C},        // FILE-PAGESIZE
    {140, 131, C},       // FILE-WIDTH
    {141, 0, C},         // not read
    {142, 1, C},         // PRINT-DESTINATION: 1 SCREEN, 0 FILE
    {143, 1, C},         // PRINT-FILE-KIND: 1 NAME, 0 LINEPRINTER
    {144, 1, C},         // BOUNDARY-TABLE-FORM: 1 TEXT, 2 DIGITS
    {145, 16, C},        // HIERARCHY-COLUMN-WIDTH
    {146, 0, C},         // BASIC-ELEMENT-MODE
    {147, 0, C},         // COMMAND-INPUT-OPEN
    {148, 0, C},         // CHARACTER-TYPE
    {149, 0, C},         // not read
    {150, 1, C},         // kept in the model file header
    {151, 1, C},
    {152, 0, C},
    {153, -33, C},       // ALTERNATIVE-SCREEN-DEVICE
    {154, -44, C},       // not read
    {155, 0, C},         // PLOT-FILE-OPEN
    {156, 15, C},        // PLOT-UNIT
    {157, 0, C},         // PLOT-COLOUR: 1 ON, 0 OFF
    {158, 1, C},         // NODE-SELECTION: 1 ON, 2 OFF
    {159, 1, C},         // SCALING-AUTOMATIC: 1 ON, 2 OFF
};
// clang-format on

// Every real setting may be changed.
constexpr RealSetting kReals[] = {
    {201, 0.1F},    // COORDINATE-TOLERANCE
    {202, 0.001F},  // UNIT-VECTOR-TOLERANCE
    {203, 0.001F},  // assembly report tolerance
    {204, 0.001F},  // ANGLE-TOLERANCE
    {209, 1.0F},    // SHRINK-FACTOR
    {210, 1.0F},    // not read
    {211, 1.5F},    // SIZE-NODE-SYMBOLS, millimetres
    {212, 2.0F},    // SIZE-NODE-NUMBERS
    {213, 7.5F},    // SIZE-BOUNDARY-CONDITION-SYMBOLS
    {214, 10.0F},   // not read
    {215, 20.0F},   // SIZE-ONE-NODED-ELEMENT-SYMBOLS
    {216, 4.0F},    // not read
    {217, 4.0F},    // not read
    {218, 4.0F},    // not read
    {219, 10.0F},   // SIZE-ORIGIN-SYMBOL
    {220, 5.0F},    // not read
    {221, 2.0F},    // SIZE-LOAD-NUMBERS
};

// PROGRAM-VERSION (25) and RELEASE-DATE (26) start as the items of the
// program's own version routine; DEFSET fills them.
// clang-format off
constexpr TextSetting kTexts[] = {
    {1, 6, "QUBRIX", C},    // PROGRAM-NAME
    {2, 20, "VAX/VMS", C},  // not read
    {3, 260, "TARNO:", R},  // MESSAGE-FILE-PREFIX
    {4, 260, "", C},        // FILE-PREFIX
    {5, 260, "QUBRIX", C},  // PRINT-FILE-NAME
    {6, 260, "PRINT", C},   // LINEPRINTER-FILE-NAME
    {7, 260, "T", C},       // INTERFACE-FILE-LETTER
    {8, 260, "QUBRIX", C},  // MODEL-NAME
    {9, 260, "QUBRIX", C},  // COMMAND-INPUT-FILE
    {10, 260, "QUBRIX", C}, // START-UP-FILE-NAME
    {12, 11, "FORMATTED", C},  // INTERFACE-FILE-FORM
    {13, 10, ".LIS", C},    // print file
    {14, 10, ".FEM", C},    // interface files
    {15, 10, ".MOD", C},    // model file
    {16, 10, ".BAC", C},    // backup file, not read
    {17, 10, ".JNL", C},    // command log and command input file
    {18, 10, "****", R},    // not read
    {19, 10, ".MSG", R},    // notice file
    {20, 10, ".INI", C},    // start-up command file
    {25, 7, "", C},         // PROGRAM-VERSION
    {26, 11, "", C},        // RELEASE-DATE
    {28, 1, "F", C},        // PRINT-NUMBER-FORMAT
    {31, 24, "", C},        // PLOT-TEXT-LINES
    {32, 24, "", C},
    {33, 24, "", C},
    {34, 24, "", C},
    {35, 260, "", C},       // PLOTFILE-PREFIX
    {36, 260, "QUBRIX", C}, // PLOTFILE-NAME
    {37, 10, ".PLO", C},    // plot file
    {91, 8, "TARNO", C},    // FAMILY-NAME
    {92, 6, "RT5821", C},   // PRODUCT-CODE
};
// clang-format on

constexpr const IntegerSetting* find_integer(int number)
{
    for (const IntegerSetting& s : kIntegers)
        if (s.number == number)
            return &s;
    return nullptr;
}

constexpr bool is_real(int number)
{
    return std::any_of(std::begin(kReals), std::end(kReals), [&](const RealSetting& s) { return s.number == number; });
}

constexpr const TextSetting* find_text(int number)
{
    for (const TextSetting& s : kTexts)
        if (s.number == number)
            return &s;
    return nullptr;
}

// Message 1 with the kind of number ("LINT", "LREA", "LSTR") and the number,
// then the system-error stop naming the routine.
[[noreturn]] void refuse(std::string_view kind, int number, std::string_view routine)
{
    application::QBXMSG(application::msg::kIllegalValue);
    zantip::MSGTXT(kind);
    zantip::MSGINT(number);
    zantip::SYSERR(routine);
}

std::string cut(std::string_view text, int length)
{
    return std::string(text.substr(0, static_cast<std::size_t>(length)));
}

}  // namespace

void application::GETI(int number, int& value)
{
    if (find_integer(number) == nullptr)
        refuse("LINT", number, "GETI");
    value = state().integers[static_cast<std::size_t>(number - detail::kFirstInteger)];
}

void application::GETR(int number, float& value)
{
    if (!is_real(number))
        refuse("LREA", number, "GETR");
    value = state().reals[static_cast<std::size_t>(number - detail::kFirstReal)];
}

void application::GETC(int number, std::string& text, int length)
{
    if (find_text(number) == nullptr)
        refuse("LSTR", number, "GETC");
    text = cut(state().texts[static_cast<std::size_t>(number)], length);
    text.resize(static_cast<std::size_t>(std::max(length, 0)), ' ');
}

void application::PUTI(int number, int value)
{
    const IntegerSetting* setting = find_integer(number);
    if (setting == nullptr || setting->access != Access::Change)
        refuse("LINT", number, "PUTI");
    state().integers[static_cast<std::size_t>(number - detail::kFirstInteger)] = value;
}

void application::PUTR(int number, float value)
{
    if (!is_real(number))
        refuse("LREA", number, "PUTR");
    state().reals[static_cast<std::size_t>(number - detail::kFirstReal)] = value;
}

void application::PUTC(int number, std::string_view text)
{
    const TextSetting* setting = find_text(number);
    if (setting == nullptr || setting->access != Access::Change)
        refuse("LSTR", number, "PUTC");
    state().texts[static_cast<std::size_t>(number)] = cut(text, setting->length);
}

int application::detail::integer_setting_start(int number)
{
    const IntegerSetting* setting = find_integer(number);
    if (setting == nullptr)
        refuse("LINT", number, "integer_setting_start");
    return setting->start;
}

void application::DEFSET()
{
    detail::State& s = state();
    for (const IntegerSetting& setting : kIntegers)
        if (setting.number != setting::kPlotFileOpen)
            s.integers[static_cast<std::size_t>(setting.number - detail::kFirstInteger)] = setting.start;
    for (const RealSetting& setting : kReals)
        s.reals[static_cast<std::size_t>(setting.number - detail::kFirstReal)] = setting.start;
    for (const TextSetting& setting : kTexts)
        s.texts[static_cast<std::size_t>(setting.number)] = std::string(setting.start);

    std::string item;
    rosnak::GETVRS("VERSION_0", "VERSION", item);
    PUTC(setting::kProgramVersion, item);
    rosnak::GETVRS("VERSION_0", "DATE", item);
    PUTC(setting::kReleaseDate, item);

    // The display default of the device list; 0 asks without changing it.
    std::array<std::string, 1> names;
    std::array<int, 1> numbers = {0};
    int count = 0;
    int status = 0;
    graphics().DEVLST("DISPLAY-DEFAULT", names, numbers, 1, count, status);
    PUTI(setting::kDisplayDeviceNumber, numbers[0]);

    graphics().CLRDLD();
    zantip::set_getr_hook([](int number, float& value) { GETR(number, value); });
}
