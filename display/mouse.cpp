/*
 * mouse.cpp: the note under the pointer. Only the pointer's height counts,
 * in one of two ways. As written (the default), the box's full height is
 * cut into 198 units, 21 to an octave and 3 to a step of the C major scale,
 * whose top unit is raised a semitone on C, D, F, G and A; E-1 lies at the
 * bottom edge. With `snap`, the note is the natural whose line or space the
 * paint draws nearest the pointer, by the paint's own staff geometry. What a
 * press or a drag does with the note is the object's.
 */
#include "display_private.h"
#include "staff_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

/* Semitones above the octave's C of each scale step. */
constexpr std::array<int32_t, 7> step_semitones = {0, 2, 4, 5, 7, 9, 11};
/* Whether the step's top unit picks the semitone above (not after E or B). */
constexpr std::array<bool, 7> step_raises = {true, true, false, true, true, true, false};

/* The box's height in pointer units, whatever its size: one unit a pixel
 * in a box of the default height. */
constexpr double height_units = 198;

/* Units from the bottom edge, truncated toward zero. Pointer positions far
 * outside the box (or a box of no height) would make the conversion
 * undefined, so such counts saturate; not-a-number counts as 0. */
int32_t units_from_bottom(double height, double y)
{
    const double unit = height / height_units;
    return int32_from_float((height - y) / unit);
}

}  // namespace

/* The MIDI number at height y of a box `height` high. Not clamped: above
 * the box the notes keep rising, below it they go negative (spelled with
 * flats) in steps of an octave. */
int32_t pitch_from_mouse(double height, double y)
{
    const int32_t b = units_from_bottom(height, y);
    const int32_t octave = b / 21;
    const int32_t c = b % 21;
    const int32_t k = c / 3 < 0 ? 0 : c / 3;
    const int32_t third = c - 3 * (c / 3) < 0 ? 0 : c - 3 * (c / 3);
    const int32_t semitone = step_semitones[k] + ((third == 2 && step_raises[k]) ? 1 : 0);
    return 12 * octave + semitone + 4;
}

namespace {

/* The naturals a MIDI number can name, C-1 (0) to G9 (127), as staff
 * positions: five octaves below middle C, and four octaves and a fifth
 * above it. */
constexpr int32_t lowest_natural_position = -35;
constexpr int32_t highest_natural_position = 39;
constexpr int32_t highest_pitch = 127;

/* The MIDI number of the natural on staff position p (C4 at 0). */
constexpr int32_t natural_at_position(int32_t p)
{
    const int32_t octave = (p >= 0 ? p : p - 6) / 7; /* rounded down */
    return 60 + 12 * octave + step_semitones[static_cast<std::size_t>(p - 7 * octave)];
}
static_assert(natural_at_position(lowest_natural_position) == 0, "C-1");
static_assert(natural_at_position(highest_natural_position) == highest_pitch, "G9");
static_assert(natural_at_position(-1) == 59 && natural_at_position(4) == 67, "B3, G4");

}  // namespace

/* The natural drawn nearest height y of a box of rect's size, held to the
 * MIDI range; a pointer halfway between two places picks the upper one.
 * With Shift the sharp above it, with Alt (and not Shift) the flat below,
 * as a negative number so that it is spelled with a flat. A box too low to
 * space its staves (under 33 high) puts every place on the middle: above it
 * the highest natural, below it the lowest, on it middle C. */
int32_t snap_pitch_from_mouse(const t_rect &rect, double y, t_atom_long modifiers)
{
    const staff_geometry geo = staff_geometry_for(rect);
    const double steps = (geo.staff_mid - y) / (geo.staff_space * 0.5);
    const int32_t position = std::clamp(int32_from_float(std::floor(steps + 0.5)),
                                        lowest_natural_position, highest_natural_position);
    const int32_t natural = natural_at_position(position);
    if (modifiers & MODIFIER_SHIFT)
        return std::min(natural + 1, highest_pitch);
    if (modifiers & MODIFIER_ALT)
        return -std::max(natural - 1, 0);
    return natural;
}

/* In a key the place picks the key's note there (G major: the F place
 * picks F#4, 66), Shift the semitone above it and Alt (without Shift) the
 * one below, held to 0 to 127 like the naturals; each is spelled as the
 * key spells its number (G major's F place with Shift: G4, with Alt: F4
 * with its natural), so that a recalled pick reads as it was picked. */
note_record snap_note_in_key(const t_rect &rect, double y, t_atom_long modifiers, int32_t key)
{
    const staff_geometry geo = staff_geometry_for(rect);
    const double steps = (geo.staff_mid - y) / (geo.staff_space * 0.5);
    const int32_t position = std::clamp(int32_from_float(std::floor(steps + 0.5)),
                                        lowest_natural_position, highest_natural_position);
    const int32_t natural = natural_at_position(position);
    int32_t number = natural + note_key_alteration(key, natural % 12);
    if (modifiers & MODIFIER_SHIFT)
        ++number;
    else if (modifiers & MODIFIER_ALT)
        --number;
    note_record note{};
    note_from_number_in_key(std::clamp(number, 0, highest_pitch), key, &note);
    return note;
}
