// The chord list: joining, leaving, toggling, walking, and who owns the
// entries' memory.
#include "support/note_fixture.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using box_test::lines_t;
using note_fixture::note_test;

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

std::vector<held> chord_of(t_linklist *chord)
{
    std::vector<held> entries;
    for (chord_entry *entry = chord_first(chord); entry; entry = chord_next(chord, entry))
        entries.push_back({entry->note.name->s_name, entry->note.number, entry->velocity});
    return entries;
}

note_record from_number(int32_t n)
{
    note_record note{};
    note_from_number(n, &note);
    return note;
}

// What a handler does in polyphonic mode: spell the note, then let the chord
// follow it.
void play(t_linklist *chord, int32_t n, int32_t velocity)
{
    const note_record note = from_number(n);
    chord_apply_note(chord, &note, velocity);
}

void play(t_linklist *chord, const char *name, int32_t velocity)
{
    note_record note{};
    ASSERT_EQ(note_from_name(nullptr, gensym(name), &note), NOTE_OK);
    chord_apply_note(chord, &note, velocity);
}

// What the mouse does in polyphonic mode; the velocity the click goes out
// with.
int32_t click(t_linklist *chord, int32_t n)
{
    const note_record note = from_number(n);
    return chord_toggle_note(chord, &note, 64) ? 0 : 64;
}

TEST_F(note_test, NotesJoinInArrivalOrderAndLeaveOneAtATime)
{
    play(chord, 62, 64);
    play(chord, 60, 64);
    play(chord, 64, 64);
    play(chord, 60, 100);
    EXPECT_EQ(chord_of(chord), (std::vector<held>{
                               {"D4", 62, 64}, {"C4", 60, 64}, {"E4", 64, 64}, {"C4", 60, 100}}));

    play(chord, 60, 0);
    EXPECT_EQ(chord_of(chord),
              (std::vector<held>{{"D4", 62, 64}, {"E4", 64, 64}, {"C4", 60, 100}}));
    play(chord, 60, 0);
    play(chord, 71, 0);  // not held: nothing happens
    EXPECT_EQ(chord_of(chord), (std::vector<held>{{"D4", 62, 64}, {"E4", 64, 64}}));
    EXPECT_TRUE(lines().empty());
}

// Any velocity but 0 joins, negative ones kept as they are; an entry of
// velocity 0 (as a chord message may store) is held like any other.
TEST_F(note_test, EveryNonZeroVelocityJoins)
{
    play(chord, 60, -5);
    const note_record e4 = from_number(64);
    chord_append_note(chord, &e4, 0);
    EXPECT_EQ(chord_of(chord), (std::vector<held>{{"C4", 60, -5}, {"E4", 64, 0}}));
    play(chord, 64, 0);
    EXPECT_EQ(chord_of(chord), (std::vector<held>{{"C4", 60, -5}}));
}

// 61 and -61 are different members (C#4 and Db4); the name Db4 matches the
// one from 61 by number and the one from -61 by name, so it ends whichever
// came first.
TEST_F(note_test, NoteOffsMatchByNameOrNumber)
{
    play(chord, -61, 64);
    play(chord, 61, 0);
    EXPECT_EQ(chord_of(chord), (std::vector<held>{{"Db4", -61, 64}}));
    play(chord, -61, 0);
    EXPECT_TRUE(chord_of(chord).empty());

    const struct {
        int32_t first, second;
        held left;
    } cases[] = {
        {61, -61, {"Db4", -61, 64}},
        {-61, 61, {"C#4", 61, 64}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        linklist_clear(chord);
        play(chord, c.first, 64);
        play(chord, c.second, 64);
        play(chord, "Db4", 0);
        EXPECT_EQ(chord_of(chord), std::vector<held>{c.left});
    }
}

TEST_F(note_test, ClickingTwiceAddsThenRemoves)
{
    EXPECT_EQ(click(chord, 67), 64);
    EXPECT_EQ(chord_of(chord), (std::vector<held>{{"G4", 67, 64}}));
    EXPECT_EQ(click(chord, 67), 0);
    EXPECT_TRUE(chord_of(chord).empty());
}

// A click ends the first held entry that matches the clicked note by name or
// number, however that entry came in; otherwise it adds the note at 64.
TEST_F(note_test, ClickingAHeldNoteEndsTheFirstMatch)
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
        linklist_clear(chord);
        if (c.held_name)
            play(chord, c.held_name, 90);
        else
            play(chord, c.held_number, 90);
        play(chord, 64, 90);
        EXPECT_EQ(click(chord, c.clicked), c.velocity);
        EXPECT_EQ(chord_of(chord), c.after);
    }
}

// When the allocator has no block for an entry, the chord stays as it was
// and nothing is reported; the next note joins normally.
TEST_F(note_test, NoMemoryForAnEntryLeavesTheChordAlone)
{
    play(chord, 60, 64);
    const t_atom_long blocks = plexo_sysmem_live_blocks();
    const t_atom_long bytes = plexo_sysmem_live_bytes();

    plexo_sysmem_fail_next(1);
    play(chord, 62, 64);
    plexo_sysmem_fail_next(1);
    EXPECT_EQ(click(chord, 64), 64);
    plexo_sysmem_fail_next(1);
    const note_record e4 = from_number(64);
    chord_append_note(chord, &e4, 30);

    EXPECT_EQ(chord_of(chord), (std::vector<held>{{"C4", 60, 64}}));
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks);
    EXPECT_EQ(plexo_sysmem_live_bytes(), bytes);
    EXPECT_TRUE(lines().empty());

    play(chord, 62, 64);
    EXPECT_EQ(chord_of(chord), (std::vector<held>{{"C4", 60, 64}, {"D4", 62, 64}}));
}

// The list owns its entries: each one leaving it, a clear, and freeing the
// list give every block back.
TEST_F(note_test, TheListGivesEveryEntryBack)
{
    const t_atom_long blocks = plexo_sysmem_live_blocks();
    const t_atom_long bytes = plexo_sysmem_live_bytes();
    t_linklist *own = linklist_new();
    linklist_flags(own, LINKLIST_FLAG_BLOCKS);

    for (int32_t n : {60, 62, 64, 65})
        play(own, n, 64);
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks + 4);
    EXPECT_EQ(plexo_sysmem_live_bytes(),
              bytes + 4 * static_cast<t_atom_long>(sizeof(chord_entry)));
    play(own, 62, 0);
    click(own, 64);
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks + 2);
    linklist_clear(own);
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks);
    for (int32_t n : {60, 61, 62})
        play(own, n, 64);

    object_free(own);
    EXPECT_EQ(plexo_sysmem_live_blocks(), blocks);
    EXPECT_EQ(plexo_sysmem_live_bytes(), bytes);
}

// A walk steps over entries that left ahead of it and stops at one that
// left under it, so that no walk reads a released block.
TEST_F(note_test, AWalkEndsWhenItsEntryHasLeft)
{
    for (int32_t n : {60, 62, 64})
        play(chord, n, 64);
    chord_entry *first = chord_first(chord);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->note.number, 60);

    play(chord, 62, 0);
    chord_entry *next = chord_next(chord, first);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->note.number, 64);
    EXPECT_EQ(chord_next(chord, next), nullptr);

    const held last{"E4", 64, 64};
    play(chord, 60, 0);
    EXPECT_EQ(chord_of(chord), std::vector<held>{last});
    // `first` is released; it is only compared, never read
    EXPECT_EQ(chord_next(chord, first), nullptr);
    linklist_clear(chord);
    EXPECT_EQ(chord_first(chord), nullptr);
}

}  // namespace
