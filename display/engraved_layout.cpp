/*
 * engraved_layout.cpp: the notes as an engraver sets them, for a box whose
 * `engrave` attribute is on.
 *
 * Heads: one for each written note (letter, sign, octave), however often it
 * is held, laid out by staff position from the lowest up whatever the chord
 * list's order. Each head takes the leftmost column in which no head lower
 * in the chord stands on its own or the next line or space, so that seconds
 * alternate and a unison or three notes on one place take further columns
 * to the right; the columns touch.
 *
 * Signs: a natural note that shares its line or space with an altered one
 * gets a natural. Signs are spaced by the ink of their outlines (the bands
 * in glyph_metrics.h), not their documents: first the octaves with the same
 * sign, each set of them in one column, then the others in the zig-zag
 * from the outside in (highest, lowest, next highest ...). Each goes as far
 * right as its ink keeps sign_gap from every sign placed before it and
 * head_gap from the heads and their ledger lines; flats nest. The signs of
 * one place, which stay out of the octave sets, are placed together and
 * stand in the order of their heads. When the signs then come nearer a
 * clef's ink than clef_clearance, the whole chord moves right, as far as the
 * staff lines reach; heads too many for the staff end with its lines.
 *
 * Ledger lines go where a head needs them, each across every head on it
 * and overhanging the outer heads alike on both sides.
 *
 * Across, everything is worked out in document units and, up and down, in
 * staff positions and outline bands, so that a chord is laid out alike at
 * every box size; only the placing turns both into the box's coordinates.
 * Every step costs n log n at most: neighbours are found in the sorted
 * chord, and only a few can stand near enough to matter.
 */
#include "display_private.h"
#include "layout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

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
    return slot == GLYPH_SHARP ? 0 : slot == GLYPH_FLAT ? 1 : 2;
}

constexpr std::array<sign_outline, 3> sign_outlines = {
    outline_of(GLYPH_SHARP), outline_of(GLYPH_FLAT), outline_of(GLYPH_NATURAL)};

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
 * pass through another. */
struct forbidden_stretch {
    bool any;
    double low, high;
};

constexpr std::size_t place_offsets = static_cast<std::size_t>(2 * near_signs + 1);

