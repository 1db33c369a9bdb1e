// svg_numbers.hpp: numbers as the SVG back-end writes them, the text that
// "%.9g" gives (-0 as 0). For a number from 1e-4 up to 1e9 that text is the
// number rounded to 9 significant digits, trailing zeros dropped, in plain
// decimal form. A number that reads back exactly from a whole number or one
// of a decimal or two (most coordinates) is written from those digits; any
// other is rounded by one multiplication by an exact power of ten, whose own
// rounding error (below 2e-7 of a unit of the ninth digit) can only matter
// when the product lies that close to half a unit: such a number, and any
// number outside the range, takes the 9-digit conversion.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>

namespace plexo::graphics {

// Room enough for any number format_number writes.
constexpr int number_text_size = 32;

// Writes the digits of `whole` with a point before its last `decimals` of
// them (leading zeros as needed), after a minus when `negative`.
inline char *put_decimal(char *out, bool negative, std::uint32_t whole, int decimals) {
    char reversed[16];
    int count = 0;
    for (std::uint32_t n = whole; n || count <= decimals; n /= 10)
        reversed[count++] = static_cast<char>('0' + n % 10);
    if (negative) *out++ = '-';
    for (int i = count - 1; i >= 0; --i) {
        if (i == decimals - 1) *out++ = '.';
        *out++ = reversed[i];
    }
    return out;
}

// Writes `v` at `text` (number_text_size chars of room) and returns the end.
inline char *format_number(char *text, double v) {
    if (v == 0) v = 0;  // -0 is written 0
    const double size = std::fabs(v);
    constexpr double tens[] = {1e-4, 1e-3, 1e-2, 1e-1, 1,   1e1,  1e2,  1e3, 1e4,
                               1e5,  1e6,  1e7,  1e8,  1e9, 1e10, 1e11, 1e12};
    constexpr int one = 4;  // tens[one] is 1
    // below 2^51 the magic constant 1.5 * 2^52 rounds to an integer, half
    // to even
    constexpr double round = 6755399441055744.0;
    if (size >= tens[0] && size < 1e9) {
        // most coordinates are whole or have a decimal or two, and read back
        // exactly from them: those digits are %.9g's
        for (int decimals = 0; decimals < 3; ++decimals) {
            const double digits = (size * tens[one + decimals] + round) - round;
            if (digits >= 1e9) break;
            if (digits / tens[one + decimals] != size) continue;
            const auto whole = static_cast<std::uint32_t>(digits);
            if (decimals > 0 && whole % 10 == 0) break;  // fewer decimals were missed
            return put_decimal(text, v < 0, whole, decimals);
        }
        int exponent = -4;  // of the leading digit: 10^exponent <= size
        while (size >= tens[one + exponent + 1]) ++exponent;
        const double scaled = size * tens[one + 8 - exponent];  // nine digits before the point
        double digits = (scaled + round) - round;
        const double fraction = scaled - std::floor(scaled);
        if (std::fabs(fraction - 0.5) > 1e-6) {
            if (digits >= 1e9) {  // rounded up into the next decade
                digits /= 10;
                ++exponent;
            }
            if (exponent < 9 && digits >= 1e8 && digits < 1e9) {
                auto whole = static_cast<std::uint32_t>(digits);
                int decimals = 8 - exponent;
                while (decimals > 0 && whole % 10 == 0) {
                    whole /= 10;
                    --decimals;
                }
                return put_decimal(text, v < 0, whole, decimals);
            }
        }
    }
    auto [end, error] =
        std::to_chars(text, text + number_text_size, v, std::chars_format::general, 9);
    return error == std::errc() ? end : text;
}

}  // namespace plexo::graphics
