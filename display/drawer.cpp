/*
 * drawer.cpp: the one drawer: it hands a layout's placed items to the host,
 * the background in the box's colour, glyphs from the view's documents and
 * lines through the host's line drawer, and writes the console line of each
 * clef the layout reports missing.
 */
#include "display_private.h"
#include "layout.h"

#include <array>
#include <cstdint>
#include <cstring>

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
        case PLACED_CLEAR: fill_background(dr->g, *dr->bgcolor, item); break;
        }
    }
}

namespace {

/* A hash of what the fixed layer is laid out from (layout_fixed reads
 * nothing else): the box's size, the colours, the clefs and staffs
 * switches, the key and the staves' glyph documents; never 0. Four lanes,
 * each a field of its own, so that the multiplications do not wait on one
 * another. */
uint64_t mixed(uint64_t h, uint64_t word)
{
    return (h ^ word) * 0x9e3779b97f4a7c15u;
}

uint64_t bits(double v)
{
    uint64_t word;
    std::memcpy(&word, &v, sizeof word);
    return word;
}

uint64_t look_of(const staff_view *x, const t_rect &rect, const t_jrgba &bgcolor,
                 const t_jrgba &fgcolor)
{
    uint64_t a = mixed(1, bits(bgcolor.red)), b = mixed(2, bits(bgcolor.green));
    uint64_t c = mixed(3, bits(bgcolor.blue)), d = mixed(4, bits(bgcolor.alpha));
    a = mixed(a, bits(fgcolor.red));
    b = mixed(b, bits(fgcolor.green));
    c = mixed(c, bits(fgcolor.blue));
    d = mixed(d, bits(fgcolor.alpha));
    a = mixed(a, bits(rect.width));
    b = mixed(b, bits(rect.height));
    c = mixed(c, static_cast<uint64_t>(static_cast<uint32_t>(x->key)));
    d = mixed(d, static_cast<uint64_t>(x->clefs != 0) << 1 | static_cast<uint64_t>(x->staffs != 0));
    /* the staves' glyphs: the clefs and the notes' signs, not the labels' */
    for (int slot = 0; slot + 1 < GLYPH_LABEL_FIRST; slot += 2) {
        a = mixed(a, reinterpret_cast<uintptr_t>(x->glyphs[slot]));
        b = mixed(b, reinterpret_cast<uintptr_t>(x->glyphs[slot + 1]));
    }
    if (GLYPH_LABEL_FIRST % 2)
        c = mixed(c, reinterpret_cast<uintptr_t>(x->glyphs[GLYPH_LABEL_FIRST - 1]));
    const uint64_t h = mixed(mixed(mixed(a, b), c), d);
    return h ? h : 1;
}

/* Lays the fixed part out and draws it on `dr`. */
void draw_fixed_on(drawing *dr, const staff_geometry &geo, const t_rect &rect)
{
    std::array<placed_item, paint_batch> items;
    placed_list list{items.data(), 0, items.size(), draw_to_host, dr};
    layout_fixed(dr->x, geo, rect, &list);
    placed_flush(&list);
}

/* Draws the fixed part: into the host's layer of the box in `view` when the
 * host asks for it (first asking it to forget a layer drawn from another
 * look), then paints the layer; on the paint itself when there is no layer
 * to paint. While the look and the host's layer last, the part is not even
 * laid out. */
void draw_fixed(drawing *paint, t_object *view, const staff_geometry &geo, const t_rect &rect)
{
    const staff_view *x = paint->x;
    static t_symbol *const name = gensym("staves");
    if (x->layer && x->layer->calls && view) {
        const t_layer_calls *calls = x->layer->calls;
        const uint64_t look = look_of(x, rect, *paint->bgcolor, *paint->fgcolor);
        if (x->layer->look != look) {
            calls->invalidate(x->box, nullptr, name);
            x->layer->look = look;
        }
        if (t_jgraphics *lg = calls->start(x->box, view, name, rect.width, rect.height)) {
            drawing layer{x, lg, paint->bgcolor, paint->fgcolor, nullptr, false};
            draw_fixed_on(&layer, geo, rect);
            if (layer.d)
                freeobject(reinterpret_cast<t_object *>(layer.d));
            calls->end(x->box, view, name);
        }
        if (calls->paint(x->box, view, name, 0, 0) == ERR_NONE)
            return;
    }
    draw_fixed_on(paint, geo, rect);
}

}  // namespace

/* Paints the box filling `rect` (its size in the view) in the given
 * colours; the glyphs are drawn as the view holds them. Allocates nothing
 * but the host's line drawers and layer (and the engraved layout of a large
 * chord). */
void paint_staves(const staff_view *x, t_jgraphics *g, t_object *patcherview, const t_rect *rect,
                  const t_jrgba *bgcolor, const t_jrgba *fgcolor)
{
    drawing dr{x, g, bgcolor, fgcolor, nullptr, false};
    const staff_geometry geo = staff_geometry_for(*rect);
    draw_fixed(&dr, patcherview, geo, *rect);

    std::array<placed_item, paint_batch> items;
    placed_list list{items.data(), 0, items.size(), draw_to_host, &dr};
    layout_notes(x, geo, *rect, &list);
    placed_flush(&list);
    const layout_report report = fixed_report(x);
    for (int slot : {GLYPH_TREBLE_CLEF, GLYPH_BASS_CLEF})
        if (report.missing_clef[slot])
            object_error(x->box, "%s", missing_clef_text(slot));
    if (dr.d)
        freeobject(reinterpret_cast<t_object *>(dr.d));
}
