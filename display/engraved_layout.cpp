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
 * and tables of engraved_outlines.h), not their documents: first the
 * octaves with the same sign, each set of them in one column, then the
 * others in the zig-zag from the outside in (highest, lowest, next highest
 * ...). Each goes as far right as its ink keeps sign_gap from every sign
 * placed before it and head_gap from the heads and their ledger lines;
 * flats nest, and a chord of a few signs with flats among them is tried
 * with each sign first, the narrowest kept. The signs of one place, which
 * stay out of the octave sets, are placed together and stand in the order
 * of their heads.
 *
 * Ledger lines go where a head needs them, each across every head on it
 * and overhanging the outer heads alike on both sides.
 *
 * Fitting: the chord keeps to the notes' region (notes_region: after the
 * clefs and the signature, to the staff lines' end). Where it fits it
 * stands where it is laid out, or moves right (left) just as far as its
 * ink asks; where it does not, it is drawn smaller to fill the region,
 * but never below smallest_scale, below which its notes are left out.
 *
 * Across, everything is worked out in document units and, up and down, in
 * staff positions and outline bands, so that a chord is laid out alike at
 * every box size and every size it is drawn at; only the placing turns
 * both into the box's coordinates.
 * Every step costs n log n at most: neighbours are found in the sorted
 * chord, and only a few can stand near enough to matter.
 */
#include "display_private.h"
#include "engraved_outlines.h"
#include "layout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

using namespace engraved;

constexpr std::size_t ledger_place_count = farthest_shown_position + 1; /* the even ones */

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
    const int64_t position = staff_position(note->octave, step);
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

/* The glyph of an alteration: flat, natural, sharp, double sharp. */
int sign_slot(int accidental)
{
    switch (accidental) {
    case -1: return GLYPH_FLAT;
    case 0: return GLYPH_NATURAL;
    case 1: return GLYPH_SHARP;
    case 2: return GLYPH_DOUBLE_SHARP;
    default: return -1;
    }
}

/* A note that departs from the key (without one: a sharp or a flat) gets
 * its sign; one that agrees with it gets its sign too where another note
 * of the same place (letter and octave) is written otherwise, so a natural
 * beside a sharp. The notes of one place lie together. */
void choose_signs(const staff_view *x, engraved_note *notes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const int accidental = notes[i].accidental;
        if (accidental != note_key_alteration(x->key, notes[i].note->letter) ||
            shares_place(notes, count, i))
            notes[i].sign = sign_slot(accidental);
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

/* One ledger place's line: across the heads that need it. */
struct ledger_span {
    bool needed;
    double left, right;
};

/* The ledger lines of a chord, by place; those needed lie in [first, end),
 * and none reaches further left than `left` or further right than `right`. Only the places in that
 * range are set (a chord's are few, the box's many), so none outside it is
 * read. */
struct ledger_spans {
    std::array<ledger_span, ledger_place_count> at;
    std::size_t first = 0;
    std::size_t end = 0;
    double left = 0, right = 0;
};

/* The place of index k. */
int64_t ledger_place(std::size_t k)
{
    return static_cast<int64_t>(2 * k) - farthest_shown_position;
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
    return static_cast<std::size_t>((place + farthest_shown_position) / 2);
}

/* A note further from middle C than this needs the same ledger lines
 * inside the box as one this far. */
constexpr int64_t beyond_box = farthest_shown_position + 2;

void add_ledger_lines(int64_t position, int column, bool staffs_shown, ledger_spans &spans)
{
    constexpr double overhang = ledger_overhang * space_units;
    int64_t low = 0;
    int64_t high = 0;
    if (!engraved_ledger_range(position, staffs_shown, &low, &high))
        return;
    const double left = head_left(column) + head_ink.left - overhang;
    const double right = head_left(column) + head_ink.right + overhang;
    low = std::max(low, -farthest_shown_position);
    high = std::min(high, farthest_shown_position);
    if (low > high)
        return;
    const std::size_t first = ledger_index(low);
    const std::size_t end = ledger_index(high) + 1;
    spans.left = spans.first < spans.end ? std::min(spans.left, left) : left;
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
double rightmost_sign_left(const engraved_note &n, const ledger_spans &spans, const sign_tables &t)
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
                    t.ledger_reaches[a][static_cast<std::size_t>(place - n.position + near_signs)]);
    }
    return best;
}

/* The stretch of left edges where n's sign would come nearer than sign_gap
 * to the placed sign of `other`, in the box's document units; `any` false
 * where they never come near. */
