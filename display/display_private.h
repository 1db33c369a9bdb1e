/*
 * display_private.h: what the display's files share and nobody else needs:
 * turning the doubles the host hands to painting and to the pointer
 * handlers (box sizes, pointer positions, colour components) into signed
 * 32-bit integers without undefined behaviour, and drawing one glyph.
 */
#ifndef PITCHSTAFF_DISPLAY_PRIVATE_H
#define PITCHSTAFF_DISPLAY_PRIVATE_H

#include "display.h"

#include <cmath>
#include <cstdint>
#include <limits>

/* Truncation toward zero, as a plain conversion does for every value that
 * fits. A value with no 32-bit form would make the conversion undefined, so
 * not-a-number gives 0 and values beyond the range (infinities included)
 * saturate to its nearer end. */
inline int32_t display_truncate(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483649.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

/* A 64-bit integer brought into the 32-bit range by saturation. */
constexpr int32_t display_saturate(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

/* Draws a glyph document with its top-left corner at (x, y), one document
 * unit becoming `unit` in both directions; the context's transform is left
 * as it was. */
void draw_glyph(t_jgraphics *g, t_jsvg *glyph, double x, double y, double unit);

#endif
