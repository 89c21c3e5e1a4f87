/*
 * Checks what passes through a connected unit: text lines, length-framed records and fixed-size
 * direct records, together with positioning, failures and echo. A test opens a unit, moves data
 * and compares the returned status and often the bytes on disk. Sequential output may sit in a
 * buffer, so a file is flushed or closed before it is read back, and a staged write failure can
 * surface at the flush, sync or close rather than at the write. A text write to a unit of another
 * kind is answered with kIoInconsistent.
 */
#include "platform/units.h"
#include "tests/platform/units_fixture.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::Disposition;
using platform::Form;

namespace {

// Collects lines until a read gives anything but 0 and hands that last status back through the
// reference, so the caller can tell an ordinary end of file from a failure.
std::vector<std::string> read_all_lines(int unit, int& status)
{
    std::vector<std::string> lines;
    std::string line;
    while ((status = platform::read_line(unit, line)) == 0)
        lines.push_back(line);
    return lines;
}

std::vector<std::byte> bytes_of(const std::string& text)
{
    std::vector<std::byte> bytes(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<std::byte>(text[i]);
    return bytes;
}

}  // namespace

TEST_F(UnitsTest, FormattedInputAcceptsCrlfAndALastLineWithoutLf)
{
    const std::string file = path("in.txt");
    // Four line forms: CRLF, LF, an empty line and a last line with no end. CR and LF are both
    // stripped, and the unfinished last line still counts as a line.
    spit(file, "first\r\nsecond\n\nlast");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::Old)), 0);
    int status = 0;
    EXPECT_EQ(read_all_lines(10, status), (std::vector<std::string>{"first", "second", "", "last"}));
    EXPECT_EQ(status, platform::kIoEndOfFile);
    std::string line;
    EXPECT_EQ(platform::read_line(10, line), platform::kIoEndOfFile);
}

TEST_F(UnitsTest, LongLinesAcrossReadAheadAreReturnedWhole)
{
    const std::string file = path("long.txt");
    // 200000 characters are meant to outgrow a single read-ahead, so the line has to be put
    // together from several.
    const std::string big(200000, 'x');
    spit(file, "a\n" + big + "\nb\n");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::Old)), 0);
    int status = 0;
    EXPECT_EQ(read_all_lines(10, status), (std::vector<std::string>{"a", big, "b"}));
}

TEST_F(UnitsTest, ALineLongerThanTheRecordLengthIsRefusedAndReadingGoesOn)
{
    const std::string file = path("cards.txt");
    spit(file, "12345\n123456\n1234\n");
    platform::OpenRequest r = request(file, Disposition::Old);
    // For a text unit the record length is an upper limit: 5 characters pass, 6 don't, whether
    // read or written.
    r.record_length = 5;
    ASSERT_EQ(platform::open_unit(10, r), 0);
    std::string line;
    EXPECT_EQ(platform::read_line(10, line), 0);
    EXPECT_EQ(platform::read_line(10, line), platform::kIoRecordTooLong);
    // The refused line was consumed whole, so this read starts at 1234 and not in the middle of
    // 123456.
    EXPECT_EQ(platform::read_line(10, line), 0);
    EXPECT_EQ(line, "1234");
    EXPECT_EQ(platform::write_line(10, "123456"), platform::kIoRecordOverflow);
}

TEST_F(UnitsTest, ALineLongerThanTheLongestAskedForIsRefusedAndPassedOver)
{
    const std::string file = path("lines.txt");
    spit(file, "12345\r\n123456\n" + std::string(300000, 'y') + "\n1234");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::Old)), 0);
    std::string line;
    EXPECT_EQ(platform::read_line(10, line, 5), 0);
    EXPECT_EQ(line, "12345") << "a CR does not count";
    EXPECT_EQ(platform::read_line(10, line, 5), platform::kIoRecordTooLong);
    EXPECT_EQ(platform::read_line(10, line, 5), platform::kIoRecordTooLong);
    EXPECT_EQ(line.size(), 6U) << "no more than the longest line and one character are kept";
    EXPECT_EQ(platform::read_line(10, line, 5), 0);
    EXPECT_EQ(line, "1234");
    EXPECT_EQ(platform::read_line(10, line, 5), platform::kIoEndOfFile);
}

