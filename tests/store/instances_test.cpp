#include <climits>

#include "tests/store/store_fixture.h"

namespace {

class InstancesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        create_model(8);
    }

    static void declare(int type, int length, int own, int links, int keys)
    {
        int ierr = 0;
        dorvel::NEWTYP(type, 2, length, own, links, 0, keys, 0, ierr);
        ASSERT_EQ(ierr, 0);
    }

    static int make(int type, int n)
    {
        int ierr = 0;
        const int pointer = dorvel::NEWDAT(type, n, ierr);
        EXPECT_EQ(ierr, 0);
        return pointer;
    }

    static std::vector<int> walk(int type)
    {
        std::vector<int> pointers;
        for (int p = dorvel::GPTNXT(type, 1); p != -1; p = dorvel::GPTNXT(type, p))
            pointers.push_back(p);
        return pointers;
    }

    void check_file()
    {
        dorvel::SAVFIL();
        const auto found = problems();
        EXPECT_TRUE(found.empty()) << found.front();
    }
};

TEST_F(InstancesTest, InstancesFollowTheHeaderLayout)
{
    declare(10, 1, 1, 0, 1);  // length word, own pointer, one key: 4 + n words
    EXPECT_EQ(make(10, 3), 6);
    EXPECT_EQ(make(10, 3), 13);
    std::int32_t key = 0;
    dorvel::GVAKEY(10, 6, 1, key);
    EXPECT_EQ(key, 1);
    dorvel::GVAKEY(10, 13, 1, key);
    EXPECT_EQ(key, 2);
    int index = 0, length = 0;
    dorvel::BUFDAT(10, 13, index, length);
    EXPECT_EQ(length, 3);
    dorvel::PUINVA(index, 2, length, 42);
    std::int32_t value = 0;
    dorvel::GEINVA(index, 2, length, value);
    EXPECT_EQ(value, 42);

    declare(20, 1, 0, 0, 0);  // length word only: max(2 + n, 4) words
    EXPECT_EQ(make(20, 1), 6);
    EXPECT_EQ(make(20, 2), 10);
    EXPECT_EQ(make(20, 3), 14);
    EXPECT_EQ(make(20, 1), 19);

    declare(30, 0, 0, 0, 0);  // no header: instances are their words
    EXPECT_EQ(make(30, 3), 1);
    EXPECT_EQ(make(30, 3), 4);
    check_file();
}

TEST_F(InstancesTest, AnInstanceNeverCrossesARecord)
{
    declare(10, 1, 0, 0, 0);        // instances of n + 2 words, at least 4
    EXPECT_EQ(make(10, 16377), 6);  // ends exactly at the record's last word
    EXPECT_EQ(make(10, 1), 16385);
    EXPECT_EQ(make(10, 16375), 16389);  // ends at 32765
    // 32766 .. 32769 would take one word of the next record.
    EXPECT_EQ(make(10, 2), 32769);
    EXPECT_EQ(walk(10), (std::vector<int>{6, 16385, 16389, 32769}));
    int ierr = 0;
    EXPECT_TRUE(
        shows(stop_text([&] { dorvel::NEWDAT(10, 16383, ierr); }),
              {"SYSTEM ERROR IN ROUTINE: NEWDAT", "NO. OF WORDS  16383:", "TOO LARGE OR TOO SMALL DATA-INSTANCE."}));
}

TEST_F(InstancesTest, FirstInstanceTooLargeForTheFirstRecordIsRefused)
{
    declare(10, 1, 0, 0, 0);
    int ierr = 0;
    EXPECT_TRUE(shows(stop_text([&] { dorvel::NEWDAT(10, 16378, ierr); }), {"TOO LARGE OR TOO SMALL DATA-INSTANCE."}));
}

TEST_F(InstancesTest, GapsAreReusedWholeInTheirOrder)
{
    declare(10, 1, 0, 1, 0);  // keyless, with links: n + 4 words
    std::vector<int> made;
    for (int n : {5, 3, 3, 3, 6})
        made.push_back(make(10, n));
    dorvel::DELDAT(10, made[0]);  // a gap of 9
    dorvel::DELDAT(10, made[1]);  // three gaps of 7, deleted in this order
    dorvel::DELDAT(10, made[3]);
    dorvel::DELDAT(10, made[2]);
    check_file();
    EXPECT_EQ(walk(10), (std::vector<int>{made[4]}));
    // A 7-word request takes the size-7 chain: its head, then the most recent.
    EXPECT_EQ(make(10, 3), made[1]);
    EXPECT_EQ(make(10, 3), made[2]);
    EXPECT_EQ(make(10, 3), made[3]);
    const int whole = make(10, 1);  // 5 words fit the gap of 9, taken whole
    EXPECT_EQ(whole, made[0]);
    int index = 0, length = 0;
    dorvel::BUFDAT(10, whole, index, length);
    EXPECT_EQ(length, 1);
    check_file();
}

