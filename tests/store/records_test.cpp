#include <cerrno>

#include "tests/store/store_fixture.h"

namespace {

using platform::Disposition;

class RecordsTest : public StoreTest {
protected:
    // CURDIR on record 1 of a file whose bytes the test wrote.
    int open_written(const std::string& bytes)
    {
        std::ofstream(path(), std::ios::binary) << bytes;
        start(8);
        EXPECT_EQ(open(Disposition::Old), 0);
        int identifier = 0, previous = 0, next = 0, ierr = 0;
        dorvel::CURDIR(kUnit, -1, 1, identifier, previous, next, ierr);
        return ierr;
    }

    // A saved model whose record 1 the test may then spoil.
    std::string saved_model()
    {
        create_model(8);
        return saved_bytes();
    }

    // The model made so far, saved and closed: its file's bytes, the store
    // back at its start.
    std::string saved_bytes()
    {
        save_and_close();
        std::ifstream in(path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        dorvel::reset_for_tests();
        platform::reset_for_tests();
        return bytes;
    }

    static std::int32_t word_in(const std::string& bytes, int record, int w)
    {
        return dorvel::load_word(std::as_bytes(std::span(bytes.data(), bytes.size()))
                                     .subspan(static_cast<std::size_t>(record - 1) * dorvel::kBytesPerRecord),
                                 w);
    }

    static void set_word(std::string& bytes, int record, int w, std::int32_t value)
    {
        auto* at = reinterpret_cast<std::byte*>(bytes.data()) +
                   static_cast<std::size_t>(record - 1) * dorvel::kBytesPerRecord;
        dorvel::store_word(std::span<std::byte>(at, dorvel::kBytesPerRecord), w, value);
    }
};

TEST_F(RecordsTest, WordsAndTextAreLittleEndianWithTheFirstCharacterHigh)
{
    std::array<std::byte, 8> bytes{};
    dorvel::store_word(bytes, 1, 8203);
    dorvel::store_word(bytes, 2, dorvel::pack_text("ABCD"));
    EXPECT_EQ(bytes[0], std::byte{0x0B});
    EXPECT_EQ(bytes[1], std::byte{0x20});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 4), 4), "DCBA");
    EXPECT_EQ(dorvel::unpack_text(dorvel::pack_text("X")), "X   ");
    EXPECT_EQ(dorvel::unpack_text(dorvel::pack_text("\xC1"
                                                    "B")),
              "AB  ");  // 7 bits kept
}

TEST_F(RecordsTest, PoolSizeFollowsTheDefaultWithAFloorOfFifty)
{
    int number = 0;
    dorvel::FSSIZE(2, number);
    EXPECT_EQ(number, 150);
    number = 10;
    dorvel::FSSIZE(1, number);
    dorvel::FSSIZE(2, number);
    EXPECT_EQ(number, 50);
    number = 400;
    dorvel::FSSIZE(1, number);
    dorvel::FSSIZE(2, number);
    EXPECT_EQ(number, 400);
    EXPECT_TRUE(shows(stop_text([] {
                          int n = 0;
                          dorvel::FSSIZE(3, n);
                      }),
                      {"SYSTEM ERROR IN ROUTINE: FSSIZE"}));
}

TEST_F(RecordsTest, ConfiguredBufferMemoryGivesThePoolSize)
{
    struct Case {
        const char* line;
        int buffers;
    };
    const Case cases[] = {{"MSIZE 1048576", 50}, {"MSIZE 20000000", 305}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ofstream(path("tarno.cfg")) << c.line << "\n";
        ::setenv("TARNO_CONFIG", path("tarno.cfg").c_str(), 1);
        jurvak::reset_configuration_for_tests();
        int number = 0;
        dorvel::FSSIZE(2, number);
        ::unsetenv("TARNO_CONFIG");
        jurvak::reset_configuration_for_tests();
        EXPECT_EQ(number, c.buffers);
    }
}

TEST_F(RecordsTest, PoolThatCannotBeAllocatedShrinksOneBufferAtATime)
{
    dorvel::set_allocation_limit_for_tests(7);
    start(10);
    EXPECT_EQ(dorvel::buffer_count(), 7);
}

