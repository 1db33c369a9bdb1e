// Picking the drawn note (`snap 1`): a press picks the natural whose line or
// space the paint draws nearest the pointer, at every box height, with or
// without the staff lines; Shift its sharp, Alt its flat; held to 0..127.
#include "display/staff_geometry.h"
#include "display_test_support.h"

#include <cmath>
#include <string>
#include <vector>

using namespace box_test;

namespace {

class snap : public display_fixture {
protected:
    /* The number a press at y picks, with the keys given. */
    int64_t press(t_object *box, double y, t_atom_long modifiers = 0)
    {
        EXPECT_EQ(plexo_box_mouse(box, "mousedown", 30, y, modifiers), 0);
        return instance(box)->note.number;
    }

    /* The y of the line or space the box's current note is drawn on: its
     * head's reference line. */
    double drawn_y(t_object *box)
    {
        EXPECT_EQ(paint(box), 0);
        const std::vector<drawn_glyph> heads = glyphs(notehead_id);
        EXPECT_EQ(heads.size(), 1u);
        if (heads.empty())
            return NAN;
        return heads[0].y + glyph_table[GLYPH_NOTEHEAD].line_y * heads[0].scale;
    }
};

bool is_natural(int64_t number)
{
    const int64_t pitch_class = ((number % 12) + 12) % 12;
    return pitch_class != 1 && pitch_class != 3 && pitch_class != 6 && pitch_class != 8 &&
           pitch_class != 10;
}

/* Every line and space drawn in a box 198 and one 396 high, with and without
 * the staff lines: a press on it, or a little above or below it, picks the
 * natural drawn there; Shift the semitone above, Alt the one below sent
 * negative. */
TEST_F(snap, every_drawn_place_picks_its_natural_its_sharp_and_its_flat)
{
    for (double height : {198.0, 396.0}) {
        for (const char *staffs : {"1", "0"}) {
            t_object *box = make_sized_box(height, {{"snap", "1"}, {"staffs", staffs}});
            const staff_geometry geo = staff_geometry_for({0, 0, 75, height});
            const double quarter_step = geo.staff_space / 4;
            for (int position = -33; position <= 33; ++position) {
                const double y = staff_position_y(geo, position);
                SCOPED_TRACE("height " + std::to_string(height) + " staffs " + staffs +
                             " position " + std::to_string(position) + " y " + std::to_string(y));
                ASSERT_GE(y, 0);
                ASSERT_LE(y, height);
                const int64_t natural = press(box, y);
                EXPECT_TRUE(is_natural(natural)) << natural;
                EXPECT_EQ(drawn_y(box), y) << "the picked note is drawn where the press was";
                for (double off : {-quarter_step * 0.99, quarter_step * 0.99})
                    EXPECT_EQ(press(box, y + off), natural) << "off by " << off;
                EXPECT_EQ(press(box, y, MODIFIER_SHIFT), natural + 1);
                EXPECT_EQ(press(box, y, MODIFIER_ALT), -(natural - 1));
                EXPECT_EQ(press(box, y, MODIFIER_SHIFT | MODIFIER_CONTROL), natural + 1);
                EXPECT_EQ(press(box, y, MODIFIER_COMMAND | MODIFIER_CONTROL), natural);
            }
            free_box(box);
        }
    }
}

/* The places that name themselves: the middle-C line, the G4 line, the
 * edges; the flat goes out as its magnitude and is spelled with a flat. */
TEST_F(snap, named_places)
{
    struct row {
        double height, y;
        t_atom_long modifiers;
        const char *name;
        lines_t sent;
    };
    const row rows[] = {
        {198, 99, 0, "C4", {N, out(1, 64), out(0, 60), R}},
        {198, 87, 0, "G4", {N, out(1, 64), out(0, 67), R}},
        {198, 87, MODIFIER_SHIFT, "G#4", {N, out(1, 64), out(0, 68), R}},
        {198, 87, MODIFIER_ALT, "Gb4", {N, out(1, 64), out(0, 66), R}},
        {198, 99, MODIFIER_ALT, "B3", {N, out(1, 64), out(0, 59), R}},
        {198, 0, 0, "A8", {N, out(1, 64), out(0, 117), R}},
        {198, 198, 0, "E-1", {N, out(1, 64), out(0, 4), R}},
        {396, 198, 0, "C4", {N, out(1, 64), out(0, 60), R}},
        {396, 174, 0, "G4", {N, out(1, 64), out(0, 67), R}},
        {396, 174, MODIFIER_SHIFT | MODIFIER_ALT, "G#4", {N, out(1, 64), out(0, 68), R}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.height) + " " + std::to_string(r.y) + " " + r.name);
        t_object *box = make_sized_box(r.height, {{"snap", "1"}});
        clear_lines();
        ASSERT_EQ(plexo_box_mouse(box, "mousedown", 30, r.y, r.modifiers), 0);
        EXPECT_EQ(lines(), r.sent);
        EXPECT_STREQ(instance(box)->note.name->s_name, r.name);
        free_box(box);
    }
}

/* Boxes of heights whose staff space is not a third of a unit: every press
 * in the box picks a natural drawn no further from the pointer than half a
 * step, the nearest place there is; only where the staves of a low box end
 * short of its edges is the pick the highest or lowest natural, beyond. */
