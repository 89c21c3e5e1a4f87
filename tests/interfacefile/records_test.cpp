/*
 * Checks the record codec of the interface file by writing and reading real files in a scratch
 * folder, and checks two helpers, the float-to-integer conversion and the identifier lookup, on
 * plain values. Files come from WRTREC, from FileBuilder or from raw bytes, so the reader is also
 * tested apart from the writer. The fixture holds the reader's output arguments as members, and
 * each read() overwrites them. A reading starts with a priming call that loads one line ahead, and
 * only the next call returns the first record.
 */
#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "platform/units.h"
#include "tests/support/resets.h"
#include "tools/ifbuild/builder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

constexpr int kUnit = 31;

// A scratch folder and the record reader's arguments in one place.
class RecordCodecTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test processes running side by side out of each
        // other's files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("qubrix_records_" + std::to_string(::getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        // Emptying the folder first lets a test call SetUp() again in a loop and start each round
        // without the last round's file.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "T1.FEM").string();
    }
    // A test that calls this itself has it run once more by gtest at the end; remove_all on a
    // folder that is gone does nothing, so the second call is harmless.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void open_for_writing()
    {
        platform::OpenRequest request;
        request.path = path_;
        request.disposition = platform::Disposition::New;
        ASSERT_EQ(platform::open_unit(kUnit, request), 0);
    }
    // Needs a file whose first line is readable, since the priming call must succeed. A failed
    // ASSERT_EQ returns from this helper only, not from the test that called it.
    void open_for_reading()
    {
        platform::OpenRequest request;
        request.path = path_;
        request.disposition = platform::Disposition::Old;
        request.read_only = true;
        ASSERT_EQ(platform::open_unit(kUnit, request), 0);
        // Starting at -1 offsets the priming call: after it and a first record of 3 lines, lines
        // is 3.
        lines = -1;
        read();  // primes the look-ahead card
        ASSERT_EQ(status, 0);
    }
    // Binary mode keeps the bytes as given, so no platform turns the line ends into others.
    void write_file(const std::string& bytes)
    {
        std::ofstream out(path_, std::ios::binary);
        out << bytes;
    }
    std::string file_bytes() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Hands the same members over on every call, so whatever a test wants to keep from one record
    // it must copy before the next call.
    void read()
    {
        interfacefile::REAREC(kUnit, 1, identifier, values, interfacefile::kValueCapacity, count, text,
                              interfacefile::kTextCapacity, end_of_file, complete, lines, status);
    }
    // Copies the leading n values; n must lie between 0 and the size of values, as the range is
    // not checked.
    std::vector<float> first(int n) const { return {values.begin(), values.begin() + n}; }

    std::filesystem::path folder_;
    std::string path_;
    std::string identifier;
    // Sized to the full capacity once, because that capacity is what read() tells REAREC it may
    // fill.
    std::vector<float> values = std::vector<float>(interfacefile::kValueCapacity);
    std::vector<std::string> text = std::vector<std::string>(interfacefile::kTextCapacity);
    int count = 0;
    int end_of_file = 0;
    int complete = 0;
    int lines = 0;
    int status = 0;

private:
    // Belongs to the test object, so there is one guard for each test; a SetUp() called again
    // inside a loop does not renew it.
    support::ResetGuard<support::reset_interfacefile> resets_;
};

