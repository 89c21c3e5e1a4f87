// The display state and the drawing of the whole display on the capture
// display: what a DISPLAY of a small assembly sends to the device, the
// redraw before anything was displayed, the display requests with the
// legend paging they carry, and the extra superelement of INCLUDE.

#include "drawing/drawing.h"
#include "tests/drawing/fixture.h"

#include "application/application.h"
#include "commandinput/vestul.h"
#include "foundation/utility/jurvak.h"
#include "graphics/hidden/hlhs.h"
#include "platform/units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <span>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class DisplayTest : public drawingtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        application::DEFSET();
    }

    // The assembly of the fixture with a shell on type 1's nodes and a beam
    // on type 2's; assembly 10 current with two nodes of its own, the
    // placed corners (1,1,2) and (1,1,3) of its first shell.
    void plates()
    {
        assembly();
        select(1);
        element(24, 1, nodes1);
        select(2);
        element(15, 1, nodes2);
        select(10);
        node(1, 2, {11, 0, 0});
        node(1, 3, {11, 1, 0});
    }

    std::string stream() const
    {
        std::string text;
        for (const std::string& line : display.instructions())
            text += line + "\n";
        return text;
    }

    // Compares with a file under expected/; QUBRIX_DRAWING_UPDATE=1 rewrites it.
    static void expect_file(const std::string& name, const std::string& actual)
    {
        const std::filesystem::path path = std::filesystem::path(QUBRIX_DRAWING_EXPECTED) / name;
        if (std::getenv("QUBRIX_DRAWING_UPDATE") != nullptr) {
            std::ofstream(path) << actual;
            return;
        }
        std::ifstream in(path);
        ASSERT_TRUE(in) << path << " is missing";
        std::ostringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(actual, expected.str());
    }
};

TEST_F(DisplayTest, RedrawBeforeAnyDisplayDrawsNothing)
{
    plates();
    start(72);
    ASSERT_EQ(ylda::INIDEV(), 0);
    display.clear();
    drawing::NITDSP();
    drawing::RDRDSP();
    EXPECT_TRUE(display.instructions().empty());
}

// A DISPLAY CURRENT-SUPERELEMENT of assembly 10 (two occurrences of the
// shell): frame, axes, both shells placed, and the node symbols of the
// node selection at one fifth of their size.
TEST_F(DisplayTest, DisplayOfAnAssemblyDrawsItsOccurrencesAndNodes)
{
    plates();
    start(72);
    drawing::SETDSP(2);
    drawing::SELDSP(10, 0, 0);
    ylda::SETRSC(1);
    int shown = 0;
    display.clear();
    drawing::SHWDSP(shown, 1);
    EXPECT_EQ(shown, 1);
    expect_file("display_assembly.txt", stream());

    const drawing::LabelView labels = drawing::label_view();
    EXPECT_EQ(labels.node_symbols, 1);
    EXPECT_EQ(labels.labels, 1);
    EXPECT_FLOAT_EQ(labels.node_symbol_size, 1.5F / 5.0F);
    std::int32_t type = 0;
    std::int32_t index = 0;
    int ierr = 0;
    pg::WHCSEL(type, index, ierr);
    EXPECT_EQ(type, 10) << "the walk left another superelement current";
}

// The redraw keeps the label options LABEL set and draws the same picture.
TEST_F(DisplayTest, RedrawKeepsTheLabelOptionsAndThePicture)
{
    plates();
    start(72);
    drawing::SETDSP(2);
    drawing::SELDSP(10, 0, 0);
    ylda::SETRSC(1);
    int shown = 0;
    drawing::SHWDSP(shown, 1);
    display.clear();
    drawing::RDRDSP();
    const std::string first = stream();
    display.clear();
    drawing::RDRDSP();
    EXPECT_EQ(stream(), first);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(drawing::load_view().keep, 1) << "a redraw must not rebuild the load selection";
}