/* The sign `a` at place 0, the sign `b` `apart` places above it. */
constexpr forbidden_stretch stretch_between(const sign_outline &a, const sign_outline &b,
                                            int64_t apart)
{
    constexpr int64_t reach = bands_within(sign_gap);
    constexpr double gap = sign_gap * space_units;
    forbidden_stretch f{false, 0, 0};
    for (int i = 0; i < a.count; ++i) {
        if (!a.inked[static_cast<std::size_t>(i)])
            continue;
        for (int j = 0; j < b.count; ++j) {
            const int64_t d = (-apart * bands_per_step + b.first + j) - (a.first + i);
            if (d < -reach || d > reach || !b.inked[static_cast<std::size_t>(j)])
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

using stretch_table = std::array<std::array<std::array<forbidden_stretch, place_offsets>, 3>, 3>;

constexpr stretch_table make_stretch_table()
{
    stretch_table t{};
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b)
            for (std::size_t k = 0; k < place_offsets; ++k)
                t[a][b][k] = stretch_between(sign_outlines[a], sign_outlines[b],
                                             static_cast<int64_t>(k) - near_signs);
    return t;
}

constexpr stretch_table sign_stretches = make_stretch_table();

/* The farthest apart two signs' places are where one still keeps the
 * other from a left edge: farther neighbours are not looked at. */
constexpr int64_t stretch_reach()
{
    int64_t reach = 0;
    for (const auto &row : sign_stretches)
        for (const auto &pair : row)
            for (std::size_t k = 0; k < place_offsets; ++k)
                if (pair[k].any)
                    reach = std::max({reach, static_cast<int64_t>(k) - near_signs,
                                      near_signs - static_cast<int64_t>(k)});
    return reach;
}
constexpr int64_t near_stretch = stretch_reach();
static_assert(near_stretch <= near_signs, "the table holds every neighbour that matters");

/* How far right of its left edge a sign's ink reaches at the height of a
 * ledger line `apart` places above its own: its ink there keeps head_gap
 * from the line. Negative infinity where no ink comes near. */
constexpr double reach_beside_ledger(const sign_outline &o, int64_t apart)
{
    double right = -1e300;
    const int64_t edge = -apart * bands_per_step;
    for (int k = 0; k < o.count; ++k) {
        if (!o.inked[static_cast<std::size_t>(k)])
            continue;
        const int64_t band = o.first + k;
        const int64_t d = band >= edge ? band - edge : edge - band - 1;
        if (static_cast<double>(d) * ink_band_spaces < head_gap)
            right = std::max(right, o.right[static_cast<std::size_t>(k)]);
    }
    return right;
}

using ledger_reach_table = std::array<std::array<double, place_offsets>, 3>;

constexpr ledger_reach_table make_ledger_reach_table()
{
    ledger_reach_table t{};
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t k = 0; k < place_offsets; ++k)
            t[a][k] = reach_beside_ledger(sign_outlines[a], static_cast<int64_t>(k) - near_signs);
    return t;
}

constexpr ledger_reach_table ledger_reaches = make_ledger_reach_table();

/* ---- the clefs, in document units from middle C's line ---- */

struct clef_ink {
    double top, bottom, right;
};

constexpr clef_ink clef_ink_of(int slot, int line_place)
{
    const glyph_ink &ink = glyph_ink_table[static_cast<std::size_t>(slot)];
    const double line = line_place * space_units;
    const double top = line - glyph_table[static_cast<std::size_t>(slot)].line_y;
    return {top + ink.top, top + ink.bottom, space_units + anchor_clef_indent + ink.right};
}

constexpr std::array<clef_ink, 2> clef_inks = {clef_ink_of(GLYPH_TREBLE_CLEF, treble_clef_line),
                                               clef_ink_of(GLYPH_BASS_CLEF, bass_clef_line)};

/* A box never shows a place further than this from middle C: its height is
 * less than 66 staff spaces (the staff space is a 33rd of the height,
 * truncated), so half of it is less than 66 positions. */
constexpr int64_t farthest_place = 66;
constexpr std::size_t ledger_place_count = farthest_place + 1; /* the even ones */

/* ---- the layout ---- */

constexpr std::size_t none = SIZE_MAX;

/* One head as the layout places it, with its sign. */
struct engraved_note {
    const note_record *note;
    int64_t position;
    int32_t step;
    int32_t accidental;      /* the note's, kept at hand for sorting */
    int column;              /* head column, 0 leftmost */
    int sign;                /* the sign's glyph slot; -1 without one */
    std::size_t octave_up;   /* the note an octave above with the same sign */
    std::size_t octave_down; /* and below; none without */
    int octave_rank;         /* how many signs of its octave set lie below it */
    bool placed;             /* the sign's place is found */
    unsigned char outline;   /* the sign's in sign_outlines */
    double sign_left;        /* its document's left edge, before the chord moves */
};

engraved_note engraved_from(const note_record *note)
{
    const int32_t step = diatonic_step(*note);
    const int64_t position = 7 * (static_cast<int64_t>(note->octave) - 5) + step;
    return {note, position, step, note->accidental, 0, -1, none, none, 0, false, 0, 0};
}

/* By place, and on one place flat, natural, sharp. */
bool lower(const engraved_note &a, const engraved_note &b)
{
    if (a.position != b.position)
        return a.position < b.position;
    return a.accidental < b.accidental;
}

/* The same written note: drawn once. */
bool same_head(const engraved_note &a, const engraved_note &b)
{
    return a.position == b.position && a.accidental == b.accidental;
}

/* Lowest first, each head in the leftmost column that no lower head on
 * the same or the next place below holds. At most six heads stand there
 * (three signs on each of two places). */
void place_heads(engraved_note *notes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        unsigned taken = 0;
        for (std::size_t j = i; j-- > 0 && notes[i].position - notes[j].position <= 1;)
            taken |= 1u << notes[j].column;
        int column = 0;
        while (taken & (1u << column))
            ++column;
        notes[i].column = column;
    }
}

/* Whether another head stands on the place of notes[i] (a unison, or
 * flat, natural and sharp on one line or space). */
bool shares_place(const engraved_note *notes, std::size_t count, std::size_t i)
{
    return (i > 0 && notes[i - 1].position == notes[i].position) ||
           (i + 1 < count && notes[i + 1].position == notes[i].position);
}

/* Sharps and flats as written; a natural where a note of the same place
 * (letter and octave) is altered. The notes of one place lie together. */
void choose_signs(engraved_note *notes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const int accidental = notes[i].accidental;
        if (accidental == 1) {
            notes[i].sign = GLYPH_SHARP;
        } else if (accidental == -1) {
            notes[i].sign = GLYPH_FLAT;
        } else if (shares_place(notes, count, i)) {
            notes[i].sign = GLYPH_NATURAL;
        }
        if (notes[i].sign >= 0)
            notes[i].outline = static_cast<unsigned char>(outline_index(notes[i].sign));
    }
}

