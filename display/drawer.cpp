/*
 * drawer.cpp: the one drawer: it hands a layout's placed items to the host,
 * the background in the box's colour, glyphs from the view's documents and
 * lines through the host's line drawer, and writes the console line of each
 * clef the layout reports missing.
 */
#include "display_private.h"
#include "layout.h"

#include <array>

namespace {

const char *missing_clef_text(int slot)
{
    return slot == GLYPH_TREBLE_CLEF ? "can't find treble clef resource"
                                     : "can't find bass clef resource";
}

void fill_background(t_jgraphics *g, const t_jrgba &bgcolor, const placed_item &item)
{
    jgraphics_set_source_jrgba(g, &bgcolor);
    jgraphics_rectangle(g, item.x1, item.y1, item.x2 - item.x1, item.y2 - item.y1);
    jgraphics_fill(g);
}

/* The line drawer, made as soon as the background is down, in the
 * foreground colour; false when the host could make none. */
bool line_drawer_ready(drawing *dr)
{
    if (dr->d)
        return true;
    if (dr->no_drawer)
        return false;
    dr->d = qd_new(dr->g);
    if (!dr->d) {
        dr->no_drawer = true;
        return false;
    }
    qd_SetForeJColor(dr->d, dr->fgcolor);
    return true;
}

void draw_to_host(placed_list *list, void *context)
{
    draw_placed(static_cast<drawing *>(context), list->items, list->count);
}

/* Items laid out between two handings to the drawer. */
constexpr std::size_t paint_batch = 256;

}  // namespace

/* A glyph the view has no document for is skipped: a layout places only
 * the glyphs it found, but the items may come from elsewhere (tests). */
void draw_placed(drawing *dr, const placed_item *items, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const placed_item &item = items[i];
        if (item.kind == PLACED_BACKGROUND)
            fill_background(dr->g, *dr->bgcolor, item);
        if (!line_drawer_ready(dr))
            return; /* the host could make no drawer: the background is all */
        switch (item.kind) {
        case PLACED_GLYPH:
            if (item.slot >= 0 && item.slot < GLYPH_COUNT) {
                t_jsvg *glyph = dr->x->glyphs[item.slot];
                if (item.ink == PLACED_INK_MARKED && dr->x->marked_glyphs &&
                    dr->x->marked_glyphs[item.slot])
                    glyph = dr->x->marked_glyphs[item.slot];
                if (glyph)
                    draw_glyph(dr->g, glyph, item.x1, item.y1, item.scale);
            }
            break;
        case PLACED_LINE: qd_LineSegment(dr->d, item.x1, item.y1, item.x2, item.y2); break;
        case PLACED_BACKGROUND: break;
        }
    }
}

/* Paints the box filling `rect` (its size in the view) in the given
 * colours; the glyphs are drawn as the view holds them. Allocates nothing
 * but the host's line drawer (and the engraved layout of a large chord). */
void paint_staves(const staff_view *x, t_jgraphics *g, const t_rect *rect, const t_jrgba *bgcolor,
                  const t_jrgba *fgcolor)
{
    std::array<placed_item, paint_batch> items;
    drawing dr{x, g, bgcolor, fgcolor, nullptr, false};
    placed_list list{items.data(), 0, items.size(), draw_to_host, &dr};
    const layout_report report = layout_box(x, staff_geometry_for(*rect), *rect, &list);
    for (int slot : {GLYPH_TREBLE_CLEF, GLYPH_BASS_CLEF})
        if (report.missing_clef[slot])
            object_error(x->box, "%s", missing_clef_text(slot));
    if (dr.d)
        freeobject(reinterpret_cast<t_object *>(dr.d));
}
