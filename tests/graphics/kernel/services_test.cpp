// The services the drivers use: descriptors, plot files, waiting, dates,
// memory blocks by handle.

#include "tests/graphics/kernel/fixture.h"

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace {

using kirotest::KernelTest;
using testing::ElementsAre;

using ServicesTest = KernelTest;

// Reads in binary mode, so the text compares byte for byte. A file that cannot be opened gives an
// empty string, not a failure.
std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ServicesTest, PlotFileIsCreatedOrTruncatedAndWrittenInPieces)
{
    const std::string path = (folder / "plot.ps").string();
    {
        // The inner scope closes this stream, and so writes the old text to disk, before OpenWrite
        // truncates the file.
        std::ofstream old(path);
        old << "an older and longer plot file than the new one";
    }
    const int fd = kiro::OpenWrite(path);
    ASSERT_GE(fd, 0);
    const std::string text(200, 'x');
    EXPECT_EQ(kiro::WriteChars(fd, text), 200);
    EXPECT_EQ(kiro::WriteChars(fd, ""), 0);
    // Written bytes may still be held in memory, so the file is closed before it is read back.
    kiro::CloseFd(fd);
    EXPECT_EQ(read_file(path), text);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The owner must be able to read and write, and nobody may execute. The other permission bits
    // are left unchecked.
    EXPECT_EQ(info.st_mode & 0600, 0600u);
    EXPECT_EQ(info.st_mode & 0111, 0u);
}

TEST_F(ServicesTest, PlotFileNamesThatDoNotFitAreRefusedNotCut)
{
    const std::string fits = (folder / std::string(100, 'a')).string();
    EXPECT_GE(kiro::OpenWrite(fits), 0);  // longer than the old 79 characters
    const std::string too_long = (folder / std::string(300, 'b')).string();
    EXPECT_EQ(kiro::OpenWrite(too_long), -1);
    EXPECT_EQ(kiro::OpenWrite(""), -1);
    // The explicit length of 3 keeps the zero byte in the string. Passed on as a C path, the name
    // would end there and open a file called "x".
    EXPECT_EQ(kiro::OpenWrite(std::string("x\0y", 3)), -1);
    EXPECT_EQ(kiro::OpenWrite((folder / "missing" / "plot.ps").string()), -1);
    // Looks for a file left under a shortened form of the refused name, which would start with
    // "b".
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().substr(0, 1), "b");
}

TEST_F(ServicesTest, APlotFileNeverFollowsALinkAndKeepsTheReasonOfAFailure)
{
    const std::filesystem::path link = folder / "plot.ps";
    // The link points to a file that does not exist, so an open that followed it would create
    // "victim". ELOOP is what open reports when it is told not to follow a link.
    std::filesystem::create_symlink(folder / "victim", link);
    EXPECT_EQ(kiro::OpenWrite(link.string()), -1);
    EXPECT_EQ(kiro::OpenFailure(), ELOOP);
    EXPECT_FALSE(std::filesystem::exists(folder / "victim"));
    EXPECT_EQ(kiro::OpenWrite((folder / "missing" / "plot.ps").string()), -1);
    EXPECT_EQ(kiro::OpenFailure(), ENOENT);

    // A plot file's bytes are held: a failure shows when they are written.
    const int fd = kiro::OpenWrite((folder / "written.ps").string());
    ASSERT_GE(fd, 0);
    // Lets one write through and fails the one after it. The first flush succeeds, the second
    // returns ENOSPC and the third succeeds again.
    kiro::fail_write_for_tests(ENOSPC, 1);
    EXPECT_EQ(kiro::WriteChars(fd, "first"), 5);
    EXPECT_EQ(kiro::FlushFd(fd), 0);
    EXPECT_EQ(kiro::WriteFailure(fd), 0);
    EXPECT_EQ(kiro::WriteChars(fd, "second"), 6);
    EXPECT_EQ(kiro::FlushFd(fd), ENOSPC);
    EXPECT_EQ(kiro::WriteChars(fd, "third"), 5);
    EXPECT_EQ(kiro::FlushFd(fd), 0);
    EXPECT_EQ(kiro::WriteFailure(fd), ENOSPC);  // the first reason stays
    // Nothing is held any more, so the close itself succeeds in spite of the earlier failure, and
    // it forgets the stored reason.
    EXPECT_EQ(kiro::CloseFd(fd), 0);
    EXPECT_EQ(kiro::WriteFailure(fd), 0);
    // The bytes of a failed flush are dropped, not kept for another try, so "second" is missing.
    EXPECT_EQ(read_file((folder / "written.ps").string()), "firstthird");

    // Held bytes that fill the hold are written by the WriteChars that
    // fills it, which reports their failure; so does the close.
    const int full = kiro::OpenWrite((folder / "full.ps").string());
    ASSERT_GE(full, 0);
    const std::string page(40000, 'p');
    kiro::fail_write_for_tests(ENOSPC);
    EXPECT_EQ(kiro::WriteChars(full, page), 40000);
    // The first 40000 bytes fit in the hold and the second 40000 do not, so this call has to write
    // and meets the failure.
    EXPECT_EQ(kiro::WriteChars(full, page), -1);
    EXPECT_EQ(kiro::WriteFailure(full), ENOSPC);
    EXPECT_EQ(kiro::WriteChars(full, "end"), 3);
    kiro::fail_write_for_tests(EIO);
    // The close writes the held "end" and returns the error of that write, EIO, not the ENOSPC
    // remembered from before.
    EXPECT_EQ(kiro::CloseFd(full), EIO);
}

