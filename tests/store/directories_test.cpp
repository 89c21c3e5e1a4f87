/*
 * Checks the directories of a model file: the ring that links their records, the word layout of a
 * directory record, the record lists behind each type entry, and what becomes of records and key
 * pairs when a directory is deleted. The first fixture writes type entries straight into the
 * current directory's words and lets INSREC grow their lists, so exact record numbers can be
 * predicted. The second goes through the public routines and follows key pairs and change numbers
 * as directories take turns being current. Routines that work on a type use the current directory,
 * so the tests call make_current before them. What lies on file is read through image() after a
 * save or a close.
 */
#include <algorithm>
#include <functional>
#include <numeric>

#include "tests/store/store_fixture.h"

namespace {

using platform::Disposition;

// Works on word positions of the current directory. Entries are nine words apart, the first at
// word 11, and the lists of record numbers follow the last entry. A test must therefore have a
// directory current before it calls a static helper here.
class DirectoriesTest : public StoreTest {
protected:
    // Appends a type entry with an empty record list to the current
    // directory, as declaring a data-type does.
    static int add_type(int type, int keys)
    {
        // The positions are read before anything moves, because the list bounds themselves change
        // further down. The loop copies from the highest word to the lowest, since source and
        // target overlap once a list holds more than nine words; upwards it would overwrite words
        // not yet copied.
        const int types = directory_word(dorvel::kTypeCount);
        const int first = directory_word(dorvel::kListFirst);
        const int last = directory_word(dorvel::kListLast);
        for (int w = last; w >= first; --w)
            directory_word(w + 9) = directory_word(w);
        // Word e is the end mark of the last list and becomes the start of the new entry's list.
        // With no types yet e is 11, with one type it is 20.
        const int e = 9 * types + 11;
        const int end = directory_word(e);
        directory_word(e + 1) = type;
        // The number of keys sits above the low four bits: two keys give 35, none gives 3.
        directory_word(e + 2) = (keys << 4) | 3;
        for (int w : {3, 5, 7})
            directory_word(e + w) = 0;
        // The new entry starts and ends at the old end, which makes its list empty. Every start
        // then moves up by nine because the lists did. In a fresh directory word 11 goes from 12
        // to 21 and word 20 becomes 21 too, while the list bounds in words 3 and 4 go from 12 and
        // 11 to 21 and 20, still first above last.
        directory_word(e + 9) = end;
        directory_word(2) += 9;
        for (int w = 11; w <= e + 9; w += 9)
            directory_word(w) += 9;
        directory_word(3) += 9;
        directory_word(4) += 9;
        directory_word(10) = types + 1;
        dorvel::CNGBUF(dorvel::current_directory_base() + 1, 1);
        // The position stays valid when further types are appended, as their entries come after
        // this one.
        return e;
    }

    // Grows a type's lists to the given numbers of data and key records.
    static int grow(int entry, int data, int per_key, int keys)
    {
        // INSREC wants the counts before and after, so the present ones are taken from the ranges
        // GTRNGE gives: number 0 is the data block, 1 and up are the keys. Key 1 stands for all
        // keys, since each has the same number of records. The data count must be worked out
        // before the second call, which overwrites first and last.
        int first = 0, last = 0, top = 0, created = 0, deleted = 0;
        dorvel::GTRNGE(entry, 0, first, last, top, created, deleted);
        const int data_now = last - first + 1;
        int per_key_now = 0;
        if (keys > 0) {
            dorvel::GTRNGE(entry, 1, first, last, top, created, deleted);
            per_key_now = last - first + 1;
        }
        // Zero here means the entry has had no successful growth yet, so there can be no data
        // records either. EXPECT is used because ASSERT returns without a value and does not
        // compile in a function returning int.
        if (directory_word(entry + 7) == 0) {
            EXPECT_EQ(data_now, 0);
        }
        int ierr = 0;
        dorvel::INSREC(entry, data_now, data, per_key_now, per_key, keys, ierr);
        // Set to the first word of the last data record, counted from 1 across the data records: 1
        // for one record, kWordsPerRecord + 1 for two. After a refusal it is left alone, which the
        // overflow test relies on when it compares every word.
        if (ierr == 0)
            directory_word(entry + 7) = (data - 1) * dorvel::kWordsPerRecord + 1;
        return ierr;
    }

