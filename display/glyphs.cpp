/*
 * glyphs.cpp: loading the glyph documents from the module's resources and
 * rebuilding them in the box's colour.
 */
#include "display.h"

char *glyph_load_resource(void *module, const char *name)
{
    (void)module;
    (void)name;
    return nullptr;
}

void glyph_recolor(pitchstaff_instance *x, int slot, const char *text)
{
    (void)x;
    (void)slot;
    (void)text;
}

void glyph_refresh(pitchstaff_instance *x, const t_jrgba *fgcolor)
{
    (void)x;
    (void)fgcolor;
}
