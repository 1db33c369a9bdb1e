/*
 * chord_store.cpp: the chord list of polyphonic mode. The instance's `chord`
 * is a host list under LINKLIST_FLAG_BLOCKS holding one chord_entry block per
 * sounding note, in arrival order, duplicates allowed. The list owns the
 * blocks: nothing here releases one that the list has taken.
 */
#include "note.h"

#include "../object/pitchstaff.h"

namespace {

chord_entry *first_entry(pitchstaff_instance *x)
{
    return static_cast<chord_entry *>(linklist_getindex(x->chord, 0));
}

/* The entry after `entry`, or null after the last one, and also when
 * `entry` has left the list meanwhile (an outlet's receiver may reach back
 * into the box), so that a walk never steps from a released block. */
chord_entry *next_entry(pitchstaff_instance *x, chord_entry *entry)
{
    void *next = nullptr;
    if (linklist_next(x->chord, entry, &next) < 0)
        return nullptr;
    return static_cast<chord_entry *>(next);
}

}  // namespace

/* Appends a copy of the note with its velocity. When the allocator has no
 * block, or the list cannot take it, the chord simply stays as it was. */
void chord_append_note(pitchstaff_instance *x, const note_record *note, int32_t velocity)
{
    auto *entry = static_cast<chord_entry *>(sysmem_newptr(sizeof(chord_entry)));
    if (!entry)
        return;
    *entry = chord_entry{*note, velocity};
    if (linklist_append(x->chord, entry) < 0)
        sysmem_freeptr(entry);
}

/* Deletes the first entry, in arrival order, that matches the note by name
 * or number; later matches stay. */
void chord_remove_note(pitchstaff_instance *x, const note_record *note)
{
    auto *sought = const_cast<note_record *>(note);
    for (chord_entry *entry = first_entry(x); entry; entry = next_entry(x, entry)) {
        if (note_equal(&entry->note, sought)) {
            linklist_deleteobject(x->chord, entry);
            return;
        }
    }
}

/* A note with a velocity joins the chord (even when already held); a note
 * with velocity 0 ends one held entry. */
void chord_apply_note(pitchstaff_instance *x)
{
    if (x->velocity != 0)
        chord_append_note(x, &x->note, x->velocity);
    else
        chord_remove_note(x, &x->note);
}

/* A click on a held note takes it out of the chord and turns the velocity to
 * 0, so the caller sends a note-off; a click elsewhere adds the note at 64. */
void chord_toggle_note(pitchstaff_instance *x)
{
    void *found = nullptr;
    linklist_findfirst(x->chord, &found, note_equal, &x->note);
    if (found) {
        linklist_deleteobject(x->chord, found);
        x->velocity = 0;
    } else {
        chord_append_note(x, &x->note, 64);
    }
}

/* Sends a note-off for every entry in arrival order, each becoming the
 * current note with velocity 0. The list itself is left for the caller to
 * empty. */
void chord_send_note_offs(pitchstaff_instance *x)
{
    for (chord_entry *entry = first_entry(x); entry; entry = next_entry(x, entry)) {
        x->note = entry->note;
        x->velocity = 0;
        pitchstaff_send_note(x);
    }
}
