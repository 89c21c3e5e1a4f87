/*
 * Sends picture code to the command-record driver and checks, word by word, what ends up in its
 * file. A test usually names the output through the text option, opens the driver, sends
 * instructions and closes it, and then reads the file back, since a part-filled record is written
 * at the close. A record holds 280 words, the first of them the marker. Tests that open the driver
 * twice reset it in between, and the failure tests arm a system call to fail and then ask for the
 * status.
 */
#include "graphics/drivers/commandrecord/drv008.h"

#include "graphics/kernel/kiro.h"
#include "platform/units.h"
#include "tests/graphics/kernel/support/capture.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kMarker = 0x52494B4Fu;  // "OKIR"

class CommandRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("kirocr_" + std::to_string(::getpid()) + "_" +
                                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // Text options hold at most 40 characters: the tests work in their folder.
        home = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        path = "commands.bin";
    }
    void TearDown() override
    {
        // The process has to leave the folder before it is removed, or later tests would start in
        // a directory that is gone.
        std::filesystem::current_path(home);
        std::filesystem::remove_all(folder);
    }

    // Sets the name as the one text option, with no integer or real options. It has to run before
    // the open, which otherwise asks on standard input.
    void name_option(const std::string& name)
    {
        const std::vector<std::string> texts = {name};
        kiro::DEVOPT({}, 0, {}, 0, texts, 1);
    }

    // The records of the file as 32-bit words, read back through the unit layer.
    std::vector<std::vector<std::uint32_t>> records()
    {
        platform::OpenRequest request;
        request.path = path;
        request.disposition = platform::Disposition::Old;
        request.form = platform::Form::Unformatted;
        EXPECT_EQ(platform::open_unit(20, request), 0);
        std::vector<std::vector<std::uint32_t>> result;
        std::vector<std::byte> bytes;
        while (platform::read_record(20, bytes) == 0) {
            EXPECT_EQ(bytes.size(), 1120u);
            std::vector<std::uint32_t> words(bytes.size() / 4);
            // Puts the words together lowest byte first whatever the machine's own order, so the
            // bytes 4F 4B 49 52 give kMarker. The words start at zero because the bytes are or-ed
            // in.
            for (std::size_t i = 0; i < words.size(); ++i)
                for (std::size_t b = 0; b < 4; ++b)
                    words[i] |= static_cast<std::uint32_t>(bytes[i * 4 + b]) << (8 * b);
            result.push_back(words);
        }
        platform::close_unit(20);
        return result;
    }

    std::filesystem::path folder;
    std::filesystem::path home;
    std::string path;

private:
    support::ResetGuard<support::reset_driver_commandrecord> resets_;
};

// Sends n one-word instructions (segment begins 1..n, distinct values).
void segments(kirotest::PictureCode& pc, int n)
{
    for (int k = 1; k <= n; ++k)
        pc.value(10, static_cast<std::uint32_t>(k));
}

TEST_F(CommandRecordTest, StoresThePictureCodeAfterTheMarkerAndZeroesTheRest)
{
    name_option(path);
    kirotest::PictureCode pc(kirocr::DRV008);
    ASSERT_EQ(pc.open(8), 0);
    pc.value(10, 7);
    // Without its z the point takes three words, r[2] to r[4], so the next instruction is expected
    // at r[5].
    pc.reals(5, 1, {0.25f, 0.5f, 0.75f});
    pc.sub(8, 1, 3);
    pc.close();

    const auto file = records();
    ASSERT_EQ(file.size(), 1u);
    const auto& r = file[0];
    EXPECT_EQ(r[0], kMarker);
    EXPECT_EQ(r[1], kiro::instruction(10, 7u));
    // The point carries bit 10 and loses its z.
    EXPECT_EQ(r[2], kiro::instruction(5, 1, 0) | 1024u);
    float x = 0, y = 0;
    std::memcpy(&x, &r[3], 4);
    std::memcpy(&y, &r[4], 4);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 0.5f);
    EXPECT_EQ(r[5], kiro::instruction(8, 1, 3u));
    for (std::size_t i = 6; i < r.size(); ++i)
        ASSERT_EQ(r[i], 0u) << "word " << i + 1;
}

TEST_F(CommandRecordTest, PointConversionIsOffWithOptionThreeAndForMarkedPoints)
{
    name_option(path);
    kirotest::PictureCode pc(kirocr::DRV008);
    // The third value is the 1 that turns the conversion off. The z then stays, as r[4], after the
    // instruction in r[1] and x and y in r[2] and r[3].
    const std::array<std::int32_t, 3> options = {0, 0, 1};
    ASSERT_EQ(pc.open(8, 0, options), 0);
    pc.reals(5, 3, {1.0f, 2.0f, 3.0f});
    pc.close();
    const auto r = records().at(0);
    EXPECT_EQ(r[1], kiro::instruction(5, 3, 0));
    float z = 0;
    std::memcpy(&z, &r[4], 4);
    EXPECT_EQ(z, 3.0f);

    // The name set at the top still holds after the reset, so the second run writes the same file
    // and records() reads the new words.
    kirocr::reset_for_tests();
    kirotest::PictureCode again(kirocr::DRV008);
    ASSERT_EQ(again.open(8), 0);
    again.words(kiro::instruction(5, 3, 0) | 1024u, {0, 0});  // already in the stored form
    again.close();
    const auto s = records().at(0);
    EXPECT_EQ(s[1], kiro::instruction(5, 3, 0) | 1024u);
    EXPECT_EQ(s[3], 0u);
    EXPECT_EQ(s[4], 0u);
}

