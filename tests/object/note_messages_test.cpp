// The notes arriving at the two inlets: what each message changes and what
// leaves the outlets, in which order; bad names and hostile numbers.
#include "object_test_support.h"

#include <cmath>
#include <limits>

using namespace box_test;

namespace {

// Rows for message_case_test, each run on a new box. N is the notification line and R the redraw
// line, so a list pins down order as well as content: velocity leaves outlet 1 before the pitch
// leaves outlet 0, a number notifies first, and a name sent as the message notifies after sending.
// The output of several messages runs together, so "set 72" then "bang" gives N, R and then the
// two outputs. Integers wrap: 4294967356 - 4294967296 = 60. A chord of "-" demands an empty chord,
// while an empty text skips the check.
const std::vector<message_case> note_cases = {
    // numbers
    {"a positive number is spelled with a sharp", false, {}, {{"61"}},
     {N, out(1, 64), out(0, 61), R}, "C#4 61", "64"},
    {"a negative number is spelled with a flat and sent as its magnitude", false, {}, {{"-61"}},
     {N, out(1, 64), out(0, 61), R}, "Db4 -61", "64"},
    {"a float is truncated toward zero", false, {}, {{"60.9"}},
     {N, out(1, 64), out(0, 60), R}, "C4 60"},
    {"a negative float is truncated toward zero", false, {}, {{"-60.9"}},
     {N, out(1, 64), out(0, 60), R}, "C4 -60"},
    {"an integer keeps its low 32 bits", false, {}, {{"4294967356"}},
     {N, out(1, 64), out(0, 60), R}, "C4 60"},
    {"the highest 32-bit number", false, {}, {{"2147483647"}},
     {N, out(1, 64), out(0, 2147483647), R}},
    {"the lowest 32-bit number goes out as its 64-bit magnitude", false, {}, {{"-2147483648"}},
     {N, out(1, 64), out(0, 2147483648LL), R}},
    {"below the 32-bit range the low bits wrap", false, {}, {{"-2147483649"}},
     {N, out(1, 64), out(0, 2147483647), R}},
    // lists
    {"a list sets the velocity first", false, {}, {{"60 100"}},
     {N, out(1, 100), out(0, 60), R}, "C4 60", "100"},
    {"a list of one keeps the velocity", false, {{"30", 1}}, {{"list 60"}},
     {N, out(1, 30), out(0, 60), R}, "C4 60", "30"},
    {"a symbol velocity is 0", false, {}, {{"60 foo"}}, {N, out(1, 0), out(0, 60), R}, "", "0"},
    {"a float velocity is truncated", false, {}, {{"60 99.7"}},
     {N, out(1, 99), out(0, 60), R}, "", "99"},
    {"atoms after the second are ignored", false, {}, {{"62 100 7 8 9"}},
     {N, out(1, 100), out(0, 62), R}, "D4 62", "100"},
    {"an empty list is C-1", false, {}, {{"list"}}, {N, out(1, 64), out(0, 0), R}, "C-1 0"},
    {"a list may begin with a name", false, {}, {{"list C#4 90"}},
     {N, out(1, 90), out(0, 61), R}, "name:C#4 61", "90"},
    {"a bad name in a list keeps the velocity before it", false, {}, {{"list H4 90"}},
     {"error pitchstaff: (H) wrong note name (H4)"}, "C4 60", "90"},
    // set
    {"set changes the note silently", false, {}, {{"set 72"}, {"bang"}},
     {N, R, out(1, 64), out(0, 72)}, "C5 72"},
    {"set takes a velocity", false, {}, {{"set 72 30"}, {"bang"}},
     {N, R, out(1, 30), out(0, 72)}, "", "30"},
    {"set with no atoms is C-1", false, {}, {{"set"}}, {N, R}, "C-1 0"},
    {"a bad name in set keeps the velocity before it", false, {}, {{"set h4 30"}},
     {"error pitchstaff: (H) wrong note name (h4)"}, "C4 60", "30"},
    // names as messages
    {"a name as the message notifies after sending", false, {}, {{"C#4"}},
     {out(1, 64), out(0, 61), N, R}, "name:C#4 61", "64"},
    {"a name with a velocity ignores further atoms", false, {}, {{"C#4 100 7"}},
     {out(1, 100), out(0, 61), N, R}, "", "100"},
    {"a lower-case name keeps its text", false, {}, {{"db4"}},
     {out(1, 64), out(0, 61), N, R}, "name:db4 61"},
    {"a name's float velocity saturates, as a list's does", false, {}, {{"C4 1e10"}},
     {out(1, 2147483647), out(0, 60), N, R}, "", "2147483647"},
    {"a name's integer velocity keeps its low 32 bits, as at the right inlet", false, {},
     {{"C4 4294967396"}}, {out(1, 100), out(0, 60), N, R}, "", "100"},
    {"a name's symbol velocity is 0", false, {}, {{"C4 foo"}}, {out(1, 0), out(0, 60), N, R}},
    {"a bad name as the message changes nothing", false, {{"50", 1}}, {{"H4 100"}},
     {"error pitchstaff: (H) wrong note name (H4)"}, "C4 60", "50"},
    // bang and the cold inlet
    {"bang sends the current note", false, {}, {{"bang"}}, {out(1, 64), out(0, 60)}},
    {"an int at the right inlet is stored only", false, {}, {{"100", 1}, {"bang"}},
     {out(1, 100), out(0, 60)}, "", "100"},
    {"a float at the right inlet is truncated", false, {}, {{"99.9", 1}, {"bang"}},
     {out(1, 99), out(0, 60)}, "", "99"},
    {"the right inlet keeps an integer's low 32 bits", false, {}, {{"4294967297", 1}},
     {}, "", "1"},
    {"a velocity is never clamped", false, {}, {{"-5", 1}, {"bang"}},
     {out(1, -5), out(0, 60)}, "", "-5"},
    // polyphonic mode
    {"a note with a velocity joins the chord", true, {}, {{"60 100"}},
     {N, out(1, 100), out(0, 60), R}, "", "", "C4 60/100"},
    {"a note-off for a note not held still sends", true, {{"0", 1}}, {{"60"}},
     {N, out(1, 0), out(0, 60), R}, "", "", "-"},
    {"a note-off removes only the first of two equal entries", true, {{"60 64"}, {"60 64"}},
     {{"60 0"}}, {N, out(1, 0), out(0, 60), R}, "", "", "C4 60/64"},
    {"a note-off for 61 leaves the entry from -61", true, {{"-61 64"}}, {{"61 0"}},
     {N, out(1, 0), out(0, 61), R}, "", "", "Db4 -61/64"},
    {"Db4 with velocity 0 removes the first entry matching by name or number", true,
     {{"61 64"}, {"-61 64"}}, {{"set Db4 0"}}, {N, R}, "", "", "Db4 -61/64"},
    {"set with no atoms adds C-1", true, {}, {{"set"}}, {N, R}, "C-1 0", "", "C-1 0/64"},
    {"a negative velocity is not a note-off", true, {{"-5", 1}}, {{"60"}},
     {N, out(1, -5), out(0, 60), R}, "", "", "C4 60/-5"},
    {"a float joins the chord like an int", true, {}, {{"64.5"}},
     {N, out(1, 64), out(0, 64), R}, "", "", "E4 64/64"},
    {"a name as the message does not join the chord", true, {}, {{"C4 100"}},
     {out(1, 100), out(0, 60), N, R}, "name:C4 60", "", "-"},
    {"bang touches no chord", true, {{"60 100"}}, {{"bang"}}, {out(1, 100), out(0, 60)}, "",
     "", "C4 60/100"},
};

}  // namespace

