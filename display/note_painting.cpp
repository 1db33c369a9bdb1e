/*
 * note_painting.cpp: one note on the staves: its head, its sharp or flat,
 * the sideways move of chord notes a second (or the same step) away from
 * the chord note drawn before, and the ledger lines of notes off the staves.
 */
#include "display_private.h"

#include <array>
#include <cstdint>

namespace {

/* Diatonic step (C 0 ... B 6) by the letter's pitch class; a pitch class
 * between two letters takes the lower letter unless it is flat. */
constexpr std::array<int32_t, 12> step_natural_or_sharp = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr std::array<int32_t, 12> step_flat = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};

/* How far a chord note moves right (0 to 3 head widths' worth), judged
 * against the chord note drawn just before it, whose state is updated. */
int32_t chord_displacement(int64_t number, int32_t step, int32_t *prev_step,
                           int32_t *prev_displacement, int32_t *prev_number)
{
    if (number - static_cast<int64_t>(*prev_number) > 6)
        *prev_step = -7; /* far above the one before: nothing to avoid */
    int32_t displacement = 0;
    const int32_t rise = step - *prev_step;
    if (step == *prev_step)
        displacement = *prev_displacement == 1 ? 3 : 2;
    else if ((*prev_displacement == 0 || *prev_displacement == 2) && (rise == 1 || rise == -6))
        displacement = 1;
    *prev_step = step;
    *prev_displacement = displacement;
    *prev_number = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(number)));
    return displacement;
}

/* The MIDI number of the natural on whose line or space the head sits;
 * saturated, since only its distance from the staves matters. */
int32_t natural_number_of(const note_record &note)
{
    const int64_t octave = note.octave;
    return display_saturate(note.letter + 12 * octave);
}

void draw_accidental(const staff_view *x, t_jgraphics *g, const note_record &note, double left,
                     double y, double glyph_unit)
{
    if (note.accidental == 1 && x->glyphs[GLYPH_SHARP])
        draw_glyph(g, x->glyphs[GLYPH_SHARP], left,
                   y - glyph_table[GLYPH_SHARP].line_y * glyph_unit, glyph_unit);
    else if (note.accidental == -1 && x->glyphs[GLYPH_FLAT])
        draw_glyph(g, x->glyphs[GLYPH_FLAT], left, y - glyph_table[GLYPH_FLAT].line_y * glyph_unit,
                   glyph_unit);
}

/* One ledger-line place: m staff spaces below middle C (negative: above),
 * drawn when the natural number lies in [low, high]; with the staves hidden
 * the narrower [bare_low, bare_high] applies. */
struct ledger_place {
    int m;
    int32_t low, high;
    int32_t bare_low, bare_high;
};

constexpr int32_t lowest = INT32_MIN;
constexpr int32_t highest = INT32_MAX;

constexpr std::array<ledger_place, 13> ledger_places = {{
    {0, 60, 60, 60, 60},
    {-6, 81, highest, 81, 85},
    {-7, 84, highest, 84, 85},
    {-13, 105, highest, 105, highest},
    {-14, 108, highest, 108, highest},
    {-15, 112, highest, 112, highest},
    {-16, 115, highest, 115, highest},
    {6, lowest, 40, 36, 40},
    {7, lowest, 37, 36, 37},
    {13, lowest, 16, lowest, 16},
    {14, lowest, 13, lowest, 13},
    {15, lowest, 10, lowest, 10},
    {16, lowest, 6, lowest, 6},
}};

bool ledger_line_needed(const ledger_place &place, int32_t n, bool staffs_shown)
{
    if (staffs_shown)
        return n >= place.low && n <= place.high;
    return n >= place.bare_low && n <= place.bare_high;
}

}  // namespace

int32_t diatonic_step(const note_record &note)
{
    const int32_t index = ((note.letter % 12) + 12) % 12;
    return note.accidental == -1 ? step_flat[index] : step_natural_or_sharp[index];
}

/* In doubles, so that no octave overflows. */
double note_y(const note_record &note, int32_t step, double staff_mid, double staff_space)
{
    const double h = staff_space * 0.5;
    return staff_mid - ((static_cast<double>(note.octave) - 5.0) * h * 7 + step * h);
}

/* Draws one note: head, accidental, then its ledger lines over them. In
 * polyphonic mode the displacement state describes the chord note drawn
 * before and is updated; in monophonic mode it is left untouched. Missing
 * glyphs are left out without a message. Allocates nothing. */
void paint_note(const staff_view *x, t_jgraphics *g, line_drawer *d, note_record note,
                double glyph_unit, double staff_mid, double staff_space, int32_t *prev_step,
                int32_t *prev_displacement, int32_t *prev_number)
{
    const int32_t step = diatonic_step(note);
    const int32_t displacement = x->mode ? chord_displacement(note.number, step, prev_step,
                                                              prev_displacement, prev_number)
                                         : 0;
    const double y = note_y(note, step, staff_mid, staff_space);
    if (x->glyphs[GLYPH_NOTEHEAD])
        draw_glyph(g, x->glyphs[GLYPH_NOTEHEAD],
                   anchor_head * glyph_unit + anchor_head_shift * displacement * glyph_unit,
                   y - glyph_table[GLYPH_NOTEHEAD].line_y * glyph_unit, glyph_unit);
    const double accidental_left = x->mode ? anchor_chord_accidental : anchor_accidental;
    draw_accidental(x, g, note,
                    accidental_left * glyph_unit +
                        anchor_accidental_shift * displacement * glyph_unit,
                    y, glyph_unit);
    paint_ledger_lines(x, d, natural_number_of(note), glyph_unit, staff_mid, staff_space);
}

/* Each of the thirteen ledger-line places is decided on its own by the
 * natural number; the places between the main and the outer staves are
 * drawn for every note beyond them only while the staves are shown. */
void paint_ledger_lines(const staff_view *x, line_drawer *d, int32_t natural_number,
                        double glyph_unit, double staff_mid, double staff_space)
{
    const bool staffs_shown = x->staffs != 0;
    for (const ledger_place &place : ledger_places) {
        if (!ledger_line_needed(place, natural_number, staffs_shown))
            continue;
        const double y = staff_mid + place.m * staff_space;
        qd_LineSegment(d, anchor_ledger_left * glyph_unit, y, anchor_ledger_right * glyph_unit, y);
    }
}
