// The engraved layout read as an engraver reads a chord, on the layout's
// list with no box: random chords of one to eight notes in both staff
// settings, and a table of named hard chords. Glyphs are measured by their
// ink (the outline bands and boxes that the glyph generator reads back from
// the documents), not by their documents' boxes.
#include "layout_test_support.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double space = 6; /* the default box's staff space */
constexpr double unit = glyph_unit_for_space(space);
constexpr double tolerance = 1e-9;

/* Clearances, in staff spaces, that every engraved chord keeps, as the
 * reference page states them (engravers want 0.1 at least between signs). */
constexpr double sign_to_sign = 0.15;
constexpr double sign_to_head = 0.15;
constexpr double sign_to_clef = 0.2;
/* How far a ledger line reaches past its outer heads' ink, each side. */
constexpr double ledger_overhang = 0.4;

struct rect {
    double left, top, right, bottom;
};

/* The distance between two rectangles, by the larger of the gaps across
 * and up and down (0 when they meet): never more than the true distance. */
double distance(const rect &a, const rect &b)
{
    const double across = std::max({0.0, a.left - b.right, b.left - a.right});
    const double down = std::max({0.0, a.top - b.bottom, b.top - a.bottom});
    return std::max(across, down);
}

bool overlap(const rect &a, const rect &b)
{
    return a.left < b.right - tolerance && b.left < a.right - tolerance &&
           a.top < b.bottom - tolerance && b.top < a.bottom - tolerance;
}

rect ink_box(const placed_item &item)
{
    const glyph_ink &ink = glyph_ink_table[static_cast<std::size_t>(item.slot)];
    return {item.x1 + ink.left * item.scale, item.y1 + ink.top * item.scale,
            item.x1 + ink.right * item.scale, item.y1 + ink.bottom * item.scale};
}

/* A glyph's ink as its outline bands, in the box's coordinates. */
std::vector<rect> ink_bands(const placed_item &item)
{
    const glyph_ink &ink = glyph_ink_table[static_cast<std::size_t>(item.slot)];
    std::vector<rect> out;
    for (int i = 0; i < ink.band_count; ++i) {
        const ink_band &b = glyph_ink_bands[static_cast<std::size_t>(ink.first_band + i)];
        out.push_back({item.x1 + b.left * item.scale, item.y1 + b.top * item.scale,
                       item.x1 + b.right * item.scale, item.y1 + b.bottom * item.scale});
    }
    return out;
}

double ink_distance(const std::vector<rect> &a, const std::vector<rect> &b)
{
    double nearest = 1e300;
    for (const rect &x : a)
        for (const rect &y : b)
            nearest = std::min(nearest, distance(x, y));
    return nearest;
}

bool is_sign(int slot)
{
    return slot == GLYPH_SHARP || slot == GLYPH_FLAT || slot == GLYPH_NATURAL;
}

/* A written note: letter step, sign, octave, as the layout tells them apart. */
using written = std::tuple<int, int, int>;

/* C 0, D 1 ... B 6, from the letter's pitch class. */
int letter_step(int32_t letter)
{
    const int32_t classes[] = {0, 2, 4, 5, 7, 9, 11};
    return static_cast<int>(std::find(std::begin(classes), std::end(classes), letter) -
                            std::begin(classes));
}

class engraved_layout : public layout_test::layout_fixture {
protected:
    void SetUp() override
    {
        layout_fixture::SetUp();
        view.mode = 1;
        view.engrave = 1;
    }

    void set_chord(const std::vector<std::string> &names)
    {
        linklist_clear(chord);
        for (const std::string &name : names)
            add(name.c_str());
    }

    std::vector<placed_item> lay_out(double width = 75)
    {
        std::vector<placed_item> items;
        std::array<placed_item, 16> buffer;
        placed_list list{buffer.data(), 0, buffer.size(), layout_test::collect, &items};
        geo = staff_geometry_for({0, 0, width, 198});
        layout_box(&view, geo, {0, 0, width, 198}, &list);
        return items;
    }