TEST_F(InstancesTest, NewInstanceHandsBackWhatBufdatAndGvakeyFind)
{
    struct Kind {
        int type, length, own, links, keys;
    };
    const Kind kinds[] = {
        {10, 1, 1, 1, 2},  // every header word
        {11, 1, 1, 0, 0},  // keyless: gaps on the size chain
        {12, 1, 0, 0, 1},
        {13, 0, 0, 0, 0},  // no header: BUFDAT knows no length
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(testing::Message() << "type " << k.type);
        declare(k.type, k.length, k.own, k.links, k.keys);
        std::vector<int> made;
        const auto check_new = [&](int n) {
            int ierr = 0;
            const dorvel::NewInstance instance = dorvel::new_instance(k.type, n, ierr);
            ASSERT_EQ(ierr, 0);
            made.push_back(instance.pointer);
            int index = 0, length = 0;
            dorvel::BUFDAT(k.type, instance.pointer, index, length);
            EXPECT_EQ(instance.index, index) << instance.pointer;
            EXPECT_EQ(instance.length, length) << instance.pointer;
            for (int key = 1; key <= std::min(k.keys, 2); ++key) {
                std::int32_t value = 0;
                dorvel::GVAKEY(k.type, instance.pointer, key, value);
                EXPECT_EQ(instance.keys[static_cast<std::size_t>(key - 1)], value) << instance.pointer;
            }
        };
        // The first instance, one in the same record, one that opens a
        // record, one after it, and one in a deleted instance's place (an
        // instance without header words is never deleted).
        for (int n : {3, 2, 16300, 4})
            check_new(n);
        if (k.length + k.own + k.links + k.keys > 0) {
            dorvel::DELDAT(k.type, made[1]);
            check_new(2);
            EXPECT_EQ(made.back(), made[1]);
        }
    }
    check_file();
}

TEST_F(InstancesTest, WordsOfANewInstanceGoWhereBufdatFindsThemAfterItsRecordWasPutOut)
{
    declare(10, 1, 1, 1, 1);
    declare(11, 1, 0, 0, 0);
    int ierr = 0;
    const dorvel::NewInstance instance = dorvel::new_instance(10, 3, ierr);
    ASSERT_EQ(ierr, 0);
    // Records of full instances of another type, each its own pattern,
    // until the pool holds none of the first record in that buffer.
    const auto pattern = [](int i) { return std::vector<std::int32_t>(16000, 1000 + i); };
    std::vector<int> fillers;
    for (int i = 0; i < 12; ++i) {
        fillers.push_back(make(11, 16000));
        int index = 0, length = 0;
        dorvel::BUFDAT(11, fillers.back(), index, length);
        dorvel::PUINAR(index, 0, length, pattern(i), length);
    }
    // The new instance's data words are zeros: another record is there now.
    ASSERT_NE(dorvel::pool_word(instance.index), 0) << "the record is still where it was made";
    dorvel::put_new_words(10, instance, 0, std::vector<std::int32_t>{7, 8, 9});
    int index = 0, length = 0;

    dorvel::BUFDAT(10, instance.pointer, index, length);
    std::vector<std::int32_t> words(3);
    dorvel::GEINAR(index, 0, length, words, 3);
    EXPECT_EQ(words, (std::vector<std::int32_t>{7, 8, 9}));
    for (int i = 0; i < 12; ++i) {
        dorvel::BUFDAT(11, fillers[static_cast<std::size_t>(i)], index, length);
        std::vector<std::int32_t> held(static_cast<std::size_t>(length));
        dorvel::GEINAR(index, 0, length, held, length);
        EXPECT_EQ(held, pattern(i)) << "filler " << i;
    }
    check_file();
}

TEST_F(InstancesTest, AGapWhoseHeaderGrewKeepsItsPlaceInTheSizeChain)
{
    declare(10, 1, 0, 0, 0);         // n + 2 words
    const int ten = make(10, 8);     // 6 .. 15
    make(10, 16350);                 // 16 .. 16367
    const int tail = make(10, 3);    // 16368 .. 16372, the top instance
    dorvel::DELDAT(10, tail);        // a gap of 5
    EXPECT_EQ(make(10, 20), 16385);  // skips the record's tail: the gap's header grows to 17
    dorvel::DELDAT(10, ten);         // chained by size: after the gap of 5
    check_file();
    EXPECT_EQ(make(10, 13), tail);  // 15 words fit the grown gap, taken whole
    check_file();
}

