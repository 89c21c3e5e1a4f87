// The bytes READ leaves in a model file. Work on how fast the reader and
// the store go must not change a single saved word, so the digest of the
// model file made by READ of a generated mesh is pinned here: a plate of
// four-node shells and a cloud of two-node elements joining nodes drawn at
// random, on a pool small enough that records leave it and come back.

#include "interfacefile/interfacefile.h"

#include "application/application.h"
#include "application/state.h"
#include "datamodel/pg.h"
#include "foundation/utility/jurvak.h"
#include "store/dorvel.h"
#include "tests/application/application_fixture.h"
#include "tests/support/files.h"
#include "tests/support/resets.h"
#include "tools/ifbuild/builder.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

using support::digest_of;

constexpr int kModelUnit = 12;
constexpr int kReadUnit = 21;
constexpr std::int32_t kType = 5;
constexpr int kPoolBuffers = 8;

// What every generated file holds besides its mesh: transformations named
// by nodes and elements, a boundary condition on a node of six degrees of
// freedom, loads and a named set.
void add_references(ifbuild::FileBuilder& file, int nodes, int inner)
{
    file.record("BNTRCOS", {1, 0, 1, 0, -1, 0, 0, 0, 0, 1})
        .record("BNTRCOS", {2, 0, 0, 1, 0, 1, 0, -1, 0, 0})
        .record("BNDOF", {3, 1, 1})
        .record("BNDOF", {static_cast<double>(nodes), 2, 0})
        .record("GELREF1", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2})
        .record("BNBCD", {static_cast<double>(inner), 6, 1, 1, 1, 0, 0, 0})
        .record("BNLOAD", {1, 0, 0, 0, 5, 6, 1, 0, 0, 0, 0, 0})
        .record("BNLOAD", {2, 0, 0, 0, static_cast<double>(nodes - 1), 6, 0, 2.5, 0, 0, 0, 0})
        .record("BGRAV", {1, 0, 0, -9.81})
        .record("TDSETNAM", {4, 7, 104, 0}, {"EDGE"})
        .record("GSETMEMB", {8, 7, 1, 1, 0, 1, 2, 3, 4, 5});
}

ifbuild::FileBuilder plate(int side)
{
    ifbuild::FileBuilder file;
    file.record("IDENT", {1, kType, 3, 0});
    const auto node = [side](int i, int j) { return static_cast<double>(j * side + i + 1); };
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const bool edge = i == 0 || j == 0 || i == side - 1 || j == side - 1;
            file.record("GNODE", {1000 + node(i, j), node(i, j), edge ? 3.0 : 6.0, edge ? 123.0 : 123456.0});
        }
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            file.record("GCOORD", {node(i, j), 0.25 * i, 0.5 * j, 0.125 * (i + j)});
    int element = 0;
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            ++element;
            file.record("GELMNT1", {static_cast<double>(element + 500), static_cast<double>(element), 24, 0, node(i, j),
                                    node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)});
        }
    add_references(file, side * side, side + 2);
    file.record("IEND", {0, 0, 0, 0});
    return file;
}

ifbuild::FileBuilder cloud(int nodes)
{
    ifbuild::FileBuilder file;
    file.record("IDENT", {1, kType, 3, 0});
    std::mt19937 random(81u);
    const auto draw = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int k = 1; k <= nodes; ++k)
        file.record("GNODE", {static_cast<double>(7 * k + draw(7)), static_cast<double>(k), 6, 123456});
    for (int k = 1; k <= nodes; ++k)
        file.record("GCOORD", {static_cast<double>(k), draw(1000) * 0.5, draw(1000) * 0.25, draw(1000) * 0.125});
    for (int k = 1; k < nodes; ++k) {
        int other = 1 + draw(nodes);
        if (other == k)
            other = k + 1;
        file.record("GELMNT1", {static_cast<double>(k), static_cast<double>(k), 15, 0, static_cast<double>(k),
                                static_cast<double>(other)});
    }
    add_references(file, nodes, 7);
    file.record("IEND", {0, 0, 0, 0});
    return file;
}

