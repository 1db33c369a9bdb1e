/*
 * mark_messages.cpp: "highlight", which marks notes to be drawn in the
 * highlight colour. Marks are the box's state, as its notes are: nothing
 * goes out, the note and the chord stay as they are, and no patch or
 * preset keeps them.
 */
#include "../note/numbers.h"
#include "pitchstaff.h"

namespace {

/* A note atom's pitch, read as a chord's notes are read: a number (its
 * sign only picks the spelling) or a name. False for a bad name, which is
 * reported as the chord reports it; an atom of another kind marks nothing
 * and gives -1. */
bool mark_pitch(pitchstaff_instance *x, const t_atom *a, int64_t *pitch)
{
    note_record note{};
    *pitch = -1;
    if (atom_is_number(a)) {
        note_from_number(int32_from_atom(a), &note);
    } else if (a->a_type == ATOM_SYM) {
        if (note_from_name(&x->box.b_ob, a->a_w.w_sym, &note) != NOTE_OK)
            return false;
    } else {
        return true;
    }
    *pitch = note.number < 0 ? -note.number : note.number;
    return true;
}

}  // namespace

/* The notes given become the marks, replacing those before; none clears
 * them. A bad name refuses the whole message and leaves the marks as they
 * were. Pitches outside MIDI's 0 to 127 mark nothing. */
t_err pitchstaff_highlight(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv)
{
    if (!strict_accepts_notes(x, s, argc, argv))
        return NOTE_BAD_NAME;
    pitch_marks marks{};
    const int32_t count = usable_count(argc, argv);
    for (int32_t i = 0; i < count; ++i) {
        int64_t pitch = 0;
        if (!mark_pitch(x, &argv[i], &pitch))
            return NOTE_BAD_NAME;
        if (pitch >= 0 && pitch <= 127)
            marks.bits[pitch >> 6] |= uint64_t{1} << (pitch & 63);
    }
    x->marks = marks;
    jbox_redraw(&x->box);
    return NOTE_OK;
}