    // The start of the next entry, or the end mark after the last one, bounds the list and is not
    // part of it. The order is key 1, key 2 and so on, then data.
    static std::vector<int> list_of(int entry)
    {
        std::vector<int> list;
        for (int w = directory_word(entry); w < directory_word(entry + 9); ++w)
            list.push_back(directory_word(w));
        return list;
    }

    // The ring read from record 1 forwards.
    std::vector<int> ring(const modelcheck::Image& file) const
    {
        // Word 6 holds the next record of the ring. The limit of 100 ends the walk when a damaged
        // ring does not come back to record 1, so the test fails on the comparison instead of
        // hanging.
        std::vector<int> order{1};
        for (int r = file.word(1, 6); r != 1 && order.size() < 100; r = file.word(r, 6))
            order.push_back(r);
        return order;
    }
};

TEST_F(DirectoriesTest, FreshFileAndFirstDirectoryHoldTheFixedWords)
{
    // The file is opened and initialised by hand, because create_model already leaves record 1 in
    // use as a directory.
    start(8);
    ASSERT_EQ(open(Disposition::New), 0);
    int ierr = 0;
    dorvel::NITFIL(kUnit, -1, ierr);
    ASSERT_EQ(ierr, 0);
    dorvel::SAVFIL();
    {
        const auto file = image();
        ASSERT_EQ(file.size(), 65536u);
        // Word 10 is the type count, and -1 there says that record 1 is not in use as a directory.
        // Words 3 and 4 bound the lists, and 12 above 11 means they are empty.
        const std::int32_t fresh[] = {-1, 12, 12, 11, 1, 1, 8203, -1, 1, -1, 12};
        for (int w = 1; w <= 11; ++w)
            EXPECT_EQ(file.word(1, w), fresh[w - 1]) << "word " << w;
        // ASSERT stops at the first wrong word; EXPECT could report thousands.
        for (int w = 12; w <= dorvel::kWordsPerRecord; ++w)
            ASSERT_EQ(file.word(1, w), 0) << "word " << w;
    }
    // The first directory takes the unused record 1, so the file keeps its size. Only the
    // identifier in word 8 and the type count in word 10 differ from the fresh words.
    EXPECT_EQ(dorvel::NEWDIR(kUnit, -1, 4711, ierr), 1);
    save_and_close();
    const auto file = image();
    ASSERT_EQ(file.size(), 65536u);
    const std::int32_t made[] = {-1, 12, 12, 11, 1, 1, 8203, 4711, 1, 0, 12};
    for (int w = 1; w <= 11; ++w)
        EXPECT_EQ(file.word(1, w), made[w - 1]) << "word " << w;
    EXPECT_TRUE(problems().empty());
}

TEST_F(DirectoriesTest, NewDirectoriesGoRightAfterRecordOne)
{
    create_model(8);
    int ierr = 0;
    EXPECT_EQ(dorvel::NEWDIR(kUnit, -1, 10, ierr), 2);
    EXPECT_EQ(dorvel::NEWDIR(kUnit, -1, 20, ierr), 3);
    EXPECT_EQ(dorvel::NEWDIR(kUnit, -1, 30, ierr), 4);

    struct Case {
        int record, identifier, previous, next;
    };
    // Each new directory is put between record 1 and its former successor, giving 1, 4, 3, 2.
    // CURDIR reports -1 where the neighbour is record 1: record 4 has no previous and record 2 no
    // next. Asked about record 1 itself, it gives the real neighbours 2 and 4.
    const Case cases[] = {{4, 30, -1, 3}, {3, 20, 4, 2}, {2, 10, 3, -1}, {1, 77, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        int identifier = 0, previous = 0, next = 0;
        dorvel::CURDIR(kUnit, -1, c.record, identifier, previous, next, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(identifier, c.identifier);
        EXPECT_EQ(previous, c.previous);
        EXPECT_EQ(next, c.next);
    }
    save_and_close();
    EXPECT_EQ(ring(image()), (std::vector<int>{1, 4, 3, 2}));
    EXPECT_TRUE(problems().empty());
}

TEST_F(DirectoriesTest, MainDirectoryNotInUseCannotBeMadeCurrent)
{
    create_model(8);
    int ierr = 0;
    const int other = dorvel::NEWDIR(kUnit, -1, 5, ierr);
    make_current(other);
    dorvel::DELDIR(kUnit, -1, 1, ierr);
    ASSERT_EQ(ierr, 0);
    // The -7 is a value CURDIR would not hand back here, so finding it again shows that a refused
    // call leaves its output alone.
    int identifier = -7, previous = 0, next = 0;
    dorvel::CURDIR(kUnit, -1, 1, identifier, previous, next, ierr);
    EXPECT_EQ(ierr, dorvel::kDeletedMainDirectory);
    EXPECT_EQ(identifier, -7);
    EXPECT_EQ(dorvel::current_directory_buffer() > 0, true);
    EXPECT_EQ(directory_word(dorvel::kIdentifier), 5);  // the other one stays current
    EXPECT_TRUE(shows(messages(), {"CAN'T MAKE DELETED MAIN-DIRECTORY CURRENT."}));
}

TEST_F(DirectoriesTest, RecordListsGrowWithNewRecordsAtTheEndOfEachBlock)
{
    // The second type grows first, so its records 2 and 3 are given out before those of the first
    // type, whose list lies in front. Growing the first type then has to move the second list up,
    // and the last list check shows that its contents survive.
    create_model(8);
    const int first = add_type(100, 2);
    const int second = add_type(200, 0);
    ASSERT_EQ(grow(second, 2, 0, 0), 0);  // records 2, 3
    ASSERT_EQ(grow(first, 1, 1, 2), 0);   // records 4 (key 1), 5 (key 2), 6 (data)
    EXPECT_EQ(list_of(first), (std::vector<int>{4, 5, 6}));
    // One record is added to each of three blocks. 7 goes behind 4, 8 behind 5 and 9 behind 6, so
    // earlier records keep their place within their block.
    ASSERT_EQ(grow(first, 2, 2, 2), 0);  // records 7, 8 (keys), 9 (data)
    EXPECT_EQ(list_of(first), (std::vector<int>{4, 7, 5, 8, 6, 9}));
    EXPECT_EQ(list_of(second), (std::vector<int>{2, 3}));

    int lo = 0, hi = 0, top = 0, created = 0, deleted = 0;
    dorvel::GTRNGE(first, 2, lo, hi, top, created, deleted);
    EXPECT_EQ(hi - lo + 1, 2);
    EXPECT_EQ(directory_word(lo), 5);
    dorvel::GTRNGE(first, 0, lo, hi, top, created, deleted);
    EXPECT_EQ(directory_word(lo), 6);
    EXPECT_EQ(directory_word(hi), 9);
    EXPECT_TRUE(shows(stop_text([&] { dorvel::GTRNGE(first, 3, lo, hi, top, created, deleted); }),
                      {"SYSTEM ERROR IN ROUTINE: GTRNGE", "NO SUCH SEARCH KEY."}));
}

TEST_F(DirectoriesTest, OverflowIsRefusedAndChangesNothing)
{
    create_model(8);
    const int entry = add_type(100, 0);
    // The words left behind the last list word. Asking for one more record than that is the
    // smallest request that must fail.
    const int room = dorvel::kWordsPerRecord - directory_word(dorvel::kListLast);
    std::vector<std::int32_t> before(dorvel::kWordsPerRecord);
    for (int w = 1; w <= dorvel::kWordsPerRecord; ++w)
        before[static_cast<std::size_t>(w - 1)] = directory_word(w);
    EXPECT_EQ(grow(entry, room + 1, 0, 0), dorvel::kDirectoryOverflow);
    EXPECT_TRUE(shows(messages(), {"DIRECTORY OVERFLOW."}));
    for (int w = 1; w <= dorvel::kWordsPerRecord; ++w)
        ASSERT_EQ(directory_word(w), before[static_cast<std::size_t>(w - 1)]) << "word " << w;
    // The record count on file is still 1, so the refusal came before any record was added.
    dorvel::SAVFIL();
    EXPECT_EQ(image().word(1, dorvel::kRecordCount), 1);
}

TEST_F(DirectoriesTest, DeletedDirectoryRecordsAreReusedFromTheListEndThenTheRecordThenTheFile)
{
    create_model(8);
    int ierr = 0;
    const int doomed = dorvel::NEWDIR(kUnit, -1, 1, ierr);  // record 2
    make_current(doomed);
    const int entry = add_type(100, 0);
    ASSERT_EQ(grow(entry, 3, 0, 0), 0);  // records 3, 4, 5
    dorvel::DELDIR(kUnit, -1, doomed, ierr);
    ASSERT_EQ(ierr, 0);
    // Deleting the current directory leaves none current, so another must be made current before
    // NEWREC can be given its buffer.
    EXPECT_EQ(dorvel::current_directory_buffer(), -1);
    make_current(1);
    std::vector<int> handed;
    for (int i = 0; i < 5; ++i) {
        int record = 0, buffer = 0, base = 0, main = 0, main_base = 0;
        dorvel::NEWREC(kUnit, record, dorvel::current_directory_buffer(), buffer, base, main, main_base, ierr);
        ASSERT_EQ(ierr, 0);
        handed.push_back(record);
    }
    // The deleted directory's list held 3, 4, 5 and is used up from its end. Its own record 2
    // carries that list and so goes last; only then does the file grow, to record 6.
    EXPECT_EQ(handed, (std::vector<int>{5, 4, 3, 2, 6}));
}

TEST_F(DirectoriesTest, DeletingTheMainDirectoryGathersItsListsIntoItsFirstRecord)
{
    // Record 1 has to stay where it is, so it cannot join the free records as other directory
    // records do. The first record of its lists, 2, takes over the rest of them.
    create_model(8);
    const int entry = add_type(100, 1);
    ASSERT_EQ(grow(entry, 2, 1, 1), 0);  // records 2 (key), 3, 4 (data)
    const int stale_word2 = directory_word(dorvel::kListStartWord);
    int ierr = 0;
    const int other = dorvel::NEWDIR(kUnit, -1, 9, ierr);  // record 5
    make_current(other);
    dorvel::DELDIR(kUnit, -1, 1, ierr);
    ASSERT_EQ(ierr, 0);
    save_and_close();
    {
        const auto file = image();
        EXPECT_EQ(file.word(1, dorvel::kTypeCount), -1);
        EXPECT_EQ(file.word(1, dorvel::kListStartWord), stale_word2);
        EXPECT_EQ(file.word(1, dorvel::kFreeHead), 2);
        // With one type the lists began at word 21, which held record 2 itself. That record is now
        // the carrier, so the list it carries starts one word later with 3 and 4.
        EXPECT_EQ(file.word(2, dorvel::kListFirst), 22);  // first list word + 1
        EXPECT_EQ(file.word(2, dorvel::kListLast), 23);
        EXPECT_EQ(file.word(2, 22), 3);
        EXPECT_EQ(file.word(2, 23), 4);
        EXPECT_TRUE(modelcheck::check(file).empty());
    }
    ASSERT_EQ(open(Disposition::Old), 0);
    EXPECT_EQ(dorvel::NEWDIR(kUnit, -1, 1, ierr), 1);
    make_current(1);
    int record = 0, buffer = 0, base = 0, main = 0, main_base = 0;
    // The carried list is used from its end, 4 then 3, then the carrier 2. Record 5 still belongs
    // to the other directory, so the next one is new.
    for (int expected : {4, 3, 2, 6}) {
        dorvel::NEWREC(kUnit, record, dorvel::current_directory_buffer(), buffer, base, main, main_base, ierr);
        EXPECT_EQ(record, expected);
    }
}

TEST_F(DirectoriesTest, DeletingTheCurrentDirectoryLeavesNoPinBehind)
{
    // With only three buffers, a pin left behind by each of the fifteen deletions would soon leave
    // no buffer to read into. From the second round on, the directories are also made while none
    // is current.
    create_model(3);
    int ierr = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::vector<int> made;
        for (int i = 0; i < 3; ++i)
            made.push_back(dorvel::NEWDIR(kUnit, -1, i, ierr));
        for (int record : made) {
            make_current(record);
            dorvel::DELDIR(kUnit, -1, record, ierr);  // needs a buffer for its ring neighbours
            ASSERT_EQ(ierr, 0);
        }
    }
    make_current(1);
    save_and_close();
    EXPECT_TRUE(problems().empty());
}

// A new record the file cannot take, or whose saved neighbours the journal
// cannot take first, stops the run as every failed write of the model does:
// the command under way is taken back by the windup, never left half made
// while the run goes on. After the save the first write is the journal's
// header, then each new record grows the file.
TEST_F(DirectoriesTest, ExtensionThatCannotBeWrittenStopsTheRun)
{
    // 0 fails the journal's header, 1 the first new record and 2 the second. Three records are
    // asked for, so in each round there is still a write left to fail.
    for (int skip : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "writes before the failure: " << skip);
        create_model(8);
        const int entry = add_type(100, 0);
        dorvel::SAVFIL();
        platform::fail_system_call(platform::SystemCall::Write, ENOSPC, skip);
        EXPECT_TRUE(shows(stop_text([&] { grow(entry, 3, 0, 0); }),
                          {"FAILURE TO CREATE FILE-RECORD.", "608:", "SYSTEM ERROR IN ROUTINE: NEWREC"}));
        // Drops the state of the stopped run, so that the next round can create its model from the
        // start.
        dorvel::reset_for_tests();
    }
}

// GTRNGE is given a position in the directory, 11 being where the first entry would be. Without a
// directory it stops the run, unlike the routines in the next test that take a type number and
// report back to their caller.
TEST_F(DirectoriesTest, ClosingLeavesNoCurrentDirectoryAndNothingInThePool)
{
    create_model(8);
    dorvel::CLSFIL(kUnit, -1);
    EXPECT_EQ(dorvel::current_directory_buffer(), -1);
    std::string text = stop_text([] {
        int first = 0, last = 0, top = 0, created = 0, deleted = 0;
        dorvel::GTRNGE(11, 0, first, last, top, created, deleted);
    });
    EXPECT_TRUE(shows(text, {"SYSTEM ERROR IN ROUTINE: GTRNGE", "NO CURRENT DIRECTORY."}));
}

TEST_F(DirectoriesTest, RoutinesNamingATypeSayThereIsNoCurrentDirectory)
{
    create_model(8);
    dorvel::CLSFIL(kUnit, -1);
    struct Case {
        const char* routine;
        std::function<int()> run;  // the count, pointer or status it hands back
        int expected;
    };
    // The count starts at 5 so that the expected 0 must come from ANTDAT itself.
    const Case cases[] = {
        {"ANTDAT",
         [] {
             int count = 5;
             dorvel::ANTDAT(11, count);
             return count;
         },
         0},
        {"NEWDAT",
         [] {
             int ierr = 0;
             dorvel::NEWDAT(11, 2, ierr);
             return ierr;
         },
         -35},
        {"GPTNXT", [] { return dorvel::GPTNXT(11, 1); }, -1},
        {"GPTKEY",
         [] {
             int position = 0;
             return dorvel::GPTKEY(11, 1, 3, position);
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        // Messages pile up over the cases; only the text added by this one is searched, or the
        // first case would satisfy all the others.
        const std::size_t before = messages().size();
        EXPECT_EQ(c.run(), c.expected);
        EXPECT_TRUE(shows(messages().substr(before), {"NO CURRENT DIRECTORY."}));
    }
}

TEST_F(DirectoriesTest, BackupOtherThanMinusOneStops)
{
    create_model(8);
    const std::string text = stop_text([] { dorvel::CLSFIL(kUnit, 0); });
    EXPECT_TRUE(shows(text, {"SYSTEM ERROR IN ROUTINE: CLSFIL", "BACKUP-FILE NOT IMPLEMENTED."}));
}

}  // namespace

namespace {

// Uses the same type number in several directories, so that a key found or missed tells whose
// pairs were searched.
class HeldKeysTest : public StoreTest {
protected:
    // n instances of a one-key type in the current directory, keys from
    // first up in steps of 2; their pointers.
    static std::vector<int> make_keyed(int type, int n, int first)
    {
        // Three instances from 100 get the keys 100, 102 and 104. Callers choose starts far enough
        // apart that the ranges of two directories do not meet.
        int ierr = 0;
        dorvel::NEWTYP(type, 2, 1, 1, 0, 0, 1, 0, ierr);
        std::vector<int> pointers;
        for (int i = 0; i < n; ++i) {
            pointers.push_back(dorvel::NEWDAT(type, 1, ierr));
            dorvel::CNGKEY(type, pointers.back(), 1, first + 2 * i);
        }
        return pointers;
    }

    // Gives the pointer of the instance with exactly this key, or -1 when the current directory
    // has none.
    static int find(int type, std::int32_t key)
    {
        int position = 0;
        return dorvel::GPTKEY(type, 1, key, position);
    }
};

// A directory made current again finds its pairs as it left them, changed
// ones included; one deleted, or a file made afresh, leaves nothing of its
// pairs to a directory made later at its record.
TEST_F(HeldKeysTest, HeldPairsFollowTheirDirectoryAndGoWithIt)
{
    create_model(8);
    int ierr = 0;
    const int second = dorvel::NEWDIR(kUnit, -1, 2, ierr);
    make_current(second);
    const std::vector<int> old_pointers = make_keyed(5, 40, 100);
    make_current(1);
    const std::vector<int> main_pointers = make_keyed(5, 30, 1000);
    make_current(second);
    EXPECT_EQ(find(5, 100), old_pointers[0]);
    EXPECT_EQ(find(5, 1000), -1);
    // Nothing is saved between this change and leaving the directory, so key 7 can be found later
    // only if the changed pairs were kept on leaving.
    dorvel::CNGKEY(5, old_pointers[0], 1, 7);  // changed, then left
    make_current(1);
    EXPECT_EQ(find(5, 1002), main_pointers[1]);
    make_current(second);
    EXPECT_EQ(find(5, 7), old_pointers[0]);
    EXPECT_EQ(find(5, 100), -1);

    make_current(1);
    dorvel::DELDIR(kUnit, -1, second, ierr);
    ASSERT_EQ(ierr, 0);
    // The records of its lists are given out first, then its own.
    int again = -1;
    // Other directories may be made on the way until the old record number comes up again; ten
    // tries bound the search. Only a directory at the very same record could pick up pairs left
    // under that number.
    for (int tries = 0; tries < 10 && again != second; ++tries)
        again = dorvel::NEWDIR(kUnit, -1, 3, ierr);
    ASSERT_EQ(again, second);
    make_current(second);
    const std::vector<int> new_pointers = make_keyed(5, 10, 500);
    EXPECT_EQ(find(5, 7), -1);
    EXPECT_EQ(find(5, 500), new_pointers[0]);

    // The same question for record 1: the file is made afresh while pairs with keys from 1000 up
    // had been held for it, and the new directory there must not find them.
    dorvel::NITFIL(kUnit, -1, ierr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(dorvel::NEWDIR(kUnit, -1, 77, ierr), 1);
    make_current(1);
    const std::vector<int> fresh = make_keyed(5, 5, 2000);
    EXPECT_EQ(find(5, 1000), -1);
    EXPECT_EQ(find(5, 2000), fresh[0]);
}

}  // namespace

namespace {

// A directory's change number stays while its words are only read, and
// moves with a change of its data words or of its held key pairs made while
// it is current, never with another directory's; making a directory or the
// file afresh moves them all.
TEST_F(HeldKeysTest, ChangeNumbersMoveWithTheirOwnDirectoryOnly)
{
    create_model(8);
    int ierr = 0;
    const int second = dorvel::NEWDIR(kUnit, -1, 2, ierr);
    make_current(second);
    const std::vector<int> pointers = make_keyed(5, 10, 100);
    make_current(1);
    const std::vector<int> main_pointers = make_keyed(5, 10, 1000);
    const auto number = [](int record) { return dorvel::directory_changes(kUnit, record); };
    // These are baselines. After each change that should move a number, the baseline is taken
    // again, so every check covers one step only.
    std::uint64_t own = number(second);
    std::uint64_t main = number(1);
    EXPECT_NE(own, 0U);

    make_current(second);
    EXPECT_EQ(find(5, 102), pointers[1]);
    int index = 0;
    int length = 0;
    dorvel::BUFDAT(5, pointers[1], index, length);
    std::int32_t value = 0;
    dorvel::GEINVA(index, 0, length, value);
    make_current(1);
    EXPECT_EQ(number(second), own) << "reading changed nothing";
    EXPECT_EQ(number(1), main);

    dorvel::CNGKEY(5, main_pointers[0], 1, 7);
    EXPECT_EQ(number(second), own);
    EXPECT_NE(number(1), main) << "a key pair of the main directory changed";
    main = number(1);

    make_current(second);
    dorvel::CNGKEY(5, pointers[0], 1, 9);
    EXPECT_NE(number(second), own) << "asked while current, before the pairs are written";
    own = number(second);
    // Writes the value read above plus one to another instance, and asks only after the directory
    // was left. The key change before it was asked about while the directory was still current, so
    // both moments are covered.
    dorvel::BUFDAT(5, pointers[2], index, length);
    dorvel::PUINVA(index, 0, length, value + 1);
    make_current(1);
    EXPECT_NE(number(second), own) << "a data word changed";
    EXPECT_EQ(number(1), main);

    own = number(second);
    main = number(1);
    // Here no word of the second or the main directory is edited by the test, yet both numbers
    // must move. A holder of an old number therefore has to treat it as out of date after any
    // directory is made.
    const int third = dorvel::NEWDIR(kUnit, -1, 3, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NE(number(second), own);
    EXPECT_NE(number(1), main);
    EXPECT_NE(number(third), own);

    own = number(second);
    dorvel::NITFIL(kUnit, -1, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NE(number(second), own);
}

}  // namespace

namespace {

// Changes made inside a MarkChanges scope move a directory's number as any
// change does but leave its number beside marks alone; a change outside
// moves both, whether it comes before or after marks in the same directory
// and whether asked while the directory is current or after it was left.
TEST_F(HeldKeysTest, MarkedChangesLeaveTheNumberBesideMarksAlone)
{
    create_model(8);
    int ierr = 0;
    const int second = dorvel::NEWDIR(kUnit, -1, 2, ierr);
    make_current(second);
    const std::vector<int> pointers = make_keyed(5, 4, 100);
    make_current(1);
    const std::vector<int> main_pointers = make_keyed(5, 4, 1000);
    // Both numbers are read together, so that a step can be judged on each: the first must move
    // for every step, the second only where a change lies outside the marks.
    struct Numbers {
        std::uint64_t all;
        std::uint64_t beside;
    };
    const auto numbers = [](int record) {
        return Numbers{dorvel::directory_changes(kUnit, record), dorvel::directory_changes_beside_marks(kUnit, record)};
    };
    const auto put_word = [](int pointer, std::int32_t value) {
        int index = 0;
        int length = 0;
        dorvel::BUFDAT(5, pointer, index, length);
        dorvel::PUINVA(index, 0, length, value);
    };
    // The scope object lives to the end of the lambda, so the write falls inside it and marking
    // ends on return.
    const auto mark = [&](int pointer, std::int32_t value) {
        const dorvel::MarkChanges marks;
        put_word(pointer, value);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool moves_beside;
    };
    // The steps run twice, and the second pass writes the same key 7 and the same word 3 again.
    // The numbers are expected to move even so: a write counts, not a difference in value.
    const Step steps[] = {
        {"a marked word", [&] { mark(pointers[0], 1); }, false},
        {"a marked word, then a key",
         [&] {
             mark(pointers[0], 2);
             dorvel::CNGKEY(5, pointers[1], 1, 7);
         },
         true},
        {"a word, then a marked one",
         [&] {
             put_word(pointers[2], 3);
             mark(pointers[0], 4);
         },
         true},
        {"marked words in nested scopes",
         [&] {
             // The inner scope opened by mark ends before the second write. That write must still
             // count as marked, so closing an inner scope may not end the outer one.
             const dorvel::MarkChanges outer;
             mark(pointers[0], 5);
             put_word(pointers[1], 6);
         },
         false},
    };
    for (const bool left : {false, true}) {
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << step.what << (left ? ", asked after leaving" : ", asked while current"));
            make_current(second);
            // Taken before the visit to the main directory, so the later comparison would also
            // show a number moved by merely switching directories.
            const Numbers own = numbers(second);
            make_current(1);
            const Numbers main = numbers(1);
            make_current(second);
            step.change();
            // One pass asks while the changes are still in the current directory, the other after
            // leaving it, when the number has to come from what was kept for that directory.
            if (left)
                make_current(1);
            const Numbers now = numbers(second);
            EXPECT_NE(now.all, own.all);
            EXPECT_EQ(now.beside != own.beside, step.moves_beside);
            const Numbers main_now = numbers(1);
            EXPECT_EQ(main_now.all, main.all);
            EXPECT_EQ(main_now.beside, main.beside);
        }
    }
    make_current(1);
    // A marked change comes last before the new directory is made, which must move the numbers
    // beside marks as well, whatever was marked before.
    mark(main_pointers[0], 1);
    const Numbers own = numbers(second);
    dorvel::NEWDIR(kUnit, -1, 3, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NE(numbers(second).beside, own.beside) << "a directory made moves every number";
    EXPECT_NE(numbers(1).beside, own.beside);
}

}  // namespace
