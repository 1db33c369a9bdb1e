/*
 * layout.cpp: the list of placed items and the one drawer that hands them
 * to the host.
 */
#include "display_private.h"
#include "layout.h"

void placed_add(placed_list *list, const placed_item &item)
{
    if (list->count == list->capacity)
        placed_flush(list);
    list->items[list->count++] = item;
}

void placed_glyph(placed_list *list, int slot, double x, double y, double scale)
{
    placed_add(list, {PLACED_GLYPH, slot, x, y, 0, 0, scale});
}

void placed_line(placed_list *list, double x1, double y1, double x2, double y2)
{
    placed_add(list, {PLACED_LINE, -1, x1, y1, x2, y2, 0});
}

void placed_flush(placed_list *list)
{
    if (list->count == 0)
        return;
    list->sink(list, list->context);
    list->count = 0;
}

namespace {

const char *missing_clef_text(int slot)
{
    return slot == GLYPH_TREBLE_CLEF ? "can't find treble clef resource"
                                     : "can't find bass clef resource";
}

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
