// The written layout (engrave 0), read on the layout's list: where the
// head and its sharp or flat go, which ledger lines each note gets with the
// staves shown and hidden, and how chord notes a second apart are moved
// sideways. The notes are given as a box's inlet takes them.
#include "layout_test_support.h"

#include <algorithm>
#include <climits>

namespace {

using written_layout = layout_test::layout_fixture;

// Positions in the layout are glyph anchors times this scale. It belongs to a staff space of 6,
// which is what the tests using the default box rely on, with C4's line at y = 99.
constexpr double unit = glyph_unit_for_space(6);
constexpr double ledger_x1 = anchor_ledger_left * unit;
constexpr double ledger_x2 = anchor_ledger_right * unit;
// Allows for rounding when the test and the layout multiply the same anchors and scale in a
// different order.
constexpr double coordinate_tolerance = 1e-9;

/* The y of a glyph's top-left corner when its reference line lies at y. */
constexpr double glyph_top(int slot, double y, double u = unit)
{
    // line_y is stored in the glyph's own units, so it is scaled by u before being taken off the y
    // in the box.
    return y - glyph_table[slot].line_y * u;
}

struct head_case {
    const char *message;
    double line_y;               // the y of the note's line or space
    int accidental_slot;         // -1: no accidental
    std::vector<double> ledger_ys;
};

// Runs in single-note mode, where the layout draws `current`. Ledger lines are told apart from
// staff lines by their left end, ledger_x1, since both kinds are in the same list.
TEST_F(written_layout, a_single_note_places_head_accidental_and_ledger_lines)
{
    // A diatonic step is half a staff space, 3 units, so y = 99 - 3 * steps above C4. B#4 is six
    // steps up, 99 - 18 = 81. Bb-1 is 29 steps down, 99 + 87 = 186, which passes the lines at 135,
    // 141, 177 and 183.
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
        current = note_of(c.message);
        const std::vector<placed_item> items = box_items();
        // The size has to be asserted before heads[0] is read; an empty list would otherwise be
        // indexed past its end.
        const std::vector<placed_item> heads = glyphs_of(items, GLYPH_NOTEHEAD);
        ASSERT_EQ(heads.size(), 1u);
        EXPECT_NEAR(heads[0].x1, anchor_head * unit, coordinate_tolerance);
        EXPECT_NEAR(heads[0].y1, glyph_top(GLYPH_NOTEHEAD, c.line_y), coordinate_tolerance);
        EXPECT_NEAR(heads[0].scale, unit, coordinate_tolerance);
        const std::vector<placed_item> sharps = glyphs_of(items, GLYPH_SHARP);
        const std::vector<placed_item> flats = glyphs_of(items, GLYPH_FLAT);
        if (c.accidental_slot < 0) {
            EXPECT_TRUE(sharps.empty());
            EXPECT_TRUE(flats.empty());
        } else {
            const std::vector<placed_item> &signs = c.accidental_slot == GLYPH_SHARP ? sharps : flats;
            // The combined count also shows that the opposite sign is absent, which looking at
            // `signs` alone would not.
            EXPECT_EQ(sharps.size() + flats.size(), 1u);
            ASSERT_EQ(signs.size(), 1u);
            EXPECT_NEAR(signs[0].x1, anchor_accidental * unit, coordinate_tolerance);
            EXPECT_NEAR(signs[0].y1, glyph_top(c.accidental_slot, c.line_y), coordinate_tolerance);
        }
        std::vector<double> ys = line_ys(items, ledger_x1);
        std::sort(ys.begin(), ys.end());
        // The order in which the ledger lines are emitted is not part of the contract, so they are
        // sorted first. The expected values are whole numbers and are compared exactly.
        EXPECT_EQ(ys, c.ledger_ys);
        for (const placed_item &l : lines_from(items, ledger_x1))
            EXPECT_NEAR(l.x2, ledger_x2, coordinate_tolerance);
    }
}

struct sized_note_case {
    double height;
    // In the table below each staff_mid is half the height rounded down, and each staff_space is
    // height / 33 rounded down: 131 gives 65 and 3, 264 gives 132 and 8.
    double staff_mid, staff_space;
    bool polyphonic;
    std::vector<const char *> notes;   // the last one is looked at
    // A multiplier from 0 to 3 for the sideways shift. Head and accidental use the same multiplier
    // but have shift widths of their own.
    int displacement;
    int position;                      // diatonic steps above middle C
    std::vector<int> ledger_places;    // staff spaces below middle C
};

