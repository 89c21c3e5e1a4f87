#pragma once
// State of the application; included by application/*.cpp only.

#include "application/graphics.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace application::detail {

inline constexpr int kFirstInteger = 101;
inline constexpr int kLastInteger = 159;
inline constexpr int kFirstReal = 201;
inline constexpr int kLastReal = 221;
inline constexpr int kLastText = 92;

std::unique_ptr<GraphicsSide> make_graphics_placeholder();

struct State {
    std::array<int, kLastInteger - kFirstInteger + 1> integers{};
    std::array<float, kLastReal - kFirstReal + 1> reals{};
    std::array<std::string, kLastText + 1> texts;  // by number; each at most its setting's length

    // Bytes left in the work pool; set up once per run at the first call.
    std::int64_t work_pool = 0;
    bool work_pool_ready = false;

    std::unique_ptr<GraphicsSide> placeholder = make_graphics_placeholder();
    GraphicsSide* graphics = nullptr;  // registered by the graphics side
};

State& state();

}  // namespace application::detail
