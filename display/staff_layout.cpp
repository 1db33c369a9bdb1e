/*
 * staff_layout.cpp: the staves as placed items: the background, the four
 * five-line staves, the treble and bass clefs, the key signatures, and the
 * whole box's layout, the notes written or engraved after them; and the
 * room the clefs and signatures leave the notes.
 *
 * A signature's signs stand in a row from the clefs' right (clef_clearance
 * from the wider clef's ink, so that the four staves' signatures line up),
 * each signature_gap right of the ink of the one before, at the height and
 * in the glyph the box draws that accidental for a note with. With the
 * clefs hidden the row starts where the staff lines do.
 */
#include "display_private.h"
#include "layout.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

struct clef_place {
    int slot;
    int32_t position; /* of the clef's line */
};

constexpr std::array<clef_place, 2> clef_places = {{
    {GLYPH_TREBLE_CLEF, treble_clef_position},
    {GLYPH_BASS_CLEF, bass_clef_position},
}};

/* The clefs' left edge, right of where the staff lines start. */
double clef_left(const staff_geometry &geo)
{
    return geo.left + anchor_clef_indent * geo.glyph_unit;
}

/* The treble clef on the G4 line, then the bass clef on the F3 line; a
 * missing glyph is left out (fixed_report tells of it). */
void layout_clefs(const staff_view *x, const staff_geometry &geo, placed_list *list)
{
    for (const clef_place &clef : clef_places) {
        if (!x->glyphs[clef.slot])
            continue;
        const double line_y = staff_position_y(geo, clef.position);
        placed_glyph(list, clef.slot, clef_left(geo),
                     line_y - glyph_table[clef.slot].line_y * geo.glyph_unit, geo.glyph_unit);
    }
}

/* The right end of the wider clef's ink, in document units from its left
 * edge. */
constexpr double clefs_ink_right()
{
    double right = 0;
    for (const clef_place &clef : clef_places)
        right = std::max(right, glyph_ink_table[static_cast<std::size_t>(clef.slot)].right);
    return right;
}

/* Where the notes, or the signature, may start after the clefs. */
double after_clefs(const staff_view *x, const staff_geometry &geo)
{
    if (!x->clefs)
        return geo.left;
    return clef_left(geo) + clefs_ink_right() * geo.glyph_unit + clef_clearance * geo.staff_space;
}

/* The signature's sign, and how many of it. */
int signature_slot(int32_t key)
{
    return note_key_fifths(key) < 0 ? GLYPH_FLAT : GLYPH_SHARP;
}

int signature_count(int32_t key)
{
    const int32_t fifths = note_key_fifths(key);
    return fifths < 0 ? -fifths : fifths;
}

/* The width of a sign's ink and the step from one sign to the next, at
 * full size. */
double sign_ink_width(int slot, const staff_geometry &geo)
{
    const glyph_ink &ink = glyph_ink_table[static_cast<std::size_t>(slot)];
    return (ink.right - ink.left) * geo.glyph_unit;
}

double sign_step(int slot, const staff_geometry &geo)
{
    return sign_ink_width(slot, geo) + signature_gap * geo.staff_space;
}

/* The signature's ink width at full size. */
double signature_ink_width(int32_t key, const staff_geometry &geo)
{
    const int slot = signature_slot(key);
    return (signature_count(key) - 1) * sign_step(slot, geo) + sign_ink_width(slot, geo);
}

/* The size the signature is drawn at, 1 for full size; 0 where it is left
 * out. See notes_reserve_units. */
double signature_scale(const staff_view *x, const staff_geometry &geo)
{
    if (signature_count(x->key) == 0 || geo.glyph_unit <= 0)
        return 1;
    const double room = geo.right - after_clefs(x, geo);
    const double ink = signature_ink_width(x->key, geo);
    const double full = ink + signature_clearance * geo.staff_space;
    const double reserve = notes_reserve_scale * notes_reserve_units * geo.glyph_unit;
    if (full + reserve <= room)
        return 1;
    const double scale = (room - reserve) / full;
    if (scale >= smallest_signature_scale)
        return scale;
    return ink * smallest_signature_scale <= room ? smallest_signature_scale : 0;
}

