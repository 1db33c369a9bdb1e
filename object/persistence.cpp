/*
 * persistence.cpp: the box's musical state (its note and velocity, or its
 * chord) in presets and in the host's parameter storage, and the arguments
 * of boxes saved in the older form.
 */
#include "../note/numbers.h"
#include "pitchstaff.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

t_symbol *common_symbol(int position)
{
    return pitchstaff_globals.common_symbols[position];
}

/* A note as it is saved: its number when it was given as one (sign and all,
 * so -61 comes back as Db4), its name otherwise (so c#4 stays c#4). */
void set_note_atom(t_atom *a, const note_record &note)
{
    if (note.kind == NOTE_KIND_NUMBER)
        atom_setlong(a, note.number);
    else
        atom_setsym(a, note.name);
}

/* Writes the chord's pairs (note, velocity) in arrival order into at most
 * `room` atoms; a room of odd size ends with a note alone. Returns the
 * number of atoms written. */
int32_t write_chord_atoms(pitchstaff_instance *x, t_atom *out, int32_t room)
{
    int32_t written = 0;
    for (chord_entry *entry = chord_first(x->chord); entry && written < room;
         entry = chord_next(x->chord, entry)) {
        set_note_atom(&out[written++], entry->note);
        if (written < room)
            atom_setlong(&out[written++], entry->velocity);
    }
    return written;
}

/* ---- presets ---- */

/* The record: the box, its class name, the restoring message and its
 * arguments. It is built on the stack, so a chord of more entries than fit
 * keeps only its first ones in the preset. */
constexpr int32_t preset_atoms = 256;
constexpr int32_t preset_header = 3;
constexpr int32_t preset_max_entries = (preset_atoms - preset_header) / 2; /* 126 */

/* Fills atoms 2 on with the message that restores the state; returns the
 * record's count. */
int32_t write_preset_message(pitchstaff_instance *x, t_atom *record)
{
    t_atom *message = &record[2];
    if (x->mode) {
        atom_setsym(message, common_symbol(COMMON_SYM_CHORD));
        return preset_header + write_chord_atoms(x, &record[preset_header], 2 * preset_max_entries);
    }
    if (x->note.kind == NOTE_KIND_NUMBER) {
        atom_setsym(message, common_symbol(COMMON_SYM_INT));
        atom_setlong(&record[preset_header], x->note.number);
        return preset_header + 1;
    }
    /* A note that came by name is recalled as that name, sent as a message. */
    atom_setsym(message, x->note.name);
    return preset_header;
}

/* ---- parameter storage ---- */

/* The number of atoms the value has: note and velocity; each chord entry's
 * pair; or "<empty>" alone for an empty chord. */
int32_t value_count(pitchstaff_instance *x)
{
    if (!x->mode)
        return 2;
    const t_atom_long entries = linklist_getsize(x->chord);
    if (entries <= 0)
        return 1;
    return static_cast<int32_t>(std::min<t_atom_long>(2 * entries, INT32_MAX - 1));
}

void write_value(pitchstaff_instance *x, t_atom *out, int32_t count)
{
    if (count <= 0)
        return;
    if (!x->mode) {
        set_note_atom(&out[0], x->note);
        if (count >= 2)
            atom_setlong(&out[1], x->velocity);
    } else if (linklist_getsize(x->chord) == 0) {
        atom_setsym(&out[0], pitchstaff_globals.empty_symbol);
    } else {
        write_chord_atoms(x, out, count);
    }
}

/* The handlers' counts are 16-bit. A longer value is cut to the most whole
 * pairs that fit, rather than wrapped to a negative or tiny count. */
constexpr int32_t max_handed_count = 32766;

int16_t handed_count(int32_t argc)
{
    return static_cast<int16_t>(std::min(argc, max_handed_count));
}

bool is_empty_chord_value(int32_t argc, t_atom *argv)
{
    return argc == 1 && atom_getsym(argv) == pitchstaff_globals.empty_symbol;
}

