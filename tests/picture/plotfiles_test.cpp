#include "tests/picture/fixture.h"

#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "tests/support/files.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

using testing::ElementsAre;

namespace {

using picturetest::PictureTest;

class PlotFilesTest : public PictureTest {
protected:
    struct Answer {
        std::vector<std::string> names;
        std::vector<int> numbers;
        int status = 0;
    };

    static Answer ask(std::string_view key, int number = 0, int maximum = 8)
    {
        std::vector<std::string> names(8);
        std::vector<int> numbers(8, 0);
        numbers[0] = number;
        int count = 0;
        Answer a;
        ylda::DEVLST(key, names, numbers, maximum, count, a.status);
        a.names.assign(names.begin(), names.begin() + count);
        a.numbers.assign(numbers.begin(), numbers.begin() + count);
        return a;
    }

    // The key store keeps texts without their trailing blanks.
    static std::string plot_entry()
    {
        std::string value;
        jurvak::KEYSTO("GET", "HCPY-DEVICE", value);
        value.resize(10, ' ');
        return value;
    }

    std::string prefix() const { return folder.string() + "/"; }
};

TEST_F(PlotFilesTest, DevlstOffersOnlyDevicesWithADriverAndKeepsTheDefaults)
{
    kirotest::CaptureDriver printer;
    printer.install(6);

    Answer a = ask("HARDCOPY-LIST");
    EXPECT_THAT(a.names, ElementsAre("POSTSCRIPT", "WINDOWS-PRINTER"));
    EXPECT_THAT(a.numbers, ElementsAre(90, 6));
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(ask("HARDCOPY-LIST", 0, 1).status, -1);  // longer than asked

    a = ask("DISPLAY-LIST");
    EXPECT_THAT(a.names, ElementsAre("WINDOWS", "DUMMY"));
    EXPECT_EQ(a.status, 1);

    struct Case {
        const char* key;
        int number;
        std::string name;
        int answer;
        int status;
    };
    const Case cases[] = {
        // clang-format off
        {"HARDCOPY-DEFAULT", 0, "POSTSCRIPT", 90, 0},  // 0 asks without changing
        {"HARDCOPY-DEFAULT", 6, "WINDOWS-PRINTER", 6, 0},
        {"HARDCOPY-DEFAULT", 87, "UNKNOWN", 87, -2},       // no driver: refused
        {"HARDCOPY-DEFAULT", 0, "WINDOWS-PRINTER", 6, 0},  // the refusal kept the default
        {"HARDCOPY-DEFAULT", 190, "UNKNOWN", 190, -2},     // a driver, not in the list: taken
        {"HARDCOPY-DEFAULT", 0, "UNKNOWN", 190, -2},
        {"DISPLAY-DEFAULT", 1, "DUMMY", 1, 0},
        {"DEVICE-NAME", 1, "DUMMY", 1, 1},
        {"DEVICE-NAME", 6, "WINDOWS-PRINTER", 6, 2},
        {"DEVICE-NAME", 13, "UNKNOWN", 13, -3},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.number));
        a = ask(c.key, c.number);
        EXPECT_EQ(a.names.front(), c.name);
        EXPECT_EQ(a.numbers.front(), c.answer);
        EXPECT_EQ(a.status, c.status);
    }
    EXPECT_EQ(ask("DISPLAY-LIST").status, 2);  // DUMMY is the default now
    EXPECT_EQ(ask("PLOTTER-LIST").status, -99);

    // A model's device is named from the display list itself; a variant
    // number or a hardcopy device is no display device of that list.
    for (const auto& [number, name] :
         std::vector<std::pair<int, std::string>>{{72, "WINDOWS"}, {1, "DUMMY"}, {172, ""}, {90, ""}, {0, ""}})
        EXPECT_EQ(ylda::listed_display_name(number), name) << number;
}