// The sizes sit around the group of four and the capacity of 1024: 1 pads to 4, 599 to 600, 1024
// just fits, and 1030 and 1100 need a second part.
TEST_F(RecordCodecTest, RecordsOfAnyLengthComeBackWithPaddingAndSplitPastTheCapacity)
{
    // 599 values is the size whose padding wrote past the writers' arrays.
    for (const int n : {1, 4, 5, 599, 1024, 1030, 1100}) {
        SCOPED_TRACE(testing::Message() << n << " values");
        SetUp();
        std::vector<float> written(static_cast<std::size_t>(n));
        // Steps of one half from -2.5 upwards are exact both in a float and in the nine digits
        // written, so the values can be compared for equality after the round trip.
        for (int k = 0; k < n; ++k)
            written[static_cast<std::size_t>(k)] = static_cast<float>(k + 1) * 0.5F - 3.0F;
        open_for_writing();
        int out_lines = 0;
        int out_status = 0;
        interfacefile::WRTREC(kUnit, 1, "BLDEP", written, n, {}, out_lines, out_status);
        interfacefile::WRTREC(kUnit, 1, "IEND", std::vector<float>{0, 0, 0, 0}, 4, {}, out_lines, out_status);
        ASSERT_EQ(out_status, 0);
        // Rounds up to whole lines of four values: 599 gives 602 / 4 * 4 = 600, thus 150 lines,
        // and the IEND line makes 151. The line count adds up over both WRTREC calls.
        const int padded = (n + 3) / 4 * 4;
        EXPECT_EQ(out_lines, padded / 4 + 1);
        ASSERT_EQ(platform::close_unit(kUnit), 0);

        open_for_reading();
        read();
        EXPECT_EQ(identifier, "BLDEP   ");
        // Copied now, because the reads for the further parts reuse the same values array from its
        // start.
        std::vector<float> got = first(count);
        // The rest of a record past the capacity: records with a blank identifier.
        while (complete == 0) {
            read();
            // Leaves the test on an error; otherwise a failing read that left complete at 0 would
            // keep the loop going.
            ASSERT_EQ(status, 0);
            EXPECT_EQ(identifier, "        ");
            const std::vector<float> more = first(count);
            got.insert(got.end(), more.begin(), more.end());
        }
        // The reader cannot tell padding from data, so the expected values include the zeros that
        // fill the last line.
        std::vector<float> expected = written;
        expected.resize(static_cast<std::size_t>(padded), 0.0F);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(lines, padded / 4);  // the number of the record's last line

        read();
        EXPECT_EQ(identifier, "IEND    ");
        EXPECT_EQ(end_of_file, 1);
        EXPECT_EQ(status, 0);
        TearDown();
    }
}

// The file comes from FileBuilder, not WRTREC. 1030 values take 258 lines, or 1032 fields: 1024 go
// out first with complete at 0, then the last 6 values and 2 padding zeros.
TEST_F(RecordCodecTest, RecordOf1030ValuesIsHandedOverAs1024ThenEight)
{
    std::vector<double> written(1030, 7.0);
    ifbuild::FileBuilder().record("GSETMEMB", written).record("IEND", {0, 0, 0, 0}).write(path_);
    open_for_reading();
    read();
    EXPECT_EQ(count, 1024);
    EXPECT_EQ(complete, 0);
    read();
    EXPECT_EQ(identifier, "        ");
    EXPECT_EQ(count, 8);
    EXPECT_EQ(first(8), (std::vector<float>{7, 7, 7, 7, 7, 7, 0, 0}));
    EXPECT_EQ(complete, 1);
    read();
    EXPECT_EQ(identifier, "IEND    ");
}

// Five values fill two lines of 8 + 4 * 16 = 72 columns, the second with a blank identifier and
// three padding zeros. The nine digits show 0.1F as the float it really is, 1.00000001E-01.
TEST_F(RecordCodecTest, WritesExactSeventyTwoColumnLinesWithoutANegativeZero)
{
    open_for_writing();
    int out_lines = 0;
    int out_status = 0;
    const std::vector<float> written = {1.0F, -0.25F, -0.0F, 0.1F, 16777216.0F};
    interfacefile::WRTREC(kUnit, 1, "GCOORD", written, 5, {}, out_lines, out_status);
    ASSERT_EQ(platform::close_unit(kUnit), 0);
    EXPECT_EQ(file_bytes(), "GCOORD    1.00000000E+00 -2.50000000E-01  0.00000000E+00  1.00000001E-01\n"
                            "          1.67772160E+07  0.00000000E+00  0.00000000E+00  0.00000000E+00\n");
    EXPECT_EQ(written.size(), 5U);  // padding never touches the caller's array
}

