/*
 * Hands out the six texts that identify a module: TXTVRS supplies this module's own and
 * give_version copies them to the caller's strings.
 */
#include "foundation/text/wimpel.h"

void wimpel::TXTVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                    std::string& remark, std::string& date)
{
    wimpel::give_version({"WIMPEL", "Text handling routines", "2.5-01", " ", " ", "10-FEB-2004"}, name, description,
                         version, information, remark, date);
}

void wimpel::give_version(const VersionTexts& texts, std::string& name, std::string& description, std::string& version,
                          std::string& information, std::string& remark, std::string& date)
{
    // Each assignment replaces the whole string, so it takes the length of the given text and is
    // not padded.
    name = texts.name;
    description = texts.description;
    version = texts.version;
    information = texts.information;
    remark = texts.remark;
    date = texts.date;
}