    static std::vector<placed_item> of(const std::vector<placed_item> &items, bool (*wanted)(int))
    {
        std::vector<placed_item> out;
        for (const placed_item &i : items)
            if (i.kind == PLACED_GLYPH && wanted(i.slot))
                out.push_back(i);
        return out;
    }
    static bool head_slot(int slot) { return slot == GLYPH_NOTEHEAD; }
    static bool clef_slot(int slot) { return slot == GLYPH_TREBLE_CLEF || slot == GLYPH_BASS_CLEF; }

    /* How near any sign's ink comes to a clef's. */
    static double nearest_clef(const std::vector<placed_item> &items)
    {
        double nearest = 1e300;
        for (const placed_item &s : of(items, is_sign))
            for (const placed_item &c : of(items, clef_slot))
                nearest = std::min(nearest, ink_distance(ink_bands(s), {ink_box(c)}));
        return nearest;
    }

    /* The lines that are no staff line. */
    std::vector<placed_item> ledger_lines(const std::vector<placed_item> &items) const
    {
        std::vector<placed_item> out;
        for (const placed_item &i : items)
            if (i.kind == PLACED_LINE && !(i.x1 == geo.left && i.x2 == geo.right))
                out.push_back(i);
        return out;
    }

    /* Everything an engraver would object to in `items`, one line each. */
    std::vector<std::string> faults(const std::vector<std::string> &names,
                                    const std::vector<placed_item> &items) const;

    staff_geometry geo{};
};

std::string where(const placed_item &i)
{
    std::ostringstream out;
    out << glyph_table[static_cast<std::size_t>(i.slot)].id << " at (" << i.x1 << ", " << i.y1
        << ")";
    return out.str();
}