TEST_F(UnitsTest, InputWithoutLineEndsIsReadInBoundedPieces)
{
    // /dev/zero never ends and never yields a line feed, so a reader that searched for the end of
    // the line before giving up would not return.
    ASSERT_EQ(platform::open_unit(10, request("/dev/zero", Disposition::Old)), 0);
    std::string line;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(platform::read_line(10, line, 512), platform::kIoRecordTooLong);
        EXPECT_LE(line.size(), 513U);
    }
}

TEST_F(UnitsTest, WritingMakesTheRecordTheLastOneAndEndfileCutsAtThePosition)
{
    const std::string file = path("seq.txt");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::New)), 0);
    for (const char* text : {"one", "two", "three"})
        ASSERT_EQ(platform::write_line(10, text), 0);
    ASSERT_EQ(platform::backspace_unit(10), 0);
    ASSERT_EQ(platform::write_line(10, "THREE"), 0);
    ASSERT_EQ(platform::flush_unit(10), 0);
    EXPECT_EQ(slurp(file), "one\ntwo\nTHREE\n");

    ASSERT_EQ(platform::rewind_unit(10), 0);
    std::string line;
    ASSERT_EQ(platform::read_line(10, line), 0);
    // The position is after "one"; writing here replaces "two" and drops everything behind it, so
    // THREE is gone too.
    ASSERT_EQ(platform::write_line(10, "deux"), 0);
    ASSERT_EQ(platform::flush_unit(10), 0);
    EXPECT_EQ(slurp(file), "one\ndeux\n");

    ASSERT_EQ(platform::rewind_unit(10), 0);
    ASSERT_EQ(platform::read_line(10, line), 0);
    // endfile adds no text of its own: it cuts the file after the line just read, which leaves
    // "one".
    ASSERT_EQ(platform::endfile_unit(10), 0);
    ASSERT_EQ(platform::close_unit(10), 0);
    EXPECT_EQ(slurp(file), "one\n");
}

TEST_F(UnitsTest, BackspaceStepsOverTheLastLineRead)
{
    const std::string file = path("bs.txt");
    // The last line has no LF, so stepping back can't rely on finding one at the end of the file.
    spit(file, "a\nbb\nccc");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::Old)), 0);
    std::string line;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(platform::read_line(10, line), 0);
    ASSERT_EQ(platform::backspace_unit(10), 0);
    ASSERT_EQ(platform::read_line(10, line), 0);
    EXPECT_EQ(line, "ccc");
    ASSERT_EQ(platform::backspace_unit(10), 0);
    ASSERT_EQ(platform::backspace_unit(10), 0);
    ASSERT_EQ(platform::read_line(10, line), 0);
    EXPECT_EQ(line, "bb");
    ASSERT_EQ(platform::rewind_unit(10), 0);
    EXPECT_EQ(platform::backspace_unit(10), 0) << "at the start there is nothing to step over";
}

TEST_F(UnitsTest, AppendPositionsAfterTheLastRecord)
{
    const std::string file = path("log.txt");
    spit(file, "old\n");
    platform::OpenRequest r = request(file, Disposition::Old);
    // Without this the write would start at the top of the file and replace "old".
    r.append = true;
    ASSERT_EQ(platform::open_unit(10, r), 0);
    ASSERT_EQ(platform::write_line(10, "new"), 0);
    ASSERT_EQ(platform::close_unit(10), 0);
    EXPECT_EQ(slurp(file), "old\nnew\n");
}

