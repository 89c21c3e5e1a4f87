#pragma once
// Drives the printer driver with the picture-code builder, its pages going
// to PDF files through the driver's test seam, and reads the pages back as
// images rendered by pdftoppm.

#include "graphics/drivers/printer/drv006.h"

#include "graphics/kernel/kiro.h"
#include "platform/shell.h"
#include "tests/graphics/drivers/support/plot_file.h"
#include "tests/graphics/kernel/support/capture.h"
#include "tests/support/resets.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace prntest {

// The one application of the test program; Qt allows no second.
inline QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "driver_printer_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

inline constexpr int kCode = 6;

// The printer driver works with Qt, so the support's resets leave it out:
// it is reset here, before the kernel and the layers below it.
class PrinterDriverTest : public testing::Test {
protected:
    void SetUp() override
    {
        application();
        kiroprn::reset_for_tests();
        support::reset_graphics_kernel();
        auto shell = std::make_unique<platform::RecordingShell>();
        recording = shell.get();
        platform::install_shell(std::move(shell));
        kiroprn::set_call_log(&log);
        folder = std::filesystem::temp_directory_path() / ("kiroprn_" + std::to_string(::getpid()) + "_" +
                                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }

    void TearDown() override
    {
        kiroprn::reset_for_tests();
        support::reset_graphics_kernel();
        std::filesystem::remove_all(folder);
    }

    // Opens the printer with its jobs going to PDF files of the folder;
    // orientation and colours are device options 9 and 10.
    int open(int orientation = 0, int colours = 0, bool landscape_paper = false, int dpi = kDpi)
    {
        kiroprn::TestOutput output;
        output.folder = folder;
        output.landscape_paper = landscape_paper;
        output.dots_per_inch = dpi;
        kiroprn::set_test_output(output);
        std::vector<int> ints(20, 0);
        ints[8] = orientation;
        ints[9] = colours;
        kiro::DEVOPT(ints, 20, {}, 0, {}, 0);
        return code.open(kCode);
    }

    void begin() { code.value(10, 1); }
    void end() { code.value(10, 0); }
    void move(float x, float y) { code.reals(5, 1, {x, y, 0.0f}); }
    void draw(float x, float y) { code.reals(5, 3, {x, y, 0.0f}); }
    void colour(int c) { code.ints(11, 0, {c}); }
    void clear(std::uint32_t v = 0) { code.sub(8, 4, v); }
    // The final clear and the close, as the kernel releases the device.
    void release()
    {
        clear(255);
        code.close();
    }

    std::filesystem::path job(int k) const { return folder / ("job-" + std::to_string(k) + ".pdf"); }
    std::vector<std::string> jobs() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static bool have_poppler()
    {
        const std::string tool = QUBRIX_PDFTOPPM;
        return !tool.empty() && tool.find("NOTFOUND") == std::string::npos;
    }

    // Runs a program with an argument vector; its exit code, and what it
    // wrote on standard output in `output`.
    int run(const std::vector<std::string>& args, std::string& output) const
    {
        const std::filesystem::path log_file = folder / "tool.log";
        const int code = drvtest::run(args, log_file);
        std::ifstream in(log_file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        output = text.str();
        std::filesystem::remove(log_file);
        return code;
    }

    // pdfinfo's value of a field ("Pages", "Title") for a job's file.
    std::string info(int k, const std::string& field) const
    {
        std::string output;
        if (run({QUBRIX_PDFINFO, job(k).string()}, output) != 0)
            return "";
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(field + ":", 0) != 0)
                continue;
            const std::size_t value = line.find_first_not_of(' ', field.size() + 1);
            return value == std::string::npos ? "" : line.substr(value);
        }
        return "";
    }

    // Page 1 of job k rendered at the printer's own resolution, one image
    // pixel per printer pixel, without smoothing.
    QImage page(int k) const
    {
        const std::filesystem::path out = folder / "page";
        std::string output;
        const int code = run({QUBRIX_PDFTOPPM, "-r", std::to_string(kDpi), "-aa", "no", "-aaVector", "no",
                              "-singlefile", job(k).string(), out.string()},
                             output);
        EXPECT_EQ(code, 0) << output;
        QImage image(QString::fromStdString(out.string() + ".ppm"));
        std::filesystem::remove(out.string() + ".ppm");
        return image;
    }

    static bool dark(const QImage& image, int x, int y)
    {
        if (!image.valid(x, y))
            return false;
        const QColor c = image.pixelColor(x, y);
        return c.red() < 80 && c.green() < 80 && c.blue() < 80;
    }

    static bool white(const QImage& image, int x, int y)
    {
        return image.valid(x, y) && image.pixelColor(x, y) == QColor(255, 255, 255);
    }

    // The box of the dark pixels inside the given area.
    static QRect ink(const QImage& image, const QRect& area)
    {
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (dark(image, x, y))
                    box = box.united(QRect(x, y, 1, 1));
        return box;
    }

    std::vector<std::string> calls(const std::string& prefix) const
    {
        std::vector<std::string> found;
        std::copy_if(log.begin(), log.end(), std::back_inserter(found),
                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
        return found;
    }

    // A4 at 360 dots per inch: 2976 x 4209 pixels, 14 pixels a millimetre,
    // so a line's width unit is 2 pixels.
    static constexpr int kDpi = 360;

    platform::RecordingShell* recording = nullptr;
    std::filesystem::path folder;
    std::vector<std::string> log;
    kirotest::PictureCode code{kiroprn::DRV006};
};

}  // namespace prntest
