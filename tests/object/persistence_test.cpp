// The box's musical state through every channel: preset records, the
// parameter-storage value, and the arguments of boxes saved in the older
// form.
#include "object_test_support.h"

using namespace box_test;

// Fixture for two channels. preset_of() collects a record that recall() replays later, so the
// preset outlives the call and belongs to the fixture. The value helpers go through the getvalueof
// and setvalueof calls and free the returned array themselves.
class persistence : public box_fixture {
protected:
    /* The box's one preset record from atom 1 on, as text: "pitchstaff int
     * 61"; "<none>" when it gave none. The preset is kept for recall(). */
    std::string preset_of(t_object *box)
    {
        // Tests call this once per row, and the pointer is about to be overwritten; without this
        // the previous preset would leak.
        drop_preset();
        preset_ = plexo_preset_collect(&box, 1);
        if (plexo_preset_record_count(preset_) != 1)
            return "<none>";
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        plexo_preset_record(preset_, 0, &argc, &argv);
        // Counts the whole record, including the leading object atom that the returned text leaves
        // out: "pitchstaff int 61" is 4 atoms.
        record_count_ = argc;
        // EXPECT and not ASSERT, because a fatal check can only be used in a function returning
        // void.
        EXPECT_EQ(argv[0].a_type, ATOM_OBJ);
        EXPECT_EQ(argv[0].a_w.w_obj, box);
        return atoms_text(argc - 1, argv + 1);
    }

    // The ASSERT leaves only this helper, so a test calling it without a preset is marked failed
    // but runs on.
    void recall()
    {
        ASSERT_NE(preset_, nullptr);
        EXPECT_EQ(plexo_preset_recall(preset_), 0);
    }

    // May be called repeatedly: the pointer is cleared after freeing, so TearDown() after an
    // earlier drop does nothing more.
    void drop_preset()
    {
        if (preset_)
            plexo_preset_free(preset_);
        preset_ = nullptr;
    }

    void TearDown() override
    {
        drop_preset();
        box_fixture::TearDown();
    }

    /* The value the parameter storage reads, as text. */
    static std::string value_of(t_object *box)
    {
        // A zero count with a null array asks for a newly allocated array, which the caller has to
        // free with sysmem_freeptr.
        int32_t argc = 0;
        t_atom *argv = nullptr;
        EXPECT_EQ(plexo_box_getvalueof(box, &argc, &argv), 0);
        std::string text = atoms_text(argc, argv);
        sysmem_freeptr(argv);
        return text;
    }

    /* Reads the value of `from` and writes it into `to`. */
    static void copy_value(t_object *from, t_object *to)
    {
        int32_t argc = 0;
        t_atom *argv = nullptr;
        ASSERT_EQ(plexo_box_getvalueof(from, &argc, &argv), 0);
        EXPECT_EQ(plexo_box_setvalueof(to, argc, argv), 0);
        sysmem_freeptr(argv);
    }

    // Drops the lines left by creating the box, so that a test's transcript starts with its own
    // messages.
    t_object *poly_box()
    {
        t_object *box = make_box({{"mode", "1"}});
        clear_lines();
        return box;
    }

    // Owned here and released by drop_preset(). It may outlast the box it was taken from, since
    // tests free the box at the end of a row.
    plexo_preset *preset_ = nullptr;
    t_atom_long record_count_ = 0;
};

// The record is a message to be replayed: a number is stored behind "int" with its sign, a name as
// its own selector. Recall therefore notifies first for a number and last for a name, and gives
// back the spelling. The velocity is not part of the record.
TEST_F(persistence, a_monophonic_note_in_a_preset)
{
    struct row {
        const char *message;
        const char *record;
        t_atom_long count;
        lines_t recalled;
        const char *note;
    };
    // The 30 in the recalled output comes from the "72 30" sent after the preset was taken; even
    // the 100 of "61 100" is not restored.
    const std::vector<row> rows = {
        {"61 100", "pitchstaff int 61", 4, {N, out(1, 30), out(0, 61), R}, "C#4 61"},
        {"-61", "pitchstaff int -61", 4, {N, out(1, 30), out(0, 61), R}, "Db4 -61"},
        {"Db4", "pitchstaff Db4", 3, {out(1, 30), out(0, 61), N, R}, "name:Db4 61"},
        {"c#4", "pitchstaff c#4", 3, {out(1, 30), out(0, 61), N, R}, "name:c#4 61"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message);
        t_object *box = make_box();
        send(box, r.message);
        EXPECT_EQ(preset_of(box), r.record);
        EXPECT_EQ(record_count_, r.count);
        // recall sends the stored note with the velocity the box holds then
        send(box, "72 30");
        clear_lines();
        recall();
        EXPECT_EQ(take_lines(), r.recalled);
        EXPECT_EQ(note_text(instance(box)->note), r.note);
        free_box(box);
    }
}

