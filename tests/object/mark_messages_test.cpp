// "highlight": the notes it marks, the marks it leaves after a refused
// message, and what it never touches (outlets, note, chord, saved state).
#include "object_test_support.h"

#include <string>
#include <utility>
#include <vector>

using namespace box_test;

namespace {

/* The marked pitches, lowest first: "60 64 67". */
std::string marks_text(pitchstaff_instance *x)
{
    // Asks about each pitch in turn, so the text is ascending whatever order the message had, and
    // a pitch given twice appears once. No marks give an empty string.
    std::string out;
    for (int64_t pitch = 0; pitch < 128; ++pitch) {
        if (!pitch_marked(&x->marks, pitch))
            continue;
        if (!out.empty())
            out += " ";
        out += std::to_string(pitch);
    }
    return out;
}

// The messages go to one box in order. The marks are those left after the last message, while the
// transcript gathers the lines of all of them, so two accepted messages give two entries.
struct mark_case {
    const char *title;
    std::vector<std::string> messages;
    std::string marks;
    lines_t transcript;
};

class mark_messages : public box_fixture, public ::testing::WithParamInterface<mark_case> {};

TEST_P(mark_messages, marks_the_pitches_given)
{
    const mark_case &c = GetParam();
    t_object *box = make_box({{"mode", "1"}});
    ASSERT_NE(box, nullptr);
    // Gives the box a note, a velocity and a chord first, so that the comparisons at the end have
    // something a highlight could have disturbed.
    send(box, "chord 60 100 64 90");
    pitchstaff_instance *x = instance(box);
    // Taken as copies before any highlight is sent; reading them later would compare the box with
    // itself.
    const std::string note = note_text(x->note);
    const std::string chord = chord_text(x);
    const int32_t velocity = x->velocity;
    // Without this the chord's own output would be counted in the transcript.
    clear_lines();
    for (const std::string &m : c.messages)
        send(box, m);
    EXPECT_EQ(marks_text(x), c.marks);
    EXPECT_EQ(lines(), c.transcript) << "nothing goes out and nothing is marked as changed";
    EXPECT_EQ(note_text(x->note), note);
    EXPECT_EQ(chord_text(x), chord);
    EXPECT_EQ(x->velocity, velocity);
}

// Fractions are dropped, so 67.9 marks 67, and the sign does not count: -61 marks 61, while -200
// is still out of range. B#3 is one above B3, 59, and so marks 60. A refused message is refused
// whole: in "64 H4 67" neither 64 nor 67 is marked and 60 stays.
const std::vector<mark_case> mark_cases = {
    {"numbers and names as a chord reads them", {"highlight 60 E4 Bb4 67.9"}, "60 64 67 70", {R}},
    {"a pitch marks every spelling of it", {"highlight -61 C#4 Db4 c#4 B#3"}, "60 61", {R}},
    {"a new highlight replaces the marks", {"highlight 60 64", "highlight 67"}, "67", {R, R}},
    {"highlight alone clears them", {"highlight 60 64", "highlight"}, "", {R, R}},
    {"pitches beyond 0 to 127 mark nothing", {"highlight 128 -200 1000 127 0"}, "0 127", {R}},
    {"a bad name refuses the message and keeps the marks",
     {"highlight 60", "highlight 64 H4 67"}, "60",
     {R, "error pitchstaff: (H) wrong note name (H4)"}},
    {"a name without an octave is refused as chord refuses it",
     {"highlight 62", "highlight C"}, "62",
     {R, "error pitchstaff: couldn't find the octave (C)"}},
};

// googletest does not accept spaces in a parameterized test's name, so the title is converted; two
// titles that convert to the same name would clash.
std::string mark_case_name(const ::testing::TestParamInfo<mark_case> &param)
{
    return title_as_test_name(param.param.title);
}

INSTANTIATE_TEST_SUITE_P(cases, mark_messages, ::testing::ValuesIn(mark_cases), mark_case_name);

class mark_state : public box_fixture {};

/* Marks are kept through notes, chords and mode switches, and neither the
 * stored value nor a copy of the box from its saved attributes has them. */
TEST_F(mark_state, marks_stay_until_cleared_and_are_never_saved)
{
    t_object *box = make_box();
    ASSERT_NE(box, nullptr);
    // Each message after this one could plausibly disturb the marks: a note, a mode switch, a
    // chord and a clear.
    send(box, "highlight 60 67");
    send(box, "72");
    send(box, "mode 1");
    send(box, "chord 60 100");
    send(box, "clear");
    pitchstaff_instance *x = instance(box);
    EXPECT_EQ(marks_text(x), "60 67");

    // Starting from zero and null makes the get call supply the array, which the caller then frees
    // with sysmem_freeptr.
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    ASSERT_EQ(plexo_attr_get(box, gensym("hicolor"), &argc, &argv), 0);
    EXPECT_EQ(atoms_text(argc, argv), "0.9 0.4 0 1");
    sysmem_freeptr(argv);

    // Only attributes are handed over, as when a saved box is reopened. The color arrives, its
    // third number read back as blue, but the marks do not.
    t_object *fresh = make_box({{"mode", "1"}, {"hicolor", "0 0 1 1"}});
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(marks_text(instance(fresh)), "") << "a new box has no marks";
    EXPECT_EQ(instance(fresh)->hicolor.blue, 1);
}

}  // namespace
