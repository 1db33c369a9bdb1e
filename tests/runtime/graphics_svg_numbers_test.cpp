// The SVG back-end's numbers: the fast path must write exactly what the
// 9-digit conversion ("%.9g") writes, for the coordinates pictures hold and
// for any double, so that pictures keep their bytes.
#include "plexo/runtime/graphics/svg_numbers.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string fast(double v)
{
    char text[plexo::graphics::number_text_size];
    return std::string(text, plexo::graphics::format_number(text, v));
}

// The 9-digit conversion, -0 as 0: the text pictures have always held.
std::string nine_digits(double v)
{
    if (v == 0)
        v = 0;
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9);
    return error == std::errc() ? std::string(text, end) : std::string();
}

TEST(SvgNumbers, cases_at_the_edges_of_each_form)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {75, "75"},
        {0.1, "0.1"},
        {0.3, "0.3"},
        {1.0 / 3, "0.333333333"},        // more than 9 digits: rounded to 9
        {123456789, "123456789"},        // 9 digits, the largest fixed form
        {1234567890, "1.23456789e+09"},  // 10 digits before the point
        {1e9, "1e+09"},
        {999999999.5, "1e+09"},  // rounds up into the next decade
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00001, "1e-05"},
        {-1.5e-7, "-1.5e-07"},
        {1e100, "1e+100"},
        {5e-324, "4.94065646e-324"},
        {std::numeric_limits<double>::max(), "1.79769313e+308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {100.125, "100.125"},
        {12.000000001, "12"},
        {0.015625, "0.015625"},
        {-37.5, "-37.5"},
        {99.99, "99.99"},
        {0.00099, "0.00099"},
        {10, "10"},
        {150000000, "150000000"},
        {0.1 + 0.2, "0.3"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fast(c.value), c.text) << "value " << nine_digits(c.value);
        EXPECT_EQ(fast(c.value), nine_digits(c.value)) << "value " << c.text;
    }
    EXPECT_EQ(fast(std::nan("")), nine_digits(std::nan("")));
}

// Coordinates as paints make them (binary fractions, short decimals),
// numbers half-way between two 9-digit ones, and doubles of every
// magnitude, subnormal ones among them.
TEST(SvgNumbers, the_same_text_as_nine_digits_for_any_double)
{
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 100000; ++i) {
        const double coordinate = std::round(unit(random) * 1e5) / 64.0 * (1 + (i % 7) * 0.1);
        ASSERT_EQ(fast(coordinate), nine_digits(coordinate)) << "coordinate #" << i;
        const double decimal = std::round(unit(random) * 1e7) / std::pow(10.0, i % 9);
        ASSERT_EQ(fast(decimal), nine_digits(decimal)) << "decimal #" << i;
        // a tenth significant digit of 5: half-way cases of the rounding
        const double tie = (std::round(std::fabs(unit(random)) * 9e8 + 1e8) + 0.5) /
                           std::pow(10.0, static_cast<int>(i % 13));
        ASSERT_EQ(fast(tie), nine_digits(tie)) << "tie #" << i;
        const double scaled = unit(random) * std::pow(10.0, static_cast<int>(i % 41) - 20);
        ASSERT_EQ(fast(scaled), nine_digits(scaled)) << "scaled #" << i;
        const std::uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        ASSERT_EQ(fast(any), nine_digits(any)) << "bits #" << i;
        const std::uint64_t subnormal_bits = bits & 0x800fffffffffffffu;
        std::memcpy(&any, &subnormal_bits, sizeof any);
        ASSERT_EQ(fast(any), nine_digits(any)) << "subnormal #" << i;
    }
}

}  // namespace