TEST_P(message_case_test, gives_its_transcript)
{
    run_case(GetParam());
}

// Titles become test names with each run of other characters turned into one underscore, so two
// titles that differ only in punctuation would collide, and GoogleTest refuses duplicate names
// within a suite.
INSTANTIATE_TEST_SUITE_P(note_messages, message_case_test, ::testing::ValuesIn(note_cases),
                         message_case_name);

class note_messages : public box_fixture {};

// Floats saturate where integers wrap: NaN becomes 0, and anything beyond the 32-bit range becomes
// the nearest end of it. This has to be settled before the conversion, because casting an
// out-of-range double to an integer is undefined in C++.
TEST_F(note_messages, floats_without_a_32_bit_value_get_a_safe_one)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The pitch is the magnitude that leaves the outlet, while the note text keeps the sign. It is
    // a long long because 2147483648, the magnitude of the lowest 32-bit number, does not fit in
    // 32 signed bits.
    struct row {
        double value;
        long long pitch;
        std::string note;
    };
    // The spelled names follow from the numbers: 2147483647 = 12 * 178956970 + 7, which is G, and
    // since 0 is C-1 the octave is 178956970 - 1. The lowest number has magnitude remainder 8,
    // spelled Ab because it is negative. The last two rows are out of range only by their
    // fraction, so truncation alone brings them in.
    const std::vector<row> rows = {
        {std::nan(""), 0, "C-1 0"},
        {inf, 2147483647, "G178956969 2147483647"},
        {-inf, 2147483648LL, "Ab178956969 -2147483648"},
        {1e300, 2147483647, "G178956969 2147483647"},
        {-1e300, 2147483648LL, "Ab178956969 -2147483648"},
        {2147483647.9, 2147483647, "G178956969 2147483647"},
        {-2147483648.9, 2147483648LL, "Ab178956969 -2147483648"},
    };
    // One box serves all rows: a bare float leaves the velocity at its initial 64, and the list
    // below sends 64 again, so the expected velocity is the same in every pass.
    t_object *box = make_box();
    for (const row &r : rows) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(send(box, "float", {float_atom(r.value)}), 0);
        EXPECT_EQ(take_lines(), (lines_t{N, out(1, 64), out(0, r.pitch), R}));
        EXPECT_EQ(note_text(instance(box)->note), r.note);
        // the same number as a list's note
        send(box, "list", {float_atom(r.value), long_atom(64)});
        EXPECT_EQ(take_lines(), (lines_t{N, out(1, 64), out(0, r.pitch), R}));
    }
}