// Repeats the placement checks at other box sizes, with scale, middle and staff space all taken
// from the row instead of the constants for a space of 6.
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
        view.mode = c.polyphonic;
        // The fixture lives through the whole loop, so notes of the previous row would still be in
        // the chord.
        linklist_clear(chord);
        for (const char *n : c.notes) {
            if (c.polyphonic)
                add_note(n);
            // Set in both modes, but a polyphonic layout draws the chord alone: the row with 60
            // and 61 expects two ledger lines, not a third for `current`.
            current = note_of(n);
        }
        const std::vector<placed_item> items = box_items(75, c.height);
        // Computed in double, so half spaces survive. For -61 in the box of height 99 this is 49 -
        // 1 * 3 / 2 = 47.5.
        const double y = c.staff_mid - c.position * c.staff_space / 2;
        const std::vector<placed_item> heads = glyphs_of(items, GLYPH_NOTEHEAD);
        ASSERT_FALSE(heads.empty());
        // Heads come out in the order the notes were added, so the last head belongs to the last
        // note of the row.
        EXPECT_NEAR(heads.back().x1, (anchor_head + anchor_head_shift * c.displacement) * u,
                    coordinate_tolerance);
        EXPECT_NEAR(heads.back().y1, glyph_top(GLYPH_NOTEHEAD, y, u), coordinate_tolerance);
        EXPECT_NEAR(heads.back().scale, u, coordinate_tolerance);
        const int sign = c.notes.back()[0] == '-' ? GLYPH_FLAT : GLYPH_SHARP;
        const double sign_left = c.polyphonic ? anchor_chord_accidental : anchor_accidental;
        // The loop does not run for rows without an accidental, such as 84. A row may hold at most
        // one accidental, and it must be on the last note, because y and displacement describe
        // that note.
        for (const placed_item &g : glyphs_of(items, sign)) {
            EXPECT_NEAR(g.x1, (sign_left + anchor_accidental_shift * c.displacement) * u,
                        coordinate_tolerance);
            EXPECT_NEAR(g.y1, glyph_top(sign, y, u), coordinate_tolerance);
        }
        std::vector<int> places;
        for (const placed_item &l : lines_from(items, anchor_ledger_left * u)) {
            EXPECT_NEAR(l.x2, anchor_ledger_right * u, coordinate_tolerance);
            // Turns y back into a place, counted downwards from middle C's line, so lines above it
            // are negative. With a middle of 50 and a space of 3, y = 29 gives -7.
            places.push_back(static_cast<int>(std::lround((l.y1 - c.staff_mid) / c.staff_space)));
        }
        std::sort(places.begin(), places.end());
        EXPECT_EQ(places, c.ledger_places);
    }
}

// List order is drawing order: a later item covers an earlier one.
TEST_F(written_layout, ledger_lines_come_after_and_so_over_the_glyphs)
{
    // With clefs and staves off, the list holds just what the note itself produces, so items can
    // be checked by fixed index.
    view.clefs = 0;
    view.staffs = 0;
    current = note_of("61");
    const std::vector<placed_item> items = box_items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].slot, GLYPH_NOTEHEAD) << "the head before its sharp";
    EXPECT_EQ(items[1].slot, GLYPH_SHARP);
    EXPECT_EQ(items[2].kind, PLACED_LINE);
}

/* m values of the ledger lines for a natural number, staves shown/hidden. */
struct ledger_case {
    int natural;
    std::vector<int> shown;
    std::vector<int> hidden;
};

// Inverts y = 99 + 6 * m for the default box: 135 becomes 6 and 57 becomes -7. The result is
// sorted, so callers list places from top to bottom.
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
    // With staves shown, a note gets every ledger line between C4's side and itself that no staff
    // covers. Hidden, it keeps only the group it lies in: 36 sits on place 7 and keeps 6 and 7,
    // while 35, half a space lower, loses both. The lines stop at 16 either way: 0 lies at 17.5
    // and 127 at -19.5, yet neither gets a line at 17 or -17.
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
            view.staffs = shown;
            current = note_of(std::to_string(c.natural));
            EXPECT_EQ(ledger_places_drawn(line_ys(box_items(), ledger_x1)),
                      shown ? c.shown : c.hidden);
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
    // The letter decides, not the sounding number. Cb4 sounds as 59, which has no ledger line, but
    // takes the line of 60; 85 and -85 sound alike, yet follow the rows of 84 and 86 in the table
    // above.
    for (const auto &[message, places] : cases) {
        SCOPED_TRACE(message);
        view.staffs = 0;
        current = note_of(message);
        EXPECT_EQ(ledger_places_drawn(line_ys(box_items(), ledger_x1)), places);
    }
}

struct displacement_case {
    std::vector<const char *> chord;   // notes sent in polyphonic mode, in order
    std::vector<int> displacements;
};