// INCLUDE shows the included superelement over the assembly with its trial
// placement; the assembly stays current.
TEST_F(DisplayTest, ExtraSuperelementIsDrawnWithItsPlacement)
{
    plates();
    start(72);
    ylda::SETRSC(1);
    int shown = 0;
    drawing::SELDSP(10, 0, 0);
    drawing::SHWDSP(shown, 1);
    const std::string alone = stream();

    drawing::SELDSP(10, 0, 2);
    drawing::TRFDSP(drawingtest::kTurnZ);
    EXPECT_EQ(drawing::display_view().extra_type, 2);
    display.clear();
    drawing::DRWDSP(1, 0, 1);
    const std::string with_extra = stream();
    EXPECT_GT(with_extra.size(), alone.size());
    std::int32_t type = 0;
    std::int32_t index = 0;
    int ierr = 0;
    pg::WHCSEL(type, index, ierr);
    EXPECT_EQ(type, 10);

    drawing::SELDSP(10, 0, 0);
    EXPECT_EQ(drawing::display_view().extra, drawing::kIdentity) << "SELDSP resets the placement";
}

// With hidden lines on, each piece is collected on the dummy and the
// visible parts drawn back: the real display is current again afterwards.
TEST_F(DisplayTest, HiddenLineDisplayLeavesTheRealDeviceCurrent)
{
    plates();
    start(72);
    ylda::SETHID(1);
    ylda::SETRSC(1);
    drawing::SELDSP(10, 0, 0);
    int shown = 0;
    display.clear();
    drawing::SHWDSP(shown, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ylda::IGDEV(), 72);
    EXPECT_FALSE(display.instructions().empty()) << "the visible parts never reached the display";
    std::int32_t type = 0;
    std::int32_t index = 0;
    int ierr = 0;
    pg::WHCSEL(type, index, ierr);
    EXPECT_EQ(type, 10);
}

// With colour-superelements on, an assembly of twenty first-level types
// shows the legend a page of fifteen at a time: the next DISPLAY
// CURRENT-SUPERELEMENT starts at the fifteenth type, the one after that at
// the first again; a redraw stays on its page.
TEST_F(DisplayTest, RepeatedDisplaysPageThroughTheTypeLegend)
{
    for (std::int32_t type = 1; type <= 20; ++type) {
        superelement(type);
        select(type);
        node(type, 1, {static_cast<float>(type), 0, 0});
    }
    superelement(30);
    for (std::int32_t type = 1; type <= 20; ++type)
        include(30, type, drawing::kIdentity);
    select(30);
    start(72);
    ylda::SETRSC(1);
    drawing::LoadView view = drawing::load_view();
    view.colour_superelements = 1;
    drawing::set_load_view(view);

    std::vector<int> first_values;
    for (int display = 0; display < 3; ++display) {
        drawing::SETDSP(2);
        drawing::SELDSP(30, 0, 0);
        int shown = 0;
        drawing::SHWDSP(shown, 1);
        first_values.push_back(drawing::load_view().first_value);
    }
    EXPECT_EQ(first_values, (std::vector<int>{0, 15, 0}));
    drawing::SETDSP(2);
    drawing::SELDSP(30, 0, 0);
    int shown = 0;
    drawing::SHWDSP(shown, 1);
    drawing::RDRDSP();
    EXPECT_EQ(drawing::load_view().first_value, 15) << "a redraw turned the legend's page";
}

