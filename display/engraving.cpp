/*
 * engraving.cpp: the notes as an engraver sets them, for a box whose
 * `engrave` attribute is on. The heads are laid out by staff position from
 * the lowest up, whatever the chord list's order; seconds and unisons take
 * two touching columns; accidentals are stacked in columns left of the
 * heads so that none overlaps another or a head; ledger lines are drawn
 * only where a head needs them, each long enough for every head on it.
 *
 * Across, everything is worked out in document units and, up and down, in
 * staff positions, so that a chord is laid out alike at every box size;
 * only the drawing turns both into the box's coordinates.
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

/* What two glyphs that touch may share: a 23rd of a staff space. */
constexpr double hairline = 1.0;

constexpr glyph_metrics head = glyph_table[GLYPH_NOTEHEAD];

/* The left edges of the two head columns: the normal one, and the one to
 * its right, which starts where a head of the normal one ends. */
constexpr std::array<double, 2> head_column_left = {anchor_head,
                                                    anchor_head + head.width - hairline};

/* A ledger line reaches past its outermost heads as far as the written
 * layout's line reaches past its one head. */
constexpr double ledger_reach_left = anchor_head - anchor_ledger_left;
constexpr double ledger_reach_right = anchor_ledger_right - (anchor_head + head.width);

/* Accidental columns are as wide as the wider sign and stand side by side;
 * the first ends a quarter of a staff space before the heads. */
constexpr double accidental_column_width = std::max(glyph_table[GLYPH_SHARP].width,
                                                    glyph_table[GLYPH_FLAT].width);
constexpr double accidental_right = anchor_head - space_units / 4;
constexpr double ledger_beside_sign = anchor_head - space_units / 8;

/* ---- staves, in staff positions (diatonic steps above middle C) ---- */

/* A box never shows a place further than this from middle C: its height is
 * less than 66 staff spaces (the staff space is a 33rd of the height,
 * truncated), so half of it is less than 66 positions. */
constexpr int64_t farthest_place = 66;
constexpr std::size_t ledger_place_count = farthest_place + 1; /* the even ones */

/* ---- the layout ---- */

/* One head as the layout places it. */
struct engraved_note {
    const note_record *note;
    int64_t position;
    int32_t step;
    int column;            /* head column: 0 normal, 1 right */
    int accidental_column; /* 0 nearest the heads; -1 without a sign */
};

int accidental_slot(const note_record &note)
{
    if (note.accidental == 1)
        return GLYPH_SHARP;
    if (note.accidental == -1)
        return GLYPH_FLAT;
    return -1;
}

engraved_note engraved_from(const note_record *note)
{
    const int32_t step = diatonic_step(*note);
    const int64_t position = 7 * (static_cast<int64_t>(note->octave) - 5) + step;
    return {note, position, step, 0, -1};
}

bool lower(const engraved_note &a, const engraved_note &b)
{
    if (a.position != b.position)
        return a.position < b.position;
    return a.note->accidental < b.note->accidental;
}

/* The same head with the same sign: drawn once. */
bool same_head(const engraved_note &a, const engraved_note &b)
{
    return a.position == b.position && a.note->accidental == b.note->accidental;
}

/* In a run of notes on adjacent (or the same) staff positions, counted
 * from the lowest, each note takes the column the one below it does not. */
void place_heads(engraved_note *notes, std::size_t count)
{
    for (std::size_t i = 1; i < count; ++i) {
        if (notes[i].position - notes[i - 1].position <= 1)
            notes[i].column = 1 - notes[i - 1].column;
    }
}

/* The accidental's document, as a box in document units measured down from
 * the middle-C line. */
struct vertical_box {
    double top, bottom;
};

vertical_box accidental_box(const engraved_note &n)
{
    const glyph_metrics &sign = glyph_table[static_cast<std::size_t>(accidental_slot(*n.note))];
    const double line = -static_cast<double>(n.position) * step_units;
    return {line - sign.line_y, line - sign.line_y + sign.height};
}

bool overlap(const vertical_box &a, const vertical_box &b)
{
    return a.top < b.bottom - hairline && b.top < a.bottom - hairline;
}

/* Whether the sign of notes[index] fits into `column` beside those placed. */
bool fits(const engraved_note *notes, std::size_t count, std::size_t index, int column)
{
    const vertical_box box = accidental_box(notes[index]);
    for (std::size_t i = 0; i < count; ++i) {
        if (i != index && notes[i].accidental_column == column &&
            overlap(box, accidental_box(notes[i])))
            return false;
    }
    return true;
}

/* The usual zig-zag: the highest sign first, then the lowest, then the
 * second highest, the second lowest, and so inwards, each in the column
 * nearest the heads where it overlaps no sign placed before it. */
void place_accidentals(engraved_note *notes, std::size_t count)
{
    std::size_t low = 0;
    std::size_t high = count;
    bool from_top = true;
    while (low < high) {
        const std::size_t index = from_top ? --high : low++;
        from_top = !from_top;
        if (accidental_slot(*notes[index].note) < 0)
            continue;
        int column = 0;
        while (!fits(notes, count, index, column))
            ++column;
        notes[index].accidental_column = column;
    }
}