// The velocity goes through the same rule whether it comes as a float at the right inlet or as the
// second atom of a list. Unlike a pitch it keeps its sign, so negative infinity is stored as the
// lowest 32-bit number.
TEST_F(note_messages, velocities_without_a_32_bit_value_get_a_safe_one)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, int32_t>> rows = {
        {std::nan(""), 0},
        {inf, std::numeric_limits<int32_t>::max()},
        {-inf, std::numeric_limits<int32_t>::min()},
        {-1e300, std::numeric_limits<int32_t>::min()},
    };
    t_object *box = make_box();
    for (const auto &[value, velocity] : rows) {
        SCOPED_TRACE(value);
        send(box, "float", {float_atom(value)}, 1);
        EXPECT_EQ(instance(box)->velocity, velocity);
        // Overwrites the velocity with 7, so the check after the list cannot pass on the value the
        // float message has just stored.
        send(box, "int", {long_atom(7)}, 1);
        send(box, "list", {long_atom(60), float_atom(value)});
        EXPECT_EQ(instance(box)->velocity, velocity);
    }
}

// A rejected name leaves the note and the chord alone on every path, but the velocity depends on
// the path: a name sent as the message is refused before its velocity is stored, while "list" and
// "set" store theirs first and then fail on the name.
TEST_F(note_messages, every_rejected_name_is_reported_once_and_changes_nothing)
{
    // Two ways to fail: a first character that is no note letter is quoted in the report, and a
    // valid letter without octave digits is reported with the whole name. "C-" belongs to the
    // second group, since a sign alone is no octave.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"H4", "(H) wrong note name (H4)"},
        {"h4", "(H) wrong note name (h4)"},
        {"#4", "(#) wrong note name (#4)"},
        {" C4", "( ) wrong note name ( C4)"},
        {"C", "couldn't find the octave (C)"},
        {"C#", "couldn't find the octave (C#)"},
        {"Cb", "couldn't find the octave (Cb)"},
        {"C-", "couldn't find the octave (C-)"},
    };
    // Polyphonic, with D4 at velocity 50 already played, so that note, velocity and chord all hold
    // values that a wrongly accepted name would visibly alter.
    t_object *box = make_box({{"mode", "1"}});
    send(box, "62 50");
    clear_lines();
    pitchstaff_instance *x = instance(box);
    for (const auto &[name, message] : names) {
        SCOPED_TRACE(name);
        const lines_t reported = {"error pitchstaff: " + message};
        // as the message itself
        EXPECT_EQ(send(box, name, {long_atom(90)}), NOTE_BAD_NAME);
        EXPECT_EQ(take_lines(), reported);
        EXPECT_EQ(x->velocity, 50);
        // as the first atom of "list" and "set": the velocity before it stays
        for (const char *selector : {"list", "set"}) {
            // Without this reset the "set" pass would start with the 90 left by "list", and the
            // check below would prove nothing about "set".
            x->velocity = 50;
            EXPECT_EQ(send(box, selector, {sym_atom(name.c_str()), long_atom(90)}),
                      NOTE_BAD_NAME);
            EXPECT_EQ(take_lines(), reported);
            EXPECT_EQ(x->velocity, 90);
        }
        // Back to 50 for the next name, whose first check expects the velocity to be untouched.
        x->velocity = 50;
        EXPECT_EQ(note_text(x->note), "D4 62");
        EXPECT_EQ(chord_text(x), "D4 62/50");
    }
}

