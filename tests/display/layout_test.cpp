// The layout on its own: a staff_view built by hand, with no box and no
// module, laid out into a list of placed items that the test reads.
#include "layout_test_support.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

// An anchor in glyph units times this gives a position in a box 198 high, where neighbouring staff
// lines stand 6 apart. Boxes of another height need their own unit, as the 264 high case below
// does with a staff space of 8.
constexpr double unit = glyph_unit_for_space(6);
constexpr double tolerance = 1e-9;

class layout : public layout_test::layout_fixture {
protected:
    // The base fixture is set up first and the note put in after it, so a test that sets no note
    // of its own lays out middle C.
    void SetUp() override
    {
        layout_fixture::SetUp();
        note_from_number(60, &current);
    }

    /* The items a layout handed on, through a list of `capacity` at a time,
     * the background left out; what it reported beside them in `report`. */
    std::vector<placed_item> lay_out(double height = 198, std::size_t capacity = 7)
    {
        std::vector<placed_item> items;
        // At the default capacity of 7 the twenty staff lines alone overrun the buffer, so an
        // ordinary call also exercises handing items on in several batches.
        std::vector<placed_item> buffer(capacity);
        placed_list list{buffer.data(), 0, capacity, layout_test::collect, &items};
        const t_rect size{0, 0, 75, height};
        report = layout_box(&view, staff_geometry_for(size), size, &list);
        EXPECT_EQ(list.count, 0u) << "the list is flushed at the end";
        EXPECT_FALSE(items.empty());
        // EXPECT_FALSE lets the function run on, and front() on an empty vector is undefined.
        // ASSERT_FALSE can't replace the pair, since gtest's fatal assertions need a function
        // returning void.
        if (items.empty())
            return items;
        EXPECT_EQ(items.front().kind, PLACED_BACKGROUND) << "the background comes first";
        EXPECT_EQ(std::tie(items.front().x1, items.front().y1, items.front().x2, items.front().y2),
                  std::make_tuple(0.0, 0.0, 75.0, height))
            << "and fills the box";
        // Indices in the tests therefore count from the first item after the background: 0 to 19
        // are staff lines when the staves are shown.
        items.erase(items.begin());
        return items;
    }


    // A slot of -2 means any slot. It can't be -1, because that is the slot the placed lines
    // themselves carry.
    static std::vector<placed_item> of_kind(const std::vector<placed_item> &items, int kind,
                                            int slot = -2)
    {
        std::vector<placed_item> out;
        for (const placed_item &i : items)
            if (i.kind == kind && (slot == -2 || i.slot == slot))
                out.push_back(i);
        return out;
    }
};

TEST_F(layout, staff_lines_come_outer_staves_first_below_then_above_and_then_the_clefs)
{
    const std::vector<placed_item> items = lay_out();
    // Each pair is one line below and its mirror above y 99, the middle of the box, so the two add
    // up to 198: 147 + 51, then 105 + 93. Within a staff the lines go outward from the middle, 6
    // at a time.
    const double ys[] = {147, 51,  153, 45, 159, 39, 165, 33, 171, 27,
                         105, 93,  111, 87, 117, 81, 123, 75, 129, 69};
    // Twenty lines and two clefs are indexed below, so a shorter list has to stop the test here.
    ASSERT_GE(items.size(), 22u);
    for (std::size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].kind, PLACED_LINE);
        EXPECT_EQ(items[i].y1, ys[i]);
        EXPECT_EQ(items[i].y2, ys[i]);
        EXPECT_EQ(items[i].x1, 6);
        EXPECT_EQ(items[i].x2, 68);
    }
    EXPECT_EQ(items[20].kind, PLACED_GLYPH);
    EXPECT_EQ(items[20].slot, GLYPH_TREBLE_CLEF);
    EXPECT_NEAR(items[20].x1, 6.52, tolerance);
    EXPECT_NEAR(items[20].y1, 59.44, tolerance);
    EXPECT_EQ(items[21].slot, GLYPH_BASS_CLEF);
    EXPECT_NEAR(items[21].y1, 105.8, tolerance);
}

TEST_F(layout, a_missing_clef_is_reported_beside_the_list_and_a_missing_note_glyph_left_out)
{
    documents[GLYPH_TREBLE_CLEF] = nullptr;
    documents[GLYPH_NOTEHEAD] = nullptr;
    // C sharp brings a sign along, which shows that a missing head drops only itself and not the
    // rest of its note.
    note_from_number(61, &current);
    const std::vector<placed_item> items = lay_out();
    EXPECT_TRUE(report.missing_clef[GLYPH_TREBLE_CLEF]);
    EXPECT_FALSE(report.missing_clef[GLYPH_BASS_CLEF]);
    EXPECT_EQ(items[20].slot, GLYPH_BASS_CLEF) << "the bass clef in the treble's turn";
    EXPECT_TRUE(of_kind(items, PLACED_GLYPH, GLYPH_TREBLE_CLEF).empty());
    EXPECT_TRUE(of_kind(items, PLACED_GLYPH, GLYPH_NOTEHEAD).empty());
    EXPECT_EQ(of_kind(items, PLACED_GLYPH, GLYPH_SHARP).size(), 1u);
    // hidden clefs are not missing
    view.clefs = 0;
    // This run is for its report alone, which lay_out overwrites. The treble clef's document is
    // still null, so only hiding the clefs can clear the flag.
    lay_out();
    EXPECT_FALSE(report.missing_clef[GLYPH_TREBLE_CLEF]);
}

