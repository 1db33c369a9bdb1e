// Spelling notes from MIDI numbers and from names, and matching records.
#include "support/note_fixture.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using note_fixture::note_test;

struct spelled {
    int32_t n;
    const char *name;
    int32_t letter;
    int32_t accidental;
    int32_t octave;
};

void expect_spelled(const spelled &c)
{
    SCOPED_TRACE(c.n);
    note_record r{};
    EXPECT_EQ(note_from_number(c.n, &r), NOTE_OK);
    const int64_t magnitude = std::llabs(static_cast<int64_t>(c.n));
    EXPECT_EQ(r.kind, NOTE_KIND_NUMBER);
    EXPECT_EQ(r.number, c.n);
    ASSERT_NE(r.name, nullptr);
    EXPECT_EQ(r.name, gensym(c.name)) << r.name->s_name;
    EXPECT_EQ(r.letter, c.letter);
    EXPECT_EQ(r.accidental, c.accidental);
    EXPECT_EQ(r.octave, c.octave);
    EXPECT_EQ(r.pitch_class, r.letter + r.accidental);
    EXPECT_EQ(static_cast<int64_t>(r.octave) * 12 + r.pitch_class, magnitude);
}

// The octave 60..71 and its negatives: sharps above zero, flats below, white
// keys natural whatever the sign.
TEST(NoteFromNumber, SpellsTheMiddleOctaveBothWays)
{
    const spelled cases[] = {
        {60, "C4", 0, 0, 5},   {-60, "C4", 0, 0, 5},   {61, "C#4", 0, 1, 5},
        {-61, "Db4", 2, -1, 5}, {62, "D4", 2, 0, 5},   {-62, "D4", 2, 0, 5},
        {63, "D#4", 2, 1, 5},  {-63, "Eb4", 4, -1, 5}, {64, "E4", 4, 0, 5},
        {-64, "E4", 4, 0, 5},  {65, "F4", 5, 0, 5},    {-65, "F4", 5, 0, 5},
        {66, "F#4", 5, 1, 5},  {-66, "Gb4", 7, -1, 5}, {67, "G4", 7, 0, 5},
        {-67, "G4", 7, 0, 5},  {68, "G#4", 7, 1, 5},   {-68, "Ab4", 9, -1, 5},
        {69, "A4", 9, 0, 5},   {-69, "A4", 9, 0, 5},   {70, "A#4", 9, 1, 5},
        {-70, "Bb4", 11, -1, 5}, {71, "B4", 11, 0, 5}, {-71, "B4", 11, 0, 5},
    };
    for (const spelled &c : cases)
        expect_spelled(c);
}

// The lowest octave, numbers past 127, and the ends of the 32-bit range.
// -2147483648 has no 32-bit magnitude: it is spelled from the 64-bit
// magnitude 2147483648 (pitch class 8) with a flat, and keeps its number.
TEST(NoteFromNumber, SpellsTheEdgesOfTheRange)
{
    const spelled cases[] = {
        {0, "C-1", 0, 0, 0},
        {-1, "Db-1", 2, -1, 0},
        {1, "C#-1", 0, 1, 0},
        {10, "A#-1", 9, 1, 0},
        {-10, "Bb-1", 11, -1, 0},
        {11, "B-1", 11, 0, 0},
        {-11, "B-1", 11, 0, 0},
        {12, "C0", 0, 0, 1},
        {127, "G9", 7, 0, 10},
        {128, "G#9", 7, 1, 10},
        {132, "C10", 0, 0, 11},
        {INT32_MAX, "G178956969", 7, 0, 178956970},
        {-INT32_MAX, "G178956969", 7, 0, 178956970},
        {INT32_MIN, "Ab178956969", 9, -1, 178956970},
    };
    for (const spelled &c : cases)
        expect_spelled(c);
}

// Over a wide stretch of numbers: the record's relations hold, sharps never
// give E# or B#, flats never Cb or Fb, and reading the name back gives the
// positive number.
TEST_F(note_test, SpelledNamesReadBackAsTheMagnitude)
{
    for (int32_t n = -400; n <= 400; ++n) {
        SCOPED_TRACE(n);
        note_record spelled_note{};
        ASSERT_EQ(note_from_number(n, &spelled_note), NOTE_OK);
        const std::string name = spelled_note.name->s_name;
        EXPECT_EQ(name.find("E#"), std::string::npos);
        EXPECT_EQ(name.find("B#"), std::string::npos);
        EXPECT_EQ(name.find("Cb"), std::string::npos);
        EXPECT_EQ(name.find("Fb"), std::string::npos);
        note_record parsed{};
        ASSERT_EQ(note_from_name(reporter, spelled_note.name, &parsed), NOTE_OK);
        EXPECT_EQ(parsed.number, std::llabs(static_cast<int64_t>(n)));
        EXPECT_EQ(parsed.letter, spelled_note.letter);
        EXPECT_EQ(parsed.accidental, spelled_note.accidental);
        EXPECT_EQ(parsed.octave, spelled_note.octave);
    }
    EXPECT_TRUE(lines().empty());
}

