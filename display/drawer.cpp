/*
 * drawer.cpp: the one drawer: it fills the background and hands a layout's
 * placed items to the host, glyphs from the view's documents and lines
 * through the host's line drawer.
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

void fill_background(t_jgraphics *g, const t_jrgba &bgcolor, const t_rect &rect)
{
    jgraphics_set_source_jrgba(g, &bgcolor);
    jgraphics_rectangle(g, 0, 0, rect.width, rect.height);
    jgraphics_fill(g);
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

/* A glyph the view has no document for is skipped: a layout places only
 * the glyphs it found, but the items may come from elsewhere (tests). */
void draw_placed(const staff_view *x, t_jgraphics *g, line_drawer *d, const placed_item *items,
                 std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const placed_item &item = items[i];
        switch (item.kind) {
        case PLACED_GLYPH:
            if (item.slot >= 0 && item.slot < GLYPH_COUNT && x->glyphs[item.slot])
                draw_glyph(g, x->glyphs[item.slot], item.x1, item.y1, item.scale);
            break;
        case PLACED_LINE: qd_LineSegment(d, item.x1, item.y1, item.x2, item.y2); break;
        case PLACED_MISSING_CLEF: object_error(x->box, "%s", missing_clef_text(item.slot)); break;
        }
    }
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