TEST_F(CommandRecordTest, WordsRunAcrossRecordsAndNoRecordHoldsOnlyTheMarker)
{
    struct Case {
        int words;
        std::size_t records;
    };
    // A record has room for 279 words after its marker. 279 and 558 words fill one and two records
    // exactly and must not start another, while 280 and 559 spill one word into a new record.
    for (const Case c : {Case{278, 1}, Case{279, 1}, Case{280, 2}, Case{558, 2}, Case{559, 3}}) {
        SCOPED_TRACE(c.words);
        kirocr::reset_for_tests();
        name_option(path);
        kirotest::PictureCode pc(kirocr::DRV008);
        ASSERT_EQ(pc.open(8), 0);
        segments(pc, c.words);
        pc.close();
        const auto file = records();
        ASSERT_EQ(file.size(), c.records);
        std::uint32_t next = 1;
        for (const auto& r : file) {
            EXPECT_EQ(r[0], kMarker);
            for (std::size_t i = 1; i < r.size(); ++i, ++next)
                ASSERT_EQ(r[i], next <= static_cast<std::uint32_t>(c.words) ? kiro::instruction(10, next) : 0u)
                    << "word " << i + 1;
        }
    }
}

TEST_F(CommandRecordTest, AsksForTheNameWhenTheOptionIsEmpty)
{
    // The answer is in the pipe before the open, so the driver's read does not block. Standard
    // input is put back before the expectations run.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const std::string answer = path + "\n";
    ASSERT_EQ(::write(pipe_fds[1], answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    ::close(pipe_fds[1]);
    const int saved_stdin = ::dup(0);
    ::dup2(pipe_fds[0], 0);
    ::close(pipe_fds[0]);

    testing::internal::CaptureStdout();
    kirotest::PictureCode pc(kirocr::DRV008);
    const int status = pc.open(8);
    const std::string shown = testing::internal::GetCapturedStdout();
    ::dup2(saved_stdin, 0);
    ::close(saved_stdin);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(shown, "Name of file where KIRO-F commands are to be stored:\n");
    segments(pc, 1);
    pc.close();
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(CommandRecordTest, AnExistingFileIsWrittenFromTheStart)
{
    // 600 words need three records (279 + 279 + 42) and 3 words need one. If the second open kept
    // the old length, records() would also return what was left over.
    for (int words : {600, 3}) {
        kirocr::reset_for_tests();
        name_option(path);
        kirotest::PictureCode pc(kirocr::DRV008);
        ASSERT_EQ(pc.open(8), 0);
        segments(pc, words);
        pc.close();
    }
    EXPECT_EQ(records().size(), 1u);
    // The 1120 bytes of the record and 8 bytes of framing.
    EXPECT_EQ(std::filesystem::file_size(path), 1128u);
}

TEST_F(CommandRecordTest, AFileThatCannotBeOpenedAnswers133Once)
{
    name_option("missing/commands.bin");
    kirotest::PictureCode pc(kirocr::DRV008);
    testing::internal::CaptureStdout();
    EXPECT_EQ(pc.open(8), 133);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error when opening file\n");
    // The open has already answered 133, so asking for the status now gives 0.
    pc.control(1, 'C', {0});
    EXPECT_EQ(kiro::DRVBLK().param(1), 0);
    EXPECT_EQ(pc.value(10, 1), 0);  // nothing is stored, nothing fails
    pc.close();
}

TEST_F(CommandRecordTest, AFailedWriteFailsTheBlockAndIsReportedOnce)
{
    name_option(path);
    kirotest::PictureCode pc(kirocr::DRV008);
    ASSERT_EQ(pc.open(8), 0);
    // Three words of the record stay free. The next block needs four, an instruction and three
    // operands, so it has to cross the record's end.
    segments(pc, 276);  // words 2..277 filled
    platform::fail_system_call(platform::SystemCall::Write, ENOSPC);
    // Three operands reach word 280: the record write fails.
    EXPECT_EQ(pc.ints(11, 1, {1, 2, 3}), -1);
    pc.control(1, 'C', {0});
    EXPECT_EQ(kiro::DRVBLK().param(1), 133);
    pc.control(1, 'C', {0});
    EXPECT_EQ(kiro::DRVBLK().param(1), 0);
    EXPECT_EQ(pc.value(10, 999), 0);  // the next block goes on in the record
    pc.close();
}

TEST_F(CommandRecordTest, AFailureAtCloseIsReported)
{
    name_option(path);
    kirotest::PictureCode pc(kirocr::DRV008);
    ASSERT_EQ(pc.open(8), 0);
    segments(pc, 3);
    // Three words do not fill a record, so the write, and with it the failure, comes at the close.
    platform::fail_system_call(platform::SystemCall::Write, EIO);
    pc.close();
    EXPECT_EQ(kiro::DRVBLK().status, -1);
    pc.control(1, 'C', {0});
    EXPECT_EQ(kiro::DRVBLK().param(1), 133);
}

TEST_F(CommandRecordTest, DescribesItselfWithTheFixedReals)
{
    name_option(path);
    kirotest::PictureCode pc(kirocr::DRV008);
    ASSERT_EQ(pc.open(8), 0);
    // The third parameter asks for six reals, which go from kFirstReal to kFirstReal + 5.
    pc.control(1, 'A', {0, 0, 6});
    const kiro::DriverBlock& block = kiro::DRVBLK();
    EXPECT_FLOAT_EQ(block.real_word(kiro::kFirstReal), 1.0f);
    EXPECT_FLOAT_EQ(block.real_word(kiro::kFirstReal + 4), 0.0019565641f);
    EXPECT_FLOAT_EQ(block.real_word(kiro::kFirstReal + 5), 0.001f);
    pc.close();
}

}  // namespace
