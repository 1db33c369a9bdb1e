/*
 * display_private.h: what the display's files share and nobody else needs:
 * where a note sits and drawing one glyph. The doubles the host hands to painting and to the
 * pointer handlers (box sizes, pointer positions, colour components) become integers as the
 * handlers' floats do, through int32_from_float, without undefined behaviour.
 */
#ifndef PITCHSTAFF_DISPLAY_PRIVATE_H
#define PITCHSTAFF_DISPLAY_PRIVATE_H

#include "../note/numbers.h"
#include "display.h"
#include "glyph_metrics.h"

#include <cstdint>

/* The diatonic step (C 0 ... B 6) of the line or space the note sits on. */
int32_t diatonic_step(const note_record &note);
/* The staff position of a note's line or space (staff_geometry.h), from
 * its octave and diatonic_step: diatonic steps above middle C, in 64 bits
 * so that no octave overflows. */
constexpr int64_t staff_position(int32_t octave, int32_t step)
{
    return 7 * (static_cast<int64_t>(octave) - 5) + step;
}

/* Draws a glyph document with its top-left corner at (x, y), one document
 * unit becoming `unit` in both directions; the context's transform is left
 * as it was. */
void draw_glyph(t_jgraphics *g, t_jsvg *glyph, double x, double y, double unit);

#endif
