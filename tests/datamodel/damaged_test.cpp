#include "datamodel/pg.h"
#include "datamodel/state.h"

#include "tests/datamodel/model.h"
#include "tests/support/iterations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

namespace {

}  // namespace

// A model file with bytes changed at random in the used words of its records
// is opened as an existing model: NPGFIL accepts it, refuses it with -2000 or
// meets the store's stop for a damaged instance; it never crashes and never
// writes to the file.
TEST(NpgfilTest, DamagedFilesNeverCrashOrGetWritten)
{
    std::string sound;
    {
        TestModel model;
        model.close();
        sound = support::read_file(model.path());
    }
    std::mt19937 random(11);
    int refused = 0, stopped = 0;
    for (int round = 0; round < std::max(1, support::iterations(500) / 10); ++round) {
        std::string bytes = sound;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < flips; ++k) {
            // The used words of each record: the administration directory in
            // record 1, the header and the tree root in the data records.
            const std::size_t records = bytes.size() / dorvel::kBytesPerRecord;
            const std::size_t at = (random() % records) * dorvel::kBytesPerRecord + random() % 1024;
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
        }
        TestModel model(false);
        support::write_file(model.path(), bytes);
        ASSERT_EQ(model.open(platform::Disposition::Old), 0);
        std::string program;
        int version = 0, ierr = 0;
        try {
            pg::NPGFIL(TestModel::kUnit, -1, 0, program, version, ierr);
            EXPECT_TRUE(ierr == 0 || ierr == -2000) << ierr;
            refused += ierr != 0 ? 1 : 0;
        } catch (const jurvak::ExitRequested&) {
            // The store's own checks of an instance it is handed (a header
            // whose own-pointer word was changed) end in its orderly stop.
            ++stopped;
            model.arm();
        }
        dorvel::reset_for_tests();
        platform::close_unit(TestModel::kUnit);
        EXPECT_EQ(support::read_file(model.path()), bytes) << "round " << round;
    }
    RecordProperty("refused", refused);
    RecordProperty("stopped", stopped);
}