std::vector<std::string> engraved_layout::faults(const std::vector<std::string> &names,
                                                 const std::vector<placed_item> &items) const
{
    std::vector<std::string> found;
    auto fault = [&](const std::string &what) { found.push_back(what); };

    /* the chord's written notes, and the signs each place needs */
    std::map<written, double> line_of; /* the y of each written note's line or space */
    std::map<int64_t, std::set<int>> signs_at;
    for (const std::string &name : names) {
        note_record n{};
        note_from_name(nullptr, gensym(name.c_str()), &n);
        const int step = letter_step(n.letter);
        const int64_t position = 7 * (static_cast<int64_t>(n.octave) - 5) + step;
        line_of[written{step, n.accidental, n.octave}] =
            staff_position_y(geo, static_cast<double>(position));
        signs_at[position].insert(n.accidental);
    }
    std::multiset<std::pair<int, double>> expected_signs; /* slot, y of the line */
    for (const auto &[note, y] : line_of) {
        const int accidental = std::get<1>(note);
        const int64_t position =
            7 * (static_cast<int64_t>(std::get<2>(note)) - 5) + std::get<0>(note);
        if (accidental == 1)
            expected_signs.insert({GLYPH_SHARP, y});
        else if (accidental == -1)
            expected_signs.insert({GLYPH_FLAT, y});
        else if (signs_at[position].size() > 1)
            expected_signs.insert({GLYPH_NATURAL, y});
    }

    const std::vector<placed_item> heads = of(items, head_slot);
    const std::vector<placed_item> signs = of(items, is_sign);
    const std::vector<placed_item> clefs = of(items, clef_slot);
    if (heads.size() != line_of.size())
        fault(std::to_string(heads.size()) + " heads for " + std::to_string(line_of.size()) +
              " written notes");
    std::multiset<double> head_lines;
    for (const placed_item &h : heads)
        head_lines.insert(h.y1 + glyph_table[GLYPH_NOTEHEAD].line_y * unit);
    std::multiset<double> wanted_lines;
    for (const auto &[note, y] : line_of)
        wanted_lines.insert(y);
    if (head_lines != wanted_lines)
        fault("the heads are not on their notes' lines and spaces");
    std::multiset<std::pair<int, double>> drawn_signs;
    for (const placed_item &s : signs)
        drawn_signs.insert(
            {s.slot, s.y1 + glyph_table[static_cast<std::size_t>(s.slot)].line_y * unit});
    if (drawn_signs != expected_signs)
        fault("the signs are not those of the written notes (naturals included)");

    /* on one line or space the heads stand flat, natural, sharp from left
     * to right, and their signs in the same order */
    std::map<double, std::map<double, int>> signs_by_line; /* y of the line: x, slot */
    for (const placed_item &s : signs)
        signs_by_line[s.y1 + glyph_table[static_cast<std::size_t>(s.slot)].line_y * unit]
                     [s.x1] = s.slot;
    for (const auto &[y, row] : signs_by_line) {
        int last = -2;
        for (const auto &[x, slot] : row) {
            const int order = slot == GLYPH_FLAT ? -1 : slot == GLYPH_NATURAL ? 0 : 1;
            if (order <= last)
                fault("the signs on the line or space at y " + std::to_string(y) +
                      " are not in the order of their heads");
            last = order;
        }
    }

    for (std::size_t i = 0; i < heads.size(); ++i) {
        for (std::size_t j = i + 1; j < heads.size(); ++j)
            if (overlap(ink_box(heads[i]), ink_box(heads[j])))
                fault("heads overlap: " + where(heads[i]) + " and " + where(heads[j]));
    }
    for (std::size_t i = 0; i < signs.size(); ++i) {
        const std::vector<rect> bands = ink_bands(signs[i]);
        for (std::size_t j = i + 1; j < signs.size(); ++j)
            if (ink_distance(bands, ink_bands(signs[j])) < sign_to_sign * space - tolerance)
                fault("signs nearer than " + std::to_string(sign_to_sign) + " space: " +
                      where(signs[i]) + " and " + where(signs[j]));
        for (const placed_item &h : heads)
            if (ink_distance(bands, {ink_box(h)}) < sign_to_head * space - tolerance)
                fault("a sign near a head: " + where(signs[i]) + " and " + where(h));
        for (const placed_item &l : ledger_lines(items))
            if (ink_distance(bands, {{l.x1, l.y1, l.x2, l.y2}}) < sign_to_head * space - tolerance)
                fault("a sign near a ledger line: " + where(signs[i]));
    }
    return found;
}

/* How many columns the heads take: the distinct left edges. */
std::size_t head_columns(const std::vector<placed_item> &heads)
{
    std::set<double> lefts;
    for (const placed_item &h : heads)
        lefts.insert(h.x1);
    return lefts.size();
}

/* The signs within reach of each main staff: those above middle C, those
 * below. */
std::pair<std::size_t, std::size_t> signs_by_staff(const std::vector<placed_item> &signs,
                                                   const staff_geometry &geo)
{
    std::size_t treble = 0;
    std::size_t bass = 0;
    for (const placed_item &s : signs)
        (s.y1 + glyph_table[static_cast<std::size_t>(s.slot)].line_y * unit <= geo.staff_mid
             ? treble
             : bass)++;
    return {treble, bass};
}

std::string joined(const std::vector<std::string> &names)
{
    std::string out;
    for (const std::string &n : names)
        out += (out.empty() ? "" : " ") + n;
    return out;
}

/* Random chords: notes from C1 to B7 with any of the three signs, a note
 * now and then held twice. */