inline forbidden_stretch stretch_beside(const engraved_note &n, const engraved_note &other,
                                        const sign_tables &t)
{
    const forbidden_stretch &f = t.stretches[n.outline][other.outline][static_cast<std::size_t>(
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
                    const ledger_spans &spans, const sign_tables &t, double most)
{
    const std::size_t bottom = octave_bottom(notes, index);
    double left = std::min(most, rightmost_sign_left(notes[bottom], spans, t));
    for (std::size_t i = notes[bottom].octave_up; i != none; i = notes[i].octave_up)
        left = std::min(left, rightmost_sign_left(notes[i], spans, t));
    struct stretch {
        double low, high;
    } stretches[most_neighbours];
    std::size_t found = 0;
    auto look_at = [&](const engraved_note &n, const engraved_note &other) {
        if (!other.placed) /* a placed note has a sign */
            return;
        const forbidden_stretch f = stretch_beside(n, other, t);
        if (f.any)
            stretches[found++] = {f.low, f.high};
    };
    for (std::size_t i = bottom; i != none; i = notes[i].octave_up) {
        const engraved_note &n = notes[i];
        /* the chord is sorted: the neighbours lie on both sides of n */
        for (std::size_t j = i; j-- > 0 && notes[j].position >= n.position - t.near_stretch;)
            look_at(n, notes[j]);
        for (std::size_t j = i + 1; j < count && notes[j].position <= n.position + t.near_stretch;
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
 * sign: those are passed over. A sign placed before the zig-zag began and
 * for which `took_turn` holds keeps its turn, so that the others come in
 * the order they would have come with it. */
template <typename Wanted, typename Took_turn, typename Visit>
void zig_zag(const engraved_note *notes, std::size_t count, Wanted wanted, Took_turn took_turn,
             Visit visit)
{
    auto pending = [&](std::size_t i) {
        return notes[i].sign >= 0 && (!notes[i].placed || took_turn(i)) && wanted(notes[i]);
    };
    std::size_t low = 0;
    std::size_t high = count;
    bool from_top = true;
    while (low < high) {
        std::size_t i = none;
        if (from_top) {
            while (high > low && !pending(high - 1))
                --high;
            if (high > low)
                i = --high;
        } else {
            while (low < high && !pending(low))
                ++low;
            if (low < high)
                i = low++;
        }
        if (i != none && !notes[i].placed)
            visit(i);
        from_top = !from_top;
    }
}

/* The signs of the place of notes[index], from the rightmost head to the
 * leftmost (the heads of one place stand left to right in chord order),
 * each left of the one before: a reader pairs signs and heads in order. */
void place_signs_of_place(engraved_note *notes, std::size_t count, std::size_t index,
                          const ledger_spans &spans, const sign_tables &t)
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
            const forbidden_stretch f = stretch_beside(notes[i], notes[right], t);
            if (f.any)
                most = f.low;
        }
        place_sign_set(notes, count, i, spans, t, most);
        right = i;
    }
}

/* Every sign, in two rounds: the octave sets in the zig-zag, then the
 * rest in the zig-zag. With a `first` (none: no such), the signs of its
 * place come before the others, and with `fifths` the flats a fifth, two
 * fifths ... below it after them: flats a fifth apart nest in one slanting
 * column. The signs are taken as not placed yet. */
void place_signs_once(engraved_note *notes, std::size_t count, const ledger_spans &spans,
                      const sign_tables &t, std::size_t first, bool fifths)
{
    zig_zag(
        notes, count,
        [](const engraved_note &n) { return n.octave_up != none || n.octave_down != none; },
        [](std::size_t) { return false; },
        [&](std::size_t i) { place_sign_set(notes, count, i, spans, t, 1e300); });
    if (first != none && !notes[first].placed)
        place_signs_of_place(notes, count, first, spans, t);
    for (std::size_t i = first; fifths && first != none && i-- > 0;) {
        if ((notes[first].position - notes[i].position) % 4 == 0 && notes[i].sign == GLYPH_FLAT &&
            !notes[i].placed)
            place_signs_of_place(notes, count, i, spans, t);
    }
    zig_zag(
        notes, count, [](const engraved_note &) { return true; },
        [&](std::size_t i) { return first != none && notes[i].position == notes[first].position; },
        [&](std::size_t i) { place_signs_of_place(notes, count, i, spans, t); });
}

/* The left end of the signs' ink: the chord's signs are the narrower the
 * further right it lies, since the rightmost stand by the heads. */
double signs_left(const engraved_note *notes, std::size_t count)
{
    double left = 1e300;
    for (std::size_t i = 0; i < count; ++i)
        if (notes[i].sign >= 0)
            left = std::min(left, notes[i].sign_left + sign_outlines[notes[i].outline].ink_left);
    return left;
}

/* Flats nest in more ways than sharps and naturals do (a flat's stem rises
 * beside the bowl of the one above), and which sign takes the column by
 * the heads first decides how tightly the rest follow. A chord of a few
 * signs, three of them flats or more, is therefore laid out again with each
 * of its signs first in turn, alone and followed by the flats fifths below
 * it, and the narrowest kept; the plain zig-zag wins a tie, so that no
 * chord grows wider. */
constexpr std::size_t most_signs_tried = 12;

bool worth_trying_firsts(const engraved_note *notes, std::size_t count)
{
    std::size_t signs = 0;
    std::size_t flats = 0;
    for (std::size_t i = 0; i < count; ++i) {
        signs += notes[i].sign >= 0;
        flats += notes[i].sign == GLYPH_FLAT;
    }
    return flats >= 3 && signs <= most_signs_tried;
}

void place_signs(engraved_note *notes, std::size_t count, const ledger_spans &spans,
                 const sign_tables &t)
{
    place_signs_once(notes, count, spans, t, none, false);
    if (!worth_trying_firsts(notes, count))
        return;
    /* the signs' left edges of the narrowest layout so far, by note */
    std::array<double, most_signs_tried> kept{};
    auto keep = [&] {
        std::size_t k = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (notes[i].sign >= 0)
                kept[k++] = notes[i].sign_left;
    };
    keep();
    double best = signs_left(notes, count);
    bool last_is_best = true;
    for (std::size_t trial = 0; trial < 2 * count; ++trial) {
        const std::size_t first = trial / 2;
        if (notes[first].sign < 0 || notes[first].octave_up != none ||
            notes[first].octave_down != none)
            continue;
        for (std::size_t i = 0; i < count; ++i)
            notes[i].placed = false;
        place_signs_once(notes, count, spans, t, first, trial % 2 == 1);
        const double left = signs_left(notes, count);
        last_is_best = left > best + 1e-9;
        if (last_is_best) {
            best = left;
            keep();
        }
    }
    if (last_is_best)
        return;
    std::size_t k = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (notes[i].sign >= 0)
            notes[i].sign_left = kept[k++];
}

/* ---- fitting the chord into the notes' region ---- */

/* Where the chord goes: every x of the layout, in document units, becomes
 * (x + shift) * scale glyph units in the box. */
struct chord_fit {
    bool drawn;
    double shift;
    double scale;
};

/* The chord's ink across, in document units as laid out: its signs, heads
 * and ledger lines from the left, its heads to the right (a ledger line
 * overhangs the staff lines' end as it overhangs its head). */
struct chord_extent {
    double left, right;
};

chord_extent extent_of(const engraved_note *notes, std::size_t count, const ledger_spans &spans)
{
    chord_extent e{head_left(0) + head_ink.left, head_left(0) + head_ink.right};
    for (std::size_t i = 0; i < count; ++i) {
        const engraved_note &n = notes[i];
        e.right = std::max(e.right, head_left(n.column) + head_ink.right);
        if (n.sign >= 0)
            e.left = std::min(e.left, n.sign_left + sign_outlines[n.outline].ink_left);
    }
    if (spans.first < spans.end)
        e.left = std::min(e.left, spans.left);
    return e;
}

/* At full size, the chord stays where it stands when it lies within the
 * region, and moves right just far enough when its signs would reach left
 * of it (left when heads in many columns reach past the lines' end); when
 * it is wider than the region, it fills the region, as large as it can be.
 * `unit` is the box's glyph unit. */
chord_fit fit_chord(const chord_extent &e, const notes_span &region, double unit)
{
    if (unit <= 0) /* no space between the lines: nothing can move */
        return {true, 0, 1};
    const double room = (region.right - region.left) / unit;
    const double width = e.right - e.left;
    if (width <= room)
        return {true,
                std::max(region.left / unit - e.left, std::min(0.0, region.right / unit - e.right)),
                1};
    const double scale = room / width;
    if (!(scale >= smallest_scale))
        return {false, 0, 0};
    return {true, region.left / (unit * scale) - e.left, scale};
}

/* ---- placing ---- */

struct layout_context {
    const staff_view *x;
    const staff_geometry &geo;
    placed_list *list;
    double box_height;
};

/* A head or sign's glyph, its reference line on staff position `position`,
 * its left edge at `left` in document units as laid out. */
inline void place_glyph(const layout_context &c, const chord_fit &fit, int slot, int64_t position,
                        double left, placed_ink ink)
{
    const double unit = c.geo.glyph_unit * fit.scale;
    const double y = staff_position_y(c.geo, static_cast<double>(position));
    placed_glyph(c.list, slot, (left + fit.shift) * unit,
                 y - glyph_table[static_cast<std::size_t>(slot)].line_y * unit, unit, ink);
}

void place_note(const layout_context &c, const engraved_note &n, const chord_fit &fit)
{
    t_jsvg *const *glyphs = c.x->glyphs;
    const placed_ink ink = note_ink(c.x, *n.note);
    if (glyphs[GLYPH_NOTEHEAD])
        place_glyph(c, fit, GLYPH_NOTEHEAD, n.position, head_left(n.column), ink);
    if (n.sign >= 0 && glyphs[n.sign])
        place_glyph(c, fit, n.sign, n.position, n.sign_left, ink);
}

bool inside_box(const layout_context &c, double y)
{
    return y >= std::min(0.0, c.box_height) && y <= std::max(0.0, c.box_height);
}

void place_ledger_lines(const layout_context &c, const ledger_spans &spans, const chord_fit &fit)
{
    const double unit = c.geo.glyph_unit * fit.scale;
    for (std::size_t k = spans.first; k < spans.end; ++k) {
        const int64_t place = ledger_place(k);
        const double y = staff_position_y(c.geo, static_cast<double>(place));
        const ledger_span &span = spans.at[k];
        if (!span.needed || !inside_box(c, y))
            continue;
        placed_line(c.list, (span.left + fit.shift) * unit, y, (span.right + fit.shift) * unit, y);
    }
}

/* With labels shown, the chord leaves room right of it for its labels (a
 * column of its widest, two when notes a second apart or on one place
 * alternate) when it can at the size it is drawn: it moves left within the
 * region rather than its labels being drawn smaller. */
notes_span labelled_region(const layout_context &c, const engraved_note *notes, std::size_t count,
                           const chord_extent &extent, const notes_span &region)
{
    if (!c.x->labels)
        return region;
    double widest = 0;
    int columns = 1;
    for (std::size_t i = 0; i < count; ++i) {
        widest = std::max(widest, label_units(*notes[i].note, c.x->labels));
        if (i > 0 && notes[i].position - notes[i - 1].position <= 1)
            columns = 2; /* the notes are sorted */
    }
    const notes_span narrower{region.left, region.right - label_room(c.geo, widest, columns)};
    const double unit = c.geo.glyph_unit;
    const bool fits = unit <= 0 ||
                      extent.right - extent.left <= (narrower.right - narrower.left) / unit;
    return fits ? narrower : region;
}

/* Each head's label, right of every head column and ledger line. */
void place_labels(const layout_context &c, const engraved_note *notes, std::size_t count,
                  const ledger_spans &spans, const chord_fit &fit)
{
    label_heads heads;
    label_heads_begin(&heads, count);
    const double ledger_right = spans.first < spans.end ? spans.right : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double right = std::max(head_left(notes[i].column) + head_ink.right, ledger_right) +
                             fit.shift;
        label_heads_add(&heads, notes[i].note,
                        staff_position_y(c.geo, static_cast<double>(notes[i].position)),
                        right * c.geo.glyph_unit * fit.scale);
    }
    layout_labels(c.x, c.geo, &heads, c.list);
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
    choose_signs(c.x, notes, count);
    link_octaves(notes, count);
    ledger_spans spans;
    find_ledger_lines(notes, count, c.x->staffs != 0, spans);
    place_signs(notes, count, spans, sign_tables_any_size);
    const chord_extent extent = extent_of(notes, count, spans);
    const chord_fit fit = fit_chord(
        extent, labelled_region(c, notes, count, extent, notes_region(c.x, c.geo)),
        c.geo.glyph_unit);
    if (!fit.drawn)
        return;
    for (std::size_t i = 0; i < count; ++i)
        place_note(c, notes[i], fit);
    place_ledger_lines(c, spans, fit);
    if (c.x->labels)
        place_labels(c, notes, count, spans, fit);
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
