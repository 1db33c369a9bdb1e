/*
 * staff_painting.cpp: painting the box: the background, then the layout of
 * the four five-line staves, the treble and bass clefs and the current note
 * or the chord, handed to the drawer. Everything is placed by a geometry
 * derived afresh from the box's size at every paint.
 */
#include "display_private.h"
#include "layout.h"

#include <array>
#include <cstdint>

namespace {

void fill_background(t_jgraphics *g, const t_jrgba &bgcolor, const t_rect &rect)
{
    jgraphics_set_source_jrgba(g, &bgcolor);
    jgraphics_rectangle(g, 0, 0, rect.width, rect.height);
    jgraphics_fill(g);
}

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

/* What paint_staves hands its list's items to. */
struct paint_sink {
    const staff_view *x;
    t_jgraphics *g;
    line_drawer *d;
};

void draw_to_host(placed_list *list, void *context)
{
    const paint_sink *s = static_cast<const paint_sink *>(context);
    draw_placed(s->x, s->g, s->d, list->items, list->count);
}

/* Items laid out between two handings to the drawer. */
constexpr std::size_t paint_batch = 256;

}  // namespace

/* Sizes are truncated to integers as the host's boxes are measured in
 * whole units; absurd sizes saturate instead of overflowing. The right end
 * is taken in 64 bits so that no box width overflows it. */
staff_geometry staff_geometry_for(const t_rect &rect)
{
    const int32_t mid = int32_from_float(rect.height * 0.5);
    const int32_t space = int32_from_float(rect.height) / 33;
    const int64_t right = static_cast<int64_t>(int32_from_float(rect.width)) - space - 1;
    return {static_cast<double>(mid), static_cast<double>(space),
            glyph_unit_for_space(static_cast<double>(space)), static_cast<double>(space),
            static_cast<double>(right)};
}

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

/* Paints the box filling `rect` (its size in the view) in the given
 * colours; the glyphs are drawn as the view holds them. Allocates nothing
 * but the host's line drawer (and the engraved layout of a large chord). */
void paint_staves(const staff_view *x, t_jgraphics *g, const t_rect *rect, const t_jrgba *bgcolor,
                  const t_jrgba *fgcolor)
{
    fill_background(g, *bgcolor, *rect);
    line_drawer *d = qd_new(g);
    if (!d)
        return; /* the host could make no drawer: the background is all */
    qd_SetForeJColor(d, fgcolor);
    std::array<placed_item, paint_batch> items;
    paint_sink sink{x, g, d};
    placed_list list{items.data(), 0, items.size(), draw_to_host, &sink};
    layout_box(x, staff_geometry_for(*rect), rect->height, &list);
    freeobject(reinterpret_cast<t_object *>(d));
}