struct parsed_case {
    const char *text;
    int32_t letter;
    int32_t accidental;
    int32_t octave;
    int64_t number;
};

// Every accepted name keeps its own symbol (c#4 stays c#4) and no message is
// written. The octave is read like a formatted "%ld": blanks, one sign, the
// digits, the rest ignored; no number at all reads as 0.
TEST_F(note_test, NamesAreParsedIntoRecords)
{
    const parsed_case cases[] = {
        {"C4", 0, 0, 5, 60},       {"c4", 0, 0, 5, 60},       {"C#4", 0, 1, 5, 61},
        {"c#4", 0, 1, 5, 61},      {"Db4", 2, -1, 5, 61},     {"bb4", 11, -1, 5, 70},
        {"Cb4", 0, -1, 5, 59},     {"B#4", 11, 1, 5, 72},     {"E-1", 4, 0, 0, 4},
        {"Db-1", 2, -1, 0, 1},     {"Cb-1", 0, -1, 0, -1},    {"C-2", 0, 0, -1, -12},
        {"G9", 7, 0, 10, 127},     {"C 4", 0, 0, 5, 60},      {"C+4", 0, 0, 5, 60},
        {"C4x", 0, 0, 5, 60},      {"C\t4", 0, 0, 5, 60},     {"C# 4", 0, 1, 5, 61},
        {"C--1", 0, 0, 2, 24},     {"Cx4", 0, 0, 1, 12},      {"CB4", 0, 0, 1, 12},
        {"C##4", 0, 1, 1, 13},     {"foo", 5, 0, 1, 17},      {"C+", 0, 0, 1, 12},
        {"C-+", 0, 0, 1, 12},      {"C-x", 0, 0, 1, 12},      {"A0004", 9, 0, 5, 69},
        {"G178956969", 7, 0, 178956970, INT32_MAX},
        {"E-178956972", 4, 0, -178956971, INT32_MIN},
    };
    for (const parsed_case &c : cases) {
        SCOPED_TRACE(c.text);
        note_record r{};
        EXPECT_EQ(note_from_name(reporter, gensym(c.text), &r), NOTE_OK);
        EXPECT_EQ(r.kind, NOTE_KIND_NAME);
        EXPECT_EQ(r.name, gensym(c.text));
        EXPECT_EQ(r.letter, c.letter);
        EXPECT_EQ(r.accidental, c.accidental);
        EXPECT_EQ(r.pitch_class, c.letter + c.accidental);
        EXPECT_EQ(r.octave, c.octave);
        EXPECT_EQ(r.number, c.number);
    }
    EXPECT_TRUE(lines().empty());
}

note_record sentinel_record()
{
    note_record r{};
    note_from_number(61, &r);
    return r;
}

void expect_same_record(const note_record &a, const note_record &b)
{
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.pitch_class, b.pitch_class);
    EXPECT_EQ(a.octave, b.octave);
    EXPECT_EQ(a.accidental, b.accidental);
    EXPECT_EQ(a.letter, b.letter);
}

struct rejected_case {
    const char *text;
    const char *message;
};