TEST_F(DisplayTest, DisplayRequestsSetModeKeepFlagAndLegendPaging)
{
    struct Case {
        int request;
        int type_legend;
        int mode;
        int keep;
        int first_value;
    };
    // From a state with the keep flag set, a legend paged to start at 4,
    // the next page at 19 and mode 3.
    const Case cases[] = {
        // clang-format off
        {2, 1, drawing::kModeCurrent, 0, 19},   // the type legend pages on
        {2, 0, drawing::kModeCurrent, 0, 0},    // another legend starts again
        {3, 1, drawing::kModeLoaded, 0, 19},
        {4, 1, drawing::kModeFirstLoad, 0, 0},  // load legends always start again
        {6, 1, drawing::kModeNextLoad, 0, 0},
        {5, 1, drawing::kModeFirstLoad, 1, 4},  // keep: nothing else changes
        {7, 1, drawing::kModeFirstLoad, 1, 4},  // unknown: nothing changes
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << c.request << ", type legend " << c.type_legend);
        drawing::LoadView view;
        view.mode = drawing::kModeFirstLoad;
        view.keep = 1;
        view.type_legend = c.type_legend;
        view.first_value = 4;
        view.last_value = 18;
        view.next_first_value = 19;
        view.other_code = 19;
        view.assembly_case = 2;
        view.contributing_case = 5;
        drawing::set_load_view(view);
        drawing::SETDSP(c.request);
        const drawing::LoadView after = drawing::load_view();
        EXPECT_EQ(after.mode, c.mode);
        EXPECT_EQ(after.keep, c.keep);
        EXPECT_EQ(after.first_value, c.first_value);
        const bool changed = c.request >= 2 && c.request <= 6 && c.request != 5;
        EXPECT_EQ(after.last_value, changed ? 0 : 18);
        EXPECT_EQ(after.other_code, changed ? 0 : 19);
        EXPECT_EQ(after.assembly_case, 2) << "only request 1 forgets the load cases";
    }

    drawing::SETDSP(1);
    const drawing::LoadView cleared = drawing::load_view();
    EXPECT_EQ(cleared.first_value, 0);
    EXPECT_EQ(cleared.next_first_value, 0);
    EXPECT_EQ(cleared.assembly_case, 0);
    EXPECT_EQ(cleared.contributing_case, 0);
}

}  // namespace

namespace {

// PLOT draws the nodes of the plotted assembly, not of the last superelement
// its mesh walk visited: the fixed node of assembly 10 gets its arrows.
class PlotNodesTest : public DisplayTest {
protected:
    static constexpr int kInput = 31;

    // The clock stands still: the title block's time is drawn in strokes,
    // and two plots a second apart would count different digits.
    void SetUp() override
    {
        DisplayTest::SetUp();
        std::tm clock{};
        clock.tm_mday = 2;
        clock.tm_year = 126;
        jurvak::set_time_for_tests(clock);
    }

    // Runs one command of the words PLOT and ZOOM with the given answers
    // from a command file, as a command file in a batch run gives them.
    void command(const std::string& line, int& displayed)
    {
        const std::string file = (folder / "answers").string();
        std::ofstream(file, std::ios::binary) << line << "\n";
        vestul::reset_for_tests();  // each run of answers on a fresh command input
        vestul::INICOM(10, 10000000, kInput, 6);
        platform::OpenRequest request;
        request.path = file;
        request.disposition = platform::Disposition::Old;
        EXPECT_EQ(platform::open_unit(kInput, request), 0);
        vestul::SETCMF(kInput, 100);  // a command file: ZOOM reads its corners from it
        static const std::vector<std::string> kWords = {"PLOT", "ZOOM"};
        int word = 0;
        vestul::NXTCOM(word, "#", kWords, 2);
        EXPECT_FALSE(vestul::TRMNAT());
        if (word == 1)
            drawing::PLOTCM(displayed);
        else if (word == 2)
            drawing::ZOOMCM(0, displayed);
        else
            ADD_FAILURE() << "no command in " << line;
        kiro::SNDINS();  // what the kernel still holds of the open page
        vestul::reset_for_tests();
        platform::close_unit(kInput);
    }