// Unlike a single note, a chord is stored with its velocities. Zero velocities and equal pitches
// survive, because "chord" takes its pairs as entries and not as note-offs. A chord made by
// "setchord" is also recorded as "chord", so recalling it plays it.
TEST_F(persistence, a_chord_in_a_preset)
{
    struct row {
        const char *chord;
        const char *record;
        const char *restored;
    };
    const std::vector<row> rows = {
        {"chord 60 100 64 90", "pitchstaff chord 60 100 64 90", "C4 60/100, E4 64/90"},
        {"chord 60 100 60 0 -61 0 Db4 5", "pitchstaff chord 60 100 60 0 -61 0 Db4 5",
         "C4 60/100, C4 60/0, Db4 -61/0, name:Db4 61/5"},
        {"chord", "pitchstaff chord", ""},
        {"setchord 60 100 Db4 90", "pitchstaff chord 60 100 Db4 90", "C4 60/100, name:Db4 61/90"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.chord);
        t_object *box = poly_box();
        send(box, r.chord);
        EXPECT_EQ(preset_of(box), r.record);
        // Replaces the stored chord with one held note, giving the recall something to end:
        // velocity 0 and pitch 72 must come before any restored note, also when the stored chord
        // is empty.
        send(box, "chord 72 1");
        clear_lines();
        recall();
        EXPECT_EQ(lines().front(), out(1, 0)) << "the held note ends first";
        EXPECT_EQ(lines()[1], out(0, 72));
        EXPECT_EQ(chord_text(instance(box)), r.restored);
        free_box(box);
    }
}

// The record stops at 255 atoms: the object, "pitchstaff" and "chord" take 3, and the remaining
// 252 hold 126 whole pairs.
TEST_F(persistence, a_preset_keeps_the_first_126_entries_of_a_longer_chord)
{
    t_object *box = poly_box();
    std::vector<t_atom> pairs;
    for (int i = 0; i < 1000; ++i) {
        pairs.push_back(long_atom(i));
        // Velocities run from 1 to 5, so neighbouring entries differ and a shifted pair would
        // show. Entry 125 must have 125 % 5 + 1 = 1.
        pairs.push_back(long_atom(i % 5 + 1));
    }
    send(box, "chord", pairs);
    preset_of(box);
    EXPECT_EQ(record_count_, 255);
    send(box, "clear");
    recall();
    pitchstaff_instance *x = instance(box);
    // Fatal, since the entry at index 125 is dereferenced right after.
    ASSERT_EQ(linklist_getsize(x->chord), 126);
    const auto *last = static_cast<const chord_entry *>(linklist_getindex(x->chord, 125));
    EXPECT_EQ(last->note.number, 125);
    EXPECT_EQ(last->velocity, 125 % 5 + 1);
}

TEST_F(persistence, without_a_collector_the_preset_handler_stores_nothing)
{
    t_object *box = make_box();
    // The handler finds its collector through this symbol's s_thing; null means that no preset is
    // being gathered, which is the state tested here.
    ASSERT_EQ(pitchstaff_globals.preset_collector->s_thing, nullptr);
    // Comparing the allocation count shows that the handler gives up before building any record,
    // not merely that it delivers none.
    const t_atom_long requests = plexo_sysmem_requests();
    pitchstaff_preset(instance(box));
    EXPECT_EQ(plexo_sysmem_requests(), requests);
    EXPECT_TRUE(lines().empty());
}

