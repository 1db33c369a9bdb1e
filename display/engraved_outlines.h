/*
 * engraved_outlines.h: what the engraved layout knows of its signs'
 * outlines, worked out once when the module is built: the measures and
 * clearances, in document units; each sign's ink by bands of an eighth of a
 * staff space; where one sign may not stand beside another at each
 * distance between their places; and how far a sign reaches beside a
 * ledger line. Read by engraved_layout.cpp alone.
 */
#ifndef PITCHSTAFF_ENGRAVED_OUTLINES_H
#define PITCHSTAFF_ENGRAVED_OUTLINES_H

#include "display.h"
#include "glyph_metrics.h"
#include "staff_geometry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace engraved {

/* ---- measures, in document units ---- */

constexpr double space_units = glyph_reference_space / glyph_reference_unit;
constexpr double step_units = space_units / 2;

/* The clearances, in staff spaces. */
constexpr double sign_gap = 0.15;       /* between two signs' ink */
constexpr double head_gap = 0.15;       /* between a sign and a head or ledger line */
constexpr double ledger_overhang = 0.4; /* a ledger line past a head's ink, each side */

constexpr glyph_metrics head = glyph_table[GLYPH_NOTEHEAD];
constexpr glyph_ink head_ink = glyph_ink_table[GLYPH_NOTEHEAD];

/* Head columns stand one head's ink apart: their heads touch. */
constexpr double head_column_step = head_ink.right - head_ink.left;

constexpr double head_left(int column)
{
    return anchor_head + column * head_column_step;
}

/* ---- outlines on one grid of bands ----
 *
 * A band is an eighth of a staff space; each glyph's bands are counted from
 * its reference line, which lies on a line or a space, so the bands of all
 * signs of a chord line up. Band g of the chord lies g bands below middle
 * C's line. */

constexpr double band_units = ink_band_spaces * space_units;
constexpr int64_t bands_per_step = 4;
static_assert(ink_band_spaces * bands_per_step == 0.5, "a step is a whole number of bands");