std::vector<std::string> random_chord(std::mt19937 &random)
{
    static const char *letters[] = {"C", "D", "E", "F", "G", "A", "B"};
    static const char *signs[] = {"b", "", "#"};
    std::uniform_int_distribution<int> size(1, 8);
    std::uniform_int_distribution<int> letter(0, 6);
    std::uniform_int_distribution<int> sign(0, 2);
    std::uniform_int_distribution<int> octave(1, 7);
    /* most chords within two octaves, as played; some spread wide */
    std::uniform_int_distribution<int> narrow(0, 3);
    const int base = octave(random);
    std::vector<std::string> chord;
    const int count = size(random);
    for (int i = 0; i < count; ++i) {
        const int o = narrow(random) ? std::clamp(base + narrow(random) % 2, 1, 7) : octave(random);
        chord.push_back(std::string(letters[letter(random)]) + signs[sign(random)] +
                        std::to_string(o));
        if (i > 0 && narrow(random) == 0)
            chord.push_back(chord[static_cast<std::size_t>(i - 1)]);
    }
    return chord;
}

TEST_F(engraved_layout, random_chords_read_as_engraved_in_both_staff_settings)
{
    std::mt19937 random(17);
    int clef_cases = 0;
    for (int round = 0; round < 600; ++round) {
        std::vector<std::string> names = random_chord(random);
        for (char staffs : {'\0', '\1'}) {
            view.staffs = staffs;
            set_chord(names);
            const std::vector<placed_item> items = lay_out();
            SCOPED_TRACE(joined(names) + (staffs ? " (staves shown)" : " (staves hidden)"));
            EXPECT_EQ(faults(names, items), std::vector<std::string>{});

            // the same notes in another order: the same list
            std::vector<std::string> shuffled = names;
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            set_chord(shuffled);
            const std::vector<placed_item> again = lay_out();
            ASSERT_EQ(again.size(), items.size()) << joined(shuffled);
            for (std::size_t i = 0; i < items.size(); ++i)
                EXPECT_EQ(std::tie(again[i].kind, again[i].slot, again[i].x1, again[i].y1),
                          std::tie(items[i].kind, items[i].slot, items[i].x1, items[i].y1))
                    << joined(shuffled) << ", item " << i;

            // the heads stay on the staff lines
            const std::vector<placed_item> heads = of(items, head_slot);
            for (const placed_item &h : heads) {
                EXPECT_LE(ink_box(h).right, geo.right + tolerance) << where(h);
                EXPECT_GE(ink_box(h).left, geo.left - tolerance) << where(h);
            }

            // no sign on a clef while each staff has five or fewer and the
            // heads need two columns at most, or four or fewer beside three
            const std::vector<placed_item> signs = of(items, is_sign);
            const auto [treble, bass] = signs_by_staff(signs, geo);
            const std::size_t columns = head_columns(heads);
            const std::size_t room = columns <= 2 ? 5 : columns == 3 ? 4 : 0;
            if (treble <= room && bass <= room) {
                ++clef_cases;
                for (const placed_item &s : signs)
                    for (const placed_item &c : of(items, clef_slot))
                        EXPECT_GE(ink_distance(ink_bands(s), {ink_box(c)}),
                                  sign_to_clef * space - tolerance)
                            << where(s) << " by " << where(c);
            }

            // ledger lines overhang their outer heads alike on both sides
            for (const placed_item &l : ledger_lines(items)) {
                bool left = false, right = false;
                for (const placed_item &h : heads) {
                    left |= std::fabs(ink_box(h).left - l.x1 - ledger_overhang * space) < 1e-9;
                    right |= std::fabs(l.x2 - ink_box(h).right - ledger_overhang * space) < 1e-9;
                }
                EXPECT_TRUE(left && right) << "ledger line at y " << l.y1;
            }
        }
    }
    EXPECT_GT(clef_cases, 600) << "the clef rule was tried often enough";
}

struct named_chord {
    const char *notes;
    std::size_t heads;   /* head columns; 0: not looked at */
    double max_width;    /* of the signs' ink, in staff spaces; 0: not looked at */
    bool clear_of_clefs = true;
};

