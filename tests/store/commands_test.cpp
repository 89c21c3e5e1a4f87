// A command taken back leaves the model as it was at the command's start:
// in the pool, on file, in the held key pairs and in the record count.
#include <array>
#include <cstdlib>
#include <random>

#include "tests/store/store_fixture.h"

namespace {

constexpr int kLinkedType = 10;  // keyless, with links: gaps are reused
constexpr int kKeyedType = 20;  // one search key

int rollback_rounds()
{
    const char* text = std::getenv("QUBRIX_TEST_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? std::min(n, 40) : 40;
}

// The model as the store's routines read it: every instance with its data
// words, and the order of the search key.
std::vector<std::int32_t> model_words()
{
    std::vector<std::int32_t> words;
    for (int type : {kLinkedType, kKeyedType}) {
        int count = 0;
        dorvel::ANTDAT(type, count);
        words.push_back(count);
        for (int p = dorvel::GPTNXT(type, 1); p != -1; p = dorvel::GPTNXT(type, p)) {
            int index = 0, length = 0;
            dorvel::BUFDAT(type, p, index, length);
            words.push_back(p);
            for (int i = 0; i < length; ++i)
                words.push_back(dorvel::pool_word(index + i));
        }
    }
    std::int32_t value = 0;
    for (int n = 1;; ++n) {
        const int p = dorvel::GPTSEQ(kKeyedType, 1, n, value);
        if (p == -1)
            break;
        words.push_back(p);
        words.push_back(value);
    }
    return words;
}

// Makes, changes and deletes instances; some are large, so that records
// are added and the small pool writes changed ones back.
void edit_model(std::mt19937& random, int steps)
{
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int s = 0; s < steps; ++s) {
        const int type = pick(2) == 0 ? kLinkedType : kKeyedType;
        int count = 0;
        dorvel::ANTDAT(type, count);
        if (count == 0 || pick(100) < 60) {
            int ierr = 0;
            const int n = 1 + pick(pick(4) == 0 ? 9000 : 20);
            const int p = dorvel::NEWDAT(type, n, ierr);
            ASSERT_EQ(ierr, 0);
            int index = 0, length = 0;
            dorvel::BUFDAT(type, p, index, length);
            for (int i = 0; i < n; ++i)
                dorvel::PUINVA(index, i, length, static_cast<std::int32_t>(random()));
            continue;
        }
        int p = dorvel::GPTNXT(type, 1);
        for (int skip = pick(count); skip > 0; --skip)
            p = dorvel::GPTNXT(type, p);
        if (type == kKeyedType && pick(3) == 0)
            dorvel::CNGKEY(type, p, 1, pick(1000));
        else
            dorvel::DELDAT(type, p);
    }
}

class CommandsTest : public StoreTest {
protected:
    // A model of both types, edited by `steps` from the seed.
    std::mt19937 edited_model(unsigned seed, int steps, int buffers = dorvel::kMinimumBuffers)
    {
        create_model(buffers);
        int ierr = 0;
        dorvel::NEWTYP(kLinkedType, 1, 1, 1, 1, 0, 0, 0, ierr);
        dorvel::NEWTYP(kKeyedType, 1, 1, 1, 0, 0, 1, 0, ierr);
        EXPECT_EQ(ierr, 0);
        std::mt19937 random(seed);
        edit_model(random, steps);
        return random;
    }
    std::int64_t records_on_file()
    {
        std::int64_t count = 0;
        EXPECT_EQ(platform::count_direct_records(kUnit, count), 0);
        return count;
    }
};

// By the pool's size: a small pool writes changed records back within a
// command; a large one holds them changed over many commands, their words
// kept from one mark to the next, and a large command there changes more
// records than a mark keeps in memory.
class CommandsByPoolTest : public CommandsTest, public testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Pools, CommandsByPoolTest, testing::Values(dorvel::kMinimumBuffers, 600));

TEST_P(CommandsByPoolTest, ACommandTakenBackLeavesTheModelOfItsStartAndTheStoreGoesOn)
{
    std::mt19937 random = edited_model(20261216, 200, GetParam());
    dorvel::SAVFIL();
    for (int round = 0; round < rollback_rounds(); ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Whole commands, small or large, then the one taken back; now and
        // then a save between, as an opening makes.
        for (int whole = 1 + round % 3; whole > 0; --whole) {
            ASSERT_EQ(dorvel::begin_command(kUnit), 0);
            edit_model(random, 1 + static_cast<int>(random() % (round % 8 == 0 ? 150 : 10)));
        }
        if (round % 7 == 3)
            dorvel::SAVFIL();
        ASSERT_EQ(dorvel::begin_command(kUnit), 0);
        const std::vector<std::int32_t> before = model_words();
        const std::int64_t records = records_on_file();
        edit_model(random, 1 + static_cast<int>(random() % 300));
        ASSERT_EQ(dorvel::roll_back_command(), 0);
        EXPECT_FALSE(dorvel::command_marked());
        EXPECT_EQ(dorvel::current_directory_record(), -1) << "no directory is current after the rollback";
        EXPECT_EQ(records_on_file(), records) << "the records the command added are cut off";
        make_current(1);
        ASSERT_EQ(model_words(), before);
        int counted = 0;
        std::int64_t held = 0;
        EXPECT_EQ(dorvel::check_file_length(kUnit, counted, held), 0) << counted << " counted, " << held << " held";
    }
    const std::vector<std::int32_t> last = model_words();
    save_and_close();
    EXPECT_TRUE(problems().empty()) << problems().front();
    start_messages();
    dorvel::reset_for_tests();
    start(GetParam());
    ASSERT_EQ(open(platform::Disposition::Old), 0);
    make_current(1);
    EXPECT_EQ(model_words(), last) << "the saved model is the one the rollbacks left";
}

