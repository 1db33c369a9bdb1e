/*
 * chord_store.cpp: the chord list of polyphonic mode. The list holds one
 * chord_entry block per sounding note, in arrival order, duplicates allowed.
 * The list owns the blocks: nothing here releases one that the list has
 * taken.
 */
#include "note.h"

chord_entry *chord_first(t_linklist *chord)
{
    return static_cast<chord_entry *>(linklist_getindex(chord, 0));
}

/* The host's search for the element also tells whether it is still there. */
chord_entry *chord_next(t_linklist *chord, const chord_entry *entry)
{
    void *next = nullptr;
    if (linklist_next(chord, const_cast<chord_entry *>(entry), &next) < 0)
        return nullptr;
    return static_cast<chord_entry *>(next);
}

/* Appends a copy of the note with its velocity. When the allocator has no
 * block, or the list cannot take it, the chord simply stays as it was. */
void chord_append_note(t_linklist *chord, const note_record *note, int32_t velocity)
{
    auto *entry = static_cast<chord_entry *>(sysmem_newptr(sizeof(chord_entry)));
    if (!entry)
        return;
    *entry = chord_entry{*note, velocity};
    if (linklist_append(chord, entry) < 0)
        sysmem_freeptr(entry);
}

/* Deletes the first entry, in arrival order, that matches the note by name
 * or number; later matches stay. False when none matched. The host's own
 * search runs the match over the list in one loop, which a note-off in a
 * large chord wants. */
bool chord_remove_note(t_linklist *chord, const note_record *note)
{
    void *found = nullptr;
    if (linklist_findfirst(chord, &found, note_equal, const_cast<note_record *>(note)) < 0)
        return false;
    linklist_deleteobject(chord, found);
    return true;
}

/* A note with a velocity joins the chord (even when already held); a note
 * with velocity 0 ends one held entry, matched as spelled: 61 0 ends C#4
 * but not the Db4 that -61 holds, although both go out as 61. The receiver
 * has then ended the pitch while the chord still shows Db4 and a flush ends
 * it again; -61 0 (or Db4 0) ends it as it came. */
void chord_apply_note(t_linklist *chord, const note_record *note, int32_t velocity)
{
    if (velocity != 0)
        chord_append_note(chord, note, velocity);
    else
        chord_remove_note(chord, note);
}

/* A click on a held note: the first entry that matches it leaves the chord
 * and the result is true, so that the caller sends a note-off. A click
 * elsewhere adds the note at `velocity` and the result is false. */
bool chord_toggle_note(t_linklist *chord, const note_record *note, int32_t velocity)
{
    if (chord_remove_note(chord, note))
        return true;
    chord_append_note(chord, note, velocity);
    return false;
}