TEST_F(UnitsTest, UnformattedRecordsAreFramedByTheirLength)
{
    const std::string file = path("plot.bin");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::New, Form::Unformatted)), 0);
    ASSERT_EQ(platform::write_record(10, bytes_of("abc")), 0);
    ASSERT_EQ(platform::write_record(10, bytes_of("")), 0);
    ASSERT_EQ(platform::write_record(10, bytes_of("END")), 0);
    ASSERT_EQ(platform::flush_unit(10), 0);
    // Each record lies between two copies of its length, 4 bytes with the lowest first. The
    // records take 4 + 3 + 4 = 11, 8 and 11 bytes, 30 in all; the explicit size is needed because
    // the literal contains zero bytes.
    EXPECT_EQ(slurp(file), std::string("\3\0\0\0abc\3\0\0\0\0\0\0\0\0\0\0\0\3\0\0\0END\3\0\0\0", 30));

    // Step back over the end record and replace it, as a plot file is extended.
    ASSERT_EQ(platform::backspace_unit(10), 0);
    // "more" is one byte longer than the END it replaces, so its frames must carry the new length
    // 4.
    ASSERT_EQ(platform::write_record(10, bytes_of("more")), 0);
    ASSERT_EQ(platform::rewind_unit(10), 0);
    std::vector<std::byte> record;
    ASSERT_EQ(platform::read_record(10, record), 0);
    EXPECT_EQ(record, bytes_of("abc"));
    // A record of length 0 is a real record, returned with status 0 and not taken for the end.
    ASSERT_EQ(platform::read_record(10, record), 0);
    EXPECT_TRUE(record.empty());
    ASSERT_EQ(platform::read_record(10, record), 0);
    EXPECT_EQ(record, bytes_of("more"));
    EXPECT_EQ(platform::read_record(10, record), platform::kIoEndOfFile);
    EXPECT_EQ(platform::write_line(10, "text"), platform::kIoInconsistent);
}