// An atom holding an object is neither number nor name. It fails with the same NOTE_BAD_NAME as a
// bad name, yet nothing is posted, so a caller can tell the two apart only by the missing error
// line.
TEST_F(note_messages, an_atom_that_is_no_note_is_refused_without_a_message)
{
    t_object *box = make_box();
    t_atom object_atom{};
    atom_setobj(&object_atom, box);
    EXPECT_EQ(send(box, "list", {object_atom, long_atom(90)}), NOTE_BAD_NAME);
    EXPECT_EQ(send(box, "set", {object_atom}), NOTE_BAD_NAME);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(note_text(instance(box)->note), "C4 60");
    // The 90 came with the refused list, which stores its velocity before looking at the note. The
    // "set" after it carried no velocity and so left it alone.
    EXPECT_EQ(instance(box)->velocity, 90);
    // as a velocity it counts as 0
    send(box, "list", {long_atom(61), object_atom});
    EXPECT_EQ(take_lines(), (lines_t{N, out(1, 0), out(0, 61), R}));
}

TEST_F(note_messages, a_long_list_uses_its_first_two_atoms)
{
    t_object *box = make_box();
    std::vector<t_atom> list = {long_atom(61), long_atom(100)};
    // Filler after the two atoms that count, 30002 atoms in all. The "H4" symbols would post an
    // error if they were ever read as notes.
    for (int i = 0; i < 30000; ++i)
        list.push_back(i % 2 ? sym_atom("H4") : long_atom(i));
    EXPECT_EQ(send(box, "list", list), 0);
    EXPECT_EQ(lines(), (lines_t{N, out(1, 100), out(0, 61), R}));
}

// Calls the handlers directly with a count and array that disagree. A negative count, or a
// positive one with a null array, must be treated as no atoms before anything is read.
TEST_F(note_messages, counts_without_atoms_read_as_an_empty_list)
{
    t_object *box = make_box();
    pitchstaff_instance *x = instance(box);
    t_atom one = long_atom(72);
    // The array does hold 72, so reading it in spite of the count would send 72 instead of the 0
    // of an empty list.
    EXPECT_EQ(pitchstaff_list(x, gensym("list"), -3, &one), 0);
    EXPECT_EQ(pitchstaff_list(x, gensym("list"), 2, nullptr), 0);
    EXPECT_EQ(pitchstaff_anything(x, gensym("E4"), 5, nullptr), 0);
    // Three transcripts in a row: two empty lists giving C-1, then the name, whose note comes from
    // the selector and whose velocity stays 64 because its atoms are unusable.
    EXPECT_EQ(take_lines(), (lines_t{N, out(1, 64), out(0, 0), R, N, out(1, 64), out(0, 0), R,
                                     out(1, 64), out(0, 64), N, R}));
}