constexpr int rounded(double v)
{
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

/* Bands apart less than this many (their gap is (d - 1) bands) are nearer
 * than `gap` staff spaces. */
constexpr int64_t bands_within(double gap)
{
    int64_t d = 1;
    while ((static_cast<double>(d) - 1) * ink_band_spaces < gap)
        ++d;
    return d - 1;
}

constexpr std::size_t max_bands = 32;

/* A sign's outline: its bands from `first` (relative to its reference line)
 * on, each with the ink's left and right edge, or none. */
struct sign_outline {
    int first = 0;
    int count = 0;
    std::array<double, max_bands> left{};
    std::array<double, max_bands> right{};
    std::array<bool, max_bands> inked{};
    double ink_left = 0, ink_right = 0; /* the whole ink's */
};

constexpr sign_outline outline_of(int slot)
{
    sign_outline o;
    const glyph_ink &ink = glyph_ink_table[static_cast<std::size_t>(slot)];
    const double line = glyph_table[static_cast<std::size_t>(slot)].line_y;
    o.ink_left = ink.left;
    o.ink_right = ink.right;
    if (ink.band_count == 0)
        return o;
    const ink_band &first = glyph_ink_bands[static_cast<std::size_t>(ink.first_band)];
    const ink_band &last =
        glyph_ink_bands[static_cast<std::size_t>(ink.first_band + ink.band_count - 1)];
    o.first = rounded((first.top - line) / band_units);
    o.count = rounded((last.top - line) / band_units) - o.first + 1;
    for (int i = 0; i < ink.band_count; ++i) {
        const ink_band &b = glyph_ink_bands[static_cast<std::size_t>(ink.first_band + i)];
        const auto k = static_cast<std::size_t>(rounded((b.top - line) / band_units) - o.first);
        o.left[k] = b.left;
        o.right[k] = b.right;
        o.inked[k] = true;
    }
    return o;
}

/* A sign's place in sign_outlines. */
constexpr int outline_index(int slot)
{
    return slot == GLYPH_SHARP ? 0 : slot == GLYPH_FLAT ? 1 : slot == GLYPH_NATURAL ? 2 : 3;
}

constexpr std::size_t sign_kinds = 4;
constexpr std::array<sign_outline, sign_kinds> sign_outlines = {
    outline_of(GLYPH_SHARP), outline_of(GLYPH_FLAT), outline_of(GLYPH_NATURAL),
    outline_of(GLYPH_DOUBLE_SHARP)};

constexpr bool outlines_fit()
{
    for (const sign_outline &o : sign_outlines)
        if (o.count <= 0 || o.count > static_cast<int>(max_bands))
            return false;
    return true;
}
static_assert(outlines_fit(), "every sign has bands, and no more than max_bands");

/* How many staff positions apart two signs (or a sign and a ledger line)
 * may be and still come nearer than their gap: farther ones never need to
 * be looked at. */
constexpr int64_t sign_reach()
{
    int top = 0;
    int bottom = 0;
    for (const sign_outline &o : sign_outlines) {
        top = std::min(top, o.first);
        bottom = std::max(bottom, o.first + o.count);
    }
    return (bottom - top + bands_within(std::max(sign_gap, head_gap))) / bands_per_step + 1;
}
constexpr int64_t near_signs = sign_reach();

/* Where a sign may not stand beside another: its left edge minus the
 * other's lies outside (low, high). Worked out once for each pair of signs
 * and each distance between their places, so that placing a sign costs a
 * look-up per neighbour. Taken as one stretch, the union of the stretches
 * of every pair of bands that come near each other; a sign never needs to
 * pass through another.
 *
 * A chord drawn smaller keeps its places' distances while each glyph
 * shrinks towards its own line: bands of two signs that cross (the lower
 * sign's top beside the upper one's foot) draw nearer up and down. So the
 * tables are made for a chord drawn at any size from `least` to full, two
 * bands counting as near when they come near at any of those sizes. */
struct forbidden_stretch {
    bool any;
    double low, high;
};

constexpr std::size_t place_offsets = static_cast<std::size_t>(2 * near_signs + 1);

/* The offsets (by their glyphs' own grids, how many bands the second lies
 * below the first) at which two bands come nearer than `gap` staff spaces
 * up and down at some size from `least` to 1, their glyphs' lines `apart`
 * places apart (the second's above): from `low` to `high`. At a chord's
 * size s the places lie apart by 1/s of the glyphs' own measure, so the
 * bands' distance runs from offset - 4 apart to offset - 4 apart / least,
 * and they are near when some distance d of these has |d| - 1 bands less
 * than the gap. Worked out once for each distance of places, so that the
 * tables below look only at the bands that can be near. */
struct near_offsets {
    int64_t low, high;
};

/* The largest whole number below v, and the smallest above (v within a
 * few hundred of 0). */
constexpr int64_t whole_below(double v)
{
    const auto t = static_cast<int64_t>(v);
    return static_cast<double>(t) < v ? t : t - 1;
}
constexpr int64_t whole_above(double v)
{
    const auto t = static_cast<int64_t>(v);
    return static_cast<double>(t) > v ? t : t + 1;
}

constexpr near_offsets offsets_near(int64_t apart, double least, double gap)
{
    const double limit = 1 + gap / ink_band_spaces;
    const double at_full = static_cast<double>(apart * bands_per_step);
    const double at_least = at_full / least;
    return {whole_above(std::min(at_full, at_least) - limit),
            whole_below(std::max(at_full, at_least) + limit)};
}

/* The sign `a` at place 0, the sign `b` `apart` places above it. */
constexpr forbidden_stretch stretch_between(const sign_outline &a, const sign_outline &b,
                                            int64_t apart, double least)
{
    constexpr double gap = sign_gap * space_units;
    const near_offsets near = offsets_near(apart, least, sign_gap);
    forbidden_stretch f{false, 0, 0};
    for (int i = 0; i < a.count; ++i) {
        if (!a.inked[static_cast<std::size_t>(i)])
            continue;
        const int64_t shift = a.first + i - b.first;
        const int64_t first = std::max<int64_t>(0, near.low + shift);
        const int64_t end = std::min<int64_t>(b.count, near.high + shift + 1);
        for (int64_t j = first; j < end; ++j) {
            if (!b.inked[static_cast<std::size_t>(j)])
                continue;
            const double low = b.left[static_cast<std::size_t>(j)] - gap -
                               a.right[static_cast<std::size_t>(i)];
            const double high = b.right[static_cast<std::size_t>(j)] + gap -
                                a.left[static_cast<std::size_t>(i)];
            f.low = f.any ? std::min(f.low, low) : low;
            f.high = f.any ? std::max(f.high, high) : high;
            f.any = true;
        }
    }
    return f;
}

using stretch_table =
    std::array<std::array<std::array<forbidden_stretch, place_offsets>, sign_kinds>, sign_kinds>;

constexpr stretch_table make_stretch_table(double least)
{
    stretch_table t{};
    for (std::size_t a = 0; a < sign_kinds; ++a)
        for (std::size_t b = 0; b < sign_kinds; ++b)
            for (std::size_t k = 0; k < place_offsets; ++k)
                t[a][b][k] = stretch_between(sign_outlines[a], sign_outlines[b],
                                             static_cast<int64_t>(k) - near_signs, least);
    return t;
}

/* The farthest apart two signs' places are where one still keeps the
 * other from a left edge: farther neighbours are not looked at. */
constexpr int64_t stretch_reach(const stretch_table &stretches)
{
    int64_t reach = 0;
    for (const auto &row : stretches)
        for (const auto &pair : row)
            for (std::size_t k = 0; k < place_offsets; ++k)
                if (pair[k].any)
                    reach = std::max({reach, static_cast<int64_t>(k) - near_signs,
                                      near_signs - static_cast<int64_t>(k)});
    return reach;
}

/* How far right of its left edge a sign's ink reaches at the height of a
 * ledger line `apart` places above its own, at any size from `least` to
 * 1: its ink there keeps head_gap from the line. Negative infinity where no
 * ink comes near. */
constexpr double reach_beside_ledger(const sign_outline &o, int64_t apart, double least)
{
    double right = -1e300;
    const double at_full = static_cast<double>(-apart * bands_per_step);
    const double at_least = static_cast<double>(-apart * bands_per_step) / least;
    const double low = std::min(at_full, at_least);
    const double high = std::max(at_full, at_least);
    for (int k = 0; k < o.count; ++k) {
        if (!o.inked[static_cast<std::size_t>(k)])
            continue;
        const double band = o.first + k;
        /* the line lies within head_gap of the band [band, band + 1) */
        const double reach = head_gap / ink_band_spaces;
        if (high > band - reach && low < band + 1 + reach)
            right = std::max(right, o.right[static_cast<std::size_t>(k)]);
    }
    return right;
}

using ledger_reach_table = std::array<std::array<double, place_offsets>, sign_kinds>;

constexpr ledger_reach_table make_ledger_reach_table(double least)
{
    ledger_reach_table t{};
    for (std::size_t a = 0; a < sign_kinds; ++a)
        for (std::size_t k = 0; k < place_offsets; ++k)
            t[a][k] = reach_beside_ledger(sign_outlines[a], static_cast<int64_t>(k) - near_signs,
                                          least);
    return t;
}

/* A chord is drawn no smaller than this: below it heads and signs no
 * longer read. */
constexpr double smallest_scale = smallest_notes_scale;

/* What placing signs reads: the stretches between signs, how far signs
 * may reach beside ledger lines, and how far apart two signs' places
 * still matter. */
struct sign_tables {
    stretch_table stretches;
    ledger_reach_table ledger_reaches;
    int64_t near_stretch;
};

constexpr sign_tables make_sign_tables(double least)
{
    const stretch_table stretches = make_stretch_table(least);
    return {stretches, make_ledger_reach_table(least), stretch_reach(stretches)};
}

/* The tables the layout reads, valid for a chord drawn at any size from
 * the smallest to full: it is laid out once, and drawn smaller, when it
 * must be, as it is laid out. Chords of sharps and naturals come out as
 * they do at full size alone; flats may stand a little further apart. */
constexpr sign_tables sign_tables_any_size = make_sign_tables(smallest_scale);
static_assert(sign_tables_any_size.near_stretch <= near_signs,
              "the tables hold every neighbour that matters");

}  // namespace engraved

#endif