TEST_F(RecordsTest, StartUpRefusesOtherWordSizesAndCallsBeforeIt)
{
    EXPECT_TRUE(shows(stop_text([] { dorvel::IFILST(4, 2, 4, 4, 4, 8); }),
                      {"SYSTEM ERROR IN ROUTINE: DORVEL", "ERROR IN NUMBER OF BYTES PER INTEGER,",
                       "INTEGER*2, INTEGER*4, REAL, REAL*4 OR REAL*8."}));
    dorvel::reset_for_tests();
    int ierr = 0;
    EXPECT_TRUE(shows(stop_text([&] { dorvel::NITFIL(kUnit, -1, ierr); }),
                      {"SYSTEM ERROR IN ROUTINE: ABCHEC", "NOT CALLED IFILST."}));
    dorvel::reset_for_tests();
    bool started = true;
    dorvel::ABCHEC(started);  // the first call before start-up passes
    EXPECT_FALSE(started);
    EXPECT_TRUE(
        shows(stop_text([&] { dorvel::ABCHEC(started); }), {"SYSTEM ERROR IN ROUTINE: ABCHEC", "NOT CALLED IFILST."}));
}

TEST_F(RecordsTest, PinsAreCountedAndLimited)
{
    create_model(3);
    const int buffer = dorvel::current_directory_buffer();
    for (int i = 1; i < dorvel::kMaxPins; ++i)  // CURDIR holds one pin already
        dorvel::FIXREC(buffer);
    EXPECT_TRUE(shows(stop_text([&] { dorvel::FIXREC(buffer); }),
                      {"SYSTEM ERROR IN ROUTINE: FIXREC", "TOO MANY PENDING FIXES OF BUFFER."}));
    EXPECT_TRUE(shows(stop_text([] { dorvel::FIXBUF(dorvel::kWordsPerRecord - 1, 3); }),
                      {"SYSTEM ERROR IN ROUTINE: FIXBUF", "NO. OF WORDS      3: ILLEGAL SIZE OF BUFFER-AREA."}));
    EXPECT_TRUE(shows(stop_text([] { dorvel::CNGBUF(3 * dorvel::kWordsPerRecord + 1, 1); }),
                      {"SYSTEM ERROR IN ROUTINE: CNGBUF", "INDEX TO BUFFER-POOL OUT OF RANGE."}));
}

TEST_F(RecordsTest, EveryBufferPinnedLeavesNoneToSwap)
{
    create_model(3);
    int buffer = 0, base = 0;
    for (int i = 0; i < 2; ++i) {
        dorvel::FREBUF(buffer, base);
        dorvel::FIXREC(buffer);
    }
    EXPECT_TRUE(shows(stop_text([&] { dorvel::FREBUF(buffer, base); }),
                      {"SYSTEM ERROR IN ROUTINE: FREBUF", "NO BUFFER CAN BE SWAPPED."}));
}

TEST_F(RecordsTest, ReleasedBuffersAreTakenBeforeAnyIsReplaced)
{
    create_model(4);
    int buffer = 0, base = 0;
    dorvel::FREBUF(buffer, base);
    dorvel::FREBUF(buffer, base);
    dorvel::FREBUF(buffer, base);  // the pool is full: record 1 and three taken
    dorvel::CLSFIL(kUnit, -1);     // gives record 1's buffer back
    dorvel::FREBUF(buffer, base);
    EXPECT_EQ(buffer, 1);
}