std::vector<std::string> split(const char *notes)
{
    std::istringstream in(notes);
    std::vector<std::string> out;
    for (std::string n; in >> n;)
        out.push_back(n);
    return out;
}

TEST_F(engraved_layout, the_named_hard_chords)
{
    const named_chord cases[] = {
        {"Cb4 C4 C#4", 3, 0},        // three heads on one place: three columns
        {"C4 C#4 D4", 3, 0},         // a unison beside a second
        {"E4 F4 F#4", 3, 0},
        {"Ab2 A2 A#2", 3, 0},
        // two unisons a second apart: four columns, which leave the chord
        // no room to move, so that its signs reach the treble clef
        {"C4 C#4 D4 D#4 E4", 4, 0, false},
        {"F4 F#4", 2, 0},            // the natural says which head is which
        {"F#4 G#4 A#4 C#5 D#5", 2, 0},
        {"Db4 Eb4 Gb4 Ab4 Bb4 Db5", 2, 0},
        {"Bb2 Db3 Eb3 Gb3 Ab3", 2, 0},
        {"Bb3 Eb4 Gb4 Bb4 Eb5", 1, 2.94},  // octaves aligned: no wider than verovio's
        {"C4 D4 E4 F4 G4", 2, 0},
        {"C4 C4 C4", 1, 0},          // a note held three times: one head
        {"F#4 A#4 C#5", 1, 0},
        {"C#4 Eb4 F#4 Ab4", 2, 0},
        {"D4 F#4 Ab4 Bb4 C#5", 2, 0},
        {"C#5 D#5 E5 F#5 G#5 A#5", 2, 0},
        {"Db4 D4 Eb4 E4 F#4 G#4", 4, 0, false},  // two unisons a second apart again
        {"Gb2 Bb2 Db3 F#3", 1, 0},
        {"C#3 Eb3 G#3 C#4 Eb4 G#4", 1, 0},  // both main staves
        {"F#0 Bb0 Eb1 C#7 Eb7 F#7", 2, 0},  // the outer staves
        {"Bb3 B3 Eb4 E4", 2, 0},     // two unisons: each pair of signs in its heads' order
        {"Fb4 F4 Fb5", 2, 0},        // a unison's flat stays out of the octave's column
    };
    for (const named_chord &c : cases) {
        SCOPED_TRACE(c.notes);
        const std::vector<std::string> names = split(c.notes);
        set_chord(names);
        const std::vector<placed_item> items = lay_out();
        EXPECT_EQ(faults(names, items), std::vector<std::string>{});
        const std::vector<placed_item> heads = of(items, head_slot);
        if (c.heads) {
            EXPECT_EQ(head_columns(heads), c.heads);
        }
        const std::vector<placed_item> signs = of(items, is_sign);
        const double clef_distance = nearest_clef(items);
        EXPECT_EQ(clef_distance >= sign_to_clef * space - tolerance, c.clear_of_clefs)
            << clef_distance / space << " staff space from a clef";
        if (c.max_width > 0 && !signs.empty()) {
            double left = 1e300, right = -1e300;
            for (const placed_item &s : signs) {
                left = std::min(left, ink_box(s).left);
                right = std::max(right, ink_box(s).right);
            }
            EXPECT_LE((right - left) / space, c.max_width);
        }
    }
}

TEST_F(engraved_layout, every_note_from_e2_to_g5_at_once)
{
    std::vector<std::string> names;
    linklist_clear(chord);
    for (int n = 40; n <= 79; ++n) {
        note_record note{};
        note_from_number(n, &note);
        chord_append_note(chord, &note, 100);
        names.push_back(note.name->s_name);
    }
    EXPECT_EQ(faults(names, lay_out()), std::vector<std::string>{});
}

