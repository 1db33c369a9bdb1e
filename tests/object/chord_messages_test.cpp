// The messages on the whole chord: "chord" replaces it, "setchord" replaces
// it silently, "clear" forgets it, "flush" ends it; all of them inert in
// monophonic mode (where "flush" ends only a note that noteoffs follows).
#include "object_test_support.h"

#include <string>
#include <utility>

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
    {"in monophonic mode setchord does nothing", false, {{"61 90"}}, {{"setchord 60 100 64 100"}},
     {}, "C#4 61", "90", "-"},
    {"setchord replaces the chord and sends nothing", true, {{"chord 62 50 65 50"}},
     {{"setchord 60 100 64 90 67"}}, {N, R}, "E4 64", "90", "C4 60/100, E4 64/90"},
    {"setchord keeps names, flats, duplicates and velocity 0 as chord does", true, {},
     {{"setchord C#4 10 -61 20 c#4 30 61 0"}}, {N, R}, "C#4 61", "0",
     "name:C#4 61/10, Db4 -61/20, name:c#4 61/30, C#4 61/0"},
    {"a symbol velocity in setchord keeps the former one", true, {{"chord 62 50"}},
     {{"setchord 60 foo"}}, {N, R}, "C4 60", "50", "C4 60/50"},
    {"setchord with no pairs empties the chord silently", true, {{"chord 60 100"}},
     {{"setchord"}}, {N, R}, "C4 60", "100", "-"},
    {"a bad name stops setchord where it stands", true, {{"chord 62 50"}},
     {{"setchord 60 100 H4 90 64 80"}}, {"error pitchstaff: (H) wrong note name (H4)"}, "C4 60",
     "90", "C4 60/100"},
    {"flush after setchord ends the chord set", true, {{"chord 62 50"}},
     {{"setchord 60 100 64 90"}, {"flush"}},
     {N, R, out(1, 0), out(0, 60), out(1, 0), out(0, 64), N, R}, "E4 64", "0", "-"},
    {"chord after setchord ends the chord set", true, {}, {{"setchord 60 100"}, {"chord 67 80"}},
     {N, R, out(1, 0), out(0, 60), out(1, 80), out(0, 67), N, R}, "G4 67", "80", "G4 67/80"},
};

}  // namespace

