// Engraved chords (engrave 1) read on the layout's list: heads by staff
// position whatever the chord's order, seconds and unisons in touching
// columns, and ledger lines only where a head needs them, long enough for
// every head on them and overhanging alike on both sides. How signs keep
// clear of each other, of the heads and of the clefs, and how chords fit
// their box, is in engraved_layout_test.cpp; the box's wiring of the
// attribute in drawer_test.cpp.
#include "layout_test_support.h"

#include <algorithm>
#include <climits>
#include <tuple>

namespace {

constexpr double space = 6; /* of the default box */
constexpr double unit = glyph_unit_for_space(space);
constexpr double space_units = space / unit; /* document units per space */
constexpr double head_width = glyph_table[GLYPH_NOTEHEAD].width;
/* The head's ink, across its document. */
constexpr double ink_left = glyph_ink_table[GLYPH_NOTEHEAD].left * unit;
constexpr double ink_right = glyph_ink_table[GLYPH_NOTEHEAD].right * unit;
/* A ledger line reaches this far past its outer heads' ink, each side. */
constexpr double overhang = 0.4 * space;
/* Documents that touch may share this much (in document units). */
constexpr double hairline = 0.05 * space_units;
constexpr double coordinate_tolerance = 1e-9;

class engraved_heads : public layout_test::engraved_fixture {
protected:

    /* The chord of these notes (as a box's inlet takes them), laid out in
     * the default box. */
    std::vector<placed_item> chord_items(const std::vector<std::string> &notes)
    {
        linklist_clear(chord);
        for (const std::string &n : notes)
            add_note(n);
        return box_items();
    }

    /* Lines that are no staff line (those run from 6 to 68). */
    static std::vector<placed_item> ledger_lines(const std::vector<placed_item> &items)
    {
        std::vector<placed_item> out;
        for (const placed_item &i : items)
            if (i.kind == PLACED_LINE && !(i.x1 == space && i.x2 == 68))
                out.push_back(i);
        return out;
    }

    static std::vector<double> ledger_ys(const std::vector<placed_item> &items)
    {
        std::vector<double> ys;
        for (const placed_item &l : ledger_lines(items))
            ys.push_back(l.y1);
        std::sort(ys.begin(), ys.end());
        return ys;
    }

    static std::vector<placed_item> signs(const std::vector<placed_item> &items)
    {
        std::vector<placed_item> out;
        for (const placed_item &i : items)
            if (i.kind == PLACED_GLYPH &&
                (i.slot == GLYPH_SHARP || i.slot == GLYPH_FLAT || i.slot == GLYPH_NATURAL))
                out.push_back(i);
        return out;
    }
};

/* Heads by their left edge: the columns of the chord, lowest head first. */
std::vector<double> head_columns(const std::vector<placed_item> &heads)
{
    std::vector<placed_item> sorted = heads;
    std::sort(sorted.begin(), sorted.end(),
              [](const placed_item &a, const placed_item &b) { return a.y1 > b.y1; });
    std::vector<double> xs;
    for (const placed_item &h : sorted)
        xs.push_back(h.x1);
    return xs;
}

bool same_items(const std::vector<placed_item> &a, const std::vector<placed_item> &b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const placed_item &x, const placed_item &y) {
               return std::tie(x.kind, x.slot, x.x1, x.y1, x.x2, x.y2, x.scale) ==
                      std::tie(y.kind, y.slot, y.x1, y.y1, y.x2, y.y2, y.scale);
           });
}

TEST_F(engraved_heads, a_cluster_from_the_top_down_alternates_its_seconds_from_the_lowest)
{
    // G4 F4 E4 D4 C4 arriving from the top: as written all five heads share
    // one column; engraved, C4 E4 G4 stay, D4 F4 move right.
    const std::vector<placed_item> items = chord_items({"67", "65", "64", "62", "60"});
    const std::vector<double> xs = head_columns(glyphs_of(items, GLYPH_NOTEHEAD));
    ASSERT_EQ(xs.size(), 5u);
    const double normal = anchor_head * unit;
    const double right = xs[1];
    EXPECT_EQ(xs, (std::vector<double>{normal, right, normal, right, normal}));
    // touching: the right column starts where a head ends, less a hairline at most
    EXPECT_LE(right, normal + head_width * unit);
    EXPECT_GE(right, normal + (head_width - hairline) * unit);
    EXPECT_EQ(ledger_ys(items), std::vector<double>{99}) << "C4's line, and no other";
}

