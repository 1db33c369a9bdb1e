// Labels beside the heads, read from the placed list of a hand-built view:
// every shown head has its label, the labels' real outlines touch no head,
// sign, clef or other label and stay in the box, and each reads as the box
// spells its note.
#include "layout_test_support.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

struct box_ink {
    double left, top, right, bottom;
};

bool overlap(const box_ink &a, const box_ink &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/* The ink of a placed glyph: its bounding box, or for banded glyphs (head
 * and signs) each band, in the box's coordinates. */
std::vector<box_ink> ink_of(const placed_item &i)
{
    const glyph_ink &ink = glyph_ink_table[static_cast<std::size_t>(i.slot)];
    std::vector<box_ink> out;
    if (ink.band_count == 0) {
        out.push_back({i.x1 + ink.left * i.scale, i.y1 + ink.top * i.scale,
                       i.x1 + ink.right * i.scale, i.y1 + ink.bottom * i.scale});
        return out;
    }
    for (int k = 0; k < ink.band_count; ++k) {
        const ink_band &b = glyph_ink_bands[static_cast<std::size_t>(ink.first_band + k)];
        out.push_back({i.x1 + b.left * i.scale, i.y1 + b.top * i.scale, i.x1 + b.right * i.scale,
                       i.y1 + b.bottom * i.scale});
    }
    return out;
}

bool label_slot(int slot)
{
    return slot >= GLYPH_LABEL_FIRST && slot < GLYPH_COUNT;
}

char character_of(int slot)
{
    if (slot < GLYPH_LABEL_0)
        return static_cast<char>('A' + (slot - GLYPH_LABEL_A));
    if (slot < GLYPH_LABEL_MINUS)
        return static_cast<char>('0' + (slot - GLYPH_LABEL_0));
    return slot == GLYPH_LABEL_MINUS ? '-' : slot == GLYPH_LABEL_SHARP ? '#' : 'b';
}

/* One label as placed: its text, its characters' ink, its centre. */
struct read_label {
    std::string text;
    box_ink ink;
    double centre;
    placed_ink colour;
};

class label_layout : public layout_test::layout_fixture {
protected:
    void SetUp() override
    {
        layout_fixture::SetUp();
        note_from_number(60, &current);
        view.labels = 1;
    }

    std::vector<placed_item> lay_out(double width = 75, double height = 198)
    {
        std::vector<placed_item> items;
        std::array<placed_item, 9> buffer;
        placed_list list{buffer.data(), 0, buffer.size(), layout_test::collect, &items};
        size = {0, 0, width, height};
        geo = staff_geometry_for(size);
        layout_box(&view, geo, size, &list);
        return items;
    }

    /* The labels: a run of label glyphs on one line, after a clear area. */
    static std::vector<read_label> labels_of(const std::vector<placed_item> &items)
    {
        std::vector<read_label> out;
        bool open = false;
        for (const placed_item &i : items) {
            if (i.kind == PLACED_CLEAR) {
                out.push_back({"", {1e300, 1e300, -1e300, -1e300}, 0, PLACED_INK_FOREGROUND});
                open = true;
                continue;
            }
            if (i.kind != PLACED_GLYPH || !label_slot(i.slot)) {
                open = false;
                continue;
            }
            EXPECT_TRUE(open) << "a label's characters follow its clear area";
            if (!open)
                continue;
            read_label &l = out.back();
            if (!l.text.empty()) {
                EXPECT_EQ(l.colour, i.ink) << "one colour for a label";
            }
            l.text += character_of(i.slot);
            l.colour = i.ink;
            l.centre = i.y1 + glyph_table[static_cast<std::size_t>(i.slot)].line_y * i.scale;
            for (const box_ink &b : ink_of(i)) {
                l.ink.left = std::min(l.ink.left, b.left);
                l.ink.top = std::min(l.ink.top, b.top);
                l.ink.right = std::max(l.ink.right, b.right);
                l.ink.bottom = std::max(l.ink.bottom, b.bottom);
            }
        }
        return out;
    }

    void set_chord(const std::vector<const char *> &names)
    {
        view.mode = 1;
        linklist_clear(chord);
        for (const char *name : names)
            add(name);
    }

    t_rect size{};
    staff_geometry geo{};
    pitch_marks marks{};
};

struct chord_case {
    const char *title;
    std::vector<const char *> notes;
    std::size_t labels; /* distinct heads on the box */
    bool narrow;        /* the default box's width leaves room beside the heads */
};

const std::vector<chord_case> chord_cases = {
    {"a second", {"C4", "D4"}, 2, true},
    {"a cluster", {"C4", "D4", "E4", "F4", "G4", "A4", "B4"}, 7, true},
    {"a cluster with signs", {"C4", "C#4", "D4", "Eb4", "E4", "F#4"}, 6, false},
    {"one place three ways", {"Db4", "D4", "D#4", "E4"}, 4, false},
    {"a triad held twice", {"C4", "E4", "G4", "C4", "E4"}, 3, true},
    {"a wide chord", {"C2", "G3", "E4", "Bb4", "D5", "F#6"}, 6, true},
    {"the outer staves", {"A0", "C1", "E1", "C8", "A7", "F7"}, 6, true},
    {"seconds on the outer staves", {"G1", "A1", "B1", "E6", "F6", "G6"}, 6, true},
};

/* Every shown head has one label, right of every head and sign and clear
 * of every other outline, and none leaves the box or passes the staff
 * lines' end; at every label form, in both layouts, at three widths (the
 * default one only for chords whose heads leave it room). */
TEST_F(label_layout, every_head_has_a_label_clear_of_everything)
{
    for (const chord_case &c : chord_cases) {
        for (int engrave : {0, 1}) {
            for (int32_t form : {1, 2, 3}) {
                for (double width : {75.0, 100.0, 150.0}) {
                    if (width == 75 && !c.narrow)
                        continue;
                    SCOPED_TRACE(std::string(c.title) + " engrave " + std::to_string(engrave) +
                                 " labels " + std::to_string(form) + " width " +
                                 std::to_string(width));
                    set_chord(c.notes);
                    view.engrave = static_cast<char>(engrave);
                    view.labels = form;
                    const std::vector<placed_item> items = lay_out(width);
                    const std::vector<read_label> labels = labels_of(items);
                    EXPECT_EQ(labels.size(), c.labels);
                    std::vector<box_ink> others;
                    for (const placed_item &i : items)
                        if (i.kind == PLACED_GLYPH && !label_slot(i.slot))
                            for (const box_ink &b : ink_of(i))
                                others.push_back(b);
                    for (std::size_t a = 0; a < labels.size(); ++a) {
                        const box_ink &ink = labels[a].ink;
                        EXPECT_GE(ink.left, 0);
                        EXPECT_GE(ink.top, 0);
                        EXPECT_LE(ink.right, geo.right) << labels[a].text;
                        EXPECT_LE(ink.bottom, size.height);
                        for (const box_ink &o : others)
                            EXPECT_FALSE(overlap(ink, o)) << labels[a].text;
                        for (std::size_t b = a + 1; b < labels.size(); ++b)
                            EXPECT_FALSE(overlap(ink, labels[b].ink))
                                << labels[a].text << " and " << labels[b].text;
                    }
                }
            }
        }
    }
}

/* An engraved chord moves left, within the notes' region, to leave its
 * labels room at full size where it can; the written one keeps its place. */
TEST_F(label_layout, an_engraved_chord_makes_room_for_its_labels)
{
    set_chord({"C4", "D4", "E4", "F4"});
    auto label_scales_and_head_left = [&](int engrave, int32_t labels) {
        view.engrave = static_cast<char>(engrave);
        view.labels = labels;
        std::vector<double> scales;
        double head_left = 1e300;
        for (const placed_item &i : lay_out()) {
            if (i.kind == PLACED_GLYPH && label_slot(i.slot))
                scales.push_back(i.scale);
            if (i.kind == PLACED_GLYPH && i.slot == GLYPH_NOTEHEAD)
                head_left = std::min(head_left, i.x1);
        }
        return std::make_pair(scales, head_left);
    };
    const double full = 0.88 * 6 / glyph_table[GLYPH_LABEL_FIRST].height;
    const auto [engraved_scales, engraved_left] = label_scales_and_head_left(1, 1);
    ASSERT_EQ(engraved_scales.size(), 4u);
    for (double scale : engraved_scales)
        EXPECT_NEAR(scale, full, 1e-12);
    EXPECT_LT(engraved_left, label_scales_and_head_left(1, 0).second) << "moved left";
    EXPECT_EQ(label_scales_and_head_left(0, 1).second, label_scales_and_head_left(0, 0).second);
}

/* A label is centred on its head's line or space unless the box's edge
 * moves it, and labels read from the lowest up as the heads do. */
TEST_F(label_layout, labels_stand_beside_their_heads_in_order)
{
    for (int engrave : {0, 1}) {
        SCOPED_TRACE(engrave);
        set_chord({"G4", "C4", "E4", "B4", "D5"});
        view.engrave = static_cast<char>(engrave);
        view.labels = 2;
        const std::vector<placed_item> items = lay_out(150);
        std::map<double, std::string> by_centre;
        for (const read_label &l : labels_of(items))
            by_centre[l.centre] = l.text;
        const std::map<double, std::string> expected = {
            {staff_position_y(geo, 0), "C4"}, {staff_position_y(geo, 2), "E4"},
            {staff_position_y(geo, 4), "G4"}, {staff_position_y(geo, 6), "B4"},
            {staff_position_y(geo, 8), "D5"}};
        EXPECT_EQ(by_centre, expected);
    }
}

struct text_case {
    const char *note;
    bool by_name;
    std::array<const char *, 3> texts; /* labels 1, 2, 3 */
};

TEST_F(label_layout, the_three_forms_spell_the_note_as_the_box_does)
{
    const text_case cases[] = {
        {"60", false, {"C", "C4", "60"}},
        {"61", false, {"C#", "C#4", "61"}},
        {"-61", false, {"Db", "Db4", "61"}},
        {"Eb3", true, {"Eb", "Eb3", "51"}},
        {"B#3", true, {"B#", "B#3", "60"}},
        {"Cb4", true, {"Cb", "Cb4", "59"}},
        {"A0", true, {"A", "A0", "21"}},
        {"d0", true, {"D", "D0", "14"}},
        {"-13", false, {"Db", "Db0", "13"}},
        {"108", false, {"C", "C8", "108"}},
    };
    for (const text_case &c : cases) {
        for (int32_t form = 1; form <= 3; ++form) {
            SCOPED_TRACE(std::string(c.note) + " labels " + std::to_string(form));
            if (c.by_name)
                ASSERT_EQ(note_from_name(nullptr, gensym(c.note), &current), NOTE_OK);
            else
                note_from_number(std::stoi(c.note), &current);
            view.mode = 0;
            view.labels = form;
            const std::vector<read_label> labels = labels_of(lay_out(150));
            ASSERT_EQ(labels.size(), 1u);
            EXPECT_EQ(labels[0].text, c.texts[static_cast<std::size_t>(form - 1)]);
        }
    }
}

/* A number in a key is spelled by the key, and its label with it. */
TEST_F(label_layout, labels_follow_the_spelling_of_the_key)
{
    const struct {
        int32_t number;
        const char *key;
        const char *text;
    } cases[] = {
        {66, "Gb", "Gb4"}, {71, "Gb", "Cb5"}, {65, "C#", "E#4"}, {61, "D", "C#4"}, {70, "F", "Bb4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.number));
        const int32_t key = note_key_from_name(c.key);
        ASSERT_GE(key, 0);
        ASSERT_EQ(note_from_number_in_key(c.number, key, &current), NOTE_OK);
        view.mode = 0;
        view.labels = 2;
        const std::vector<read_label> labels = labels_of(lay_out(150));
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, c.text);
    }
}

TEST_F(label_layout, a_double_sharp_shows_its_sharp_twice)
{
    note_from_spelling(67, 5, 2, 5, &current); /* F##4 */
    view.mode = 0;
    for (int32_t form = 1; form <= 3; ++form) {
        view.labels = form;
        const std::vector<read_label> labels = labels_of(lay_out(150));
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, (std::array<const char *, 3>{"F##", "F##4", "67"}[form - 1]));
    }
}

