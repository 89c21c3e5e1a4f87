/*
 * Turns command lines into stored qualifiers and reads them back through the getters, comparing
 * the printed messages as well. ParseArgs fills a store that outlives the call, so a test that
 * parses unrelated lines resets it in between. Argument files feed the same store after the
 * command line, under a different rule for repeated names. ArgWordsToCmdLine prepares separate
 * words for that parser by quoting them, while CheckArgs and CheckArgFile report per word what
 * would be stored, refused or unknown.
 */
#include "foundation/utility/jurvak.h"

#include "tests/support/files.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <filesystem>

using support::TempDir;
using support::write_file;

namespace {

// The helpers are static because the parsed qualifiers live in the library, not in the fixture.
// GoogleTest builds a new fixture for each test, so resets_ is constructed before a test's body
// and destroyed after it.
class QualifiersTest : public testing::Test {
protected:
    // Parses a command line as the shell hands it over; the standard output.
    static std::string parse(const std::string& line, int* result = nullptr)
    {
        // The first element becomes the qualifier EXECUTABLE; the second holds all the rest as one
        // string, so splitting it into words and handling quotes is the parser's work.
        const std::string argv[] = {"qubrix", line};
        testing::internal::CaptureStdout();
        const int count = jurvak::ParseArgs("QUBRIX", argv);
        if (result)
            *result = count;
        // This also ends the capture. GoogleTest allows one stdout capture at a time, so each
        // CaptureStdout needs its GetCapturedStdout before the next one starts.
        return testing::internal::GetCapturedStdout();
    }

    static std::string text(const std::string& name)
    {
        // The start value -9 is no status that these tests expect, so a getter that fails to set
        // it cannot pass for a success.
        int status = -9;
        const std::optional<std::string> value = jurvak::GetArgText(name, status);
        if (status == 1)
            return "<not given>";
        if (status == 2)
            return "<ambiguous>";
        // Two markers stand for status 1 and 2, so a table can expect them like ordinary text.
        // "<?>" shows up when another status comes without a value.
        return value.value_or("<?>");
    }

    static std::int32_t integer(const std::string& name)
    {
        // The status is dropped here: a result of -999 means ARGINT did not write, while 0 means
        // it wrote a zero, as it does for a stored text that is no number.
        std::int32_t value = -999;
        int status = -9;
        jurvak::ARGINT(name, value, status);
        return value;
    }

    support::ResetGuard<support::reset_foundation> resets_;
};

}  // namespace