    // Window lines PLOT draws on the capture device with the given answers.
    int plotted_lines(const std::string& answers)
    {
        display.clear();
        int displayed = 1;
        command("PLOT " + answers, displayed);
        int n = 0;
        for (const std::string& i : display.instructions())
            n += i.starts_with("5.3") ? 1 : 0;
        return n;
    }
};

TEST_F(PlotNodesTest, TheFixedNodeOfThePlottedAssemblyGetsItsBoundaryArrows)
{
    plates();
    pg::Ptr fixed;
    int ierr = 0;
    pg::NEWBND(0, {1, 1, 1, 1, 1, 1}, pg::Ptr::none(), fixed, ierr);
    ASSERT_EQ(ierr, 0);
    const pg::Ptr corner = node(1, 4, {11, 2, 0});
    pg::PNODIP(corner, 0, pg::lip::Boundary, fixed);
    start(72);
    // The capture device stands in for the plotter; its "file" is open.
    application::PUTI(application::setting::kPlotFormat, 72);
    application::PUTI(application::setting::kPlotFileOpen, 1);

    const int without = plotted_lines("YES NO NO NONE NONE ' ' ' ' ' ' ' ' A4");
    const int with = plotted_lines("YES NO YES NONE NONE ' ' ' ' ' ' ' ' A4");
    ASSERT_GT(without, 0) << "nothing was plotted";
    // Three arrows 101 (two strokes each) and three 102 (six strokes each).
    EXPECT_EQ(with - without, 3 * 2 + 3 * 6);
    std::int32_t type = 0;
    std::int32_t index = 0;
    pg::WHCSEL(type, index, ierr);
    EXPECT_EQ(type, 10);
}

// A PLOT whose file cannot be opened draws nothing, displayed or not: with
// nothing displayed it was begun on the dummy device, and the screen is
// selected again all the same, so the window's next wait for input is on
// the window and not on a device it has no input tools on.
TEST_F(PlotNodesTest, APlotWhoseFileCannotBeOpenedLeavesTheScreenSelected)
{
    plates();
    start(72);
    ylda::INIDEV();
    ASSERT_EQ(kiro::current_device_code(), 72);
    application::PUTI(application::setting::kPlotFormat, 90);
    application::PUTC(application::setting::kPlotfilePrefix, (folder / "no-such-folder/").string());
    for (const int before : {0, 1}) {
        SCOPED_TRACE(before);
        application::PUTI(application::setting::kPlotFileOpen, 0);
        int displayed = before;
        command("PLOT YES NO NO NONE NONE ' ' ' ' ' ' ' ' A4", displayed);
        EXPECT_TRUE(logged("ERROR WHEN OPENING PLOT"));
        EXPECT_EQ(kiro::current_device_code(), 72);
        EXPECT_EQ(ylda::IGDEV(), 72);
        EXPECT_EQ(displayed, before);
    }
}

// PLOT AS-LAST-DISPLAY draws the display in the view PLOT fits to the page,
// the view its title block gives the scale of: the lines it draws are the
// lines MESH YES draws of the same view, title block included.
class PlotViewTest : public PlotNodesTest {
protected:
    void SetUp() override
    {
        PlotNodesTest::SetUp();
        plot_from(72);
    }

    // The plates model on the given screen device, the clock standing still.
    void plot_from(int screen)
    {
        plates();
        start(screen);
        // The capture hardcopy device stands in for the plotter; its file is open.
        application::PUTI(application::setting::kPlotFormat, 90);
        application::PUTI(application::setting::kPlotFileOpen, 1);
        // The display without the node selection's symbols, which the mesh
        // does not draw.
        application::PUTI(application::setting::kNodeSelection, 2);
    }

    void show()
    {
        drawing::SETDSP(2);
        drawing::SELDSP(10, 0, 0);
        int shown = 0;
        drawing::SHWDSP(shown, 1);
        ASSERT_EQ(shown, 1);
    }

    // What a PLOT with the answers sends to the hardcopy device.
    std::string page(const std::string& answers)
    {
        hardcopy.clear();
        int displayed = 1;
        command("PLOT " + answers, displayed);
        std::string text;
        for (const std::string& line : hardcopy.instructions())
            text += line + "\n";
        return text;
    }

