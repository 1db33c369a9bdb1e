/*
 * mouse.cpp: the note under the pointer. Only the pointer's height counts:
 * the box's full height is cut into 198 units, 21 to an octave and 3 to a
 * step of the C major scale, whose top unit is raised a semitone on C, D,
 * F, G and A; E-1 lies at the bottom edge. What a press or a drag does with
 * the note is the object's.
 */
#include "display_private.h"

#include <array>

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
