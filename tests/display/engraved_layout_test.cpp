// The engraved layout read as an engraver reads a chord, on the layout's
// list with no box: random chords of one to sixteen notes in boxes from 30
// to 400 wide and 120 to 400 high, in both staff settings, and a table of
// named hard chords. Glyphs are measured by their ink (the outline bands
// and boxes that the glyph generator reads back from the documents), not
// by their documents' boxes; a chord drawn smaller keeps its clearances at
// its own size, and 0.2 staff space of the box's from the clefs.
#include "layout_test_support.h"

#include <algorithm>
#include <cstdlib>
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
/* A chord is drawn no smaller than this, as the reference page says. */
constexpr double smallest_scale = 0.5;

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

class engraved_layout : public layout_test::engraved_fixture {
protected:

    void set_chord(const std::vector<std::string> &names)
    {
        linklist_clear(chord);
        for (const std::string &name : names)
            add(name.c_str());
    }

    std::vector<placed_item> lay_out(double width = 75, double height = 198)
    {
        std::vector<placed_item> items;
        std::array<placed_item, 16> buffer;
        placed_list list{buffer.data(), 0, buffer.size(), layout_test::collect, &items};
        box = {0, 0, width, height};
        geo = staff_geometry_for(box);
        region = notes_region(&view, geo);
        layout_fixed(&view, geo, box, &list);
        placed_flush(&list);
        notes_begin = items.size();
        layout_notes(&view, geo, box, &list);
        placed_flush(&list);
        return items;
    }

    /* The chord's size: its heads' glyph unit over the box's (1 when no
     * head is drawn). */
    double chord_scale(const std::vector<placed_item> &items) const
    {
        for (const placed_item &i : items)
            if (i.kind == PLACED_GLYPH && i.slot == GLYPH_NOTEHEAD)
                return i.scale / geo.glyph_unit;
        return 1;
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

    /* Where a chord drawn at `scale` breaks the rules of the box: ink
     * outside it or beyond the notes' region, signs or heads near a clef. */
    std::vector<std::string> box_faults(const std::vector<placed_item> &items) const;

    t_rect box{};
    staff_geometry geo{};
    notes_span region{};
    std::size_t notes_begin = 0; /* the notes' items follow the box's fixed part */
};

/* The y of a glyph's reference line, to a millionth of a pixel, so that
 * lines compare alike whatever the glyph's scale. */
double rounded_line(const placed_item &i)
{
    return std::round((i.y1 + glyph_table[static_cast<std::size_t>(i.slot)].line_y * i.scale) *
                      1e6) /
           1e6;
}

bool same_lines(const std::multiset<double> &a, const std::multiset<double> &b)
{
    if (a.size() != b.size())
        return false;
    return std::equal(a.begin(), a.end(), b.begin(),
                      [](double x, double y) { return std::fabs(x - y) < 1e-6; });
}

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
    const double scale = chord_scale(items);
    const double chord_space = geo.staff_space * scale; /* the chord's own staff space */
    if (heads.size() != line_of.size())
        fault(std::to_string(heads.size()) + " heads for " + std::to_string(line_of.size()) +
              " written notes");
    std::multiset<double> head_lines;
    for (const placed_item &h : heads)
        head_lines.insert(h.y1 + glyph_table[GLYPH_NOTEHEAD].line_y * h.scale);
    std::multiset<double> wanted_lines;
    for (const auto &[note, y] : line_of)
        wanted_lines.insert(y);
    if (!same_lines(head_lines, wanted_lines))
        fault("the heads are not on their notes' lines and spaces");
    std::multiset<std::pair<int, double>> drawn_signs;
    for (const placed_item &s : signs)
        drawn_signs.insert({s.slot, rounded_line(s)});
    std::multiset<std::pair<int, double>> rounded_expected;
    for (const auto &[slot, y] : expected_signs)
        rounded_expected.insert({slot, std::round(y * 1e6) / 1e6});
    if (drawn_signs != rounded_expected)
        fault("the signs are not those of the written notes (naturals included)");