// The notes may use the staff from 0.2 staff space after the wider clef's
// ink to the lines' end; with the clefs hidden, the whole staff.
TEST_F(layout, the_notes_region_starts_after_the_clefs_and_ends_with_the_staff_lines)
{
    struct region_case {
        double width, height;
        char clefs;
        double left, right;
    };
    const double treble_right = glyph_ink_table[GLYPH_TREBLE_CLEF].right;
    // The right edge is the width less one staff space and 1 more: 75 - 6 - 1 = 68, 200 - 8 - 1 =
    // 191, 30 - 6 - 1 = 23. The left edge doesn't depend on the width, so the first and last cases
    // share it.
    const region_case cases[] = {
        {75, 198, 1, 6 + (anchor_clef_indent + treble_right) * unit + 0.2 * 6, 68},
        {75, 198, 0, 6, 68},
        {200, 264, 1, 8 + (anchor_clef_indent + treble_right) * glyph_unit_for_space(8) + 1.6, 191},
        {30, 198, 1, 6 + (anchor_clef_indent + treble_right) * unit + 0.2 * 6, 23},
    };
    for (const region_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height));
        view.clefs = c.clefs;
        const notes_span region = notes_region(&view, staff_geometry_for({0, 0, c.width, c.height}));
        EXPECT_NEAR(region.left, c.left, tolerance);
        EXPECT_NEAR(region.right, c.right, tolerance);
    }
    // The expected left edges above are worked out from the treble clef's ink, which holds only
    // while it reaches further right than the bass clef's.
    EXPECT_GT(glyph_ink_table[GLYPH_TREBLE_CLEF].right, glyph_ink_table[GLYPH_BASS_CLEF].right)
        << "the treble clef is the wider";
}

TEST_F(layout, hidden_staves_and_clefs_leave_the_note_alone)
{
    view.staffs = 0;
    view.clefs = 0;
    const std::vector<placed_item> items = lay_out();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].slot, GLYPH_NOTEHEAD);
    EXPECT_NEAR(items[0].x1, 44.98, tolerance);
    EXPECT_NEAR(items[0].y1, 96.14, tolerance);
    EXPECT_EQ(items[0].scale, unit);
    // Middle C's ledger line belongs to the note, so it stays when the staves are hidden. It runs
    // through y 99 and sticks out to the left of the head.
    EXPECT_EQ(items[1].kind, PLACED_LINE);
    EXPECT_NEAR(items[1].x1, 42.12, tolerance);
    EXPECT_NEAR(items[1].x2, 54.08, tolerance);
    EXPECT_EQ(items[1].y1, 99);
}

// Each note's head, sign and ledger lines follow one another, in the
// chord's order, whatever the list's capacity.
TEST_F(layout, written_chord_notes_come_in_list_order_head_sign_then_ledger_lines)
{
    view.mode = 1;
    view.staffs = 0;
    view.clefs = 0;
    for (const char *name : {"C#4", "D4", "C6"})
        add(name);
    // Capacity 1 splits the list after every item and 2 splits it inside a note, while 256 holds
    // everything at once.
    for (std::size_t capacity : {1u, 2u, 256u}) {
        SCOPED_TRACE(capacity);
        const std::vector<placed_item> items = lay_out(198, capacity);
        // C#4 gives a head, a sharp and one ledger line, D4 a head alone, and C6 a head and two
        // ledger lines: 3 + 1 + 3.
        ASSERT_EQ(items.size(), 7u);
        const int kinds[] = {PLACED_GLYPH, PLACED_GLYPH, PLACED_LINE, PLACED_GLYPH,
                             PLACED_GLYPH, PLACED_LINE,  PLACED_LINE};
        const int slots[] = {GLYPH_NOTEHEAD, GLYPH_SHARP,    -1, GLYPH_NOTEHEAD,
                             GLYPH_NOTEHEAD, -1, -1};
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(items[i].kind, kinds[i]);
            EXPECT_EQ(items[i].slot, slots[i]);
        }
        // C#4 undisplaced, D4 a second above it moved one step right
        EXPECT_NEAR(items[0].x1, anchor_head * unit, tolerance);
        EXPECT_NEAR(items[1].x1, anchor_chord_accidental * unit, tolerance);
        EXPECT_NEAR(items[3].x1, (anchor_head + anchor_head_shift) * unit, tolerance);
        // The treble staff ends at y 69, so the ledger lines follow at 63 and 57, the nearest to
        // the staff first.
        EXPECT_EQ(items[5].y1, 63);
        EXPECT_EQ(items[6].y1, 57);
    }
}

TEST_F(layout, the_engraved_layout_places_into_the_same_list)
{
    view.mode = 1;
    view.engrave = 1;
    view.staffs = 0;
    view.clefs = 0;
    // The higher note is added first, so keeping the chord's order, as the written layout does,
    // would fail the check below.
    for (const char *name : {"E4", "C4"})
        add(name);
    const std::vector<placed_item> heads = of_kind(lay_out(), PLACED_GLYPH, GLYPH_NOTEHEAD);
    ASSERT_EQ(heads.size(), 2u);
    // y grows downward, so the lower note has the larger y.
    EXPECT_GT(heads[0].y1, heads[1].y1) << "from the lowest up";
}

}  // namespace
