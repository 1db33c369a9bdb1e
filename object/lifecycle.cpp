/*
 * lifecycle.cpp: making and freeing a box, and the host's two questions
 * about its inlets and outlets (help texts, cold inlets).
 */
#include "pitchstaff.h"

#include <array>

namespace {

/* Drawn with its first inlet, no box frame, inlets drawn last, growing in
 * height, highlighted when selected. */
constexpr t_atom_long box_flags = JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWY |
                                  JBOX_HILITE;
static_assert(box_flags == 0x10027);

constexpr int32_t first_note = 60; /* C4 */

/* The chord list, owning its entries as plain blocks. */
t_linklist *make_chord_list()
{
    t_linklist *chord = linklist_new();
    if (chord)
        linklist_flags(chord, LINKLIST_FLAG_BLOCKS);
    return chord;
}

/* The right inlet, then the outlets; each outlet is made left of the one
 * before, so the first one made is the right (velocity) outlet. */
void make_inlets_and_outlets(pitchstaff_instance *x)
{
    intin(x, 1);
    x->velocity_outlet = intout(x);
    intout(x); /* the left (pitch) outlet: the box header leads to it */
}

/* A patch that turns `strict` on is read strictly from its first entry,
 * whatever the order of its entries. Its colours start from the class's
 * legacy defaults, so that one it refuses leaves the default, not a
 * colour of zeros. */
void take_strict_first(pitchstaff_instance *x, t_dictionary *saved)
{
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (dictionary_getatoms(saved, gensym("strict"), &argc, &argv) != ERR_NONE || argc < 1 ||
        atom_getlong(argv) == 0)
        return;
    x->strict = 1;
    x->bgcolor = t_jrgba{1.0, 1.0, 1.0, 1.0};
    x->fgcolor = t_jrgba{0.0, 0.0, 0.0, 1.0};
    x->hicolor = default_hicolor_components;
}

}  // namespace

/* The host passes the box's saved dictionary among the arguments; without it
 * no box is made, and nothing has been allocated. */
void *pitchstaff_new(t_symbol *, int16_t argc, t_atom *argv)
{
    t_dictionary *saved = object_dictionaryarg(argc, argv);
    if (!saved)
        return nullptr;
    auto *x = static_cast<pitchstaff_instance *>(object_alloc(pitchstaff_globals.pitchstaff_class));
    if (!x)
        return nullptr;
    jbox_new(&x->box, box_flags, argc, argv);
    glyph_set_init(&x->glyphs);
    x->layer.calls = pitchstaff_globals.layer_calls;
    x->box.b_firstin = reinterpret_cast<t_object *>(x);
    x->chord = make_chord_list();
    if (!x->chord) {
        /* Every chord operation needs the list: rather no box than one that
         * fails at its first polyphonic note. */
        object_free(x);
        return nullptr;
    }
    make_inlets_and_outlets(x);
    note_from_number(first_note, &x->note);
    x->key = NOTE_KEY_NONE;
    x->key_name = gensym(note_key_name(NOTE_KEY_NONE));
    x->velocity = default_velocity;
    take_strict_first(x, saved);
    jbox_processlegacydefaults(&x->box, saved, 0);
    attr_dictionary_process(x, saved);
    jbox_ready(&x->box);
    return x;
}

/* Frees what the instance owns; a box freed with a chord held sends no
 * note-offs. */
void pitchstaff_free(pitchstaff_instance *x)
{
    if (x->chord) {
        object_free(x->chord);
        x->chord = nullptr;
    }
    glyph_set_free(&x->glyphs);
    jbox_free(&x->box);
}

namespace {

constexpr std::array<const char *, 2> inlet_help = {"Note Value In", "Velocity Value In"};
constexpr std::array<const char *, 2> outlet_help = {"Note Value Out", "Velocity Value Out"};

}  // namespace

/* `which` 1 asks about an inlet, anything else about an outlet. An index
 * beyond the box's two leaves the host's buffer as it was. */
void pitchstaff_assist(pitchstaff_instance *, void *, t_atom_long which, t_atom_long index,
                       char *text)
{
    const auto &texts = which == 1 ? inlet_help : outlet_help;
    if (!text || index < 0 || index >= static_cast<t_atom_long>(texts.size()))
        return;
    strncpy_zero(text, texts[static_cast<std::size_t>(index)], PLEXO_ASSIST_TEXT_SIZE);
}

/* Every inlet but the left one is cold: it stores and sends nothing. */
void pitchstaff_inletinfo(pitchstaff_instance *, void *, t_atom_long index, char *flag)
{
    if (flag && index != 0)
        *flag = 1;
}
