/*
 * display_private.h: what the display's files share and nobody else needs:
 * bringing 64-bit values into the 32-bit range, where a note sits and
 * drawing one glyph. The doubles the host hands to painting and to the pointer handlers (box sizes,
 * pointer positions, colour components) become integers as the handlers'
 * floats do, through int32_from_float, without undefined behaviour.
 */
#ifndef PITCHSTAFF_DISPLAY_PRIVATE_H
#define PITCHSTAFF_DISPLAY_PRIVATE_H

#include "../note/numbers.h"
#include "display.h"
#include "glyph_metrics.h"

#include <cstdint>
#include <limits>

/* A 64-bit integer brought into the 32-bit range by saturation. */
constexpr int32_t display_saturate(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

/* The diatonic step (C 0 ... B 6) of the line or space the note sits on. */
int32_t diatonic_step(const note_record &note);
/* The y of the note's line or space: middle C at staff_mid, half a staff
 * space per diatonic step. */
double note_y(const note_record &note, int32_t step, double staff_mid, double staff_space);

/* Draws a glyph document with its top-left corner at (x, y), one document
 * unit becoming `unit` in both directions; the context's transform is left
 * as it was. */
void draw_glyph(t_jgraphics *g, t_jsvg *glyph, double x, double y, double unit);

#endif