// A monophonic value is the note and its velocity; a polyphonic one is the chord as pairs. An
// empty chord reads as the symbol <empty> and not as zero atoms, because writing zero atoms back
// is ignored, while <empty> can end a held chord.
TEST_F(persistence, the_value_by_state)
{
    struct row {
        bool polyphonic;
        std::vector<std::string> messages;
        const char *value;
    };
    const std::vector<row> rows = {
        {false, {}, "60 64"},
        {false, {"61 100"}, "61 100"},
        {false, {"-61"}, "-61 64"},
        {false, {"Db4 90"}, "Db4 90"},
        {false, {"list c#4 0"}, "c#4 0"},
        {true, {}, "<empty>"},
        {true, {"60 100", "64 90"}, "60 100 64 90"},
        {true, {"chord 60 0 60 -3 Db4 0"}, "60 0 60 -3 Db4 0"},
        {true, {"chord 60 100", "flush"}, "<empty>"},
        {true, {"chord 62 1", "setchord 60 100 Db4 90"}, "60 100 Db4 90"},
        {true, {"setchord 60 100", "flush"}, "<empty>"},
    };
    for (const row &r : rows) {
        t_object *box = r.polyphonic ? poly_box() : make_box();
        for (const std::string &m : r.messages)
            send(box, m);
        EXPECT_EQ(value_of(box), r.value);
        free_box(box);
    }
}

// Restoring plays the value and redraws but gives no N. Signs and spellings survive: -61 comes
// back as Db4 and c#4 as a name. After a chord, the current note is that of its last pair; an
// empty chord leaves the target's note at C4 60.
TEST_F(persistence, the_value_round_trips_into_another_box)
{
    struct row {
        bool polyphonic;
        std::vector<std::string> messages;
        lines_t written;
        const char *note;
        const char *chord;
    };
    const std::vector<row> rows = {
        {false, {"61 100"}, {out(1, 100), out(0, 61), R}, "C#4 61", ""},
        {false, {"-61 7"}, {out(1, 7), out(0, 61), R}, "Db4 -61", ""},
        {false, {"Db4 90"}, {out(1, 90), out(0, 61), R}, "name:Db4 61", ""},
        {false, {"c#4"}, {out(1, 64), out(0, 61), R}, "name:c#4 61", ""},
        {true, {"chord 60 100 64 90"}, {out(1, 100), out(0, 60), out(1, 90), out(0, 64), R},
         "E4 64", "C4 60/100, E4 64/90"},
        {true, {"chord 60 100 60 0 -61 0"},
         {out(1, 100), out(0, 60), out(1, 0), out(0, 60), out(1, 0), out(0, 61), R}, "Db4 -61",
         "C4 60/100, C4 60/0, Db4 -61/0"},
        {true, {}, {R}, "C4 60", ""},
        {true, {"setchord 60 100 64 90"}, {out(1, 100), out(0, 60), out(1, 90), out(0, 64), R},
         "E4 64", "C4 60/100, E4 64/90"},
    };
    for (const row &r : rows) {
        t_object *from = r.polyphonic ? poly_box() : make_box();
        t_object *to = r.polyphonic ? poly_box() : make_box();
        for (const std::string &m : r.messages)
            send(from, m);
        // Both boxes write to one transcript, so the output of the source's messages has to go
        // before the copy is observed.
        clear_lines();
        copy_value(from, to);
        EXPECT_EQ(take_lines(), r.written) << "restoring never notifies";
        EXPECT_EQ(note_text(instance(to)->note), r.note);
        EXPECT_EQ(chord_text(instance(to)), r.chord);
        // Also covers the velocity, which the rows do not list separately.
        EXPECT_EQ(value_of(to), value_of(from));
        free_box(from);
        free_box(to);
    }
}

