/*
 * mouse.cpp: picking notes with the pointer. Only the pointer's height
 * counts: the box's full height is cut into 198 units, 21 to an octave and
 * 3 to a step of the C major scale, whose top unit is raised a semitone on
 * C, D, F, G and A; E-1 lies at the bottom edge.
 */
#include "display_private.h"

#include <array>

namespace {

/* Semitones above the octave's C of each scale step. */
constexpr std::array<int32_t, 7> step_semitones = {0, 2, 4, 5, 7, 9, 11};
/* Whether the step's top unit picks the semitone above (not after E or B). */
constexpr std::array<bool, 7> step_raises = {true, true, false, true, true, true, false};

/* Units from the bottom edge, truncated toward zero. Pointer positions far
 * outside the box (or a box of no height) would make the conversion
 * undefined, so such counts saturate; not-a-number counts as 0. */
int32_t units_from_bottom(double height, double y)
{
    const double unit = height / 198;
    return int32_from_float((height - y) / unit);
}

/* The box's height in `view`. */
double box_height(pitchstaff_instance *x, t_object *view)
{
    t_rect rect{};
    jbox_get_rect_for_view(reinterpret_cast<t_object *>(x), view, &rect);
    return rect.height;
}

/* What both handlers do first: pick the note at the pointer, make it the
 * current note with velocity 64, toggle it in the chord when polyphonic,
 * and tell the host the box changed. */
void pick_note(pitchstaff_instance *x, t_object *view, t_pt point)
{
    const int32_t number = pitch_from_mouse(box_height(x, view), point.y);
    note_from_number(x, number, &x->note);
    x->velocity = 64;
    if (x->mode)
        chord_toggle_note(x);
    pitchstaff_notify_modified(x);
}

/* The last steps of both handlers: remember the note for the next drag
 * event and ask for a repaint. */
void finish_pick(pitchstaff_instance *x)
{
    x->last_note = x->note;
    jbox_redraw(&x->box);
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

/* The host's "mousedown": a press always sends the picked note. The
 * horizontal position and the modifier keys play no part. */
void pitchstaff_mousedown(pitchstaff_instance *x, t_object *view, t_pt point,
                          t_atom_long /*modifiers*/)
{
    pick_note(x, view, point);
    pitchstaff_send_note(x);
    finish_pick(x);
}

/* The host's "mousedrag", for every movement with the button held: the
 * note is picked (and toggled) at every event, but sent only when its name
 * differs from the one picked at the previous event of the gesture. */
void pitchstaff_mousedrag(pitchstaff_instance *x, t_object *view, t_pt point,
                          t_atom_long /*modifiers*/)
{
    pick_note(x, view, point);
    if (x->note.name != x->last_note.name)
        pitchstaff_send_note(x);
    finish_pick(x);
}