void layout_signature(const staff_view *x, const staff_geometry &geo, placed_list *list)
{
    const int count = signature_count(x->key);
    const int slot = signature_slot(x->key);
    if (count == 0 || !x->glyphs[slot])
        return;
    const double scale = signature_scale(x, geo);
    if (scale <= 0)
        return;
    const auto &positions = slot == GLYPH_FLAT ? treble_flat_positions : treble_sharp_positions;
    /* at full size, every product as it always was */
    const double unit = scale == 1 ? geo.glyph_unit : geo.glyph_unit * scale;
    const double step = scale == 1 ? sign_step(slot, geo) : sign_step(slot, geo) * scale;
    const double first_left = after_clefs(x, geo) -
                              glyph_ink_table[static_cast<std::size_t>(slot)].left * unit;
    for (const signature_staff &staff : signature_staves) {
        if (!staff.main && !x->staffs)
            continue;
        for (int i = 0; i < count; ++i) {
            const double y = staff_position_y(
                geo, static_cast<double>(positions[static_cast<std::size_t>(i)] + staff.offset));
            placed_glyph(list, slot, first_left + i * step,
                         y - glyph_table[static_cast<std::size_t>(slot)].line_y * unit, unit);
        }
    }
}

}  // namespace

/* With a signature the notes start signature_clearance after its last
 * sign's ink, both as large as the signature is drawn. */
notes_span notes_region(const staff_view *x, const staff_geometry &geo)
{
    if (signature_count(x->key) == 0)
        return {after_clefs(x, geo), geo.right};
    const double scale = signature_scale(x, geo);
    if (scale <= 0)
        return {after_clefs(x, geo), geo.right};
    const double signature_right = after_clefs(x, geo) + signature_ink_width(x->key, geo) * scale;
    return {signature_right + signature_clearance * geo.staff_space * scale, geo.right};
}

/* The outer staves first, then the inner ones; for each the line below
 * middle C, then the one above. Then the clefs. */
void layout_staves(const staff_view *x, const staff_geometry &geo, placed_list *list,
                   layout_report *report)
{
    if (x->staffs) {
        for (int32_t p : staff_line_order) {
            placed_line(list, geo.left, staff_position_y(geo, -p), geo.right,
                        staff_position_y(geo, -p));
            placed_line(list, geo.left, staff_position_y(geo, p), geo.right,
                        staff_position_y(geo, p));
        }
    }
    if (x->clefs) {
        layout_clefs(x, geo, list);
        *report = fixed_report(x);
    }
    layout_signature(x, geo, list);
}

layout_report fixed_report(const staff_view *x)
{
    layout_report report{};
    if (x->clefs)
        for (const clef_place &clef : clef_places)
            report.missing_clef[clef.slot] = !x->glyphs[clef.slot];
    return report;
}

layout_report layout_fixed(const staff_view *x, const staff_geometry &geo, const t_rect &size,
                           placed_list *list)
{
    layout_report report{};
    placed_add(list,
               {PLACED_BACKGROUND, -1, 0, 0, size.width, size.height, 0, PLACED_INK_FOREGROUND});
    layout_staves(x, geo, list, &report);
    return report;
}

/* The engraved layout when asked for (and, for a large chord, memory could
 * be had), else the written one. */
void layout_notes(const staff_view *x, const staff_geometry &geo, const t_rect &size,
                  placed_list *list)
{
    if (!x->engrave || !layout_engraved_notes(x, geo, size.height, list))
        layout_written_notes(x, geo, list);
}

layout_report layout_box(const staff_view *x, const staff_geometry &geo, const t_rect &size,
                         placed_list *list)
{
    const layout_report report = layout_fixed(x, geo, size, list);
    layout_notes(x, geo, size, list);
    placed_flush(list);
    return report;
}