/* An octave set holds no more signs than this (a wide chord of octaves
 * aligns them in threes): each set is placed as one. */
constexpr int octave_set_size = 3;

/* Links each sign to the same sign an octave away. A sign whose place holds
 * other heads stays out of the octave sets: the signs of one place keep the
 * order of their heads, which an aligned octave could break. */
void link_octaves(engraved_note *notes, std::size_t count)
{
    std::size_t j = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (notes[i].sign < 0 || shares_place(notes, count, i))
            continue;
        const int64_t target = notes[i].position + 7;
        while (j < count && notes[j].position < target)
            ++j;
        for (std::size_t k = j; k < count && notes[k].position == target; ++k) {
            if (notes[k].sign == notes[i].sign && notes[i].octave_rank + 1 < octave_set_size &&
                !shares_place(notes, count, k)) {
                notes[i].octave_up = k;
                notes[k].octave_down = i;
                notes[k].octave_rank = notes[i].octave_rank + 1;
            }
        }
    }
}

/* ---- ledger lines, in staff positions ---- */

/* The even positions from `low` to `high` a note at `position` needs
 * ledger lines on: those between it and the nearest staff that counts (the
 * main ones always, the outer ones while shown), a main staff winning a tie.
 * False when it needs none. */
bool ledger_range(int64_t position, bool staffs_shown, int64_t *low, int64_t *high)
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

/* One ledger place's line: across the heads that need it. */
struct ledger_span {
    bool needed;
    double left, right;
};

/* The ledger lines of a chord, by place; those needed lie in [first, end),
 * and none reaches further right than `right`. Only the places in that
 * range are set (a chord's are few, the box's many), so none outside it is
 * read. */
struct ledger_spans {
    std::array<ledger_span, ledger_place_count> at;
    std::size_t first = 0;
    std::size_t end = 0;
    double right = 0;
};

/* The place of index k. */
int64_t ledger_place(std::size_t k)
{
    return static_cast<int64_t>(2 * k) - farthest_place;
}

/* Widens the range of places set to hold [first, end), the new ones not
 * needed yet. */
void cover_places(ledger_spans &spans, std::size_t first, std::size_t end)
{
    if (spans.first >= spans.end) {
        spans.first = first;
        spans.end = first;
    }
    for (std::size_t k = first; k < spans.first; ++k)
        spans.at[k].needed = false;
    for (std::size_t k = spans.end; k < end; ++k)
        spans.at[k].needed = false;
    spans.first = std::min(spans.first, first);
    spans.end = std::max(spans.end, end);
}

std::size_t ledger_index(int64_t place)
{
    return static_cast<std::size_t>((place + farthest_place) / 2);
}

/* A note further from middle C than this needs the same ledger lines
 * inside the box as one this far. */
constexpr int64_t beyond_box = farthest_place + 2;

void add_ledger_lines(int64_t position, int column, bool staffs_shown, ledger_spans &spans)
{
    constexpr double overhang = ledger_overhang * space_units;
    int64_t low = 0;
    int64_t high = 0;
    if (!ledger_range(position, staffs_shown, &low, &high))
        return;
    const double left = head_left(column) + head_ink.left - overhang;
    const double right = head_left(column) + head_ink.right + overhang;
    low = std::max(low, -farthest_place);
    high = std::min(high, farthest_place);
    if (low > high)
        return;
    const std::size_t first = ledger_index(low);
    const std::size_t end = ledger_index(high) + 1;
    cover_places(spans, first, end);
    for (std::size_t k = first; k < end; ++k) {
        ledger_span &span = spans.at[k];
        span.left = span.needed ? std::min(span.left, left) : left;
        span.right = span.needed ? std::max(span.right, right) : right;
        span.needed = true;
    }
    spans.right = std::max(spans.right, right);
}

