// Engraved chords (the engrave attribute) painted by a box: heads by staff
// position whatever the chord's order, seconds and unisons in touching
// columns, and ledger lines only where a head needs them, long enough for
// every head on them and overhanging alike on both sides. How signs keep
// clear of each other, of the heads and of the clefs is read on the
// layout's list, in engraved_layout_test.cpp.
#include "display_test_support.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <sstream>

using namespace box_test;

namespace {

constexpr double unit = default_unit;
constexpr double space = 6;                                      // of the default box
constexpr double space_units = space / unit;                    // document units per space
constexpr double head_width = glyph_table[GLYPH_NOTEHEAD].width;
/* The head's ink, across its document. */
constexpr double ink_left = glyph_ink_table[GLYPH_NOTEHEAD].left * unit;
constexpr double ink_right = glyph_ink_table[GLYPH_NOTEHEAD].right * unit;
/* A ledger line reaches this far past its outer heads' ink, each side. */
constexpr double overhang = 0.4 * space;
/* Documents that touch may share this much (in document units). */
constexpr double hairline = 0.05 * space_units;

/* A drawn glyph's document as a box in the box's coordinates. */
struct glyph_box {
    std::string id;
    double left, top, right, bottom;
};

const glyph_metrics &metrics_of(const std::string &id)
{
    for (const glyph_metrics &m : glyph_table)
        if (id == m.id)
            return m;
    ADD_FAILURE() << "no glyph " << id;
    return glyph_table[0];
}

glyph_box box_of(const drawn_glyph &g)
{
    const glyph_metrics &m = metrics_of(g.id);
    return {g.id, g.x, g.y, g.x + m.width * g.scale, g.y + m.height * g.scale};
}

/* "chord N 100 M 100 ..." for the notes given. */
std::string chord_message(const std::vector<int> &notes)
{
    std::string message = "chord";
    for (int n : notes)
        message += " " + std::to_string(n) + " 100";
    return message;
}

class engraved_boxes : public display_fixture {
protected:
    t_object *engraved_box(saved_entries saved = {})
    {
        saved.push_back({"engrave", "1"});
        return make_box(saved);
    }

    t_object *engraved_chord(const std::vector<int> &notes, saved_entries saved = {})
    {
        saved.push_back({"mode", "1"});
        t_object *box = engraved_box(saved);
        EXPECT_EQ(send(box, chord_message(notes)), 0);
        return box;
    }

    /* Lines that are no staff line (those run from 6 to 68). */
    std::vector<drawn_line> ledger_lines() const
    {
        std::vector<drawn_line> out;
        for (const drawn_line &l : drawn_lines())
            if (!(l.x1 == space && l.x2 == 68))
                out.push_back(l);
        return out;
    }

    std::vector<double> ledger_ys() const
    {
        std::vector<double> ys;
        for (const drawn_line &l : ledger_lines())
            ys.push_back(l.y1);
        std::sort(ys.begin(), ys.end());
        return ys;
    }

    std::vector<glyph_box> boxes(const std::string &id) const
    {
        std::vector<glyph_box> out;
        for (const drawn_glyph &g : glyphs(id))
            out.push_back(box_of(g));
        return out;
    }

    std::vector<glyph_box> accidental_boxes() const
    {
        std::vector<glyph_box> out = boxes(sharp_id);
        const std::vector<glyph_box> flats = boxes(flat_id);
        out.insert(out.end(), flats.begin(), flats.end());
        return out;
    }

