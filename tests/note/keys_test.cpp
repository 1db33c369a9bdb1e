// Spelling MIDI numbers in each of the thirty keys, the keys' names and
// their signatures.
#include "support/note_fixture.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each key's names for the pitch classes C up to B, written out by the rule
// a reader expects: the key's own notes (a minor key's raised sixth and
// seventh among them), every other white key as its natural, every other
// black key as a sharp in sharp keys and a flat in flat keys, a minor key's
// raised third as a raised note; C major and A minor with their usual
// chromatic notes.
struct key_row {
    const char *key;
    const char *names;
};

constexpr key_row rows[] = {
    {"C", "C C# D Eb E F F# G Ab A Bb B"},
    {"G", "C C# D D# E F F# G G# A A# B"},
    {"D", "C C# D D# E F F# G G# A A# B"},
    {"A", "C C# D D# E F F# G G# A A# B"},
    {"E", "C C# D D# E F F# G G# A A# B"},
    {"B", "C C# D D# E F F# G G# A A# B"},
    {"F#", "C C# D D# E E# F# G G# A A# B"},
    {"C#", "B# C# D D# E E# F# G G# A A# B"},
    {"F", "C Db D Eb E F Gb G Ab A Bb B"},
    {"Bb", "C Db D Eb E F Gb G Ab A Bb B"},
    {"Eb", "C Db D Eb E F Gb G Ab A Bb B"},
    {"Ab", "C Db D Eb E F Gb G Ab A Bb B"},
    {"Db", "C Db D Eb E F Gb G Ab A Bb B"},
    {"Gb", "C Db D Eb E F Gb G Ab A Bb Cb"},
    {"Cb", "C Db D Eb Fb F Gb G Ab A Bb Cb"},
    {"Am", "C C# D D# E F F# G G# A Bb B"},
    {"Em", "C C# D D# E F F# G G# A A# B"},
    {"Bm", "C C# D D# E F F# G G# A A# B"},
    {"F#m", "C C# D D# E E# F# G G# A A# B"},
    {"C#m", "B# C# D D# E F F# G G# A A# B"},
    {"G#m", "C C# D D# E E# F# F## G# A A# B"},
    {"D#m", "B# C# C## D# E E# F# G G# A A# B"},
    {"A#m", "B# C# D D# E E# F# F## G# G## A# B"},
    {"Dm", "C C# D Eb E F F# G Ab A Bb B"},
    {"Gm", "C Db D Eb E F F# G Ab A Bb B"},
    {"Cm", "C Db D Eb E F Gb G Ab A Bb B"},
    {"Fm", "C Db D Eb E F Gb G Ab A Bb B"},
    {"Bbm", "C Db D Eb E F Gb G Ab A Bb B"},
    {"Ebm", "C Db D Eb E F Gb G Ab A Bb Cb"},
    {"Abm", "C Db D Eb Fb F Gb G Ab A Bb Cb"},
};

std::vector<std::string> words(const char *text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The octave a name of the pitch classes 60 to 71 is written in: B# is
// the B of the octave below, Cb the C of the one above.
int written_octave(const std::string &name)
{
    if (name == "B#")
        return 3;
    if (name == "Cb")
        return 5;
    return 4;
}

TEST(NoteKeys, EveryKeySpellsTheTwelvePitchClassesAsItsRowSays)
{
    for (const key_row &row : rows) {
        SCOPED_TRACE(row.key);
        const int32_t key = note_key_from_name(row.key);
        ASSERT_GT(key, NOTE_KEY_NONE);
        EXPECT_EQ(std::string(note_key_name(key)), row.key);
        const std::vector<std::string> names = words(row.names);
        ASSERT_EQ(names.size(), 12u);
        for (int32_t pc = 0; pc < 12; ++pc) {
            const std::string expected = names[static_cast<std::size_t>(pc)] +
                                         std::to_string(written_octave(names[pc]));
            for (int32_t octaves : {0, -5, 4}) {
                const int32_t n = 60 + pc + 12 * octaves;
                SCOPED_TRACE(n);
                note_record r{};
                ASSERT_EQ(note_from_number_in_key(n, key, &r), NOTE_OK);
                EXPECT_EQ(r.kind, NOTE_KIND_NUMBER);
                EXPECT_EQ(r.number, n);
                EXPECT_EQ(r.pitch_class, r.letter + r.accidental);
                EXPECT_EQ(int64_t{r.octave} * 12 + r.pitch_class, n);
                if (octaves == 0) {
                    EXPECT_STREQ(r.name->s_name, expected.c_str());
                }
            }
        }
    }
}

// The reference page's table of names in each key is this one, row for
// row, so that what it promises is what the box spells.
TEST(NoteKeys, TheReferencePageTableIsTheSpelling)
{
    const char *source = std::getenv("PLEXO_SOURCE_DIR");
    if (!source)
        GTEST_SKIP() << "PLEXO_SOURCE_DIR is not set";
    std::ifstream page(std::string(source) + "/resources/pitchstaff-docs.md");
    ASSERT_TRUE(page) << "the reference page's source";
    std::vector<std::string> table;
    bool in_table = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind("| Key | C |", 0) == 0)
            in_table = true;
        if (!in_table || line.rfind("| Key", 0) == 0 || line.rfind("|---", 0) == 0)
            continue;
        if (line.empty() || line[0] != '|')
            break;
        std::string row;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '|');) {
            std::istringstream words(cell);
            for (std::string w; words >> w;)
                row += (row.empty() ? "" : " ") + w;
        }
        table.push_back(row);
    }
    std::vector<std::string> expected;
    for (const key_row &row : rows)
        expected.push_back(std::string(row.key) + " " + row.names);
    EXPECT_EQ(table, expected);
}

