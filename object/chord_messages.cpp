/*
 * chord_messages.cpp: the messages that act on the whole chord: "chord"
 * replaces it, "setchord" replaces it silently, "clear" forgets it, "flush"
 * ends it with note-offs. In monophonic mode they do nothing, except that
 * "flush" ends the sounding note when `noteoffs` is on.
 */
#include "../note/numbers.h"
#include "pitchstaff.h"

namespace {

/* A pair's velocity atom: a number sets the velocity; anything else leaves
 * it as the previous pair (or the note-offs) left it. */
void take_pair_velocity(pitchstaff_instance *x, const t_atom *a)
{
    if (atom_is_number(a))
        x->velocity = int32_from_atom(a);
}

/* A pair's note atom: a number or a name; an atom of another kind repeats
 * the current note. Only a bad name fails. */
t_err take_pair_note(pitchstaff_instance *x, const t_atom *a)
{
    if (atom_is_number(a))
        return pitchstaff_spell_number(x, int32_from_atom(a), &x->note);
    if (a->a_type == ATOM_SYM)
        return note_from_name(&x->box.b_ob, a->a_w.w_sym, &x->note);
    return NOTE_OK;
}

/* The current note and velocity go out and join the chord as they were
 * sent, whatever a receiver of the outlets does to the box meanwhile, so
 * that the note-off that later ends the entry ends that very note. */
void send_and_store_pair(pitchstaff_instance *x)
{
    const chord_entry pair{x->note, x->velocity};
    pitchstaff_send_note(x);
    chord_append_note(x->chord, &pair.note, pair.velocity);
}

/* The pairs of note and velocity, each stored whatever its velocity and,
 * when `send`, sent first. A bad name stops at once: the pairs before it
 * stay. */
t_err take_pairs(pitchstaff_instance *x, int16_t argc, t_atom *argv, bool send)
{
    const int32_t count = usable_count(argc, argv);
    for (int32_t i = 0; i + 1 < count; i += 2) {
        take_pair_velocity(x, &argv[i + 1]);
        if (take_pair_note(x, &argv[i]) != NOTE_OK)
            return NOTE_BAD_NAME;
        if (send)
            send_and_store_pair(x);
        else
            chord_append_note(x->chord, &x->note, x->velocity);
    }
    return NOTE_OK;
}

/* Note-offs for every held note, then an empty chord. */
void end_chord(pitchstaff_instance *x)
{
    chord_send_note_offs(x);
    linklist_clear(x->chord);
}

void notify_and_redraw(pitchstaff_instance *x)
{
    pitchstaff_notify_modified(x);
    jbox_redraw(&x->box);
}

}  // namespace

/* Each entry in arrival order becomes the current note with velocity 0 and
 * goes out. */
void chord_send_note_offs(pitchstaff_instance *x)
{
    for (chord_entry *entry = chord_first(x->chord); entry; entry = chord_next(x->chord, entry)) {
        x->note = entry->note;
        x->velocity = 0;
        pitchstaff_send_note(x);
    }
}

/* Pairs of note and velocity; a last atom without a partner is ignored.
 * Each pair is sent, then stored whatever its velocity. A bad name stops the
 * message where it stands: what came before it stays sent and stored, and
 * there is no notification and no redraw. A null selector (restoring a
 * saved value) suppresses the notification. */
t_err pitchstaff_chord(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv)
{
    if (!x->mode)
        return NOTE_OK;
    if (!strict_accepts_pairs(x, s, argc, argv))
        return NOTE_BAD_NAME;
    end_chord(x);
    if (take_pairs(x, argc, argv, true) != NOTE_OK)
        return NOTE_BAD_NAME;
    if (s)
        pitchstaff_notify_modified(x);
    jbox_redraw(&x->box);
    return NOTE_OK;
}

/* As "chord", but nothing goes out: the chord shown changes and a receiver
 * keeps what it holds. The current note and velocity become the last
 * pair's, as after "chord" on an empty chord. */
t_err pitchstaff_setchord(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv)
{
    if (!x->mode)
        return NOTE_OK;
    if (!strict_accepts_pairs(x, s, argc, argv))
        return NOTE_BAD_NAME;
    linklist_clear(x->chord);
    if (take_pairs(x, argc, argv, false) != NOTE_OK)
        return NOTE_BAD_NAME;
    notify_and_redraw(x);
    return NOTE_OK;
}

void pitchstaff_clear(pitchstaff_instance *x)
{
    if (!x->mode)
        return;
    linklist_clear(x->chord);
    notify_and_redraw(x);
}

/* Monophonic mode has no chord to end, only the sounding note. */
void pitchstaff_flush(pitchstaff_instance *x)
{
    if (!x->mode) {
        pitchstaff_end_sounding_note(x);
        return;
    }
    end_chord(x);
    notify_and_redraw(x);
}
