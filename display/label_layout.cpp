/*
 * label_layout.cpp: the labels beside the heads, with `labels` on: each
 * shown head's name (1), name and octave (2) or MIDI number (3), drawn in
 * the labels' own glyphs, in the foreground colour or, for a marked note,
 * the highlight colour.
 *
 * Labels stand right of everything the notes placed (heads in any column,
 * their ledger lines), so that none lies over a head, a sign or a clef,
 * and they end where the staff lines end. Each is centred on its head's
 * line or space. From the lowest up, a label takes the leftmost label
 * column where it keeps label_gap from the label below it; so labels of a
 * second alternate between two columns and those of a third share one.
 * When the columns are too wide for the room, the labels are drawn
 * smaller: first as large as the room allows, or else small enough that
 * notes a second apart share one column; a box with room for none shows
 * none. Labels near the box's top or bottom move inside it; a head
 * outside the box, which is not seen, has no label. Behind each label the
 * background is painted again, so that the staff lines stop short of it
 * and a label reads on a line as in a space.
 */
#include "display_private.h"
#include "layout.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

/* In staff spaces. */
constexpr double label_height = 0.88;     /* a label's document, top to bottom */
constexpr double label_gap = 0.1;         /* between two labels of one column */
constexpr double step_label_height = 0.4; /* small enough for a second in one column */
constexpr double label_head_gap = 0.25;   /* between the notes and the first column */
constexpr double label_column_gap = 0.3;  /* between two columns */
constexpr double smallest_label = 0.15;   /* below this, no labels at all */
constexpr double clear_margin = 0.08;     /* the background kept clear beside a label */
constexpr double ledger_room = 0.4;       /* a ledger line past the heads, as engraved */

/* Between two characters of a label, in document units. */
constexpr double character_gap = 1.5;

/* A label's height is its characters' documents' (their ink keeps inside
 * them), centred on the head's line or space. */
constexpr glyph_metrics label_document = glyph_table[GLYPH_LABEL_FIRST];
constexpr double label_ink_units = label_document.height;

constexpr bool labels_share_their_height()
{
    for (int slot = GLYPH_LABEL_FIRST; slot < GLYPH_COUNT; ++slot) {
        const glyph_metrics &m = glyph_table[static_cast<std::size_t>(slot)];
        if (m.height != label_document.height || m.line_y * 2 != m.height)
            return false;
    }
    return true;
}
static_assert(labels_share_their_height(), "every label character has one height, centred");

/* A label's characters as glyph slots; 24 hold any name or number of a
 * 32-bit note. */
struct label_text {
    std::array<int, 24> slots{};
    int count = 0;
    double units = 0; /* its ink's width, in document units */
};

void add_character(label_text &t, int slot)
{
    if (t.count >= static_cast<int>(t.slots.size()))
        return;
    const glyph_ink &ink = glyph_ink_table[static_cast<std::size_t>(slot)];
    t.units += (t.count ? character_gap : 0) + (ink.right - ink.left);
    t.slots[static_cast<std::size_t>(t.count++)] = slot;
}

void add_number(label_text &t, int64_t value)
{
    if (value < 0)
        add_character(t, GLYPH_LABEL_MINUS);
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value)
                                   : static_cast<uint64_t>(value);
    std::array<int, 20> digits{};
    int count = 0;
    do {
        digits[static_cast<std::size_t>(count++)] = static_cast<int>(magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (count-- > 0)
        add_character(t, GLYPH_LABEL_0 + digits[static_cast<std::size_t>(count)]);
}

/* The letter's slot by the letter's pitch class (C 0, D 2 ... B 11). */
int letter_slot(int32_t letter)
{
    static constexpr std::array<int, 12> by_pitch_class = {2, 2, 3, 3, 4, 5, 5, 6, 6, 0, 0, 1};
    return GLYPH_LABEL_A + by_pitch_class[static_cast<std::size_t>(((letter % 12) + 12) % 12)];
}

/* The note as the box spells it: its letter and sign, the octave as its
 * name gives it (middle C's is 4), or its MIDI number, the pitch it sends. */
label_text text_of(const note_record &note, int32_t labels)
{
    label_text t;
    if (labels == 3) {
        add_number(t, note.number < 0 ? -note.number : note.number);
        return t;
    }
    add_character(t, letter_slot(note.letter));
    for (int32_t k = 0; k < note.accidental && k < 2; ++k)
        add_character(t, GLYPH_LABEL_SHARP);
    for (int32_t k = 0; k > note.accidental && k > -2; --k)
        add_character(t, GLYPH_LABEL_FLAT);
    if (labels == 2)
        add_number(t, static_cast<int64_t>(note.octave) - 1);
    return t;
}

constexpr std::size_t most_columns = 8;

/* How the labels stand at one size: the columns they take and the widest. */
struct label_columns {
    std::size_t count = 0;
    double widest = 0; /* in document units */
};

/* The label centre of a head at `y`, kept inside the box for a label
 * `height` high. */
double label_centre(double y, double height, double bottom)
{
    return std::max(height / 2, std::min(y, bottom - height / 2));
}

/* Calls place(i, column) for each head in order (lowest first), the
 * column being the leftmost where its label keeps the gap from the one
 * below it. */
template <typename Place>
label_columns assign_columns(const label_head *heads, std::size_t count, double height, double gap,
                             double bottom, Place place)
{
    std::array<double, most_columns> top{}; /* the top of the last label in each column */
    label_columns columns;
    for (std::size_t i = 0; i < count; ++i) {
        const double centre = label_centre(heads[i].y, height, bottom);
        std::size_t column = 0;
        while (column < columns.count && top[column] < centre + height / 2 + gap)
            ++column;
        if (column == most_columns)
            --column;
        top[column] = centre - height / 2;
        columns.count = std::max(columns.count, column + 1);
        place(i, column, centre);
    }
    return columns;
}

}  // namespace

