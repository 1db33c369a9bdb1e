/*
 * note_spelling.cpp: spelling MIDI numbers and note names into note records,
 * and matching two records as members of a chord.
 */
#include "note.h"

#include "../host/plexo_common_symbols.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::size_t note_name_size = 64;

/* The letter written for each pitch class of a white key; black keys ('.')
 * are never looked up, they are written with a neighbour's letter. */
constexpr std::array<char, 12> letter_chars = {'C', '.', 'D', '.', 'E', 'F',
                                               '.', 'G', '.', 'A', '.', 'B'};

constexpr bool is_black_key(int32_t pitch_class)
{
    return pitch_class == 1 || pitch_class == 3 || pitch_class == 6 || pitch_class == 8 ||
           pitch_class == 10;
}

/* "C#4" for a sharp, "Db4" for a flat, "C4" for a natural, "F##4" for a
 * double sharp. */
t_symbol *spell_name(int32_t letter, int32_t accidental, int32_t written_octave)
{
    char text[note_name_size];
    const char letter_char = letter_chars[static_cast<std::size_t>(letter)];
    const int octave = written_octave;
    if (accidental == 0)
        snprintf_zero(text, sizeof text, "%c%d", letter_char, octave);
    else if (accidental == 2)
        snprintf_zero(text, sizeof text, "%c##%d", letter_char, octave);
    else
        snprintf_zero(text, sizeof text, "%c%c%d", letter_char, accidental > 0 ? '#' : 'b', octave);
    return gensym(text);
}

/* The names of the numbers most notes have (MIDI's 0 to 127, either
 * spelling), each made on its first use and kept for the module's life: a
 * note on the message path then costs a table lookup, not a formatted text
 * and an interning. */
constexpr int32_t common_limit = 127;
std::array<t_symbol *, 2 * common_limit + 1> common_names{};

t_symbol *name_of(int32_t n, int32_t letter, int32_t accidental, int32_t written_octave)
{
    if (n < -common_limit || n > common_limit)
        return spell_name(letter, accidental, written_octave);
    t_symbol *&name = common_names[static_cast<std::size_t>(n + common_limit)];
    if (!name)
        name = spell_name(letter, accidental, written_octave);
    return name;
}

/* The names a key spells, by letter, accidental (flat to double sharp) and
 * written octave (-2 to 10, which holds MIDI's 0 to 127 in every key), kept
 * as the common names are. */
constexpr int32_t lowest_spelled_octave = -2;
constexpr int32_t spelled_octaves = 13;
std::array<t_symbol *, 12 * 4 * spelled_octaves> spelled_names{};

t_symbol *spelled_name_of(int32_t letter, int32_t accidental, int32_t written_octave)
{
    const int32_t octave_index = written_octave - lowest_spelled_octave;
    if (octave_index < 0 || octave_index >= spelled_octaves || accidental < -1 || accidental > 2)
        return spell_name(letter, accidental, written_octave);
    t_symbol *&name =
        spelled_names[static_cast<std::size_t>((octave_index * 4 + accidental + 1) * 12 + letter)];
    if (!name)
        name = spell_name(letter, accidental, written_octave);
    return name;
}

}  // namespace

void note_from_spelling(int32_t n, int32_t letter, int32_t accidental, int32_t octave,
                        note_record *out)
{
    out->kind = NOTE_KIND_NUMBER;
    out->number = n;
    out->name = spelled_name_of(letter, accidental, octave - 1);
    out->pitch_class = letter + accidental;
    out->octave = octave;
    out->accidental = accidental;
    out->letter = letter;
}

/*
 * A positive n is spelled with sharps, a negative one with flats; the record
 * keeps n's sign in `number`.
 *
 * The magnitude is taken in 64 bits, so the most negative 32-bit number,
 * -2147483648 (what an out-of-range or not-a-number float truncates to),
 * spells like any other negative number: magnitude 2147483648, octave
 * 178956970, pitch class 8, written Ab178956969 with a flat. `number` keeps
 * -2147483648 and the outlets send its 64-bit magnitude.
 */
t_err note_from_number(int32_t n, note_record *out)
{
    const int64_t magnitude = n < 0 ? -static_cast<int64_t>(n) : static_cast<int64_t>(n);
    const int32_t octave = static_cast<int32_t>(magnitude / 12);
    const int32_t pitch_class = static_cast<int32_t>(magnitude % 12);
    int32_t accidental = 0;
    if (is_black_key(pitch_class))
        accidental = n < 0 ? -1 : +1;
    /* A black key's neighbours are white and in the same octave. */
    const int32_t letter = pitch_class - accidental;

    out->kind = NOTE_KIND_NUMBER;
    out->number = n;
    out->name = name_of(n, letter, accidental, octave - 1);
    out->pitch_class = pitch_class;
    out->octave = octave;
    out->accidental = accidental;
    out->letter = letter;
    return NOTE_OK;
}