// The number of atoms decides. Two atoms written into a monophonic box are read as note and
// velocity; one, or three and more, cannot be that, so the box switches to mode 1 first, which
// accounts for the N. A chord of a single pair written into a monophonic box therefore arrives as
// a plain note.
TEST_F(persistence, writing_a_value_back_across_modes)
{
    struct row {
        const char *title;
        std::vector<std::string> setup;   // sent to a polyphonic box, then mode 0
        const char *value;
        lines_t written;
        int32_t mode;
        const char *chord;
    };
    // In the second row 67 is not played: one atom only ends what is held. In the third the odd 64
    // has no velocity and is dropped. The last row leaves the old chord in place, since nothing
    // switches the mode.
    const std::vector<row> rows = {
        {"<empty> into a monophonic box ends its held chord", {"chord 60 100 64 90"}, "<empty>",
         {N, out(1, 0), out(0, 60), out(1, 0), out(0, 64), R}, 1, ""},
        {"one atom of another kind has the same outcome", {"chord 60 100"}, "67",
         {N, out(1, 0), out(0, 60), R}, 1, ""},
        {"three atoms switch a monophonic box first", {}, "60 100 64",
         {N, out(1, 100), out(0, 60), R}, 1, "C4 60/100"},
        {"two atoms never switch the mode", {"chord 62 50"}, "64 90",
         {out(1, 90), out(0, 64), R}, 0, "D4 62/50"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.title);
        t_object *box = poly_box();
        for (const std::string &m : r.setup)
            send(box, m);
        // The chord outlives the change to mode 0, which is how a monophonic box can still hold
        // notes for the value to end.
        send(box, "mode 0");
        clear_lines();
        std::vector<t_atom> value = atoms(r.value);
        EXPECT_EQ(plexo_box_setvalueof(box, static_cast<int32_t>(value.size()), value.data()),
                  0);
        EXPECT_EQ(take_lines(), r.written);
        EXPECT_EQ(instance(box)->mode, r.mode);
        EXPECT_EQ(chord_text(instance(box)), r.chord);
        free_box(box);
    }
}

// The mode already fits, so there is no N. The held notes end in list order, 72 then 76, before
// the first new pair sounds; the other order could cut off a new note that shares a pitch with an
// old one.
TEST_F(persistence, a_chord_written_into_a_polyphonic_box_ends_what_it_held)
{
    t_object *box = poly_box();
    send(box, "chord 72 10 76 20");
    clear_lines();
    std::vector<t_atom> value = atoms("60 100 64 90");
    EXPECT_EQ(plexo_box_setvalueof(box, 4, value.data()), 0);
    EXPECT_EQ(lines(), (lines_t{out(1, 0), out(0, 72), out(1, 0), out(0, 76), out(1, 100),
                                out(0, 60), out(1, 90), out(0, 64), R}));
}

// None of the first three calls may reach the mode switch, although their counts 0 and -4 differ
// from 2; the mode check below guards this. A two-atom value with a bad name does reach the note
// code and posts its error, yet the call still returns 0.
TEST_F(persistence, an_empty_or_bad_value_is_refused_quietly)
{
    t_object *box = make_box();
    t_atom one = long_atom(60);
    EXPECT_EQ(plexo_box_setvalueof(box, 0, &one), 0);
    EXPECT_EQ(plexo_box_setvalueof(box, 2, nullptr), 0);
    EXPECT_EQ(plexo_box_setvalueof(box, -4, &one), 0);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(instance(box)->mode, 0);
    std::vector<t_atom> bad = atoms("H4 100");
    EXPECT_EQ(plexo_box_setvalueof(box, 2, bad.data()), 0) << "the handler's failure stays its own";
    EXPECT_EQ(lines(), (lines_t{"error pitchstaff: (H) wrong note name (H4)"}));
}

TEST_F(persistence, a_value_longer_than_a_message_keeps_its_first_whole_pairs)
{
    t_object *box = make_box();
    std::vector<t_atom> value;
    // Even places hold pitches 0 to 127 in turn and odd places velocity 1, so the 40001st atom is
    // a pitch without a velocity.
    for (int i = 0; i < 40001; ++i)
        value.push_back(long_atom(i % 2 ? 1 : i / 2 % 128));
    EXPECT_EQ(plexo_box_setvalueof(box, static_cast<int32_t>(value.size()), value.data()), 0);
    pitchstaff_instance *x = instance(box);
    EXPECT_EQ(x->mode, 1);
    // The kept length is even, so the cut falls between pairs: 32766 / 2 = 16383 entries.
    EXPECT_EQ(linklist_getsize(x->chord), 32766 / 2);
    EXPECT_EQ(lines().size(), 1u + 32766 + 1);   // the mode, each pair's two outputs, redraw
}