double label_units(const note_record &note, int32_t labels)
{
    return text_of(note, labels).units;
}

/* `columns` columns of labels `widest_units` wide at full size, with the
 * gaps before and between them and room for ledger lines overhanging the
 * heads. */
double label_room(const staff_geometry &geo, double widest_units, int columns)
{
    const double space = geo.staff_space;
    const double n = static_cast<double>(columns);
    return n * widest_units * label_height * space / label_ink_units +
           (label_head_gap + ledger_room + (n - 1) * label_column_gap) * space;
}

void label_heads_begin(label_heads *h, std::size_t count)
{
    h->count = 0;
    h->right = 0;
    h->owned = false;
    h->at = h->at_hand;
    h->capacity = label_heads_at_hand;
    if (count > label_heads_at_hand) {
        h->at = static_cast<label_head *>(
            sysmem_newptr(static_cast<t_atom_long>(count * sizeof(label_head))));
        h->capacity = h->at ? count : 0;
        h->owned = h->at != nullptr;
    }
}

void label_heads_add(label_heads *h, const note_record *note, double y, double right)
{
    h->right = std::max(h->right, right);
    if (h->count < h->capacity)
        h->at[h->count++] = {note, y};
}

void layout_labels(const staff_view *x, const staff_geometry &geo, label_heads *h,
                   placed_list *list)
{
    const double bottom = 2 * geo.staff_mid; /* the box's height, or just above it */
    const double space = geo.staff_space;
    std::size_t count = 0;
    for (std::size_t i = 0; i < h->count; ++i)
        if (h->at[i].y >= 0 && h->at[i].y <= bottom)
            h->at[count++] = h->at[i]; /* a head outside the box is not seen */
    label_head *heads = h->at;
    /* lowest first; on one place by sign and number, so that a note held
     * (or drawn) twice comes twice in a row and gets one label */
    std::sort(heads, heads + count, [](const label_head &a, const label_head &b) {
        if (a.y != b.y)
            return a.y > b.y;
        if (a.note->accidental != b.note->accidental)
            return a.note->accidental < b.note->accidental;
        return a.note->number < b.note->number;
    });
    count = static_cast<std::size_t>(std::unique(heads, heads + count,
                                                 [](const label_head &a, const label_head &b) {
                                                     return a.y == b.y &&
                                                            a.note->accidental ==
                                                                b.note->accidental &&
                                                            a.note->number == b.note->number;
                                                 }) -
                                     heads);
    double widest = 0;
    for (std::size_t i = 0; i < count; ++i)
        widest = std::max(widest, text_of(*heads[i].note, x->labels).units);
    const double left = h->right + label_head_gap * space;
    const double room = notes_region(x, geo).right - left;
    const double gap = label_gap * space;

    /* The largest size whose columns fit the room, from two starts: the
     * full size, and the size at which a second shares a column. */
    auto width_at = [&](double height) {
        const label_columns c = assign_columns(heads, count, height, gap, bottom,
                                               [](std::size_t, std::size_t, double) {});
        const double n = static_cast<double>(c.count);
        return n * widest * height / label_ink_units + (n - 1) * label_column_gap * space;
    };
    double height = 0;
    for (double start : {label_height * space, step_label_height * space}) {
        if (height >= start)
            break; /* the full size fits */
        const double width = width_at(start);
        double fitted = width <= room ? start : start * room / width;
        if (fitted < start && width_at(fitted) > room)
            fitted = 0; /* the column gaps alone are wider than the room */
        height = std::max(height, fitted);
    }
    if (count == 0 || height < smallest_label * space || room <= 0) {
        label_heads_end(h);
        return;
    }

    const double scale = height / label_ink_units;
    const double column_step = widest * scale + label_column_gap * space;
    const glyph_metrics &metrics = label_document;
    assign_columns(
        heads, count, height, gap, bottom, [&](std::size_t i, std::size_t column, double centre) {
            const label_text text = text_of(*heads[i].note, x->labels);
            const placed_ink ink = note_ink(x, *heads[i].note);
            double at = left + static_cast<double>(column) * column_step;
            placed_add(list, {PLACED_CLEAR, -1, at - clear_margin * space, centre - height / 2,
                              at + text.units * scale + clear_margin * space, centre + height / 2,
                              0, PLACED_INK_FOREGROUND});
            for (int k = 0; k < text.count; ++k) {
                const int slot = text.slots[static_cast<std::size_t>(k)];
                const glyph_ink &ink_box = glyph_ink_table[static_cast<std::size_t>(slot)];
                if (x->glyphs[slot])
                    placed_glyph(list, slot, at - ink_box.left * scale,
                                 centre - metrics.line_y * scale, scale, ink);
                at += (ink_box.right - ink_box.left + character_gap) * scale;
            }
        });
    label_heads_end(h);
}

void label_heads_end(label_heads *h)
{
    if (h->owned)
        sysmem_freeptr(h->at);
    h->owned = false;
    h->at = nullptr;
    h->count = h->capacity = 0;
}