TEST_F(PlotFilesTest, OpnplfPicksExtensionFileFormAndRecordsWhatIsOpen)
{
    kirotest::CaptureDriver cgm;
    cgm.install(35);
    struct Case {
        int device;
        std::string extension;
        char entry;   // first character of HCPY-DEVICE
        int options;  // integer options set: 0 none
        bool unit;    // written through sequential unit 15
    };
    const Case cases[] = {
        // clang-format off
        {13, ".PLO", 'F', 1, true},   {90, ".PS", 'C', 1, false},  {80, ".HP70", 'C', 1, false},
        {93, ".HPG2", 'C', 1, false}, {35, ".CGMC", 'C', 3, false}, {235, ".CGMC", 'C', 3, false},
        {335, ".CGM", 'C', 3, false}, {435, ".CGMT", 'F', 3, true},  {6, " ", 'N', 0, false},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        kiro::NITOPT(std::array<int, 3>{7, 7, 7}, 3);
        int unit = 15;
        std::string extension;
        int ierr = 99;
        ylda::OPNPLF(" ", c.device, unit, prefix(), "T", extension, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(extension, c.extension);
        const std::string entry = plot_entry();
        ASSERT_EQ(entry.size(), 10U);
        EXPECT_EQ(entry[0], c.entry);
        const auto& options = kiro::OPTBLK().integers;
        if (c.options == 0) {
            EXPECT_EQ(options[0], 7);
        } else {
            EXPECT_EQ(options[0], unit);
            EXPECT_EQ(std::stoi(entry.substr(1)), unit);
        }
        if (c.options == 3) {
            EXPECT_THAT(std::vector<int>(options.begin() + 1, options.begin() + 3),
                        ElementsAre(1, std::max(c.device / 100, 2)));
        }
        EXPECT_EQ(unit == 15, c.unit || c.device == 6);
        ylda::CLSPLF(c.device, unit, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(plot_entry(), std::string(10, ' '));
        if (c.device != 6) {
            EXPECT_TRUE(std::filesystem::exists(folder / ("T" + c.extension)));
            EXPECT_FALSE(std::filesystem::exists(folder / ("T" + c.extension + ".tmp")));
        }
    }
    int ierr = 0;
    int unit = 15;
    std::string extension;
    ylda::OPNPLF(" ", 99, unit, prefix(), "T", extension, ierr);
    EXPECT_EQ(ierr, -3);
}

TEST_F(PlotFilesTest, AnExistingPlotFileIsKeptAndANameThatDoesNotFitIsRefused)
{
    int unit = 0;
    int ierr = 0;
    std::string extension;
    const std::filesystem::path ps = folder / "My Plots" / "T.PS";
    std::filesystem::create_directories(ps.parent_path());
    std::ofstream(ps) << "last run\n";
    // A blank inside the prefix is part of the name.
    ylda::OPNPLF(" ", 90, unit, prefix() + "My Plots/", "T", extension, ierr);
    ASSERT_EQ(ierr, 0);
    kiro::WriteChars(unit, "this run\n");
    ylda::CLSPLF(90, unit, ierr);
    std::ifstream kept(ps.string() + ".bak");
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "last run");
    EXPECT_EQ(std::filesystem::file_size(ps), 9U);

    const std::string long_prefix = prefix() + std::string(130, 'p') + "/";
    ylda::OPNPLF(" ", 90, unit, long_prefix, "T", extension, ierr);
    EXPECT_EQ(ierr, 43);
    EXPECT_EQ(plot_entry(), "N" + std::string(9, ' '));

    // The system's reason comes back for every way of writing.
    ylda::OPNPLF(" ", 335, unit, prefix() + "missing/", "T", extension, ierr);
    EXPECT_EQ(ierr, platform::kIoNotFound);
    EXPECT_EQ(plot_entry(), "C       -1");
    ylda::CLSPLF(335, unit, ierr);
    unit = 15;
    ylda::OPNPLF(" ", 13, unit, prefix() + "missing/", "T", extension, ierr);
    EXPECT_EQ(ierr, platform::kIoNotFound);
    ylda::CLSPLF(335, unit, ierr);
    EXPECT_EQ(ierr, 0);
}

// A failure anywhere between the first write and the rename leaves the
// older file under the name, whole, and nothing of the new one; a close that
// goes through leaves the new one and keeps the older as ".bak".
TEST_F(PlotFilesTest, APlotFileReplacesTheOlderOneWholeOrNotAtAll)
{
    enum class Fault { None, Write, LastWrite, Sync, Rename };
    struct Case {
        int device;
        Fault fault;
        int status;
    };
    const Case cases[] = {
        // clang-format off
        {90, Fault::None, 0},   {90, Fault::Write, platform::kIoNoSpace},  {90, Fault::LastWrite, platform::kIoNoSpace},
        {90, Fault::Sync, platform::kIoNoSpace},  {90, Fault::Rename, platform::kIoNoAccess},
        {13, Fault::None, 0},   {13, Fault::Write, platform::kIoNoSpace},  {13, Fault::LastWrite, platform::kIoNoSpace},
        {13, Fault::Sync, platform::kIoNoSpace},  {13, Fault::Rename, platform::kIoNoAccess},
        {435, Fault::Write, platform::kIoNoSpace}, {435, Fault::None, 0},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " fault " << static_cast<int>(c.fault));
        std::string extension;
        int unit = 15;
        int ierr = 0;
        ylda::OPNPLF(" ", c.device, unit, prefix(), "R", extension, ierr);
        ASSERT_EQ(ierr, 0);
        const std::filesystem::path file = folder / ("R" + extension);
        std::filesystem::remove(file.string() + ".bak");
        {
            // The older file, made after the open: the open never touches it.
            std::ofstream(file) << "older\n";
        }
        const bool bytes = c.device == 90;
        if (c.fault == Fault::Write || c.fault == Fault::LastWrite) {
            const int skip = c.fault == Fault::Write ? 0 : 2;
            if (bytes)
                kiro::fail_write_for_tests(ENOSPC, skip);
            else
                platform::fail_system_call(platform::SystemCall::Write, ENOSPC, skip);
        }
        for (int k = 0; k < 3; ++k) {
            if (bytes) {
                kiro::WriteChars(unit, "page\n");
                kiro::FlushFd(unit);
            } else if (c.device == 13) {
                const std::array<std::byte, 4> record{};
                platform::write_record(unit, record);
                platform::flush_unit(unit);
            } else {
                platform::write_line(unit, "page");
                platform::flush_unit(unit);
            }
        }
        EXPECT_EQ(ylda::plot_file_failure(), c.fault == Fault::Write || c.fault == Fault::LastWrite ? c.status : 0);
        if (c.fault == Fault::Sync)
            platform::fail_system_call(platform::SystemCall::Sync, ENOSPC);
        if (c.fault == Fault::Rename)
            platform::fail_system_call(platform::SystemCall::Rename, EACCES);
        ylda::CLSPLF(c.device, unit, ierr);
        EXPECT_EQ(ierr, c.status);
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
        if (c.status == 0) {
            EXPECT_NE(support::read_file(file.string()), "older\n");
            EXPECT_EQ(support::read_file(file.string() + ".bak"), "older\n");
        } else {
            EXPECT_EQ(support::read_file(file.string()), "older\n");
        }
        EXPECT_FALSE(platform::system_call_failure_pending());
        EXPECT_EQ(ylda::plot_file_name(), "");
    }
}