TEST_F(engraved_heads, a_note_an_octave_away_leaves_middle_c_on_its_line)
{
    const std::vector<placed_item> items = chord_items({"72", "60"});
    const std::vector<placed_item> heads = glyphs_of(items, GLYPH_NOTEHEAD);
    ASSERT_EQ(heads.size(), 2u);
    for (const placed_item &h : heads)
        EXPECT_EQ(h.x1, anchor_head * unit);
    const std::vector<placed_item> ledgers = ledger_lines(items);
    ASSERT_EQ(ledgers.size(), 1u);
    EXPECT_EQ(ledgers[0].y1, 99);
    EXPECT_NEAR(ledgers[0].x1, anchor_head * unit + ink_left - overhang, coordinate_tolerance);
    EXPECT_NEAR(ledgers[0].x2, anchor_head * unit + ink_right + overhang, coordinate_tolerance);
}

TEST_F(engraved_heads, a_unison_puts_the_second_head_in_the_other_column_on_one_long_ledger_line)
{
    // C4 with C#4, and a Cb4 by name with C4: both on the middle-C place.
    for (const std::vector<std::string> &notes :
         {std::vector<std::string>{"61", "60"}, std::vector<std::string>{"Cb4", "60"}}) {
        SCOPED_TRACE(notes[0]);
        const std::vector<placed_item> items = chord_items(notes);
        const std::vector<placed_item> heads = glyphs_of(items, GLYPH_NOTEHEAD);
        ASSERT_EQ(heads.size(), 2u);
        const double left = std::min(heads[0].x1, heads[1].x1);
        const double right = std::max(heads[0].x1, heads[1].x1);
        EXPECT_EQ(left, anchor_head * unit);
        EXPECT_GT(right, left + (head_width - hairline) * unit);
        const std::vector<placed_item> ledgers = ledger_lines(items);
        ASSERT_EQ(ledgers.size(), 1u) << "one line for both heads";
        EXPECT_EQ(ledgers[0].y1, 99);
        EXPECT_NEAR(ledgers[0].x1, left + ink_left - overhang, coordinate_tolerance);
        EXPECT_NEAR(ledgers[0].x2, right + ink_right + overhang, coordinate_tolerance)
            << "the displaced head gets the same overhang";
    }
}

TEST_F(engraved_heads, the_same_notes_in_any_order_are_laid_out_alike)
{
    const std::vector<std::vector<std::string>> orders = {
        {"60", "61", "62", "64", "66", "-70", "72"},
        {"72", "-70", "66", "64", "62", "61", "60"},
        {"64", "60", "72", "61", "-70", "66", "62"},
        {"66", "72", "60", "64", "60", "-70", "61", "62"}, // a note twice is placed once
    };
    const std::vector<placed_item> first = chord_items(orders[0]);
    for (const std::vector<std::string> &order : orders) {
        SCOPED_TRACE(order[0]);
        EXPECT_TRUE(same_items(chord_items(order), first));
    }
}

TEST_F(engraved_heads, signs_far_apart_share_the_column_by_the_heads)
{
    // C#4 and C#5 are an octave apart: their documents do not meet.
    const std::vector<placed_item> s = signs(chord_items({"61", "73"}));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].x1, s[1].x1);
}

TEST_F(engraved_heads, signs_stack_from_the_outside_in)
{
    // F#4 A#4 C#5: the highest and the lowest take the first two columns,
    // the middle one the third.
    std::vector<placed_item> s = signs(chord_items({"66", "70", "73"}));
    ASSERT_EQ(s.size(), 3u);
    std::sort(s.begin(), s.end(), [](const placed_item &a, const placed_item &b) { return a.y1 > b.y1; });
    // lowest (F#4), middle (A#4), highest (C#5)
    EXPECT_LT(s[0].x1, s[2].x1) << "the highest is nearest the heads";
    EXPECT_LT(s[1].x1, s[0].x1) << "the middle one is furthest out";
}

struct ledger_case {
    const char *title;
    char staffs;
    std::vector<std::string> chord;
    std::vector<double> ys; // the ledger lines placed, from the top down
};

TEST_F(engraved_heads, ledger_lines_go_between_a_head_and_its_nearest_shown_staff)
{
    // y of staff position p in the default box: 99 - 3 p.
    const ledger_case cases[] = {
        {"G6 on the upper staff", 1, {"91"}, {}},
        {"C1 on the lower staff", 1, {"24"}, {}},
        {"A5 on its line", 1, {"81"}, {63}},
        {"B5 halfway belongs to the main staff", 1, {"83"}, {63}},
        {"C6 nearer the upper staff", 1, {"84"}, {57}},
        {"D6 hangs from the upper staff", 1, {"86"}, {}},
        {"E2 on its line", 1, {"40"}, {135}},
        {"D2 halfway belongs to the main staff", 1, {"38"}, {135}},
        {"C2 nearer the lower staff", 1, {"36"}, {141}},
        {"A7 above the upper staff", 1, {"105"}, {21}},
        {"C8 above the upper staff", 1, {"108"}, {15, 21}},
        {"E0 below the lower staff", 1, {"16"}, {177}},
        {"C4", 1, {"60"}, {99}},
        {"B3 and D4 need none", 1, {"59", "62"}, {}},
        {"G6 without the outer staves", 0, {"91"}, {45, 51, 57, 63}},
        {"C2 without the outer staves", 0, {"36"}, {135, 141}},
        {"a chord shares its lines", 1, {"81", "84", "91", "40", "36"}, {57, 63, 135, 141}},
    };
    for (const ledger_case &c : cases) {
        SCOPED_TRACE(c.title);
        view.staffs = c.staffs;
        EXPECT_EQ(ledger_ys(chord_items(c.chord)), c.ys);
    }
}

