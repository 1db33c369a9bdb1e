/*
 * keys.cpp: the thirty keys a box can be read in, their signatures, and
 * how a MIDI number is spelled in each.
 *
 * A key's seven notes are its signature's: the sharps come on F C G D A E B
 * and the flats on B E A D G C F, as many as the key has. A minor key adds
 * its raised sixth and seventh (A minor: F# and G#; G-sharp minor: E# and
 * F##). The other pitch classes are spelled so that they read at a glance:
 * a white key is its natural; a black key is a sharp in a key with sharps
 * and a flat in a key with flats, but the raised third of a minor key is
 * always the letter's raised note (D minor: F#). C major and A minor, which
 * have no signature, take the usual chromatic notes: C# Eb F# Ab Bb in C
 * major, Bb C# D# in A minor.
 */
#include "note.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

/* A key: its name, the number of sharps (positive) or flats (negative) of
 * its signature, and whether it is minor. */
struct key_entry {
    const char *name;
    int8_t fifths;
    bool minor;
};

constexpr std::array<key_entry, NOTE_KEY_COUNT> keys = {{
    {"none", 0, false}, {"C", 0, false},   {"G", 1, false},   {"D", 2, false},   {"A", 3, false},
    {"E", 4, false},    {"B", 5, false},   {"F#", 6, false},  {"C#", 7, false},  {"F", -1, false},
    {"Bb", -2, false},  {"Eb", -3, false}, {"Ab", -4, false}, {"Db", -5, false}, {"Gb", -6, false},
    {"Cb", -7, false},  {"Am", 0, true},   {"Em", 1, true},   {"Bm", 2, true},   {"F#m", 3, true},
    {"C#m", 4, true},   {"G#m", 5, true},  {"D#m", 6, true},  {"A#m", 7, true},  {"Dm", -1, true},
    {"Gm", -2, true},   {"Cm", -3, true},  {"Fm", -4, true},  {"Bbm", -5, true}, {"Ebm", -6, true},
    {"Abm", -7, true},
}};

/* The pitch class of each letter, C D E F G A B. */
constexpr std::array<int32_t, 7> letter_classes = {0, 2, 4, 5, 7, 9, 11};
/* The letters of the sharps in the order a signature adds them; the flats
 * come in the reverse order. */
constexpr std::array<int32_t, 7> sharp_order = {3, 0, 4, 1, 5, 2, 6}; /* F C G D A E B */

constexpr int32_t wrap12(int32_t v)
{
    return ((v % 12) + 12) % 12;
}

constexpr bool is_black(int32_t pc)
{
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

/* The signature's alteration of each letter. */
constexpr std::array<int32_t, 7> signature_of(int32_t fifths)
{
    std::array<int32_t, 7> alteration{};
    for (int32_t i = 0; i < fifths; ++i)
        alteration[static_cast<std::size_t>(sharp_order[static_cast<std::size_t>(i)])] = 1;
    for (int32_t i = 0; i < -fifths; ++i)
        alteration[static_cast<std::size_t>(sharp_order[static_cast<std::size_t>(6 - i)])] = -1;
    return alteration;
}

/* The letter of a key's tonic: the major key with `fifths` sharps has its
 * tonic that many fifths (four letters each) above C; the relative minor's
 * lies two letters below. */
constexpr int32_t tonic_letter(const key_entry &k)
{
    return ((k.fifths * 4 + (k.minor ? 5 : 0)) % 7 + 7) % 7;
}

/* The spelling of one pitch class: a letter (0 C ... 6 B) and its
 * alteration. */
struct spelled_class {
    int8_t letter;
    int8_t accidental;
};
using key_spelling = std::array<spelled_class, 12>;

constexpr void put(key_spelling &s, std::array<bool, 12> &done, int32_t letter, int32_t accidental)
{
    const auto pc = static_cast<std::size_t>(
        wrap12(letter_classes[static_cast<std::size_t>(letter)] + accidental));
    s[pc] = {static_cast<int8_t>(letter), static_cast<int8_t>(accidental)};
    done[pc] = true;
}

constexpr key_spelling spelling_of(const key_entry &k)
{
    key_spelling s{};
    std::array<bool, 12> done{};
    const std::array<int32_t, 7> alteration = signature_of(k.fifths);
    for (int32_t letter = 0; letter < 7; ++letter)
        put(s, done, letter, alteration[static_cast<std::size_t>(letter)]);
    const int32_t tonic = tonic_letter(k);
    if (k.minor) {
        for (int32_t degree : {5, 6, 2}) { /* raised sixth, seventh; the major third */
            const int32_t letter = (tonic + degree) % 7;
            const int32_t raised = alteration[static_cast<std::size_t>(letter)] + 1;
            const int32_t pc = wrap12(letter_classes[static_cast<std::size_t>(letter)] + raised);
            /* a third that is a white key stays its natural */
            if (degree != 2 || is_black(pc))
                put(s, done, letter, raised);
        }
    }
    for (int32_t pc = 0; pc < 12; ++pc) {
        if (done[static_cast<std::size_t>(pc)])
            continue;
        int32_t white = -1;
        for (int32_t letter = 0; letter < 7; ++letter)
            if (letter_classes[static_cast<std::size_t>(letter)] == pc)
                white = letter;
        if (white >= 0) {
            put(s, done, white, 0);
            continue;
        }
        /* a black key: the letter below with a sharp, or above with a flat */
        bool sharp = k.fifths > 0;
        if (k.fifths == 0)
            sharp = pc == 1 || pc == 6 || (pc == 3 && k.minor);
        const int32_t below = pc == 1 ? 0 : pc == 3 ? 1 : pc == 6 ? 3 : pc == 8 ? 4 : 5;
        if (sharp)
            put(s, done, below, 1);
        else
            put(s, done, below + 1, -1);
    }
    return s;
}

constexpr std::array<key_spelling, NOTE_KEY_COUNT> make_spellings()
{
    std::array<key_spelling, NOTE_KEY_COUNT> all{};
    for (std::size_t i = 0; i < keys.size(); ++i)
        all[i] = spelling_of(keys[i]);
    return all;
}

constexpr std::array<key_spelling, NOTE_KEY_COUNT> spellings = make_spellings();

constexpr bool valid_key(int32_t key)
{
    return key >= 0 && key < NOTE_KEY_COUNT;
}

}  // namespace