TEST_F(RecordsTest, DamagedFilesGiveAStatusAndAMessage)
{
    const std::string good = saved_model();
    struct Case {
        const char* what;
        std::string bytes;
        int ierr;
        const char* message;
    };
    std::vector<Case> cases = {
        {"empty file", "", dorvel::kReadFailed, "FAILURE TO READ MODEL-FILE."},
        {"truncated record", good.substr(0, 1000), dorvel::kReadFailed, "FAILURE TO READ MODEL-FILE."},
        {"zeros", std::string(dorvel::kBytesPerRecord, '\0'), dorvel::kBadDirectoryCheck,
         "ERROR IN DIRECTORY-IDENTIFICATOR."},
    };
    const std::pair<int, std::int32_t> spoilers[] = {
        {dorvel::kTypeCount, 5000},  // type count beyond a record
        {dorvel::kListLast, 20000},  // list past the record's end
        {dorvel::kListFirst, 30},    // list area not after the table
        {dorvel::kRingNext, 0},      // ring broken
        {dorvel::kFreeHead, 1},      // chain through record 1
    };
    for (const auto& [w, value] : spoilers) {
        std::string bytes = good;
        set_word(bytes, 1, w, value);
        cases.push_back({"spoilt directory word", bytes, dorvel::kBadDirectoryList, "ERROR IN DIRECTORY-LIST."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = messages().size();
        EXPECT_EQ(open_written(c.bytes), c.ierr);
        EXPECT_TRUE(shows(messages().substr(before), {c.message}));
        EXPECT_EQ(dorvel::current_directory_buffer(), -1);
        dorvel::reset_for_tests();
        platform::reset_for_tests();
    }
}

TEST_F(RecordsTest, CountsBeyondWhatTheAreasHoldAreADamagedDirectory)
{
    create_model(8);
    int ierr = 0;
    dorvel::NEWTYP(30, 2, 1, 1, 0, 0, 1, 0, ierr);
    dorvel::NEWDAT(30, 2, ierr);
    dorvel::NEWTYP(40, 2, 1, 1, 0, 0, 0, 0, ierr);
    ASSERT_EQ(ierr, 0);
    save_and_close();
    std::ifstream in(path(), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    dorvel::reset_for_tests();
    platform::reset_for_tests();
    // The keyed type's entry is the first: created at word 14; the next
    // entry's list start, which ends its list, at word 20.
    const std::pair<int, std::int32_t> spoilers[] = {
        {14, 8193},  // one key record holds 8192 pairs
        {14, 0x7FFFFFFF},
        {20, 0x7FFFFFF0},  // a list longer than any record: its pairs overflow a 32-bit count
    };
    for (const auto& [w, value] : spoilers) {
        SCOPED_TRACE(value);
        std::string bytes = good;
        set_word(bytes, 1, w, value);
        const std::size_t before = messages().size();
        EXPECT_EQ(open_written(bytes), dorvel::kBadDirectoryList);
        EXPECT_TRUE(shows(messages().substr(before), {"ERROR IN DIRECTORY-LIST."}));
        dorvel::reset_for_tests();
        platform::reset_for_tests();
    }
}

TEST_F(RecordsTest, FailedWritesAreReportedNeverTakenForSuccess)
{
    start(8);
    ASSERT_EQ(open(Disposition::New), 0);
    platform::fail_system_call(platform::SystemCall::Write, ENOSPC);
    int ierr = 0;
    dorvel::NITFIL(kUnit, -1, ierr);
    EXPECT_EQ(ierr, dorvel::kCreateFailed);
    EXPECT_TRUE(shows(messages(), {"FAILURE TO CREATE FILE-RECORD.", "608:"}));

    dorvel::NITFIL(kUnit, -1, ierr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(dorvel::NEWDIR(kUnit, -1, 1, ierr), 1);
    platform::fail_system_call(platform::SystemCall::Write, ENOSPC);
    EXPECT_TRUE(shows(stop_text([] { dorvel::SAVFIL(); }),
                      {"SYSTEM ERROR IN ROUTINE: SAVFIL", "MODEL-FILE WRITE ERROR.", "608:"}));
}

TEST_F(RecordsTest, NegativeUnitIsRefusedByTheRecordRoutines)
{
    start(3);
    std::array<std::int32_t, dorvel::kWordsPerRecord> words{};
    int ierr = 0;
    EXPECT_TRUE(shows(stop_text([&] { dorvel::WRIFIL(-1, 1, words, ierr); }),
                      {"SYSTEM ERROR IN ROUTINE: WRIFIL", "DORVEL-DHS directive not activated!!!",
                       "Negative unit no input to WRIFIL"}));
    EXPECT_TRUE(shows(stop_text([&] { dorvel::REAFIL(-3, 1, words, ierr); }),
                      {"SYSTEM ERROR IN ROUTINE: REAFIL", "DORVEL-DHS directive not activated!!!",
                       "Negative unit no input to REAFIL"}));
}

TEST_F(RecordsTest, GeneratorGivesTheSameSequenceEveryRun)
{
    int seed = 1;
    EXPECT_FLOAT_EQ(dorvel::RANUNI(seed), 8192.0f / 67099547.0f);
    EXPECT_EQ(seed, 8192);
    int other = -1;  // the magnitude counts
    dorvel::RANUNI(other);
    EXPECT_EQ(other, 8192);
    seed = 1;
    for (int i = 0; i < 1000; ++i) {
        const int value = dorvel::RANINT(3, 7, seed);
        ASSERT_GE(value, 3);
        ASSERT_LE(value, 7);
    }
}

TEST_F(RecordsTest, StatusTextsFillTheirFieldsAndRefuseUnknownCodes)
{
    start(3);
    dorvel::FILMSG(-9);
    zantip::MSGINT(12);
    dorvel::FILMSG(-13);
    zantip::MSGINT(12);
    dorvel::FILMSG(-41);
    dorvel::FAXMSG(-4);
    dorvel::FAXMSG(-2);
    dorvel::AVLMSG(-5);
    dorvel::AVLMSG(-7);
    dorvel::AVLMSG(0);
    dorvel::FPGMSG(-1);
    std::vector<std::string> lines;
    for (;;) {
        std::string line;
        int length = 0;
        zantip::MSGGET(line, length);
        if (length < 0)
            break;
        lines.push_back(line.substr(0, static_cast<std::size_t>(length)));
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{"DATA-TYPE      12 DOES NOT EXIST.",
                                        "DATA-TYPE     12: UNEXPECTED DATA-TYPE ATTRIBUTE.", "NOT CALLED IFILST.",
                                        "INCONSISTENCY IN TWO-WAY LIST.", "NEW ELEMENT CONTAINED IN TWO-WAY LIST.",
                                        "KEY LENGTH MUST BE EQUAL TO OLD LENGTH", "OUTSIDE RANGE OF DATA-INSTANCE."}));
    struct Case {
        std::function<void()> call;
        const char* routine;
        const char* value;
    };
    const Case cases[] = {
        {[] { dorvel::FILMSG(0); }, "FILMSG", " 0"},
        {[] { dorvel::FILMSG(-42); }, "FILMSG", "-42"},
        {[] { dorvel::FAXMSG(-3); }, "FAXMSG", "-3"},
        {[] { dorvel::FPGMSG(-2); }, "FPGMSG", "-2"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(shows(stop_text(c.call), {"ILLEGAL USE OF \"ZANTIP\" MODULE", std::string("SUBROUTINE: ") + c.routine,
                                              "INVALID MESSAGE NUMBER", c.value}))
            << c.routine << " " << c.value;
}

}  // namespace

// A data record read from the file that is not the type's own (another
// type's record, a page of it zeroed, its word naming the last instance
// spoilt, fewer live instances counted than it holds, a list word astray)
// stops the first read of the type that lists it, naming the type.
TEST_F(RecordsTest, ADataRecordThatIsNotTheTypesOwnStopsTheReadThatMeetsIt)
{
    create_model(8);
    int ierr = 0;
    dorvel::NEWTYP(30, 2, 1, 1, 0, 0, 0, 0, ierr);  // length word, own pointer: 3 + n words
    dorvel::NEWTYP(40, 2, 1, 1, 0, 0, 0, 0, ierr);
    dorvel::NEWTYP(50, 2, 1, 1, 1, 0, 0, 0, ierr);  // with links: previous and next after the header
    dorvel::NEWDAT(50, 2, ierr);
    dorvel::NEWDAT(50, 2, ierr);
    ASSERT_EQ(ierr, 0);
    // Each type's words reach into its record's second 4 KiB page.
    for (int k = 0; k < 40; ++k) {
        dorvel::NEWDAT(30, 30, ierr);
        dorvel::NEWDAT(40, 45, ierr);
    }
    ASSERT_EQ(ierr, 0);
    const std::string good = saved_bytes();
    // Each type's one data record: the list word its entry starts at.
    const auto word_of = [&](int record, int w) { return word_in(good, record, w); };
    const int entry30 = dorvel::kTableStart;
    const int entry40 = entry30 + dorvel::kEntryWords;
    ASSERT_EQ(word_of(1, entry30 + dorvel::kEntryType), 30);
    const int record30 = word_of(1, word_of(1, entry30));
    const int record40 = word_of(1, word_of(1, entry40));
    const int record50 = word_of(1, word_of(1, entry40 + dorvel::kEntryWords));
    const auto record_at = [](int record) { return static_cast<std::size_t>(record - 1) * dorvel::kBytesPerRecord; };
    constexpr std::size_t kPage = 4096;
    const auto reads_every_instance = [&](int type) {
        int count = 0;
        for (int p = dorvel::GPTNXT(type, 1); p != -1; p = dorvel::GPTNXT(type, p)) {
            int index = 0, length = 0;
            dorvel::BUFDAT(type, p, index, length);
            ++count;
        }
        return count;
    };
    // The sound file reads whole, also when the first reads of its records
    // are those of a new instance's making: the top is raised before the
    // instance's words are in the record read.
    EXPECT_EQ(open_written(good), 0);
    dorvel::NEWDAT(30, 2, ierr);
    dorvel::NEWDAT(40, 7, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(reads_every_instance(30), 41);
    EXPECT_EQ(reads_every_instance(40), 41);
    dorvel::reset_for_tests();
    platform::reset_for_tests();

    struct Case {
        const char* what;
        int type;
        std::function<void(std::string&)> spoil;
    };
    const Case cases[] = {
        {"another type's record", 40,
         [&](std::string& b) { b.replace(record_at(record40), dorvel::kBytesPerRecord, good, record_at(record30),
                                         dorvel::kBytesPerRecord); }},
        {"a page of another type's record", 40,
         [&](std::string& b) { b.replace(record_at(record40) + kPage, kPage, good, record_at(record30) + kPage, kPage); }},
        {"a zeroed page", 30, [&](std::string& b) { b.replace(record_at(record30), kPage, kPage, '\0'); }},
        {"the last instance named past the top", 30, [&](std::string& b) { set_word(b, record30, 5, 16000); }},
        {"a live count short of the instances", 30,
         [&](std::string& b) { set_word(b, 1, entry30 + dorvel::kEntryCreated, 39); }},
        {"a next word past the top", 50, [&](std::string& b) { set_word(b, record50, 6 + 2, (1 << 23) + 6); }},
        {"a previous word of 0", 50, [&](std::string& b) { set_word(b, record50, 6 + 1, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.spoil(bytes);
        ASSERT_EQ(open_written(bytes), 0);
        const std::string shown = stop_text([&] { reads_every_instance(c.type); });
        EXPECT_TRUE(shows(shown, {"SYSTEM ERROR IN ROUTINE: GDAREC", std::to_string(c.type) + ": ERROR IN LIST OF DATA-INSTANCES."}))
            << shown;
        dorvel::reset_for_tests();
        platform::reset_for_tests();
    }
}

// A record listed twice, by one directory or by two, is a damaged
// directory: one type's words would otherwise pass for another's, or one
// superelement's for another's. A directory is refused when it is read
// listing a record that it or a directory read before lists; the sound
// file reads whole, its directories made current in turn and again.
TEST_F(RecordsTest, ARecordListedTwiceIsADamagedDirectory)
{
    create_model(8);
    int ierr = 0;
    for (int type : {30, 40}) {
        dorvel::NEWTYP(type, 2, 1, 1, 0, 0, 0, 0, ierr);
        dorvel::NEWDAT(type, 3, ierr);
    }
    const int other = dorvel::NEWDIR(kUnit, -1, 5, ierr);
    make_current(other);
    dorvel::NEWTYP(30, 2, 1, 1, 0, 0, 0, 0, ierr);
    dorvel::NEWDAT(30, 3, ierr);
    ASSERT_EQ(ierr, 0);
    const std::string good = saved_bytes();
    const auto word_of = [&](int record, int w) { return word_in(good, record, w); };
    // The list word of each type's one data record: types 30 and 40 of the
    // main directory, type 30 of the other.
    const int list30 = word_of(1, dorvel::kTableStart);
    const int list40 = word_of(1, dorvel::kTableStart + dorvel::kEntryWords);
    const int other30 = word_of(other, dorvel::kTableStart);
    const auto make_other_current = [&] {
        int identifier = 0, previous = 0, next = 0, status = 0;
        dorvel::CURDIR(kUnit, -1, other, identifier, previous, next, status);
        return status;
    };
    EXPECT_EQ(open_written(good), 0);
    EXPECT_EQ(make_other_current(), 0);
    make_current(1);
    EXPECT_EQ(make_other_current(), 0);
    dorvel::reset_for_tests();
    platform::reset_for_tests();

    std::string bytes = good;
    set_word(bytes, 1, list40, word_of(1, list30));
    EXPECT_EQ(open_written(bytes), dorvel::kBadDirectoryList);
    EXPECT_TRUE(shows(messages(), {"ERROR IN DIRECTORY-LIST."}));
    dorvel::reset_for_tests();
    platform::reset_for_tests();

    bytes = good;
    set_word(bytes, other, other30, word_of(1, list30));
    EXPECT_EQ(open_written(bytes), 0);
    EXPECT_EQ(make_other_current(), dorvel::kBadDirectoryList);
    dorvel::reset_for_tests();
    platform::reset_for_tests();
}

// A key index damaged on file (pairs out of order, a pair naming a place
// past the type's words or inside its first instance) stops the first read
// of the type's first data record, even in a run that reads the instances
// by their pointers alone and never searches the key; the sound file reads
// whole, also when that first read is a new instance's making.
TEST_F(RecordsTest, AKeyIndexDamagedOnFileStopsTheFirstReadOfTheTypesData)
{
    create_model(8);
    int ierr = 0;
    dorvel::NEWTYP(30, 2, 1, 1, 0, 0, 1, 0, ierr);  // length word, own pointer, one key
    ASSERT_EQ(ierr, 0);
    for (int k = 0; k < 20; ++k)
        dorvel::NEWDAT(30, 6, ierr);  // keys 1 .. 20
    ASSERT_EQ(ierr, 0);
    const std::string good = saved_bytes();
    // The type's records are listed keys first: its key record, then its data record.
    const int list = word_in(good, 1, dorvel::kTableStart);
    const int key_record = word_in(good, 1, list);
    const auto reads_every_instance = [] {
        int count = 0;
        for (int p = dorvel::GPTNXT(30, 1); p != -1; p = dorvel::GPTNXT(30, p)) {
            int index = 0, length = 0;
            dorvel::BUFDAT(30, p, index, length);
            ++count;
        }
        return count;
    };
    EXPECT_EQ(open_written(good), 0);
    EXPECT_EQ(reads_every_instance(), 20);
    dorvel::reset_for_tests();
    platform::reset_for_tests();
    EXPECT_EQ(open_written(good), 0);
    dorvel::NEWDAT(30, 6, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(reads_every_instance(), 21);
    dorvel::reset_for_tests();
    platform::reset_for_tests();

    const struct {
        const char* what;
        int word;  // of the key record: pair p's key at 2p - 1, its pointer at 2p
        std::int32_t value;
    } cases[] = {
        {"pair 2 keyed above pair 3", 3, 7},
        {"pair 2 naming a place past the type's words", 4, 6 + 20 * 10},
        {"pair 5 naming a place inside the first instance", 10, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        set_word(bytes, key_record, c.word, c.value);
        ASSERT_EQ(open_written(bytes), 0);
        const std::string shown = stop_text([&] { reads_every_instance(); });
        EXPECT_TRUE(shows(shown, {"SYSTEM ERROR IN ROUTINE: GDAREC", "30: ERROR IN LIST OF DATA-INSTANCES."})) << shown;
        dorvel::reset_for_tests();
        platform::reset_for_tests();
    }
}
