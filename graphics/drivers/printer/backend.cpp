// The printer back-end: finding the printer, the page geometry, and the print
// jobs, one per page.

#include "graphics/drivers/printer/state.h"

#include "platform/shell.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kiroprn::detail {

namespace {
std::unique_ptr<State> g_state;
}

// Made at the first call, so the first call after reset_state() starts with fresh defaults.
State& state()
{
    if (!g_state)
        g_state = std::make_unique<State>();
    return *g_state;
}

void reset_state() { g_state.reset(); }

State::~State()
{
    // A job left open ends here, while its printer still exists.
    if (job && job->isActive())
        job->end();
    // The painter must go before the printer it draws on, whatever order the members are destroyed
    // in.
    job.reset();
}

void note(std::string line)
{
    State& s = state();
    if (s.log != nullptr)
        s.log->push_back(std::move(line));
}

// Millimetres covered by page.unit pixels; the 2 takes off both one-millimetre margins. A width of
// 297 mm, largest_x 1180 and unit 800 give 295 * 800 / 1180 = 200.
double State::millimetres_per_unit() const
{
    if (page.largest_x <= 0)
        return 0.0;
    return static_cast<double>(page.width_mm - 2) * page.unit / page.largest_x;
}

namespace {

void warn(const std::string& text)
{
    note("warning " + text);
    platform::ShowMsgBox(platform::kBoxWarning, text);
}

// The printer pages go to: the system's default printer, or the test's files.
std::unique_ptr<QPrinter> find_printer()
{
    State& s = state();
    if (s.test_output) {
        if (!s.test_output->printer)
            return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(std::max(s.test_output->dots_per_inch, 10));
        printer->setFullPage(true);
        printer->setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4),
                        s.test_output->landscape_paper ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        return printer;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    // No settings of our own: paper, copies and orientation are the printer's defaults.
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid())
        return nullptr;
    return printer;
}

void set_geometry(Page& page, const QPrinter& printer, int colours, int orientation)
{
    const int horzres = printer.width();
    const int vertres = printer.height();
    // At least 1, as the sizes are divisors below.
    const int horzsize = std::max(printer.widthMM(), 1);
    const int vertsize = std::max(printer.heightMM(), 1);
    // Orientation 1 or 2 turns the picture only when the paper's sides disagree with it; square
    // paper and other values leave it unturned.
    page.rotation = 0;
    if (orientation == 1 && horzsize > vertsize)
        page.rotation = 1;
    else if (orientation == 2 && vertsize > horzsize)
        page.rotation = -1;
    if (page.rotation == 0) {
        page.width = horzres;
        page.height = vertres;
        page.margin_x = horzres / horzsize;
        page.margin_y = vertres / vertsize;
        page.width_mm = horzsize;
    } else {
        // After a turn the width, margins and millimetres are the picture's own, so the paper's
        // two directions change places.
        page.width = vertres;
        page.height = horzres;
        page.margin_x = vertres / vertsize;
        page.margin_y = horzres / horzsize;
        page.width_mm = vertsize;
    }
    // The highest coordinate counted from 0: 827 pixels over 210 mm give a margin of 3 and a
    // largest x of 827 - 6 - 1 = 820.
    page.largest_x = std::max(page.width - 2 * page.margin_x - 1, 1);
    page.largest_y = std::max(page.height - 2 * page.margin_y - 1, 1);
    page.unit = std::min(page.largest_x, page.largest_y);
    const double pixels_per_mm = static_cast<double>(horzres) / horzsize;
    // At 23.6 pixels per millimetre this is trunc(3.54) = 3; coarse printers get 1, so a line
    // keeps some width.
    page.line_scale = std::max(static_cast<int>(std::trunc(pixels_per_mm / 10.0 * 1.5)), 1);

    // Qt prints in true colour: every printer counts as a raster printer.
    int n = 1 << std::clamp(printer.depth(), 1, 8);
    if (colours > 0)
        n = colours + 1;
    else if (colours == 0)
        n = std::max(n, 256);
    page.highest_colour = std::clamp(n - 1, 1, kiroras::ColourTable::kEntries - 1);
    page.colour = page.highest_colour >= 2;
    // With 26 or more colours this gives 26 * 27 / 2 * 24 = 8424; with a highest colour of 1 it
    // gives 24.
    const int k = std::min(page.highest_colour, 26);
    page.highest_pattern = k * (k + 1) / 2 * 24;
}