TEST_F(InstancesTest, TheDumpListsEachTypesInstances)
{
    declare(10, 1, 1, 0, 1);
    make(10, 3);
    const int deleted = make(10, 2);
    make(10, 1);
    dorvel::DELDAT(10, deleted);
    dorvel::SAVFIL();
    const std::string listing = modelcheck::dump(image());
    EXPECT_TRUE(shows(listing, {"type 10", "created 3, deleted 1", "instance 1: header 5", "instance 6: header 7, words 3",
                                "instance 13: header -6", "instance 19: header 5, words 1"}))
        << listing;
}

TEST_F(InstancesTest, KeyedGapsAreFoundThroughTheDeletedPairs)
{
    declare(10, 1, 1, 0, 2);        // n + 5 words, at least 4
    const int small = make(10, 1);  // 6 words
    const int large = make(10, 6);  // 11 words
    const int kept = make(10, 1);
    dorvel::DELDAT(10, large);
    dorvel::DELDAT(10, small);
    check_file();
    EXPECT_EQ(make(10, 2), large);  // 7 words: the first gap big enough
    EXPECT_EQ(make(10, 1), small);
    EXPECT_EQ(make(10, 1), kept + 6);
    check_file();
}

TEST_F(InstancesTest, TypesAreDeclaredOnceAndComparedAfter)
{
    declare(10, 1, 0, 0, 63);
    int ierr = 0;
    dorvel::NEWTYP(10, 0, 1, 0, 0, 0, 63, 0, ierr);  // the same again: nothing changes
    EXPECT_EQ(ierr, 0);
    declare(5, 0, 1, 0, 0);
    int missing = -1, length = -1, own = -1, links = -1, tree = -1, keys = -1;
    dorvel::INQTYP(5, missing, length, own, links, tree, keys, ierr);
    EXPECT_EQ(std::vector<int>({missing, length, own, links, tree, keys, ierr}), std::vector<int>({0, 0, 1, 0, 0, 0, 0}));
    dorvel::INQTYP(7, missing, length, own, links, tree, keys, ierr);
    EXPECT_EQ(std::vector<int>({missing, length, keys, ierr}), std::vector<int>({1, 0, 0, 0}));
    check_file();

    struct Case {
        int type, mode, keys;
        const char* line;
    };
    const Case cases[] = {
        {10, 2, 62, "DATA-TYPE     10: UNEXPECTED DATA-TYPE ATTRIBUTE."},
        {11, 0, 0, "DATA-TYPE      11 DOES NOT EXIST."},
        {10, 1, 63, "DATA-TYPE      10 ALREADY EXISTS."},
        {12, 2, 64, "DATA-TYPE     12; NO. OF KEYS     64:"},
    };
    for (const Case& c : cases) {
        create_model(8);
        declare(10, 1, 0, 0, 63);
        EXPECT_TRUE(shows(stop_text([&] { dorvel::NEWTYP(c.type, c.mode, 1, 0, 0, 0, c.keys, 0, ierr); }),
                          {"SYSTEM ERROR IN ROUTINE: NEWTYP", c.line}))
            << c.line;
        dorvel::reset_for_tests();
    }
}

TEST_F(InstancesTest, ProvisionalKeysStopAtTheLargestInteger)
{
    declare(10, 0, 0, 0, 1);
    const int first = make(10, 1);
    const int second = make(10, 1);
    dorvel::CNGKEY(10, second, 1, INT_MAX);
    const int third = make(10, 1);
    std::int32_t key = 0;
    dorvel::GVAKEY(10, third, 1, key);
    EXPECT_EQ(key, INT_MAX);
    std::int32_t value = 0;
    EXPECT_EQ(dorvel::GPTSEQ(10, 1, 1, value), first);
    EXPECT_EQ(dorvel::GPTSEQ(10, 1, 3, value), third);
    int position = 0;
    EXPECT_EQ(dorvel::GPTKEY(10, 1, INT_MAX, position), third);
    EXPECT_EQ(position, 3);
    check_file();
}

TEST_F(InstancesTest, TextIsPackedFourCharactersAWord)
{
    declare(10, 1, 0, 0, 0);
    const int pointer = make(10, 3);
    int index = 0, length = 0;
    dorvel::BUFDAT(10, pointer, index, length);
    dorvel::PUCHVA(index, 0, length, "HELLO", 5);
    std::int32_t second = 0;
    dorvel::GEINVA(index, 1, length, second);
    EXPECT_EQ(second, dorvel::pack_text("O   "));
    std::string text;
    dorvel::GECHVA(index, 0, length, text, 6);
    EXPECT_EQ(text, "HELLO ");
    dorvel::PUREVA(index, 2, length, 1.5f);
    float real = 0;
    dorvel::GEREVA(index, 2, length, real);
    EXPECT_EQ(real, 1.5f);
    EXPECT_TRUE(shows(stop_text([&] { dorvel::PUCHVA(index, 1, length, "TWELVE CHARS", 12); }),
                      {"SYSTEM ERROR IN ROUTINE: PUCHVA", "OUTSIDE RANGE OF DATA-INSTANCE."}));
}