TEST_F(note_messages, a_new_box_bangs_c4_at_velocity_64)
{
    t_object *box = make_box();
    send(box, "bang");
    EXPECT_EQ(lines(), (lines_t{out(1, 64), out(0, 60)}));
}

// The notification depends on the selector: a null one drops N, but the note is still sent, added
// to the chord and redrawn.
TEST_F(note_messages, a_list_without_selector_does_not_notify)
{
    t_object *box = make_box({{"mode", "1"}});
    clear_lines();
    t_atom pair[2] = {long_atom(60), long_atom(100)};
    EXPECT_EQ(pitchstaff_list(instance(box), nullptr, 2, pair), 0);
    EXPECT_EQ(lines(), (lines_t{out(1, 100), out(0, 60), R}));
    EXPECT_EQ(chord_text(instance(box)), "C4 60/100");
}

TEST_F(note_messages, an_entry_the_allocator_refuses_is_skipped_and_the_note_still_goes_out)
{
    t_object *box = make_box({{"mode", "1"}});
    clear_lines();
    // Armed once the box exists, so the refused allocation is the one for the chord entry and not
    // one made while creating the box.
    plexo_sysmem_fail_next(1);
    send(box, "60 100");
    EXPECT_EQ(lines(), (lines_t{N, out(1, 100), out(0, 60), R}));
    EXPECT_EQ(chord_text(instance(box)), "");
}

// A receiver of the velocity that feeds "set 72" back into the box, once per
// message.
struct velocity_feedback {
    t_object *box;
    bool fed = false;
    lines_t sent;

    // Static so that it can serve as a plain callback; the observer's context carries the object
    // back in. The value is recorded before anything is fed back, which keeps the record in
    // sending order.
    static void on_outlet(void *context, t_object *, t_atom_long outlet, t_atom_long value)
    {
        auto *self = static_cast<velocity_feedback *>(context);
        self->sent.push_back(out(static_cast<int>(outlet), value));
        if (outlet != 1 || self->fed)
            return;
        // Set before sending, so that output caused by the nested message could not feed back a
        // second time.
        self->fed = true;
        t_atom note = long_atom(72);
        plexo_send(self->box, 0, gensym("set"), 1, &note);
    }
};

// The pitch that follows a velocity is the note that velocity went out with,
// even when a receiver of the velocity changes the box's note meanwhile.
TEST_F(note_messages, a_note_goes_out_with_its_own_pitch)
{
    // The rows share one box, so the velocity carries over: "E4" goes out with the 90 that "62 90"
    // left, because the fed-back "set 72" has no velocity of its own.
    const std::vector<std::pair<std::string, lines_t>> rows = {
        {"61", {out(1, 64), out(0, 61)}},
        {"-63.5", {out(1, 64), out(0, 63)}},
        {"62 90", {out(1, 90), out(0, 62)}},
        {"E4", {out(1, 90), out(0, 64)}},
    };
    t_object *box = make_box();
    velocity_feedback feedback{box, false, {}};
    plexo_observer observer{};
    observer.context = &feedback;
    observer.outlet_int = &velocity_feedback::on_outlet;
    // The observer and its context are locals of this test, so they must be unhooked before it
    // returns. The loop uses EXPECT, which does not leave the function, so a failed check still
    // reaches that call.
    plexo_set_observer(&observer);
    for (const auto &[message, sent] : rows) {
        SCOPED_TRACE(message);
        feedback.fed = false;
        feedback.sent.clear();
        send(box, message);
        EXPECT_EQ(feedback.sent, sent);
        // For "61" the box stores 61 and sends 64; the receiver then sets 72, and 61 still leaves
        // outlet 0. The box ends on 72, which shows that the pitch sent was fixed before the
        // velocity went out.
        EXPECT_EQ(note_text(instance(box)->note), "C5 72");
    }
    plexo_set_observer(nullptr);
}
