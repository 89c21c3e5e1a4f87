// The checker ends on any file with what it found: every walk is bounded
// by the file, whatever the words say.
#include <fstream>
#include <iterator>

#include "tests/store/store_fixture.h"

namespace {

constexpr int kPlain = 10;  // keyless, with links: a gap chain and a two-way list
constexpr int kKeyed = 20;  // one search key

class ModelcheckTest : public StoreTest {
protected:
    // A saved model with a type of each kind; some instances deleted.
    std::vector<std::byte> model_bytes()
    {
        create_model(8);
        int ierr = 0;
        dorvel::NEWTYP(kPlain, 1, 1, 1, 1, 0, 0, 0, ierr);
        dorvel::NEWTYP(kKeyed, 1, 1, 1, 0, 0, 1, 0, ierr);
        std::vector<int> plain;
        for (int i = 0; i < 40; ++i) {
            plain.push_back(dorvel::NEWDAT(kPlain, 1 + i % 7, ierr));
            const int keyed = dorvel::NEWDAT(kKeyed, 3, ierr);
            // Falling keys put each new pair at the front: the second instance starts with 1001
            // and moves to 999, before 1000. Key order ends up the reverse of the order of making.
            dorvel::CNGKEY(kKeyed, keyed, 1, 1000 - i);
        }
        // Takes out instances 0, 3, 6 up to 39, which is 14 of the 40. It runs after all are made,
        // so no later instance can fill the gaps.
        for (int i = 0; i < 40; i += 3)
            dorvel::DELDAT(kPlain, plain[static_cast<std::size_t>(i)]);
        save_and_close();
        std::vector<std::byte> bytes;
        std::string error;
        EXPECT_TRUE(modelcheck::load(path(), bytes, error)) << error;
        return bytes;
    }

    // Records and words both count from 1, so word 1 of record 2 lies at byte kBytesPerRecord. The
    // record must lie within the bytes, as nothing here checks it.
    static void set_word(std::vector<std::byte>& bytes, int record, int w, std::int32_t value)
    {
        auto* at = bytes.data() + static_cast<std::size_t>(record - 1) * dorvel::kBytesPerRecord;
        dorvel::store_word(std::span<std::byte>(at, dorvel::kBytesPerRecord), w, value);
    }
};

TEST_F(ModelcheckTest, DamagedWordsAreFoundAndEveryWalkEnds)
{
    std::vector<std::byte> good = model_bytes();
    const modelcheck::Image sound(good);
    // The undamaged file must give no findings, or a finding in the cases below would prove
    // nothing about the damage.
    ASSERT_TRUE(modelcheck::check(sound).empty());
    // Record 1's table: the plain type's entry at word 11, the keyed one's at
    // 20, the end marker at 29. The plain type's first data record.
    const int data_record = sound.word(1, sound.word(1, 11));
    // An entry's first word says where in record 1 the type's list of records starts. A keyed type
    // lists its key record first, so the word at this place names the record whose word 2 is the
    // first pair's pointer.
    const int keyed_start = sound.word(1, 20);
    struct Case {
        const char* what;
        int record;
        int word;
        std::int32_t value;
    };
    // Many of the values sit at or near the ends of the 32-bit range, where adding to them or
    // using them as an index before a bound is checked would overflow or leave the file.
    const Case cases[] = {
        {"free chain looping on record 2", 1, dorvel::kFreeHead, 2},
        {"free chain looping on a data record", 1, dorvel::kFreeHead, data_record},
        {"a list start far past the list area", 1, 20, 0x7FFFFFF0},
        {"a list start before the list area", 1, 20, -0x7FFFFFF0},
        {"a created count no key record holds", 1, 20 + dorvel::kEntryCreated, 0x7FFFFFFF},
        {"a top past every record", 1, 11 + dorvel::kEntryTop, 0x7FFFFFFF},
        {"the most negative instance header", data_record, 6, INT32_MIN},
        {"a header of one word", data_record, 6, 1},
        {"a two-way list pointing far away", data_record, 8, 0x7FFFFFFF},
        {"a gap chain pointing far away", data_record, 4, INT32_MIN},
        {"a key pointer far away", sound.word(1, keyed_start), 2, INT32_MIN},
        {"a type count past the record", 1, dorvel::kTypeCount, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that only its own damage is present.
        std::vector<std::byte> bytes = good;
        set_word(bytes, c.record, c.word, c.value);
        // With a head of 2 the chain reads 1, 2, 2, 2 and so on, and a walk that only waited for
        // its end would not return.
        if (c.word == dorvel::kFreeHead)  // the chained record names itself
            set_word(bytes, c.value, dorvel::kFreeHead, c.value);
        const modelcheck::Image image(std::move(bytes));
        EXPECT_FALSE(modelcheck::check(image).empty());
        EXPECT_FALSE(modelcheck::dump(image).empty());
        // Only its return matters here; the text is not compared.
        modelcheck::dump_header(image);
    }
}

TEST_F(ModelcheckTest, FilesTooShortToHoldARecordAreSaidToBe)
{
    for (std::size_t size : {std::size_t{0}, std::size_t{100}}) {
        SCOPED_TRACE(size);
        const std::string name = "SHORT" + std::to_string(size);
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before load reads it.
        std::ofstream(path(name), std::ios::binary) << std::string(size, '\x01');
        std::vector<std::byte> bytes;
        std::string error;
        // A short file still loads; it is check that reports it.
        ASSERT_TRUE(modelcheck::load(path(name), bytes, error));
        EXPECT_EQ(bytes.size(), size);
        const modelcheck::Image image(std::move(bytes));
        const auto found = modelcheck::check(image);
        // Must hold before back() is called, which is undefined on an empty vector.
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.back(), "file holds no record");
        EXPECT_EQ(modelcheck::dump_header(image), "model-file header: none\n");
    }
}

}  // namespace
