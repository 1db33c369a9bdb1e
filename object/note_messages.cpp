/*
 * note_messages.cpp: the notes arriving at the two inlets (numbers, lists,
 * names, "set", "bang", velocities) and the way every note leaves the box:
 * velocity from the right outlet, then the pitch from the left.
 */
#include "../note/numbers.h"
#include "pitchstaff.h"

t_outlet *pitchstaff_pitch_outlet(pitchstaff_instance *x)
{
    return x->box.b_ob.o_outlet;
}

namespace {

/* The note-off of the sounding note. It counts as ended before it goes out,
 * so that a note a receiver sends back meanwhile does not end it again. */
void send_note_off(pitchstaff_instance *x)
{
    const t_atom_long pitch = x->sounding_pitch;
    x->sounding = 0;
    x->sounding_by_pointer = 0;
    outlet_int(x->velocity_outlet, 0);
    outlet_int(pitchstaff_pitch_outlet(x), pitch);
}

/* Monophonic: with `noteoffs` a new note first ends the one sounding,
 * unless it is that note's own note-off (velocity 0, the same pitch). The
 * new note sounds from then on unless its velocity is 0. */
void follow_sounding_note(pitchstaff_instance *x, t_atom_long pitch, int32_t velocity)
{
    if (x->noteoffs && x->sounding && !(velocity == 0 && pitch == x->sounding_pitch))
        send_note_off(x);
    x->sounding = velocity != 0;
    x->sounding_by_pointer = 0;
    x->sounding_pitch = pitch;
}

}  // namespace

/* The pitch and velocity are taken before anything goes out: a receiver may
 * change the box's note, and the pitch must still be the one the velocity
 * belongs to (a note-off for a held note must end that note). */
void pitchstaff_send_note(pitchstaff_instance *x)
{
    const t_atom_long pitch = pitch_magnitude(x->note.number);
    const int32_t velocity = x->velocity;
    if (!x->mode)
        follow_sounding_note(x, pitch, velocity);
    outlet_int(x->velocity_outlet, velocity);
    outlet_int(pitchstaff_pitch_outlet(x), pitch);
}

void pitchstaff_end_sounding_note(pitchstaff_instance *x)
{
    if (!x->mode && x->noteoffs && x->sounding)
        send_note_off(x);
}

void pitchstaff_notify_modified(pitchstaff_instance *x)
{
    object_notify(x, pitchstaff_globals.modified_symbol, nullptr);
}

namespace {

void redraw(pitchstaff_instance *x)
{
    jbox_redraw(&x->box);
}

/* In polyphonic mode a note with a velocity joins the chord, one without
 * leaves it. */
void keep_chord(pitchstaff_instance *x)
{
    if (x->mode)
        chord_apply_note(x->chord, &x->note, x->velocity);
}

/* The full round of a note that came as a number. */
void play_number(pitchstaff_instance *x, int32_t n)
{
    pitchstaff_spell_number(x, n, &x->note);
    keep_chord(x);
    pitchstaff_notify_modified(x);
    pitchstaff_send_note(x);
    redraw(x);
}

/* A list's (or "set"'s) note and velocity: the velocity from the second atom
 * first, so that it stays even when the note is a bad name; then the note
 * from the first atom, 0 when there is none. */
t_err take_list_note(pitchstaff_instance *x, int16_t argc, t_atom *argv)
{
    const int32_t count = usable_count(argc, argv);
    if (count >= 2)
        x->velocity = int32_from_atom(&argv[1]);
    if (count == 0)
        return pitchstaff_spell_number(x, 0, &x->note);
    if (atom_is_number(&argv[0]))
        return pitchstaff_spell_number(x, int32_from_atom(&argv[0]), &x->note);
    return note_from_name(&x->box.b_ob, atom_getsym(&argv[0]), &x->note);
}

}  // namespace

void pitchstaff_int(pitchstaff_instance *x, t_atom_long n)
{
    play_number(x, int32_from_long(n));
}

void pitchstaff_float(pitchstaff_instance *x, double f)
{
    play_number(x, int32_from_float(f));
}

