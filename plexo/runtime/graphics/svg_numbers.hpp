// svg_numbers.hpp: numbers as the SVG back-end writes them, the text that
// "%.9g" gives (-0 as 0). A coordinate of a picture nearly always reads
// back exactly from a short decimal: a few digits, a few of them after the
// point. When a decimal of at most 9 significant digits reads back to a
// (normal) double, those are exactly the digits %.9g prints, since the
// double lies far closer to them than half a unit of the ninth digit; so
// the fewest decimals that read back are looked for directly, and written
// as %g writes a number between 1e-4 and 1e9. Any other number takes the
// 9-digit conversion.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>

namespace plexo::graphics {

// Room enough for any number format_number writes.
constexpr int number_text_size = 32;

// Writes `v` at `text` (number_text_size chars of room) and returns the end.
inline char *format_number(char *text, double v) {
    if (v == 0) v = 0;  // -0 is written 0
    const double size = std::fabs(v);
    if (size >= 1e-4 && size < 1e9) {
        constexpr double tens[] = {1,   1e1, 1e2, 1e3,  1e4,  1e5,  1e6,
                                   1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
        // the fewest decimals whose digits read back to the number: an
        // integer below 1e9 divided by a power of ten (both exact) rounds as
        // reading the decimal does
        for (int decimals = 0; decimals < 14; ++decimals) {
            // rounded to an integer by the magic constant 1.5 * 2^52 (exact
            // below 2^51; the product is below 1e9 * 10 here)
            constexpr double round = 6755399441055744.0;
            const double digits = (size * tens[decimals] + round) - round;
            if (digits >= 1e9) break;  // more than 9 significant digits
            if (digits / tens[decimals] != size) continue;
            const auto whole = static_cast<std::uint32_t>(digits);
            // a last digit 0 would mean that fewer decimals were missed, and
            // a number written below 1e-4 takes the exponent form
            if (decimals > 0 && whole % 10 == 0) break;
            if (decimals >= 4 && digits < tens[decimals - 4]) break;
            char reversed[16];
            int count = 0;
            for (std::uint32_t n = whole; n || count <= decimals; n /= 10)
                reversed[count++] = static_cast<char>('0' + n % 10);
            char *out = text;
            if (v < 0) *out++ = '-';
            for (int i = count - 1; i >= 0; --i) {
                if (i == decimals - 1) *out++ = '.';
                *out++ = reversed[i];
            }
            return out;
        }
    }
    auto [end, error] =
        std::to_chars(text, text + number_text_size, v, std::chars_format::general, 9);
    return error == std::errc() ? end : text;
}

}  // namespace plexo::graphics
