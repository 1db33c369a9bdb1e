/*
 * pitchstaff.h: the box's instance record, the module-wide state made at
 * load, and every handler the class binds.
 */
#ifndef PITCHSTAFF_OBJECT_H
#define PITCHSTAFF_OBJECT_H

#include "../host/plexo_api.h"
#include "../host/plexo_graphics.h"
#include "../host/plexo_common_symbols.h"
#include "../display/display.h"
#include "../note/note.h"

/* A new box's velocity, and the velocity of every note the mouse picks. */
constexpr int32_t default_velocity = 64;

/* The size of a new box, and of every box saved in the older form. */
constexpr t_atom_long default_box_width = 75;
constexpr t_atom_long default_box_height = 198;

/* The highlight colour of a new box: an orange that reads on a white
 * background and on a dark one. */
constexpr const char *default_hicolor = "0.9 0.4 0. 1.";
/* The same colour as numbers, which a patch read with `strict 1` starts
 * from, so that a highlight colour it refuses leaves this one. */
constexpr t_jrgba default_hicolor_components{0.9, 0.4, 0.0, 1.0};

struct pitchstaff_instance {
    t_jbox box;            /* first: the instance is the host's box */
    note_record note;      /* the current note */
    int32_t velocity;      /* sent before every pitch; never clamped */
    int32_t mode;          /* 0 monophonic, 1 polyphonic */
    char clefs;            /* clefs drawn when non-zero */
    char staffs;           /* staff lines drawn when non-zero */
    char engrave;          /* notes laid out as an engraver sets them when non-zero */
    char snap;             /* the pointer picks the natural drawn nearest it when non-zero */
    char noteoffs;         /* monophonic: each note is ended when non-zero */
    t_symbol *key_name;    /* the `key` attribute as saved: "none" or a key's name */
    int32_t key;           /* the same key as note/ counts it, NOTE_KEY_NONE or one of 30 */
    char strict;           /* input the lenient reading would take as something else is refused */
    int32_t labels;        /* beside each head: 0 none, 1 name, 2 name and octave, 3 number */
    note_record last_note; /* the note picked at the previous mouse event */
    t_jrgba bgcolor;
    t_jrgba fgcolor;
    t_jrgba hicolor;           /* marked notes' heads and signs */
    pitch_marks marks;         /* the notes `highlight` marked: state, never saved */
    glyph_set glyphs;          /* built in the foreground colour, the marked ones in hicolor */
    fixed_layer layer;         /* what the host's layer of the staves was drawn from */
    t_linklist *chord;         /* chord_entry blocks, owned by the list */
    t_outlet *velocity_outlet; /* the right outlet */
    /* Monophonic: the last note sent, while no note-off has ended it; kept
     * whatever `noteoffs` is, so that switching it on ends the right note. */
    t_atom_long sounding_pitch;
    char sounding;            /* a note-on went out and was not ended */
    char sounding_by_pointer; /* ... and a press or drag sent it */
};

/* Module-wide state, made once by ext_main and never released. */
struct pitchstaff_module {
    void *module;               /* the module reference ext_main was given */
    t_symbol **common_symbols;  /* the host's predefined symbols */
    t_symbol *empty_symbol;     /* "<empty>": the value of an empty chord */
    t_symbol *modified_symbol;  /* "modified" */
    t_symbol *preset_collector; /* its bound object collects preset records */
    t_class *pitchstaff_class;
    char *glyph_texts[GLYPH_COUNT];
    const t_layer_calls *layer_calls; /* the host's layer calls, or null: it keeps none */
};
extern pitchstaff_module pitchstaff_globals;

/* The host's layer calls, looked up by name where the host may lack them
 * (host_layers.cpp); null when it offers no layers. */
const t_layer_calls *host_layer_calls_find();

extern "C" PLEXO_MODULE_EXPORT void ext_main(void *module);

/* lifecycle */
void *pitchstaff_new(t_symbol *s, int16_t argc, t_atom *argv);
void pitchstaff_free(pitchstaff_instance *x);
void pitchstaff_assist(pitchstaff_instance *x, void *box, t_atom_long which, t_atom_long index,
                       char *text);