int32_t note_key_from_name(const char *name)
{
    if (!name)
        return -1;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (std::strcmp(keys[i].name, name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

const char *note_key_name(int32_t key)
{
    return valid_key(key) ? keys[static_cast<std::size_t>(key)].name : keys[0].name;
}

int32_t note_key_fifths(int32_t key)
{
    return valid_key(key) ? keys[static_cast<std::size_t>(key)].fifths : 0;
}

namespace {

/* Each key's alteration of each pitch class taken as a letter (the black
 * keys' entries, never asked for, are 0). */
constexpr std::array<std::array<int8_t, 12>, NOTE_KEY_COUNT> make_alterations()
{
    std::array<std::array<int8_t, 12>, NOTE_KEY_COUNT> all{};
    for (std::size_t k = 1; k < all.size(); ++k) {
        const std::array<int32_t, 7> alteration = signature_of(keys[k].fifths);
        for (std::size_t l = 0; l < letter_classes.size(); ++l)
            all[k][static_cast<std::size_t>(letter_classes[l])] = static_cast<int8_t>(
                alteration[l]);
    }
    return all;
}

constexpr std::array<std::array<int8_t, 12>, NOTE_KEY_COUNT> alterations = make_alterations();

}  // namespace

int32_t note_key_alteration(int32_t key, int32_t letter)
{
    if (!valid_key(key))
        return 0;
    return alterations[static_cast<std::size_t>(key)]
                      [static_cast<std::size_t>(((letter % 12) + 12) % 12)];
}

namespace {

/* What a number's spelling in a key needs beyond its pitch class, worked
 * out once: the letter's pitch class, and how far the octave the record
 * counts lies from the number's (B# belongs to the octave below, Cb to the
 * one above). */
struct class_spelling {
    int8_t letter;
    int8_t accidental;
    int8_t octave_shift;
};
using key_classes = std::array<class_spelling, 12>;

constexpr std::array<key_classes, NOTE_KEY_COUNT> make_classes()
{
    std::array<key_classes, NOTE_KEY_COUNT> all{};
    for (std::size_t k = 0; k < all.size(); ++k) {
        for (int32_t pc = 0; pc < 12; ++pc) {
            const spelled_class c = spellings[k][static_cast<std::size_t>(pc)];
            const int32_t letter = letter_classes[static_cast<std::size_t>(c.letter)];
            const int32_t written = letter + c.accidental;
            all[k][static_cast<std::size_t>(pc)] = {static_cast<int8_t>(letter), c.accidental,
                                                    static_cast<int8_t>(written < 0    ? 1
                                                                        : written > 11 ? -1
                                                                                       : 0)};
        }
    }
    return all;
}

constexpr std::array<key_classes, NOTE_KEY_COUNT> classes = make_classes();

/* The names of MIDI's numbers in each key, each made on its first use and
 * kept for the module's life, as note_from_number keeps its own. */
constexpr int32_t named_numbers = 128;
std::array<std::array<t_symbol *, named_numbers>, NOTE_KEY_COUNT> key_names{};

}  // namespace

t_err note_from_number_in_key(int32_t n, int32_t key, note_record *out)
{
    if (n < 0 || key <= NOTE_KEY_NONE || key >= NOTE_KEY_COUNT)
        return note_from_number(n, out);
    const class_spelling c =
        classes[static_cast<std::size_t>(key)][static_cast<std::size_t>(n % 12)];
    const int32_t octave = n / 12 + c.octave_shift;
    if (n >= named_numbers) {
        note_from_spelling(n, c.letter, c.accidental, octave, out);
        return NOTE_OK;
    }
    t_symbol *&name = key_names[static_cast<std::size_t>(key)][static_cast<std::size_t>(n)];
    if (!name) {
        note_from_spelling(n, c.letter, c.accidental, octave, out);
        name = out->name;
        return NOTE_OK;
    }
    out->kind = NOTE_KIND_NUMBER;
    out->number = n;
    out->name = name;
    out->pitch_class = c.letter + c.accidental;
    out->octave = octave;
    out->accidental = c.accidental;
    out->letter = c.letter;
    return NOTE_OK;
}