// Nothing stands at the name but a plain file or nothing: a link or a folder
// is refused and left as it is, so is a link at the name the file is
// written under, nothing is written through a link, and no file and no
// ".bak" are made. A plain file left at that name by a run that stopped goes.
TEST_F(PlotFilesTest, ALinkOrAFolderAtThePlotFilesNameIsRefusedAndLeftAlone)
{
    const std::filesystem::path victim = folder / "victim";
    std::filesystem::create_symlink(victim, folder / "L.PS");  // dangling
    std::filesystem::create_directory(folder / "D.PS");
    std::filesystem::create_symlink(victim, folder / "T.PS.tmp");
    std::filesystem::create_directory(folder / "F.PS.tmp");
    support::write_file((folder / "P.PS.tmp").string(), "left by a run that stopped\n");
    struct Case {
        std::string name;
        int status;
    };
    const Case cases[] = {{"L", ylda::kPlotFileIsLink},
                          {"D", ylda::kPlotFileIsFolder},
                          {"T", ylda::kPlotTemporaryIsLink},
                          {"F", ylda::kPlotTemporaryIsFolder},
                          {"P", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string extension;
        int unit = 0;
        int ierr = 0;
        ylda::OPNPLF(" ", 90, unit, prefix(), c.name, extension, ierr);
        EXPECT_EQ(ierr, c.status);
        if (ierr == 0) {
            kiro::WriteChars(unit, "plot\n");
            ylda::CLSPLF(90, unit, ierr);
            EXPECT_EQ(ierr, 0);
            EXPECT_EQ(support::read_file((folder / "P.PS").string()), "plot\n");
        } else {
            EXPECT_EQ(plot_entry()[0], 'C');
            EXPECT_EQ(ylda::plot_file_name(), "");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(victim));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "L.PS"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "T.PS.tmp"));
    EXPECT_FALSE(std::filesystem::exists(folder / "T.PS"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "D.PS"));
    EXPECT_FALSE(std::filesystem::exists(folder / "L.PS.bak"));
    EXPECT_FALSE(std::filesystem::exists(folder / "D.PS.bak"));
}

