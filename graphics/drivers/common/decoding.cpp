// The instruction decoding every plot-file driver shares, and the mapping of
// the window onto the drawing area.

#include "graphics/drivers/common/kirodrv.h"

#include "graphics/kernel/kiro.h"

// Translates one instruction block into at most one call on the sink, choosing by opcode and then
// by sub code; combinations not listed are dropped silently. Simple operands are unpacked here,
// while text, colour tables, patterns and cell rows hand over the whole block for the sink to
// read. The window mapping is separate arithmetic that keeps no state of its own and writes its
// result into the caller's Mapping.
void kirodrv::decode_instruction(const kiro::DriverBlock& block, InstructionSink& sink)
{
    const int sub = block.sub_code();
    const auto real = [&](int k) { return real_operand(block, k); };
    // Computed for every opcode, but only the cases of opcodes 8 and 12 use it; it is already
    // limited to the positive int range.
    const int value = count_operand(block);
    switch (block.opcode()) {
    case 4:
        switch (sub) {
        // clang-format off
        case 4: sink.justification(real(1)); break;
        case 6: sink.marker_size(real(1)); break;
        case 7: sink.character_factors(real(1), real(2)); break;
        // Both sub codes of the pair lead to the same call, so the sink cannot tell which one was
        // sent.
        case 8: case 9: sink.viewport({real(1), real(2), real(3), real(4)}); break;
        case 10: case 11: sink.window({real(1), real(2), real(3), real(4)}); break;
        default: break;
            // clang-format on
        }
        break;
    case 5:
        switch (sub) {
        // clang-format off
        case 0: case 1: case 2: sink.move(real(1), real(2)); break;
        case 3: sink.draw(real(1), real(2)); break;
        case 5: sink.text_end(real(1), real(2)); break;
        case 9: sink.text_up(real(1), real(2)); break;
        default: break;
            // clang-format on
        }
        break;
    case 7:
        if (sub == 1)
            sink.text(block);
        break;
    case 8:
        switch (sub) {
        // clang-format off
        case 0: sink.marker(value); break;
        case 1: sink.line_type(value); break;
        case 2: sink.line_width(value); break;
        case 4: sink.page(value); break;
        // Unlike the other paired codes, these pass the sub code on, so the sink can tell 8 from
        // 9.
        case 8: case 9: sink.arc(sub, value); break;
        case 11: sink.polygon(value); break;
        case 12: sink.national_set(value); break;
        case 13: sink.font(value); break;
        default: break;
            // clang-format on
        }
        break;
    case 10:
        // The signed cast lets a 32-bit value with its top bit set arrive as a negative number,
        // where the count operand would be capped instead.
        sink.segment(static_cast<std::int32_t>(block.value()));
        break;
    case 11:
        switch (sub) {
        // clang-format off
        case 0:
            // A one-word instruction carries no colour operand and is ignored.
            if (block.word_count >= 2)
                sink.colour(block.int_word(2));
            break;
        case 1: sink.colour_table(block); break;
        case 2: sink.pattern(block); break;
        case 6: sink.cell_row(block); break;
        default: break;
            // clang-format on
        }
        break;
    case 12:
        switch (sub) {
        // clang-format off
        case 1: sink.interior_bank(value); break;
        case 2: sink.width_tenths(value); break;
        case 3: sink.type_scale(value); break;
        default: break;
            // clang-format on
        }
        break;
    default:
        break;
    }
}

// Elements 0 and 2 are the x and y extents and set the scale; 1 and 3 are the reference positions
// that must coincide. With window x {2, 1}, viewport x {1, 0.5} and size 100, kx is 50 and x0 is
// 50 - 50 = 0, so window x = 1 lands on 50, which is 0.5 * 100.
bool kirodrv::map_frame(const std::array<double, 4>& window, const std::array<double, 4>& viewport, double size,
                        Mapping& mapping)
{
    // Both extents are tested before the first assignment, so a false return never leaves the
    // mapping half changed. Only an exact zero is refused; a negative extent passes and mirrors
    // the axis if the viewport extent is positive.
    if (window[0] == 0.0 || window[2] == 0.0)
        return false;  // a degenerate window keeps the last mapping
    mapping.kx = viewport[0] / window[0] * size;
    mapping.x0 = viewport[1] * size - window[1] * mapping.kx;
    mapping.ky = viewport[2] / window[2] * size;
    mapping.y0 = viewport[3] * size - window[3] * mapping.ky;
    return true;
}