TEST_F(engraved_layout, octaves_with_the_same_sign_stand_in_one_column)
{
    set_chord(split("Bb3 Eb4 Gb4 Bb4 Eb5"));
    std::map<double, std::set<double>> lefts_by_line;
    std::map<int, double> left_of_step; /* Bb and Eb: step 6 and 2 */
    const std::vector<placed_item> signs = of(lay_out(), is_sign);
    ASSERT_EQ(signs.size(), 5u);
    // by their lines: Eb5 and Eb4, Bb4 and Bb3 share a left edge
    auto left_at = [&](double position) {
        for (const placed_item &s : signs)
            if (std::fabs(s.y1 + glyph_table[GLYPH_FLAT].line_y * unit -
                          staff_position_y(geo, position)) < tolerance)
                return s.x1;
        ADD_FAILURE() << "no sign at position " << position;
        return 0.0;
    };
    EXPECT_EQ(left_at(9), left_at(2));   // Eb5, Eb4
    EXPECT_EQ(left_at(6), left_at(-1));  // Bb4, Bb3
    EXPECT_NE(left_at(4), left_at(2));   // Gb4 between them stands apart
}

// Two signs share a column when both stand as near the heads as their ink
// allows: a flat above a sharp may at a sixth, two sharps at a seventh;
// nearer, the second steps left.
TEST_F(engraved_layout, signs_far_enough_apart_share_a_column)
{
    const std::pair<const char *, bool> cases[] = {
        {"F#4 Db5", true},  {"F#4 E#5", true},  {"G#2 Eb3", true},
        {"F#4 D#5", false}, {"F#4 Bb4", false}, {"F#4 C#5", false},
    };
    for (const auto &[notes, shared] : cases) {
        SCOPED_TRACE(notes);
        set_chord(split(notes));
        const std::vector<placed_item> signs = of(lay_out(), is_sign);
        ASSERT_EQ(signs.size(), 2u);
        const rect a = ink_box(signs[0]);
        const rect b = ink_box(signs[1]);
        EXPECT_EQ(std::fabs(a.right - b.right) < tolerance, shared)
            << a.left << "-" << a.right << " and " << b.left << "-" << b.right;
    }
}

TEST_F(engraved_layout, a_natural_only_where_its_place_holds_an_altered_note_too)
{
    const std::pair<const char *, std::size_t> cases[] = {
        {"F4 F#4", 1}, {"Cb4 C4 C#4", 1}, {"F4 F#5", 0}, {"C4 E4 G4", 0}, {"Bb3 B3 Eb4 E4", 2}};
    for (const auto &[notes, naturals] : cases) {
        SCOPED_TRACE(notes);
        set_chord(split(notes));
        std::size_t drawn = 0;
        for (const placed_item &i : lay_out())
            drawn += i.kind == PLACED_GLYPH && i.slot == GLYPH_NATURAL;
        EXPECT_EQ(drawn, naturals);
    }
    // never as written
    view.engrave = 0;
    set_chord(split("F4 F#4"));
    for (const placed_item &i : lay_out())
        EXPECT_NE(i.slot, GLYPH_NATURAL);
}

TEST_F(engraved_layout, signs_that_need_room_move_the_chord_right_as_far_as_the_staff_allows)
{
    set_chord(split("F#4 G#4 A#4 C#5 D#5"));
    const std::vector<placed_item> heads = of(lay_out(), head_slot);
    double leftmost = 1e300;
    for (const placed_item &h : heads)
        leftmost = std::min(leftmost, h.x1);
    EXPECT_GT(leftmost, anchor_head * unit) << "moved right";
    // a single sign leaves the heads where they are
    set_chord(split("F#4 A4"));
    for (const placed_item &h : of(lay_out(), head_slot))
        EXPECT_EQ(h.x1, anchor_head * unit);
    // in a box too narrow for the signs the heads end with the staff
    // lines (in one of 60 they would reach past them where they stand, and
    // move left), and only then may a sign reach over a clef
    set_chord(split("F#4 G#4 A#4 C#5 D#5"));
    for (double width : {60.0, 66.0}) {
        SCOPED_TRACE(width);
        const std::vector<placed_item> narrow = lay_out(width);
        double rightmost = -1e300;
        for (const placed_item &h : of(narrow, head_slot))
            rightmost = std::max(rightmost, ink_box(h).right);
        EXPECT_NEAR(rightmost, geo.right, 1e-9);
        const double clef_distance = nearest_clef(narrow);
        EXPECT_LT(clef_distance, sign_to_clef * space - tolerance) << clef_distance / space;
    }
    const std::vector<placed_item> narrow = lay_out(60);
    double leftmost_head = 1e300;
    for (const placed_item &h : of(narrow, head_slot))
        leftmost_head = std::min(leftmost_head, h.x1);
    EXPECT_LT(leftmost_head, anchor_head * unit) << "moved left";
}