TEST_F(PlotFilesTest, PltsclRoundsSmallScalesToStandardOnes)
{
    start(1);
    const float centre[3] = {0.0F, 0.0F, 0.0F};
    ylda::SCLTRN(2.0F, centre, 1);
    float s = 0.0F;
    ylda::GETSCL(1, s);
    struct Case {
        float r;
        int zoom;
        int round;
        float scale;
        float factor;
    };
    const Case cases[] = {
        // clang-format off
        {0.004F, 0, 0, 250.0F, 1.0F},
        {0.0037F, 0, 0, 300.0F, 0.901F},
        {0.2F, 0, 1, 0.2F, 1.0F},
        {0.004F, 1, 1, 0.004F, 1.0F},  // a zoomed view keeps its scale
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        ylda::STZOOM(c.zoom);
        int round = -1;
        float scale = 0.0F;
        float factor = 0.0F;
        ylda::PLTSCL(c.r, s, 1, round, scale, factor);
        EXPECT_EQ(round, c.round);
        EXPECT_NEAR(scale, c.scale, c.scale * 1e-4);
        EXPECT_NEAR(factor, c.factor, 1e-3);
    }
}

TEST_F(PlotFilesTest, PltvptFitsTheViewportIntoThePlotAreaAndRstvptRestoresIt)
{
    start(1);
    const float centre[3] = {0.0F, 0.0F, 0.0F};
    ylda::SCLTRN(1.0F, centre, 1);
    const ylda::Matrix before = ylda::transformation(1);
    std::array<float, 4> slot{};
    ylda::SLTBOX(1, slot);
    const std::array<float, 4> rect{0.1F, 0.5F, 0.1F, 0.3F};
    ylda::Matrix old{};
    ylda::PLTVPT(rect, 1.0F, 1, old);
    EXPECT_EQ(old, before);
    const float origin[3] = {0.0F, 0.0F, 0.0F};
    float q[3] = {};
    ylda::TRNPNT(ylda::transformation(1), origin, q);  // the view's centre
    EXPECT_NEAR(q[0], 0.3F, 1e-5);
    EXPECT_NEAR(q[1], 0.2F, 1e-5);
    const float m = 0.4F / (slot[1] - slot[0]);
    EXPECT_NEAR(ylda::transformation(1)[0], before[0] * m, 1e-5);
    std::array<float, 4> now{};
    ylda::SLTBOX(1, now);
    EXPECT_EQ(now, rect);
    ylda::RSTVPT(1, old);
    EXPECT_EQ(ylda::transformation(1), before);

    ylda::PLTPOS(0.2F, 0.25F, 3.0F, 1);
    EXPECT_EQ(ylda::pen_point(1), (std::array<float, 3>{0.2F, 0.25F, 0.0F}));
    EXPECT_EQ(ylda::GSYSIZ(6), 3.0F);
}

// A view fitted to the model plots to the same numbers, bit for bit,
// whatever slot its display fitted it to: the start-up slot of a unit area
// (a run without a window), another window's, or the same unit area laid
// out again with a settled margin. A zoomed view is plotted as shown.
TEST_F(PlotFilesTest, AFittedViewPlotsAlikeWhateverSlotItsDisplayHad)
{
    const std::array<float, 3> centre{3.0F, -2.0F, 7.0F};
    const std::array<float, 4> area{0.0F, 0.3F, 0.12F, 0.42F};
    struct Plot {
        ylda::Matrix transform{};
        float scale = 0.0F;
        float factor = 0.0F;
        bool operator==(const Plot&) const = default;
    };
    // The display: the view fitted in the slot (none: the start-up one),
    // turned, then plotted.
    const auto plot = [&](const std::optional<std::array<float, 4>>& slot, int zoom) {
        start(1);
        if (slot)
            ylda::SLTSET(*slot, 1);
        ylda::SCLTRN(17.3F, centre, 1);
        float angle = 30.0F;
        ylda::Rotation r{};
        ylda::ROTMAT(1, angle, r);
        ylda::ROTVPT(1, r, 0);
        ylda::STZOOM(zoom);
        const ylda::Matrix shown = ylda::transformation(1);
        Plot p;
        int round = 0;
        ylda::PLTSCL(0.2F, 0.001F, 1, round, p.scale, p.factor);
        ylda::Matrix old{};
        ylda::PLTVPT(area, p.factor, 1, old);
        p.transform = ylda::transformation(1);
        ylda::RSTVPT(1, old);
        EXPECT_EQ(ylda::transformation(1), shown);
        return p;
    };
    const Plot line_mode = plot(std::nullopt, 0);
    const float e = 0.000998F;
    const std::array<std::array<float, 4>, 3> slots{{
        {0.437F + e, 1.437F - e, e, 1.0F - e},
        {0.3F, 1.1F, 0.05F, 0.85F},
        {0x1.059eeap-10F, 0x1.ff7d3p-1F, 0x1.059eeap-10F, 0x1.ff7d3p-1F},
    }};
    for (const auto& slot : slots) {
        SCOPED_TRACE(slot[0]);
        EXPECT_EQ(plot(slot, 0), line_mode);
    }
    const Plot zoomed = plot(slots[1], 1);
    EXPECT_NE(zoomed.transform, line_mode.transform);
    EXPECT_EQ(zoomed.factor, 1.0F);
}

