// Matrix-reduction estimates (PRIMRE): the work of reducing each
// superelement's stiffness matrix and of retracking one load case, from its
// degree-of-freedom counts, in MFLOP and as a run time at 10 MFLOP/s.

#include "reports/frame.h"

#include "foundation/messages/zantip.h"
#include "foundation/print/trevin.h"
#include "foundation/utility/jurvak.h"

#include <array>
#include <cmath>

namespace {

using reports::detail::fitted;
using reports::detail::kLineWidth;

// The analysis programs the estimates can be made for; 1 is the only one.
constexpr std::string_view kAnalysisProgram = "DRAVOK";

// Estimates for each superelement the cost of reducing its matrix and of one load case, and prints
// one row for each and a total. PRIMRE makes the superelements current one after another, because
// DOFSTA counts whatever is current, and hands the counts to estimate. The resulting figures go
// into the row through put_counts and put_time. The superelement that was current at the start is
// noted before the loop and made current again after it, so the loop is left by break and not by
// return.
struct Estimate {
    float mflop;
    float reduction;   // seconds
    float retracking;  // seconds per load case
};

// The operation counts are kept in single precision, term by term from the
// left, so that the printed figures stay the same from run to run and
// platform to platform.
Estimate estimate(std::int64_t free, std::int64_t bandwidth, std::int64_t super, std::int64_t constrained)
{
    const float n = static_cast<float>(free);
    const float b = static_cast<float>(bandwidth);
    const float s = static_cast<float>(super);
    const float c = static_cast<float>(constrained);
    const float two_thirds = 2.0F / 3.0F;
    const float one_third = 1.0F / 3.0F;
    // The part of the count that depends only on the free degrees of freedom and the bandwidth;
    // all three cases below build on it.
    const float w = 0.75F * n * b * b - 0.5F * b * b * b;
    float work = 0.0F;
    // With 100 free, 30 super takes the first formula (100 > 60), 60 super the second (100 > 60
    // but not > 120), and 100 super the last, since equality fails both tests.
    if (free > 2 * super)
        work = w + 2.0F * b * n * s - b * b * s - b * s * s + b * s + n * s * s - two_thirds * s * s * s;
    else if (free > super)
        work = w + b * n * s - b * b * s + b * s * s + one_third * n * s * s + two_thirds * s * s * s - b * n +
               3.0F * b * s;
    else
        work = w + 2.0F * b * n * s - b * b * s + n * s * s;
    Estimate e{};
    // A count of 5.0E7 operations gives 50 MFLOP, and at 10 MFLOP/s a reduction time of 5 seconds.
    e.mflop = work * 1.0E-6F;
    e.reduction = e.mflop / 10.0F;
    // Goes straight to seconds; this work is not part of mflop and so not of the printed MFLOP
    // figure either.
    e.retracking = (2.0F * c * (n + s) + 2.0F * n * s + 2.0F * b * n - b * b) * 1.0E-6F / 10.0F;
    return e;
}

// A time as DDD:HH:MM:SS in the columns from first (days first..first+2,
// hours +4..+5, minutes +7..+8, whole seconds +10..+11).
void put_time(std::string& line, int first, float seconds)
{
    int days = 0;
    int hours = 0;
    int minutes = 0;
    float rest = 0.0F;
    reports::SECDHM(seconds, days, hours, minutes, rest);
    jurvak::PUTINT(line, first, first + 2, days);
    jurvak::PUTINT(line, first + 4, first + 5, hours);
    jurvak::PUTINT(line, first + 7, first + 8, minutes);
    // The fraction of a second is cut off, not rounded: 4.9 is printed as 4.
    jurvak::PUTINT(line, first + 10, first + 11, static_cast<std::int32_t>(rest));
}

// Used for the superelement rows and the total row alike, which keeps their columns in line. The
// counts are narrowed to 32 bits on the way to PUTINT.
void put_counts(std::string& line, std::int64_t free, std::int64_t bandwidth, std::int64_t super, float mflop)
{
    jurvak::PUTINT(line, 15, 22, static_cast<std::int32_t>(free));
    jurvak::PUTINT(line, 24, 31, static_cast<std::int32_t>(bandwidth));
    jurvak::PUTINT(line, 33, 40, static_cast<std::int32_t>(super));
    jurvak::PUTREA(line, 42, 51, "F", 3, mflop);
}

void set_headings(int screen)
{
    reports::detail::sub_heading(screen, "MATRIX REDUCTION ESTIMATES", 26, 1);
    // The right half of each title line is laid over a blank-padded left half: 39 characters from
    // position 40 end exactly at the line width of 79, so the lines keep their length.
    std::string second = fitted("                       BANDW.", kLineWidth);
    second.replace(40, 39, " STIFF. MATRIX REDUCTION    RETRACKING ");
    second.replace(65, 14, fitted(std::string("BY ") + std::string(kAnalysisProgram) + ":", 14));
    std::string third = fitted("  SUPER EL.   FREE     FREE     SUPER", kLineWidth);
    third.replace(40, 39, " MFLOP       on 10MFLOP/s  per loadcase");
    std::string fourth = fitted("  TYPE        D.O.F.S  D.O.F.S  D.O.F.S", kLineWidth);
    fourth.replace(40, 39, " ESTIMATE    DDD:HH:MM:SS  DDD:HH:MM:SS");
    std::string fifth = fitted("  ---------   -------- -------- --------", kLineWidth);
    fifth.replace(40, 39, " ----------  ------------  ------------");
    const std::array<std::string, 5> lines = {std::string(kLineWidth, ' '), second, third, fourth, fifth};
    trevin::TABHDG(lines, 5);
}

// "NO SUPER ELEMENTS IN FILE": on the file after three blank lines, on the
// screen as a message.
void say_no_superelements(int screen)
{
    pg::SPGMSG(-206);
    if (screen != 0) {
        zantip::MSGUSE(0);
        return;
    }
    std::string text;
    int length = 0;
    // For the print file the text is fetched and the pending message cleared, since it is written
    // as an ordinary line below.
    zantip::MSGGET(text, length);
    zantip::MSGCLR();
    // Replaces the five heading lines set by set_headings with an empty heading, as no table
    // follows.
    trevin::TABHDG({}, 0);
    for (int k = 0; k < 3; ++k) {
        std::string blank(kLineWidth, ' ');
        trevin::WRLINE(blank);
    }
    std::string line = fitted(text, kLineWidth);
    trevin::WRLINE(line);
}

}  // namespace

