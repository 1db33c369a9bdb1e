/*
 * staff_painting.cpp: painting the box: the background, the four five-line
 * staves, the treble and bass clefs, then the current note or the chord.
 * Everything is placed by a geometry derived afresh from the box's size at
 * every paint.
 */
#include "display_private.h"

#include <array>
#include <cstdint>

namespace {

/* The staff geometry of one paint. staff_mid and staff_space hold whole
 * numbers; one diatonic step is half a staff_space. */
struct staff_geometry {
    double staff_mid;   /* y of the middle-C line */
    double staff_space; /* distance between adjacent staff lines */
    double glyph_unit;  /* one glyph document unit */
    double left;        /* x where staff lines start */
    double right;       /* x where staff lines end */
};

/* Sizes are truncated to integers as the host's boxes are measured in
 * whole units; absurd sizes saturate instead of overflowing. The right end
 * is taken in 64 bits so that no box width overflows it. */
staff_geometry geometry_for(const t_rect &rect)
{
    const int32_t mid = int32_from_float(rect.height * 0.5);
    const int32_t space = int32_from_float(rect.height) / 33;
    const int64_t right = static_cast<int64_t>(int32_from_float(rect.width)) - space - 1;
    return {static_cast<double>(mid), static_cast<double>(space),
            glyph_unit_for_space(static_cast<double>(space)), static_cast<double>(space),
            static_cast<double>(right)};
}

void fill_background(t_jgraphics *g, const t_jrgba &bgcolor, const t_rect &rect)
{
    jgraphics_set_source_jrgba(g, &bgcolor);
    jgraphics_rectangle(g, 0, 0, rect.width, rect.height);
    jgraphics_fill(g);
}

void draw_staff_line(line_drawer *d, const staff_geometry &geo, double y)
{
    qd_LineSegment(d, geo.left, y, geo.right, y);
}

/* The outer staves first (k = 8 to 12), then the inner ones (k = 1 to 5);
 * for each k the line below middle C, then the one above. */
void draw_staff_lines(line_drawer *d, const staff_geometry &geo)
{
    constexpr std::array<int, 10> line_places = {8, 9, 10, 11, 12, 1, 2, 3, 4, 5};
    for (int k : line_places) {
        draw_staff_line(d, geo, geo.staff_mid + k * geo.staff_space);
        draw_staff_line(d, geo, geo.staff_mid - k * geo.staff_space);
    }
}

struct clef_place {
    int slot;
    int line;            /* staff spaces from middle C to the clef's line, down positive */
    const char *missing; /* console text when the glyph is absent */
};

constexpr std::array<clef_place, 2> clef_places = {{
    {GLYPH_TREBLE_CLEF, -2, "can't find treble clef resource"},
    {GLYPH_BASS_CLEF, 2, "can't find bass clef resource"},
}};

/* The treble clef on the G4 line, then the bass clef on the F3 line; a
 * missing glyph is reported at every paint. */
void draw_clefs(const staff_view *x, t_jgraphics *g, const staff_geometry &geo)
{
    for (const clef_place &clef : clef_places) {
        t_jsvg *glyph = x->glyphs[clef.slot];
        if (!glyph) {
            object_error(x->box, "%s", clef.missing);
            continue;
        }
        const double line_y = geo.staff_mid + clef.line * geo.staff_space;
        draw_glyph(g, glyph, geo.staff_space + anchor_clef_indent * geo.glyph_unit,
                   line_y - glyph_table[clef.slot].line_y * geo.glyph_unit, geo.glyph_unit);
    }
}

/* Every chord entry in list order; the displacement of seconds is worked out
 * afresh at every paint from the list's content and order alone. */
void draw_chord(const staff_view *x, t_jgraphics *g, line_drawer *d, const staff_geometry &geo)
{
    int32_t prev_step = -7;
    int32_t prev_displacement = 0;
    int32_t prev_number = -9999;
    for (chord_entry *entry = chord_first(x->chord); entry; entry = chord_next(x->chord, entry)) {
        paint_note(x, g, d, entry->note, geo.glyph_unit, geo.staff_mid, geo.staff_space, &prev_step,
                   &prev_displacement, &prev_number);
    }
}

/* Monophonic mode shows the current note only; the displacement state is
 * not consulted there. */
void draw_current_note(const staff_view *x, t_jgraphics *g, line_drawer *d,
                       const staff_geometry &geo)
{
    int32_t prev_step = -7;
    int32_t prev_displacement = 0;
    int32_t prev_number = -9999;
    paint_note(x, g, d, *x->note, geo.glyph_unit, geo.staff_mid, geo.staff_space, &prev_step,
               &prev_displacement, &prev_number);
}

/* The engraved layout when asked for (and, for a large chord, memory could
 * be had), else the written one. */
void draw_notes(const staff_view *x, t_jgraphics *g, line_drawer *d, const staff_geometry &geo,
                double box_height)
{
    if (x->engrave &&
        paint_engraved_notes(x, g, d, geo.glyph_unit, geo.staff_mid, geo.staff_space, box_height))
        return;
    if (x->mode)
        draw_chord(x, g, d, geo);
    else
        draw_current_note(x, g, d, geo);
}

}  // namespace

/* Paints the box filling `rect` (its size in the view) in the given
 * colours; the glyphs are drawn as the view holds them. Allocates nothing
 * but the host's line drawer. */
void paint_staves(const staff_view *x, t_jgraphics *g, const t_rect *rect, const t_jrgba *bgcolor,
                  const t_jrgba *fgcolor)
{
    fill_background(g, *bgcolor, *rect);
    line_drawer *d = qd_new(g);
    if (!d)
        return; /* the host could make no drawer: the background is all */
    const staff_geometry geo = geometry_for(*rect);
    qd_SetForeJColor(d, fgcolor);
    if (x->staffs)
        draw_staff_lines(d, geo);
    if (x->clefs)
        draw_clefs(x, g, geo);
    draw_notes(x, g, d, geo, rect->height);
    freeobject(reinterpret_cast<t_object *>(d));
}
