// Painting a box: the background, the twenty staff lines in their order,
// the clefs at their anchors, what the staffs and clefs switches leave out,
// missing clef glyphs, the geometry at other box heights, and the engrave
// attribute's wiring. Where the notes go is read on the layout's list, in
// written_layout_test.cpp and the engraved tests.
#include "display_test_support.h"

#include <algorithm>
#include <sstream>

using namespace box_test;

namespace {

using drawer = display_fixture;

/* The twenty staff lines of a 198-high box in drawing order: the outer
 * staves first, below then above middle C for each k. */
const std::vector<double> default_staff_ys = {
    147, 51, 153, 45, 159, 39, 165, 33, 171, 27,   // k = 8 to 12
    105, 93, 111, 87, 117, 81, 123, 75, 129, 69,   // k = 1 to 5
};

// Everything here follows from the default 75 by 198 box with staff space 6 and middle C at y 99:
// a staff line runs from x 6 to 75 - 6 - 1 = 68, and the clefs' reference lines lie two spaces
// either side of the middle, at 87 and 111.
TEST_F(drawer, default_box_fills_then_draws_staves_clefs_and_the_note)
{
    t_object *box = make_box();
    ASSERT_EQ(paint(box), 0);

    const std::vector<plexo_draw_op> fills = ops_of(PLEXO_OP_FILL);
    ASSERT_EQ(fills.size(), 1u);
    // The first four values of a fill are its rectangle, the next four its colour.
    const std::vector<double> white_box = {0, 0, 75, 198, 1, 1, 1, 1};
    EXPECT_EQ(std::vector<double>(fills[0].v, fills[0].v + 8), white_box);
    EXPECT_EQ(ops().front().kind, PLEXO_OP_FILL) << "the background comes first";

    // Selecting by the start x leaves out C4's ledger line, which starts further right, so the
    // count is of staff lines alone and the indices match default_staff_ys.
    const std::vector<drawn_line> staff = lines_starting_at(6);
    ASSERT_EQ(staff.size(), default_staff_ys.size());
    for (std::size_t i = 0; i < staff.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(staff[i].y1, default_staff_ys[i]);
        EXPECT_DOUBLE_EQ(staff[i].y2, default_staff_ys[i]);
        EXPECT_DOUBLE_EQ(staff[i].x2, 68);
    }

    const std::vector<drawn_glyph> drawn = glyphs();
    ASSERT_EQ(drawn.size(), 3u) << "two clefs and the head of C4";
    EXPECT_EQ(drawn[0].id, treble_clef_id);
    const double clef_x = 6 + anchor_clef_indent * default_unit;
    EXPECT_NEAR(drawn[0].x, clef_x, coordinate_tolerance);
    EXPECT_NEAR(drawn[0].y, glyph_top(GLYPH_TREBLE_CLEF, 87), coordinate_tolerance) << "G4 line";
    EXPECT_EQ(drawn[1].id, bass_clef_id);
    EXPECT_NEAR(drawn[1].x, clef_x, coordinate_tolerance);
    EXPECT_NEAR(drawn[1].y, glyph_top(GLYPH_BASS_CLEF, 111), coordinate_tolerance) << "F3 line";
    EXPECT_EQ(drawn[2].id, notehead_id);
    for (const drawn_glyph &g : drawn)
        EXPECT_NEAR(g.scale, default_unit, coordinate_tolerance) << g.id;
    EXPECT_TRUE(errors().empty());
}

// The alpha of 0.5 differs from the opaque default, so all four components have to reach the
// drawing, not just the three colours.
TEST_F(drawer, lines_take_the_foreground_colour)
{
    t_object *box = make_box({{"fgcolor", "0.25 0.5 0.75 0.5"}});
    ASSERT_EQ(paint(box), 0);
    const std::vector<plexo_draw_op> colours = ops_of(PLEXO_OP_COLOR);
    ASSERT_FALSE(colours.empty());
    const std::vector<double> fg = {0.25, 0.5, 0.75, 0.5};
    EXPECT_EQ(std::vector<double>(colours.back().v, colours.back().v + 4), fg);
    // Kept in one named copy because ops() builds a new vector at each call, and the two iterators
    // compared below must point into the same one.
    const std::vector<plexo_draw_op> all = ops();
    const auto first_of = [&](int kind) {
        return std::find_if(all.begin(), all.end(),
                            [kind](const plexo_draw_op &op) { return op.kind == kind; });
    };
    EXPECT_LT(first_of(PLEXO_OP_COLOR), first_of(PLEXO_OP_LINE)) << "coloured before drawing";
}

// One setting of the two switches, given as saved attribute text, with the number of staff lines
// and clef glyphs the paint must then contain.
struct switch_case {
    const char *title;
    const char *staffs;
    const char *clefs;
    std::size_t staff_lines;
    std::size_t clef_glyphs;
};

TEST_F(drawer, staffs_and_clefs_switches_leave_out_their_part_only)
{
    const switch_case cases[] = {
        {"both on", "1", "1", 20, 2},
        {"staffs off", "0", "1", 0, 2},
        {"clefs off", "1", "0", 20, 0},
        {"both off", "0", "0", 0, 0},
    };
    for (const switch_case &c : cases) {
        SCOPED_TRACE(c.title);
        t_object *box = make_box({{"staffs", c.staffs}, {"clefs", c.clefs}});
        ASSERT_EQ(paint(box), 0);
        // With the staffs off this finds nothing even though a ledger line is still drawn, since
        // that one starts at 42.12 and not at 6.
        EXPECT_EQ(lines_starting_at(6).size(), c.staff_lines);
        EXPECT_EQ(glyphs(treble_clef_id).size() + glyphs(bass_clef_id).size(), c.clef_glyphs);
        EXPECT_EQ(glyphs(notehead_id).size(), 1u) << "the note is always drawn";
        EXPECT_EQ(line_ys(42.12), std::vector<double>{99}) << "C4 keeps its ledger line";
        EXPECT_EQ(ops_of(PLEXO_OP_FILL).size(), 1u);
    }
}

// A glyph slot whose text is taken away, the clefs switch, the exact errors one paint must give,
// and the id of the clef that must still appear. A null still_drawn skips that last check, as when
// the clefs are off.
struct missing_clef_case {
    int slot;
    const char *clefs;
    lines_t expected_errors;
    const char *still_drawn;
};

TEST_F(drawer, a_missing_clef_is_reported_at_every_paint_while_clefs_are_shown)
{
    const missing_clef_case cases[] = {
        {GLYPH_TREBLE_CLEF, "1", {"error pitchstaff: can't find treble clef resource"},
         bass_clef_id},
        {GLYPH_BASS_CLEF, "1", {"error pitchstaff: can't find bass clef resource"},
         treble_clef_id},
        {GLYPH_TREBLE_CLEF, "0", {}, nullptr},
    };
    for (const missing_clef_case &c : cases) {
        SCOPED_TRACE(c.slot);
        // Must come before make_box, as the glyph is missing only from boxes made while the text
        // is gone. Its destructor puts the text back at the end of each round of the loop, so the
        // next case starts with both clefs available.
        missing_glyph_text missing(c.slot);
        t_object *box = make_box({{"clefs", c.clefs}});
        for (int round = 0; round < 2; ++round) {
            // Empties the transcript before each paint, so that the second round shows the error
            // being given again rather than left over from the first.
            clear_lines();
            ASSERT_EQ(paint(box), 0);
            EXPECT_EQ(errors(), c.expected_errors) << "paint " << round;
            EXPECT_EQ(lines_starting_at(6).size(), 20u);
            EXPECT_EQ(glyphs(notehead_id).size(), 1u);
            if (c.still_drawn) {
                EXPECT_EQ(glyphs(c.still_drawn).size(), 1u);
            }
        }
    }
}

TEST_F(drawer, both_clefs_missing_give_both_texts_treble_first)
{
    // Both texts must be gone before the box is made. The expected list is compared in order, so
    // the bass error coming first would fail.
    missing_glyph_text treble(GLYPH_TREBLE_CLEF);
    missing_glyph_text bass(GLYPH_BASS_CLEF);
    t_object *box = make_box();
    ASSERT_EQ(paint(box), 0);
    EXPECT_EQ(errors(), (lines_t{"error pitchstaff: can't find treble clef resource",
                                 "error pitchstaff: can't find bass clef resource"}));
}

// A box size and what must be derived from it: the y of middle C, the distance between staff
// lines, the glyph scale and the x where staff lines end.
struct geometry_case {
    double width, height;
    double staff_mid, staff_space, glyph_unit, right;
};

// The middle is half the height and the staff space a 33rd of it, both truncated, and lines end
// one space and one pixel short of the truncated width. For 200 by 264 that gives 132, 264 / 33 =
// 8 and 200 - 8 - 1 = 191; for 75.9 by 100 it gives 50, 3 and 75 - 3 - 1 = 71.
TEST_F(drawer, geometry_follows_the_truncated_box_size)
{
    const geometry_case cases[] = {
        {75, 198, 99, 6, glyph_unit_for_space(6), 68},
        {75, 199, 99, 6, glyph_unit_for_space(6), 68},     // half of 199 truncated
        {75.9, 100, 50, 3, glyph_unit_for_space(3), 71},   // the width is truncated too
        {200, 264, 132, 8, glyph_unit_for_space(8), 191},
    };
    for (const geometry_case &c : cases) {
        SCOPED_TRACE(c.height);
        t_object *box = make_sized_box(c.height, {}, c.width);
        ASSERT_EQ(paint(box), 0);
        const std::vector<drawn_line> staff = lines_starting_at(c.staff_space);
        ASSERT_EQ(staff.size(), 20u);
        // The first line drawn is the one eight spaces below the middle and the twentieth the one
        // five above it: 99 + 48 = 147 and 99 - 30 = 69 in the default box.
        EXPECT_DOUBLE_EQ(staff[0].y1, c.staff_mid + 8 * c.staff_space);
        EXPECT_DOUBLE_EQ(staff[19].y1, c.staff_mid - 5 * c.staff_space);
        EXPECT_DOUBLE_EQ(staff[0].x2, c.right);
        const std::vector<drawn_glyph> treble = glyphs(treble_clef_id);
        ASSERT_EQ(treble.size(), 1u);
        EXPECT_NEAR(treble[0].scale, c.glyph_unit, coordinate_tolerance);
        EXPECT_NEAR(treble[0].x, c.staff_space + anchor_clef_indent * c.glyph_unit,
                    coordinate_tolerance);
        EXPECT_NEAR(treble[0].y,
                    glyph_top(GLYPH_TREBLE_CLEF, c.staff_mid - 2 * c.staff_space, c.glyph_unit),
                    coordinate_tolerance);
    }
}

// Below a height of 33 the staff space truncates to 0, so every offset from the middle vanishes:
// at height 32 each line lies at y 16 and glyphs get scale 0. Painting must still succeed and draw
// the usual number of lines.
TEST_F(drawer, a_box_lower_than_33_collapses_onto_the_middle_without_error)
{
    t_object *box = make_sized_box(32);
    ASSERT_EQ(paint(box), 0);
    // Takes all lines without filtering by their start, because with a staff space of 0 the start
    // x is no longer a sure way to tell staff lines from ledger lines.
    const std::vector<drawn_line> lines = drawn_lines();
    ASSERT_EQ(lines.size(), 21u) << "twenty staff lines and the C4 ledger line";
    for (const drawn_line &l : lines)
        EXPECT_DOUBLE_EQ(l.y1, 16);
    for (const drawn_glyph &g : glyphs())
        EXPECT_EQ(g.scale, 0);
    EXPECT_TRUE(errors().empty());
}

TEST_F(drawer, absurd_box_sizes_saturate_instead_of_overflowing)
{
    // Sizes with no 32-bit integer form are taken as the nearest end of the
    // range, and what is derived from them is worked out without overflow.
    struct absurd_case {
        double size;
        double staff_mid, staff_space, right;
    };
    // The middle is the end of the range itself, not half of it, because half of 1e300 is still
    // far outside 32 bits. The space is 2147483647 / 33 truncated to 65075262, with the sign kept
    // for the negative size.
    const absurd_case cases[] = {
        {1e300, 2147483647.0, 65075262.0, 2147483647.0 - 65075262.0 - 1},
        {-1e300, -2147483648.0, -65075262.0, -2147483648.0 + 65075262.0 - 1},
    };
    for (const absurd_case &c : cases) {
        SCOPED_TRACE(c.size);
        // The size reaches the box as text. std::to_string writes it in fixed notation, so 1e300
        // arrives as a number of 301 digits without an exponent.
        t_object *box = make_sized_box(c.size, {}, c.size);
        ASSERT_EQ(paint(box), 0);
        EXPECT_EQ(ops_of(PLEXO_OP_FILL).size(), 1u);
        const std::vector<drawn_line> staff = lines_starting_at(c.staff_space);
        ASSERT_EQ(staff.size(), 20u);
        // Worked out in doubles, since the result lies outside the 32-bit range: 2147483647 + 8 *
        // 65075262 = 2668085743.
        EXPECT_DOUBLE_EQ(staff[0].y1, c.staff_mid + 8 * c.staff_space);
        EXPECT_DOUBLE_EQ(staff[0].x2, c.right);
    }
}

// One box goes through both modes: an empty chord, then a chord of two notes, then the same
// contents seen in monophonic mode. The order matters, because the last step relies on the notes
// sent before it.
TEST_F(drawer, polyphonic_mode_draws_the_chord_and_monophonic_the_current_note)
{
    t_object *poly = make_box({{"mode", "1"}});
    ASSERT_EQ(paint(poly), 0);
    EXPECT_TRUE(glyphs(notehead_id).empty()) << "an empty chord draws no note";
    EXPECT_EQ(lines_starting_at(6).size(), 20u);
    EXPECT_EQ(glyphs(treble_clef_id).size(), 1u);

    send(poly, "72");
    send(poly, "76");
    ASSERT_EQ(paint(poly), 0);
    EXPECT_EQ(glyphs(notehead_id).size(), 2u);

    // The temporary vector lives until the whole call has returned, so the pointer from data()
    // stays valid while the attribute is being set.
    ASSERT_EQ(plexo_attr_set(poly, gensym("mode"), 1, std::vector<t_atom>{long_atom(0)}.data()),
              0);
    ASSERT_EQ(paint(poly), 0);
    const std::vector<drawn_glyph> heads = glyphs(notehead_id);
    ASSERT_EQ(heads.size(), 1u) << "only the current note, though the chord holds two";
    // E5 is the last note sent. It lies nine staff positions above C4, each half a space or 3
    // high, so its line is at 99 - 27 = 72.
    EXPECT_NEAR(heads[0].y, glyph_top(GLYPH_NOTEHEAD, 99 - 9 * 3), coordinate_tolerance) << "E5";
}


/* The drawing operations of the last paint as text, to compare paints. */
std::string operations_of(const std::vector<plexo_draw_op> &all)
{
    std::ostringstream out;
    for (const plexo_draw_op &op : all) {
        // Fill is left out of this text; op_texts below includes it. Values are written with the
        // stream's default six significant digits, so equal texts mean equal to that precision.
        out << op.kind << " " << op.id;
        for (double v : op.v)
            out << " " << v;
        out << "\n";
    }
    return out.str();
}

// The notes come from the top down and lie mostly a step apart, an order and spacing that
// engraving would draw differently, so a box that engraved by default would not match in
// polyphonic mode.
TEST_F(drawer, engrave_is_off_by_default_and_draws_as_written_then)
{
    for (const char *mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        t_object *written = make_box({{"mode", mode}});
        t_object *off = make_box({{"mode", mode}, {"engrave", "0"}});
        // Both boxes get the same messages in the same order, which leaves the engrave setting as
        // the only difference between them.
        for (t_object *box : {written, off}) {
            send(box, "chord 67 100 65 100 64 100 62 100 60 100");
            send(box, "-70");
        }
        ASSERT_EQ(paint(written), 0);
        // Taken before the next paint, because both boxes paint on the fixture's one view and
        // ops() returns only the last paint.
        const std::string expected = operations_of(ops());
        ASSERT_EQ(paint(off), 0);
        EXPECT_EQ(operations_of(ops()), expected);
    }
}

// Engraved, the chord is drawn by staff position: notes clicked from the
// top down draw as the chord sent from the bottom up, while the chord
// itself keeps its order.
TEST_F(drawer, an_engraved_chord_draws_alike_however_its_notes_came_and_keeps_its_order)
{
    t_object *sent = make_box({{"mode", "1"}, {"engrave", "1"}});
    send(sent, "chord 60 100 62 100 64 100 65 100 67 100");
    ASSERT_EQ(paint(sent), 0);
    const std::string expected = operations_of(ops());
    t_object *clicked = make_box({{"mode", "1"}, {"engrave", "1"}});
    for (int n : {67, 65, 64, 62, 60})
        send(clicked, std::to_string(n));
    ASSERT_EQ(paint(clicked), 0);
    EXPECT_EQ(operations_of(ops()), expected);

    t_object *box = make_box({{"mode", "1"}, {"engrave", "1"}});
    // This order is neither rising nor falling, so a chord that painting had sorted in either
    // direction would show in the flush below.
    send(box, "chord 64 100 60 100 62 100");
    ASSERT_EQ(paint(box), 0);
    clear_lines();
    send(box, "flush");
    lines_t out;
    for (const std::string &line : lines())
        if (line.rfind("out ", 0) == 0)
            out.push_back(line);
    // Each note gives two lines, the 0 on outlet 1 before the pitch on outlet 0, and the pitches
    // follow the order they were sent in: 64, 60, 62.
    EXPECT_EQ(out, (lines_t{"out 1 0", "out 0 64", "out 1 0", "out 0 60", "out 1 0", "out 0 62"}));
}

/* The host's layer calls, counting the times the box asks it to forget its
 * fixed layer and the times it draws the layer. */
int layer_forgotten = 0, layer_drawn = 0;
// The real call table, to which the counting functions pass everything on. It has to be set before
// a box is given the counting table, since both functions read it.
const t_layer_calls *host_layers = nullptr;

// Forwards to the host and counts a drawing only when a context comes back; null means there is
// nothing to draw, because the layer the host keeps will do.
t_jgraphics *counted_start(t_object *box, t_object *view, t_symbol *name, double width,
                           double height) PLEXO_NOEXCEPT
{
    t_jgraphics *g = host_layers->start(box, view, name, width, height);
    layer_drawn += g != nullptr;
    return g;
}

// Counts every request, whatever the host returns, and passes that result back unchanged.
t_err counted_invalidate(t_object *box, t_object *view, t_symbol *name) PLEXO_NOEXCEPT
{
    ++layer_forgotten;
    return host_layers->invalidate(box, view, name);
}

// Takes the view as an argument because the layer test compares two views of its own, not the
// fixture's.
std::vector<std::string> op_texts(plexo_view *view)
{
    std::vector<std::string> out;
    for (t_atom_long i = 0; i < plexo_view_op_count(view); ++i) {
        const plexo_draw_op &op = *plexo_view_op(view, i);
        std::ostringstream text;
        text << op.kind << " " << op.id << " " << op.fill;
        for (double v : op.v)
            text << " " << v;
        out.push_back(text.str());
    }
    return out;
}

// One change to make to a painted box: either an attribute and its new values, or, with a null
// attribute, the glyph slot to rebuild.
struct fixed_input_case {
    const char *what;
    const char *attribute; /* set to `values`; null: the glyph in `slot` rebuilt */
    const char *values;
    int slot;
};

/* Whatever the fixed part is laid out from, changed alone, has the box ask
 * the host to forget its layer and draw it again, and the kept view then
 * shows what a new view does; with nothing changed the layer is neither
 * forgotten nor drawn. A box in D major, so that the signature's sign is
 * drawn. */
TEST_F(drawer, a_change_of_anything_the_fixed_layer_shows_draws_it_again)
{
    host_layers = pitchstaff_globals.layer_calls;
    ASSERT_NE(host_layers, nullptr) << "the stand-in keeps layers";
    // Only start and invalidate are replaced; ending and painting a layer go straight to the host,
    // so the box still draws as usual.
    const t_layer_calls counted{counted_start, host_layers->end, host_layers->paint,
                                counted_invalidate};
    // Each case changes one thing from the same starting box, and colours one component at a time,
    // so a single input left out of the comparison fails under its own title. Width 90 only moves
    // the line ends, to 90 - 6 - 1 = 83, while height 240 changes the space to 7 and the middle to
    // 120.
    const fixed_input_case cases[] = {
        {"width", "patching_rect", "0 0 90 198", 0},
        {"height", "patching_rect", "0 0 75 240", 0},
        {"bgcolor red", "bgcolor", "0.5 1 1 1", 0},
        {"bgcolor green", "bgcolor", "1 0.5 1 1", 0},
        {"bgcolor blue", "bgcolor", "1 1 0.5 1", 0},
        {"bgcolor alpha", "bgcolor", "1 1 1 0.5", 0},
        {"fgcolor red", "fgcolor", "0.5 0 0 1", 0},
        {"fgcolor green", "fgcolor", "0 0.5 0 1", 0},
        {"fgcolor blue", "fgcolor", "0 0 0.5 1", 0},
        {"fgcolor alpha", "fgcolor", "0 0 0 0.5", 0},
        {"clefs", "clefs", "0", 0},
        {"staffs", "staffs", "0", 0},
        {"key, another sign", "key", "Bb", 0},
        {"key, more of the sign", "key", "A", 0},
        {"key, none", "key", "none", 0},
        {"treble clef rebuilt", nullptr, nullptr, GLYPH_TREBLE_CLEF},
        {"bass clef rebuilt", nullptr, nullptr, GLYPH_BASS_CLEF},
        {"sharp rebuilt", nullptr, nullptr, GLYPH_SHARP},
    };
    for (const fixed_input_case &c : cases) {
        SCOPED_TRACE(c.what);
        t_object *box = make_box({{"key", "D"}});
        send(box, "62");
        // Installed before the first paint, so that the first drawing of the layer is counted too.
        instance(box)->layer.calls = &counted;
        layer_forgotten = layer_drawn = 0;
        plexo_view *kept = plexo_view_new(PLEXO_VIEW_RECORDING, 1);
        ASSERT_EQ(plexo_box_paint(box, kept), 0);
        EXPECT_EQ(layer_drawn, 1) << "the first paint draws the layer";
        ASSERT_EQ(plexo_box_paint(box, kept), 0);
        EXPECT_EQ(layer_drawn, 1) << "an unchanged box paints the layer it has";
        // Requests made up to here are the baseline; only the increase caused by the change is
        // checked.
        const int forgotten = layer_forgotten;

        if (c.attribute) {
            std::vector<t_atom> v = atoms(c.values);
            ASSERT_EQ(plexo_attr_set(box, gensym(c.attribute), static_cast<t_atom_long>(v.size()),
                                     v.data()),
                      0);
        } else {
            // Rebuilds the glyph from the module's own text, so the picture need not differ. Here
            // the counters, rather than the comparison of views, show that the box noticed the new
            // glyph.
            glyph_recolor(&instance(box)->glyphs, c.slot, pitchstaff_globals.glyph_texts[c.slot]);
        }
        ASSERT_EQ(plexo_box_paint(box, kept), 0);
        EXPECT_EQ(layer_forgotten, forgotten + 1);
        EXPECT_EQ(layer_drawn, 2);
        // A view that has never been painted holds no earlier layer, so it shows what the box
        // looks like now. It is painted after the counters are checked, because drawing its layer
        // would add to them.
        plexo_view *fresh = plexo_view_new(PLEXO_VIEW_RECORDING, 1);
        ASSERT_EQ(plexo_box_paint(box, fresh), 0);
        EXPECT_EQ(op_texts(kept), op_texts(fresh));
        plexo_view_free(fresh);
        plexo_view_free(kept);
        // The counting table is a local of this test and the box is not freed here, so the box
        // must not keep a pointer to it.
        instance(box)->layer.calls = host_layers;
    }
}

}  // namespace
