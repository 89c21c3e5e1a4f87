/*
 * Checks how file names are put together and how files are opened and closed on numbered units.
 * FILNAM joins prefix, name and extension; the opening routines take these parts with a status
 * word, and some also a form word, and report through iostat. The tests then read or write through
 * the platform's unit layer and look at the files left on disk. When a new file replaces an older
 * one, the order counts: the older text is at the name until the close, and afterwards in a ".bak"
 * file.
 */
#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "tests/foundation/utility/files_fixture.h"

#include <cerrno>
#include <cstddef>
#include <initializer_list>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Joins texts by appending (operator+ on long texts trips a false g++ 12 warning).
std::string joined(std::initializer_list<std::string> parts)
{
    std::string all;
    for (const std::string& part : parts)
        all += part;
    return all;
}

}  // namespace

TEST(FilnamTest, JoinsTrimmedPartsAndSaysWhetherTheNameFits)
{
    struct Case {
        std::string prefix, name, extension;
        std::size_t length;
        std::string full;
        int result;
    };
    // Built by count, since a NUL inside a plain literal would end the text there.
    const std::string nul(1, '\0');
    // Blanks and NULs at the end of each part are dropped before joining. A blank extension has a
    // result of its own, even though the name fits. The long case has 250 + 10 + 4 = 264
    // characters, so with room for 255 only ABCDE is left of the name. The last two cases stand on
    // either side of the limit: seven characters fit into 7 but not into 6.
    const Case cases[] = {
        {"    ", "MODEL   ", "     ", 255, "MODEL", jurvak::kNameWithoutExtension},
        {"dir/  ", "MODEL" + nul + " ", ".MOD ", 255, "dir/MODEL.MOD", jurvak::kNameFits},
        {"", "", ".MOD", 255, ".MOD", jurvak::kNameFits},
        {std::string(250, 'p'), "ABCDEFGHIJ", ".MOD", 255, joined({std::string(250, 'p'), "ABCDE"}), jurvak::kNameCut},
        {"ab", "cd", ".ef", 7, "abcd.ef", jurvak::kNameFits},
        {"ab", "cd", ".ef", 6, "abcd.e", jurvak::kNameCut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        std::string full = "old";
        EXPECT_EQ(jurvak::FILNAM(c.prefix, c.name, c.extension, full, c.length), c.result);
        EXPECT_EQ(full, c.full);
    }
}

TEST_F(FilesTest, TheHomePrefixStandsForTheHomeDirectoryOrTheCurrentOne)
{
    const std::string config = path("config");
    fs::create_directory(config);
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the pointer from getenv may no longer hold it once setenv has
    // changed the variable.
    const std::string saved_value = saved != nullptr ? saved : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::string full;
    // There is no tarno.ini yet, so the prefix vanishes and the name is relative to the current
    // directory. The second call comes without a reset in between and must still find the home
    // written meanwhile.
    jurvak::FILNAM("TARNO:", "QUBRIX", ".MSG", full);
    const std::string without_home = full;
    spit(config + "/tarno.ini", "[Tarno]\nTARNO_HOME=/opt/tarno\n");
    jurvak::FILNAM("TARNO:msg/", "QUBRIX", ".MSG", full);
    const std::string with_home = full;
    if (saved != nullptr)
        ::setenv("XDG_CONFIG_HOME", saved_value.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    // The comparisons wait until the environment is back as it was.
    EXPECT_EQ(without_home, "QUBRIX.MSG");
    EXPECT_EQ(with_home, "/opt/tarno/msg/QUBRIX.MSG");
}

TEST_F(FilesTest, EveryStatusWordAgainstAnExistingAndAMissingFile)
{
    struct Case {
        const char* status;
        bool exists;
        int iostat;
        const char* content;
        bool backup;
    };
    // OLD, READ and APPEND need an existing file and give 29 without one; NEW, PRINT and UNKNOWN
    // create it. Only NEW and PRINT keep the older file as a backup. UNKNOWN starts at the first
    // record, so the line written there replaces "old". Status words are upper case, and text
    // after the blanks that follow the word is ignored; an unknown or empty word gives 45 and
    // leaves the file alone.
    const Case cases[] = {
        {"OLD", true, 0, "old\n", false},           {"OLD", false, 29, nullptr, false},
        {"READ", true, 0, "old\n", false},          {"READ", false, 29, nullptr, false},
        {"APPEND", true, 0, "old\nadded\n", false}, {"APPEND", false, 29, nullptr, false},
        {"NEW", true, 0, "added\n", true},          {"NEW", false, 0, "added\n", false},
        {"PRINT", true, 0, "added\n", true},        {"PRINT", false, 0, "added\n", false},
        {"UNKNOWN", true, 0, "added\n", false},     {"UNKNOWN", false, 0, "added\n", false},
        {"UNKNOWN   ", true, 0, "added\n", false},  {"OLD       trailing", true, 0, "old\n", false},
        {"old", true, 45, "old\n", false},          {"", true, 45, "old\n", false},
        {"DELETE", false, 45, nullptr, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A name of its own for each case keeps files and backups of earlier cases out of the
        // checks.
        const std::string name = "F" + std::to_string(++n);
        SCOPED_TRACE(testing::Message() << c.status << (c.exists ? " existing" : " missing"));
        if (c.exists)
            spit(path(name + ".DAT"), "old\n");
        int iostat = 0;
        jurvak::OPNSEQ(10, prefix_, name, ".DAT", c.status, "FORMATTED", iostat);
        EXPECT_EQ(iostat, c.iostat);
        EXPECT_EQ(platform::unit_is_open(10), c.iostat == 0);
        const std::string word = c.status;
        // Files opened as OLD are left unwritten so that their content can be compared; looking at
        // three letters also covers the word with trailing text.
        if (iostat == 0 && word != "READ" && word.substr(0, 3) != "OLD") {
            EXPECT_EQ(platform::write_line(10, "added"), 0);
        }
        // This runs after refused openings too: closing a unit that is not open has to turn the
        // earlier error into 0.
        jurvak::CLSSEQ(10, iostat);
        EXPECT_EQ(iostat, 0);
        if (c.content == nullptr) {
            EXPECT_FALSE(fs::exists(path(name + ".DAT")));
        } else {
            EXPECT_EQ(slurp(path(name + ".DAT")), c.content);
        }
        EXPECT_EQ(fs::exists(path(name + ".DAT.bak")), c.backup);
        if (c.backup) {
            EXPECT_EQ(slurp(path(name + ".DAT.bak")), "old\n");
        }
    }
}

TEST_F(FilesTest, OldAndUnknownStartAtTheFirstRecordAndReadRefusesWrites)
{
    spit(path("A.DAT"), "first\nsecond\n");
    int iostat = -5;
    jurvak::OPNRED(10, prefix_, "A", ".DAT", "FORMATTED", iostat);
    ASSERT_EQ(iostat, 0);
    std::string line;
    EXPECT_EQ(platform::read_line(10, line), 0);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(platform::write_line(10, "no"), platform::kIoWriteReadOnly);
    jurvak::CLSRED(10, iostat);

    // The unit has been closed after one line was read, and the new opening begins at the first
    // line again.
    jurvak::OPNSEQ(10, prefix_, "A", ".DAT", "UNKNOWN", "FORMATTED", iostat);
    ASSERT_EQ(iostat, 0);
    EXPECT_EQ(platform::read_line(10, line), 0);
    EXPECT_EQ(line, "first");
}

TEST_F(FilesTest, OpnprtAndOpninpApplyTheirOwnStatusRules)
{
    spit(path("P.LIS"), "old print\n");
    int iostat = -5;
    jurvak::OPNPRT(10, prefix_, "P", ".LIS", "NEW", iostat);
    EXPECT_EQ(iostat, 0);
    ASSERT_EQ(platform::write_line(10, "new print"), 0);
    // A print file takes its name whole, at its close.
    EXPECT_EQ(slurp(path("P.LIS")), "old print\n");
    // The close puts the new text at the name and moves the old print to the backup.
    jurvak::CLSPRT(10, iostat);
    EXPECT_EQ(iostat, 0);
    EXPECT_EQ(slurp(path("P.LIS")), "new print\n");
    EXPECT_EQ(slurp(path("P.LIS.bak")), "old print\n");

    spit(path("T12.FEM"), "interface\n");
    jurvak::OPNINP(11, prefix_, "T12", ".FEM", "   ", "FORMATTED", iostat);
    EXPECT_EQ(iostat, 0) << "a blank status word opens an existing file";
    jurvak::CLSINP(11, iostat);
    // An input file is held for reading only: were this run to hold it for
    // writing, a pipe there would never show its end.
    jurvak::OPNINP(11, prefix_, "T12", ".FEM", "OLD", "FORMATTED", iostat);
    EXPECT_EQ(iostat, 0);
    EXPECT_NE(platform::write_line(11, "written"), 0);
    jurvak::CLSINP(11, iostat);
    EXPECT_EQ(slurp(path("T12.FEM")), "interface\n");
    // A blank status does not create a file: a missing one is reported as not found.
    jurvak::OPNINP(11, prefix_, "T13", ".FEM", "", "FORMATTED", iostat);
    EXPECT_EQ(iostat, platform::kIoNotFound);
}

TEST_F(FilesTest, TheFormWordNamesTheFormAndARecordLength)
{
    spit(path("L.DAT"), joined({std::string(132, 'x'), "\n", std::string(133, 'y'), "\n"}));
    int iostat = -5;
    // The number after "=" is the longest line allowed: 132 characters are read, 133 are an error.
    jurvak::OPNSEQ(10, prefix_, "L", ".DAT", "OLD", "FORMATTED=132", iostat);
    ASSERT_EQ(iostat, 0);
    std::string line;
    EXPECT_EQ(platform::read_line(10, line), 0);
    EXPECT_EQ(platform::read_line(10, line), platform::kIoRecordTooLong);

    // Unit 10 is still connected from the opening above; opening it again starts over at the first
    // line, now without a limit.
    jurvak::OPNSEQ(10, prefix_, "L", ".DAT", "OLD", "FORMATTED", iostat);
    ASSERT_EQ(iostat, 0);
    EXPECT_EQ(platform::read_line(10, line), 0);
    EXPECT_EQ(platform::read_line(10, line), 0) << "no record length without \"=\"";

    for (const char* form : {"UNFORMATTED", "IEEE-UNFORMATTED"}) {
        SCOPED_TRACE(form);
        jurvak::OPNSEQ(11, prefix_, "U", ".BIN", "NEW", form, iostat);
        ASSERT_EQ(iostat, 0);
        const std::vector<std::byte> record(3, std::byte{7});
        EXPECT_EQ(platform::write_record(11, record), 0);
        EXPECT_EQ(platform::write_line(11, "text"), platform::kIoInconsistent);
        jurvak::CLSSEQ(11, iostat);
        // The record has 3 bytes of data and takes 11 in the file, so 8 are added to it. The size
        // also shows that the refused text line left nothing behind.
        EXPECT_EQ(fs::file_size(path("U.BIN")), 11u);
    }

    struct Bad {
        const char* form;
        int iostat;
    };
    // An unknown or empty form word gives 45, a length that is not a number 64; in both cases the
    // unit stays closed.
    for (const Bad& bad : {Bad{"BINARY", 45}, Bad{"FORMATTED=1x3", 64}, Bad{"", 45}}) {
        SCOPED_TRACE(bad.form);
        iostat = 0;
        jurvak::OPNSEQ(12, prefix_, "L", ".DAT", "OLD", bad.form, iostat);
        EXPECT_EQ(iostat, bad.iostat);
        EXPECT_FALSE(platform::unit_is_open(12));
    }
}

TEST_F(FilesTest, ANameThatDoesNotFitIsRefusedAndTheCutNameLeftAlone)
{
    // The cut name would be the prefix and the first letters of the name.
    const std::string long_name(300 - prefix_.size(), 'N');
    // Prefix and name make 300 characters together, so the cut falls inside the name and the
    // extension is lost. Opening the cut name as NEW would replace a file that has nothing to do
    // with the one asked for.
    const std::string cut = (prefix_ + long_name).substr(0, jurvak::kFullNameLength);
    spit(cut, "unrelated\n");
    int iostat = 0;
    jurvak::OPNSEQ(10, prefix_, long_name, ".DAT", "NEW", "FORMATTED", iostat);
    EXPECT_EQ(iostat, platform::kIoNameError);
    jurvak::OPNDIR(11, prefix_, long_name, ".MOD", "NEW", 16384, iostat);
    EXPECT_EQ(iostat, platform::kIoNameError);
    EXPECT_EQ(slurp(cut), "unrelated\n");
    EXPECT_FALSE(fs::exists(cut + ".bak"));
}

TEST_F(FilesTest, ScratchFilesNeedNoName)
{
    int iostat = -5;
    jurvak::OPNSEQ(10, "", "", "", "SCRATCH", "FORMATTED", iostat);
    ASSERT_EQ(iostat, 0);
    EXPECT_EQ(platform::write_line(10, "temporary"), 0);
    // Ten words of four bytes make the 40 bytes written below. Record 2 can be written although
    // record 1 never was.
    jurvak::OPNDAC(11, "", "", "", "SCRATCH", 10, "UNFORMATTED", iostat);
    ASSERT_EQ(iostat, 0);
    EXPECT_EQ(platform::write_direct(11, 2, std::vector<std::byte>(40)), 0);
}

TEST_F(FilesTest, DirectAccessCountsUnformattedRecordsInWords)
{
    spit(path("M.MOD"), "old model");
    int iostat = -5;
    // The length counts words of four bytes: 16384 words are the 65536 bytes written below, and
    // the finished file has exactly that size.
    jurvak::OPNDIR(20, prefix_, "M", ".MOD", "NEW", 16384, iostat);
    ASSERT_EQ(iostat, 0);
    EXPECT_EQ(platform::write_direct(20, 1, std::vector<std::byte>(65536)), 0);
    EXPECT_EQ(slurp(path("M.MOD")), "old model") << "a new model file takes its name whole";
    jurvak::CLSDIR(20, iostat);
    EXPECT_EQ(iostat, 0);
    EXPECT_EQ(slurp(path("M.MOD.bak")), "old model");
    EXPECT_EQ(fs::file_size(path("M.MOD")), 65536u);

    jurvak::OPNDIR(20, prefix_, "M", ".MOD", "OLD", 16384, iostat);
    ASSERT_EQ(iostat, 0);
    std::vector<std::byte> record(65536);
    EXPECT_EQ(platform::read_direct(20, 1, record), 0);
    // The file holds one record, so reading the second must fail rather than give zeros.
    EXPECT_EQ(platform::read_direct(20, 2, record), platform::kIoNoSuchRecord);

    struct Case {
        const char* form;
        int record_length;
        std::size_t bytes;
    };
    // Only UNFORMATTED counts in words, so 100 stands for 400 bytes there and for 100 bytes with
    // the other two forms.
    for (const Case& c :
         {Case{"FORMATTED", 100, 100}, Case{"IEEE-UNFORMATTED", 100, 100}, Case{"UNFORMATTED", 100, 400}}) {
        SCOPED_TRACE(c.form);
        jurvak::OPNDAC(21, prefix_, "D", ".DAT", "UNKNOWN", c.record_length, c.form, iostat);
        ASSERT_EQ(iostat, 0);
        EXPECT_EQ(platform::write_direct(21, 1, std::vector<std::byte>(c.bytes)), 0);
        jurvak::CLSDAC(21, iostat);
        EXPECT_EQ(iostat, 0);
    }

    // Direct access refuses READ and APPEND, which sequential files accept, and a status word in
    // small letters as well.
    for (const char* status : {"READ", "APPEND", "new"}) {
        SCOPED_TRACE(status);
        jurvak::OPNDIR(22, prefix_, "M", ".MOD", status, 16384, iostat);
        EXPECT_EQ(iostat, platform::kIoKeywordError);
    }
    jurvak::OPNDIR(22, prefix_, "MISSING", ".MOD", "OLD", 16384, iostat);
    EXPECT_EQ(iostat, platform::kIoNotFound);

    // An unlikely value, so that any change to the status would be noticed.
    iostat = 77;
    jurvak::CLSDIR(-1, iostat);
    EXPECT_EQ(iostat, 77) << "a negative unit closes nothing";
}

TEST_F(FilesTest, IounitKeepsTheRunUnits)
{
    int input = 0;
    int log = 0;
    // Operation 2 fetches the current units, 5 and 6 at the start, and operation 1 sets them.
    jurvak::IOUNIT(2, input, log);
    EXPECT_EQ(input, 5);
    EXPECT_EQ(log, 6);
    int new_input = 15;
    int new_log = 16;
    jurvak::IOUNIT(1, new_input, new_log);
    jurvak::IOUNIT(3, input, log);
    EXPECT_EQ(input, 5);
    // The units set above are still 15 and 16, so operation 3 did not undo them.
    jurvak::IOUNIT(2, input, log);
    EXPECT_EQ(input, 15);
    EXPECT_EQ(log, 16);
}