// A command's start that finds more changed records than it keeps in memory
// writes the others to the file: each is taken back from where it went.
TEST_F(CommandsTest, AStartAfterALargeCommandKeepsSomeRecordsAndWritesTheRest)
{
    edited_model(5, 0, 600);
    const auto fill_linked = [](std::int32_t value) {
        for (int p = dorvel::GPTNXT(kLinkedType, 1); p != -1; p = dorvel::GPTNXT(kLinkedType, p)) {
            int index = 0, length = 0;
            dorvel::BUFDAT(kLinkedType, p, index, length);
            for (int i = 0; i < length; i += 97)
                dorvel::PUINVA(index, i, length, value + i);
        }
    };
    for (int k = 0; k < 150; ++k) {
        int ierr = 0;
        dorvel::NEWDAT(kLinkedType, 9000, ierr);  // about a record each
        ASSERT_EQ(ierr, 0);
    }
    fill_linked(1);
    ASSERT_EQ(dorvel::begin_command(kUnit), 0);
    const std::vector<std::int32_t> before = model_words();
    fill_linked(2);
    ASSERT_EQ(dorvel::roll_back_command(), 0);
    make_current(1);
    EXPECT_EQ(model_words(), before);
    save_and_close();
    EXPECT_TRUE(problems().empty()) << problems().front();
}

// Small commands that each write a few words of large instances, their
// records changed and kept in memory from one start to the next, the words
// often next to the edges of the blocks a start copies: a command taken
// back leaves exactly the words of its start, those of the commands before
// it included.
TEST_F(CommandsTest, ACommandThatWroteAFewWordsOfItsRecordsIsTakenBackExactly)
{
    edited_model(11, 0, 600);
    std::vector<int> pointers;
    for (int k = 0; k < 4; ++k) {
        int ierr = 0;
        pointers.push_back(dorvel::NEWDAT(kLinkedType, 9000, ierr));  // about half a record each
        ASSERT_EQ(ierr, 0);
    }
    std::mt19937 random(11);
    const auto write_a_few = [&] {
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) {
            int index = 0, length = 0;
            dorvel::BUFDAT(kLinkedType, pointers[random() % pointers.size()], index, length);
            // One word, or three from the last word of a block of 256 words
            // of the record on.
            const int last = 256 * (1 + static_cast<int>(random() % 30)) - 1 - (index - 1) % 256;
            const std::array<std::int32_t, 3> values{static_cast<std::int32_t>(random()), 1, 2};
            if (random() % 2 == 0)
                dorvel::PUINAR(index, last, length, values, 3);
            else
                dorvel::PUINVA(index, static_cast<int>(random() % static_cast<unsigned>(length)), length, values[0]);
        }
    };
    for (int round = 0; round < rollback_rounds(); ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (int whole = 1 + round % 4; whole > 0; --whole) {
            ASSERT_EQ(dorvel::begin_command(kUnit), 0);
            write_a_few();
        }
        ASSERT_EQ(dorvel::begin_command(kUnit), 0);
        const std::vector<std::int32_t> before = model_words();
        write_a_few();
        ASSERT_EQ(dorvel::roll_back_command(), 0);
        make_current(1);
        ASSERT_EQ(model_words(), before);
    }
    save_and_close();
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_F(CommandsTest, NothingIsKeptWithoutAMarkOrWithTheSwitchOff)
{
    edited_model(7, 50);
    EXPECT_EQ(dorvel::roll_back_command(), 0);  // no mark: nothing to take back
    EXPECT_NE(dorvel::current_directory_record(), -1);
    dorvel::set_command_rollback_for_tests(false);
    ASSERT_EQ(dorvel::begin_command(kUnit), 0);
    EXPECT_FALSE(dorvel::command_marked());
    dorvel::set_command_rollback_for_tests(true);
    ASSERT_EQ(dorvel::begin_command(kUnit), 0);
    EXPECT_TRUE(dorvel::command_marked());
    dorvel::CLSFIL(kUnit, -1);
    EXPECT_FALSE(dorvel::command_marked()) << "a closed file ends the command's mark";
}

}  // namespace