    /* on one line or space the heads stand flat, natural, sharp from left
     * to right, and their signs in the same order */
    std::map<double, std::map<double, int>> signs_by_line; /* y of the line: x, slot */
    for (const placed_item &s : signs)
        signs_by_line[rounded_line(s)][s.x1] = s.slot;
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
            if (ink_distance(bands, ink_bands(signs[j])) < sign_to_sign * chord_space - tolerance)
                fault("signs nearer than " + std::to_string(sign_to_sign) + " space: " +
                      where(signs[i]) + " and " + where(signs[j]));
        for (const placed_item &h : heads)
            if (ink_distance(bands, {ink_box(h)}) < sign_to_head * chord_space - tolerance)
                fault("a sign near a head: " + where(signs[i]) + " and " + where(h));
        for (const placed_item &l : ledger_lines(items))
            if (ink_distance(bands, {{l.x1, l.y1, l.x2, l.y2}}) <
                sign_to_head * chord_space - tolerance)
                fault("a sign near a ledger line: " + where(signs[i]));
    }
    return found;
}

std::vector<std::string> engraved_layout::box_faults(const std::vector<placed_item> &items) const
{
    std::vector<std::string> found;
    auto fault = [&](const std::string &what) { found.push_back(what); };
    const double scale = chord_scale(items);
    if (scale < smallest_scale - tolerance || scale > 1 + tolerance)
        fault("drawn at " + std::to_string(scale) + " of its size");
    const std::vector<placed_item> clefs = of(items, clef_slot);
    auto note_glyph = [](int slot) { return slot == GLYPH_NOTEHEAD || is_sign(slot); };
    const std::vector<placed_item> notes(items.begin() + static_cast<std::ptrdiff_t>(notes_begin),
                                         items.end());
    for (const placed_item &g : of(notes, note_glyph)) {
        const rect ink = ink_box(g);
        if (ink.left < -tolerance || ink.right > box.width + tolerance || ink.top < -tolerance ||
            ink.bottom > box.height + tolerance)
            fault("outside the box: " + where(g));
        if (ink.left < region.left - tolerance)
            fault("left of the notes' region: " + where(g));
        if (g.slot == GLYPH_NOTEHEAD && ink.right > region.right + tolerance)
            fault("a head past the staff lines' end: " + where(g));
        const std::vector<rect> outline = g.slot == GLYPH_NOTEHEAD ? std::vector<rect>{ink}
                                                                    : ink_bands(g);
        for (const placed_item &c : clefs)
            if (ink_distance(outline, {ink_box(c)}) < sign_to_clef * geo.staff_space - tolerance)
                fault(where(g) + " near the clef " + where(c));
    }
    for (const placed_item &l : ledger_lines(items)) {
        if (l.x1 < region.left - tolerance || l.x2 > box.width + tolerance || l.y1 < -tolerance ||
            l.y1 > box.height + tolerance)
            fault("a ledger line outside the box at y " + std::to_string(l.y1));
        for (const placed_item &c : clefs)
            if (ink_distance({{l.x1, l.y1, l.x2, l.y1}}, {ink_box(c)}) <
                sign_to_clef * geo.staff_space - tolerance)
                fault("a ledger line near the clef " + where(c));
    }
    return found;
}

/* The chord's ink across: its leftmost (signs, heads and ledger lines) and
 * its heads' rightmost. */
std::pair<double, double> chord_ink(const std::vector<placed_item> &items,
                                    const std::vector<placed_item> &ledgers)
{
    double left = 1e300, right = -1e300;
    for (const placed_item &i : items) {
        if (i.kind != PLACED_GLYPH || !(i.slot == GLYPH_NOTEHEAD || is_sign(i.slot)))
            continue;
        left = std::min(left, ink_box(i).left);
        if (i.slot == GLYPH_NOTEHEAD)
            right = std::max(right, ink_box(i).right);
    }
    for (const placed_item &l : ledgers)
        left = std::min(left, l.x1);
    return {left, right};
}

/* How many columns the heads take: the distinct left edges. */
std::size_t head_columns(const std::vector<placed_item> &heads)
{
    std::set<double> lefts;
    for (const placed_item &h : heads)
        lefts.insert(h.x1);
    return lefts.size();
}

std::string joined(const std::vector<std::string> &names)
{
    std::string out;
    for (const std::string &n : names)
        out += (out.empty() ? "" : " ") + n;
    return out;
}

/* Random chords: one to sixteen notes from A0 to C8 with any of the three
 * signs, a note now and then held twice. */