// Takes out the largest unit first and passes the remainder on: 93784.5 seconds give 1 day,
// leaving 7384.5, then 2 hours, leaving 184.5, then 3 minutes and a rest of 4.5.
void reports::SECDHM(float seconds, int& days, int& hours, int& minutes, float& rest)
{
    float t = seconds;
    days = static_cast<int>(t / 86400.0F);
    t -= 86400.0F * static_cast<float>(days);
    hours = static_cast<int>(t / 3600.0F);
    t -= 3600.0F * static_cast<float>(hours);
    minutes = static_cast<int>(t / 60.0F);
    t -= 60.0F * static_cast<float>(minutes);
    rest = t;
}

void reports::PRIMRE(int screen, int /*program*/, std::int32_t type_filter, int& status)
{
    status = 0;
    set_headings(screen);
    int superelements = 0;
    int actual = 0;
    pg::CNTSEL(superelements, actual, status);
    // The returns up to the loop need no restoring, because CURSEL has not been called yet.
    if (status != 0)
        return;
    if (superelements == 0) {
        say_no_superelements(screen);
        return;
    }
    std::int32_t current_type = -1;
    std::int32_t current_index = -1;
    pg::WHCSEL(current_type, current_index, status);
    if (status != 0)
        return;
    detail::Lines out(screen);
    std::int64_t total_free = 0;
    std::int64_t total_bandwidth = 0;
    std::int64_t total_super = 0;
    float total_mflop = 0.0F;
    float total_time = 0.0F;
    bool stopped = false;
    for (int k = 1; k <= superelements && !stopped; ++k) {
        std::int32_t type = 0;
        std::int32_t index = 0;
        pg::GSELNO(k, type, index, status);
        if (status != 0)
            break;
        // A filter of 0 takes every type. Others are passed over before CURSEL, so they are never
        // made current.
        if (type_filter != 0 && type != type_filter)
            continue;
        pg::CURSEL(type, index, status);
        if (status != 0)
            break;
        std::int64_t free = 0;
        std::int64_t bandwidth = 0;
        std::int64_t super = 0;
        std::int64_t constrained = 0;
        DOFSTA(free, bandwidth, super, constrained);
        const Estimate e = estimate(free, bandwidth, super, constrained);
        total_free += free;
        total_bandwidth += bandwidth;
        total_super += super;
        total_mflop += e.mflop;
        total_time += e.reduction;
        std::string line(kLineWidth, ' ');
        // On the screen, the row of the superelement that was current when the report began is
        // marked; the comparison uses the saved pair because the current one changes in this loop.
        if (screen != 0 && type == current_type && index == current_index)
            line.replace(0, 2, "++");
        jurvak::PUTINT(line, 3, 11, type);
        put_counts(line, free, bandwidth, super, e.mflop);
        put_time(line, 54, e.reduction);
        put_time(line, 68, e.retracking);
        if (!out.room(1)) {
            stopped = true;
            break;
        }
        out.write(line);
    }
    // A total is printed only when it covers everything: no error, no stop by the user and no type
    // filter.
    if (status == 0 && !stopped && type_filter == 0) {
        std::string line(kLineWidth, ' ');
        line.replace(2, 5, "TOTAL");
        put_counts(line, total_free, total_bandwidth, total_super, total_mflop);
        put_time(line, 54, total_time);
        if (out.room(1))
            out.write(line);
    }
    // The status of the restoring call is kept apart so that it does not overwrite an error from
    // the loop.
    int restore = 0;
    pg::CURSEL(current_type, current_index, restore);
}