TEST_F(PlotFilesTest, GmxpltGivesTheNeutralFilesTableElseMostOfThePage)
{
    float size = 0.0F;
    ylda::GMXPLT(2, size);  // the default is POSTSCRIPT: the paper does not count
    EXPECT_NEAR(size, 0.92F * 0.210F, 1e-6);
    kirotest::CaptureDriver neutral;
    neutral.install(13);
    std::vector<std::string> names(1);
    std::vector<int> numbers{13};
    int count = 0;
    int status = 0;
    ylda::DEVLST("HARDCOPY-DEFAULT", names, numbers, 1, count, status);
    ylda::GMXPLT(2, size);
    EXPECT_FLOAT_EQ(size, 0.40F);
}

}  // namespace

namespace {

using picturetest::PictureTest;

class PlotFileEndTest : public PictureTest {
protected:
    std::filesystem::path file;

    // Opens R.PS or R.PLO with an older file under its name and writes a page.
    int open_with_older(int device)
    {
        std::string extension;
        int unit = 15;
        int ierr = 0;
        ylda::OPNPLF(" ", device, unit, folder.string() + "/", "R", extension, ierr);
        EXPECT_EQ(ierr, 0);
        file = folder / ("R" + extension);
        std::filesystem::remove(file.string() + ".bak");
        std::ofstream(file) << "older\n";
        if (device == 90) {
            kiro::WriteChars(unit, "page\n");
        } else {
            const std::array<std::byte, 4> record{};
            platform::write_record(unit, record);
        }
        return unit;
    }
};

// A sync that fails at any point of the close names its step. Only after the
// rename, when the folder's sync fails, does the new file stand under the
// name; at every earlier step the older one does, and nothing else is left.
TEST_F(PlotFileEndTest, AFailedSyncNamesItsStepAndLeavesTheNameWhole)
{
    for (const int device : {90, 13}) {
        bool folder_sync_seen = false;
        for (int skip = 0;; ++skip) {
            SCOPED_TRACE(testing::Message() << device << " skip " << skip);
            const int unit = open_with_older(device);
            platform::fail_system_call(platform::SystemCall::Sync, EIO, skip);
            int ierr = 0;
            ylda::CLSPLF(device, unit, ierr);
            EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
            if (platform::system_call_failure_pending()) {
                // Fewer syncs than skipped: the close went through.
                EXPECT_EQ(ierr, 0);
                EXPECT_EQ(ylda::plot_close_step(), ylda::PlotCloseStep::None);
                platform::reset_for_tests();
                break;
            }
            EXPECT_NE(ierr, 0);
            const ylda::PlotCloseStep step = ylda::plot_close_step();
            if (step == ylda::PlotCloseStep::SyncFolder) {
                folder_sync_seen = true;
                EXPECT_NE(support::read_file(file.string()), "older\n");
                EXPECT_EQ(support::read_file(file.string() + ".bak"), "older\n");
            } else {
                EXPECT_THAT(step, testing::AnyOf(ylda::PlotCloseStep::Write, ylda::PlotCloseStep::KeepOlder));
                EXPECT_EQ(support::read_file(file.string()), "older\n");
            }
        }
        EXPECT_TRUE(folder_sync_seen);
    }
}

// A plot file given up before anything whole was drawn in it (its device did
// not open, or a fatal graphics error stops the run) is removed: the older
// file stays under the name, and no ".tmp" is left.
TEST_F(PlotFileEndTest, ADiscardedOrStoppedPlotFileLeavesTheOlderFile)
{
    for (const int device : {90, 13}) {
        SCOPED_TRACE(device);
        open_with_older(device);
        ylda::discard_plot_file();
        EXPECT_EQ(support::read_file(file.string()), "older\n");
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".bak"));
        EXPECT_EQ(ylda::plot_file_name(), "");

        open_with_older(device);
        kiro::ErrorRecord fatal{46, 106, 1, 3, 5, 0, kiro::kVersion};
        EXPECT_THROW(ylda::GERHOK(fatal), jurvak::ExitRequested);
        EXPECT_EQ(support::read_file(file.string()), "older\n");
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
        EXPECT_EQ(ylda::plot_file_name(), "");
    }
}

}  // namespace
