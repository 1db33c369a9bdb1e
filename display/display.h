/*
 * display.h: the glyphs, the painting of staves and notes, and picking notes
 * with the pointer.
 */
#ifndef PITCHSTAFF_DISPLAY_H
#define PITCHSTAFF_DISPLAY_H

#include "../object/pitchstaff.h"

/* glyphs */
char *glyph_load_resource(void *module, const char *name);
void glyph_recolor(pitchstaff_instance *x, int slot, const char *text);
void glyph_refresh(pitchstaff_instance *x, const t_jrgba *fgcolor);

/* notes on the staves */
void paint_note(pitchstaff_instance *x, t_jgraphics *g, line_drawer *d, note_record note,
                double glyph_unit, double staff_mid, double staff_space, int32_t *prev_step,
                int32_t *prev_displacement, int32_t *prev_number);
void paint_ledger_lines(pitchstaff_instance *x, line_drawer *d, int32_t natural_number,
                        double glyph_unit, double staff_mid, double staff_space);

/* the pointer */
int32_t pitch_from_mouse(double height, double y);

#endif