// With an array given, the incoming count is its room and the outgoing count is what was written.
// The value is cut at the room even inside a pair, so 3 places get "60 100 64". A negative room
// counts as none.
TEST_F(persistence, a_callers_array_receives_the_beginning_of_the_value)
{
    struct row {
        bool polyphonic;
        const char *message;
        int32_t room;
        int32_t count;
        const char *written;
    };
    const std::vector<row> rows = {
        {false, "61 100", 1, 1, "61"},
        {false, "61 100", 2, 2, "61 100"},
        {false, "61 100", 5, 2, "61 100"},
        {true, "chord 60 100 64 90", 3, 3, "60 100 64"},
        {true, "chord 60 100 64 90", 1, 1, "60"},
        {true, "chord", 4, 1, "<empty>"},
        {false, "61 100", -2, 0, ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message + std::string(" ") + std::to_string(r.room));
        t_object *box = r.polyphonic ? poly_box() : make_box();
        send(box, r.message);
        t_atom room[5];
        // Marks each place, so that a write past the returned count is noticed; the place just
        // after it is checked below.
        for (t_atom &a : room)
            a = sym_atom("untouched");
        int32_t argc = r.room;
        t_atom *argv = room;
        const t_atom_long requests = plexo_sysmem_requests();
        EXPECT_EQ(plexo_box_getvalueof(box, &argc, &argv), 0);
        EXPECT_EQ(plexo_sysmem_requests(), requests) << "the caller's array is used";
        EXPECT_EQ(argv, room);
        EXPECT_EQ(argc, r.count);
        EXPECT_EQ(atoms_text(argc, room), r.written);
        // Keeps the look at the next place inside the array should the handler ever fill all five.
        if (argc < 5) {
            EXPECT_EQ(atom_text(room[argc]), "untouched");
        }
        free_box(box);
    }
}

// A null array overrides the count: 2 is not taken as a limit, and all 6 atoms come back in an
// array that the caller frees.
TEST_F(persistence, a_count_without_an_array_gets_a_new_array_of_the_whole_value)
{
    t_object *box = poly_box();
    send(box, "chord 60 100 64 90 67 80");
    int32_t argc = 2;
    t_atom *argv = nullptr;
    EXPECT_EQ(plexo_box_getvalueof(box, &argc, &argv), 0);
    ASSERT_NE(argv, nullptr);
    EXPECT_EQ(atoms_text(argc, argv), "60 100 64 90 67 80");
    sysmem_freeptr(argv);
}

TEST_F(persistence, no_memory_for_the_value_is_reported)
{
    t_object *box = make_box({{"mode", "1"}});
    send(box, "chord 60 100 64 90 67 80");
    int32_t argc = 0;
    t_atom *argv = nullptr;
    // Armed after the chord is built, so the refusal hits the value's array and not a chord entry.
    plexo_sysmem_fail_next(1);
    EXPECT_EQ(plexo_box_getvalueof(box, &argc, &argv), NOTE_NO_MEMORY);
    // The count still tells how many atoms were needed, so on failure a caller must go by the
    // error or the null array and not by the count.
    EXPECT_EQ(argc, 6);
    EXPECT_EQ(argv, nullptr);
}

// Calls the handler directly. If either place is null it returns 0 and leaves the other as it was,
// so the count stays 3 and the array null.
TEST_F(persistence, the_value_handler_needs_both_places)
{
    t_object *box = make_box();
    int32_t argc = 3;
    t_atom *argv = nullptr;
    EXPECT_EQ(pitchstaff_getvalueof(instance(box), nullptr, &argv), 0);
    EXPECT_EQ(pitchstaff_getvalueof(instance(box), &argc, nullptr), 0);
    EXPECT_EQ(argc, 3);
    EXPECT_EQ(argv, nullptr);
}