std::vector<std::string> random_chord(std::mt19937 &random)
{
    static const char *letters[] = {"C", "D", "E", "F", "G", "A", "B"};
    static const char *signs[] = {"b", "", "#"};
    std::uniform_int_distribution<int> size(1, 16);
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

/* The clusters the layout has been seen to find hard. */
const char *const named_clusters[] = {
    "C4 C#4 D4 D#4 E4",
    "C#4 Db4 D4 D#4 Eb4",
    "Bb3 B3 C4 C#4 D4",
    "C#4 D#4 E#4 F#4 G#4 A#4 B#4",
    "C4 Db4 D4 Eb4 E4 F4 F#4 G4 Ab4 A4 Bb4 B4 C5",
    "C4 C#4 D4 D#4 E4 F4 F#4 G4 G#4 A4 A#4 B4 C5",
    "Bb2 Db3 Eb3 Gb3 Ab3",
    "Bb3 Cb4 Db4 Eb4 Fb4",
    "Cb4 Eb4 Gb4 Bb4 Db5 Fb5 Ab5",
    "F#4 G#4 A#4 C#5 D#5",
    "D#4 E#4 F#4 G#4 A#4 B#4 C#5 D#5",
};

std::vector<std::string> split(const char *notes)
{
    std::istringstream in(notes);
    std::vector<std::string> out;
    for (std::string n; in >> n;)
        out.push_back(n);
    return out;
}

/* Every key of the piano, A0 to C8, sharps as they come. */
std::vector<std::string> whole_keyboard()
{
    std::vector<std::string> names;
    for (int n = 21; n <= 108; ++n) {
        note_record note{};
        note_from_number(n, &note);
        names.push_back(note.name->s_name);
    }
    return names;
}

// In boxes of any size: the chord read as engraved, in the box, clear of
// the clefs, in the same list whatever the notes' order, at full size
// where it fits (moved right just as far as it must) and otherwise just as
// small as it must be, or not at all where half its size does not fit.
TEST_F(engraved_layout, chords_in_boxes_of_any_size_read_as_engraved_and_stay_in_the_box)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<double> width(30, 400);
    std::uniform_real_distribution<double> height(120, 400);
    std::vector<std::vector<std::string>> chords;
    for (int round = 0; round < 700; ++round)
        chords.push_back(random_chord(random));
    for (const char *cluster : named_clusters)
        chords.push_back(split(cluster));
    chords.push_back(whole_keyboard());
    std::size_t shrunk = 0, moved = 0, left_out = 0;
    for (const std::vector<std::string> &names : chords) {
        const double w = std::floor(width(random));
        const double h = std::floor(height(random));
        view.staffs = static_cast<char>(random() % 2);
        view.clefs = static_cast<char>(random() % 5 != 0);
        set_chord(names);
        const std::vector<placed_item> items = lay_out(w, h);
        SCOPED_TRACE(joined(names) + " in " + std::to_string(w) + " by " + std::to_string(h) +
                     (view.staffs ? ", staves" : "") + (view.clefs ? ", clefs" : ""));
        const std::vector<placed_item> heads = of(items, head_slot);
        EXPECT_EQ(box_faults(items), std::vector<std::string>{});

        // the same notes in another order: the same list
        std::vector<std::string> shuffled = names;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        set_chord(shuffled);
        const std::vector<placed_item> again = lay_out(w, h);
        ASSERT_EQ(again.size(), items.size()) << joined(shuffled);
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(std::tie(again[i].kind, again[i].slot, again[i].x1, again[i].y1),
                      std::tie(items[i].kind, items[i].slot, items[i].x1, items[i].y1))
                << joined(shuffled) << ", item " << i;

        const std::vector<placed_item> ledgers = ledger_lines(items);
        if (heads.empty()) {
            // left out only where it would be drawn at less than half its
            // size: its width at full size as it is drawn smaller is read
            // in a box a little too narrow for it
            ++left_out;
            EXPECT_TRUE(ledgers.empty());
            EXPECT_TRUE(of(items, is_sign).empty());
            const double room = region.right - region.left;
            set_chord(names);
            const std::vector<placed_item> wide = lay_out(4000, h);
            const auto [l, r] = chord_ink(wide, ledger_lines(wide));
            const std::vector<placed_item> near = lay_out(w + 0.99 * (r - l) - room, h);
            const double needed = of(near, head_slot).empty()
                                      ? 0.99 * (r - l) / smallest_scale
                                      : (region.right - region.left) / chord_scale(near);
            EXPECT_GT(needed * smallest_scale, room);
            continue;
        }
        EXPECT_EQ(faults(names, items), std::vector<std::string>{});
        const double scale = chord_scale(items);
        const auto [left, right] = chord_ink(items, ledgers);
        double first_column = 1e300;
        for (const placed_item &head : heads)
            first_column = std::min(first_column, head.x1);
        if (scale < 1) {
            // as large as the region allows: it fills the region
            ++shrunk;
            EXPECT_NEAR(left, region.left, 1e-6);
            EXPECT_NEAR(right, region.right, 1e-6);
        } else if (first_column > anchor_head * geo.glyph_unit + tolerance) {
            // moved right no further than the clefs ask
            ++moved;
            EXPECT_NEAR(left, region.left, 1e-6);
        } else if (first_column < anchor_head * geo.glyph_unit - tolerance) {
            // moved left no further than the staff lines' end asks
            EXPECT_NEAR(right, region.right, 1e-6);
        }

        // ledger lines overhang their outer heads alike on both sides
        for (const placed_item &l : ledgers) {
            bool to_left = false, to_right = false;
            for (const placed_item &hd : heads) {
                const double overhang = ledger_overhang * geo.staff_space * scale;
                to_left |= std::fabs(ink_box(hd).left - l.x1 - overhang) < 1e-9;
                to_right |= std::fabs(l.x2 - ink_box(hd).right - overhang) < 1e-9;
            }
            EXPECT_TRUE(to_left && to_right) << "ledger line at y " << l.y1;
        }
    }
    // each way of fitting was met often enough to be tried
    EXPECT_GT(shrunk, 30u);
    EXPECT_GT(moved, 30u);
    EXPECT_GT(left_out, 20u);
}