void pitchstaff_inletinfo(pitchstaff_instance *x, void *box, t_atom_long index, char *flag);
t_err pitchstaff_mode_set(pitchstaff_instance *x, t_object *attr, t_atom_long argc, t_atom *argv);
t_err pitchstaff_labels_set(pitchstaff_instance *x, t_object *attr, t_atom_long argc, t_atom *argv);

/* The colour attributes' setter: the host's, after strict's check. */
t_err pitchstaff_color_set(pitchstaff_instance *x, t_object *attr, t_atom_long argc, t_atom *argv);

/* strict: whether a message may be read. With `strict 0` always true; with
 * `strict 1` false, after a console error naming the message, for input that
 * the lenient reading would take as something else. A null selector is a
 * stored value being written back. */
bool strict_accepts_list(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv);
bool strict_accepts_pairs(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv);
bool strict_accepts_named_note(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv);
bool strict_accepts_notes(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv);
bool strict_accepts_color(pitchstaff_instance *x, t_object *attr, t_atom_long argc, t_atom *argv);
/* A choice of `choices` by its index (`labels`): a word or an index beyond
 * them, which the setter would read as 0 or the nearest, is refused. */
bool strict_accepts_choice(pitchstaff_instance *x, const char *name, t_atom_long argc, t_atom *argv,
                           t_atom_long choices);

/* the left outlet: the box's first outlet */
t_outlet *pitchstaff_pitch_outlet(pitchstaff_instance *x);
/* velocity from the right outlet, then the pitch's magnitude from the left */
void pitchstaff_send_note(pitchstaff_instance *x);
void pitchstaff_notify_modified(pitchstaff_instance *x);
/* monophonic, with `noteoffs`: a note-off for the note sounding, if any */
void pitchstaff_end_sounding_note(pitchstaff_instance *x);

/* the `key` attribute's setter: a key's name, or "none"; anything else is
 * refused with a console error and the key stays */
t_err pitchstaff_key_set(pitchstaff_instance *x, t_object *attr, t_atom_long argc, t_atom *argv);
/* a number spelled in the box's key */
t_err pitchstaff_spell_number(pitchstaff_instance *x, int32_t n, note_record *out);

/* note messages */
void pitchstaff_bang(pitchstaff_instance *x);
void pitchstaff_int(pitchstaff_instance *x, t_atom_long n);
void pitchstaff_in1(pitchstaff_instance *x, t_atom_long n);
void pitchstaff_float(pitchstaff_instance *x, double f);
void pitchstaff_ft1(pitchstaff_instance *x, double f);
t_err pitchstaff_set(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv);
t_err pitchstaff_list(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv);
t_err pitchstaff_anything(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv);

/* chord messages */
t_err pitchstaff_chord(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv);
void pitchstaff_clear(pitchstaff_instance *x);
void pitchstaff_flush(pitchstaff_instance *x);
t_err pitchstaff_setchord(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv);
/* a note-off for every chord entry; the list is left as it is */
void chord_send_note_offs(pitchstaff_instance *x);

/* marks */
t_err pitchstaff_highlight(pitchstaff_instance *x, t_symbol *s, int16_t argc, t_atom *argv);

/* state */
void pitchstaff_preset(pitchstaff_instance *x);
t_err pitchstaff_getvalueof(pitchstaff_instance *x, int32_t *argc, t_atom **argv);
t_err pitchstaff_setvalueof(pitchstaff_instance *x, int32_t argc, t_atom *argv);
t_err pitchstaff_stdargs(t_dictionary *d, t_symbol *s, int32_t argc, t_atom *argv);

/* painting and the pointer: the box's side (the drawing and picking are
 * display/'s) */
void pitchstaff_paint(pitchstaff_instance *x, t_object *view);
void pitchstaff_mousedown(pitchstaff_instance *x, t_object *view, t_pt point,
                          t_atom_long modifiers);
void pitchstaff_mousedrag(pitchstaff_instance *x, t_object *view, t_pt point,
                          t_atom_long modifiers);
void pitchstaff_mouseup(pitchstaff_instance *x, t_object *view, t_pt point, t_atom_long modifiers);

#endif
