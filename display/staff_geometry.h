/*
 * staff_geometry.h: where the staves lie, once for everything that reads
 * them: staff painting, both note layouts, their ledger lines and the note
 * under the pointer.
 *
 * Up and down there are two measures. A staff position counts diatonic
 * steps above middle C (C4 0, E4 2, F5 10, G2 -10); a line place counts
 * whole staff spaces below middle C (the E4 line is -1). The y of either
 * comes from the per-paint geometry that staff_geometry_for derives from the
 * box's size.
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

/* The y of line place m: m whole staff spaces below middle C. */
constexpr double line_place_y(const staff_geometry &geo, int m)
{
    return geo.staff_mid + m * geo.staff_space;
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

/* The staff lines in the order they are drawn: for each k the line k staff
 * spaces below middle C, then the one k above; the outer staves first. */
constexpr std::array<int, 10> staff_line_order = {8, 9, 10, 11, 12, 1, 2, 3, 4, 5};

/* The clefs: the treble clef's curl on the G4 line, the bass clef's dots
 * around the F3 line, in line places. */
constexpr int treble_clef_line = -2;
constexpr int bass_clef_line = 2;

/* How near, in staff spaces, the notes' ink may come to a clef's. */
constexpr double clef_clearance = 0.2;

/* ---- ledger lines of the written layout ---- */

/* One ledger-line place: line place m, drawn when a note's natural number
 * (the MIDI number of the white key on whose line or space the head sits)
 * lies in [low, high]; with the staves hidden the narrower
 * [bare_low, bare_high] applies. The places m = +-6 and +-7 lie in the gaps
 * between a main staff and its outer one. */
struct ledger_place {
    int m;
    int32_t low, high;
    int32_t bare_low, bare_high;
};

constexpr std::array<ledger_place, 13> ledger_places = {{
    {0, 60, 60, 60, 60},
    {-6, 81, INT32_MAX, 81, 85},
    {-7, 84, INT32_MAX, 84, 85},
    {-13, 105, INT32_MAX, 105, INT32_MAX},
    {-14, 108, INT32_MAX, 108, INT32_MAX},
    {-15, 112, INT32_MAX, 112, INT32_MAX},
    {-16, 115, INT32_MAX, 115, INT32_MAX},
    {6, INT32_MIN, 40, 36, 40},
    {7, INT32_MIN, 37, 36, 37},
    {13, INT32_MIN, 16, INT32_MIN, 16},
    {14, INT32_MIN, 13, INT32_MIN, 13},
    {15, INT32_MIN, 10, INT32_MIN, 10},
    {16, INT32_MIN, 6, INT32_MIN, 6},
}};

/* The staves' lines are the even positions of the spans: line place k below
 * middle C is position -2k. */
constexpr bool staff_lines_match_spans()
{
    for (int k : staff_line_order) {
        bool above = false;
        bool below = false;
        for (const staff_span &s : staff_spans) {
            above |= 2 * k >= s.bottom && 2 * k <= s.top;
            below |= -2 * k >= s.bottom && -2 * k <= s.top;
        }
        if (!above || !below)
            return false;
    }
    return true;
}
static_assert(staff_lines_match_spans(), "the drawn staff lines are the staves' lines");

#endif