// Boxes saved in the older form carry bare arguments. The first test looks at the dictionary made
// from them, the second at the box built from that.
class legacy_arguments : public box_fixture {
protected:
    /* The dictionary entries the arguments give, in order: "key: atoms". */
    static std::vector<std::string> entries_of(const std::string &args)
    {
        t_dictionary *d = dictionary_new();
        std::vector<t_atom> v = atoms(args);
        EXPECT_EQ(pitchstaff_stdargs(d, gensym("pitchstaff"), static_cast<int32_t>(v.size()),
                                     v.data()),
                  0);
        std::vector<std::string> out;
        t_symbol **table = common_symbols_gettable();
        // The listed keys set the order of the result, not the order of insertion. A key that is
        // not found is left out, so comparing the lists also proves which entries were not made.
        for (int key : {COMMON_SYM_PATCHING_RECT, COMMON_SYM_MODE, COMMON_SYM_LEGACY_MARKER}) {
            t_atom_long argc = 0;
            t_atom *argv = nullptr;
            if (dictionary_getatoms(d, table[key], &argc, &argv) == 0)
                out.push_back(std::string(table[key]->s_name) + ": " + atoms_text(argc, argv));
        }
        object_free(d);
        return out;
    }
};

// At least four arguments are needed, or nothing is added. The first two give the position; the
// size is 75 by 198 whatever the third and fourth say. The sixth becomes the mode unaltered, even
// 5, and the fifth and seventh have no effect.
TEST_F(legacy_arguments, become_dictionary_entries)
{
    struct row {
        const char *args;
        std::vector<std::string> entries;
    };
    // Coordinates convert as numbers do elsewhere: 10.7 and -20.2 are truncated toward zero,
    // 4294967306 - 4294967296 leaves 10, and a symbol counts as 0.
    const std::vector<row> rows = {
        {"10 20 30 40", {"patching_rect: 10 20 75 198", "newfromargs: 0"}},
        {"10 20 30 40 0", {"patching_rect: 10 20 75 198", "newfromargs: 0"}},
        {"10 20 30 40 0 1", {"patching_rect: 10 20 75 198", "mode: 1", "newfromargs: 0"}},
        {"10 20 30 40 0 5 9", {"patching_rect: 10 20 75 198", "mode: 5", "newfromargs: 0"}},
        {"10.7 -20.2 0 0", {"patching_rect: 10 -20 75 198", "newfromargs: 0"}},
        {"4294967306 foo 0 0", {"patching_rect: 10 0 75 198", "newfromargs: 0"}},
        {"10 20 30", {}},
        {"", {}},
    };
    for (const row &r : rows)
        EXPECT_EQ(entries_of(r.args), r.entries) << r.args;
    std::vector<t_atom> v = atoms("10 20 30 40");
    EXPECT_EQ(pitchstaff_stdargs(nullptr, nullptr, 4, v.data()), 0);
    // a count without atoms adds nothing either
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(pitchstaff_stdargs(d, nullptr, 6, nullptr), 0);
    EXPECT_EQ(plexo_dictionary_key_count(d), 0);
    object_free(d);
}

// Runs the whole way from arguments to box. The dictionary keeps a mode of 5, but the finished box
// holds 1, so the value is brought into range when the box takes it. With three arguments the
// default place and mode remain.
TEST_F(legacy_arguments, make_a_box_in_its_saved_place_and_mode)
{
    struct row {
        const char *args;
        const char *rect;
        int32_t mode;
        lines_t made;
    };
    const std::vector<row> rows = {
        {"10 20 30 40", "10 20 75 198", 0, {}},
        {"10 20 30 40 0 1", "10 20 75 198", 1, {N}},
        {"10 20 30 40 0 5", "10 20 75 198", 1, {N}},
        {"10 20 30", "0 0 75 198", 0, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.args);
        std::vector<t_atom> v = atoms(r.args);
        // Starts at a value that is not success, so the check for 0 shows that the call really
        // wrote a status.
        t_err status = -99;
        t_object *box = adopt(plexo_box_new_legacy(box_class(), static_cast<t_atom_long>(v.size()),
                                                   v.data(), &status));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(instance(box)->mode, r.mode);
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        ASSERT_EQ(plexo_attr_get(box, gensym("patching_rect"), &argc, &argv), 0);
        EXPECT_EQ(atoms_text(argc, argv), r.rect);
        sysmem_freeptr(argv);
        EXPECT_EQ(take_lines(), r.made);
        free_box(box);
    }
}
