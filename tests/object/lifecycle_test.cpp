// Making and freeing boxes, and the host's questions about their inlets and
// outlets.
#include "object_test_support.h"

#include <cstring>

using namespace box_test;

// Checks what boxes leave behind across their lives: memory counters read before and after, lines
// sent or posted, and the note and chord held by each instance. The tests go from creation that
// must fail, through one full life with a chord and glyphs, to two boxes side by side and the
// host's inlet and outlet queries. A counter is compared with a reading taken earlier in the same
// test, so that reading has to come before the box is made.
class lifecycle : public box_fixture {};

TEST_F(lifecycle, without_a_saved_dictionary_no_box_is_made_and_nothing_allocated)
{
    const t_atom_long requests = plexo_sysmem_requests();
    EXPECT_EQ(pitchstaff_new(gensym("pitchstaff"), 0, nullptr), nullptr);
    std::vector<t_atom> args = atoms("10 20 foo");
    EXPECT_EQ(pitchstaff_new(gensym("pitchstaff"), static_cast<int16_t>(args.size()),
                             args.data()),
              nullptr);
    EXPECT_EQ(plexo_sysmem_requests(), requests);
}

TEST_F(lifecycle, a_refused_record_gives_no_box)
{
    t_dictionary *d = dictionary_new();
    // Armed once the dictionary exists, so that the one refused request falls inside
    // plexo_box_new.
    plexo_sysmem_fail_next(1);
    EXPECT_EQ(plexo_box_new(box_class(), d), nullptr);
    // A failed creation leaves the dictionary with the caller, which therefore frees it here.
    object_free(d);
    EXPECT_TRUE(lines().empty());
    // the next box is made as usual
    EXPECT_NE(make_box(), nullptr);
}

TEST_F(lifecycle, freeing_returns_every_block_and_destroys_the_glyphs)
{
    const t_atom_long blocks = plexo_sysmem_live_blocks();
    t_object *box = make_box({{"mode", "1"}});
    send(box, "chord 60 100 64 90 67 80");
    pitchstaff_instance *x = instance(box);
    // glyphs as a paint would leave them
    const char *svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\">"
                      "<path style=\"fill:#000000\" d=\"M0 0L1 1\"/></svg>";
    // The documents are planted by hand because no paint runs in this test; freeing the box has to
    // destroy both.
    x->glyphs.documents[GLYPH_NOTEHEAD] = jsvg_create_from_xmlstring(svg);
    x->glyphs.documents[GLYPH_FLAT] = jsvg_create_from_xmlstring(svg);
    // With a null document the test would go on without giving the free anything to destroy, so it
    // stops here.
    ASSERT_NE(x->glyphs.documents[GLYPH_NOTEHEAD], nullptr);
    ASSERT_NE(x->glyphs.documents[GLYPH_FLAT], nullptr);
    // Drops what the chord sent, leaving only lines caused by the free for the check below.
    clear_lines();
    free_box(box);
    EXPECT_TRUE(lines().empty()) << "a box freed with a chord sends no note-offs";
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks);
}

TEST_F(lifecycle, boxes_are_independent)
{
    t_object *a = make_box();
    t_object *b = make_box({{"mode", "1"}});
    send(a, "61 100");
    send(b, "chord 64 90");
    EXPECT_EQ(note_text(instance(a)->note), "C#4 61");
    EXPECT_EQ(note_text(instance(b)->note), "E4 64");
    EXPECT_EQ(chord_text(instance(a)), "");
    EXPECT_EQ(chord_text(instance(b)), "E4 64/90");
}

TEST_F(lifecycle, help_texts_of_the_inlets_and_outlets)
{
    struct row {
        t_atom_long which;
        t_atom_long index;
        const char *text;
    };
    // Code 1 selects the inlet texts, and every other code tried, even -7, gives the outlet texts.
    // An index other than 0 or 1 leaves the buffer alone. 1LL << 40 has zero in its low 32 bits,
    // so an index cut to 32 bits would wrongly give "Note Value In".
    const std::vector<row> rows = {
        {1, 0, "Note Value In"},      {1, 1, "Velocity Value In"},
        {2, 0, "Note Value Out"},     {2, 1, "Velocity Value Out"},
        {0, 0, "Note Value Out"},     {0, 1, "Velocity Value Out"},
        {-7, 1, "Velocity Value Out"}, {1, 2, "untouched"},
        {2, 2, "untouched"},          {1, -1, "untouched"},
        {1, 1LL << 40, "untouched"},
    };
    t_object *box = make_box();
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.which) + " " + std::to_string(r.index));
        char text[PLEXO_ASSIST_TEXT_SIZE];
        // Leaves x after the short "untouched", so a longer text copied without its terminator
        // would run on into the x characters and fail the comparison.
        std::memset(text, 'x', sizeof text);
        std::strcpy(text, "untouched");
        EXPECT_EQ(plexo_box_assist(box, r.which, r.index, text), 0);
        EXPECT_STREQ(text, r.text);
    }
    pitchstaff_assist(instance(box), nullptr, 1, 0, nullptr);   // no buffer: nothing written
}

TEST_F(lifecycle, every_inlet_but_the_left_is_cold)
{
    struct row {
        t_atom_long index;
        char flag;
    };
    // 7 is neither 0 nor 1, so finding it again for index 0 shows that nothing was written.
    // Indexes with no inlet, 100 and -1, are answered as cold.
    const std::vector<row> rows = {{0, 7}, {1, 1}, {2, 1}, {100, 1}, {-1, 1}};
    t_object *box = make_box();
    for (const row &r : rows) {
        SCOPED_TRACE(r.index);
        char flag = 7;
        EXPECT_EQ(plexo_box_inletinfo(box, r.index, &flag), 0);
        EXPECT_EQ(flag, r.flag);
    }
    pitchstaff_inletinfo(instance(box), nullptr, 1, nullptr);   // no flag: nothing written
}