/* The even positions from `low` to `high` a note at `position` needs
 * ledger lines on: those between it and the nearest staff that counts (the
 * main ones always, the outer ones while shown), a main staff winning a tie.
 * False when it needs none. */
bool ledger_range(int64_t position, bool staffs_shown, int64_t *low, int64_t *high)
{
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

/* ---- drawing ---- */

struct paint_context {
    const staff_view *x;
    placed_list *list;
    double glyph_unit, staff_mid, staff_space, box_height;
};

void place_note(const paint_context &c, const engraved_note &n)
{
    const double y = note_y(*n.note, n.step, c.staff_mid, c.staff_space);
    const double unit = c.glyph_unit;
    t_jsvg *const *glyphs = c.x->glyphs;
    if (glyphs[GLYPH_NOTEHEAD])
        placed_glyph(c.list, GLYPH_NOTEHEAD, head_column_left[n.column] * unit,
                     y - head.line_y * unit, unit);
    const int slot = accidental_slot(*n.note);
    if (slot < 0 || !glyphs[slot])
        return;
    const glyph_metrics &sign = glyph_table[static_cast<std::size_t>(slot)];
    /* each sign stands at the right of its column */
    const double left = accidental_right - n.accidental_column * accidental_column_width -
                        sign.width;
    placed_glyph(c.list, slot, left * unit, y - sign.line_y * unit, unit);
}

/* The y of the ledger line at an even `place`, as the written layout
 * places its lines: whole staff spaces from middle C. */
double ledger_y(const paint_context &c, int64_t place)
{
    return c.staff_mid + static_cast<double>(-place / 2) * c.staff_space;
}

bool inside_box(const paint_context &c, double y)
{
    return y >= std::min(0.0, c.box_height) && y <= std::max(0.0, c.box_height);
}

/* Whether a sign of the column nearest the heads stands at the height of
 * the ledger line at `place`: the line then starts halfway between that
 * column and the heads, clear of the sign. */
bool sign_beside(const engraved_note *notes, std::size_t count, int64_t place)
{
    const double line = -static_cast<double>(place) * step_units;
    for (std::size_t i = 0; i < count; ++i) {
        if (notes[i].accidental_column != 0)
            continue;
        const vertical_box box = accidental_box(notes[i]);
        if (box.top < line && line < box.bottom)
            return true;
    }
    return false;
}

void place_ledger_lines(const paint_context &c, const engraved_note *notes, std::size_t count)
{
    std::array<ledger_span, ledger_place_count> spans{};
    for (std::size_t i = 0; i < count; ++i) {
        int64_t low = 0;
        int64_t high = 0;
        if (!ledger_range(notes[i].position, c.x->staffs != 0, &low, &high))
            continue;
        const double left = head_column_left[notes[i].column] - ledger_reach_left;
        const double right = head_column_left[notes[i].column] + head.width + ledger_reach_right;
        for (int64_t place = std::max(low, -farthest_place);
             place <= std::min(high, farthest_place); place += 2) {
            ledger_span &span = spans[static_cast<std::size_t>((place + farthest_place) / 2)];
            span.left = span.needed ? std::min(span.left, left) : left;
            span.right = span.needed ? std::max(span.right, right) : right;
            span.needed = true;
        }
    }
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const int64_t place = static_cast<int64_t>(2 * k) - farthest_place;
        const double y = ledger_y(c, place);
        if (!spans[k].needed || !inside_box(c, y))
            continue;
        if (sign_beside(notes, count, place))
            spans[k].left = std::max(spans[k].left, ledger_beside_sign);
        placed_line(c.list, spans[k].left * c.glyph_unit, y, spans[k].right * c.glyph_unit, y);
    }
}

/* The notes to draw: the chord in polyphonic mode, else the current note. */
std::size_t note_count(const staff_view *x)
{
    if (!x->mode)
        return 1;
    std::size_t count = 0;
    for (chord_entry *e = chord_first(x->chord); e; e = chord_next(x->chord, e))
        ++count;
    return count;
}

void collect_notes(const staff_view *x, engraved_note *notes)
{
    if (!x->mode) {
        notes[0] = engraved_from(x->note);
        return;
    }
    std::size_t i = 0;
    for (chord_entry *e = chord_first(x->chord); e; e = chord_next(x->chord, e))
        notes[i++] = engraved_from(&e->note);
}

void engrave(const paint_context &c, engraved_note *notes, std::size_t count)
{
    collect_notes(c.x, notes);
    std::sort(notes, notes + count, lower);
    count = static_cast<std::size_t>(std::unique(notes, notes + count, same_head) - notes);
    place_heads(notes, count);
    place_accidentals(notes, count);
    for (std::size_t i = 0; i < count; ++i)
        place_note(c, notes[i]);
    place_ledger_lines(c, notes, count);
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
    const paint_context c{x, list, geo.glyph_unit, geo.staff_mid, geo.staff_space, box_height};
    const std::size_t count = note_count(x);
    if (count <= notes_at_hand) {
        std::array<engraved_note, notes_at_hand> notes{};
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
