/*
 * layout_test_support.h: what the layout's tests share: a staff_view built
 * by hand on the note model's chord, with no box and no module, and a sink
 * that gathers what a layout places. The glyph documents are stand-ins the
 * layout never opens: it only asks which are present.
 */
#ifndef PITCHSTAFF_TESTS_LAYOUT_SUPPORT_H
#define PITCHSTAFF_TESTS_LAYOUT_SUPPORT_H

#include "display/layout.h"
#include "support/note_fixture.h"

#include <vector>

namespace layout_test {

/* A placed_sink that appends the list's items to the
 * std::vector<placed_item> its context points to. */
inline void collect(placed_list *list, void *context)
{
    auto *items = static_cast<std::vector<placed_item> *>(context);
    items->insert(items->end(), list->items, list->items + list->count);
}

/* Monophonic, written, staves and clefs shown, every glyph present. */
class layout_fixture : public note_fixture::note_test {
protected:
    void SetUp() override
    {
        note_test::SetUp();
        for (int slot = 0; slot < GLYPH_COUNT; ++slot)
            documents[slot] = reinterpret_cast<t_jsvg *>(&stand_ins[slot]);
        view = {reporter, 0, 1, 1, &current, chord, documents, 0, nullptr, nullptr, 0};
    }

    /* Appends the named note to the chord at velocity 100. */
    void add(const char *name)
    {
        note_record note{};
        ASSERT_EQ(note_from_name(nullptr, gensym(name), &note), NOTE_OK) << name;
        chord_append_note(chord, &note, 100);
    }

    staff_view view{};
    note_record current{};
    t_jsvg *documents[GLYPH_COUNT] = {};
    char stand_ins[GLYPH_COUNT] = {};
};

}  // namespace layout_test

#endif
