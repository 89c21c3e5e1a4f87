/*
 * Fetches one item of a module's version record through the call by name, and supplies the record
 * of this module itself. GETVRS has the named routine fill all six fields and returns one of them.
 * GetVersionItem builds on it and reads the call-out status afterwards to tell an unknown name
 * from a blank item.
 */
#include "foundation/callout/rosnak.h"

#include "foundation/text/wimpel.h"

#include <array>

void rosnak::GETVRS(std::string_view name, std::string_view item, std::string& value)
{
    // The version record's fields and their widths.
    constexpr std::array<std::size_t, 6> kWidths = {20, 255, 20, 20, 100, 20};
    std::array<std::string, 6> record;
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i].assign(kWidths[i], ' ');
    CALNM6(name, record[0], record[1], record[2], record[3], record[4], record[5]);

    constexpr std::string_view kLetters = "PSVIRD";
    const char letter = item.empty() ? ' ' : item.front();
    // The letter's place in "PSVIRD" is the field index: "version" gives V, index 2. An empty item
    // becomes a blank, which is not found.
    const std::size_t field = kLetters.find(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
    if (field == std::string_view::npos) {
        value = "Error in GETVRS";
        return;
    }
    std::string_view text = record[field];
    // The routine may have replaced the string by one longer than the field.
    text = text.substr(0, kWidths[field]);
    value.assign(text.substr(0, static_cast<std::size_t>(wimpel::TXTLEN(text))));
}

std::optional<std::string> rosnak::GetVersionItem(std::optional<std::string_view> name,
                                                  std::optional<std::string_view> item)
{
    if (!name || !item)
        return std::nullopt;
    std::string value;
    GETVRS(*name, *item, value);
    int status = 0;
    CALSTA(1, status);
    if (status != kCalled)
        return std::nullopt;
    return TextToCStr(value);
}

void rosnak::CALVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                    std::string& remark, std::string& date)
{
    name = "ROSNAK";
    description.clear();
    version = "1.3-03";
    information.clear();
    remark.clear();
    date = "10-FEB-2004";
}
