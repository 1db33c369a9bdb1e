/*
 * display.h: the glyphs, the painting of staves and notes, and picking notes
 * with the pointer. The display reads a box through a staff_view that the
 * paint handler fills in, and keeps each box's glyph documents in a
 * glyph_set inside the box; it never sees the instance record itself.
 */
#ifndef PITCHSTAFF_DISPLAY_H
#define PITCHSTAFF_DISPLAY_H

#include "../host/plexo_api.h"
#include "../host/plexo_common_symbols.h"
#include "../host/plexo_graphics.h"
#include "../note/note.h"

enum { GLYPH_COUNT = 27 };

/* Glyph slots, in this order everywhere. */
enum {
    GLYPH_TREBLE_CLEF = 0,
    GLYPH_BASS_CLEF = 1,
    GLYPH_NOTEHEAD = 2,
    GLYPH_SHARP = 3,
    GLYPH_FLAT = 4,
    GLYPH_NATURAL = 5,
    GLYPH_DOUBLE_SHARP = 6,
    /* the labels' characters, drawn beside the heads with `labels` on */
    GLYPH_LABEL_A = 7,  /* A to G */
    GLYPH_LABEL_0 = 14, /* 0 to 9 */
    GLYPH_LABEL_MINUS = 24,
    GLYPH_LABEL_SHARP = 25,
    GLYPH_LABEL_FLAT = 26,
    GLYPH_LABEL_FIRST = GLYPH_LABEL_A,
};

/* A box's own glyph documents, built from the module's glyph texts: every
 * glyph in the foreground colour and, once some note is marked, the
 * notes' glyphs (heads, signs, labels) again in the highlight colour. The
 * labels' characters are built only for a paint that shows labels, each
 * part when its colour differs from the one it was last built with. */
struct glyph_set {
    t_jrgba color;                  /* the colour they were last built with */
    t_jsvg *documents[GLYPH_COUNT]; /* any of them may be absent */
    t_jrgba marked_color;           /* the colour `marked` was last built with */
    t_jsvg *marked[GLYPH_COUNT];    /* the clefs' slots stay empty */
    t_jrgba label_color;            /* the labels' in `documents` */
    t_jrgba marked_label_color;     /* the labels' in `marked` */
};

/* The pitches a box shows in its highlight colour: MIDI's 0 to 127, one
 * bit each. A note is marked by its pitch, however it is spelled. */
struct pitch_marks {
    uint64_t bits[2];
};

/* Whether the note of MIDI number `number` (negative: spelled with a flat)
 * is marked; no pitch outside 0 to 127 ever is. */
inline bool pitch_marked(const pitch_marks *marks, int64_t number)
{
    if (!marks || number < -127 || number > 127)
        return false;
    const int64_t pitch = number < 0 ? -number : number;
    return (marks->bits[pitch >> 6] >> (pitch & 63)) & 1u;
}

inline bool pitch_marks_any(const pitch_marks *marks)
{
    return marks && (marks->bits[0] | marks->bits[1]) != 0;
}

/* What a box's fixed layer (background, staff lines, clefs, signature) was
 * last drawn from: a hash of the box's size, colours, switches, key and
 * glyph documents, so that the host is asked to draw it again only when
 * one of them changes. */
struct fixed_layer {
    uint64_t look;              /* 0: not drawn yet */
    const t_layer_calls *calls; /* the host's layer calls; a box is given a layer only with them */
};

/* A box as one paint sees it. */
struct staff_view {
    t_object *box;                /* the console lines of a missing clef name it */
    int32_t mode;                 /* 0: the current note alone, 1: the chord */
    char clefs;                   /* clefs drawn when non-zero */
    char staffs;                  /* staff lines drawn when non-zero */
    const note_record *note;      /* the current note */
    t_linklist *chord;            /* chord_entry blocks in arrival order */
    t_jsvg *const *glyphs;        /* GLYPH_COUNT documents, any of them absent */
    char engrave;                 /* non-zero: notes laid out as an engraver sets them */
    const pitch_marks *marks;     /* notes drawn in the highlight colour; may be null */
    t_jsvg *const *marked_glyphs; /* GLYPH_COUNT documents in that colour, any absent */
    int32_t labels = 0;           /* beside each head: 0 nothing, 1 its name, 2 with its
                                     octave, 3 its MIDI number */
    fixed_layer *layer = nullptr; /* null: no layer, every item drawn at each paint */
    int32_t key = NOTE_KEY_NONE;  /* or the key whose signature is drawn */
};

/* glyphs */
char *glyph_load_resource(void *module, const char *name);
/* Readies a set of no documents: each part is built at the first paint
 * that needs it, whatever the colour. */
void glyph_set_init(glyph_set *set);
void glyph_recolor(glyph_set *set, int slot, const char *text);
void glyph_refresh(glyph_set *set, const t_jrgba *fgcolor, char *const *texts);
void glyph_refresh_labels(glyph_set *set, const t_jrgba *fgcolor, char *const *texts);
void glyph_refresh_marked(glyph_set *set, const t_jrgba *hicolor, char *const *texts, bool labels);
void glyph_set_free(glyph_set *set);

/* the box: background, staves, clefs (the fixed layer, in the host's layer
 * of `patcherview`), then the note or the chord, laid out (layout.h) and
 * then drawn */
void paint_staves(const staff_view *x, t_jgraphics *g, t_object *patcherview, const t_rect *rect,
                  const t_jrgba *bgcolor, const t_jrgba *fgcolor);

/* the pointer: the written mapping, and the one of the drawn staves */
int32_t pitch_from_mouse(double height, double y);
int32_t snap_pitch_from_mouse(const t_rect &rect, double y, t_atom_long modifiers);
/* the same in a key: the note drawn at the place in the key, spelled so */
note_record snap_note_in_key(const t_rect &rect, double y, t_atom_long modifiers, int32_t key);

#endif
