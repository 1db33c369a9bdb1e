// Painting notes: where the head and its sharp or flat go, which ledger
// lines each note gets with the staves shown and hidden, and how chord
// notes a second apart are moved sideways.
#include "display_test_support.h"

#include <algorithm>
#include <climits>

using namespace box_test;

namespace {

using written_layout = display_fixture;

constexpr double unit = default_unit;
constexpr double ledger_x1 = anchor_ledger_left * unit;
constexpr double ledger_x2 = anchor_ledger_right * unit;

struct head_case {
    const char *message;
    double line_y;               // the y of the note's line or space
    int accidental_slot;         // -1: no accidental
    std::vector<double> ledger_ys;
};

TEST_F(written_layout, a_single_note_places_head_accidental_and_ledger_lines)
{
    const head_case cases[] = {
        {"60", 99, -1, {99}},
        {"61", 99, GLYPH_SHARP, {99}},
        {"-61", 96, GLYPH_FLAT, {}},
        {"Cb4", 99, GLYPH_FLAT, {99}},   // by name: C4's place
        {"B#4", 81, GLYPH_SHARP, {}},
        {"E4", 93, -1, {}},
        {"81", 63, -1, {63}},
        {"84", 57, -1, {57, 63}},
        {"-10", 186, GLYPH_FLAT, {135, 141, 177, 183}},   // Bb-1: on B-1's line, below the lower staves
    };
    for (const head_case &c : cases) {
        SCOPED_TRACE(c.message);
        t_object *box = make_box();
        send(box, c.message);
        ASSERT_EQ(paint(box), 0);
        const std::vector<drawn_glyph> heads = glyphs(notehead_id);
        ASSERT_EQ(heads.size(), 1u);
        EXPECT_NEAR(heads[0].x, anchor_head * unit, coordinate_tolerance);
        EXPECT_NEAR(heads[0].y, glyph_top(GLYPH_NOTEHEAD, c.line_y), coordinate_tolerance);
        EXPECT_NEAR(heads[0].scale, unit, coordinate_tolerance);
        const std::vector<drawn_glyph> sharps = glyphs(sharp_id);
        const std::vector<drawn_glyph> flats = glyphs(flat_id);
        if (c.accidental_slot < 0) {
            EXPECT_TRUE(sharps.empty());
            EXPECT_TRUE(flats.empty());
        } else {
            const std::vector<drawn_glyph> &signs = c.accidental_slot == GLYPH_SHARP ? sharps : flats;
            EXPECT_EQ(sharps.size() + flats.size(), 1u);
            ASSERT_EQ(signs.size(), 1u);
            EXPECT_NEAR(signs[0].x, anchor_accidental * unit, coordinate_tolerance);
            EXPECT_NEAR(signs[0].y, glyph_top(c.accidental_slot, c.line_y), coordinate_tolerance);
        }
        std::vector<double> ys = line_ys(ledger_x1);
        std::sort(ys.begin(), ys.end());
        EXPECT_EQ(ys, c.ledger_ys);
        for (const drawn_line &l : lines_starting_at(ledger_x1))
            EXPECT_NEAR(l.x2, ledger_x2, coordinate_tolerance);
    }
}

struct sized_note_case {
    double height;
    double staff_mid, staff_space;
    bool polyphonic;
    std::vector<const char *> notes;   // the last one is looked at
    int displacement;
    int position;                      // diatonic steps above middle C
    std::vector<int> ledger_places;    // staff spaces below middle C
};

TEST_F(written_layout, notes_follow_the_geometry_of_the_box_height)
{
    const sized_note_case cases[] = {
        {264, 132, 8, false, {"61"}, 0, 0, {0}},
        {99, 49, 3, false, {"-61"}, 0, 1, {}},    // half of 99 truncated
        {100, 50, 3, false, {"84"}, 0, 14, {-7, -6}},
        {264, 132, 8, true, {"60", "62"}, 1, 1, {0}},   // C4's line stays
        {131, 65, 3, true, {"60", "61"}, 2, 0, {0, 0}},
        {200, 100, 6, false, {"21"}, 0, -23, {6, 7}},
    };
    for (const sized_note_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + c.notes.back());
        const double u = glyph_unit_for_space(c.staff_space);
        saved_entries saved;
        if (c.polyphonic)
            saved.push_back({"mode", "1"});
        t_object *box = make_sized_box(c.height, saved);
        for (const char *n : c.notes)
            send(box, n);
        ASSERT_EQ(paint(box), 0);
        const double y = c.staff_mid - c.position * c.staff_space / 2;
        const std::vector<drawn_glyph> heads = glyphs(notehead_id);
        ASSERT_FALSE(heads.empty());
        EXPECT_NEAR(heads.back().x, (anchor_head + anchor_head_shift * c.displacement) * u,
                    coordinate_tolerance);
        EXPECT_NEAR(heads.back().y, glyph_top(GLYPH_NOTEHEAD, y, u), coordinate_tolerance);
        EXPECT_NEAR(heads.back().scale, u, coordinate_tolerance);
        const int sign = c.notes.back()[0] == '-' ? GLYPH_FLAT : GLYPH_SHARP;
        const double sign_left = c.polyphonic ? anchor_chord_accidental : anchor_accidental;
        for (const drawn_glyph &g : glyphs(glyph_table[sign].id)) {
            EXPECT_NEAR(g.x, (sign_left + anchor_accidental_shift * c.displacement) * u,
                        coordinate_tolerance);
            EXPECT_NEAR(g.y, glyph_top(sign, y, u), coordinate_tolerance);
        }
        std::vector<int> places;
        for (const drawn_line &l : lines_starting_at(anchor_ledger_left * u)) {
            EXPECT_NEAR(l.x2, anchor_ledger_right * u, coordinate_tolerance);
            places.push_back(static_cast<int>(std::lround((l.y1 - c.staff_mid) / c.staff_space)));
        }
        std::sort(places.begin(), places.end());
        EXPECT_EQ(places, c.ledger_places);
    }
}