TEST_F(snap, at_every_height_the_pick_is_the_nearest_drawn_place)
{
    for (double height : {33.0, 64.0, 100.0, 150.0, 199.0, 250.0, 333.5, 1000.0}) {
        t_object *box = make_sized_box(height, {{"snap", "1"}});
        const staff_geometry geo = staff_geometry_for({0, 0, 75, height});
        for (double y = 0; y <= height; y += height / 97) {
            SCOPED_TRACE("height " + std::to_string(height) + " y " + std::to_string(y));
            const int64_t picked = press(box, y);
            EXPECT_TRUE(is_natural(picked));
            const double drawn = drawn_y(box);
            if (picked == 127) /* the highest natural, drawn below a pointer beyond it */
                EXPECT_LE(y, drawn + geo.staff_space / 4 + 1e-9);
            else if (picked == 0) /* the lowest, drawn above */
                EXPECT_GE(y, drawn - geo.staff_space / 4 - 1e-9);
            else
                EXPECT_LE(std::fabs(drawn - y), geo.staff_space / 4 + 1e-9);
        }
        free_box(box);
    }
}

/* Far outside the box the picks are held to the MIDI range, with either
 * key; a box too low to space its staves gives the ends and middle C. */
TEST_F(snap, picks_are_held_to_0_to_127)
{
    struct row {
        double height, y;
        t_atom_long modifiers;
        int64_t number;
    };
    const row rows[] = {
        {198, -1e4, 0, 127},        {198, -1e4, MODIFIER_SHIFT, 127},
        {198, -1e4, MODIFIER_ALT, -126}, {198, 1e4, 0, 0},
        {198, 1e4, MODIFIER_ALT, 0},  {198, 1e4, MODIFIER_SHIFT, 1},
        {198, -1e300, 0, 127},        {198, 1e300, 0, 0},
        {198, -129, 0, 127},          {198, 231, 0, 0},
        {20, 5, 0, 127},              {20, 15, 0, 0},
        {20, 10, 0, 60},
    };
    for (const char *staffs : {"1", "0"}) {
        for (const row &r : rows) {
            SCOPED_TRACE(std::to_string(r.height) + " " + std::to_string(r.y) + " staffs " +
                         staffs);
            t_object *box = make_sized_box(r.height, {{"snap", "1"}, {"staffs", staffs}});
            EXPECT_EQ(press(box, r.y, r.modifiers), r.number);
            free_box(box);
        }
    }
}

/* The gesture's rules stay: a drag within one natural's place sends nothing
 * more, a drag to another sends it; in polyphonic mode a press toggles. */
TEST_F(snap, drags_and_chords_follow_the_same_rules)
{
    t_object *box = make_sized_box(198, {{"snap", "1"}});
    clear_lines();
    ASSERT_EQ(plexo_box_mouse(box, "mousedown", 30, 99, 0), 0);
    ASSERT_EQ(plexo_box_mouse(box, "mousedrag", 30, 100, 0), 0);
    ASSERT_EQ(plexo_box_mouse(box, "mousedrag", 30, 96, 0), 0);
    ASSERT_EQ(plexo_box_mouse(box, "mousedrag", 30, 96, MODIFIER_SHIFT), 0);
    EXPECT_EQ(lines(), (lines_t{N, out(1, 64), out(0, 60), R, N, R, N, out(1, 64), out(0, 62), R,
                                N, out(1, 64), out(0, 63), R}));

    t_object *chord = make_sized_box(198, {{"snap", "1"}, {"mode", "1"}});
    clear_lines();
    ASSERT_EQ(plexo_box_mouse(chord, "mousedown", 30, 87, MODIFIER_ALT), 0);
    ASSERT_EQ(plexo_box_mouse(chord, "mousedown", 30, 87, MODIFIER_ALT), 0);
    EXPECT_EQ(lines(), (lines_t{N, out(1, 64), out(0, 66), R, N, out(1, 0), out(0, 66), R}));
}

/* With snap off the modifier keys play no part. */
TEST_F(snap, off_the_written_mapping_ignores_the_keys)
{
    t_object *box = make_sized_box(198);
    for (t_atom_long keys : {0, 1, 4, 5}) // none, Shift, Alt, both
        EXPECT_EQ(press(box, 99, keys), 61) << keys;
}

}  // namespace

namespace {

/* In a key a place picks the key's note there, Shift and Alt the semitone
 * above and below, each spelled as the key spells it. */
TEST_F(snap, in_a_key_a_place_picks_the_note_the_key_draws_there)
{
    const struct {
        const char *key;
        int position;
        t_atom_long modifiers;
        int64_t number;
        const char *name;
    } cases[] = {
        {"G", 3, 0, 66, "F#4"},
        {"G", 3, MODIFIER_SHIFT, 67, "G4"},
        {"G", 3, MODIFIER_ALT, 65, "F4"},
        {"G", 4, 0, 67, "G4"},
        {"F", 6, 0, 70, "Bb4"},
        {"F", 6, MODIFIER_SHIFT, 71, "B4"},
        {"Eb", -4, 0, 53, "F3"},
        {"Eb", -1, 0, 58, "Bb3"},
        {"Cb", 0, 0, 59, "Cb4"},
        {"C#", 6, 0, 72, "B#4"},
        {"Am", 4, 0, 67, "G4"},
        {"Am", 4, MODIFIER_SHIFT, 68, "G#4"},
        {"C#", 39, 0, 127, "G9"},
    };
    const staff_geometry geo = staff_geometry_for({0, 0, 75, 198});
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " position " + std::to_string(c.position));
        t_object *box = make_sized_box(198, {{"snap", "1"}, {"key", c.key}});
        EXPECT_EQ(press(box, staff_position_y(geo, c.position), c.modifiers), c.number);
        EXPECT_STREQ(instance(box)->note.name->s_name, c.name);
    }
}

/* With snap 0 the key plays no part in picking. */
TEST_F(snap, without_snap_a_key_maps_presses_as_before)
{
    t_object *plain = make_sized_box(198, {});
    t_object *keyed = make_sized_box(198, {{"key", "Db"}});
    for (double y = -20; y <= 220; y += 0.5)
        ASSERT_EQ(press(keyed, y), press(plain, y)) << y;
}

}  // namespace