TEST_F(ServicesTest, WriteFailureIsReportedNotCountedAsWritten)
{
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    ::close(pipe_ends[0]);
    ::signal(SIGPIPE, SIG_IGN);
    // With the read end closed, a write raises SIGPIPE, which would end the test program if it
    // were not ignored. This descriptor did not come from OpenWrite, and its failure shows at once
    // instead of at a flush.
    EXPECT_EQ(kiro::WriteChars(pipe_ends[1], "lost"), -1);
    ::close(pipe_ends[1]);
}

TEST_F(ServicesTest, LineReaderKeepsWhatFollowsTheLineEnd)
{
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const std::string input = "HELLO WORLD\nsecond\n" + std::string(100, 'z') + "\nlast";
    // The 124 bytes fit in the pipe, so writing them all before anything is read does not block.
    ASSERT_EQ(::write(pipe_ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(pipe_ends[1]);
    std::string line;
    EXPECT_EQ(kiro::ReadLineChars(pipe_ends[0], line, 5), 5);
    EXPECT_EQ(line, "HELLO");
    // The first read took 5 characters of its line. The rest, " WORLD", was thrown away up to the
    // line end, while the bytes behind it were kept for this read.
    EXPECT_EQ(kiro::ReadLineChars(pipe_ends[0], line, 80), 6);
    EXPECT_EQ(line, "second");
    EXPECT_EQ(kiro::ReadLineChars(pipe_ends[0], line, 120), 100);  // a line across two pieces
    EXPECT_EQ(line, std::string(100, 'z'));
    EXPECT_EQ(kiro::ReadLineChars(pipe_ends[0], line, 80), 4);  // the end of input ends the line
    EXPECT_EQ(line, "last");
    EXPECT_EQ(kiro::ReadLineChars(pipe_ends[0], line, 80), 0);
    kiro::CloseFd(pipe_ends[0]);
}

TEST_F(ServicesTest, SleepIsClampedToTenSecondsAndZeroMeansOne)
{
    std::vector<int> waits;
    // Takes the place of the real wait, so the test sees the clamped times without sleeping.
    kiro::set_sleep_for_tests([&](int ms) { waits.push_back(ms); });
    for (int ms : {0, 1, 250, 10000, 10001, 20000, -5})
        kiro::SleepMillis(ms);
    // Zero becomes one second, and a negative time gets the maximum of 10000 just like one that is
    // too long.
    EXPECT_THAT(waits, ElementsAre(1000, 1, 250, 10000, 10000, 10000, 10000));
}

TEST_F(ServicesTest, DateTextsHaveFixedLayouts)
{
    std::tm local{};
    // tm counts years from 1900 and months from 0, so month 11 is December. The weekday is set by
    // hand, 4 for Thursday.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 3;
    local.tm_wday = 4;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 7;
    kiro::set_local_time_for_tests(local);
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {3, "Thu Dec  3 2026"},
        {4, "09:05:07"},
        {5, "Thu Dec  3 09:05:07 2026"},
        {6, ""},
    };
    for (const Case& c : cases) {
        // Start values that no case expects show that the call sets both, even for code 6, which
        // gives an empty text and length 0. In the layouts the day is padded with a space and the
        // time with zeros.
        std::string text = "stale";
        int length = -1;
        kiro::GetDateText(c.code, text, length);
        EXPECT_EQ(text, c.text) << c.code;
        EXPECT_EQ(length, static_cast<int>(std::string_view(c.text).size()));
    }
}

TEST_F(ServicesTest, MemoryBlocksAreReachedByHandleWithinTheirBounds)
{
    int handle = 0;
    // Ten bytes round up to three words of four bytes. Word positions count from 1, and the last
    // argument of MoveWords is 1 to store into the block and 0 to read from it.
    kiro::AllocBytes(10, handle);  // three words
    ASSERT_GT(handle, 0);
    std::vector<std::uint32_t> in = {7, 8, 9};
    EXPECT_TRUE(kiro::MoveWords(handle, 1, in, 1));
    std::vector<std::uint32_t> out(2, 0);
    EXPECT_TRUE(kiro::MoveWords(handle, 2, out, 0));
    EXPECT_THAT(out, ElementsAre(8u, 9u));

    EXPECT_FALSE(kiro::MoveWords(handle, 3, out, 0));  // would read word 4
    EXPECT_FALSE(kiro::MoveWords(handle, 0, out, 1));
    EXPECT_FALSE(kiro::MoveWords(handle + 1, 1, out, 0));
    // The refused moves must leave the caller's words as they were, with no partial copy.
    EXPECT_THAT(out, ElementsAre(8u, 9u));

    kiro::FreeBlock(handle);
    EXPECT_FALSE(kiro::MoveWords(handle, 1, out, 0));
    // Starts at -1, so the 0 below can only come from the call.
    int none = -1;
    kiro::AllocBytes(0, none);
    EXPECT_EQ(none, 0);
}

TEST(BitsTest, SetAndClearUseTheLowByteOfTheBitNumber)
{
    EXPECT_EQ(kiro::BITSET(0, 31), 0x80000000u);
    // The low byte of 259 is 3, so bit 3 is added to 1 and gives 9.
    EXPECT_EQ(kiro::BITSET(1, 256 + 3), 9u);
    EXPECT_EQ(kiro::BITCLR(0xFFu, 0), 0xFEu);
    // Bit 40 lies outside a 32-bit word, so the value comes back unchanged instead of wrapping
    // round to bit 8.
    EXPECT_EQ(kiro::BITSET(5, 40), 5u);
}

}  // namespace