TEST_F(written_layout, ledger_lines_come_after_and_so_over_the_glyphs)
{
    t_object *box = make_box({{"clefs", "0"}, {"staffs", "0"}});
    send(box, "61");
    ASSERT_EQ(paint(box), 0);
    const std::vector<plexo_draw_op> all = ops();
    std::vector<int> kinds;
    for (const plexo_draw_op &op : all)
        if (op.kind == PLEXO_OP_GLYPH || op.kind == PLEXO_OP_LINE)
            kinds.push_back(op.kind);
    EXPECT_EQ(kinds, (std::vector<int>{PLEXO_OP_GLYPH, PLEXO_OP_GLYPH, PLEXO_OP_LINE}));
    EXPECT_EQ(glyphs()[0].id, notehead_id) << "the head before its sharp";
}

/* m values of the ledger lines for a natural number, staves shown/hidden. */
struct ledger_case {
    int natural;
    std::vector<int> shown;
    std::vector<int> hidden;
};

std::vector<int> ledger_places_drawn(const std::vector<double> &ys)
{
    std::vector<int> out;
    for (double y : ys)
        out.push_back(static_cast<int>(std::lround((y - 99) / 6)));
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(written_layout, ledger_lines_by_natural_number_with_staves_shown_and_hidden)
{
    const ledger_case cases[] = {
        {0, {6, 7, 13, 14, 15, 16}, {13, 14, 15, 16}},
        {5, {6, 7, 13, 14, 15, 16}, {13, 14, 15, 16}},
        {7, {6, 7, 13, 14, 15}, {13, 14, 15}},
        {9, {6, 7, 13, 14, 15}, {13, 14, 15}},
        {11, {6, 7, 13, 14}, {13, 14}},
        {12, {6, 7, 13, 14}, {13, 14}},
        {14, {6, 7, 13}, {13}},
        {16, {6, 7, 13}, {13}},
        {17, {6, 7}, {}},
        {35, {6, 7}, {}},
        {36, {6, 7}, {6, 7}},
        {38, {6}, {6}},
        {40, {6}, {6}},
        {41, {}, {}},
        {59, {}, {}},
        {60, {0}, {0}},
        {62, {}, {}},
        {79, {}, {}},
        {81, {-6}, {-6}},
        {83, {-6}, {-6}},
        {84, {-7, -6}, {-7, -6}},
        {86, {-7, -6}, {}},
        {103, {-7, -6}, {}},
        {105, {-13, -7, -6}, {-13}},
        {108, {-14, -13, -7, -6}, {-14, -13}},
        {112, {-15, -14, -13, -7, -6}, {-15, -14, -13}},
        {115, {-16, -15, -14, -13, -7, -6}, {-16, -15, -14, -13}},
        {127, {-16, -15, -14, -13, -7, -6}, {-16, -15, -14, -13}},
    };
    for (const ledger_case &c : cases) {
        for (bool shown : {true, false}) {
            SCOPED_TRACE(std::to_string(c.natural) + (shown ? " staves shown" : " staves hidden"));
            t_object *box = make_box({{"staffs", shown ? "1" : "0"}});
            send(box, std::to_string(c.natural));
            ASSERT_EQ(paint(box), 0);
            EXPECT_EQ(ledger_places_drawn(line_ys(ledger_x1)), shown ? c.shown : c.hidden);
        }
    }
}

TEST_F(written_layout, a_sharp_or_flat_stands_on_the_natural_of_its_letter)
{
    // C#4 and a Cb4 written by name both take C4's ledger line; Db4 none.
    // With the staves hidden C#6 keeps its lines, Db6 (on D6's place) has none.
    const std::pair<const char *, std::vector<int>> cases[] = {
        {"61", {0}}, {"Cb4", {0}}, {"-61", {}}, {"85", {-7, -6}}, {"-85", {}},
    };
    for (const auto &[message, places] : cases) {
        SCOPED_TRACE(message);
        t_object *box = make_box({{"staffs", "0"}});
        send(box, message);
        ASSERT_EQ(paint(box), 0);
        EXPECT_EQ(ledger_places_drawn(line_ys(ledger_x1)), places);
    }
}

struct displacement_case {
    std::vector<const char *> chord;   // notes sent in polyphonic mode, in order
    std::vector<int> displacements;
};

TEST_F(written_layout, chord_notes_a_second_apart_are_moved_sideways)
{
    const displacement_case cases[] = {
        {{"60", "62", "64"}, {0, 1, 0}},
        {{"60", "62", "64", "65", "67"}, {0, 1, 0, 1, 0}},
        {{"60", "61"}, {0, 2}},
        {{"60", "61", "62"}, {0, 2, 1}},
        {{"60", "62", "63"}, {0, 1, 3}},
        {{"60", "61", "62", "63"}, {0, 2, 1, 3}},
        {{"59", "60"}, {0, 1}},
        {{"60", "64", "65"}, {0, 0, 1}},
        {{"60", "74"}, {0, 0}},     // D5 is more than six semitones up
        {{"62", "60"}, {0, 0}},
        {{"72", "60"}, {0, 2}},     // falling: same step
        {{"-61", "-63"}, {0, 1}},
        {{"-61", "62"}, {0, 0}},    // 62 is more than six above -61
        {{"60", "60"}, {0, 2}},     // a duplicate entry
        {{"60", "60", "60"}, {0, 2, 2}},
    };
    for (const displacement_case &c : cases) {
        std::string title;
        for (const char *n : c.chord)
            title += std::string(n) + " ";
        SCOPED_TRACE(title);
        t_object *box = make_box({{"mode", "1"}});
        for (const char *n : c.chord)
            send(box, n);
        for (int round = 0; round < 2; ++round) {   // the state starts afresh each paint
            ASSERT_EQ(paint(box), 0);
            std::vector<int> found;
            for (const drawn_glyph &head : glyphs(notehead_id))
                found.push_back(static_cast<int>(
                    std::lround((head.x / unit - anchor_head) / anchor_head_shift)));
            EXPECT_EQ(found, c.displacements) << "paint " << round;
        }
    }
}

TEST_F(written_layout, chord_accidentals_sit_further_left_and_move_with_their_head)
{
    t_object *box = make_box({{"mode", "1"}});
    send(box, "60");
    send(box, "61");   // displacement 2
    send(box, "-70");  // Bb4, far above: displacement 0
    ASSERT_EQ(paint(box), 0);
    const std::vector<drawn_glyph> sharps = glyphs(sharp_id);
    const std::vector<drawn_glyph> flats = glyphs(flat_id);
    ASSERT_EQ(sharps.size(), 1u);
    ASSERT_EQ(flats.size(), 1u);
    EXPECT_NEAR(sharps[0].x, (anchor_chord_accidental + anchor_accidental_shift * 2) * unit,
                coordinate_tolerance);
    EXPECT_NEAR(sharps[0].y, glyph_top(GLYPH_SHARP, 99), coordinate_tolerance);
    EXPECT_NEAR(flats[0].x, anchor_chord_accidental * unit, coordinate_tolerance);
    EXPECT_NEAR(flats[0].y, glyph_top(GLYPH_FLAT, 99 - 6 * 3), coordinate_tolerance);
    EXPECT_EQ(line_ys(ledger_x1), (std::vector<double>{99, 99})) << "ledger lines do not move";
}

TEST_F(written_layout, missing_note_glyphs_are_left_out_silently)
{
    const int slots[] = {GLYPH_NOTEHEAD, GLYPH_SHARP, GLYPH_FLAT};
    for (int slot : slots) {
        SCOPED_TRACE(slot);
        missing_glyph_text missing(slot);
        t_object *box = make_box({{"mode", "1"}});
        send(box, "61");
        send(box, "-63");
        clear_lines();
        ASSERT_EQ(paint(box), 0);
        EXPECT_TRUE(errors().empty());
        EXPECT_EQ(glyphs(notehead_id).size(), slot == GLYPH_NOTEHEAD ? 0u : 2u);
        EXPECT_EQ(glyphs(sharp_id).size(), slot == GLYPH_SHARP ? 0u : 1u);
        EXPECT_EQ(glyphs(flat_id).size(), slot == GLYPH_FLAT ? 0u : 1u);
        EXPECT_EQ(line_ys(ledger_x1), std::vector<double>{99}) << "C#4 keeps its ledger line";
    }
}

TEST_F(written_layout, notes_of_extreme_octaves_are_placed_without_overflow)
{
    // A record with an octave at the end of the 32-bit range: its place and
    // its natural number are worked out without overflowing, and it gets
    // every ledger line beyond its staves.
    const std::pair<int32_t, std::vector<int>> cases[] = {
        {INT32_MAX, {-16, -15, -14, -13, -7, -6}},
        {INT32_MIN, {6, 7, 13, 14, 15, 16}},
    };
    for (const auto &[octave, places] : cases) {
        SCOPED_TRACE(octave);
        t_object *box = make_box();
        pitchstaff_instance *x = instance(box);
        x->note.octave = octave;
        ASSERT_EQ(paint(box), 0);
        const std::vector<drawn_glyph> heads = glyphs(notehead_id);
        ASSERT_EQ(heads.size(), 1u);
        const double expected_y =
            glyph_top(GLYPH_NOTEHEAD, 99 - (static_cast<double>(octave) - 5) * 3 * 7);
        EXPECT_DOUBLE_EQ(heads[0].y, expected_y);
        EXPECT_EQ(ledger_places_drawn(line_ys(ledger_x1)), places);
    }
}

}  // namespace