// Driver pixels (origin bottom left, y up) to page pixels (origin top left,
// y down), with the margins and the quarter turn.
QTransform page_transform(const Page& page)
{
    const double mx = page.margin_x;
    const double my = page.margin_y;
    const double w = page.width;
    const double h = page.height;
    // QTransform takes x' = m11 x + m21 y + dx and y' = m12 x + m22 y + dy. In the turned cases h
    // counts the paper's pixels across and w those down, since set_geometry has exchanged them.
    switch (page.rotation) {
    case 1:  // px = H - y - mx, py = W - x - my
        return QTransform(0.0, -1.0, -1.0, 0.0, h - mx, w - my);
    case -1:  // px = y + mx, py = x + my
        return QTransform(0.0, 1.0, 1.0, 0.0, mx, my);
    default:  // px = x + mx, py = H - y - my
        return QTransform(1.0, 0.0, 0.0, -1.0, mx, h - my);
    }
}

void end_job()
{
    State& s = state();
    if (s.job) {
        if (s.job->isActive())
            s.job->end();  // the job goes to the printer now
        s.job.reset();
        note("end job " + std::to_string(s.jobs));
    }
    // Cleared even when no job was open, so that the next page tries again after a failure.
    s.job_failed = false;
}

}  // namespace

// Prepares printer, geometry and canvas but starts no job; that waits for the first call of
// page_painter(). On false no printer is held.
bool OpenPrintJob(int colours, int orientation)
{
    State& s = state();
    // An earlier job must end before its printer is released in the next step.
    end_job();
    s.printer.reset();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        warn("Printing needs the window system: the picture is not printed");
        return false;
    }
    s.printer = find_printer();
    if (!s.printer) {
        warn("There is no default printer: the picture is not printed");
        return false;
    }
    s.printer->setDocName(QString::fromLatin1(kDocumentName));
    set_geometry(s.page, *s.printer, colours, orientation);
    s.painter.colours.open(true);  // white paper, black ink
    s.painter.override_colour = -1;
    kiroras::Canvas canvas;
    canvas.to_device = page_transform(s.page);
    canvas.width_scale = s.page.line_scale;
    // Turns text along with the page: 900 for a quarter turn one way, -900 for the other.
    canvas.extra_escapement = s.page.rotation * 900;
    // The canvas asks for the painter when it draws rather than keeping a pointer, because every
    // page has a painter of its own.
    canvas.painter = [] { return page_painter(); };
    s.painter.set_canvas(canvas);
    note("printer " + std::to_string(s.printer->width()) + "x" + std::to_string(s.printer->height()) + " " +
         std::to_string(s.printer->widthMM()) + "x" + std::to_string(s.printer->heightMM()) + " mm, turn " +
         std::to_string(s.page.rotation) + ", scale " + std::to_string(s.page.line_scale) + ", " +
         std::to_string(s.page.highest_colour + 1) + " colours");
    return true;
}

// Gives the open job's painter, or starts a job if there is none. Null means there is nothing to
// draw on.
QPainter* page_painter()
{
    State& s = state();
    if (s.job)
        return s.job.get();
    // After a failure the rest of the page's drawing gets null without another attempt, so the
    // warning box appears once per page.
    if (s.job_failed || !s.printer)
        return nullptr;
    // Counted before the start, so a failed job uses up a number too.
    ++s.jobs;
    // The file name has to be set before begin() opens the output.
    if (s.test_output)
        s.printer->setOutputFileName(
            QString::fromStdString((s.test_output->folder / ("job-" + std::to_string(s.jobs) + ".pdf")).string()));
    // Kept local until begin() succeeds, so that s.job never holds a painter that failed to start.
    auto job = std::make_unique<QPainter>();
    if (!job->begin(s.printer.get())) {
        s.job_failed = true;
        // DRV006 hands this status to the kernel after the instruction and then clears it.
        s.status = kCannotOpen;
        note("job " + std::to_string(s.jobs) + " failed");
        warn("The printer did not accept the print job: the page is not printed");
        return nullptr;
    }
    note("job " + std::to_string(s.jobs));
    s.job = std::move(job);
    return s.job.get();
}

// Only ends the job; the next drawing starts the new one, so a page without drawing makes none.
void NewPrintPage() { end_job(); }

void ClosePrintJob()
{
    State& s = state();
    end_job();
    s.printer.reset();
    // Replaces the canvas, and with it the callback that asks for a page's painter.
    s.painter.set_canvas({});
    note("close");
}

}  // namespace kiroprn::detail
