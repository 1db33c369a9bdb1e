/*
 * view_messages.cpp: the host's "paint", "mousedown", "mousedrag" and "mouseup". What
 * they read of the box and do to its note, chord and velocity is here; the
 * drawing and the note under the pointer are the display's.
 */
#include "pitchstaff.h"

namespace {

/* The note at the pointer, spelled from its number: by the written
 * mapping, or with `snap` the natural drawn nearest it (its sharp with
 * Shift, its flat with Alt); in a key, with `snap`, the key's note drawn
 * there, raised or lowered from it. */
note_record note_at_pointer(pitchstaff_instance *x, t_object *view, t_pt point,
                            t_atom_long modifiers)
{
    t_rect rect{};
    jbox_get_rect_for_view(reinterpret_cast<t_object *>(x), view, &rect);
    if (x->snap && x->key != NOTE_KEY_NONE)
        return snap_note_in_key(rect, point.y, modifiers, x->key);
    const int32_t number = x->snap ? snap_pitch_from_mouse(rect, point.y, modifiers)
                                   : pitch_from_mouse(rect.height, point.y);
    note_record note{};
    note_from_number(number, &note);
    return note;
}

/* The picked note becomes the current note with the default velocity; when
 * polyphonic it is toggled in the chord (a note taken out goes with
 * velocity 0, a note-off); and the host is told the box changed. */
void play_pick(pitchstaff_instance *x, const note_record &picked)
{
    x->note = picked;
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

/* A note the pointer sends; the release ends it (monophonic, `noteoffs`). */
void send_pick(pitchstaff_instance *x)
{
    pitchstaff_send_note(x);
    x->sounding_by_pointer = !x->mode && x->sounding;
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
    char *const *texts = pitchstaff_globals.glyph_texts;
    glyph_refresh(&x->glyphs, &fgcolor, texts);
    if (x->labels)
        glyph_refresh_labels(&x->glyphs, &fgcolor, texts);
    if (pitch_marks_any(&x->marks)) {
        t_jrgba hicolor = x->hicolor;
        static t_symbol *const hicolor_symbol = gensym("hicolor");
        object_attr_getjrgba(x, hicolor_symbol, &hicolor);
        glyph_refresh_marked(&x->glyphs, &hicolor, texts, x->labels != 0);
    }

    t_rect rect{};
    jbox_get_rect_for_view(reinterpret_cast<t_object *>(x), view, &rect);
    const staff_view staves{reinterpret_cast<t_object *>(x),
                            x->mode,
                            x->clefs,
                            x->staffs,
                            &x->note,
                            x->chord,
                            x->glyphs.documents,
                            x->engrave,
                            &x->marks,
                            x->glyphs.marked,
                            x->labels,
                            x->layer.calls ? &x->layer : nullptr,
                            x->key};
    paint_staves(&staves, g, view, &rect, &bgcolor, &fgcolor);
}

/* The host's "mousedown": a press always sends the picked note. The
 * horizontal position plays no part, the modifier keys only with `snap`. */
void pitchstaff_mousedown(pitchstaff_instance *x, t_object *view, t_pt point, t_atom_long modifiers)
{
    play_pick(x, note_at_pointer(x, view, point, modifiers));
    send_pick(x);
    finish_pick(x);
}

/* The host's "mousedrag", for every movement with the button held. A note
 * whose name differs from the one picked at the previous event of the
 * gesture is played as a press plays it. One with the same name is not sent
 * again; in polyphonic mode it also leaves the chord and the velocity as
 * they are, since toggling it silently would take out (or put back) a note
 * that the receiver still holds, and then nothing would ever end it. */
void pitchstaff_mousedrag(pitchstaff_instance *x, t_object *view, t_pt point, t_atom_long modifiers)
{
    const note_record picked = note_at_pointer(x, view, point, modifiers);
    const bool same_note = picked.name == x->last_note.name;
    if (same_note && x->mode) {
        x->note = picked;
        pitchstaff_notify_modified(x);
    } else {
        play_pick(x, picked);
        if (!same_note)
            send_pick(x);
    }
    finish_pick(x);
}

/* The host's "mouseup": with `noteoffs`, in monophonic mode, the release
 * ends the note the gesture sent, unless something ended it already or
 * sent another note since; otherwise it does nothing. */
void pitchstaff_mouseup(pitchstaff_instance *x, t_object *, t_pt, t_atom_long)
{
    if (x->sounding_by_pointer)
        pitchstaff_end_sounding_note(x);
}