// A file in an unhelpful order: elements before the nodes they join, with
// boundary, transformation and reference cards among them, coordinates
// given twice, and an element number and a transformation given again
// (cards rejected, so the reading ends with read_good 0).
ifbuild::FileBuilder mixed(int nodes)
{
    ifbuild::FileBuilder file;
    file.record("IDENT", {1, kType, 3, 0});
    std::mt19937 random(79u);
    const auto draw = [&](int n) { return static_cast<double>(1 + random() % static_cast<unsigned>(n)); };
    file.record("BNTRCOS", {1, 0, 1, 0, -1, 0, 0, 0, 0, 1});
    for (int k = 1; k < nodes; ++k) {
        file.record("GELMNT1", {static_cast<double>(k), static_cast<double>(k), 15, 0, draw(nodes), draw(nodes)});
        if (k % 40 == 0)
            file.record("BNBCD", {draw(nodes), 6, 1, 1, 1, 0, 0, 0});
        if (k % 55 == 0)
            file.record("BNDOF", {draw(nodes), 1, 1});
        if (k % 70 == 0)
            file.record("GELREF1", {static_cast<double>(k - 3), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    }
    file.record("GELMNT1", {9999, 5, 15, 0, 1, 2});
    file.record("BNDOF", {2, 1, 1}).record("BNDOF", {2, 1, 1});
    for (int k = 1; k <= nodes; ++k)
        file.record("GNODE", {static_cast<double>(100 + k), static_cast<double>(k), 6, 123456});
    for (int k = nodes; k >= 1; --k)
        file.record("GCOORD", {static_cast<double>(k), draw(100), draw(100), 0});
    for (int k = 1; k <= nodes; k += 7)
        file.record("GCOORD", {static_cast<double>(k), 0, draw(100), 0});
    file.record("IEND", {0, 0, 0, 0});
    return file;
}

class ReadIdentityTest : public ApplicationTest {
protected:
    // READ of the file into a new model file on a small pool, the model
    // closed; the model file's digest.
    std::uint64_t read_and_digest(const ifbuild::FileBuilder& file, int good = 1)
    {
        dorvel::reset_for_tests();
        pg::reset_for_tests();
        dorvel::set_pool_size_for_tests(kPoolBuffers);
        application::detail::start_model_store();
        int iostat = 0;
        jurvak::OPNDIR(kModelUnit, dir_.path().string() + "/", "M", ".MOD", "NEW", 16384, iostat);
        EXPECT_EQ(iostat, 0);
        std::string maker;
        int version = 0;
        int ierr = 0;
        pg::NPGFIL(kModelUnit, -1, 1, maker, version, ierr);
        EXPECT_EQ(ierr, 0);
        pg::NEWSEL(kType, 0, ierr);
        pg::CURSEL(kType, 0, ierr);
        EXPECT_EQ(ierr, 0);
        pg::NODDST(0);
        const std::string path = dir_.path().string() + "/T5.FEM";
        EXPECT_TRUE(file.write(path));
        jurvak::OPNINP(kReadUnit, "", path, "", "OLD", "FORMATTED", iostat);
        EXPECT_EQ(iostat, 0);
        int read_good = -1;
        int fatal = -1;
        interfacefile::RSUPEL(11, 0.001F, kReadUnit, kType, 1, read_good, fatal);
        EXPECT_EQ(read_good, good);
        EXPECT_EQ(fatal, 0);
        jurvak::CLSINP(kReadUnit, iostat);
        dorvel::CLSFIL(kModelUnit, -1);
        jurvak::CLSDIR(kModelUnit, iostat);
        return digest_of(dir_.path().string() + "/M.MOD");
    }

    support::TempDir dir_;

private:
    support::ResetGuard<support::reset_interfacefile> resets_;
};

TEST_F(ReadIdentityTest, APlateSavesTheSameBytes) { EXPECT_EQ(read_and_digest(plate(40)), 0x984db4aad8b7545bull); }

TEST_F(ReadIdentityTest, ACloudSavesTheSameBytes) { EXPECT_EQ(read_and_digest(cloud(2000)), 0x4506964701601d46ull); }

TEST_F(ReadIdentityTest, AFileInNoUsefulOrderSavesTheSameBytes)
{
    EXPECT_EQ(read_and_digest(mixed(600), 0), 0x7c3b1b4e0f65c652ull);
    // And the same messages, each rejected card's among them.
    std::uint64_t hash = 14695981039346656037ull;
    int lines = 0;
    for (const std::string& line : window_lines()) {
        ++lines;
        for (const char c : line + '\n') {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    }
    EXPECT_EQ(lines, 10) << testing::PrintToString(window_lines());
    EXPECT_EQ(hash, 0xbf654341870740ecull);
}

}  // namespace
