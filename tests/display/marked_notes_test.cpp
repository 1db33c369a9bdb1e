// Marked notes: their heads and signs are drawn in the highlight colour and
// everything else in the foreground colour, in both modes and both layouts;
// a box with no marks paints as it always did.
#include "display_test_support.h"

#include <algorithm>
#include <map>
#include <set>

using namespace box_test;

namespace {

using marked_notes = display_fixture;

/* hicolor's default, 0.9 0.4 0 1, as a fill */
constexpr const char *default_highlight = "e56600";

struct marked_case {
    const char *title;
    const char *mode;
    const char *engrave;
    const char *notes;     /* a message giving the note or the chord */
    const char *highlight; /* the highlight message */
    std::size_t marked;    /* glyphs in the highlight colour: heads and signs */
};

TEST_F(marked_notes, heads_and_signs_of_marked_notes_take_the_highlight_colour)
{
    const marked_case cases[] = {
        {"a single note", "0", "0", "61", "highlight 61", 2},
        {"a single note not marked", "0", "0", "61", "highlight 60 62", 0},
        {"a flat marked by its sharp's name", "0", "1", "-61", "highlight C#4", 2},
        {"the root of a triad", "1", "0", "chord 60 100 64 100 67 100", "highlight 60", 1},
        {"the root of a triad engraved", "1", "1", "chord 60 100 64 100 67 100", "highlight C4", 1},
        {"a chord with signs", "1", "0", "chord 61 100 63 100 66 100", "highlight 63 66", 4},
        {"engraved: a natural beside a flat", "1", "1", "chord D4 100 Db4 100", "highlight 62", 2},
        {"a note held twice", "1", "0", "chord 60 100 60 100", "highlight 60", 2},
        {"marks before the notes", "1", "1", "chord 48 100 72 100", "highlight 48 72 84", 2},
    };
    for (const marked_case &c : cases) {
        SCOPED_TRACE(c.title);
        t_object *box = make_box({{"mode", c.mode}, {"engrave", c.engrave}});
        ASSERT_NE(box, nullptr);
        send(box, c.highlight);
        send(box, c.notes);
        ASSERT_EQ(paint(box), 0);
        std::size_t marked = 0;
        for (const drawn_glyph &g : glyphs()) {
            if (g.fill == default_highlight) {
                ++marked;
                EXPECT_NE(g.id, treble_clef_id);
                EXPECT_NE(g.id, bass_clef_id);
            } else {
                EXPECT_EQ(g.fill, "000000") << g.id;
            }
        }
        EXPECT_EQ(marked, c.marked);
    }
}

/* What is marked is drawn where it would be unmarked: the marks change the
 * colour, never the layout; and clearing them gives the plain picture. */
TEST_F(marked_notes, marks_change_colours_only)
{
    for (const char *engrave : {"0", "1"}) {
        SCOPED_TRACE(engrave);
        t_object *box = make_box({{"mode", "1"}, {"engrave", engrave}, {"hicolor", "0 0 1 1"}});
        send(box, "chord 60 100 61 100 63 100 67 100");
        ASSERT_EQ(paint(box), 0);
        const std::vector<plexo_draw_op> plain = ops();
        send(box, "highlight 61 67");
        ASSERT_EQ(paint(box), 0);
        const std::vector<plexo_draw_op> marked = ops();
        ASSERT_EQ(marked.size(), plain.size());
        std::size_t blue = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(marked[i].kind, plain[i].kind);
            EXPECT_TRUE(std::equal(plain[i].v, plain[i].v + 4, marked[i].v)) << i;
            blue += std::string(marked[i].fill) == "0000ff";
        }
        EXPECT_EQ(blue, 3u) << "C#4's head and sign, G4's head";
        send(box, "highlight");
        ASSERT_EQ(paint(box), 0);
        const std::vector<plexo_draw_op> cleared = ops();
        ASSERT_EQ(cleared.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_STREQ(cleared[i].fill, plain[i].fill) << i;
    }
}

/* With labels shown, a marked note's label takes the highlight colour too,
 * character by character. */
TEST_F(marked_notes, labels_of_marked_notes_take_the_highlight_colour)
{
    for (const char *engrave : {"0", "1"}) {
        SCOPED_TRACE(engrave);
        t_object *box = make_sized_box(198, {{"mode", "1"}, {"engrave", engrave}, {"labels", "2"}},
                                       150);
        send(box, "chord 60 100 64 100 67 100");
        send(box, "highlight 61 64");
        ASSERT_EQ(paint(box), 0);
        std::map<std::string, std::string> fills;
        for (const drawn_glyph &g : glyphs())
            if (g.id.rfind("pitchstaff-label-", 0) == 0)
                fills[g.id] = fills[g.id].empty() || fills[g.id] == g.fill ? g.fill : "mixed";
        const std::map<std::string, std::string> expected = {
            {"pitchstaff-label-C", "000000"},
            {"pitchstaff-label-E", default_highlight},
            {"pitchstaff-label-G", "000000"},
            {"pitchstaff-label-4", "mixed"}, /* one of the three 4s is E4's */
        };
        EXPECT_EQ(fills, expected);
    }
}

/* A new highlight colour is taken at the next paint. */
TEST_F(marked_notes, the_highlight_colour_follows_the_attribute)
{
    t_object *box = make_box();
    send(box, "highlight 60");
    ASSERT_EQ(paint(box), 0);
    EXPECT_EQ(glyphs(notehead_id).at(0).fill, default_highlight);
    send(box, "hicolor 0 1 0 1");
    ASSERT_EQ(paint(box), 0);
    EXPECT_EQ(glyphs(notehead_id).at(0).fill, "00ff00");
}

}  // namespace