TEST_F(QualifiersTest, KnownQualifiersAreStoredByTheirType)
{
    // A case holds one line, the name to look up afterwards, and what both getters and the output
    // must show. An empty output is checked too: the line must be taken without a message.
    struct Case {
        std::string line;
        std::string name;
        std::string text;
        std::int32_t integer;  // what ARGINT gives; -999 when it leaves the value alone
        std::string output;
    };
    // Names and listed keywords may be shortened and are stored in full: "/int=line" gives
    // INTERFACE the value LINE. A value that fits no keyword stays as typed, like xyz, but one
    // that fits several, like HPGL-7, is not stored, and no message is printed. Shortening works
    // per hyphenated part, so P-F fits two names and is an error. FORCED-EXIT is a plain switch:
    // "=NO" still gives ON, and the NO prefix turns it OFF. An integer may be written 12.0, with
    // the text kept as typed, but 12.5 is refused.
    const Case cases[] = {
        {"/int=line", "INTERFACE", "LINE", 0, ""},
        {"-l", "INTERFACE", "LINE", 0, ""},
        {"-LINE", "INTERFACE", "LINE", 0, ""},
        {"/PLOT-FORMAT=post", "PLOT-FORMAT", "POSTSCRIPT", 0, ""},
        {"/PLOT-FORMAT=xyz", "PLOT-FORMAT", "xyz", 0, ""},
        {"/DISPLAY-DEVICE=svga-1", "DISPLAY-DEVICE", "SVGA-1024x768", 0, ""},
        {"/NOHEADER", "HEADER", "NONE", 0, ""},
        {"/NOHEAD", "HEADER", "NONE", 0, ""},
        {"/HEADER=short", "HEADER", "SHORT", 0, ""},
        {"/FORCED-EXIT=NO", "FORCED-EXIT", "ON", 0, ""},
        {"/FORCED-EXIT", "FORCED-EXIT", "ON", 0, ""},
        {"/NOFORCED-EXIT", "FORCED-EXIT", "OFF", 0, ""},
        {"/WRITE-SUPERELEMENT=12.0", "WRITE-SUPERELEMENT", "12.0", 12, ""},
        {"/NOWRITE-SUPERELEMENT", "WRITE-SUPERELEMENT", "<not given>", 0, ""},
        {"/NAME=model", "NAME", "model", 0, ""},
        {"/NAME", "NAME", "<not given>", -999, ""},
        {"/COMPANY-NAME='Acme Ltd' /X", "COMPANY-NAME", "Acme Ltd", 0, ""},
        {"/COMPANY-NAME=\"it's\"", "COMPANY-NAME", "it's", 0, ""},
        {"/COMPANY-NAME=''", "COMPANY-NAME", "", 0, ""},
        {"/COMPANY-NAME = 'open to the end", "COMPANY-NAME", "open to the end ", 0, ""},
        {"/NONAME", "NONAME", "<not given>", -999, ""},
        {"/MY-OWN=abc", "MY-OWN", "abc", 0, ""},
        {"/MY-NUMBER=1e3", "MY-NUMBER", "1e3", 1000, ""},
        {"/PLOT-FORMAT=HPGL-7", "PLOT-FORMAT", "<not given>", -999, ""},
        {"-LX", "INTERFACE", "<not given>", -999,
         "Cmd.Line: -L must stand by itself.\nCmd.Line: 1 error in parsing of command line arguments.\n"},
        {"-linex", "INTERFACE", "<not given>", -999,
         "Cmd.Line: -line must stand by itself.\nCmd.Line: 1 error in parsing of command line arguments.\n"},
        {"/WRITE-SUPERELEMENT=12.5", "WRITE-SUPERELEMENT", "<not given>", -999,
         "Cmd.Line: /WRITE-SUPERELEMENT(=12.5) must have an integer value.\n"
         "Cmd.Line: 1 error in parsing of command line arguments.\n"},
        {"/WRITE-SUPERELEMENT=abc /WRITE", "WRITE-SUPERELEMENT", "<not given>", -999,
         "Cmd.Line: /WRITE-SUPERELEMENT(=abc) must have an integer value.\n"
         "Cmd.Line: /WRITE-SUPERELEMENT must have an integer value.\n"
         "Cmd.Line: 2 errors in parsing of command line arguments.\n"},
        {"/EYEDIR-X=1,5 /EYEDIR-Y", "EYEDIR-X", "<not given>", -999,
         "Cmd.Line: /EYEDIR-X(=1,5) must have a numerical value.\n"
         "Cmd.Line: /EYEDIR-Y must have a numerical value.\n"
         "Cmd.Line: 2 errors in parsing of command line arguments.\n"},
        {"/STATUS", "STATUS", "<not given>", -999,
         "Cmd.Line: /STATUS must have a value.\nCmd.Line: 1 error in parsing of command line arguments.\n"},
        {"/P-F=POST", "PLOT-FORMAT", "<not given>", -999,
         "Cmd.Line: Ambiguous match: /P-F has been ignored.\n"
         "Cmd.Line: 1 error in parsing of command line arguments.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Without this, a qualifier stored by one case would still be found by the next, and "<not
        // given>" could not be tested.
        jurvak::reset_qualifiers_for_tests();
        EXPECT_EQ(parse(c.line), c.output);
        EXPECT_EQ(text(c.name), c.text);
        EXPECT_EQ(integer(c.name), c.integer);
    }
}

TEST_F(QualifiersTest, ABadTokenIsReportedAndTheRestOfTheLineStillCounts)
{
    int result = 0;
    // "/NAME=" is followed by another qualifier, so it has no value. It must not wipe out the
    // QUBRIX stored before it, nor stop STATUS from going from OLD to NEW.
    EXPECT_EQ(parse("/INTERFACE=PICK /STATUS=OLD /NAME=QUBRIX /NAME= /STATUS=NEW", &result),
              "Cmd.Line: Missing value after /NAME= \n"
              "Cmd.Line: 1 error in parsing of command line arguments.\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text("STATUS"), "NEW");
    EXPECT_EQ(text("NAME"), "QUBRIX");
    // Two entries for the two printed lines. The stored message has neither the "Cmd.Line: "
    // prefix nor the line end.
    ASSERT_EQ(jurvak::ArgMessages().size(), 2u);
    EXPECT_EQ(jurvak::ArgMessages()[0], "Missing value after /NAME= ");

    jurvak::reset_qualifiers_for_tests();
    // A slash without a name is one error each time. What follows the first slash is not lost:
    // "=x" is taken as a positional word and ends up in ARG1.
    EXPECT_EQ(parse("/=x / /HEADER=NONE"), "Cmd.Line: Missing command line argument after / \n"
                                           "Cmd.Line: Missing command line argument after / \n"
                                           "Cmd.Line: 2 errors in parsing of command line arguments.\n");
    EXPECT_EQ(text("ARG1"), "=x");
    EXPECT_EQ(text("HEADER"), "NONE");
}

TEST_F(QualifiersTest, PositionalWordsBecomeArg1ToArg3)
{
    // A slash ends a word even without a blank before it, so "second/NAME=x" gives ARG2 and NAME.
    // There are three positional places, and "fourth" is dropped.
    parse("model.dat second/NAME=x third fourth");
    EXPECT_EQ(text("ARG1"), "model.dat");
    EXPECT_EQ(text("ARG2"), "second");
    EXPECT_EQ(text("NAME"), "x");
    EXPECT_EQ(text("ARG3"), "third");
    EXPECT_EQ(jurvak::HasArg("ARG4"), 0);
    EXPECT_EQ(text("EXECUTABLE"), "qubrix");
}

TEST_F(QualifiersTest, ALaterValueOnTheCommandLineReplacesAnEarlierOne)
{
    parse("/WRITE-SUPERELEMENT=3 /write-super=4");
    EXPECT_EQ(integer("WRITE-SUPERELEMENT"), 4);
    // The count is 2, for EXECUTABLE and WRITE-SUPERELEMENT: the shortened name found the existing
    // entry and replaced its 3 instead of adding another.
    EXPECT_EQ(jurvak::ARGLST(), 2);
}

TEST_F(QualifiersTest, The101stNameIsRefused)
{
    std::string line;
    for (int i = 1; i <= 99; ++i)
        line += " /Q" + std::to_string(i) + "=" + std::to_string(i);
    // Q1 already has an entry, so it can still change when the store is full; a new name cannot
    // enter.
    line += " /Q1=again /ONE-TOO-MANY=1";  // EXECUTABLE is the hundredth name
    int result = 0;
    EXPECT_EQ(parse(line, &result), "Cmd.Line: Too many command line arguments. Max 100 allowed.\n"
                                    "Cmd.Line: 1 error in parsing of command line arguments.\n");
    EXPECT_EQ(result, 1);
    // Q10 to Q19 begin with Q1 as well, yet the lookup is not ambiguous: an exact name goes before
    // the names it abbreviates.
    EXPECT_EQ(text("Q1"), "again");
    EXPECT_EQ(jurvak::HasArg("ONE-TOO-MANY"), 0);
}

TEST_F(QualifiersTest, LookupsMatchAbbreviationsOfStoredNames)
{
    parse("/HEADER=SHORT /INPUT-FILE=in.dat /PRINT-PAGESIZE=50 /PAGE=5x /PLOT-COLOUR=ON /PLOT-PAGE-SIZE=A4");
    // The asked name may be shorter than the stored one but not longer: HEAD finds HEADER, HEADERS
    // does not.
    EXPECT_EQ(jurvak::HasArg("HEAD"), 1);
    EXPECT_EQ(jurvak::HasArg("HEADERS"), 0);
    EXPECT_EQ(jurvak::HasArg(std::nullopt), 0);
    EXPECT_EQ(jurvak::HasArg("PLOT"), 0);  // ambiguous
    // ARGTXT fills the string it is given without changing its length, so the ten characters here
    // set the field size: "in.dat" comes back with four blanks. The question marks would show a
    // part left unwritten.
    std::string value(10, '?');
    int status = -9;
    // Blanks at the end of the asked name do not count.
    jurvak::ARGTXT("INPUT      ", value, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, "in.dat    ");
    jurvak::ARGTXT("PLOT-C", value, status);
    EXPECT_EQ(value, "ON        ");
    // PLOT fits both PLOT-COLOUR and PLOT-PAGE-SIZE. The status is 2 and the field is blanked, so
    // the ON from the call before does not survive.
    jurvak::ARGTXT("PLOT", value, status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(value, std::string(10, ' '));
    jurvak::ARGTXT("MISSING", value, status);
    EXPECT_EQ(status, 1);

    std::int32_t number = 7;
    jurvak::ARGINT("PRINT-PAGESIZE", number, status);
    EXPECT_EQ(number, 50);
    EXPECT_EQ(status, 0);
    // Two failures that a caller must keep apart: "5x" is stored but is no number, which gives 0
    // and status -1, while a missing name gives status 1 and leaves the caller's 7 alone. A
    // default set beforehand therefore survives just the second.
    jurvak::ARGINT("PAGE", number, status);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(status, -1);
    number = 7;
    jurvak::ARGINT("MISSING", number, status);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(status, 1);
}

TEST_F(QualifiersTest, TextGetterCutsAValueLongerThanItsText)
{
    parse("/NAME=ABCDEF");
    std::string value(4, ' ');
    int status = -9;
    // Six letters meet a string of four: the first four are stored, and the status is -4, minus
    // the length of the string.
    jurvak::ARGTXT("NAME", value, status);
    EXPECT_EQ(value, "ABCD");
    EXPECT_EQ(status, -4);
}

TEST_F(QualifiersTest, RealGettersConvertAndGiveZeroWhenNotGiven)
{
    // "1.5d1" uses the Fortran exponent letter d and means 1.5 times 10, so 15. The closing
    // /NOWRITE-SUPERELEMENT turns the stored 3 into 0 with status 0, so it still counts as given.
    parse("/EYEDIR-X=1.5d1 /WRITE-SUPERELEMENT=3 /SCALE=0.1 /BAD=x /NOVALUE /NOWRITE-SUPERELEMENT");
    struct Case {
        std::string name;
        double value;
        int status;
    };
    // clang-format off
    const Case cases[] = {
        {"EYEDIR-X", 15.0, 0}, {"WRITE-SUPERELEMENT", 0.0, 0}, {"SCALE", 0.1, 0},
        {"BAD", 0.0, -1},      {"NOVALUE", 0.0, 1},            {"EYEDIR-Y", 0.0, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at 99 proves that a zero was really written. The real getters do so for a
        // missing name too, where ARGINT leaves the variable alone.
        double wide = 99.0;
        float narrow = 99.0f;
        int status = -9;
        jurvak::ARGDBL(c.name, wide, status);
        EXPECT_EQ(wide, c.value);
        EXPECT_EQ(status, c.status);
        jurvak::ARGREA(c.name, narrow, status);
        // The cast is needed for 0.1: its nearest float and its nearest double differ, so
        // comparing the float with the double would fail.
        EXPECT_EQ(narrow, static_cast<float>(c.value));
        EXPECT_EQ(status, c.status);
    }
    jurvak::reset_qualifiers_for_tests();
    // With no negation after it, the value stored as an integer must come through the real getter
    // as 3.0.
    parse("/WRITE-SUPERELEMENT=3");
    double wide = 0.0;
    int status = -9;
    jurvak::ARGDBL("WRITE-SUPERELEMENT", wide, status);
    EXPECT_EQ(wide, 3.0);
}

TEST_F(QualifiersTest, SetArgIntStoresAnIntegerUnderTheNameAsGiven)
{
    jurvak::SetArgInt("HWND", 17);
    // The second spelling hits the same entry, so 17 becomes 18. An integer set this way has no
    // text form, which is why the text getter finds nothing below.
    jurvak::SetArgInt("hwnd", 18);
    std::int32_t value = 0;
    int status = -9;
    jurvak::ARGINT("HWND", value, status);
    EXPECT_EQ(value, 18);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text("HWND"), "<not given>");
}

TEST_F(QualifiersTest, ListsTracesAndTheWholeCommandLine)
{
    // ARGINFO takes effect once it is stored: it is not traced itself.
    EXPECT_EQ(parse("/ARGINFO=ALL /NAME=m1 /NOARGFILE"), "     /NAME = m1\n"
                                                         "     /ARGFILE = (Not specified)\n");
    EXPECT_EQ(jurvak::GetWholeCmdLine(), "  qubrix /ARGINFO=ALL /NAME=m1 /NOARGFILE");
    // The 12 characters hold two leading blanks, "qubrix", a blank and "/AR"; the rest of the line
    // is cut off.
    std::string text(12, '?');
    jurvak::ARGCMD(text);
    EXPECT_EQ(text, "  qubrix /AR");

    testing::internal::CaptureStdout();
    // The four entries come in the order they were stored. A negated qualifier keeps an entry
    // under its plain name, so /NOARGFILE is listed as ARGFILE without a value.
    EXPECT_EQ(jurvak::ARGLST(), 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "     /EXECUTABLE = qubrix\n"
                                                      "     /ARGINFO = ALL\n"
                                                      "     /NAME = m1\n"
                                                      "     /ARGFILE = (no value specified)\n");

    jurvak::reset_qualifiers_for_tests();
    // /STATUS without a value is an error, but ARGINFO=NONE, stored before it, silences both the
    // message and the closing count.
    EXPECT_EQ(parse("/ARGINFO=NONE /STATUS"), "");
    jurvak::reset_qualifiers_for_tests();
    EXPECT_EQ(parse("/ARGINFO=SOME /STATUS"), "");  // a keyword outside the list prints nothing
}

TEST_F(QualifiersTest, ArgumentFileSectionsOfTheProgramAndTheFamilyAreRead)
{
    TempDir dir;
    // The file mixes CRLF and LF line ends, and lines with and without the leading slash. Lines
    // count when they stand under [qubrix], which matches "QUBRIX" whatever the case, or under
    // [Tarno]. A line before the first section and those under [OTHER] are skipped silently.
    write_file(dir / "args", "/PREFIX=before-any-section\r\n"
                             "[qubrix]\r\n"
                             "  STATUS=NEW\r\n"
                             "/COMPANY-NAME='from the file'\r\n"
                             "/COMPANY-NAME=second\r\n"
                             "\r\n"
                             "[OTHER]\r\n"
                             "/HEADER=SHORT\r\n"
                             "[Tarno]\n"
                             "NAME=\"/projects/model one\"\n");
    int result = -9;
    // Each line passed over is told, and counts as no error.
    EXPECT_EQ(parse("/STATUS=OLD /ARGFILE='" + (dir / "args") + "'", &result),
              "Cmd.Line: /STATUS=NEW in the argument file passed over: the command line has /STATUS=OLD\n"
              "Cmd.Line: /COMPANY-NAME=second in the argument file passed over: the file has before "
              "/COMPANY-NAME=from the file\n");
    EXPECT_EQ(result, 0);
    // In a file the first value wins, and the command line goes before the file: STATUS stays OLD
    // and COMPANY-NAME keeps the first of its two values. On the command line itself the later
    // value wins.
    EXPECT_EQ(text("STATUS"), "OLD");
    EXPECT_EQ(text("COMPANY-NAME"), "from the file");
    EXPECT_EQ(text("NAME"), "/projects/model one");
    EXPECT_EQ(jurvak::HasArg("HEADER"), 0);
    EXPECT_EQ(jurvak::HasArg("PREFIX"), 0);

    // After the file, the command line's rule holds again.
    const std::string argv[] = {"qubrix", "/STATUS=NEW"};
    // There is no reset before this parse on purpose: STATUS must still hold OLD for the
    // replacement to mean something. The output is captured merely to keep it off the console.
    testing::internal::CaptureStdout();
    jurvak::ParseArgs(std::nullopt, argv);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(text("STATUS"), "NEW");
}

// The program checks an argument file's lines before it starts: those of
// the sections the parser reads, as the parser reads them.
TEST_F(QualifiersTest, CheckArgFileChecksTheLinesTheParserReadsAndTellsAFileThatCannotBeRead)
{
    TempDir dir;
    // The NAME line is 264 characters long, 13 before the 250 letters and a quote after them. That
    // is over the parser's limit of 255, so it yields no check, just like PREFIX and the [OTHER]
    // section.
    write_file(dir / "args", "/PREFIX=before-any-section\r\n"
                             "[qubrix]\r\n"
                             "  PLOT-FORMAT=HPGL-7\r\n"
                             "/PLOT-FORMAT=post /NOHEAD\n"
                             "/NAME=\"/data/" + std::string(250, 'd') + "\"\n"
                             "[OTHER]\n"
                             "/HEADER=SHORT\n"
                             "[Tarno]\n"
                             "STATUS=OLDER\n");
    int status = -9;
    const std::vector<jurvak::ArgCheck> checks = jurvak::CheckArgFile(dir / "args", "QUBRIX", {}, status);
    EXPECT_EQ(status, 0);
    std::vector<std::string> seen;
    // Each check becomes one string, so a single comparison covers the order, the values and the
    // flags, and a failure prints readably.
    for (const jurvak::ArgCheck& check : checks)
        seen.push_back(check.name + "=" + check.value + (check.ambiguous_value ? " ambiguous" : "") +
                       (check.negated ? " negated" : "") + (check.refusal.empty() ? "" : " refused"));
    EXPECT_EQ(seen, (std::vector<std::string>{"PLOT-FORMAT=HPGL-7 ambiguous refused", "PLOT-FORMAT=POSTSCRIPT",
                                              "HEADER= negated", "STATUS=OLDER refused"}));

    struct Case {
        std::string file;
        int status;
    };
    std::filesystem::create_directory(dir / "folder");
    // A missing file gives 29, the code whose text is FILE NOT FOUND in IOSTXT; a directory gives
    // 30. Both return an empty list, so the status alone tells them from a file without lines to
    // check.
    for (const Case& c : {Case{dir / "none", 29}, Case{dir / "folder", 30}}) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE(jurvak::CheckArgFile(c.file, "QUBRIX", {}, status).empty());
        EXPECT_EQ(status, c.status);
    }
}

TEST_F(QualifiersTest, ArgumentFileErrorsAreReportedAndALongLineIsRefusedWhole)
{
    TempDir dir;
    // The line has 270 characters. Cutting it at 255 would store a wrong path under NAME, so the
    // whole line is refused and the message quotes its first 40 characters.
    const std::string long_path = "/NAME=\"/data/" + std::string(250, 'd') + "/model\"";
    write_file(dir / "args", "[TARNO]\n" + long_path + "\nSTATUS\n/HEADER=NONE\n");
    int result = -9;
    const std::string output = parse("/ARGFILE='" + (dir / "args") + "' /X=", &result);
    // The count of errors is printed before the file's messages, so it covers the command line
    // alone, while the returned 3 takes in the file as well. Messages and errors do not match one
    // to one: four messages are printed besides the count.
    EXPECT_EQ(output, "Cmd.Line: Missing value after /X= \n"
                      "Cmd.Line: 1 error in parsing of command line arguments.\n"
                      "Cmd.Line: Line longer than 255 characters ignored: " +
                          long_path.substr(0, 40) +
                          "...\n"
                          "Cmd.Line: /STATUS must have a value.\n"
                          "Cmd.Line: Cannot interpret: STATUS\n");
    EXPECT_EQ(result, 3);
    EXPECT_EQ(jurvak::HasArg("NAME"), 0);
    EXPECT_EQ(text("HEADER"), "NONE");
}

TEST_F(QualifiersTest, AMissingArgumentFileIsNoError)
{
    TempDir dir;
    int result = -9;
    EXPECT_EQ(parse("/NAME=m /ARGFILE='" + (dir / "none") + "'", &result), "");
    // The -1 tells the caller that the file was not read, although nothing is printed. The message
    // appears with ARGINFO=ALL.
    EXPECT_EQ(result, -1);
    jurvak::reset_qualifiers_for_tests();
    EXPECT_EQ(parse("/ARGINFO=ALL /ARGFILE=\"" + (dir / "none") + "\""),
              "     /ARGFILE = " + (dir / "none") + "\nArg. file : " + (dir / "none") + " not found\n");
}

TEST_F(QualifiersTest, ArgumentWordsBecomeACommandLineThatKeepsPathsWhole)
{
    struct Case {
        std::vector<std::string> words;
        std::string line;
    };
    // The parser starts a new qualifier at a slash and ends a value at a blank, so a value holding
    // either is put in quotes: double ones, or single ones when it has a double quote inside. A
    // value already in quotes is not wrapped again, and a word with a second slash before its "="
    // is left as it is.
    const Case cases[] = {
        {{}, ""},
        {{"/NAME=/projects/model"}, "/NAME=\"/projects/model\""},
        {{"/PREFIX=dir/sub/", "/STATUS=NEW"}, "/PREFIX=\"dir/sub/\" /STATUS=NEW"},
        {{"/COMPANY-NAME=Acme Ltd"}, "/COMPANY-NAME=\"Acme Ltd\""},
        {{"/COMPANY-NAME=say \"hi\""}, "/COMPANY-NAME='say \"hi\"'"},
        {{"/NAME='already quoted/x'"}, "/NAME='already quoted/x'"},
        {{"-LINE", "model", "/NOHEADER", "/NAME="}, "-LINE model /NOHEADER /NAME="},
        {{"/A/B=x y"}, "/A/B=x y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(jurvak::ArgWordsToCmdLine(c.words), c.line);
    }

    const std::vector<std::string> words = {"/NAME=/projects/model", "/PREFIX=dir/sub/", "/COMPANY-NAME=Acme Ltd"};
    EXPECT_EQ(parse("/INTERFACE=PICK /STATUS=OLD /NAME=QUBRIX " + jurvak::ArgWordsToCmdLine(words)), "");
    EXPECT_EQ(text("NAME"), "/projects/model");
    EXPECT_EQ(text("PREFIX"), "dir/sub/");
    EXPECT_EQ(text("COMPANY-NAME"), "Acme Ltd");
    // Six entries: EXECUTABLE, INTERFACE, STATUS, NAME, PREFIX and COMPANY-NAME. An unquoted path
    // would have been split at its slashes, adding others.
    EXPECT_EQ(jurvak::ARGLST(), 6);
}

// Whatever quotes a value holds, it reaches its qualifier whole; one the
// parser cannot be given whole (both kinds of quote, and a blank or a "/")
// is refused with a message and counted as an error of the command line.
TEST_F(QualifiersTest, EveryValueReachesItsQualifierWholeOrIsRefused)
{
    // NAME has both kinds of quote and blanks, so neither quote can enclose it. PROGRAM has both
    // kinds too, but no blank or slash, and passes without quotes. VERSION arrives quoted and
    // loses its quotes in parsing.
    const std::vector<std::string> words = {
        "/NAME=pier \"A\" o'neil", "/COMPANY-NAME=o'neil & co", "/PREFIX=\"half/", "/PROGRAM=a'b\"c",
        "/VERSION='x y'",          "/MODE=two\nlines",          "/STATUS=NEW",
    };
    testing::internal::CaptureStdout();
    const std::string line = jurvak::ArgWordsToCmdLine(words);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cmd.Line: /NAME has been ignored: its value holds both ' and \" and cannot be quoted.\n");
    int result = 0;
    // The refusal was printed during the conversion, yet this later ParseArgs counts it: the line
    // itself has no error. The refused word is absent from the line, so NAME keeps QUBRIX.
    EXPECT_EQ(parse("/INTERFACE=PICK /STATUS=OLD /NAME=QUBRIX " + line, &result),
              "Cmd.Line: 1 error in parsing of command line arguments.\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text("NAME"), "QUBRIX");
    EXPECT_EQ(text("COMPANY-NAME"), "o'neil & co");
    EXPECT_EQ(text("PREFIX"), "\"half/");
    EXPECT_EQ(text("PROGRAM"), "a'b\"c");
    EXPECT_EQ(text("VERSION"), "x y");
    EXPECT_EQ(text("MODE"), "two\nlines");
    EXPECT_EQ(text("STATUS"), "NEW");
}

// What the program refuses on its command line: names that match no known
// qualifier, abbreviations and NO forms of known ones pass, the name meant
// is offered when one is close, and words that are no qualifiers are left
// to the caller.
TEST_F(QualifiersTest, CheckArgsFindsUnknownNamesWithTheNameMeant)
{
    // The caller can add names of its own that count as known, here PRINT-PAGESIZE, which is then
    // accepted in full and as PRINT-P.
    const std::string_view also[] = {"PRINT-PAGESIZE"};
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> unknown;
    };
    // The suggestion keeps the NO form, and is empty when no name is close, as for FOO. A slash
    // inside quotes starts no qualifier, so 'a /b' is one value, whereas "/STATUS=NEW/WIBBLE" is
    // two words and the second alone is unknown.
    const Case cases[] = {
        {"/COMMANDFILE=ok /INTERFACE=LINE", {{"/COMMANDFILE=ok", "COMMAND-FILE"}}},
        {"/FOO=1 /NAME=x", {{"/FOO=1", ""}}},
        {"/INTERFCE=LINE /NOFORCED-EXITT", {{"/INTERFCE=LINE", "INTERFACE"}, {"/NOFORCED-EXITT", "NOFORCED-EXIT"}}},
        {"/INTERF=LINE /COMMAND=job /NOFORCED-EXIT /PRINT-PAGESIZE=20 /PRINT-P=20", {}},
        {"-L --x word /NAME='a /b' /NAME=\"c d\"", {}},
        {"/STATUS=NEW/WIBBLE", {{"/WIBBLE", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::pair<std::string, std::string>> found;
        for (const jurvak::ArgCheck& check : jurvak::CheckArgs(c.text, also)) {
            if (check.unknown)
                found.emplace_back(check.word, check.suggestion);
            else
                EXPECT_EQ(check.refusal, "") << check.word;
        }
        EXPECT_EQ(found, c.unknown);
    }
}

// Values are checked as the parser would store them: a keyword of the
// qualifier's list (abbreviated while unique), a number, a file name that
// is not empty. The stored form comes back for the caller's own checks.
TEST_F(QualifiersTest, CheckArgsRefusesValuesTheQualifierDoesNotTake)
{
    struct Case {
        const char* text;
        const char* word;
        const char* value;    // as it would be stored
        const char* refusal;  // "" when taken
    };
    // The word is given as typed but the refusal uses the full name: "/NOHEAD=" is told as
    // /NOHEADER. "/NAME= first" is one word, since the value may follow after a blank. A value
    // refused for its content is still returned, like OLDER. An explicitly empty '' suits
    // STRUCTURE-TYPE but not NAME, which needs a file name.
    const Case cases[] = {
        {"/STATUS=new", "/STATUS=new", "NEW", ""},
        {"/STATUS=OLDER", "/STATUS=OLDER", "OLDER", "/STATUS takes OLD, NEW or UNKNOWN"},
        {"/STATUS", "/STATUS", "", "/STATUS needs a value: OLD, NEW or UNKNOWN"},
        {"/PLOT-FORMAT=HPGL-7", "/PLOT-FORMAT=HPGL-7", "HPGL-7",
         "HPGL-7 abbreviates more than one value of /PLOT-FORMAT: HPGL-7470 or HPGL-7550"},
        {"/PLOT-FORMAT=PNG", "/PLOT-FORMAT=PNG", "PNG", "/PLOT-FORMAT takes CGM-BINARY, HPGL-2, HPGL-7470, "
                                                        "HPGL-7550, LN03-PLUS, POSTSCRIPT, TARNO-NEUTRAL or "
                                                        "WINDOWS-PRINTER"},
        {"/NAME=", "/NAME=", "", "/NAME needs a value, /NAME=file"},
        {"/NAME= first", "/NAME= first", "first", ""},
        {"/NAME=\"\"", "/NAME=\"\"", "", "/NAME needs a value, /NAME=file"},
        {"/NAME", "/NAME", "", "/NAME needs a value, /NAME=file"},
        {"/NOCOMMAND-FILE", "/NOCOMMAND-FILE", "", ""},
        {"/EYEDIR-X=-0.5", "/EYEDIR-X=-0.5", "-0.5", ""},
        {"/EYEDIR-X=up", "/EYEDIR-X=up", "up", "/EYEDIR-X takes a number"},
        {"/WINDOW-SIZE=60", "/WINDOW-SIZE=60", "60", ""},
        {"/WINDOW-SIZE=big", "/WINDOW-SIZE=big", "big", "/WINDOW-SIZE takes a whole number"},
        {"/WRITE-SUPERELEMENT", "/WRITE-SUPERELEMENT", "", "/WRITE-SUPERELEMENT takes a whole number"},
        {"/NOWRITE-SUPERELEMENT", "/NOWRITE-SUPERELEMENT", "", ""},
        {"/FORCED-EXIT", "/FORCED-EXIT", "", ""},
        // "/NAME=" with nothing after it ends the parser's text: refused
        // whatever the qualifier takes.
        {"/STRUCTURE-TYPE= /STATUS=NEW", "/STRUCTURE-TYPE=", "", "/STRUCTURE-TYPE needs a value"},
        {"/STRUCTURE-TYPE=''", "/STRUCTURE-TYPE=''", "", ""},
        {"/FORCED-EXIT=", "/FORCED-EXIT=", "", "/FORCED-EXIT takes no value"},
        {"/NOHEAD=", "/NOHEAD=", "", "/NOHEADER takes no value"},
        {"/P-F=x", "/P-F=x", "", "/P-F abbreviates more than one qualifier: /PLOT-FORMAT or /PRINT-FORMFEED"},
        {"-LX", "-LX", "", "-L must stand by itself"},
        {"-l", "-l", "LINE", ""},
        {"/ =x", "/", "", "a qualifier's name must follow the /"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<jurvak::ArgCheck> checks = jurvak::CheckArgs(c.text, {});
        // This must stop the test, because front() on an empty vector is undefined. Just the first
        // check is compared; a case's line may hold a second qualifier.
        ASSERT_FALSE(checks.empty());
        EXPECT_EQ(checks.front().word, c.word);
        EXPECT_EQ(checks.front().value, c.value);
        EXPECT_EQ(checks.front().refusal, c.refusal);
        EXPECT_FALSE(checks.front().unknown);
    }
}

// A word after one ending in "=" is that qualifier's value, whole: a path
// in it is quoted as one in the qualifier's own word is.
TEST_F(QualifiersTest, AWordAfterAnEqualsSignIsQuotedAsTheValue)
{
    const std::vector<std::string> words = {"/NAME=", "dir/m", "/COMMAND-FILE=a b", "plain"};
    const std::string line = jurvak::ArgWordsToCmdLine(words);
    // "dir/m" is quoted because the word before it ends in "="; without quotes its slash would
    // start a qualifier named M. "plain" follows a complete word and stays a positional one, so it
    // adds no check to the two counted below.
    EXPECT_EQ(line, "/NAME= \"dir/m\" /COMMAND-FILE=\"a b\" plain");
    const std::vector<jurvak::ArgCheck> checks = jurvak::CheckArgs(line, {});
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].value, "dir/m");
    EXPECT_EQ(checks[1].value, "a b");
}
