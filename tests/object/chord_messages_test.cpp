// The messages on the whole chord: "chord" replaces it, "clear" forgets it,
// "flush" ends it; all of them inert in monophonic mode.
#include "object_test_support.h"

using namespace box_test;

namespace {

const std::vector<message_case> chord_cases = {
    {"in monophonic mode chord does nothing", false, {{"61 90"}}, {{"chord 60 100 64 100"}}, {},
     "C#4 61", "90", "-"},
    {"in monophonic mode clear and flush do nothing", false, {{"61 90"}}, {{"clear"}, {"flush"}},
     {}, "C#4 61", "90", "-"},
    {"pairs are sent velocity first and stored; an odd last atom is ignored", true, {},
     {{"chord 60 100 64 100 67"}},
     {out(1, 100), out(0, 60), out(1, 100), out(0, 64), N, R}, "E4 64", "100",
     "C4 60/100, E4 64/100"},
    {"a second chord ends the first in arrival order", true, {{"chord 64 100 60 90"}},
     {{"chord 67 80"}},
     {out(1, 0), out(0, 64), out(1, 0), out(0, 60), out(1, 80), out(0, 67), N, R}, "G4 67", "80",
     "G4 67/80"},
    {"a chord with no atoms ends the held notes", true, {{"chord 60 100 64 90"}}, {{"chord"}},
     {out(1, 0), out(0, 60), out(1, 0), out(0, 64), N, R}, "E4 64", "0", "-"},
    {"a chord of one atom gives no pair", true, {{"chord 60 100"}}, {{"chord 72"}},
     {out(1, 0), out(0, 60), N, R}, "C4 60", "0", "-"},
    {"an empty chord message on an empty chord changes nothing but notifies", true, {},
     {{"chord"}}, {N, R}, "C4 60", "64", "-"},
    {"a pair with velocity 0 is stored", true, {}, {{"chord 60 0"}}, {out(1, 0), out(0, 60), N, R},
     "", "", "C4 60/0"},
    {"a symbol velocity after note-offs is 0", true, {{"chord 62 50"}}, {{"chord 60 foo"}},
     {out(1, 0), out(0, 62), out(1, 0), out(0, 60), N, R}, "", "", "C4 60/0"},
    {"a symbol velocity on an empty chord keeps the former one", true, {{"70", 1}},
     {{"chord 60 foo"}}, {out(1, 70), out(0, 60), N, R}, "", "", "C4 60/70"},
    {"a symbol velocity carries the previous pair's", true, {}, {{"chord 60 90 64 foo"}},
     {out(1, 90), out(0, 60), out(1, 90), out(0, 64), N, R}, "", "", "C4 60/90, E4 64/90"},
    {"a float velocity is truncated toward zero", true, {}, {{"chord 60 99.9 -62 -0.5"}},
     {out(1, 99), out(0, 60), out(1, 0), out(0, 62), N, R}, "D4 -62", "0",
     "C4 60/99, D4 -62/0"},
    {"a negative note is stored with its flat", true, {}, {{"chord -61 80"}},
     {out(1, 80), out(0, 61), N, R}, "Db4 -61", "80", "Db4 -61/80"},
    {"names, floats and duplicates are stored as they come", true, {},
     {{"chord C#4 10 61.7 20 c#4 30 61 0"}},
     {out(1, 10), out(0, 61), out(1, 20), out(0, 61), out(1, 30), out(0, 61), out(1, 0),
      out(0, 61), N, R},
     "", "", "name:C#4 61/10, C#4 61/20, name:c#4 61/30, C#4 61/0"},
    {"a bad name stops the chord where it stands", true, {{"chord 62 50"}},
     {{"chord 60 100 H4 90 64 80"}},
     {out(1, 0), out(0, 62), out(1, 100), out(0, 60),
      "error pitchstaff: (H) wrong note name (H4)"},
     "C4 60", "90", "C4 60/100"},
    {"clear forgets the chord silently", true, {{"chord 60 100 64 90"}}, {{"clear"}},
     {N, R}, "E4 64", "90", "-"},
    {"clear then flush sends no note-offs", true, {{"chord 60 100"}}, {{"clear"}, {"flush"}},
     {N, R, N, R}, "", "", "-"},
    {"flush ends the chord and leaves the last note at velocity 0", true,
     {{"chord 60 100 64 90"}}, {{"flush"}, {"bang"}},
     {out(1, 0), out(0, 60), out(1, 0), out(0, 64), N, R, out(1, 0), out(0, 64)}, "E4 64", "0",
     "-"},
    {"flush of an empty chord still notifies and redraws", true, {}, {{"flush"}}, {N, R}, "C4 60",
     "64", "-"},
    {"a switch to monophonic mode and back keeps the chord", true, {{"chord 60 100"}},
     {{"mode 0"}, {"mode 1"}}, {N, N}, "", "", "C4 60/100"},
};

}  // namespace