/* Notes beyond the box count once for each column and side. */
void find_ledger_lines(const engraved_note *notes, std::size_t count, bool staffs_shown,
                       ledger_spans &spans)
{
    constexpr std::size_t columns = 8;
    std::array<bool, columns> above{};
    std::array<bool, columns> below{};
    for (std::size_t i = 0; i < count; ++i) {
        const int64_t position = notes[i].position;
        const auto column = static_cast<std::size_t>(notes[i].column);
        if (position > beyond_box && column < columns)
            above[column] = true;
        else if (position < -beyond_box && column < columns)
            below[column] = true;
        else
            add_ledger_lines(position, notes[i].column, staffs_shown, spans);
    }
    for (std::size_t column = 0; column < columns; ++column) {
        if (above[column])
            add_ledger_lines(beyond_box, static_cast<int>(column), staffs_shown, spans);
        if (below[column])
            add_ledger_lines(-beyond_box, static_cast<int>(column), staffs_shown, spans);
    }
}

/* ---- signs ---- */

/* The rightmost left edge of n's sign clear of the heads and of the
 * ledger lines beside it; only the places within the sign's reach can
 * come near it. */
double rightmost_sign_left(const engraved_note &n, const ledger_spans &spans)
{
    constexpr double head_wall = head_left(0) + head_ink.left - head_gap * space_units;
    const std::size_t a = n.outline;
    double best = head_wall - sign_outlines[a].ink_right;
    if (spans.first >= spans.end)
        return best;
    const int64_t low = std::max(n.position - near_signs, ledger_place(spans.first));
    const int64_t high = std::min(n.position + near_signs, ledger_place(spans.end - 1));
    for (int64_t place = low + (((low % 2) + 2) % 2); place <= high; place += 2) {
        const ledger_span &span = spans.at[ledger_index(place)];
        if (span.needed)
            best = std::min(
                best,
                span.left - head_gap * space_units -
                    ledger_reaches[a][static_cast<std::size_t>(place - n.position + near_signs)]);
    }
    return best;
}

/* The stretch of left edges where n's sign would come nearer than sign_gap
 * to the placed sign of `other`, in the box's document units; `any` false
 * where they never come near. */
inline forbidden_stretch stretch_beside(const engraved_note &n, const engraved_note &other)
{
    const forbidden_stretch &f = sign_stretches[n.outline][other.outline][static_cast<std::size_t>(
        other.position - n.position + near_signs)];
    return {f.any, other.sign_left + f.low, other.sign_left + f.high};
}

/* The lowest note of n's octave set (n itself when it has none). */
std::size_t octave_bottom(const engraved_note *notes, std::size_t index)
{
    while (notes[index].octave_down != none)
        index = notes[index].octave_down;
    return index;
}

/* At most three notes share a place (flat, natural, sharp), so a set's
 * signs have at most this many neighbours within reach. */
constexpr std::size_t most_neighbours = static_cast<std::size_t>(octave_set_size) * 3 *
                                        place_offsets;

/* Places the sign of notes[index] and every sign of its octave set at one
 * left edge: the rightmost clear of the heads, the ledger lines and every
 * sign placed before, and no further right than `most`. Starting from the
 * rightmost edge the heads allow, each stretch that holds the edge moves it
 * to the stretch's left end, until none holds it. */
void place_sign_set(engraved_note *notes, std::size_t count, std::size_t index,
                    const ledger_spans &spans, double most)
{
    const std::size_t bottom = octave_bottom(notes, index);
    double left = std::min(most, rightmost_sign_left(notes[bottom], spans));
    for (std::size_t i = notes[bottom].octave_up; i != none; i = notes[i].octave_up)
        left = std::min(left, rightmost_sign_left(notes[i], spans));
    struct stretch {
        double low, high;
    } stretches[most_neighbours];
    std::size_t found = 0;
    auto look_at = [&](const engraved_note &n, const engraved_note &other) {
        if (!other.placed) /* a placed note has a sign */
            return;
        const forbidden_stretch f = stretch_beside(n, other);
        if (f.any)
            stretches[found++] = {f.low, f.high};
    };
    for (std::size_t i = bottom; i != none; i = notes[i].octave_up) {
        const engraved_note &n = notes[i];
        /* the chord is sorted: the neighbours lie on both sides of n */
        for (std::size_t j = i; j-- > 0 && notes[j].position >= n.position - near_stretch;)
            look_at(n, notes[j]);
        for (std::size_t j = i + 1; j < count && notes[j].position <= n.position + near_stretch;
             ++j)
            look_at(n, notes[j]);
    }
    for (bool moved = true; moved;) {
        moved = false;
        for (std::size_t k = 0; k < found; ++k) {
            if (left > stretches[k].low && left < stretches[k].high) {
                left = stretches[k].low;
                moved = true;
            }
        }
    }
    for (std::size_t i = bottom; i != none; i = notes[i].octave_up) {
        notes[i].sign_left = left;
        notes[i].placed = true;
    }
}