TEST_F(UnitsTest, DamagedUnformattedFilesGiveAStatus)
{
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    // Running out of bytes inside a length or a record is kIoEndInRecord, since the file just
    // stops early. A closing length of 4 after an opening 3 is kIoBadUnformatted, because the two
    // contradict each other, and so is a length of four 0xff bytes, which is refused as such and
    // not treated as a short file.
    const Case cases[] = {
        {"cut inside the length", std::string("\3\0", 2), platform::kIoEndInRecord},
        {"cut inside the record", std::string("\3\0\0\0ab", 6), platform::kIoEndInRecord},
        {"frames differ", std::string("\3\0\0\0abc\4\0\0\0", 11), platform::kIoBadUnformatted},
        {"absurd length", std::string("\xff\xff\xff\xff", 4), platform::kIoBadUnformatted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("bad.bin");
        spit(file, c.bytes);
        ASSERT_EQ(platform::open_unit(10, request(file, Disposition::Old, Form::Unformatted)), 0);
        std::vector<std::byte> record;
        EXPECT_EQ(platform::read_record(10, record), c.status);
    }
}

TEST_F(UnitsTest, DirectAccessReadsAndWritesFixedRecords)
{
    const std::string file = path("MODEL.MOD");
    ASSERT_EQ(platform::open_unit(20, direct_request(file)), 0);
    std::vector<std::byte> out(65536, std::byte{0x5a});
    // Record numbers start at 1, so record 3 begins at byte 2 x 65536 = 131072, and writing it
    // first leaves records 1 and 2 unwritten.
    ASSERT_EQ(platform::write_direct(20, 3, out), 0);
    EXPECT_EQ(fs::file_size(file), 3u * 65536u);
    std::int64_t count = 0;
    ASSERT_EQ(platform::count_direct_records(20, count), 0);
    EXPECT_EQ(count, 3);

    std::vector<std::byte> in(65536, std::byte{1});
    ASSERT_EQ(platform::read_direct(20, 1, in), 0);
    EXPECT_EQ(in, std::vector<std::byte>(65536, std::byte{0})) << "writing past the end fills the gap with zeros";
    ASSERT_EQ(platform::read_direct(20, 3, in), 0);
    EXPECT_EQ(in, out);
    EXPECT_EQ(platform::read_direct(20, 4, in), platform::kIoNoSuchRecord);
    EXPECT_EQ(platform::read_direct(20, 0, in), platform::kIoRecordOutsideRange);
    // Multiplying this number by 65536 would overflow 64 bits, so the range has to be tested
    // before a file offset is computed.
    EXPECT_EQ(platform::read_direct(20, INT64_MAX, in), platform::kIoRecordOutsideRange);
    std::vector<std::byte> small(100);
    EXPECT_EQ(platform::read_direct(20, 1, small), platform::kIoRecordLength);
    EXPECT_EQ(platform::write_line(20, "x"), platform::kIoInconsistent);
    EXPECT_EQ(platform::read_direct(21, 1, in), platform::kIoNotConnected);

    // A file cut inside a record reads as a missing record.
    ::truncate(file.c_str(), 2 * 65536 + 10);
    // 131082 bytes hold two whole records and 10 bytes of the third, which isn't returned in part.
    EXPECT_EQ(platform::read_direct(20, 3, in), platform::kIoNoSuchRecord);
}

TEST_F(UnitsTest, GrowingADirectAccessFileLeavesARecordOfZerosAsAWriteWould)
{
    const std::string file = path("GROWN.MOD");
    platform::OpenRequest r = direct_request(file);
    ASSERT_EQ(platform::open_unit(20, r), 0);
    const std::vector<std::byte> zeros(65536);
    std::vector<std::byte> in(65536, std::byte{1});

    // Past the end, with a gap: the file ends with the record, all zeros.
    ASSERT_EQ(platform::grow_direct(20, 2), 0);
    EXPECT_EQ(fs::file_size(file), 2u * 65536u);
    for (int record : {1, 2}) {
        ASSERT_EQ(platform::read_direct(20, record, in), 0);
        EXPECT_EQ(in, zeros) << record;
    }
    // Then written over as a written record is.
    const std::vector<std::byte> out(65536, std::byte{0x5a});
    ASSERT_EQ(platform::write_direct(20, 2, out), 0);
    ASSERT_EQ(platform::read_direct(20, 2, in), 0);
    EXPECT_EQ(in, out);
    // A record inside the file is cleared.
    ASSERT_EQ(platform::grow_direct(20, 2), 0);
    ASSERT_EQ(platform::read_direct(20, 2, in), 0);
    EXPECT_EQ(in, zeros);
    EXPECT_EQ(fs::file_size(file), 2u * 65536u);

    // It fails as the write of zeros it stands for does.
    platform::fail_system_call(platform::SystemCall::Write, ENOSPC);
    EXPECT_EQ(platform::grow_direct(20, 3), platform::kIoNoSpace);
    EXPECT_EQ(fs::file_size(file), 2u * 65536u);
    EXPECT_EQ(platform::grow_direct(20, 0), platform::kIoRecordOutsideRange);
    EXPECT_EQ(platform::close_unit(20), 0);

    // Reopened with Old, as New would move the file to a backup and start an empty one.
    r.disposition = Disposition::Old;
    r.read_only = true;
    ASSERT_EQ(platform::open_unit(20, r), 0);
    EXPECT_EQ(platform::grow_direct(20, 3), platform::kIoWriteReadOnly);
}

TEST_F(UnitsTest, FailedWritesReachTheCaller)
{
    // A full disk: /dev/full takes each record at once.
    ASSERT_EQ(platform::open_unit(10, request("/dev/full", Disposition::Old)), 0);
    EXPECT_EQ(platform::write_line(10, "lost"), platform::kIoNoSpace);
    // The failed line has been reported already and isn't kept, so the close has nothing to hand
    // over and gives 0.
    EXPECT_EQ(platform::close_unit(10), 0);

    // A buffered file: the failure comes with the call that hands the records over.
    const std::string file = path("w.txt");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::New)), 0);
    ASSERT_EQ(platform::write_line(10, "buffered"), 0);
    // Armed after write_line has returned 0: the line still waits in the buffer, so the close is
    // the call that meets the failure.
    platform::fail_system_call(platform::SystemCall::Write, EIO);
    EXPECT_EQ(platform::close_unit(10), platform::kIoWriteError);

    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::Unknown)), 0);
    ASSERT_EQ(platform::write_line(10, "x"), 0);
    platform::fail_system_call(platform::SystemCall::Write, ENOSPC);
    EXPECT_EQ(platform::sync_unit(10), platform::kIoNoSpace);

    platform::OpenRequest r = request(path("d.bin"), Disposition::New, Form::Unformatted);
    r.access = platform::Access::Direct;
    r.record_length = 8;
    ASSERT_EQ(platform::open_unit(11, r), 0);
    platform::fail_system_call(platform::SystemCall::Write, EDQUOT);
    // A direct write isn't held back, so its failure comes from the call itself; an exhausted
    // quota shares the status of a full disk.
    EXPECT_EQ(platform::write_direct(11, 1, std::vector<std::byte>(8)), platform::kIoNoSpace);
    platform::fail_system_call(platform::SystemCall::Read, EIO);
    std::vector<std::byte> in(8);
    EXPECT_EQ(platform::read_direct(11, 1, in), platform::kIoReadError);
}

