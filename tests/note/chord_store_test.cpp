// The chord list: joining, leaving, toggling, note-offs, and who owns the
// entries' memory.
#include "support/note_fixture.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using box_test::lines_t;
using note_fixture::note_box_test;

// One chord entry as a test reads it.
struct held {
    std::string name;
    int64_t number;
    int32_t velocity;
    bool operator==(const held &) const = default;
};

void PrintTo(const held &h, std::ostream *os)
{
    *os << h.name << "(" << h.number << ")@" << h.velocity;
}

std::vector<held> chord_of(pitchstaff_instance *x)
{
    std::vector<held> entries;
    void *element = linklist_getindex(x->chord, 0);
    while (element) {
        const auto *entry = static_cast<chord_entry *>(element);
        entries.push_back({entry->note.name->s_name, entry->note.number, entry->velocity});
        void *next = nullptr;
        linklist_next(x->chord, element, &next);
        element = next;
    }
    return entries;
}

// What a handler does in polyphonic mode: spell the current note, then let
// the chord follow it.
void play(pitchstaff_instance *x, int32_t n, int32_t velocity)
{
    note_from_number(x, n, &x->note);
    x->velocity = velocity;
    chord_apply_note(x);
}

void play(pitchstaff_instance *x, const char *name, int32_t velocity)
{
    ASSERT_EQ(note_from_name(x, gensym(name), &x->note), NOTE_OK);
    x->velocity = velocity;
    chord_apply_note(x);
}

// What the mouse does in polyphonic mode.
void click(pitchstaff_instance *x, int32_t n)
{
    note_from_number(x, n, &x->note);
    x->velocity = 64;
    chord_toggle_note(x);
}

TEST_F(note_box_test, NotesJoinInArrivalOrderAndLeaveOneAtATime)
{
    play(x, 62, 64);
    play(x, 60, 64);
    play(x, 64, 64);
    play(x, 60, 100);
    EXPECT_EQ(chord_of(x), (std::vector<held>{
                               {"D4", 62, 64}, {"C4", 60, 64}, {"E4", 64, 64}, {"C4", 60, 100}}));

    play(x, 60, 0);
    EXPECT_EQ(chord_of(x),
              (std::vector<held>{{"D4", 62, 64}, {"E4", 64, 64}, {"C4", 60, 100}}));
    play(x, 60, 0);
    play(x, 71, 0);  // not held: nothing happens
    EXPECT_EQ(chord_of(x), (std::vector<held>{{"D4", 62, 64}, {"E4", 64, 64}}));
    EXPECT_TRUE(lines().empty());
}

// Any velocity but 0 joins, negative ones kept as they are; an entry of
// velocity 0 (as a chord message may store) is held like any other.
TEST_F(note_box_test, EveryNonZeroVelocityJoins)
{
    play(x, 60, -5);
    note_record e4{};
    note_from_number(x, 64, &e4);
    chord_append_note(x, &e4, 0);
    EXPECT_EQ(chord_of(x), (std::vector<held>{{"C4", 60, -5}, {"E4", 64, 0}}));
    play(x, 64, 0);
    EXPECT_EQ(chord_of(x), (std::vector<held>{{"C4", 60, -5}}));
}

