#pragma once
// Drives the graphics-window driver with the picture-code builder on Qt's
// offscreen platform, and reads back the windows' pictures and the back-end's
// call log.

#include "graphics/drivers/window/drv072.h"

#include "graphics/kernel/kiro.h"
#include "platform/shell.h"
#include "tests/graphics/kernel/support/capture.h"
#include "tests/support/resets.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace wintest {

// The one application of the test program; Qt allows no second.
inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "driver_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A shell that has a window system.
class WindowedShell : public platform::RecordingShell {
public:
    platform::WindowContext* window_context() override { return &context_; }

private:
    platform::WindowContext context_;
};

inline constexpr int kCode = 72;

// The window driver works with Qt, so the support's resets leave it out:
// it is reset here, before the kernel and the layers below it.
class WindowDriverTest : public testing::Test {
protected:
    void SetUp() override
    {
        application();
        kirowin::reset_for_tests();
        support::reset_graphics_kernel();
        platform::install_shell(std::make_unique<WindowedShell>());
        kirowin::set_call_log(&log);
    }

    void TearDown() override
    {
        kirowin::reset_for_tests();
        support::reset_graphics_kernel();
    }

    // Integer options 1..n of the next device or window opened (the rest 0).
    static void options(std::vector<int> ints, std::vector<std::string> texts = {})
    {
        ints.resize(20, 0);
        texts.resize(10);
        kiro::DEVOPT(ints, 20, {}, 0, texts, 10);
    }

    // Window 1 as a top-level window of 201 x 101 pixels: unit 100, so a
    // window coordinate c lands on pixel 100 c.
    int open_small(int scheme = 0)
    {
        options({0, 0, 0, 201, 0, 101, 1, 0, scheme});
        return code.open(kCode);
    }

    void begin() { code.value(10, 1); }
    void end() { code.value(10, 0); }
    void move(float x, float y) { code.reals(5, 1, {x, y, 0.0f}); }
    void draw(float x, float y) { code.reals(5, 3, {x, y, 0.0f}); }
    void colour(int c) { code.ints(11, 0, {c}); }
    void flush() { code.control(0, 'G'); }
    int status()
    {
        code.control(1, 'C', {0});
        return kiro::DRVBLK().param(1);
    }
    // The device-window instruction op on window n.
    int window_op(int op, int n, const std::vector<std::int32_t>& operands = {})
    {
        kiro::DriverBlock& block = kiro::DRVBLK();
        block.words[0] = kiro::instruction(2, op, static_cast<std::uint32_t>(n));
        int k = 2;
        for (const std::int32_t operand : operands)
            block.set_int(k++, operand);
        block.word_count = k - 1;
        block.status = 0;
        kirowin::DRV072(kiro::DRVBUF);
        return block.status;
    }

    // The colour of pixel (x, y) of window n, y counted upward from the bottom
    // of its client area as the driver does (the backing may be larger).
    static QColor pixel(int x, int y, int n = 1)
    {
        const QImage* image = kirowin::window_image(n);
        if (image == nullptr)
            return {};
        const QWidget* widget = kirowin::window_widget(n);
        const int height = widget != nullptr ? widget->height() : image->height();
        return image->pixelColor(x, height - 1 - y);
    }
    // How many pixels of window n have this colour.
    static int count(const QColor& colour, int n = 1)
    {
        const QImage* image = kirowin::window_image(n);
        int found = 0;
        for (int y = 0; image != nullptr && y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                found += image->pixelColor(x, y) == colour ? 1 : 0;
        return found;
    }
    // The log lines that start with prefix.
    std::vector<std::string> calls(const std::string& prefix) const
    {
        std::vector<std::string> found;
        std::copy_if(log.begin(), log.end(), std::back_inserter(found),
                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
        return found;
    }

    std::vector<std::string> log;
    kirotest::PictureCode code{kirowin::DRV072};

    static inline const QColor kBlack{0, 0, 0};
    static inline const QColor kWhite{255, 255, 255};
    static inline const QColor kRed{255, 0, 0};
    static inline const QColor kGreen{0, 255, 0};
    static inline const QColor kBlue{0, 0, 255};
};

}  // namespace wintest
