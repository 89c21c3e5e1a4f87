#pragma once
// The neutral driver's state: the plot-record writer's stream and the
// driver's mapping, pen and pattern state.

#include <array>

namespace kirontr::detail {

inline constexpr int kRecordWords = 200;

struct Writer {
    int unit = 0;
    bool listing = false;  // the unit was given negative
    std::array<float, kRecordWords> buffer{};
    int position = 1;  // next free word, from 1
    int records = 0;
    int stream = 0;  // 0 never opened, 1 open, 2 ended
    int status = 0;  // first write failure
};

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct Driver {
    double U = 80.0;  // cm along the paper
    double H = 80.0;  // cm across it
    double x_limit = 160.0;
    std::array<double, 4> window{1.0, 0.5, 1.0, 0.5};  // width, centre x, height, centre y
    std::array<double, 4> viewport{1.0, 0.5, 1.0, 0.5};
    double ax = 80.0, bx = 0.0, ay = 80.0, by = 0.0;  // x = ax u + bx, y = ay v + by
    bool mapping_stale = true;
    Point current, second, third, last;
    bool move_pending = true;
    int line_type = 1;
    int pattern_index = 0;
    double pattern_left = -1.0;  // below 0: the pattern starts afresh
    int pattern_type = 0;
    int pen = 1;
    bool pen_pending = true;
    bool frame_pending = false;
    double marker_size = 0.1;
    double width_factor = 0.7;
    double height_factor = 0.5;
    int national = 0;
    double dash_scale = 1.0;
};

struct State {
    Writer writer;
    Driver driver;
};

State& state();

}  // namespace kirontr::detail