namespace {

/* The host's "nothing" symbol, which stands for no name at all; the host's
 * table lives as long as the host, so it is looked up once. */
t_symbol *nothing_symbol()
{
    static t_symbol **const table = common_symbols_gettable();
    return table ? table[COMMON_SYM_NOTHING] : nullptr;
}

/* Upper-cases a-z only, whatever the locale, and safely for bytes >= 0x80. */
constexpr char upper_ascii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/* The letter's pitch class, or -1 for a character that is no note letter. */
constexpr int32_t letter_pitch_class(char upper)
{
    switch (upper) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
    }
}

/* The white space that the standard isspace knows in the C locale. */
constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

enum class octave_read { number, no_number, end_of_text };

/* Reads a signed decimal the way the formatted reader does with "%ld":
 * blanks skipped, one optional sign, digits, the rest ignored. Reaching the
 * end of the text before anything but blanks is end_of_text; anything else
 * that is no number leaves *value 0. The digits are accumulated in 64 bits
 * and saturate far beyond the 32-bit range, so a long run of digits stays
 * out of range instead of wrapping. */
octave_read read_octave(const char *text, int64_t *value)
{
    constexpr int64_t saturation = int64_t{1} << 40;
    *value = 0;
    while (is_blank(*text))
        ++text;
    if (*text == '\0')
        return octave_read::end_of_text;
    int64_t sign = 1;
    if (*text == '+' || *text == '-')
        sign = *text++ == '-' ? -1 : 1;
    if (!is_digit(*text))
        return octave_read::no_number;
    int64_t magnitude = 0;
    for (; is_digit(*text); ++text)
        if (magnitude < saturation)
            magnitude = magnitude * 10 + (*text - '0');
    *value = sign * magnitude;
    return octave_read::number;
}

constexpr bool fits_32_bits(int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

}  // namespace

/*
 * Parses a name such as C#4, Db3, bb4 or E-1 into *out; see note.h.
 *
 * Besides the letter and octave messages, a name whose octave, or whose MIDI
 * number (octave x 12 + pitch class), lies outside the signed 32-bit range is
 * refused with "octave out of range (%s)" and NOTE_BAD_NAME, *out unchanged:
 * the record's number must stay a 32-bit value.
 * An empty text, which has no first character to show, is reported as
 * "() wrong note name ()" rather than with an invisible terminator that
 * would cut the console line short.
 */
t_err note_from_name(t_object *box, t_symbol *name, note_record *out)
{
    if (!name || name == nothing_symbol())
        return NOTE_BAD_NAME;
    const char *text = name->s_name;

    const char upper = upper_ascii(text[0]);
    const int32_t letter = letter_pitch_class(upper);
    if (letter < 0) {
        if (upper == '\0')
            object_error(box, "() wrong note name (%s)", text);
        else
            object_error(box, "(%c) wrong note name (%s)", upper, text);
        return NOTE_BAD_NAME;
    }
    const char *rest = text + 1;

    int32_t accidental = 0;
    if (*rest == 'b' || *rest == '#')
        accidental = *rest++ == 'b' ? -1 : +1;

    int64_t sign = 1;
    if (*rest == '-') {
        sign = -1;
        ++rest;
    }
    int64_t value = 0;
    if (read_octave(rest, &value) == octave_read::end_of_text) {
        object_error(box, "couldn't find the octave (%s)", text);
        return NOTE_BAD_NAME;
    }

    const int32_t pitch_class = letter + accidental;
    const int64_t octave = sign * value + 1;
    const int64_t number = octave * 12 + pitch_class;
    if (!fits_32_bits(value) || !fits_32_bits(number)) {
        object_error(box, "octave out of range (%s)", text);
        return NOTE_BAD_NAME;
    }

    out->kind = NOTE_KIND_NAME;
    out->number = number;
    out->name = name;
    out->pitch_class = pitch_class;
    out->octave = static_cast<int32_t>(octave);
    out->accidental = accidental;
    out->letter = letter;
    return NOTE_OK;
}

bool note_name_is_strict(const char *text)
{
    if (!text || letter_pitch_class(upper_ascii(text[0])) < 0)
        return false;
    const char *rest = text + 1;
    if (*rest == 'b' || *rest == '#')
        ++rest;
    if (*rest == '-')
        ++rest;
    if (!is_digit(*rest))
        return false;
    while (is_digit(*rest))
        ++rest;
    return *rest == '\0';
}

/* Same name symbol (names are interned) or same number. */
t_atom_long note_equal(void *element, void *sought)
{
    const auto *a = static_cast<const note_record *>(element);
    const auto *b = static_cast<const note_record *>(sought);
    return a->name == b->name || a->number == b->number;
}