// Without a point the last 8 digits count as the fraction, so 2500 reads as 2500 / 10^8 = 2.5e-5,
// while the point in "12345." switches that scaling off.
TEST_F(RecordCodecTest, ReadsValueFieldsByTheFortranRules)
{
    struct Case {
        const char* field;  // 16 columns
        float value;
    };
    // clang-format off
    const Case cases[] = {
        {"                ", 0.0F},      // all blanks
        {"            2500", 2.5e-5F},   // no point: an implied fraction of 8 digits
        {"               1", 1e-8F},
        {"   1 . 5 E + 0 2", 150.0F},    // blanks inside are ignored
        {" -2.50000000E-01", -0.25F},
        {"          12345.", 12345.0F},
    };
    // clang-format on
    std::string file = "IDENT   " + std::string(64, ' ') + "\n";
    // Each case becomes a one-line record: 8 columns of identifier, the 16 under test and 48
    // blanks for the other three fields.
    for (const Case& c : cases)
        file += "GNODE   " + std::string(c.field) + std::string(48, ' ') + "\n";
    write_file(file);
    open_for_reading();
    read();  // IDENT
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        read();
        ASSERT_EQ(status, 0);
        EXPECT_FLOAT_EQ(values[0], c.value);
    }
}

// 1.0E+39 is a well-formed number but beyond the largest float, about 3.4e38, so it is refused
// like the spelled-out inf and nan.
TEST_F(RecordCodecTest, AnUnreadableOrNonFiniteFieldIsAReadError)
{
    for (const char* field : {"     ABC        ", "         1.0E+39", "            -inf", "             nan"}) {
        SCOPED_TRACE(field);
        SetUp();
        write_file("IDENT   " + std::string(64, ' ') + "\nGNODE   " + field + std::string(48, ' ') + "\n");
        open_for_reading();
        // To know that IDENT is complete the reader must fetch the GNODE line, so that line's
        // error surfaces here, and IDENT itself is not handed over: the identifier comes back
        // blank.
        read();  // IDENT, whose look-ahead line cannot be read
        EXPECT_EQ(status, platform::kIoConversion);
        EXPECT_EQ(identifier, "        ");
        EXPECT_EQ(complete, 1);
        TearDown();
    }
}