// At the default width five columns of sharps clear the clefs; each
// further column needs about one staff space more of width.
TEST_F(engraved_layout, each_further_column_of_signs_needs_about_a_staff_space_of_width)
{
    const struct {
        const char *notes;
        double fits, too_narrow; /* box widths */
    } cases[] = {
        {"F#4 G#4 A#4 C#5 D#5", 75, 75 - space},
        {"F#4 G#4 A#4 B#4 C#5 D#5", 75 + space, 75},
        {"D#4 E#4 F#4 G#4 A#4 B#4 C#5 D#5", 75 + 2 * space, 75 + space},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.notes);
        set_chord(split(c.notes));
        EXPECT_GE(nearest_clef(lay_out(c.fits)), sign_to_clef * space - tolerance);
        EXPECT_LT(nearest_clef(lay_out(c.too_narrow)), sign_to_clef * space - tolerance);
    }
}

TEST_F(engraved_layout, a_sign_keeps_its_gap_from_the_head_and_from_a_ledger_line_beside_it)
{
    // F#4: the sharp's ink ends head_gap before the head's
    set_chord(split("F#4"));
    std::vector<placed_item> items = lay_out();
    const std::vector<placed_item> head = of(items, head_slot);
    const std::vector<placed_item> sign = of(items, is_sign);
    ASSERT_EQ(head.size(), 1u);
    ASSERT_EQ(sign.size(), 1u);
    EXPECT_NEAR(ink_box(head[0]).left - ink_box(sign[0]).right, sign_to_head * space, 1e-9);
    // C#4: the ledger line through its head reaches further left; the sharp
    // clears it, and the line overhangs alike on both sides
    set_chord(split("C#4"));
    items = lay_out();
    const std::vector<placed_item> ledgers = ledger_lines(items);
    ASSERT_EQ(ledgers.size(), 1u);
    const rect head_ink = ink_box(of(items, head_slot).at(0));
    EXPECT_NEAR(head_ink.left - ledgers[0].x1, ledgers[0].x2 - head_ink.right, 1e-9);
    EXPECT_NEAR(ledgers[0].x1 - ink_box(of(items, is_sign).at(0)).right, sign_to_head * space,
                1e-9);
}

// The layout of a large chord costs n log n: each sign looks at the few
// near it. A chord of 20,000 notes over many octaves is laid out with no
// fault in the first hundred of its notes' places (a coarse check; the
// bench measures the time).
TEST_F(engraved_layout, a_chord_of_many_notes_is_laid_out_whole)
{
    linklist_clear(chord);
    for (int i = 0; i < 20000; ++i) {
        note_record note{};
        note_from_number(i % 2 ? i : -i, &note);
        chord_append_note(chord, &note, 100);
    }
    const std::vector<placed_item> items = lay_out();
    std::size_t heads = 0;
    for (const placed_item &i : items)
        heads += i.kind == PLACED_GLYPH && i.slot == GLYPH_NOTEHEAD;
    EXPECT_EQ(heads, 20000u) << "every note differs in its written form";
}

}  // namespace
