// The note under the pointer: the height-to-number mapping, also far
// outside the box.
#include <gtest/gtest.h>

#include "display/display.h"

#include <cstdint>
#include <limits>

namespace {

struct pick_case {
    double height, y;
    int32_t number;
};

TEST(pitch_from_mouse, maps_the_height_in_198_units)
{
    const pick_case cases[] = {
        {198, 198, 4},      // bottom edge: E-1
        {198, 100, 60},
        {198, 99, 61},      // the drawn middle-C line picks C#4
        {198, 97, 62},
        {198, 96, 63},
        {198, 93, 64},
        {198, 0, 117},      // top edge: A8
        {198, 99.5, 60},    // units are truncated
        {64, 32, 60},       // the quotient comes out just below 99
        {66, 33, 61},
        {198, -100, 174},   // above the box: no upper limit
        {198, 199, 4},      // b = -1
        {198, 218, 4},      // b = -20
        {198, 219, -8},     // b = -21
        {198, 239, -8},     // b = -41
        {198, 240, -20},    // b = -42
        {198, 261, -32},    // b = -63
    };
    for (const pick_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + std::to_string(c.y));
        EXPECT_EQ(pitch_from_mouse(c.height, c.y), c.number);
    }
}

TEST(pitch_from_mouse, one_octave_of_units_from_e3)
{
    const int32_t above_e[21] = {0, 0, 1, 2, 2, 3, 4, 4, 4, 5, 5, 6, 7, 7, 8, 9, 9, 10, 11, 11, 11};
    for (int offset = 0; offset < 21; ++offset) {
        SCOPED_TRACE(offset);
        const double b = 84 + offset;
        EXPECT_EQ(pitch_from_mouse(198, 198 - b), 52 + above_e[offset]);
        EXPECT_EQ(pitch_from_mouse(198, 198 - b - 21), 64 + above_e[offset]) << "an octave up";
    }
}

TEST(pitch_from_mouse, absurd_positions_saturate_instead_of_overflowing)
{
    // The unit count of a pointer far outside the box, of a box with no
    // height, or of a position that is no number has no 32-bit form: it
    // saturates (not-a-number counts as 0) and the mapping goes on from
    // there without overflow.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const pick_case cases[] = {
        {198, -1e300, 1227133516},   // b = 2^31 - 1
        {198, -inf, 1227133516},
        {198, 1e300, -1227133508},   // b = -2^31
        {198, nan, 4},
        {nan, 10, 4},
        {0, 0, 4},                   // 0 / 0
        {0, 10, -1227133508},        // -10 / 0
        {0, -10, 1227133516},
    };
    for (const pick_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + std::to_string(c.y));
        EXPECT_EQ(pitch_from_mouse(c.height, c.y), c.number);
    }
}

}  // namespace