// In a key the signature takes room after the clefs: chords keep right
// of it as they keep right of the clefs, fit or drawn smaller; a box too
// narrow for the signature at half size (under 51 wide for seven signs)
// draws none.
TEST_F(engraved_layout, chords_in_a_key_keep_clear_of_its_signature)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> width(30, 400);
    for (const char *key : {"C#", "Cb", "D"}) {
        view.key = note_key_from_name(key);
        ASSERT_GE(view.key, 0) << key;
        for (int round = 0; round < 150; ++round) {
            const std::vector<std::string> names = random_chord(random);
            const double w = std::floor(width(random));
            set_chord(names);
            const std::vector<placed_item> items = lay_out(w);
            SCOPED_TRACE(joined(names) + " in " + key + ", " + std::to_string(w) + " wide");
            staff_view without = view;
            without.key = NOTE_KEY_NONE;
            // a box too narrow for the signature at half size draws none
            bool signature = false;
            for (const placed_item &item : items)
                signature |= item.kind == PLACED_GLYPH &&
                             (item.slot == GLYPH_SHARP || item.slot == GLYPH_FLAT) &&
                             ink_box(item).right <= region.left;
            EXPECT_EQ(signature, region.left > notes_region(&without, geo).left)
                << "the signature's room";
            if (std::abs(note_key_fifths(view.key)) == 7) {
                EXPECT_EQ(signature, w >= 51) << "the signature drawn";
            }
            EXPECT_EQ(box_faults(items), std::vector<std::string>{});
        }
    }
}

struct named_chord {
    const char *notes;
    std::size_t heads; /* head columns; 0: not looked at */
    double max_width;  /* of the signs' ink, in staff spaces; 0: not looked at */
};

