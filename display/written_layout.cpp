/*
 * written_layout.cpp: the notes as written (the layout when `engrave` is
 * off): each note in list order, its head, its sharp or flat, the sideways
 * move of chord notes a second (or the same step) away from the chord note
 * placed before, and the ledger lines of notes off the staves.
 *
 * In a key, a note's sign says how it departs from the signature (a
 * natural where the key alters its letter, nothing where it agrees), and
 * when the signature leaves the notes too little room at their usual place
 * they move right to the start of the notes' region, drawn smaller as far
 * as they must (down to half size) to end within the staff lines.
 */
#include "display_private.h"
#include "layout.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

/* Diatonic step (C 0 ... B 6) by the letter's pitch class; a pitch class
 * between two letters takes the lower letter unless it is flat. */
constexpr std::array<int32_t, 12> step_natural_or_sharp = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr std::array<int32_t, 12> step_flat = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};

/* What a chord note's move right depends on: the chord note placed just
 * before it. */
struct displacement_state {
    int32_t prev_step = -7; /* no note before: no step equals it or lies one above */
    int32_t prev_displacement = 0;
    int32_t prev_number = -9999;
};

/* How far a chord note moves right (0 to 3 head widths' worth), judged
 * against the chord note placed just before it, whose state is updated. */
int32_t chord_displacement(int64_t number, int32_t step, displacement_state &s)
{
    if (number - static_cast<int64_t>(s.prev_number) > 6)
        s.prev_step = -7; /* far above the one before: nothing to avoid */
    int32_t displacement = 0;
    const int32_t rise = step - s.prev_step;
    if (step == s.prev_step)
        displacement = s.prev_displacement == 1 ? 3 : 2;
    else if ((s.prev_displacement == 0 || s.prev_displacement == 2) && (rise == 1 || rise == -6))
        displacement = 1;
    s.prev_step = step;
    s.prev_displacement = displacement;
    s.prev_number = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(number)));
    return displacement;
}

/* Across, the notes are drawn at their usual place, or moved and scaled:
 * a document x (in units from the box's left edge) lies at
 * origin + (x - from) * unit. */
struct written_frame {
    bool moved;
    double origin, from;
    double unit; /* one document unit here: the geometry's, or less */
};

double frame_x(const written_frame &f, double x, const staff_geometry &geo)
{
    return f.moved ? f.origin + (x - f.from) * f.unit : x * geo.glyph_unit;
}

/* The sign that tells the note from its key: none where they agree. */
int accidental_slot(const staff_view *x, const note_record &note)
{
    if (note.accidental == note_key_alteration(x->key, note.letter))
        return -1;
    switch (note.accidental) {
    case -1: return GLYPH_FLAT;
    case 0: return GLYPH_NATURAL;
    case 1: return GLYPH_SHARP;
    case 2: return GLYPH_DOUBLE_SHARP;
    default: return -1;
    }
}

void place_accidental(const staff_view *x, placed_list *list, const note_record &note, double left,
                      double y, double glyph_unit)
{
    const int slot = accidental_slot(x, note);
    if (slot >= 0 && x->glyphs[slot])
        placed_glyph(list, slot, left,
                     y - glyph_table[static_cast<std::size_t>(slot)].line_y * glyph_unit,
                     glyph_unit, note_ink(x, note));
}

bool ledger_line_needed(const ledger_place &place, int64_t position, bool staffs_shown)
{
    if (staffs_shown)
        return position >= place.low && position <= place.high;
    return position >= place.bare_low && position <= place.bare_high;
}

/* Each of the thirteen ledger-line places is decided on its own by the
 * note's staff position; the places between the main and the outer staves
 * are drawn for every note beyond them only while the staves are shown. */
bool place_ledger_lines(const staff_view *x, const staff_geometry &geo, const written_frame &f,
                        placed_list *list, int64_t position)
{
    const bool staffs_shown = x->staffs != 0;
    bool placed = false;
    for (const ledger_place &place : written_ledger_places) {
        if (!ledger_line_needed(place, position, staffs_shown))
            continue;
        const double y = staff_position_y(geo, place.position);
        placed_line(list, frame_x(f, anchor_ledger_left, geo), y,
                    frame_x(f, anchor_ledger_right, geo), y);
        placed = true;
    }
    return placed;
}

/* One note: head, accidental, then its ledger lines over them; the head
 * joins `labels` when there are labels to place. In polyphonic mode the
 * displacement state describes the chord note placed before and is
 * updated; in monophonic mode it is left untouched. Missing glyphs are
 * left out without a message. */