/* Calls visit(index) for each sign still to place in the zig-zag: the
 * highest, the lowest, the next highest, the next lowest, and so inwards;
 * `wanted` picks the signs looked at. A visit may place more than the one
 * sign: those are passed over. */
template <typename Wanted, typename Visit>
void zig_zag(const engraved_note *notes, std::size_t count, Wanted wanted, Visit visit)
{
    auto pending = [&](std::size_t i) {
        return notes[i].sign >= 0 && !notes[i].placed && wanted(notes[i]);
    };
    std::size_t low = 0;
    std::size_t high = count;
    bool from_top = true;
    while (low < high) {
        if (from_top) {
            while (high > low && !pending(high - 1))
                --high;
            if (high > low)
                visit(--high);
        } else {
            while (low < high && !pending(low))
                ++low;
            if (low < high)
                visit(low++);
        }
        from_top = !from_top;
    }
}

/* The signs of the place of notes[index], from the rightmost head to the
 * leftmost (the heads of one place stand left to right in chord order),
 * each left of the one before: a reader pairs signs and heads in order. */
void place_signs_of_place(engraved_note *notes, std::size_t count, std::size_t index,
                          const ledger_spans &spans)
{
    std::size_t first = index;
    while (first > 0 && notes[first - 1].position == notes[index].position)
        --first;
    std::size_t end = index + 1;
    while (end < count && notes[end].position == notes[index].position)
        ++end;
    std::size_t right = none; /* the sign placed last, right of the rest */
    for (std::size_t i = end; i-- > first;) {
        if (notes[i].sign < 0 || notes[i].placed)
            continue;
        double most = 1e300;
        if (right != none) {
            const forbidden_stretch f = stretch_beside(notes[i], notes[right]);
            if (f.any)
                most = f.low;
        }
        place_sign_set(notes, count, i, spans, most);
        right = i;
    }
}

void place_signs(engraved_note *notes, std::size_t count, const ledger_spans &spans)
{
    zig_zag(
        notes, count,
        [](const engraved_note &n) { return n.octave_up != none || n.octave_down != none; },
        [&](std::size_t i) { place_sign_set(notes, count, i, spans, 1e300); });
    zig_zag(
        notes, count, [](const engraved_note &) { return true; },
        [&](std::size_t i) { place_signs_of_place(notes, count, i, spans); });
}

/* ---- moving the chord clear of the clefs ---- */

/* How far right the chord must move for its signs to keep clef_clearance from
 * the clefs' ink, and how far it may: its heads and ledger lines stay
 * within the staff lines (`staff_left` to `staff_right`, in document
 * units). Heads that reach past the lines' end even where they stand move
 * left instead, up to the lines' start. */
double chord_shift(const engraved_note *notes, std::size_t count, const ledger_spans &spans,
                   bool clefs_shown, double staff_left, double staff_right)
{
    double extent = 0;
    for (std::size_t i = 0; i < count; ++i)
        extent = std::max(extent, head_left(notes[i].column) + head_ink.right);
    extent = std::max(extent, spans.right);
    /* heads in more columns than the staff has room for end with its
     * lines, their signs over the clefs */
    if (extent > staff_right)
        return std::min(
            0.0, std::max(staff_right - extent, staff_left - (head_left(0) + head_ink.left)));
    if (!clefs_shown)
        return 0;
    constexpr double gap = clef_clearance * space_units;
    double wanted = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const engraved_note &n = notes[i];
        if (n.sign < 0)
            continue;
        const sign_outline &o = sign_outlines[n.outline];
        const double line = -static_cast<double>(n.position) * step_units;
        const double top = line + o.first * band_units;
        const double bottom = top + o.count * band_units;
        for (const clef_ink &clef : clef_inks) {
            if (bottom + gap <= clef.top || top - gap >= clef.bottom)
                continue;
            wanted = std::max(wanted, clef.right + gap - (n.sign_left + o.ink_left));
        }
    }
    if (wanted <= 0)
        return 0;
    return std::min(wanted, staff_right - extent);
}

/* ---- placing ---- */

struct layout_context {
    const staff_view *x;
    const staff_geometry &geo;
    placed_list *list;
    double box_height;
};