// A write that fails once leaves the file as it was before it: the next
// write goes where the failed one began, so the file holds no hole of zeros
// and no half line between the lines written whole.
TEST_F(UnitsTest, AFailedWriteLeavesNoHoleBeforeTheNextOne)
{
    const std::string file = path("log.txt");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::New)), 0);
    ASSERT_EQ(platform::write_line(10, "first"), 0);
    ASSERT_EQ(platform::flush_unit(10), 0);
    ASSERT_EQ(platform::write_line(10, "lost"), 0);
    platform::fail_system_call(platform::SystemCall::Write, EIO);
    EXPECT_EQ(platform::flush_unit(10), platform::kIoWriteError);
    std::int64_t length = -1;
    ASSERT_EQ(platform::unit_length(10, length), 0);
    // "first" and its line feed are 6 bytes; "lost" adds nothing, neither to the length nor to the
    // place of the next write.
    EXPECT_EQ(length, 6);
    ASSERT_EQ(platform::write_line(10, "after"), 0);
    platform::close_unit(10);
    EXPECT_EQ(slurp(file), "first\nafter\n");
}

TEST_F(UnitsTest, UnconnectedUnitsAreAnErrorNeverAnImplicitFile)
{
    std::string line;
    EXPECT_EQ(platform::read_line(30, line), platform::kIoNotConnected);
    EXPECT_EQ(platform::write_line(30, "x"), platform::kIoNotConnected);
    EXPECT_EQ(platform::write_line(-2, "x"), platform::kIoInvalidUnit);
    EXPECT_EQ(platform::close_unit(30), 0);
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(UnitsTest, EchoCopiesRecordsToStandardOutput)
{
    const std::string file = path("QUBRIX.MLG");
    ASSERT_EQ(platform::open_unit(6, request(file, Disposition::New)), 0);
    platform::set_echo_to_standard_output(6, true);
    testing::internal::CaptureStdout();
    ASSERT_EQ(platform::write_line(6, "run log line"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "run log line\n");
    ASSERT_EQ(platform::close_unit(6), 0);
    EXPECT_EQ(slurp(file), "run log line\n");
}

// Standard output gone (its reader closed the pipe): the file still gets
// every record, the failed copy is said once as standard output's, and the
// unit's own failures are still its own to report.
TEST_F(UnitsTest, AnEchoToAClosedPipeIsSaidOnceAsStandardOutputs)
{
    const std::string file = path("QUBRIX.MLG");
    ASSERT_EQ(platform::open_unit(6, request(file, Disposition::New)), 0);
    platform::set_echo_to_standard_output(6, true);
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    // Pushes out what is still buffered while the descriptor leads to the real output; afterwards
    // it would go into the broken pipe.
    std::fflush(stdout);
    // Kept so that the real standard output can be put back before the captured text is compared.
    const int saved_stdout = ::dup(STDOUT_FILENO);
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
    struct sigaction ignore {}, before {};
    // Writing to a pipe with no reader raises SIGPIPE, which by default ends the process; ignored,
    // the write fails with EPIPE instead.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::write_line(6, "first"), 0);
    // This copy can't be written either, yet it adds no second message to the captured text.
    EXPECT_EQ(platform::write_line(6, "second"), 0);
    // Reported for the unit itself, and not swallowed by the message already given for its echo.
    platform::report_unchecked_failure(6, 608);
    const std::string said = testing::internal::GetCapturedStderr();
    ::sigaction(SIGPIPE, &before, nullptr);
    ::dup2(saved_stdout, STDOUT_FILENO);
    ::close(saved_stdout);
    // 1032 is 1000 + EPIPE, 32 on Linux; the first line names standard output, the second the
    // unit's file.
    EXPECT_EQ(said, "I/O error 1032 on unit 6 (standard output)\nI/O error 608 on unit 6 (" + file + ")\n");
    ASSERT_EQ(platform::close_unit(6), 0);
    EXPECT_EQ(slurp(file), "first\nsecond\n");
}

TEST_F(UnitsTest, AnUncheckedFailureIsReportedOnce)
{
    ASSERT_EQ(platform::open_unit(10, request(path("r.txt"), Disposition::New)), 0);
    testing::internal::CaptureStderr();
    platform::report_unchecked_failure(10, 608);
    // The same unit and status again; the captured text must hold a single line.
    platform::report_unchecked_failure(10, 608);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "I/O error 608 on unit 10 (" + path("r.txt") + ")\n");
}