// 61 and -61 are different members (C#4 and Db4); the name Db4 matches the
// one from 61 by number and the one from -61 by name, so it ends whichever
// came first.
TEST_F(note_box_test, NoteOffsMatchByNameOrNumber)
{
    play(x, -61, 64);
    play(x, 61, 0);
    EXPECT_EQ(chord_of(x), (std::vector<held>{{"Db4", -61, 64}}));
    play(x, -61, 0);
    EXPECT_TRUE(chord_of(x).empty());

    const struct {
        int32_t first, second;
        held left;
    } cases[] = {
        {61, -61, {"Db4", -61, 64}},
        {-61, 61, {"C#4", 61, 64}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        linklist_clear(x->chord);
        play(x, c.first, 64);
        play(x, c.second, 64);
        play(x, "Db4", 0);
        EXPECT_EQ(chord_of(x), std::vector<held>{c.left});
    }
}

TEST_F(note_box_test, ClickingTwiceAddsThenRemoves)
{
    click(x, 67);
    EXPECT_EQ(x->velocity, 64);
    EXPECT_EQ(chord_of(x), (std::vector<held>{{"G4", 67, 64}}));
    click(x, 67);
    EXPECT_EQ(x->velocity, 0);
    EXPECT_TRUE(chord_of(x).empty());
}

// A click ends the first held entry that matches the clicked note by name or
// number, however that entry came in; otherwise it adds the note at 64.
TEST_F(note_box_test, ClickingAHeldNoteEndsTheFirstMatch)
{
    const struct {
        const char *held_name;  // the entry a message put in, or null
        int32_t held_number;
        int32_t clicked;
        std::vector<held> after;
        int32_t velocity;
    } cases[] = {
        {"Db4", 0, 61, {{"E4", 64, 90}}, 0},
        {"Db4", 0, -61, {{"E4", 64, 90}}, 0},
        {nullptr, 61, 61, {{"E4", 64, 90}}, 0},
        {nullptr, -61, 61, {{"Db4", -61, 90}, {"E4", 64, 90}, {"C#4", 61, 64}}, 64},
        {nullptr, 64, 64, {{"E4", 64, 90}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clicked);
        linklist_clear(x->chord);
        if (c.held_name)
            play(x, c.held_name, 90);
        else
            play(x, c.held_number, 90);
        play(x, 64, 90);
        click(x, c.clicked);
        EXPECT_EQ(chord_of(x), c.after);
        EXPECT_EQ(x->velocity, c.velocity);
    }
}

// Note-offs go out in arrival order, velocity 0 before each pitch's
// magnitude, for every entry whatever its velocity; the list is left as it
// was, and the current note is the last entry's.
TEST_F(note_box_test, NoteOffsFollowArrivalOrder)
{
    play(x, 60, 64);
    play(x, -61, 100);
    ASSERT_EQ(note_from_name(x, gensym("e4"), &x->note), NOTE_OK);
    chord_append_note(x, &x->note, 0);  // as a chord pair of velocity 0
    const std::vector<held> chord = chord_of(x);

    chord_send_note_offs(x);

    EXPECT_EQ(lines(), (lines_t{"out 1 0", "out 0 60", "out 1 0", "out 0 61", "out 1 0",
                                "out 0 64"}));
    EXPECT_EQ(chord_of(x), chord);
    EXPECT_EQ(x->velocity, 0);
    EXPECT_EQ(x->note.kind, NOTE_KIND_NAME);
    EXPECT_EQ(x->note.name, gensym("e4"));
}

TEST_F(note_box_test, NoteOffsOfAnEmptyChordSendNothing)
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
    note_from_number(x, N, &note);
    chord_remove_note(x, &note);
}

// A receiver of a note-off may change the chord while the note-offs are
// going out. The walk must then never step from an entry whose block has
// gone: it stops when the entry it stands on has left the list, and goes on
// past entries that left ahead of it.
TEST_F(note_box_test, NoteOffsSurviveAReceiverThatChangesTheChord)
{
    const struct {
        const char *label;
        void (*reach_back)(pitchstaff_instance *x);
        lines_t sent;
        t_atom_long at_outlet = 0;
    } cases[] = {
        {"the chord is emptied", [](pitchstaff_instance *x) { linklist_clear(x->chord); },
         {"out 1 0", "out 0 60"}},
        {"the sounding entry ends", &end_note<60>, {"out 1 0", "out 0 60"}},
        {"the next entry ends", &end_note<62>, {"out 1 0", "out 0 60", "out 1 0", "out 0 64"}},
        // each held note still gets its own note-off, or it would sound on
        {"the current note changes at the velocity",
         [](pitchstaff_instance *x) { note_from_number(x, 72, &x->note); },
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

// When the allocator has no block for an entry, the chord stays as it was
// and nothing is reported; the next note joins normally.
TEST_F(note_box_test, NoMemoryForAnEntryLeavesTheChordAlone)
{
    play(x, 60, 64);
    const t_atom_long blocks = plexo_sysmem_live_blocks();
    const t_atom_long bytes = plexo_sysmem_live_bytes();

    plexo_sysmem_fail_next(1);
    play(x, 62, 64);
    plexo_sysmem_fail_next(1);
    click(x, 64);
    EXPECT_EQ(x->velocity, 64);
    plexo_sysmem_fail_next(1);
    chord_append_note(x, &x->note, 30);

    EXPECT_EQ(chord_of(x), (std::vector<held>{{"C4", 60, 64}}));
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks);
    EXPECT_EQ(plexo_sysmem_live_bytes(), bytes);
    EXPECT_TRUE(lines().empty());

    play(x, 62, 64);
    EXPECT_EQ(chord_of(x), (std::vector<held>{{"C4", 60, 64}, {"D4", 62, 64}}));
}

// The list owns its entries: each one leaving it, a clear, and freeing the
// list give every block back.
TEST_F(note_box_test, TheListGivesEveryEntryBack)
{
    const t_atom_long blocks = plexo_sysmem_live_blocks();
    const t_atom_long bytes = plexo_sysmem_live_bytes();
    t_linklist *own = linklist_new();
    linklist_flags(own, LINKLIST_FLAG_BLOCKS);
    std::swap(x->chord, own);

    for (int32_t n : {60, 62, 64, 65})
        play(x, n, 64);
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks + 4);
    EXPECT_EQ(plexo_sysmem_live_bytes(),
              bytes + 4 * static_cast<t_atom_long>(sizeof(chord_entry)));
    play(x, 62, 0);
    click(x, 64);
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks + 2);
    linklist_clear(x->chord);
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks);
    for (int32_t n : {60, 61, 62})
        play(x, n, 64);

    std::swap(x->chord, own);
    object_free(own);
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks);
    EXPECT_EQ(plexo_sysmem_live_bytes(), bytes);
}

// Freeing a box frees its chord with every entry still in it.
TEST_F(note_box_test, FreeingABoxFreesItsChord)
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
