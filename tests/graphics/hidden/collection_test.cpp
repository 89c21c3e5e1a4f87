// Switching collection and collecting lines into the cell grid.

#include "tests/graphics/hidden/outline.h"

#include <cmath>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <random>

namespace {

class CollectionTest : public hlhstest::HiddenTest {
protected:
    void line(float x1, float y1, float x2, float y2, float z1 = 0, float z2 = 0)
    {
        const float p[3] = {x1, y1, z1};
        const float q[3] = {x2, y2, z2};
        hlhs::HIDLIN(p, 0);
        hlhs::HIDLIN(q, 1);
    }
    // The cell of each piece, as column * 10 + row.
    std::vector<int> cells_of_pieces()
    {
        std::vector<int> out(hlhs::line_pieces().size(), 0);
        for (int column = 1; column <= 8; ++column)
            for (int row = 1; row <= 8; ++row)
                for (int k : hlhs::cell_pieces(column, row))
                    out[std::size_t(k)] = column * 10 + row;
        return out;
    }
};

TEST_F(CollectionTest, SwitchesCollectionOnlyAfterItWasInitialised)
{
    hlhs::HIDCTL(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0][0], 90);
    EXPECT_EQ(errors[0][3], 1);
    EXPECT_EQ(kiro::hidden_collection(), 0);

    hlhs::NITHID();
    EXPECT_EQ(kiro::hidden_collection(), 1);
    hlhs::HIDCTL(0);
    EXPECT_EQ(kiro::hidden_collection(), 0);
    hlhs::HIDCTL(1);
    EXPECT_EQ(kiro::hidden_collection(), 1);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(CollectionTest, SplitsLinesAtCellBoundariesInEitherDirection)
{
    hlhs::NITHID();
    struct Case {
        float x1, y1, x2, y2;
        std::vector<int> cells;
    };
    const Case cases[] = {
        {0.01f, 0.01f, 0.1f, 0.1f, {11}},
        {0.1f, 0.1f, 0.2f, 0.2f, {11, 22}},
        {0.2f, 0.2f, 0.1f, 0.1f, {11, 22}},           // drawn right to left: stored left to right
        {0.1f, 0.3f, 0.2f, 0.05f, {13, 12, 22, 21}},  // falling: rows stepped downwards
        {0.3f, 0.1f, 0.3f, 0.4f, {31, 32, 33, 34}},   // vertical
        {0.125f, 0.5f, 0.375f, 0.5f, {25, 35}},       // from one boundary to another
        {0.25f, 0.1f, 0.25f, 0.2f, {31, 32}},         // on a column boundary: the column to its right
        {0.01f, 0.01f, 0.1250005f, 0.1f, {11}},       // ends within the tolerance past a boundary
        {0.1f, 0.1249995f, 0.1f, 0.2f, {12}},         // starts within the tolerance before one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        hlhs::NITHID();
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(cells_of_pieces(), c.cells);
    }
}

TEST_F(CollectionTest, PiecesOfRandomLinesChainInsideTheirCellsEvenBeyondTheGrid)
{
    hlhs::NITHID();
    std::mt19937 random(59);
    std::uniform_real_distribution<float> coordinate(-0.3f, 1.3f);  // a viewport reaching past the unit square
    for (int n = 0; n < 300; ++n) {
        hlhs::NITHID();
        const float x1 = coordinate(random), y1 = coordinate(random);
        const float x2 = coordinate(random), y2 = coordinate(random);
        line(x1, y1, x2, y2, 0.2f, 0.6f);
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " to " << x2 << "," << y2);
        const hlhs::LinePieces& pieces = hlhs::line_pieces();
        const std::vector<int> cells = cells_of_pieces();
        ASSERT_FALSE(pieces.empty());
        const bool swapped = x2 < x1;
        EXPECT_NEAR(pieces.front().x1, 1000 * (swapped ? x2 : x1), 0.01);
        EXPECT_NEAR(pieces.back().x2, 1000 * (swapped ? x1 : x2), 0.01);
        EXPECT_NEAR(pieces.back().y2, 1000 * (swapped ? y1 : y2), 0.05);
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const hlhs::LinePiece& p = pieces[k];
            ASSERT_NE(cells[k], 0) << "piece " << k << " is in no cell";
            ASSERT_LE(p.x1, p.x2 + 1e-3f);
            const int column = cells[k] / 10, row = cells[k] % 10;
            const float low_x = column == 1 ? -1e9f : 125.0f * (column - 1) - 0.05f;
            const float high_x = column == 8 ? 1e9f : 125.0f * column + 0.05f;
            const float low_y = row == 1 ? -1e9f : 125.0f * (row - 1) - 0.05f;
            const float high_y = row == 8 ? 1e9f : 125.0f * row + 0.05f;
            for (float x : {p.x1, p.x2})
                ASSERT_TRUE(x >= low_x && x <= high_x) << "piece " << k << " x " << x << " column " << column;
            for (float y : {p.y1, p.y2})
                ASSERT_TRUE(y >= low_y && y <= high_y) << "piece " << k << " y " << y << " row " << row;
            if (k > 0) {
                ASSERT_NEAR(p.x1, pieces[k - 1].x2, 0.05);
                ASSERT_NEAR(p.y1, pieces[k - 1].y2, 0.05);
                ASSERT_NEAR(p.z1, pieces[k - 1].z2, 0.05);
            }
        }
    }
}