    // The lines drawn on the hardcopy device, one "x0 y0 x1 y1" each.
    std::vector<std::string> plotted(const std::string& mesh)
    {
        hardcopy.clear();
        int displayed = 1;
        command("PLOT " + mesh + (mesh == "AS-LAST-DISPLAY" ? "" : " NO NO NONE NONE") + " 'View' ' ' ' ' ' ' A4",
                displayed);
        std::vector<std::string> lines;
        kirotest::PenPoint from;
        for (const kirotest::PenPoint& p : kirotest::pen_points(hardcopy.instructions())) {
            if (p.line) {
                std::ostringstream line;
                line.precision(4);
                line << from.x << " " << from.y << " " << p.x << " " << p.y;
                lines.push_back(line.str());
            }
            from = p;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

TEST_F(PlotViewTest, TheLastDisplayIsPlottedAsItsMesh)
{
    show();
    const std::vector<std::string> mesh = plotted("YES");
    show();
    const std::vector<std::string> last = plotted("AS-LAST-DISPLAY");
    ASSERT_GT(mesh.size(), 20U) << "nothing was plotted";
    std::vector<std::string> only_last, only_mesh;
    std::set_difference(last.begin(), last.end(), mesh.begin(), mesh.end(), std::back_inserter(only_last));
    std::set_difference(mesh.begin(), mesh.end(), last.begin(), last.end(), std::back_inserter(only_mesh));
    EXPECT_EQ(only_last, std::vector<std::string>{});
    EXPECT_EQ(only_mesh, std::vector<std::string>{});
}

// Zoomed in, the last display is plotted as zoomed, in the view and at the
// scale of the mesh plotted from the same view, and the plot leaves the
// zoom as it found it: a second plot draws the same again.
TEST_F(PlotViewTest, AZoomedDisplayIsPlottedZoomed)
{
    show();
    const std::vector<std::string> whole = plotted("YES");
    show();
    int displayed = 1;
    command("ZOOM IN 0.7 0.3 1.1 0.7", displayed);
    const std::vector<std::string> mesh = plotted("YES");
    ASSERT_NE(mesh, whole) << "the zoom changed nothing";
    show();
    command("ZOOM IN 0.7 0.3 1.1 0.7", displayed);
    EXPECT_EQ(plotted("AS-LAST-DISPLAY"), mesh);
    EXPECT_EQ(ylda::IGZOOM(), 1);
    EXPECT_EQ(plotted("AS-LAST-DISPLAY"), mesh) << "the first plot changed the view";
}

// ZOOM FRAME fits the whole assembly, also after a ZOOM IN whose window
// left one of its occurrences out of the picture.
TEST_F(PlotViewTest, ZoomFrameAfterAZoomInFramesTheWholeAssembly)
{
    show();
    int displayed = 1;
    command("ZOOM FRAME", displayed);
    const ylda::Matrix framed = ylda::transformation(1);
    const std::array<float, 6> box = ylda::picture_box();
    show();
    command("ZOOM IN 0.42 0.02 0.52 0.12", displayed);
    command("ZOOM FRAME", displayed);
    EXPECT_EQ(ylda::picture_box(), box);
    for (std::size_t k = 0; k < framed.size(); ++k)
        EXPECT_FLOAT_EQ(ylda::transformation(1)[k], framed[k]) << "element " << k;
}

// A line-mode plot: the dummy device is the screen. Its page, title block
// and texts included, is pinned; a second page of the same file is the
// one compared, as every page after the file's first starts a new page.
class BatchPlotTest : public PlotViewTest {
protected:
    void SetUp() override
    {
        PlotNodesTest::SetUp();
        plot_from(1);
    }

    static constexpr const char* kAnswers =
        "YES YES YES ALL-NODES INTERNAL-NODE-NUMBER 'Two plates' 'Texts of the title block' ' ' ' ' A4";
};

TEST_F(BatchPlotTest, APageOfTheFileIsAsPinned)
{
    show();
    page(kAnswers);
    const std::string second = page(kAnswers);
    expect_file("plot_plates.txt", second);
}

// The graphics window leaves font 1 and square character cells behind
// (its title page, its legend layout): a plot still draws the pinned
// page, and the screen gets its attributes back.
TEST_F(BatchPlotTest, APageIsTheSameWhateverTextAttributesTheScreenLeft)
{
    show();
    page(kAnswers);
    kiro::CFONT(1);
    kiro::CSIZEL(0.7F, 0.7F);
    kiro::CJUST(0.5F, 0.0F);
    const kiro::TextAttributes screen = kiro::text_attributes();
    expect_file("plot_plates.txt", page(kAnswers));
    EXPECT_EQ(kiro::text_attributes(), screen);
}

// Passes what the kernel hands the hidden-line module on to it, counting
// the faces and lines.
class CountingSink : public kiro::HiddenLineSink {
public:
    void HIDSCL() override { hlhs::collector().HIDSCL(); }
    void HIDLIN(std::span<const float, 3> point, int flag) override
    {
        ++lines;
        hlhs::collector().HIDLIN(point, flag);
    }
    void HIDPOL(std::span<const float> x, std::span<const float> y, std::span<const float> z, int style) override
    {
        ++faces;
        hlhs::collector().HIDPOL(x, y, z, style);
    }
    void HIDHAT(float angle, float spacing) override { hlhs::collector().HIDHAT(angle, spacing); }

    int faces = 0;
    int lines = 0;
};

// With hidden lines on, a line-mode DISPLAY or ZOOM draws on the dummy
// device, which shows nothing: it hands the hidden-line module nothing to
// collect or resolve. What PLOT AS-LAST-DISPLAY takes from it stays, so
// the pages are the pinned ones, drawn whole or in pieces.
class HiddenBatchPlotTest : public BatchPlotTest {
protected:
    void SetUp() override
    {
        BatchPlotTest::SetUp();
        kiro::set_hidden_line_sink(&sink);
        ylda::SETHID(1);
    }
    void TearDown() override
    {
        hlhs::set_memory_budget(0);
        kiro::set_hidden_line_sink(nullptr);
        BatchPlotTest::TearDown();
    }

    CountingSink sink;
};

TEST_F(HiddenBatchPlotTest, TheDummyDisplayCollectsNothingAndThePlotsAreAsPinned)
{
    const std::string answers = "AS-LAST-DISPLAY 'Hidden' ' ' ' ' ' ' A4";
    show();
    page(answers);  // the file's first page, which sets the colours up
    struct Case {
        std::size_t budget;
        std::string zoom;
        std::string file;
    };
    // The whole page, one zoomed, and one that every hidden-line picture
    // of the plates is drawn in pieces of.
    const Case cases[] = {
        {0, "", "plot_plates_hidden.txt"},
        {0, "ZOOM IN 0.02 0.25 0.3 0.45", "plot_plates_hidden_zoomed.txt"},
        {3 * hlhs::polygon_bytes(4), "", "plot_plates_hidden_split.txt"},
    };
    std::string whole;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        hlhs::set_memory_budget(c.budget);
        sink = CountingSink{};
        show();
        int displayed = 1;
        if (!c.zoom.empty())
            command(c.zoom, displayed);
        // The frame drawn before the display's collection begins reaches
        // the module as lines; faces come only from a collection.
        EXPECT_EQ(sink.faces, 0) << "the dummy display collected its picture";
        sink = CountingSink{};
        const std::string plotted = page(answers);
        EXPECT_GT(sink.faces, 0) << "the plot did not collect its page";
        if (whole.empty())
            whole = plotted;
        else
            EXPECT_NE(plotted, whole) << "neither zoomed nor in pieces";
        expect_file(c.file, plotted);
    }
}

}  // namespace