/* ---- legacy arguments ---- */

constexpr int32_t legacy_mode_index = 5;

}  // namespace

void pitchstaff_preset(pitchstaff_instance *x)
{
    t_symbol *collector_symbol = pitchstaff_globals.preset_collector;
    t_object *collector = collector_symbol ? collector_symbol->s_thing : nullptr;
    if (!collector)
        return;
    std::array<t_atom, preset_atoms> record{};
    atom_setobj(&record[0], reinterpret_cast<t_object *>(x));
    atom_setsym(&record[1], x->box.b_ob.o_class->c_sym);
    const int32_t count = write_preset_message(x, record.data());
    binbuf_insert(collector, nullptr, static_cast<int16_t>(count), record.data());
}

/* With a caller's array (and a count for it) the value's beginning is
 * written there; otherwise an array is allocated, which the caller owns. A
 * negative count with an array gets nothing written. */
t_err pitchstaff_getvalueof(pitchstaff_instance *x, int32_t *argc, t_atom **argv)
{
    const int32_t needed = value_count(x);
    if (!argc || !argv)
        return ERR_NONE;
    if (*argc != 0 && *argv) {
        *argc = std::max(0, std::min(*argc, needed));
    } else {
        *argc = needed;
        *argv = static_cast<t_atom *>(sysmem_newptr(static_cast<t_atom_long>(needed) *
                                                    static_cast<t_atom_long>(sizeof(t_atom))));
        if (!*argv)
            return ERR_OUT_OF_MEM;
    }
    write_value(x, *argv, *argc);
    return ERR_NONE;
}

/* One atom, or more than two, can only be a chord: a monophonic box turns
 * polyphonic first (its setter sends "modified"), unless `strict` refuses
 * the pairs, which then change nothing, the mode neither. Restoring passes
 * no selector, so the handlers send and redraw without notifying. */
t_err pitchstaff_setvalueof(pitchstaff_instance *x, int32_t argc, t_atom *argv)
{
    if (usable_count(argc, argv) == 0)
        return ERR_NONE;
    const bool chord = x->mode || argc == 1 || argc > 2;
    if (chord && !strict_accepts_pairs(x, nullptr, handed_count(argc), argv))
        return ERR_NONE;
    if ((argc == 1 || argc > 2) && x->mode == 0)
        object_attr_setlong(x, common_symbol(COMMON_SYM_MODE), 1);
    if (x->mode) {
        if (is_empty_chord_value(argc, argv))
            pitchstaff_chord(x, nullptr, 0, nullptr);
        else
            pitchstaff_chord(x, nullptr, handed_count(argc), argv);
    } else {
        pitchstaff_list(x, nullptr, handed_count(argc), argv);
    }
    return ERR_NONE;
}

/* Position x y (atoms 0 and 1) and, from a sixth atom, the display mode
 * become dictionary entries; the size is the class's own. The position is
 * taken as every number is: an integer's low 32 bits, a float saturated. */
t_err pitchstaff_stdargs(t_dictionary *d, t_symbol *, int32_t argc, t_atom *argv)
{
    if (!d || !argv || argc < 4)
        return ERR_NONE;
    std::array<t_atom, 4> rect{};
    atom_setlong(&rect[0], int32_from_atom(&argv[0]));
    atom_setlong(&rect[1], int32_from_atom(&argv[1]));
    atom_setlong(&rect[2], default_box_width);
    atom_setlong(&rect[3], default_box_height);
    dictionary_appendatoms(d, common_symbol(COMMON_SYM_PATCHING_RECT), 4, rect.data());
    if (argc > legacy_mode_index)
        dictionary_appendlong(d, common_symbol(COMMON_SYM_MODE),
                              atom_getlong(&argv[legacy_mode_index]));
    dictionary_appendlong(d, common_symbol(COMMON_SYM_LEGACY_MARKER), 0);
    return ERR_NONE;
}