// A refused name writes one error line in the caller's name and leaves the record
// exactly as it was. An octave or a number beyond the 32-bit range is
// refused too, since the record's number must stay a 32-bit value; an empty
// text is shown with empty parentheses instead of an invisible character.
TEST_F(note_test, BadNamesAreReportedAndLeaveTheRecordAlone)
{
    const rejected_case cases[] = {
        {"C", "couldn't find the octave (C)"},
        {"C#", "couldn't find the octave (C#)"},
        {"Cb", "couldn't find the octave (Cb)"},
        {"C-", "couldn't find the octave (C-)"},
        {"C  ", "couldn't find the octave (C  )"},
        {"Cb- \t", "couldn't find the octave (Cb- \t)"},
        {"H4", "(H) wrong note name (H4)"},
        {"h4", "(H) wrong note name (h4)"},
        {"#4", "(#) wrong note name (#4)"},
        {" C4", "( ) wrong note name ( C4)"},
        {"4", "(4) wrong note name (4)"},
        {"\xc3\xa9" "4", "(\xc3) wrong note name (\xc3\xa9" "4)"},
        {"", "() wrong note name ()"},
        {"C178956970", "octave out of range (C178956970)"},
        {"B178956969", "octave out of range (B178956969)"},
        // the name that -2147483648 is spelled with reads back out of range
        {"Ab178956969", "octave out of range (Ab178956969)"},
        {"Eb-178956972", "octave out of range (Eb-178956972)"},
        {"C2147483647", "octave out of range (C2147483647)"},
        {"C2147483648", "octave out of range (C2147483648)"},
        {"C-2147483648", "octave out of range (C-2147483648)"},
        {"C--2147483648", "octave out of range (C--2147483648)"},
        {"C99999999999999999999999", "octave out of range (C99999999999999999999999)"},
    };
    for (const rejected_case &c : cases) {
        SCOPED_TRACE(c.text);
        clear_lines();
        const note_record before = sentinel_record();
        note_record r = before;
        EXPECT_EQ(note_from_name(reporter, gensym(c.text), &r), NOTE_BAD_NAME);
        expect_same_record(r, before);
        EXPECT_EQ(lines(), box_test::lines_t{std::string("error notes: ") + c.message});
    }
}

// No name at all (null, or the host's "nothing" that a non-symbol atom
// reads as) fails without a word; the empty text is a different symbol.
TEST_F(note_test, MissingNamesFailSilently)
{
    t_symbol *nothing = common_symbols_gettable()[COMMON_SYM_NOTHING];
    ASSERT_NE(nothing, gensym(""));
    for (t_symbol *name : {static_cast<t_symbol *>(nullptr), nothing}) {
        const note_record before = sentinel_record();
        note_record r = before;
        EXPECT_EQ(note_from_name(reporter, name, &r), NOTE_BAD_NAME);
        expect_same_record(r, before);
    }
    EXPECT_TRUE(lines().empty());
}

note_record from_number(int32_t n)
{
    note_record r{};
    note_from_number(n, &r);
    return r;
}

note_record from_name(const char *text)
{
    note_record r{};
    EXPECT_EQ(note_from_name(nullptr, gensym(text), &r), NOTE_OK);
    return r;
}

// Records match when they share the name symbol or the whole 64-bit number.
TEST(NoteEqual, MatchesByNameOrNumber)
{
    note_record far_number = from_number(61);
    far_number.number += int64_t{1} << 32;
    far_number.name = gensym("far");
    const struct {
        const char *label;
        note_record a, b;
        t_atom_long equal;
    } cases[] = {
        {"61 and parsed Db4 by number", from_number(61), from_name("Db4"), 1},
        {"parsed Db4 and -61 by name", from_name("Db4"), from_number(-61), 1},
        {"61 and -61 neither way", from_number(61), from_number(-61), 0},
        {"60 and -60 by name", from_number(60), from_number(-60), 1},
        {"c4 and C4 by number", from_name("c4"), from_name("C4"), 1},
        {"Cb4 and B3 by number", from_name("Cb4"), from_number(59), 1},
        {"Cx4 and 13", from_name("Cx4"), from_number(13), 0},
        {"the high bits of the number count", from_number(61), far_number, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        note_record a = c.a, b = c.b;
        EXPECT_EQ(note_equal(&a, &b), c.equal);
        EXPECT_EQ(note_equal(&b, &a), c.equal);
    }
}

}  // namespace

/* The strict form: a letter, one sign at most, the octave's digits with an
 * optional minus, nothing more. */
TEST(NoteNameIsStrict, TakesOnlyNamesWrittenInFull)
{
    struct row {
        const char *text;
        bool strict;
    };
    const row rows[] = {
        {"C4", true},    {"c4", true},     {"C#4", true},   {"Db4", true},   {"bb4", true},
        {"B#3", true},   {"C-1", true},    {"C04", true},   {"G9", true},    {"Ab-10", true},
        {"Cx4", false},  {"C##4", false},  {"Cbb4", false}, {"C4x", false},  {"C+4", false},
        {"C 4", false},  {" C4", false},   {"C", false},    {"C#", false},   {"C-", false},
        {"H4", false},   {"", false},      {"Flush", false}, {"C--1", false}, {"C4.5", false},
    };
    for (const row &r : rows)
        EXPECT_EQ(note_name_is_strict(r.text), r.strict) << '"' << r.text << '"';
    EXPECT_FALSE(note_name_is_strict(nullptr));
}
