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

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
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

    /* A note as a box's inlet takes it: a MIDI number (negative: spelled
     * with a flat) or a name. */
    static note_record note_of(const std::string &text)
    {
        note_record note{};
        char *end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        if (end != text.c_str() && *end == '\0')
            EXPECT_EQ(note_from_number(static_cast<int32_t>(n), &note), NOTE_OK) << text;
        else
            EXPECT_EQ(note_from_name(nullptr, gensym(text.c_str()), &note), NOTE_OK) << text;
        return note;
    }

    /* Appends a note, as note_of reads it, to the chord at velocity 100. */
    void add_note(const std::string &text)
    {
        note_record note = note_of(text);
        chord_append_note(chord, &note, 100);
    }

    /* The items a box of this size is laid out into, the background (always
     * the first) left out; what the layout reported beside them in
     * `report`. */
    std::vector<placed_item> box_items(double width = 75, double height = 198)
    {
        std::vector<placed_item> items;
        std::array<placed_item, 16> buffer;
        placed_list list{buffer.data(), 0, buffer.size(), collect, &items};
        const t_rect size{0, 0, width, height};
        report = layout_box(&view, staff_geometry_for(size), size, &list);
        EXPECT_FALSE(items.empty());
        if (!items.empty() && items.front().kind == PLACED_BACKGROUND)
            items.erase(items.begin());
        return items;
    }

    /* The glyphs of `slot` among the items, in their order. */
    static std::vector<placed_item> glyphs_of(const std::vector<placed_item> &items, int slot)
    {
        std::vector<placed_item> out;
        for (const placed_item &i : items)
            if (i.kind == PLACED_GLYPH && i.slot == slot)
                out.push_back(i);
        return out;
    }

    /* The lines among the items that start at `x1` (staff lines start at one
     * staff space, ledger lines at their anchor). */
    static std::vector<placed_item> lines_from(const std::vector<placed_item> &items, double x1)
    {
        std::vector<placed_item> out;
        for (const placed_item &i : items)
            if (i.kind == PLACED_LINE && std::fabs(i.x1 - x1) < 1e-9)
                out.push_back(i);
        return out;
    }

    /* The y of each line starting at `x1`, in their order. */
    static std::vector<double> line_ys(const std::vector<placed_item> &items, double x1)
    {
        std::vector<double> out;
        for (const placed_item &l : lines_from(items, x1))
            out.push_back(l.y1);
        return out;
    }

    layout_report report{};

    staff_view view{};
    note_record current{};
    t_jsvg *documents[GLYPH_COUNT] = {};
    char stand_ins[GLYPH_COUNT] = {};
};

/* The same in polyphonic mode, engraved. */
class engraved_fixture : public layout_fixture {
protected:
    void SetUp() override
    {
        layout_fixture::SetUp();
        view.mode = 1;
        view.engrave = 1;
    }
};

}  // namespace layout_test

#endif