TEST_F(InstancesTest, DamagedHeadersStopInsteadOfWalkingOn)
{
    declare(10, 1, 0, 0, 0);
    const int pointer = make(10, 2);
    make(10, 2);
    int index = 0, length = 0;
    dorvel::BUFDAT(10, pointer, index, length);
    dorvel::pool_word(index - 2) = 0;  // the header
    EXPECT_TRUE(
        shows(stop_text([] { dorvel::GPTNXT(10, 1); }), {"SYSTEM ERROR IN ROUTINE: GPTNXT", "ILLEGAL POINTER VALUE."}));
}

// Each damage of an instance's header words, or a pointer beside the
// area, stops BUFDAT with its message before any word is handed back.
TEST_F(InstancesTest, DamagedInstancesStopBufdat)
{
    declare(10, 1, 1, 1, 1);  // header: size, two links, length, own pointer, key
    const int pointer = make(10, 3);
    const int last = make(10, 3);
    int index = 0, length = 0;
    dorvel::BUFDAT(10, pointer, index, length);
    ASSERT_EQ(length, 3);
    const int header = index - 6;
    struct Damage {
        const char* what;
        int word;  // from the header; -1: none, the pointer is bad
        std::int32_t value;
        int at;  // the pointer handed to BUFDAT
        std::string_view message;
    };
    constexpr std::string_view bad = "ILLEGAL POINTER VALUE.";
    const Damage damages[] = {
        {"header zero", 0, 0, pointer, bad},
        {"header of a deleted instance", 0, -10, pointer, "ATTEMPT TO ACCESS DELETED DATA-INSTANCE."},
        {"header beyond the record", 0, dorvel::kWordsPerRecord, pointer, bad},
        {"largest header", 0, INT_MAX, pointer, bad},
        {"own pointer", 4, pointer + 1, pointer, bad},
        {"length beyond the header", 3, 4, pointer, bad},
        {"negative length", 3, -1, pointer, bad},
        {"largest length", 3, INT_MAX, pointer, bad},
        {"pointer past the top", -1, 0, last + 10, bad},
        {"pointer zero", -1, 0, 0, bad},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const std::int32_t kept = d.word >= 0 ? dorvel::pool_word(header + d.word) : 0;
        if (d.word >= 0)
            dorvel::pool_word(header + d.word) = d.value;
        const int at = d.at;
        EXPECT_TRUE(shows(stop_text([at] {
                              int i = 0, n = 0;
                              dorvel::BUFDAT(10, at, i, n);
                          }),
                          {"SYSTEM ERROR IN ROUTINE: BUFDAT", d.message}));
        if (d.word >= 0)
            dorvel::pool_word(header + d.word) = kept;
    }
    dorvel::BUFDAT(10, pointer, index, length);  // whole again
    EXPECT_EQ(length, 3);
}

// Pointer 1 is the type's first instance, which holds the type's lists,
// and pointers 2 to 5 lie inside it: a pointer damaged into one of them
// names no instance, whether the type's instances carry an own pointer (in
// a type without links the first instance's third word, its list head,
// stays 1 and would pass for one) or none to tell.
TEST_F(InstancesTest, PointersToTheFirstInstanceStopBufdat)
{
    declare(10, 1, 0, 0, 0);  // header: size, length
    declare(11, 1, 1, 0, 0);  // header: size, length, own pointer
    make(10, 2);
    make(11, 2);
    for (const int type : {10, 11}) {
        for (const int pointer : {1, 2, 3, 4, 5}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", pointer " << pointer);
            EXPECT_TRUE(shows(stop_text([type, pointer] {
                                  int index = 0, length = 0;
                                  dorvel::BUFDAT(type, pointer, index, length);
                              }),
                              {"SYSTEM ERROR IN ROUTINE: BUFDAT", "ILLEGAL POINTER VALUE."}));
        }
    }
}

TEST_F(InstancesTest, WalksSkipDeletedInstancesAndEndWithNoPointer)
{
    declare(10, 1, 1, 1, 0);
    EXPECT_EQ(dorvel::GPTNXT(10, 1), -1);
    const int a = make(10, 1);
    const int b = make(10, 1);
    dorvel::DELDAT(10, a);
    dorvel::DELDAT(10, b);
    EXPECT_EQ(dorvel::GPTNXT(10, 1), -1);
    int count = -1;
    dorvel::ANTDAT(10, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(shows(stop_text([&] { dorvel::DELDAT(10, a); }), {"ATTEMPT TO ACCESS DELETED DATA-INSTANCE."}));
}

}  // namespace