struct displaced_case {
    const char *title;
    std::vector<std::string> chord;
    double displaced_line; // the y of the line under the displaced head
    double other_line;     // the y of a line of the normal column alone, 0: none
};

TEST_F(engraved_heads, a_displaced_head_on_a_ledger_place_has_its_ledger_line)
{
    const displaced_case cases[] = {
        // B5 sits on A5's line (halfway, it counts for the main staff); C6,
        // displaced, gets its own line, which reaches under it.
        {"B5 C6", {"83", "84"}, 57, 63},
        // B5 displaced above A5: A5's line runs under both.
        {"A5 B5", {"81", "83"}, 63, 0},
        {"C4 C#4", {"60", "61"}, 99, 0},
        // D2, displaced, hangs from E2's line (halfway: the main staff's); C2 has its own.
        {"C2 D2", {"36", "38"}, 135, 141},
    };
    for (const displaced_case &c : cases) {
        SCOPED_TRACE(c.title);
        const std::vector<placed_item> items = chord_items(c.chord);
        const std::vector<placed_item> heads = glyphs_of(items, GLYPH_NOTEHEAD);
        ASSERT_EQ(heads.size(), 2u);
        const double displaced = std::max(heads[0].x1, heads[1].x1);
        ASSERT_GT(displaced, anchor_head * unit);
        bool found = false;
        for (const placed_item &l : ledger_lines(items)) {
            if (l.y1 == c.displaced_line) {
                found = true;
                EXPECT_NEAR(l.x2, displaced + ink_right + overhang, coordinate_tolerance);
            } else {
                EXPECT_EQ(l.y1, c.other_line);
                EXPECT_NEAR(l.x2, anchor_head * unit + ink_right + overhang, coordinate_tolerance);
            }
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(ledger_lines(items).size(), c.other_line != 0 ? 2u : 1u);
    }
}

TEST_F(engraved_heads, a_single_notes_ledger_line_overhangs_alike_on_both_sides)
{
    view.mode = 0;
    current = note_of("60");
    const std::vector<placed_item> items = box_items();
    const std::vector<placed_item> ledgers = ledger_lines(items);
    ASSERT_EQ(ledgers.size(), 1u);
    EXPECT_NEAR(ledgers[0].x1, anchor_head * unit + ink_left - overhang, coordinate_tolerance);
    EXPECT_NEAR(ledgers[0].x2, anchor_head * unit + ink_right + overhang, coordinate_tolerance);
    EXPECT_NEAR(glyphs_of(items, GLYPH_NOTEHEAD).at(0).y1,
                99 - glyph_table[GLYPH_NOTEHEAD].line_y * unit, coordinate_tolerance);
}

TEST_F(engraved_heads, notes_of_extreme_octaves_get_ledger_lines_only_inside_the_box)
{
    view.mode = 0;
    for (int32_t octave : {INT32_MAX, INT32_MIN, 12, -3}) {
        SCOPED_TRACE(octave);
        current = note_of("60");
        current.octave = octave;
        const std::vector<placed_item> items = box_items();
        EXPECT_EQ(glyphs_of(items, GLYPH_NOTEHEAD).size(), 1u);
        const std::vector<placed_item> ledgers = ledger_lines(items);
        EXPECT_FALSE(ledgers.empty());
        for (const placed_item &l : ledgers) {
            EXPECT_GE(l.y1, 0);
            EXPECT_LE(l.y1, 198);
        }
    }
}

TEST_F(engraved_heads, a_large_chord_without_memory_for_its_layout_is_laid_out_as_written)
{
    linklist_clear(chord);
    for (int n = 20; n < 120; ++n)
        add_note(std::to_string(n));
    view.engrave = 0;
    const std::vector<placed_item> written = box_items();
    view.engrave = 1;
    EXPECT_FALSE(same_items(box_items(), written));
    plexo_sysmem_fail_next(1);
    const std::vector<placed_item> without_memory = box_items();
    plexo_sysmem_fail_next(0);
    EXPECT_TRUE(same_items(without_memory, written));
}

}  // namespace