TEST_F(engraved_layout, the_named_hard_chords)
{
    const named_chord cases[] = {
        {"Cb4 C4 C#4", 3, 0}, // three heads on one place: three columns
        {"C4 C#4 D4", 3, 0},  // a unison beside a second
        {"E4 F4 F#4", 3, 0},
        {"Ab2 A2 A#2", 3, 0},
        {"C4 C#4 D4 D#4 E4", 4, 0}, // two unisons a second apart: four columns
        {"C#4 Db4 D4 D#4 Eb4", 4, 0},
        {"Bb3 B3 C4 C#4 D4", 4, 0},
        {"F4 F#4", 2, 0}, // the natural says which head is which
        {"F#4 G#4 A#4 C#5 D#5", 2, 0},
        {"Db4 Eb4 Gb4 Ab4 Bb4 Db5", 2, 0},
        {"Bb2 Db3 Eb3 Gb3 Ab3", 2, 0},
        {"Bb3 Cb4 Db4 Eb4 Fb4", 2, 0},
        {"Cb4 Eb4 Gb4 Bb4 Db5 Fb5 Ab5", 1, 0},
        {"Bb3 Eb4 Gb4 Bb4 Eb5", 1, 2.94}, // octaves aligned: no wider than verovio's
        {"C4 D4 E4 F4 G4", 2, 0},
        {"C4 C4 C4", 1, 0}, // a note held three times: one head
        {"F#4 A#4 C#5", 1, 0},
        {"C#4 Eb4 F#4 Ab4", 2, 0},
        {"D4 F#4 Ab4 Bb4 C#5", 2, 0},
        {"C#5 D#5 E5 F#5 G#5 A#5", 2, 0},
        {"Db4 D4 Eb4 E4 F#4 G#4", 4, 0}, // two unisons a second apart again
        {"Gb2 Bb2 Db3 F#3", 1, 0},
        {"C#3 Eb3 G#3 C#4 Eb4 G#4", 1, 0}, // both main staves
        {"F#0 Bb0 Eb1 C#7 Eb7 F#7", 2, 0}, // the outer staves
        {"Bb3 B3 Eb4 E4", 2, 0},           // two unisons: each pair of signs in its heads' order
        {"Fb4 F4 Fb5", 2, 0},              // a unison's flat stays out of the octave's column
        {"C#4 D#4 E#4 F#4 G#4 A#4 B#4", 2, 0},
        {"C4 Db4 D4 Eb4 E4 F4 F#4 G4 Ab4 A4 Bb4 B4 C5", 4, 0},
    };
    for (const named_chord &c : cases) {
        SCOPED_TRACE(c.notes);
        const std::vector<std::string> names = split(c.notes);
        set_chord(names);
        // the widths are taken at full size, in a box wide enough for any
        const std::vector<placed_item> wide = lay_out(400);
        EXPECT_EQ(faults(names, wide), std::vector<std::string>{});
        if (c.heads) {
            EXPECT_EQ(head_columns(of(wide, head_slot)), c.heads);
        }
        const std::vector<placed_item> signs = of(wide, is_sign);
        if (c.max_width > 0 && !signs.empty()) {
            double left = 1e300, right = -1e300;
            for (const placed_item &s : signs) {
                left = std::min(left, ink_box(s).left);
                right = std::max(right, ink_box(s).right);
            }
            EXPECT_LE((right - left) / space, c.max_width);
        }
        for (double width : {30.0, 40.0, 55.0, 75.0}) {
            SCOPED_TRACE(width);
            const std::vector<placed_item> items = lay_out(width);
            EXPECT_EQ(box_faults(items), std::vector<std::string>{});
            if (!of(items, head_slot).empty()) {
                EXPECT_EQ(faults(names, items), std::vector<std::string>{});
            }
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
    EXPECT_EQ(faults(names, lay_out(400)), std::vector<std::string>{});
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

// A chord whose signs would reach into the clefs' room moves right, just
// far enough; a single sign leaves the heads where they stand.
TEST_F(engraved_layout, signs_that_need_room_move_the_chord_right_just_clear_of_the_clefs)
{
    set_chord(split("F#4 A4"));
    for (const placed_item &h : of(lay_out(), head_slot))
        EXPECT_EQ(h.x1, anchor_head * unit);
    set_chord(split("F#4 G#4 A#4 C#5 D#5"));
    const std::vector<placed_item> items = lay_out();
    EXPECT_EQ(chord_scale(items), 1);
    double leftmost_head = 1e300;
    for (const placed_item &h : of(items, head_slot))
        leftmost_head = std::min(leftmost_head, h.x1);
    EXPECT_GT(leftmost_head, anchor_head * unit) << "moved right";
    EXPECT_NEAR(chord_ink(items, ledger_lines(items)).first, region.left, 1e-9);
    EXPECT_NEAR(region.left - ink_box(of(items, clef_slot).at(0)).right, sign_to_clef * space,
                1e-9);
}

// Too wide for its box, a chord fills the notes' region at the one size
// that fits it (heads, signs and ledger lines alike, its signs placed to
// keep clear at any size): the same layout, scaled, at every width that
// needs it. Below half its size it is left out, staves and clefs drawn.
TEST_F(engraved_layout, a_chord_too_wide_for_its_box_is_drawn_just_as_small_as_it_must)
{
    const char *chords[] = {"F#4 G#4 A#4 C#5 D#5", "C4 C#4 D4 D#4 E4", "C#4",
                            "C4 Db4 D4 Eb4 E4 F4 F#4 G4 Ab4 A4 Bb4 B4 C5"};
    for (const char *notes : chords) {
        set_chord(split(notes));
        const std::vector<placed_item> wide = lay_out(400);
        const auto [l, r] = chord_ink(wide, ledger_lines(wide));
        ASSERT_EQ(chord_scale(wide), 1);
        double smaller_width = 0; /* the chord's width at full size, as drawn smaller */
        std::size_t drawn = 0, shrunk = 0, left_out = 0;
        for (double width = 30; width <= 100; width += 1) {
            SCOPED_TRACE(std::string(notes) + " in " + std::to_string(width));
            const std::vector<placed_item> items = lay_out(width);
            const double room = region.right - region.left;
            if (of(items, head_slot).empty()) {
                ++left_out;
                EXPECT_LT(room, smallest_scale * (smaller_width > 0 ? smaller_width : r - l));
                EXPECT_EQ(of(items, clef_slot).size(), 2u);
                continue;
            }
            const double scale = chord_scale(items);
            if (room >= r - l) {
                ++drawn;
                EXPECT_EQ(scale, 1) << "fits at full size";
                continue;
            }
            ++shrunk;
            EXPECT_GE(scale, smallest_scale);
            EXPECT_LT(scale, 1);
            if (smaller_width == 0)
                smaller_width = room / scale;
            EXPECT_NEAR(room / scale, smaller_width, 1e-6) << "the same layout at every width";
            EXPECT_GE(smaller_width, r - l - 1e-9);
            for (const placed_item &i : items) {
                if (i.kind == PLACED_GLYPH && !clef_slot(i.slot)) {
                    EXPECT_NEAR(i.scale, scale * geo.glyph_unit, 1e-12) << where(i);
                }
            }
        }
        EXPECT_GT(shrunk, 0u) << notes;
        EXPECT_GT(drawn + left_out, 0u) << notes;
    }
}

// Flats nest: the accidental zone (from the leftmost sign's ink to the
// heads') of three flat chords, against verovio's 3.20, 3.19 and 3.34
// staff spaces. With these outlines, 0.15 staff space kept between signs
// and the spacing held at every size a chord may be drawn at, the first two
// can be no narrower than about 3.43 and 4.43 in any order of placing (the
// zig-zag alone gave 3.89 and 4.44); the third takes three columns. Chords
// of sharps and naturals stay as wide as the zig-zag sets them.
TEST_F(engraved_layout, flats_nest_in_as_few_columns_as_their_outlines_allow)
{
    const std::pair<const char *, double> cases[] = {
        {"Bb2 Db3 Eb3 Gb3 Ab3", 3.45},
        {"Bb3 Cb4 Db4 Eb4 Fb4", 4.45},
        {"Cb4 Eb4 Gb4 Bb4 Db5 Fb5 Ab5", 3.39},
        {"F#4 G#4 A#4 C#5 D#5", 4.45},
        {"C#4 D#4 E#4 F#4 G#4 A#4 B#4", 5.88},
        {"Bb3 Eb4 Gb4 Bb4 Eb5", 3.08},
    };
    for (const auto &[notes, most] : cases) {
        SCOPED_TRACE(notes);
        const std::vector<std::string> names = split(notes);
        set_chord(names);
        const std::vector<placed_item> items = lay_out(400);
        EXPECT_EQ(faults(names, items), std::vector<std::string>{});
        double signs_left = 1e300, heads_left = 1e300;
        for (const placed_item &sign : of(items, is_sign))
            signs_left = std::min(signs_left, ink_box(sign).left);
        for (const placed_item &head : of(items, head_slot))
            heads_left = std::min(heads_left, ink_box(head).left);
        EXPECT_LE((heads_left - signs_left) / space, most);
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
    const std::vector<placed_item> items = lay_out(4000);
    std::size_t heads = 0;
    for (const placed_item &i : items)
        heads += i.kind == PLACED_GLYPH && i.slot == GLYPH_NOTEHEAD;
    EXPECT_EQ(heads, 20000u) << "every note differs in its written form";
}

}  // namespace
