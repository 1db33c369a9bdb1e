/*
 * staff_layout.cpp: the staves as placed items: the four five-line staves,
 * the treble and bass clefs, and the whole box's layout, the notes written
 * or engraved after them.
 */
#include "display_private.h"
#include "layout.h"

#include <array>

namespace {

struct clef_place {
    int slot;
    int line; /* the line place of the clef's line */
};

constexpr std::array<clef_place, 2> clef_places = {{
    {GLYPH_TREBLE_CLEF, treble_clef_line},
    {GLYPH_BASS_CLEF, bass_clef_line},
}};

/* The treble clef on the G4 line, then the bass clef on the F3 line; a
 * missing glyph is placed as such, to be reported at every paint. */
void layout_clefs(const staff_view *x, const staff_geometry &geo, placed_list *list)
{
    for (const clef_place &clef : clef_places) {
        if (!x->glyphs[clef.slot]) {
            placed_add(list, {PLACED_MISSING_CLEF, clef.slot, 0, 0, 0, 0, 0});
            continue;
        }
        const double line_y = line_place_y(geo, clef.line);
        placed_glyph(list, clef.slot, geo.staff_space + anchor_clef_indent * geo.glyph_unit,
                     line_y - glyph_table[clef.slot].line_y * geo.glyph_unit, geo.glyph_unit);
    }
}

}  // namespace

/* The outer staves first, then the inner ones; for each the line below
 * middle C, then the one above. Then the clefs. */
void layout_staves(const staff_view *x, const staff_geometry &geo, placed_list *list)
{
    if (x->staffs) {
        for (int k : staff_line_order) {
            placed_line(list, geo.left, line_place_y(geo, k), geo.right, line_place_y(geo, k));
            placed_line(list, geo.left, line_place_y(geo, -k), geo.right, line_place_y(geo, -k));
        }
    }
    if (x->clefs)
        layout_clefs(x, geo, list);
}

/* The engraved layout when asked for (and, for a large chord, memory could
 * be had), else the written one. */
void layout_box(const staff_view *x, const staff_geometry &geo, double box_height,
                placed_list *list)
{
    layout_staves(x, geo, list);
    if (!x->engrave || !layout_engraved_notes(x, geo, box_height, list))
        layout_written_notes(x, geo, list);
    placed_flush(list);
}
