/*
 * view_messages.cpp: the host's "paint", "mousedown" and "mousedrag". What
 * they read of the box and do to its note, chord and velocity is here; the
 * drawing and the note under the pointer are the display's.
 */
#include "pitchstaff.h"

namespace {

/* The box's height in `view`. */
double box_height(pitchstaff_instance *x, t_object *view)
{
    t_rect rect{};
    jbox_get_rect_for_view(reinterpret_cast<t_object *>(x), view, &rect);
    return rect.height;
}

/* What both pointer handlers do first: pick the note at the pointer, make
 * it the current note with the default velocity, toggle it in the chord
 * when polyphonic (a note taken out goes with velocity 0, a note-off), and
 * tell the host the box changed. */
void pick_note(pitchstaff_instance *x, t_object *view, t_pt point)
{
    const int32_t number = pitch_from_mouse(box_height(x, view), point.y);
    note_from_number(number, &x->note);
    x->velocity = default_velocity;
    if (x->mode && chord_toggle_note(x->chord, &x->note, x->velocity))
        x->velocity = 0;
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

/* The host's "paint": called on the drawing path with the view being
 * painted. Changes no instance state except the glyphs, which are rebuilt
 * only when the foreground colour changed. Outside a paint (no graphics
 * context) it draws nothing. */
void pitchstaff_paint(pitchstaff_instance *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    /* The colours are read through the host's getters; should a getter
     * fail (it may need memory), the stored values stand in. */
    t_symbol **symbols = pitchstaff_globals.common_symbols;
    t_jrgba bgcolor = x->bgcolor;
    t_jrgba fgcolor = x->fgcolor;
    object_attr_getjrgba(x, symbols[COMMON_SYM_BGCOLOR], &bgcolor);
    object_attr_getjrgba(x, symbols[COMMON_SYM_FGCOLOR], &fgcolor);
    glyph_refresh(&x->glyphs, &fgcolor, pitchstaff_globals.glyph_texts);

    t_rect rect{};
    jbox_get_rect_for_view(reinterpret_cast<t_object *>(x), view, &rect);
    const staff_view staves{reinterpret_cast<t_object *>(x), x->mode, x->clefs, x->staffs,
                            &x->note, x->chord, x->glyphs.documents};
    paint_staves(&staves, g, &rect, &bgcolor, &fgcolor);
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