TEST_F(label_layout, marked_notes_have_their_labels_in_the_highlight_colour)
{
    marks.bits[1] = uint64_t{1} << (64 - 64) | uint64_t{1} << (67 - 64); /* E4 and G4 */
    view.marks = &marks;
    for (int engrave : {0, 1}) {
        set_chord({"C4", "E4", "G4"});
        view.engrave = static_cast<char>(engrave);
        std::map<std::string, placed_ink> colours;
        for (const read_label &l : labels_of(lay_out()))
            colours[l.text] = l.colour;
        const std::map<std::string, placed_ink> expected = {
            {"C", PLACED_INK_FOREGROUND}, {"E", PLACED_INK_MARKED}, {"G", PLACED_INK_MARKED}};
        EXPECT_EQ(colours, expected);
    }
}

/* With labels off nothing of them is placed; a head outside the box has
 * none; a box with no room beside the heads shows none rather than one
 * outside it. */
TEST_F(label_layout, no_labels_where_none_are_asked_for_or_seen_or_fit)
{
    set_chord({"C4", "E4", "C9"});
    view.labels = 0;
    for (const placed_item &i : lay_out()) {
        EXPECT_NE(i.kind, PLACED_CLEAR);
        EXPECT_FALSE(i.kind == PLACED_GLYPH && label_slot(i.slot));
    }
    view.labels = 2;
    std::vector<std::string> texts;
    for (const read_label &l : labels_of(lay_out()))
        texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"C4", "E4"})) << "C9 lies above the box";
    EXPECT_TRUE(labels_of(lay_out(52)).empty()) << "the heads reach the staff lines' end";
}

}  // namespace
