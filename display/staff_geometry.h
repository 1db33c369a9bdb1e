/*
 * staff_geometry.h: where the staves lie, once for everything that reads
 * them: staff painting, both note layouts, their ledger lines and the note
 * under the pointer.
 *
 * Up and down there is one measure, the staff position: diatonic steps
 * above middle C (C4 0, E4 2, F5 10, G2 -10). Staff lines, clefs, heads,
 * signs and ledger lines all take their y from it, through the per-paint
 * geometry that staff_geometry_for derives from the box's size.
 */
#ifndef PITCHSTAFF_STAFF_GEOMETRY_H
#define PITCHSTAFF_STAFF_GEOMETRY_H

#include "../host/plexo_graphics.h"
#include "glyph_metrics.h"

#include <array>
#include <cstdint>

/* The geometry of one paint. staff_mid and staff_space hold whole numbers;
 * one diatonic step is half a staff_space. */
struct staff_geometry {
    double staff_mid;   /* y of the middle-C line */
    double staff_space; /* distance between adjacent staff lines */
    double glyph_unit;  /* one glyph document unit */
    double left;        /* x where staff lines start */
    double right;       /* x where staff lines end */
};

/* The geometry of a box of rect's size. */
staff_geometry staff_geometry_for(const t_rect &rect);

/* The y of staff position p: half a staff space per step above middle C. */
constexpr double staff_position_y(const staff_geometry &geo, double position)
{
    return geo.staff_mid - position * geo.staff_space * 0.5;
}

/* ---- the four staves, in staff positions ---- */

/* A staff's five lines lie on the even positions from bottom to top. */
struct staff_span {
    int32_t bottom, top;
    bool main; /* the two around middle C, which count even when hidden */
};

constexpr std::array<staff_span, 4> staff_spans = {{
    {2, 10, true},     /* treble: E4 G4 B4 D5 F5 */
    {-10, -2, true},   /* bass: G2 B2 D3 F3 A3 */
    {16, 24, false},   /* treble, two octaves up: E6 ... F7 */
    {-24, -16, false}, /* bass, two octaves down: G0 ... A1 */
}};

/* The staff lines in the order they are drawn: for each p the line p
 * positions below middle C, then the one p above; the outer staves first. */
constexpr std::array<int32_t, 10> staff_line_order = {16, 18, 20, 22, 24, 2, 4, 6, 8, 10};

/* The clefs: the treble clef's curl on the G4 line, the bass clef's dots
 * around the F3 line. */
constexpr int32_t treble_clef_position = 4;
constexpr int32_t bass_clef_position = -4;

/* How near, in staff spaces, the notes' ink may come to a clef's. */
constexpr double clef_clearance = 0.2;

/* Notes are drawn no smaller than this, in either layout, when they are
 * drawn smaller to fit: below it heads and signs no longer read, and the
 * notes are left out. */
constexpr double smallest_notes_scale = 0.5;

/* ---- key signatures ---- */

/* The staff positions of a signature's signs on the treble staff around
 * middle C, in the order they are added: sharps on F5 C5 G5 D5 A4 E5 B4,
 * flats on B4 E5 A4 D5 G4 C5 F4. */
constexpr std::array<int32_t, 7> treble_sharp_positions = {10, 7, 11, 8, 5, 9, 6};
constexpr std::array<int32_t, 7> treble_flat_positions = {6, 9, 5, 8, 4, 7, 3};
/* Each staff's signature lies this many positions from the treble staff's:
 * the bass staff two octaves lower, the outer staves two octaves beyond
 * their inner one. The outer ones carry theirs only while the lines show. */
struct signature_staff {
    int32_t offset;
    bool main;
};
constexpr std::array<signature_staff, 4> signature_staves = {{
    {0, true},
    {-14, true},
    {14, false},
    {-28, false},
}};
/* How near, in staff spaces, a signature's signs come to each other: as
 * near as the engraved layout's signs. */
constexpr double signature_gap = 0.15;
/* How near the notes' ink comes to a signature's, in staff spaces: more
 * than to a clef, so that the last sign is not read as a note's. */
constexpr double signature_clearance = 0.75;
/* In a box too narrow for a signature and its notes at full size, the
 * signature gives way first: it is drawn smaller (its signs, their gaps and
 * its clearance alike, its start kept after the clefs) so that the notes
 * keep notes_reserve_units of width at notes_reserve_scale of their size,
 * the room of a chord with signs in a column, a second and a ledger line,
 * at two thirds of its size. It is drawn no smaller than
 * smallest_signature_scale, and left out where even then its ink would pass
 * the staff lines' end. */
constexpr double notes_reserve_units = 112;
constexpr double notes_reserve_scale = 0.65;
constexpr double smallest_signature_scale = 0.5;

/* ---- ledger lines ----
 *
 * A ledger line lies on an even staff position off every staff. Both
 * layouts read the places from the spans above, by one of the two rules
 * here: the written layout draws, as it always has, the lines of the places
 * in written_ledger_places; the engraved one the lines between a head and
 * its nearest staff (engraved_ledger_range). */