void place_note(const layout_context &c, const engraved_note &n, double shift)
{
    const double y = staff_position_y(c.geo, static_cast<double>(n.position));
    const double unit = c.geo.glyph_unit;
    t_jsvg *const *glyphs = c.x->glyphs;
    const placed_ink ink = note_ink(c.x, *n.note);
    if (glyphs[GLYPH_NOTEHEAD])
        placed_glyph(c.list, GLYPH_NOTEHEAD, (head_left(n.column) + shift) * unit,
                     y - head.line_y * unit, unit, ink);
    if (n.sign < 0 || !glyphs[n.sign])
        return;
    const glyph_metrics &sign = glyph_table[static_cast<std::size_t>(n.sign)];
    placed_glyph(c.list, n.sign, (n.sign_left + shift) * unit, y - sign.line_y * unit, unit, ink);
}

/* The y of the ledger line at an even `place`, as the written layout
 * places its lines: whole staff spaces from middle C. */
double ledger_y(const layout_context &c, int64_t place)
{
    return line_place_y(c.geo, static_cast<int>(-place / 2));
}

bool inside_box(const layout_context &c, double y)
{
    return y >= std::min(0.0, c.box_height) && y <= std::max(0.0, c.box_height);
}

void place_ledger_lines(const layout_context &c, const ledger_spans &spans, double shift)
{
    for (std::size_t k = spans.first; k < spans.end; ++k) {
        const int64_t place = ledger_place(k);
        const double y = ledger_y(c, place);
        const ledger_span &span = spans.at[k];
        if (!span.needed || !inside_box(c, y))
            continue;
        placed_line(c.list, (span.left + shift) * c.geo.glyph_unit, y,
                    (span.right + shift) * c.geo.glyph_unit, y);
    }
}

/* The notes to lay out: the chord in polyphonic mode, else the current
 * note. */
std::size_t note_count(const staff_view *x)
{
    if (!x->mode)
        return 1;
    const t_atom_long size = x->chord ? linklist_getsize(x->chord) : 0;
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

/* The notes, no more than `count` of them; how many there were. */
std::size_t collect_notes(const staff_view *x, engraved_note *notes, std::size_t count)
{
    if (!x->mode) {
        notes[0] = engraved_from(x->note);
        return 1;
    }
    std::size_t i = 0;
    for (chord_entry *e = chord_first(x->chord); e && i < count; e = chord_next(x->chord, e))
        notes[i++] = engraved_from(&e->note);
    return i;
}

/* An x of the staff lines (their left or right end) in document units; 0
 * on staves with no space between their lines, where nothing can move. */
double staff_units(const staff_geometry &geo, double x)
{
    return geo.glyph_unit > 0 ? x / geo.glyph_unit : 0;
}

void engrave(const layout_context &c, engraved_note *notes, std::size_t count)
{
    count = collect_notes(c.x, notes, count);
    std::sort(notes, notes + count,
              [](const engraved_note &a, const engraved_note &b) { return lower(a, b); });
    count = static_cast<std::size_t>(
        std::unique(
            notes, notes + count,
            [](const engraved_note &a, const engraved_note &b) { return same_head(a, b); }) -
        notes);
    place_heads(notes, count);
    choose_signs(notes, count);
    link_octaves(notes, count);
    ledger_spans spans;
    find_ledger_lines(notes, count, c.x->staffs != 0, spans);
    place_signs(notes, count, spans);
    const double shift = chord_shift(notes, count, spans, c.x->clefs != 0,
                                     staff_units(c.geo, c.geo.left),
                                     staff_units(c.geo, c.geo.right));
    for (std::size_t i = 0; i < count; ++i)
        place_note(c, notes[i], shift);
    place_ledger_lines(c, spans, shift);
}

/* Chords up to this size are laid out without asking the host for memory. */
constexpr std::size_t notes_at_hand = 64;

}  // namespace

/* Places the current note or the chord as an engraver sets it: heads from
 * the lowest up, each with its sign, then the ledger lines over them. A
 * chord of more than 64 notes needs memory from the host; without it
 * nothing is placed and false is returned, and only then. */
bool layout_engraved_notes(const staff_view *x, const staff_geometry &geo, double box_height,
                           placed_list *list)
{
    const layout_context c{x, geo, list, box_height};
    const std::size_t count = note_count(x);
    if (count <= notes_at_hand) {
        std::array<engraved_note, notes_at_hand> notes; /* filled by engrave */
        engrave(c, notes.data(), count);
        return true;
    }
    auto *notes = static_cast<engraved_note *>(
        sysmem_newptr(static_cast<t_atom_long>(count * sizeof(engraved_note))));
    if (!notes)
        return false;
    engrave(c, notes, count);
    sysmem_freeptr(notes);
    return true;
}
