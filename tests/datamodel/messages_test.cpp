/*
 * Checks the message texts and the routines that report them. Calls that put lines or stop run
 * under a StopSeam, which lets a test compare the buffered lines or the text and routine name of
 * the stop. Texts are read through message_lines for their stored form and through SPGMSG for what
 * is put out. The link stubs share message 116, and each stops under its own name.
 */
#include "datamodel/pg.h"
#include "datamodel/state.h"

#include "tests/datamodel/stops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using V = std::vector<std::string>;

TEST(SpgmsgTest, PutsEveryLineOfItsMessage)
{
    StopSeam seam;
    struct Case {
        int number;
        V lines;
    };
    // The lines as put carry no trailing blanks, though the stored text of -104 ends its first
    // line with one. The $ fields stay as they are, since SPGMSG is given a number alone.
    const Case cases[] = {
        {-1, V{"NODEXT ALLREADY EXISTS IN PERMUTATION TREE"}},
        {-8, V{"LENGHT OF $$$$$$ TO LONG ,N=$$$$, M=$$$$"}},
        {-19, V{"Distance generating not possible.", " Switch for this program not set."}},
        {-20, V{"Node triplet generating not possible.", " Switch for this program not set."}},
        {-104, V{"ERROR WHEN INITIALIZING NEW FILE -", "ILLEGAL DIRECTOTY POINTER FOR ADMINISTRATION",
                 "DIRECTORY, IPADR = $$$$$$$$"}},
        {-109, V{"ILLEGAL TO DELETE PROTOTYPE OF SUPER ELEMENT", "WHEN ACTUAL SUPER ELEMENT INSTANCE OF THAT TYPE",
                 "EXISTS  -  ISUTP = $$$$$$$$ , ISUIN = $$$$$$$$"}},
        {-116, V{"This routine was missing when linking", "this program."}},
        {-207, V{"ACTUAL SUPER ELEMENT TREE TABLE IS EMPTY"}},
        {-301, V{"PARAMETER SETTING INCONSISTENCY. RECOMPILE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.number);
        pg::SPGMSG(c.number);
        EXPECT_EQ(StopSeam::buffered(), c.lines);
    }
}

TEST(SpgmsgTest, KeepsTrailingBlanksAndHasTextForExactlyItsGroups)
{
    EXPECT_EQ(pg::message_lines(-104)[0], "ERROR WHEN INITIALIZING NEW FILE - ");
    EXPECT_EQ(pg::message_lines(-106)[0], "PARENT OF NEW ACTUAL SUPER ELEMENT IS ");
    EXPECT_EQ(pg::message_lines(-116)[1], "this program. ");
    int with_text = 0;
    for (int n = -400; n < 0; ++n) {
        // The groups hold 20 numbers (-1 to -21 without -2), then 16, 6 and 1, which gives the 43
        // checked at the end.
        const bool in_groups = (n >= -21 && n != -2) || (n >= -116 && n <= -101) || (n >= -207 && n <= -202) || n == -301;
        EXPECT_EQ(!pg::message_lines(n).empty(), in_groups) << n;
        with_text += in_groups ? 1 : 0;
        for (std::string_view line : pg::message_lines(n))
            EXPECT_LE(line.size(), 80u) << n;
    }
    EXPECT_EQ(with_text, 43);
}

TEST(SpgmsgTest, NumbersWithoutTextAreMisuse)
{
    StopSeam seam;
    // -201 and -117 lie just outside a group, and -2 is the gap inside one.
    for (int number : {-2, -201, -117, 0, 7}) {
        SCOPED_TRACE(testing::Message() << "message " << number);
        EXPECT_THROW(pg::SPGMSG(number), jurvak::ExitRequested);
        // Arms the seam again after the throw, ready for the next number.
        seam.arm();
    }
    // Announced as not fatal, the report returns and puts nothing.
    zantip::MSGILL("NO ABORT", " ", 0);
    pg::SPGMSG(-2);
    EXPECT_TRUE(StopSeam::buffered().empty());
}

TEST(PgerrxTest, ReturnsForDirectoryOverflowAndSuccessAndStopsOtherwise)
{
    StopSeam seam;
    // -12 returns although its neighbour -11 stops, and the positive 36 is treated like 0.
    for (int ierr : {-12, 0, 36})
        EXPECT_NO_THROW(pg::PGERRX(ierr, "NTPNOD")) << ierr;
    // The stop carries the name handed to PGERRX, so it points to the routine that met the error.
    for (int ierr : {-11, -41, -1})
        seam.expect_stop([ierr] { pg::PGERRX(ierr, "NEWNOD"); }, "NEWNOD");
}

TEST(LinkStubTest, EachStopsWithMessage116AndItsOwnName)
{
    StopSeam seam;
    const V lines{"      This routine was missing when linking", "      this program."};
    // Functions and names are paired by hand, so a stub that reports another's name fails here.
    const std::pair<void (*)(), const char*> stubs[] = {
        {pg::SPNTIP, "SPNTIP"}, {pg::SLINIP, "SLINIP"}, {pg::SSURIP, "SSURIP"}, {pg::SBODIP, "SBODIP"},
        {pg::STUBIP, "STUBIP"}, {pg::SPCHIP, "SPCHIP"}, {pg::SPBSIP, "SPBSIP"}, {pg::CNTPNT, "CNTPNT"},
        {pg::CNTLIN, "CNTLIN"}, {pg::CNTSUR, "CNTSUR"}, {pg::CNTBOD, "CNTBOD"}, {pg::NUMTUB, "NUMTUB"},
        {pg::NUMPCH, "NUMPCH"}, {pg::NUMPBS, "NUMPBS"}, {pg::GPNTIP, "GPNTIP"}, {pg::GLINIP, "GLINIP"},
        {pg::GSURIP, "GSURIP"}, {pg::GBODIP, "GBODIP"}, {pg::GTUBIP, "GTUBIP"}, {pg::GPCHIP, "GPCHIP"},
        {pg::GPBSIP, "GPBSIP"},
    };
    for (auto [stub, name] : stubs) {
        SCOPED_TRACE(name);
        EXPECT_EQ(seam.expect_stop(stub, name), lines);
    }
}

TEST(PgvrsTest, VersionRecord)
{
    std::string name, description, version, information, remark, date;
    pg::PGVRS(name, description, version, information, remark, date);
    // The day is blank-padded to two places, and the information and remark fields hold a single
    // blank.
    EXPECT_EQ(V({name, description, version, information, remark, date}),
              V({"PG", "TARNO PUT/GET library", "7.4-01", " ", " ", " 9-SEP-2005"}));
}