TEST_F(RecordCodecTest, LineFormsOfOtherSystemsReadAsTheirFirstSeventyTwoColumns)
{
    // CRLF ends, a long line whose columns past 72 hold junk, a short line,
    // an empty line (four zeros) and a last line without its end.
    ifbuild::FileBuilder builder;
    // The X columns start at 73 and must not reach the fourth value. The GCOORD line stops early
    // and its missing columns count as blanks. The empty line has a blank identifier, so it
    // continues GCOORD and brings its count to 8.
    builder.crlf()
        .record("IDENT", {1, 5, 3, 0})
        .raw("GNODE   " + ifbuild::FileBuilder::field(7) + ifbuild::FileBuilder::field(1) +
             ifbuild::FileBuilder::field(6) + ifbuild::FileBuilder::field(123456) + "XXXXXXXXXX")
        .raw("GCOORD              1.")
        .raw("")
        .raw("IEND")
        .no_last_line_end();
    builder.write(path_);
    open_for_reading();
    read();
    EXPECT_EQ(identifier, "IDENT   ");
    EXPECT_EQ(first(4), (std::vector<float>{1, 5, 3, 0}));
    read();
    EXPECT_EQ(identifier, "GNODE   ");
    EXPECT_EQ(first(count), (std::vector<float>{7, 1, 6, 123456}));
    read();
    EXPECT_EQ(identifier, "GCOORD  ");
    EXPECT_EQ(first(count), (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lines, 4);  // the empty line is the record's last
    read();
    EXPECT_EQ(identifier, "IEND    ");
    EXPECT_EQ(count, 4);
    EXPECT_EQ(end_of_file, 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines, 4);  // the end of the file is no line
}

// The values of a text record announce its lines: DATE's 4 and 72 mean four lines of 72
// characters. For TDSETNAM, 110 means one name line of 10 characters and 264 two lines of 64,
// while 107 and 664 give one of 7 and six of 64.
TEST_F(RecordCodecTest, TextRecordsCarryTheirLinesAndTheNextRecordFollows)
{
    const std::string full = "COLUMNS ONE TO EIGHT" + std::string(40, '-') + "END OF LINE.";  // 72 characters
    ASSERT_EQ(full.size(), 72U);
    const std::vector<std::string> date = {full, "DATE: 14-DEC-2026", "PROGRAM: QUBRIX", "USER: SOMEONE"};
    const std::vector<std::string> td = {"TOP-SET", "first description", "second description", "3", "4", "5", "6"};
    open_for_writing();
    int out_lines = 0;
    int out_status = 0;
    interfacefile::WRTREC(kUnit, 1, "DATE", std::vector<float>{1, 0, 4, 72}, 4, date, out_lines, out_status);
    interfacefile::WRTREC(kUnit, 1, "TDSETNAM", std::vector<float>{4, 3, 110, 264}, 4, td, out_lines, out_status);
    interfacefile::WRTREC(kUnit, 1, "TDSETNAM", std::vector<float>{4, 9, 107, 664}, 4, td, out_lines, out_status);
    interfacefile::WRTREC(kUnit, 1, "IEND", std::vector<float>{0, 0, 0, 0}, 4, {}, out_lines, out_status);
    ASSERT_EQ(out_status, 0);
    // One value line plus the text lines of each record: 1 + 4, 1 + 1 + 2, 1 + 1 + 6, and the
    // single IEND line.
    EXPECT_EQ(out_lines, 5 + 4 + 8 + 1);
    ASSERT_EQ(platform::close_unit(kUnit), 0);
    // TD lines: 8 blanks and 64 characters; the name cut to its length.
    const std::string bytes = file_bytes();
    // The name takes 10 columns after the 8 blanks, and 54 more blanks fill the line to 72.
    EXPECT_NE(bytes.find("\n        TOP-SET   " + std::string(54, ' ') + "\n"), std::string::npos);

    open_for_reading();
    read();
    EXPECT_EQ(identifier, "DATE    ");
    EXPECT_EQ(text[0], full);
    EXPECT_EQ(text[1].substr(0, 17), "DATE: 14-DEC-2026");
    EXPECT_EQ(text[3].size(), 72U);
    read();
    EXPECT_EQ(identifier, "TDSETNAM");
    // The 8 leading blanks of a TD line are dropped on reading and the text is filled up to 72
    // characters again: 7 + 65.
    EXPECT_EQ(text[0], "TOP-SET" + std::string(65, ' '));
    EXPECT_EQ(text[2].substr(0, 18), "second description");
    // One name line and six text lines: seven read, five kept.
    read();
    EXPECT_EQ(identifier, "TDSETNAM");
    // Index 0 holds the name, so index 4 is the fourth description line. The two lines beyond the
    // capacity are still consumed, or IEND would not follow next.
    EXPECT_EQ(text[4].substr(0, 1), "4");
    EXPECT_EQ(count, 4);
    read();
    EXPECT_EQ(identifier, "IEND    ");
    EXPECT_EQ(lines, out_lines - 1);  // the end of the file is no line: IEND's line is not counted twice
}

// The error may show only some records after the write call starts to fail, so the test keeps
// writing until a status appears.
TEST_F(RecordCodecTest, AFailedWriteStopsTheRecordWithItsStatus)
{
    open_for_writing();
    platform::fail_system_call(platform::SystemCall::Write, ENOSPC);
    int out_lines = 0;
    int out_status = 0;
    std::vector<float> written(40, 1.0F);
    interfacefile::WRTREC(kUnit, 1, "GNODE", written, 40, {}, out_lines, out_status);
    // Each record is 10 lines of 72 columns and a line end, 730 bytes, so the loop can push over
    // 1.4 million bytes through a buffer. It stops at the first nonzero status, which no later
    // call can then overwrite.
    for (int k = 0; k < 2000 && out_status == 0; ++k)  // the unit layer may buffer lines
        interfacefile::WRTREC(kUnit, 1, "GNODE", written, 40, {}, out_lines, out_status);
    platform::flush_unit(kUnit);
    EXPECT_EQ(out_status, platform::kIoNoSpace);
}

TEST(ToIntegerTest, RoundsHalvesAwayFromZeroAndRefusesWhatDoesNotFit)
{
    struct Case {
        float value;
        bool ok;
        std::int32_t result;
    };
    // 0.49999997F is the float just below one half; adding 0.5 to it in float arithmetic gives 1,
    // so a simple add-and-truncate would fail here. 2147483520 is the largest float under 2^31,
    // and the range is lopsided: -2^31 fits, 2^31 does not.
    const Case cases[] = {
        {2.5F, true, 3},
        {-2.5F, true, -3},
        {123455.6F, true, 123456},
        {0.49999997F, true, 0},
        {-0.49999997F, true, 0},
        {-0.0F, true, 0},
        {2147483520.0F, true, 2147483520},
        {-2147483648.0F, true, std::numeric_limits<std::int32_t>::min()},
        {2147483648.0F, false, 0},
        {1.0e30F, false, 0},
        {-3.0e9F, false, 0},
        {std::numeric_limits<float>::infinity(), false, 0},
        {std::numeric_limits<float>::quiet_NaN(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Starts at 0, the value also expected after a refusal.
        std::int32_t result = 0;
        EXPECT_EQ(interfacefile::to_integer(c.value, result), c.ok);
        EXPECT_EQ(result, c.result);
    }
}

// Names are compared as full 8-column fields, blanks included. Asking for each entry's own index
// also shows that the table holds no name twice, since a repeated name could be found at only one
// of its places.
TEST(IdentifierTest, FindsEveryIdentifierAndBothSpellingsOfAcfd)
{
    const auto& table = interfacefile::identifiers();
    for (int k = 0; k < interfacefile::kIdentifierCount; ++k) {
        EXPECT_EQ(table[static_cast<std::size_t>(k)].size(), 8U);
        EXPECT_EQ(interfacefile::find_identifier(table[static_cast<std::size_t>(k)]), k);
    }
    EXPECT_GE(interfacefile::find_identifier("ACDF    "), 0);
    EXPECT_GE(interfacefile::find_identifier("ACFD    "), 0);
    EXPECT_EQ(interfacefile::find_identifier("HIERARCH"), -1);
    EXPECT_EQ(interfacefile::find_identifier("gnode   "), -1);  // case counts
    EXPECT_EQ(interfacefile::find_identifier("GNODE   ", 40), 40);
}

// A reading that converts the values of some records only sees the same
// records, parts, text and line counts as REAREC, with the values of the
// records it leaves out as zeros, parts past the capacity included.
TEST_F(RecordCodecTest, AReadingThatConvertsSomeRecordsSplitsTheFileAsREARECDoes)
{
    // The quarter keeps every value nonzero, so a value left unconverted cannot pass for a
    // converted one.
    std::vector<float> long_record(1100);
    for (std::size_t k = 0; k < long_record.size(); ++k)
        long_record[k] = static_cast<float>(k) + 0.25F;
    ifbuild::FileBuilder file;
    file.record("IDENT", {1, 5, 3, 0})
        .record("GNODE", {1, 1, 6, 123456})
        .record("GSETMEMB", std::vector<double>(long_record.begin(), long_record.end()))
        .record("BLDEP", std::vector<double>(long_record.begin(), long_record.end()))
        .record("TDSETNAM", {4, 7, 104, 0}, {"EDGE"})
        .record("TEXT", {0, 0, 2, 72}, {"first line", "second line"})
        .record("XYZ", {1, 2, 3, 4, 5})
        .record("GCOORD", {1, 0.5, 0.25, 0.125})
        .record("IEND", {0, 0, 0, 0});
    ASSERT_TRUE(file.write(path_));

    // Starts with every entry false, meaning not converted. A name set here must be in the table,
    // as the -1 for an unknown one would index far outside the set.
    interfacefile::detail::IdentifierSet converted{};
    for (const char* kept : {"IDENT   ", "BLDEP   ", "GCOORD  "})
        converted[static_cast<std::size_t>(interfacefile::find_identifier(kept))] = true;
    // The member order must match the braces in read_all, and the defaulted comparison covers
    // every member.
    struct Record {
        std::string identifier;
        std::vector<float> values;
        std::vector<std::string> text;
        int complete, end_of_file, lines, status;
        bool operator==(const Record&) const = default;
    };
    // Reads the whole file and keeps a copy of what each call returned, the priming call included,
    // as it does not go through open_for_reading(). A null set converts every record.
    const auto read_all = [&](const interfacefile::detail::IdentifierSet* set) {
        // Drops any line still held from before, so that both readings start from the same state.
        interfacefile::reset_look_ahead();
        platform::OpenRequest request{path_, platform::Disposition::Old};
        request.read_only = true;
        EXPECT_EQ(platform::open_unit(kUnit, request), 0);
        std::vector<Record> records;
        // Text is part of the comparison, so leftovers from the first reading must not show up in
        // the second.
        text.assign(text.size(), std::string());
        lines = -1;
        // Twelve calls are expected; the limit ends the loop if the end of the file is never
        // reported.
        for (int k = 0; k < 40; ++k) {
            interfacefile::detail::read_record(kUnit, identifier, values, interfacefile::kValueCapacity, count, text,
                                               interfacefile::kTextCapacity, end_of_file, complete, lines, status, set);
            records.push_back({identifier, first(count), text, complete, end_of_file, lines, status});
            if (end_of_file != 0 || status != 0)
                break;
        }
        EXPECT_EQ(platform::close_unit(kUnit), 0);
        return records;
    };
    const std::vector<Record> all = read_all(nullptr);
    std::vector<Record> some = read_all(&converted);
    // Must hold before the loop below, which indexes both lists with the same k.
    ASSERT_EQ(all.size(), some.size());
    ASSERT_EQ(all.size(), 12U);  // the priming card, 9 records and 2 parts past the capacity
    // Remembers the last named record, since a part past the capacity has a blank identifier: the
    // second part of GSETMEMB must be zeros, that of BLDEP its values.
    std::string whole;
    for (std::size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "record " << k << " " << all[k].identifier);
        // The part after a record past the capacity goes as its record.
        if (all[k].identifier != "        ")
            whole = all[k].identifier;
        Record expected = all[k];
        // TDSETNAM and TEXT are not in the set but keep their values, the numbers that announce
        // their text lines. GNODE, GSETMEMB and XYZ are expected as zeros with their counts
        // unchanged.
        const bool kept = k == 0 || whole == "IDENT   " || whole == "BLDEP   " || whole == "GCOORD  " ||
                          whole == "TDSETNAM" || whole == "TEXT    ";
        if (!kept)
            std::fill(expected.values.begin(), expected.values.end(), 0.0F);
        // Compared apart from the whole record so that a mismatch prints the values; the
        // comparison below reports only true or false.
        EXPECT_EQ(some[k].values, expected.values);
        EXPECT_TRUE(some[k] == expected);
    }
}

}  // namespace