/* A null selector comes from restoring a saved value: the note is sent but
 * the patch is not marked as changed. */
t_err pitchstaff_list(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv)
{
    if (!strict_accepts_list(x, s, argc, argv))
        return NOTE_BAD_NAME;
    const t_err status = take_list_note(x, argc, argv);
    if (status != NOTE_OK)
        return status;
    keep_chord(x);
    if (s)
        pitchstaff_notify_modified(x);
    pitchstaff_send_note(x);
    redraw(x);
    return NOTE_OK;
}

/* As a list, but silent: the note is shown and kept, not sent. */
t_err pitchstaff_set(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv)
{
    if (!strict_accepts_list(x, s, argc, argv))
        return NOTE_BAD_NAME;
    const t_err status = take_list_note(x, argc, argv);
    if (status != NOTE_OK)
        return status;
    keep_chord(x);
    pitchstaff_notify_modified(x);
    redraw(x);
    return NOTE_OK;
}

/* The selector is a note name; a first atom is its velocity. The chord is
 * never touched, and the notification follows the sending. */
t_err pitchstaff_anything(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv)
{
    if (!strict_accepts_named_note(x, s, argc, argv))
        return NOTE_BAD_NAME;
    if (note_from_name(&x->box.b_ob, s, &x->note) != NOTE_OK)
        return NOTE_BAD_NAME;
    if (usable_count(argc, argv) >= 1)
        x->velocity = int32_from_atom(&argv[0]);
    pitchstaff_send_note(x);
    pitchstaff_notify_modified(x);
    redraw(x);
    return NOTE_OK;
}

void pitchstaff_bang(pitchstaff_instance *x)
{
    pitchstaff_send_note(x);
}

/* The right inlet is cold: a velocity is only stored. */
void pitchstaff_in1(pitchstaff_instance *x, t_atom_long n)
{
    x->velocity = int32_from_long(n);
}

void pitchstaff_ft1(pitchstaff_instance *x, double f)
{
    x->velocity = int32_from_float(f);
}

/* ---- the key ---- */

t_err pitchstaff_spell_number(pitchstaff_instance *x, int32_t n, note_record *out)
{
    return note_from_number_in_key(n, x->key, out);
}

namespace {

/* A note that came as a number takes the new key's spelling; a name keeps
 * its own. */
void respell(pitchstaff_instance *x, note_record *note)
{
    if (note->kind == NOTE_KIND_NUMBER && note->number >= 0)
        note_from_number_in_key(static_cast<int32_t>(note->number), x->key, note);
}

/* The refused value as the console shows it. */
void refuse_key(pitchstaff_instance *x, const t_atom *a)
{
    if (a->a_type == ATOM_LONG)
        object_error(&x->box.b_ob, "key: no key %lld", static_cast<long long>(a->a_w.w_long));
    else if (a->a_type == ATOM_FLOAT)
        object_error(&x->box.b_ob, "key: no key %g", a->a_w.w_float);
    else
        object_error(&x->box.b_ob, "key: no key %s", atom_getsym(a)->s_name);
}

}  // namespace

/* Takes one of the thirty key names or "none" (see note/keys.cpp); the
 * current note and the chord's notes that came as numbers are spelled
 * again in it, and nothing is sent. */
t_err pitchstaff_key_set(pitchstaff_instance *x, t_object *, t_atom_long argc, t_atom *argv)
{
    if (argc <= 0 || !argv) {
        object_error(&x->box.b_ob, "key: needs a key's name");
        return ERR_GENERIC;
    }
    const int32_t key = argv[0].a_type == ATOM_SYM
                            ? note_key_from_name(atom_getsym(&argv[0])->s_name)
                            : -1;
    if (key < 0) {
        refuse_key(x, &argv[0]);
        return ERR_GENERIC;
    }
    x->key = key;
    x->key_name = gensym(note_key_name(key));
    respell(x, &x->note);
    respell(x, &x->last_note);
    for (chord_entry *e = chord_first(x->chord); e; e = chord_next(x->chord, e))
        respell(x, &e->note);
    return ERR_NONE; /* the host repaints: the attribute is marked "paint" */
}