// The expected numbers depend on the order in which notes were added, not only on which notes are
// held.
TEST_F(written_layout, chord_notes_a_second_apart_are_moved_sideways)
{
    // A second above an unmoved head gives 1, a shared letter gives 2, and both together give 3:
    // 63 is a second above 60 and shares D with 62. Heads alternate in a run of seconds, so 64
    // goes back to 0 because 62 has already moved. The six-semitone limit uses signed numbers and
    // looks upwards only, which is why 62 after -61 stays at 0 while 60 after 72 still counts as
    // the same step.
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
        view.mode = 1;
        linklist_clear(chord);
        for (const char *n : c.chord)
            add_note(n);
        for (int round = 0; round < 2; ++round) {   // the state starts afresh each layout
            std::vector<int> found;
            // Solves x1 = (anchor_head + anchor_head_shift * d) * unit for d. The heads must come
            // out in chord order for the lists to match.
            for (const placed_item &head : glyphs_of(box_items(), GLYPH_NOTEHEAD))
                found.push_back(static_cast<int>(
                    std::lround((head.x1 / unit - anchor_head) / anchor_head_shift)));
            EXPECT_EQ(found, c.displacements) << "layout " << round;
        }
    }
}

// Polyphonic mode starts accidentals from anchor_chord_accidental instead of anchor_accidental,
// then adds the shift of the note's own head.
TEST_F(written_layout, chord_accidentals_sit_further_left_and_move_with_their_head)
{
    view.mode = 1;
    add_note("60");
    add_note("61");   // displacement 2
    add_note("-70");  // Bb4, far above: displacement 0
    const std::vector<placed_item> items = box_items();
    const std::vector<placed_item> sharps = glyphs_of(items, GLYPH_SHARP);
    const std::vector<placed_item> flats = glyphs_of(items, GLYPH_FLAT);
    ASSERT_EQ(sharps.size(), 1u);
    ASSERT_EQ(flats.size(), 1u);
    EXPECT_NEAR(sharps[0].x1, (anchor_chord_accidental + anchor_accidental_shift * 2) * unit,
                coordinate_tolerance);
    EXPECT_NEAR(sharps[0].y1, glyph_top(GLYPH_SHARP, 99), coordinate_tolerance);
    EXPECT_NEAR(flats[0].x1, anchor_chord_accidental * unit, coordinate_tolerance);
    // B4 is six steps above C4, which is three staff spaces of 6, so its line lies at 81.
    EXPECT_NEAR(flats[0].y1, glyph_top(GLYPH_FLAT, 99 - 6 * 3), coordinate_tolerance);
    // C4 and C#4 each bring their own line at 99, both from the unshifted left end although the
    // second head has moved. Bb4 needs none.
    EXPECT_EQ(line_ys(items, ledger_x1), (std::vector<double>{99, 99}))
        << "ledger lines do not move";
}

// Each glyph is taken away in turn; the other two and the ledger line must come out as usual.
TEST_F(written_layout, missing_note_glyphs_are_left_out_silently)
{
    const int slots[] = {GLYPH_NOTEHEAD, GLYPH_SHARP, GLYPH_FLAT};
    view.mode = 1;
    add_note("61");
    add_note("-63");
    for (int slot : slots) {
        SCOPED_TRACE(slot);
        t_jsvg *document = documents[slot];
        documents[slot] = nullptr;
        const std::vector<placed_item> items = box_items();
        // Put back before the checks, so that the next slot is tried with a full set of documents.
        documents[slot] = document;
        EXPECT_FALSE(report.missing_clef[GLYPH_TREBLE_CLEF] || report.missing_clef[GLYPH_BASS_CLEF])
            << "nothing to report";
        EXPECT_EQ(glyphs_of(items, GLYPH_NOTEHEAD).size(), slot == GLYPH_NOTEHEAD ? 0u : 2u);
        EXPECT_EQ(glyphs_of(items, GLYPH_SHARP).size(), slot == GLYPH_SHARP ? 0u : 1u);
        EXPECT_EQ(glyphs_of(items, GLYPH_FLAT).size(), slot == GLYPH_FLAT ? 0u : 1u);
        // The single line is C#4's, as Eb4 lies clear of C4's line. It is expected even in the
        // round without a notehead, so ledger lines do not depend on the head being drawn.
        EXPECT_EQ(line_ys(items, ledger_x1), std::vector<double>{99})
            << "C#4 keeps its ledger line";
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
        current = note_of("60");
        // Only the octave is replaced, and the record's number stays that of C4. The outermost
        // ledger lines expected here therefore have to come from the octave.
        current.octave = octave;
        const std::vector<placed_item> items = box_items();
        const std::vector<placed_item> heads = glyphs_of(items, GLYPH_NOTEHEAD);
        ASSERT_EQ(heads.size(), 1u);
        // C4 has octave 5 in a record, and an octave is seven steps of 3 units. The cast comes
        // before the subtraction because INT32_MIN - 5 does not fit in 32 bits.
        const double expected_y =
            glyph_top(GLYPH_NOTEHEAD, 99 - (static_cast<double>(octave) - 5) * 3 * 7);
        // The y is around 4.5e10, where neighbouring doubles are several millionths apart, so a
        // fixed tolerance of 1e-9 would mean exact equality. This comparison scales with the
        // value.
        EXPECT_DOUBLE_EQ(heads[0].y1, expected_y);
        EXPECT_EQ(ledger_places_drawn(line_ys(items, ledger_x1)), places);
    }
}

}  // namespace