TEST_P(message_case_test, gives_its_transcript)
{
    run_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(chord_messages, message_case_test, ::testing::ValuesIn(chord_cases),
                         message_case_name);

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
        note_from_number(72, &self->x->note);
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

namespace {

// ---- note-offs for the whole chord

// A polyphonic box at hand, its chord played directly.
class note_offs : public box_fixture {
protected:
    void SetUp() override
    {
        box_fixture::SetUp();
        if (HasFatalFailure())
            return;
        box = make_box({{"mode", "1"}});
        ASSERT_NE(box, nullptr);
        x = instance(box);
        clear_lines();
    }

    t_object *box = nullptr;
    pitchstaff_instance *x = nullptr;
};

// What a number message does to the chord, without sending.
void play(pitchstaff_instance *x, int32_t n, int32_t velocity)
{
    note_from_number(n, &x->note);
    x->velocity = velocity;
    chord_apply_note(x->chord, &x->note, x->velocity);
}

// Note-offs go out in arrival order, velocity 0 before each pitch's
// magnitude, for every entry whatever its velocity; the list is left as it
// was, and the current note is the last entry's.
TEST_F(note_offs, NoteOffsFollowArrivalOrder)
{
    play(x, 60, 64);
    play(x, -61, 100);
    ASSERT_EQ(note_from_name(box, gensym("e4"), &x->note), NOTE_OK);
    chord_append_note(x->chord, &x->note, 0);  // as a chord pair of velocity 0
    const std::string chord = chord_text(x);

    chord_send_note_offs(x);

    EXPECT_EQ(lines(), (lines_t{"out 1 0", "out 0 60", "out 1 0", "out 0 61", "out 1 0",
                                "out 0 64"}));
    EXPECT_EQ(chord_text(x), chord);
    EXPECT_EQ(x->velocity, 0);
    EXPECT_EQ(x->note.kind, NOTE_KIND_NAME);
    EXPECT_EQ(x->note.name, gensym("e4"));
}

TEST_F(note_offs, NoteOffsOfAnEmptyChordSendNothing)
{
    play(x, 62, 77);
    play(x, 62, 0);
    x->velocity = 77;
    chord_send_note_offs(x);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(x->velocity, 77);
    EXPECT_EQ(x->note.name, gensym("D4"));
}

// A receiver that, at the first value it gets from the given outlet (the
// pitch's, 0, unless said otherwise), reaches back into the box.
struct reaching_receiver {
    pitchstaff_instance *x;
    void (*reach_back)(pitchstaff_instance *x);
    lines_t sent;
    t_atom_long at_outlet = 0;

    static void on_outlet(void *context, t_object *, t_atom_long outlet, t_atom_long value)
    {
        auto *self = static_cast<reaching_receiver *>(context);
        self->sent.push_back("out " + std::to_string(outlet) + " " + std::to_string(value));
        if (outlet == self->at_outlet && self->reach_back)
            std::exchange(self->reach_back, nullptr)(self->x);
    }
};

// Ends the first held entry of MIDI number N, as a note-off would.
template <int32_t N>
void end_note(pitchstaff_instance *x)
{
    note_record note{};
    note_from_number(N, &note);
    chord_remove_note(x->chord, &note);
}

// A receiver of a note-off may change the chord while the note-offs are
// going out. The walk must then never step from an entry whose block has
// gone: it stops when the entry it stands on has left the list, and goes on
// past entries that left ahead of it.
TEST_F(note_offs, NoteOffsSurviveAReceiverThatChangesTheChord)
{
    const struct {
        const char *label;
        void (*reach_back)(pitchstaff_instance *x);
        lines_t sent;
        t_atom_long at_outlet = 0;
    } cases[] = {
        {"the chord is emptied", [](pitchstaff_instance *receiver) { linklist_clear(receiver->chord); },
         {"out 1 0", "out 0 60"}},
        {"the sounding entry ends", &end_note<60>, {"out 1 0", "out 0 60"}},
        {"the next entry ends", &end_note<62>, {"out 1 0", "out 0 60", "out 1 0", "out 0 64"}},
        // each held note still gets its own note-off, or it would sound on
        {"the current note changes at the velocity",
         [](pitchstaff_instance *receiver) { note_from_number(72, &receiver->note); },
         {"out 1 0", "out 0 60", "out 1 0", "out 0 62", "out 1 0", "out 0 64"}, 1},
        {"the sounding entry ends at the velocity", &end_note<60>,
         {"out 1 0", "out 0 60"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        linklist_clear(x->chord);
        for (int32_t n : {60, 62, 64})
            play(x, n, 64);
        reaching_receiver receiver{x, c.reach_back, {}, c.at_outlet};
        plexo_observer observer{};
        observer.context = &receiver;
        observer.outlet_int = &reaching_receiver::on_outlet;
        plexo_set_observer(&observer);
        chord_send_note_offs(x);
        plexo_set_observer(nullptr);
        EXPECT_EQ(receiver.sent, c.sent);
    }
}

// Freeing a box frees its chord with every entry still in it.
TEST_F(note_offs, FreeingABoxFreesItsChord)
{
    const t_atom_long blocks = plexo_sysmem_live_blocks();
    t_object *other = make_box();
    ASSERT_NE(other, nullptr);
    auto *y = reinterpret_cast<pitchstaff_instance *>(other);
    for (int32_t n : {48, 52, 55, 60})
        play(y, n, 64);
    EXPECT_GE(plexo_sysmem_live_blocks(), blocks + 4);
    free_box(other);
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks);
}

}  // namespace
