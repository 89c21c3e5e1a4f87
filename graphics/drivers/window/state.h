#pragma once
// The graphics-window driver's state; included by graphics/drivers/window/*.cpp only.

#include "graphics/drivers/raster/kiroras.h"
#include "graphics/drivers/window/drv072.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kirowin::detail {

inline constexpr int kNotOpen = 1001;
inline constexpr int kAlreadyOpen = 1011;
inline constexpr int kFirstWindow = 1021;
inline constexpr int kNoNewParent = 1031;
inline constexpr int kTopLevelParent = 1041;
inline constexpr int kBadNumber = 1051;
inline constexpr int kAdopted = 1061;
inline constexpr int kNoParent = 1071;
inline constexpr int kNoDisplay = 233;  // the kernel's error 23: the device cannot be opened

struct Window;

// A device window of kinds 1 to 3: paints itself from the backing.
class GraphWidget : public QWidget {
public:
    GraphWidget(Window& window, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Window& window_;
};

// An adopted outside window (kind 4) paints the backing through this filter.
class BackingFilter : public QObject {
public:
    explicit BackingFilter(Window& window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Window& window_;
};

struct Window {
    int kind = 0;    // 0 not open
    int parent = 0;  // device window (kind 2), minus the outside handle (kind 3)
    int largest_x = 0;
    int largest_y = 0;
    double unit = 1.0;
    int background = 0;
    bool refresh = false;
    int cursor = -1;
    int state = 0;  // what the event side reports: 1 resized, 10 + a close request
    std::string title;
    QPointer<QWidget> widget;                  // made by the driver (kinds 1-3) or adopted (4)
    std::unique_ptr<BackingFilter> filter;     // kind 4 only
    QImage backing;
};

struct Screen {
    int largest_x = 0;  // HORZRES - 1
    int largest_y = 0;
    int width_mm = 0;   // HORZSIZE
    int highest_colour = 1;
    bool colour = false;  // more than two colours
    int highest_pattern = 0;
};

struct State final : kiroras::Target {
    bool open = false;
    Screen screen;
    std::array<Window, kWindows> windows;
    int current = 0;
    int setup = 0;
    int status = 0;
    int update_mode = 0;
    int application_window = 0;  // handles of device options 14 and 15
    int application_instance = 0;
    std::array<float, 6> reals{};  // the description reals
    kiroras::Painter painter;
    kiroras::Core core{*this, painter};

    InputSide* input = nullptr;
    OutsideWindows outside;
    std::vector<std::string>* log = nullptr;

    double unit() const override;
    double millimetres_per_unit() const override;
    int background() const override;
    int highest_colour() const override { return screen.highest_colour; }
    int highest_pattern() const override { return screen.highest_pattern; }
    bool colour_screen() const override { return screen.colour; }
    void drawn() override;

    ~State() override;
};

State& state();
void reset_state();

Window* window(int n);  // none outside 1..30
void note(std::string line);

// The back-end's window operations.
bool OpenDisplay(int palette, int scheme);
// Makes window n with its backing; false when it cannot be made. The border
// flag draws nothing: a child is a plain area of its parent.
bool CreateGraphWindow(int n, int kind, int parent, int hidden, int background, int x, int y, int width,
                       int height, int border, const std::string& title);
void SelectGraphWindow(int n);
void WindowOperation(int operation, int n, int value1, int value2);
void GetWindowSize(int n, bool store, int& largest_x, int& largest_y);
void ClearGraphWindow(int n);
void destroy_windows_of(State& s);  // every widget the driver made; adopted windows are let go
// The size of the parent of a window of this kind and parent.
void parent_size(int kind, int parent, int& largest_x, int& largest_y);

}  // namespace kirowin::detail
