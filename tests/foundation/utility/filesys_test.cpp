/*
 * Runs the file helpers on files in the fixture's directory. Tests create files with spit, call a
 * helper, then compare its result code or what is left on disk. A refused rename must leave the
 * target's content as it was, and a wildcard delete must spare directories.
 */
#include "foundation/utility/jurvak.h"
#include "tests/foundation/utility/files_fixture.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST_F(FilesTest, FileAccessTellsWhetherAFileExistsAndAllowsTheAccess)
{
    spit(path("there"), "x");
    EXPECT_EQ(jurvak::FileAccess(path("there"), ""), 1);
    EXPECT_EQ(jurvak::FileAccess(path("there"), "rW"), 1);
    EXPECT_EQ(jurvak::FileAccess(path("there"), "Q"), 1) << "other letters are ignored";
    EXPECT_EQ(jurvak::FileAccess(path("missing"), "R"), 0);
    EXPECT_EQ(jurvak::FileAccess("", ""), 0);
}

TEST_F(FilesTest, RenfilReplacesTheTargetAndLeavesItAloneWhenTheSourceIsMissing)
{
    spit(path("a"), "new");
    spit(path("b"), "old");
    int status = 9;
    // The blanks after both names must be dropped: the test then finds "new" under plain b.
    jurvak::RENFIL(path("a") + "   ", path("b") + "  ", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(path("b")), "new");
    EXPECT_FALSE(fs::exists(path("a")));

    // The first call moved a away, so the same call now has no source: status 1, and b keeps its
    // content.
    jurvak::RENFIL(path("a"), path("b"), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(slurp(path("b")), "new");

    jurvak::RENFIL(std::string(256, 'x'), path("b"), status);
    EXPECT_EQ(status, -2);
    jurvak::RENFIL(path("b"), path("no/such/dir"), status);
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(fs::exists(path("b")));
}

TEST_F(FilesTest, RenameFileCountsOnlyARenameThatHappened)
{
    EXPECT_EQ(jurvak::RenameFile(path("missing"), path("t")), 0);
    spit(path("s"), "s");
    spit(path("t"), "t");
    EXPECT_EQ(jurvak::RenameFile(path("s"), path("t")), 1);
    EXPECT_EQ(slurp(path("t")), "s");
    spit(path("s"), "s");
    // The target is a regular file, so no path can exist beneath it and the rename fails.
    EXPECT_EQ(jurvak::RenameFile(path("s"), path("t") + "/under-a-file"), 0);
}

TEST_F(FilesTest, DeleteFilesRemovesMatchingFilesButNotDirectories)
{
    spit(path("PELKANEL.MOD"), "");
    spit(path("PELKANEL.LIS"), "");
    spit(path("OTHER.MOD"), "");
    fs::create_directory(path("DIR.MOD"));
    jurvak::DeleteFiles(path("*.MOD"));
    EXPECT_FALSE(fs::exists(path("PELKANEL.MOD")));
    EXPECT_FALSE(fs::exists(path("OTHER.MOD")));
    EXPECT_TRUE(fs::exists(path("PELKANEL.LIS")));
    EXPECT_TRUE(fs::is_directory(path("DIR.MOD")));
    // A pattern without a match must simply return.
    jurvak::DeleteFiles(path("nothing-*"));
}
