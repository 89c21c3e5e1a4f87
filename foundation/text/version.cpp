#include "foundation/text/wimpel.h"

void wimpel::TXTVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                    std::string& remark, std::string& date)
{
    name = "WIMPEL";
    description = "Text handling routines";
    version = "2.5-01";
    information.assign(1, ' ');
    remark.assign(1, ' ');
    date = "10-FEB-2004";
}