void place_note(const staff_view *x, const staff_geometry &geo, const written_frame &f,
                placed_list *list, const note_record &note, displacement_state &state,
                label_heads *labels)
{
    const int32_t step = diatonic_step(note);
    const int32_t displacement = x->mode ? chord_displacement(note.number, step, state) : 0;
    const int64_t position = staff_position(note.octave, step);
    const double y = staff_position_y(geo, static_cast<double>(position));
    const double accidental_left = x->mode ? anchor_chord_accidental : anchor_accidental;
    const double head_units = anchor_head + anchor_head_shift * displacement;
    double unit = geo.glyph_unit;
    double head_x = 0, accidental_x = 0, head_right = 0, ledger_right = 0;
    if (!f.moved) {
        head_x = anchor_head * unit + anchor_head_shift * displacement * unit;
        accidental_x = accidental_left * unit + anchor_accidental_shift * displacement * unit;
        head_right = (head_units + glyph_ink_table[GLYPH_NOTEHEAD].right) * unit;
        ledger_right = anchor_ledger_right * unit;
    } else {
        unit = f.unit;
        head_x = frame_x(f, head_units, geo);
        accidental_x = frame_x(f, accidental_left + anchor_accidental_shift * displacement, geo);
        head_right = frame_x(f, head_units + glyph_ink_table[GLYPH_NOTEHEAD].right, geo);
        ledger_right = frame_x(f, anchor_ledger_right, geo);
    }
    if (x->glyphs[GLYPH_NOTEHEAD])
        placed_glyph(list, GLYPH_NOTEHEAD, head_x, y - glyph_table[GLYPH_NOTEHEAD].line_y * unit,
                     unit, note_ink(x, note));
    place_accidental(x, list, note, accidental_x, y, unit);
    const bool ledger = place_ledger_lines(x, geo, f, list, position);
    if (labels)
        label_heads_add(labels, &note, y, ledger ? std::max(head_right, ledger_right) : head_right);
}

/* The ink across of what the notes place at their usual place, in
 * document units: the leftmost sign or head to the rightmost head or
 * ledger line. */
struct written_extent {
    double left = 1e300, right = -1e300;
};

void extend(written_extent &e, const staff_view *x, const note_record &note,
            displacement_state &state)
{
    const int32_t step = diatonic_step(note);
    const int32_t displacement = x->mode ? chord_displacement(note.number, step, state) : 0;
    const double head_units = anchor_head + anchor_head_shift * displacement;
    e.left = std::min(e.left, head_units + glyph_ink_table[GLYPH_NOTEHEAD].left);
    e.right = std::max(e.right, head_units + glyph_ink_table[GLYPH_NOTEHEAD].right);
    const int slot = accidental_slot(x, note);
    if (slot >= 0)
        e.left = std::min(e.left, (x->mode ? anchor_chord_accidental : anchor_accidental) +
                                      anchor_accidental_shift * displacement +
                                      glyph_ink_table[static_cast<std::size_t>(slot)].left);
    const int64_t position = staff_position(note.octave, step);
    for (const ledger_place &place : written_ledger_places) {
        if (ledger_line_needed(place, position, x->staffs != 0)) {
            e.left = std::min(e.left, anchor_ledger_left);
            e.right = std::max(e.right, anchor_ledger_right);
            break;
        }
    }
}

written_extent extent_of(const staff_view *x)
{
    written_extent e;
    displacement_state state;
    if (!x->mode) {
        extend(e, x, *x->note, state);
        return e;
    }
    for (chord_entry *entry = chord_first(x->chord); entry; entry = chord_next(x->chord, entry))
        extend(e, x, entry->note, state);
    return e;
}

/* Without a signature, or with room for the notes at their usual place,
 * they stay there; otherwise the leftmost ink of what they place starts
 * the notes' region and, where the rest would pass the staff lines' end,
 * everything across is drawn smaller, down to half its size; where even
 * that does not fit, the notes are left out, as the engraved layout leaves
 * a chord out. */
written_frame frame_for(const staff_view *x, const staff_geometry &geo)
{
    const written_frame usual{false, 0, 0, geo.glyph_unit};
    if (note_key_fifths(x->key) == 0 || geo.glyph_unit <= 0)
        return usual;
    const written_extent e = extent_of(x);
    const notes_span region = notes_region(x, geo);
    if (e.left > e.right || region.left <= e.left * geo.glyph_unit)
        return usual;
    const double unit = std::min(geo.glyph_unit, (region.right - region.left) / (e.right - e.left));
    if (!(unit >= smallest_notes_scale * geo.glyph_unit))
        return {true, region.left, e.left, 0}; /* too little room: left out */
    return {true, region.left, e.left, unit};
}

}  // namespace

int32_t diatonic_step(const note_record &note)
{
    const int32_t index = ((note.letter % 12) + 12) % 12;
    return note.accidental == -1 ? step_flat[index] : step_natural_or_sharp[index];
}

/* Polyphonic: every chord entry in list order, the displacement of seconds
 * worked out afresh from the list's content and order alone. Monophonic:
 * the current note only, the displacement state not consulted. */
void layout_written_notes(const staff_view *x, const staff_geometry &geo, placed_list *list)
{
    displacement_state state;
    const written_frame f = frame_for(x, geo);
    if (f.moved && f.unit <= 0)
        return; /* no room beside the signature */
    label_heads heads_for_labels;
    label_heads *labels = nullptr;
    if (x->labels) {
        const t_atom_long size = x->mode && x->chord ? linklist_getsize(x->chord) : 1;
        label_heads_begin(&heads_for_labels, size > 0 ? static_cast<std::size_t>(size) : 0);
        labels = &heads_for_labels;
    }
    if (!x->mode) {
        place_note(x, geo, f, list, *x->note, state, labels);
    } else {
        for (chord_entry *entry = chord_first(x->chord); entry; entry = chord_next(x->chord, entry))
            place_note(x, geo, f, list, entry->note, state, labels);
    }
    if (labels)
        layout_labels(x, geo, labels, list);
}
