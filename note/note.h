/*
 * note.h: the note model. A note_record is one pitch together with the way it
 * is written on the staff; the chord list keeps copies of records with their
 * velocities in arrival order.
 */
#ifndef PITCHSTAFF_NOTE_H
#define PITCHSTAFF_NOTE_H

#include "../host/plexo_api.h"

/* One spelled note. Always copied whole; it owns no pointer. */
struct note_record {
    uint8_t kind;        /* 1: from a number, 2: from a name */
    int64_t number;      /* MIDI number; negative: spelled with a flat */
    t_symbol *name;      /* the spelled name, or the very symbol parsed */
    int32_t pitch_class; /* letter + accidental */
    int32_t octave;      /* middle C (60) lies in octave 5 */
    int32_t accidental;  /* -1 flat, 0 none, +1 sharp, +2 double sharp */
    int32_t letter;      /* pitch class of the letter: C 0, D 2, ... B 11 */
};

enum {
    NOTE_KIND_NUMBER = 1,
    NOTE_KIND_NAME = 2,
};

/* Statuses of the note model and the handlers. */
enum {
    NOTE_OK = 0,
    NOTE_BAD_NAME = -1,
    NOTE_NO_MEMORY = -4,
};

/* Spells n (sharps when positive, flats when negative) into *out. */
t_err note_from_number(int32_t n, note_record *out);
/* The keys a box is read in: NOTE_KEY_NONE (spelling as note_from_number
 * does) and the fifteen major and fifteen minor keys. */
enum { NOTE_KEY_NONE = 0, NOTE_KEY_COUNT = 31 };
/* The key of a name ("none", "C", "F#", "Bbm" ...), or -1 for no key's. */
int32_t note_key_from_name(const char *name);
const char *note_key_name(int32_t key);
/* Sharps (positive) or flats (negative) in the key's signature. */
int32_t note_key_fifths(int32_t key);
/* How the key's signature alters a letter (given by its pitch class, C 0
 * ... B 11): -1, 0 or +1. */
int32_t note_key_alteration(int32_t key, int32_t letter);
/* Spells n as the key does (a negative n, or no key, as note_from_number). */
t_err note_from_number_in_key(int32_t n, int32_t key, note_record *out);
/* A number record spelled as given: `letter` a white key's pitch class,
 * `accidental` -1 to +2, `octave` as the record counts it (middle C in 5),
 * so that octave * 12 + letter + accidental is n's magnitude. */
void note_from_spelling(int32_t n, int32_t letter, int32_t accidental, int32_t octave,
                        note_record *out);
/* Parses a note name; on failure reports on the console in the name of
 * `box` (for most faults), returns NOTE_BAD_NAME and leaves *out exactly as
 * it was. */
t_err note_from_name(t_object *box, t_symbol *name, note_record *out);
/* Whether a name is written in the strict form: a letter (either case),
 * at most one # or b, then the octave as digits with an optional minus and
 * nothing after them. A name the lenient reading takes otherwise (Cx4 as C0,
 * C4x as C4, C+4, Flush as F0) is not. */
bool note_name_is_strict(const char *text);
/* 1 when the two records have the same name symbol or the same number.
 * Both point at a note_record (a chord_entry begins with one), in the shape
 * of the host's list match functions. */
t_atom_long note_equal(void *element, void *sought);

/* One member of the chord: the note as it was spelled and its velocity. */
struct chord_entry {
    note_record note;
    int32_t velocity;
};

/* The chord is a host list of chord_entry blocks (LINKLIST_FLAG_BLOCKS) in
 * arrival order, duplicates allowed; the list owns the blocks. */

/* Every walk of the chord:
 *     for (chord_entry *e = chord_first(chord); e; e = chord_next(chord, e))
 * chord_next gives null after the last entry, and also when `entry` has
 * left the list meanwhile (an outlet's receiver may reach back into the
 * box), so that a walk never steps from a released block. */
chord_entry *chord_first(t_linklist *chord);
chord_entry *chord_next(t_linklist *chord, const chord_entry *entry);

void chord_append_note(t_linklist *chord, const note_record *note, int32_t velocity);
bool chord_remove_note(t_linklist *chord, const note_record *note);
void chord_apply_note(t_linklist *chord, const note_record *note, int32_t velocity);
bool chord_toggle_note(t_linklist *chord, const note_record *note, int32_t velocity);

#endif
