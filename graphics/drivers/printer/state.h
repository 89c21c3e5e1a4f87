#pragma once
// The printer driver's state; included by graphics/drivers/printer/*.cpp only.

#include "graphics/drivers/printer/drv006.h"
#include "graphics/drivers/raster/kiroras.h"

#include <QPainter>
#include <QPrinter>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kiroprn::detail {

inline constexpr int kCannotOpen = 233;  // the kernel's error 23, severity 3
inline constexpr const char* kDocumentName = "KIRO Printer";

// The page as the driver draws on it, set at the open.
struct Page {
    int rotation = 0;  // 0, 1 a quarter turn left, -1 a quarter turn right
    int width = 0;     // W and H: the printable area in pixels, turned with the picture
    int height = 0;
    int margin_x = 0;  // one millimetre in pixels
    int margin_y = 0;
    int width_mm = 0;  // the printable width in millimetres, turned with the picture
    int largest_x = 0;
    int largest_y = 0;
    double unit = 1.0;  // min(largest x, largest y)
    int line_scale = 1;
    int highest_colour = 1;
    bool colour = false;  // more than two colours
    int highest_pattern = 0;
};

struct State final : kiroras::Driver {
    Page page;
    bool page_used = false;  // a drawing instruction came since the last clear

    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> job;  // the page's print job; none while the page has no ink
    bool job_failed = false;        // this page's job could not be started
    int jobs = 0;                   // jobs started since the seam was set
    std::optional<TestOutput> test_output;

    double unit() const override { return page.unit; }
    double millimetres_per_unit() const override;
    int background() const override { return 0; }
    int highest_colour() const override { return page.highest_colour; }
    int highest_pattern() const override { return page.highest_pattern; }
    bool colour_screen() const override { return page.colour; }

    void open_device(kiro::DriverBlock& block) override;
    void describe_device(kiro::DriverBlock& block) override;
    void other_control(kiro::DriverBlock& block) override;  // 'I': the status cleared, the buffer drawn
    void clear() override;                                  // a new page when the page has ink
    void final_clear() override;                            // the page stays as it is
    void other_mode(kiro::DriverBlock& block) override;     // erase on or off; no highlighting

    ~State() override;
};

State& state();
void reset_state();
void note(std::string line);

// The back-end's print-job operations.
// Finds the printer, reads its page and sets the page geometry and colours;
// false, with a warning box, when there is no printer to print on.
bool OpenPrintJob(int colours, int orientation);
// The painter of the page, beginning its print job at the first call: none
// when the job cannot be started (reported once per page).
QPainter* page_painter();
void NewPrintPage();   // ends the page's job when it has ink; the next drawing begins another
void ClosePrintJob();  // ends the page's job when it has ink and lets the printer go

}  // namespace kiroprn::detail