    /* The drawing operations of the last paint as text, to compare paints. */
    std::string operations() const
    {
        std::ostringstream out;
        for (const plexo_draw_op &op : ops()) {
            out << op.kind << " " << op.id;
            for (double v : op.v)
                out << " " << v;
            out << "\n";
        }
        return out.str();
    }
};

/* Heads by their left edge: the columns of the chord, lowest head first. */
std::vector<double> head_columns(const std::vector<drawn_glyph> &heads)
{
    std::vector<drawn_glyph> sorted = heads;
    std::sort(sorted.begin(), sorted.end(),
              [](const drawn_glyph &a, const drawn_glyph &b) { return a.y > b.y; });
    std::vector<double> xs;
    for (const drawn_glyph &h : sorted)
        xs.push_back(h.x);
    return xs;
}

TEST_F(engraved_boxes, is_off_by_default_and_draws_as_written_then)
{
    for (const char *mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        t_object *written = make_box({{"mode", mode}});
        t_object *off = make_box({{"mode", mode}, {"engrave", "0"}});
        for (t_object *box : {written, off}) {
            send(box, "chord 67 100 65 100 64 100 62 100 60 100");
            send(box, "-70");
        }
        ASSERT_EQ(paint(written), 0);
        const std::string expected = operations();
        ASSERT_EQ(paint(off), 0);
        EXPECT_EQ(operations(), expected);
    }
}

TEST_F(engraved_boxes, a_cluster_from_the_top_down_alternates_its_seconds_from_the_lowest)
{
    // G4 F4 E4 D4 C4 arriving from the top: as written all five heads share
    // one column; engraved, C4 E4 G4 stay, D4 F4 move right.
    t_object *box = engraved_chord({67, 65, 64, 62, 60});
    ASSERT_EQ(paint(box), 0);
    const std::vector<double> xs = head_columns(glyphs(notehead_id));
    ASSERT_EQ(xs.size(), 5u);
    const double normal = anchor_head * unit;
    const double right = xs[1];
    EXPECT_EQ(xs, (std::vector<double>{normal, right, normal, right, normal}));
    // touching: the right column starts where a head ends, less a hairline at most
    EXPECT_LE(right, normal + head_width * unit);
    EXPECT_GE(right, normal + (head_width - hairline) * unit);
    EXPECT_EQ(ledger_ys(), std::vector<double>{99}) << "C4's line, and no other";
}

TEST_F(engraved_boxes, a_note_an_octave_away_leaves_middle_c_on_its_line)
{
    t_object *box = engraved_chord({72, 60});
    ASSERT_EQ(paint(box), 0);
    const std::vector<drawn_glyph> heads = glyphs(notehead_id);
    ASSERT_EQ(heads.size(), 2u);
    for (const drawn_glyph &h : heads)
        EXPECT_EQ(h.x, anchor_head * unit);
    const std::vector<drawn_line> ledgers = ledger_lines();
    ASSERT_EQ(ledgers.size(), 1u);
    EXPECT_EQ(ledgers[0].y1, 99);
    EXPECT_NEAR(ledgers[0].x1, anchor_head * unit + ink_left - overhang, coordinate_tolerance);
    EXPECT_NEAR(ledgers[0].x2, anchor_head * unit + ink_right + overhang, coordinate_tolerance);
}

struct unison_case {
    std::vector<int> chord;
    const char *normal_head_sign;   // the sign of the head that stays, null: none
};

TEST_F(engraved_boxes, a_unison_puts_the_second_head_in_the_other_column_on_one_long_ledger_line)
{
    // C4 with C#4, and a Cb4 by name with C4: both on the middle-C place.
    t_object *sharp = engraved_chord({61, 60});
    t_object *flat = engraved_box({{"mode", "1"}});
    send(flat, "chord Cb4 100 60 100");
    for (t_object *box : {sharp, flat}) {
        ASSERT_EQ(paint(box), 0);
        const std::vector<drawn_glyph> heads = glyphs(notehead_id);
        ASSERT_EQ(heads.size(), 2u);
        const double left = std::min(heads[0].x, heads[1].x);
        const double right = std::max(heads[0].x, heads[1].x);
        EXPECT_EQ(left, anchor_head * unit);
        EXPECT_GT(right, left + (head_width - hairline) * unit);
        const std::vector<drawn_line> ledgers = ledger_lines();
        ASSERT_EQ(ledgers.size(), 1u) << "one line for both heads";
        EXPECT_EQ(ledgers[0].y1, 99);
        EXPECT_NEAR(ledgers[0].x1, left + ink_left - overhang, coordinate_tolerance);
        EXPECT_NEAR(ledgers[0].x2, right + ink_right + overhang, coordinate_tolerance)
            << "the displaced head gets the same overhang";
    }
}

TEST_F(engraved_boxes, the_same_notes_in_any_order_draw_the_same_picture)
{
    const std::vector<std::vector<int>> orders = {
        {60, 61, 62, 64, 66, -70, 72},
        {72, -70, 66, 64, 62, 61, 60},
        {64, 60, 72, 61, -70, 66, 62},
        {66, 72, 60, 64, 60, -70, 61, 62},   // a note twice draws once
    };
    std::string first;
    for (const std::vector<int> &order : orders) {
        SCOPED_TRACE(chord_message(order));
        t_object *box = engraved_chord(order);
        ASSERT_EQ(paint(box), 0);
        if (first.empty())
            first = operations();
        else
            EXPECT_EQ(operations(), first);
    }
    // the chord itself keeps its order: only the drawing differs
    t_object *box = engraved_chord({64, 60, 62});
    ASSERT_EQ(paint(box), 0);
    clear_lines();
    send(box, "flush");
    lines_t sent;
    for (const std::string &line : lines())
        if (line.rfind("out ", 0) == 0)
            sent.push_back(line);
    EXPECT_EQ(sent, (lines_t{"out 1 0", "out 0 64", "out 1 0", "out 0 60", "out 1 0", "out 0 62"}));
}

TEST_F(engraved_boxes, clicked_from_the_top_down_the_chord_draws_as_sent_from_the_bottom_up)
{
    t_object *sent = engraved_chord({60, 62, 64, 65, 67});
    ASSERT_EQ(paint(sent), 0);
    const std::string expected = operations();
    t_object *clicked = engraved_box({{"mode", "1"}});
    for (int n : {67, 65, 64, 62, 60})
        send(clicked, std::to_string(n));
    ASSERT_EQ(paint(clicked), 0);
    EXPECT_EQ(operations(), expected);
}

TEST_F(engraved_boxes, signs_far_apart_share_the_column_by_the_heads)
{
    // C#4 and C#5 are an octave apart: their documents do not meet.
    t_object *box = engraved_chord({61, 73});
    ASSERT_EQ(paint(box), 0);
    const std::vector<glyph_box> signs = accidental_boxes();
    ASSERT_EQ(signs.size(), 2u);
    EXPECT_EQ(signs[0].left, signs[1].left);
}

TEST_F(engraved_boxes, signs_stack_from_the_outside_in)
{
    // F#4 A#4 C#5: the highest and the lowest take the first two columns,
    // the middle one the third.
    t_object *box = engraved_chord({66, 70, 73});
    ASSERT_EQ(paint(box), 0);
    std::vector<glyph_box> signs = accidental_boxes();
    ASSERT_EQ(signs.size(), 3u);
    std::sort(signs.begin(), signs.end(),
              [](const glyph_box &a, const glyph_box &b) { return a.top > b.top; });
    // lowest (F#4), middle (A#4), highest (C#5)
    EXPECT_LT(signs[0].left, signs[2].left) << "the highest is nearest the heads";
    EXPECT_LT(signs[1].left, signs[0].left) << "the middle one is furthest out";
}

struct ledger_case {
    const char *title;
    const char *staffs;
    std::vector<int> chord;
    std::vector<double> ys;   // the ledger lines drawn, from the top down
};

TEST_F(engraved_boxes, ledger_lines_go_between_a_head_and_its_nearest_shown_staff)
{
    // y of staff position p in the default box: 99 - 3 p.
    const ledger_case cases[] = {
        {"G6 on the upper staff", "1", {91}, {}},
        {"C1 on the lower staff", "1", {24}, {}},
        {"A5 on its line", "1", {81}, {63}},
        {"B5 halfway belongs to the main staff", "1", {83}, {63}},
        {"C6 nearer the upper staff", "1", {84}, {57}},
        {"D6 hangs from the upper staff", "1", {86}, {}},
        {"E2 on its line", "1", {40}, {135}},
        {"D2 halfway belongs to the main staff", "1", {38}, {135}},
        {"C2 nearer the lower staff", "1", {36}, {141}},
        {"A7 above the upper staff", "1", {105}, {21}},
        {"C8 above the upper staff", "1", {108}, {15, 21}},
        {"E0 below the lower staff", "1", {16}, {177}},
        {"C4", "1", {60}, {99}},
        {"B3 and D4 need none", "1", {59, 62}, {}},
        {"G6 without the outer staves", "0", {91}, {45, 51, 57, 63}},
        {"C2 without the outer staves", "0", {36}, {135, 141}},
        {"a chord shares its lines", "1", {81, 84, 91, 40, 36}, {57, 63, 135, 141}},
    };
    for (const ledger_case &c : cases) {
        SCOPED_TRACE(c.title);
        t_object *box = engraved_chord(c.chord, {{"staffs", c.staffs}});
        ASSERT_EQ(paint(box), 0);
        EXPECT_EQ(ledger_ys(), c.ys);
    }
}

struct displaced_case {
    const char *title;
    std::vector<int> chord;
    double displaced_line;   // the y of the line under the displaced head
    double other_line;       // the y of a line of the normal column alone, 0: none
};

TEST_F(engraved_boxes, a_displaced_head_on_a_ledger_place_has_its_ledger_line)
{
    const displaced_case cases[] = {
        // B5 sits on A5's line (halfway, it counts for the main staff); C6,
        // displaced, gets its own line, which reaches under it.
        {"B5 C6", {83, 84}, 57, 63},
        // B5 displaced above A5: A5's line runs under both.
        {"A5 B5", {81, 83}, 63, 0},
        {"C4 C#4", {60, 61}, 99, 0},
        // D2, displaced, hangs from E2's line (halfway: the main staff's); C2 has its own.
        {"C2 D2", {36, 38}, 135, 141},
    };
    for (const displaced_case &c : cases) {
        SCOPED_TRACE(c.title);
        t_object *box = engraved_chord(c.chord);
        ASSERT_EQ(paint(box), 0);
        const std::vector<drawn_glyph> heads = glyphs(notehead_id);
        ASSERT_EQ(heads.size(), 2u);
        const double displaced = std::max(heads[0].x, heads[1].x);
        ASSERT_GT(displaced, anchor_head * unit);
        bool found = false;
        for (const drawn_line &l : ledger_lines()) {
            if (l.y1 == c.displaced_line) {
                found = true;
                EXPECT_NEAR(l.x2, displaced + ink_right + overhang, coordinate_tolerance);
            } else {
                EXPECT_EQ(l.y1, c.other_line);
                EXPECT_NEAR(l.x2, anchor_head * unit + ink_right + overhang, coordinate_tolerance);
            }
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(ledger_lines().size(), c.other_line != 0 ? 2u : 1u);
    }
}

TEST_F(engraved_boxes, a_single_notes_ledger_line_overhangs_alike_on_both_sides)
{
    t_object *box = engraved_box();
    ASSERT_EQ(paint(box), 0);
    const std::vector<drawn_line> ledgers = ledger_lines();
    ASSERT_EQ(ledgers.size(), 1u);
    EXPECT_NEAR(ledgers[0].x1, anchor_head * unit + ink_left - overhang, coordinate_tolerance);
    EXPECT_NEAR(ledgers[0].x2, anchor_head * unit + ink_right + overhang, coordinate_tolerance);
    EXPECT_NEAR(glyphs(notehead_id).at(0).y, glyph_top(GLYPH_NOTEHEAD, 99), coordinate_tolerance);
}

TEST_F(engraved_boxes, notes_of_extreme_octaves_draw_ledger_lines_only_inside_the_box)
{
    for (int32_t octave : {INT32_MAX, INT32_MIN, 12, -3}) {
        SCOPED_TRACE(octave);
        t_object *box = engraved_box();
        instance(box)->note.octave = octave;
        ASSERT_EQ(paint(box), 0);
        EXPECT_EQ(glyphs(notehead_id).size(), 1u);
        const std::vector<drawn_line> ledgers = ledger_lines();
        EXPECT_FALSE(ledgers.empty());
        for (const drawn_line &l : ledgers) {
            EXPECT_GE(l.y1, 0);
            EXPECT_LE(l.y1, 198);
        }
    }
}

TEST_F(engraved_boxes, a_large_chord_without_memory_for_its_layout_is_drawn_as_written)
{
    std::vector<int> notes;
    for (int n = 20; n < 120; ++n)
        notes.push_back(n);
    t_object *written = make_box({{"mode", "1"}});
    send(written, chord_message(notes));
    ASSERT_EQ(paint(written), 0);
    const std::string expected = operations();
    t_object *box = engraved_chord(notes);
    ASSERT_EQ(paint(box), 0);
    EXPECT_NE(operations(), expected);
    plexo_sysmem_fail_next(1);
    ASSERT_EQ(paint(box), 0);
    plexo_sysmem_fail_next(0);
    EXPECT_EQ(operations(), expected);
}

}  // namespace