TEST_P(message_case_test, gives_its_transcript)
{
    run_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(chord_messages, message_case_test, ::testing::ValuesIn(chord_cases));

class chord_messages : public box_fixture {};

TEST_F(chord_messages, a_pair_whose_note_is_no_number_or_name_repeats_the_current_note)
{
    t_object *box = make_box({{"mode", "1"}});
    send(box, "chord 62 50");
    clear_lines();
    t_atom object_atom{};
    atom_setobj(&object_atom, box);
    EXPECT_EQ(send(box, "chord", {long_atom(60), long_atom(90), object_atom, long_atom(80)}), 0);
    EXPECT_EQ(lines(), (lines_t{out(1, 0), out(0, 62), out(1, 90), out(0, 60), out(1, 80),
                                out(0, 60), N, R}));
    EXPECT_EQ(chord_text(instance(box)), "C4 60/90, C4 60/80");
}

TEST_F(chord_messages, ten_thousand_pairs_are_all_sent_stored_and_freed)
{
    t_object *box = make_box({{"mode", "1"}});
    clear_lines();
    std::vector<t_atom> pairs;
    for (int i = 0; i < 10000; ++i) {
        pairs.push_back(long_atom(i % 128));
        pairs.push_back(long_atom(i % 7));
    }
    EXPECT_EQ(send(box, "chord", pairs), 0);
    EXPECT_EQ(lines().size(), 2u * 10000 + 2);
    EXPECT_EQ(lines()[2 * 9999], out(1, 9999 % 7));
    EXPECT_EQ(lines()[2 * 9999 + 1], out(0, 9999 % 128));
    EXPECT_EQ(linklist_getsize(instance(box)->chord), 10000);
    clear_lines();
    send(box, "flush");
    EXPECT_EQ(lines().size(), 2u * 10000 + 2);
    // the fixture checks at teardown that nothing is left allocated
}

TEST_F(chord_messages, an_entry_the_allocator_refuses_is_sent_but_not_stored)
{
    t_object *box = make_box({{"mode", "1"}});
    clear_lines();
    plexo_sysmem_fail_next(1);
    send(box, "chord 60 100 64 90");
    EXPECT_EQ(lines(), (lines_t{out(1, 100), out(0, 60), out(1, 90), out(0, 64), N, R}));
    EXPECT_EQ(chord_text(instance(box)), "E4 64/90");
}

TEST_F(chord_messages, a_chord_without_selector_does_not_notify)
{
    t_object *box = make_box({{"mode", "1"}});
    send(box, "chord 60 100");
    clear_lines();
    t_atom pair[2] = {long_atom(64), long_atom(90)};
    EXPECT_EQ(pitchstaff_chord(instance(box), nullptr, 2, pair), 0);
    EXPECT_EQ(lines(), (lines_t{out(1, 0), out(0, 60), out(1, 90), out(0, 64), R}));
}

TEST_F(chord_messages, freeing_a_box_with_a_chord_sends_nothing)
{
    t_object *box = make_box({{"mode", "1"}});
    send(box, "chord 60 100 64 90");
    clear_lines();
    free_box(box);
    EXPECT_TRUE(lines().empty());
}

// A receiver of the velocity that, once, changes the box's current note and
// velocity behind the chord's back (as a patch feeding the velocity back in
// could).
struct velocity_feedback {
    pitchstaff_instance *x;
    bool fed = false;

    static void on_outlet(void *context, t_object *, t_atom_long outlet, t_atom_long)
    {
        auto *self = static_cast<velocity_feedback *>(context);
        if (outlet != 1 || self->fed)
            return;
        self->fed = true;
        note_from_number(self->x, 72, &self->x->note);
        self->x->velocity = 5;
    }
};

// Each pair is stored as it was sent, so its later note-off ends that very
// note.
TEST_F(chord_messages, a_pair_is_stored_as_it_was_sent)
{
    t_object *box = make_box({{"mode", "1"}});
    velocity_feedback feedback{instance(box)};
    plexo_observer observer{};
    observer.context = &feedback;
    observer.outlet_int = &velocity_feedback::on_outlet;
    plexo_set_observer(&observer);
    send(box, "chord 60 100 64 90");
    plexo_set_observer(nullptr);
    EXPECT_EQ(chord_text(instance(box)), "C4 60/100, E4 64/90");
}
