#pragma once
// The assembly of assembly_fixture.h with helpers that read and give
// boundary conditions, directions and transformations of its nodes.

#include "assembly_fixture.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

class EditingTest : public AssemblyTest {
protected:
    // The node's six codes, blank-separated, or "none".
    static std::string codes_of(const pg::Nodext& triplet)
    {
        pg::Ptr condition;
        pg::GNODIP(node_of(triplet), 0, pg::lip::Boundary, condition);
        if (condition.is_none())
            return "none";
        std::int32_t number = 0;
        pg::Bndcod codes{};
        pg::Ptr chain;
        pg::GBNDIP(condition, number, codes, chain);
        std::ostringstream text;
        for (std::size_t d = 0; d < 6; ++d)
            text << (d > 0 ? " " : "") << codes[d];
        return text.str();
    }

    static void give_condition(const pg::Nodext& triplet, const pg::Bndcod& codes)
    {
        pg::Ptr condition;
        int ierr = 0;
        pg::NEWBND(0, codes, pg::Ptr::none(), condition, ierr);
        ASSERT_EQ(ierr, 0);
        pg::PNODIP(node_of(triplet), 0, pg::lip::Boundary, condition);
    }

    // The number of the node's direction; 0 without one.
    static std::int32_t direction_of(const pg::Nodext& triplet)
    {
        pg::Ptr transformation;
        pg::GNODIP(node_of(triplet), 0, pg::lip::Transformation, transformation);
        if (transformation.is_none())
            return 0;
        std::int32_t number = 0;
        std::array<float, 12> matrix{};
        pg::GTRNDT(transformation, number, matrix);
        return number;
    }

    // The T-MATRIX of a transformation, rounded to 4 decimals, as text; "none"
    // when the number has none.
    static std::string matrix_of(std::int32_t number)
    {
        pg::Ptr transformation;
        pg::GIPTRN(number, transformation);
        if (transformation.is_none())
            return "none";
        std::int32_t stored = 0;
        std::array<float, 12> matrix{};
        pg::GTRNDT(transformation, stored, matrix);
        std::ostringstream text;
        for (std::size_t k = 0; k < 12; ++k) {
            const float rounded = std::round(matrix[k] * 10000.0F) / 10000.0F;
            text << (k == 0 ? "" : k % 3 == 0 ? " | " : " ") << (rounded == 0.0F ? 0.0F : rounded);
        }
        return text.str();
    }

    static void tag(std::initializer_list<pg::Nodext> nodes)
    {
        clear_digit(application::kUserTagDigit);
        for (const pg::Nodext& n : nodes)
            pg::PNODTG(node_of(n), application::kUserTagDigit, 1);
    }
};