/* The written layout's places: middle C's, the two of each gap between a
 * main staff and its outer one, and four beyond each outer staff. A place
 * is drawn for a note at or beyond it (middle C's for middle C alone); with
 * the staves hidden, a gap's places only for the notes in that gap. */
struct ledger_place {
    int32_t position;
    int64_t low, high;           /* the notes' positions it is drawn for */
    int64_t bare_low, bare_high; /* the same with the staves hidden */
};

/* The written layout draws this many places beyond an outer staff. */
constexpr int32_t written_lines_beyond = 4;

constexpr bool on_a_staff(int32_t position)
{
    for (const staff_span &s : staff_spans)
        if (position >= s.bottom && position <= s.top)
            return true;
    return false;
}

/* The places of one side (+1 above middle C, -1 below), from middle C
 * outwards: those before the outer staff, in its gap, then those beyond
 * it. Returns how many it wrote from `out`. */
constexpr int written_places_of_side(int side, ledger_place *out)
{
    constexpr int64_t far_end = INT64_MAX;
    const staff_span &outer = side > 0 ? staff_spans[2] : staff_spans[3];
    const int32_t outer_near = side > 0 ? outer.bottom : outer.top;
    const int32_t outer_far = side > 0 ? outer.top : outer.bottom;
    int n = 0;
    for (int32_t p = 2 * side; side * p <= side * outer_far + 2 * written_lines_beyond;
         p += 2 * side) {
        if (on_a_staff(p))
            continue;
        const bool in_gap = side * p < side * outer_near;
        const int64_t gap_end = outer_near - 2 * side;
        ledger_place place{p, 0, 0, 0, 0};
        if (side > 0) {
            place.low = p;
            place.high = far_end;
            place.bare_low = p;
            place.bare_high = in_gap ? gap_end : far_end;
        } else {
            place.low = -far_end;
            place.high = p;
            place.bare_low = in_gap ? gap_end : -far_end;
            place.bare_high = p;
        }
        out[n++] = place;
    }
    return n;
}

constexpr std::array<ledger_place, 13> make_written_ledger_places()
{
    std::array<ledger_place, 13> places{};
    places[0] = {0, 0, 0, 0, 0};
    const int above = written_places_of_side(1, &places[1]);
    written_places_of_side(-1, &places[static_cast<std::size_t>(1 + above)]);
    return places;
}

/* In drawing order: middle C's, the places above from the nearest, then
 * those below. */
constexpr std::array<ledger_place, 13> written_ledger_places = make_written_ledger_places();

static_assert(written_ledger_places[6].position == 32 && written_ledger_places[12].position == -32,
              "six places above middle C's, six below");

/* The engraved layout's places: the even positions from `low` to `high` a
 * note at `position` needs ledger lines on, those between it and the
 * nearest staff that counts (the main ones always, the outer ones while
 * shown), a main staff winning a tie. False when it needs none. */
constexpr bool engraved_ledger_range(int64_t position, bool staffs_shown, int64_t *low,
                                     int64_t *high)
{
    /* from the bass staff's bottom line to the treble's top, only middle C
     * needs one: most notes of a chord are told at once */
    if (position != 0 && position >= staff_spans[1].bottom && position <= staff_spans[0].top)
        return false;
    const staff_span *nearest = nullptr;
    int64_t distance = 0;
    for (const staff_span &staff : staff_spans) {
        if (!staff.main && !staffs_shown)
            continue;
        const int64_t d = position > staff.top      ? position - staff.top
                          : position < staff.bottom ? staff.bottom - position
                                                    : 0;
        if (!nearest || d < distance) {
            nearest = &staff;
            distance = d;
        }
    }
    const int64_t even = position - (((position % 2) + 2) % 2); /* rounded down */
    if (position > nearest->top) {
        *low = nearest->top + 2;
        *high = even;
    } else if (position < nearest->bottom) {
        *low = even == position ? position : even + 2;
        *high = nearest->bottom - 2;
    } else {
        return false;
    }
    return *low <= *high;
}

/* ---- what a box can show ---- */

/* The staff space is the box's height divided by this, truncated. */
constexpr int32_t height_per_staff_space = 33;

/* A box never shows a staff position further than this from middle C: with
 * the staff space s the height h truncated by height_per_staff_space, h is
 * less than 33 (s + 1), at most 66 s for s >= 1, so half of it is less than
 * 66 positions. */
constexpr int64_t farthest_shown_position = 2 * height_per_staff_space;

/* The staves' lines are the even positions of the spans. */
constexpr bool staff_lines_match_spans()
{
    for (int32_t p : staff_line_order) {
        bool above = false;
        bool below = false;
        for (const staff_span &s : staff_spans) {
            above |= p >= s.bottom && p <= s.top && p % 2 == 0;
            below |= -p >= s.bottom && -p <= s.top && p % 2 == 0;
        }
        if (!above || !below)
            return false;
    }
    return true;
}
static_assert(staff_lines_match_spans(), "the drawn staff lines are the staves' lines");

#endif