// The examples a reader checks first, with their octaves.
TEST(NoteKeys, ScaleNotesAndRaisedNotesOfCommonKeys)
{
    const struct {
        const char *key;
        int32_t n;
        const char *name;
        int32_t accidental;
    } cases[] = {
        {"Eb", 63, "Eb4", -1}, {"Eb", 68, "Ab4", -1}, {"Eb", 70, "Bb4", -1},
        {"D", 66, "F#4", 1},   {"D", 61, "C#4", 1},   {"Am", 66, "F#4", 1},
        {"Am", 68, "G#4", 1},  {"Dm", 61, "C#4", 1},  {"Dm", 71, "B4", 0},
        {"G#m", 67, "F##4", 2}, {"A#m", 69, "G##4", 2}, {"C#", 0, "B#-2", 1},
        {"Cb", 59, "Cb4", -1}, {"Cb", 127, "G9", 0},  {"Cb", 11, "Cb0", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.n));
        note_record r{};
        ASSERT_EQ(note_from_number_in_key(c.n, note_key_from_name(c.key), &r), NOTE_OK);
        EXPECT_STREQ(r.name->s_name, c.name);
        EXPECT_EQ(r.accidental, c.accidental);
        EXPECT_EQ(r.number, c.n);
    }
}

// A negative number asks for the flat spelling whatever the key, and no key
// spells as before; either is the record note_from_number makes.
TEST(NoteKeys, NegativeNumbersAndNoKeySpellAsWithoutAKey)
{
    for (int32_t key = 0; key < NOTE_KEY_COUNT; ++key) {
        for (int32_t n = -140; n <= 140; ++n) {
            if (n >= 0 && key != NOTE_KEY_NONE)
                continue;
            note_record keyed{}, plain{};
            note_from_number_in_key(n, key, &keyed);
            note_from_number(n, &plain);
            ASSERT_EQ(keyed.name, plain.name) << key << " " << n;
            ASSERT_EQ(keyed.number, plain.number);
            ASSERT_EQ(keyed.letter, plain.letter);
            ASSERT_EQ(keyed.accidental, plain.accidental);
            ASSERT_EQ(keyed.octave, plain.octave);
        }
    }
    note_record r{};
    note_from_number_in_key(-66, note_key_from_name("G"), &r);
    EXPECT_STREQ(r.name->s_name, "Gb4");
}

// Signatures: sharps on F C G D A E B, flats on B E A D G C F, as many as
// the key has; a minor key has its relative major's.
TEST(NoteKeys, SignaturesAlterTheirLettersInOrder)
{
    const struct {
        const char *key;
        int32_t fifths;
        const char *altered; // the letters the signature alters
    } cases[] = {
        {"none", 0, ""}, {"C", 0, ""},          {"Am", 0, ""},     {"G", 1, "F"},
        {"Em", 1, "F"},  {"D", 2, "FC"},        {"F#m", 3, "FCG"}, {"C#", 7, "FCGDAEB"},
        {"F", -1, "B"},  {"Dm", -1, "B"},       {"Eb", -3, "BEA"}, {"Cm", -3, "BEA"},
        {"Gb", -6, "BEADGC"}, {"Abm", -7, "BEADGCF"},
    };
    const std::string letters = "CDEFGAB";
    const int32_t classes[] = {0, 2, 4, 5, 7, 9, 11};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const int32_t key = note_key_from_name(c.key);
        ASSERT_GE(key, 0);
        EXPECT_EQ(note_key_fifths(key), c.fifths);
        for (std::size_t l = 0; l < letters.size(); ++l) {
            const bool altered = std::string(c.altered).find(letters[l]) != std::string::npos;
            EXPECT_EQ(note_key_alteration(key, classes[l]), altered ? (c.fifths > 0 ? 1 : -1) : 0)
                << letters[l];
        }
    }
}

TEST(NoteKeys, OnlyTheThirtyKeysAndNoneAreNames)
{
    EXPECT_EQ(note_key_from_name("none"), NOTE_KEY_NONE);
    for (const char *bad : {"", "c", "H", "E#", "Fb", "Cbm", "Dbm", "Gbm", "A#m ", "am", "Bb m",
                            "Cmaj", "NONE", "m"})
        EXPECT_EQ(note_key_from_name(bad), -1) << '"' << bad << '"';
    EXPECT_EQ(note_key_from_name(nullptr), -1);
}

} // namespace
