/*
 * Produces the current date and time as fixed-width text. Clock readings go through local_now,
 * which a test can pin to a fixed time in the shared state. DATTXT chains the date steps: DATYMD
 * writes eight digits and DATCNV turns them into the readable form.
 */
#include "foundation/utility/jurvak.h"

#include "foundation/utility/state.h"

#include <array>

namespace {

jurvak::detail::Dates& date_state() { return jurvak::detail::state().dates; }

constexpr std::string_view kMonths = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

std::tm local_now()
{
    if (const auto& fixed = date_state().fixed_time)
        return *fixed;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Needs a value of 0 or more and room for both characters; 7 becomes 07, and digits above the tens
// are dropped.
void put_two_digits(std::string& text, std::size_t at, int value)
{
    text[at] = static_cast<char>('0' + value / 10 % 10);
    text[at + 1] = static_cast<char>('0' + value % 10);
}

bool all_digits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

void jurvak::DATYMD(std::string& text)
{
    const std::tm now = local_now();
    const int year = now.tm_year + 1900;
    text.assign(8, '0');
    put_two_digits(text, 0, year / 100);
    put_two_digits(text, 2, year % 100);
    put_two_digits(text, 4, now.tm_mon + 1);
    put_two_digits(text, 6, now.tm_mday);
}

void jurvak::DATCNV(std::string_view date, std::string& text)
{
    // The month indexes the table of names: anything but 01..12 (or a date
    // that is not eight digits) leaves the text as it was.
    if (date.size() < 8 || !all_digits(date.substr(0, 8)))
        return;
    const int month = (date[4] - '0') * 10 + (date[5] - '0');
    if (month < 1 || month > 12)
        return;
    text.assign(11, '-');
    text[0] = date[6];
    text[1] = date[7];
    // Month 03 gives offset 6 in the table, so MAR lands between the two dashes kept from the
    // fill.
    text.replace(3, 3, kMonths.substr(static_cast<std::size_t>(month - 1) * 3, 3));
    text.replace(7, 4, date.substr(0, 4));
}

void jurvak::DATTXT(std::string& text)
{
    std::string date;
    DATYMD(date);
    // Filled with blanks first because DATCNV leaves the text alone when it rejects a date.
    text.assign(11, ' ');
    DATCNV(date, text);
}

void jurvak::TIMTXT(std::string& text)
{
    const std::tm now = local_now();
    text = "00:00:00";
    put_two_digits(text, 0, now.tm_hour);
    put_two_digits(text, 3, now.tm_min);
    put_two_digits(text, 6, now.tm_sec);
}

void jurvak::TIMTRC(int, std::string_view, std::string_view)
{
    // The timer trace goes to a trace unit, and no trace unit is ever set.
}

// Stays in force for all later date and time calls, since local_now checks it first.
void jurvak::set_time_for_tests(const std::tm& local) { date_state().fixed_time = local; }