TEST_F(CollectionTest, AFullCollectionReportsOncePerSegmentAndKeepsWhatItHolds)
{
    // Far past the old fixed table of 25,000 pieces, nothing is reported.
    hlhs::NITHID();
    for (int n = 0; n < 30000; ++n)
        line(0.01f, 0.01f, 0.02f + 1e-6f * static_cast<float>(n), 0.02f);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(hlhs::line_pieces().size(), 30000u);

    // A line across three cells with room for two pieces keeps two.
    hlhs::set_memory_budget(3 * hlhs::line_piece_bytes());
    hlhs::NITHID();
    line(0.01f, 0.01f, 0.02f, 0.02f);
    line(0.1f, 0.1f, 0.4f, 0.1f);
    line(0.5f, 0.5f, 0.6f, 0.6f);
    hlhs::set_memory_budget(0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0][0], 96);
    EXPECT_EQ(errors[0][3], 2);
    EXPECT_EQ(errors[0][5], 3);
    EXPECT_EQ(hlhs::line_pieces().size(), 3u);
    EXPECT_EQ(hlhs::cell_pieces(1, 1).size(), 2u);
    EXPECT_EQ(hlhs::cell_pieces(2, 1).size(), 1u);
}

// A piece its cell took lately, collected again bit for bit with its
// colour and line type, as the edge two neighbouring faces share is, is
// kept once and listed in the cell again; anything else is a piece of its
// own.
TEST_F(CollectionTest, APieceCollectedAgainIsKeptOnceAndListedAgain)
{
    struct Case {
        const char* name;
        std::array<float, 4> first, again;
        int colour;        // of the line again; the first is drawn in 1
        std::size_t kept;  // pieces
    };
    const std::array<float, 4> slope = {0.01f, 0.01f, 0.02f, 0.02f};
    const std::array<float, 4> up = {0.01f, 0.01f, 0.01f, 0.02f};
    const std::array<float, 4> across = {0.1f, 0.1f, 0.2f, 0.1f};  // over two columns
    const Case cases[] = {
        {"the same", slope, slope, 1, 1},
        {"drawn the other way", slope, {0.02f, 0.02f, 0.01f, 0.01f}, 1, 1},
        {"upright, the other way", up, {0.01f, 0.02f, 0.01f, 0.01f}, 1, 2},
        {"in another colour", slope, slope, 2, 2},
        {"over two cells", across, across, 1, 2},
        {"another line", slope, {0.01f, 0.01f, 0.02f, 0.03f}, 1, 2},
    };
    kiro::detail::State& kernel = kiro::detail::state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hlhs::NITHID();
        kernel.p.colour_index = 1;
        line(c.first[0], c.first[1], c.first[2], c.first[3]);
        const std::size_t pieces = hlhs::line_pieces().size();
        kernel.p.colour_index = c.colour;
        line(c.again[0], c.again[1], c.again[2], c.again[3]);
        EXPECT_EQ(hlhs::line_pieces().size(), c.kept);
        // Every cell lists each of its pieces collected, kept or again.
        std::size_t listed = 0;
        const std::vector<int> cells = cells_of_pieces();
        for (int column = 1; column <= 8; ++column)
            for (int row = 1; row <= 8; ++row)
                for (const int k : hlhs::cell_pieces(column, row)) {
                    ++listed;
                    EXPECT_EQ(cells[std::size_t(k)], column * 10 + row);
                }
        EXPECT_EQ(listed, 2 * pieces);
    }
    kernel.p.colour_index = 1;
    EXPECT_TRUE(errors.empty());
}

TEST_F(CollectionTest, ADrawNotCollectedLeavesThePenWhereItWas)
{
    // With no room, a draw inside one cell is lost, and the next draw
    // starts from the point before it.
    hlhs::set_memory_budget(1);
    hlhs::NITHID();
    const float a[3] = {0.01f, 0.01f, 0};
    const float b[3] = {0.02f, 0.02f, 0};
    const float c[3] = {0.03f, 0.01f, 0};
    hlhs::HIDLIN(a, 0);
    hlhs::HIDLIN(b, 1);
    EXPECT_TRUE(hlhs::line_pieces().empty());
    hlhs::set_memory_budget(0);
    hlhs::HIDLIN(c, 1);
    ASSERT_EQ(hlhs::line_pieces().size(), 1u);
    EXPECT_FLOAT_EQ(hlhs::line_pieces()[0].x1, 10);
    EXPECT_FLOAT_EQ(hlhs::line_pieces()[0].x2, 30);
}

}  // namespace

// Under an address-space limit the default budget is half the room left,
// taken anew at each picture; a budget set holds. Forked, so that the limit
// stays with the child.
TEST_F(CollectionTest, TheDefaultBudgetIsHalfTheRoomUnderTheProcessLimit)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        statm >> pages;
        const std::size_t held = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t room = std::size_t{256} << 20;
        const rlimit limit{held + room, held + room};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        hlhs::set_memory_budget(0);
        const std::size_t budget = hlhs::default_memory_budget();
        // The room shrinks a little as the test itself takes memory.
        const bool half = budget <= room / 2 && budget > room / 2 - (std::size_t{16} << 20);
        hlhs::NITHID();
        const bool taken_anew = hlhs::memory_budget() <= room / 2;
        hlhs::set_memory_budget(12345);
        hlhs::NITHID();
        const bool kept = hlhs::memory_budget() == 12345 && taken_anew;
        ::_exit(half && kept ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
