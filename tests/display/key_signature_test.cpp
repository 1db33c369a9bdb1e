// Key signatures and signs against the key, read on the layout list: the
// signatures' order and places on all four staves, their clearances by the
// signs' ink, the notes after them, and which sign each note draws in both
// layouts.
#include "display/display_private.h"
#include "layout_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using layout_test::collect;

class key_signature : public layout_test::layout_fixture {
protected:
    std::vector<placed_item> lay_out(double width = 75, double height = 198)
    {
        std::vector<placed_item> items;
        std::array<placed_item, 16> room{};
        placed_list list{room.data(), 0, room.size(), collect, &items};
        layout_box(&view, staff_geometry_for({0, 0, width, height}), {0, 0, width, height}, &list);
        return items;
    }

    /* What the notes place, without the staves, clefs and signatures. */
    std::vector<placed_item> notes_only(double width)
    {
        std::vector<placed_item> items;
        std::array<placed_item, 16> room{};
        placed_list list{room.data(), 0, room.size(), collect, &items};
        layout_notes(&view, staff_geometry_for({0, 0, width, 198}), {0, 0, width, 198}, &list);
        placed_flush(&list);
        return items;
    }

    void set_key(const char *name)
    {
        view.key = note_key_from_name(name);
        ASSERT_GE(view.key, 0) << name;
    }

    void add_number(int32_t n)
    {
        note_record note{};
        note_from_number_in_key(n, view.key, &note);
        chord_append_note(chord, &note, 100);
    }
};

bool is_sign(const placed_item &item)
{
    return item.kind == PLACED_GLYPH &&
           (item.slot == GLYPH_SHARP || item.slot == GLYPH_FLAT || item.slot == GLYPH_NATURAL ||
            item.slot == GLYPH_DOUBLE_SHARP);
}

double ink_left(const placed_item &item)
{
    return item.x1 + glyph_ink_table[static_cast<std::size_t>(item.slot)].left * item.scale;
}

double ink_right(const placed_item &item)
{
    return item.x1 + glyph_ink_table[static_cast<std::size_t>(item.slot)].right * item.scale;
}

// The staff position (C4 0) of a glyph's reference line.
int position_of(const placed_item &item, const staff_geometry &geo)
{
    const double line = item.y1 + glyph_table[static_cast<std::size_t>(item.slot)].line_y * item.scale;
    return static_cast<int>(std::lround((geo.staff_mid - line) / (geo.staff_space / 2)));
}

// "F5" as a staff position.
int position_of(const std::string &name)
{
    const std::string letters = "CDEFGAB";
    return static_cast<int>(letters.find(name[0])) + 7 * (std::stoi(name.substr(1)) - 4);
}

std::vector<int> positions_of(const char *names)
{
    std::istringstream in(names);
    std::vector<int> out;
    for (std::string w; in >> w;)
        out.push_back(position_of(w));
    return out;
}

// The signs of the signature: those left of where the notes may start.
std::vector<placed_item> signature_signs(const std::vector<placed_item> &items, double region_left)
{
    std::vector<placed_item> signs;
    for (const placed_item &item : items)
        if (is_sign(item) && ink_right(item) < region_left)
            signs.push_back(item);
    return signs;
}

// Every staff's signature in order, in the places printed music puts it,
// the outer staves only while their lines show.
TEST_F(key_signature, each_staff_carries_the_signs_in_order_and_place)
{
    const struct {
        const char *key;
        int slot;
        const char *treble, *bass, *upper, *lower;
    } cases[] = {
        {"C#", GLYPH_SHARP, "F5 C5 G5 D5 A4 E5 B4", "F3 C3 G3 D3 A2 E3 B2", "F7 C7 G7 D7 A6 E7 B6",
         "F1 C1 G1 D1 A0 E1 B0"},
        {"Abm", GLYPH_FLAT, "B4 E5 A4 D5 G4 C5 F4", "B2 E3 A2 D3 G2 C3 F2", "B6 E7 A6 D7 G6 C7 F6",
         "B0 E1 A0 D1 G0 C1 F0"},
        {"Em", GLYPH_SHARP, "F5", "F3", "F7", "F1"},
        {"Bb", GLYPH_FLAT, "B4 E5", "B2 E3", "B6 E7", "B0 E1"},
        {"C", GLYPH_SHARP, "", "", "", ""},
        {"Am", GLYPH_SHARP, "", "", "", ""},
    };
    const double width = 200;
    const staff_geometry geo = staff_geometry_for({0, 0, width, 198});
    for (const auto &c : cases) {
        for (char staffs : {char{1}, char{0}}) {
            SCOPED_TRACE(std::string(c.key) + (staffs ? " with lines" : " without"));
            set_key(c.key);
            view.staffs = staffs;
            const std::vector<placed_item> signs =
                signature_signs(lay_out(width), notes_region(&view, geo).left);
            std::vector<int> expected;
            for (const char *staff : {c.treble, c.bass, c.upper, c.lower}) {
                if (!staffs && (staff == c.upper || staff == c.lower))
                    continue;
                const std::vector<int> p = positions_of(staff);
                expected.insert(expected.end(), p.begin(), p.end());
            }
            std::vector<int> drawn;
            for (const placed_item &s : signs) {
                EXPECT_EQ(s.slot, c.slot);
                EXPECT_EQ(s.scale, geo.glyph_unit);
                drawn.push_back(position_of(s, geo));
            }
            EXPECT_EQ(drawn, expected);
        }
    }
    view.staffs = 1;
}

// Each sign's ink stands signature_gap right of the one before, the first
// clef_clearance right of the wider clef's ink (or at the lines' start
// without clefs), the same column on every staff; the notes' region starts
// signature_clearance after the last.
TEST_F(key_signature, signs_clear_the_clef_each_other_and_the_notes_by_their_ink)
{
    for (double height : {198.0, 396.0}) {
        for (char clefs : {char{1}, char{0}}) {
            for (const char *key : {"C#", "Cb", "D"}) {
                SCOPED_TRACE(std::string(key) + " height " + std::to_string(height) +
                             (clefs ? " clefs" : " no clefs"));
                set_key(key);
                view.clefs = clefs;
                const staff_geometry geo = staff_geometry_for({0, 0, 300, height});
                const double tolerance = 1e-9;
                const std::vector<placed_item> signs =
                    signature_signs(lay_out(300, height), notes_region(&view, geo).left);
                const auto count = static_cast<std::size_t>(std::abs(note_key_fifths(view.key)));
                ASSERT_EQ(signs.size(), 4 * count);
                const double clef_right =
                    geo.left + (anchor_clef_indent + glyph_ink_table[GLYPH_TREBLE_CLEF].right) *
                                   geo.glyph_unit;
                const double first = clefs ? clef_right + clef_clearance * geo.staff_space
                                           : geo.left;
                for (std::size_t staff = 0; staff < 4; ++staff) {
                    const placed_item *row = &signs[staff * count];
                    EXPECT_NEAR(ink_left(row[0]), first, tolerance);
                    for (std::size_t i = 1; i < count; ++i)
                        EXPECT_NEAR(ink_left(row[i]),
                                    ink_right(row[i - 1]) + signature_gap * geo.staff_space,
                                    tolerance);
                    EXPECT_NEAR(notes_region(&view, geo).left,
                                ink_right(row[count - 1]) + signature_clearance * geo.staff_space,
                                tolerance);
                }
            }
        }
    }
}

struct signed_case {
    const char *key;
    int32_t mode;
    std::vector<int32_t> numbers;
    std::vector<int> signs; // the notes' signs in the order placed
};

// A note that agrees with the key draws no sign, one that departs draws
// its own, a natural where the key alters its letter; with engrave 1 a
// note on the same place as another written otherwise keeps its sign.
TEST_F(key_signature, notes_are_signed_against_the_key_in_both_layouts)
{
    const signed_case written[] = {
        {"none", 0, {61}, {GLYPH_SHARP}},
        {"none", 0, {-61}, {GLYPH_FLAT}},
        {"G", 0, {65}, {GLYPH_NATURAL}},
        {"G", 0, {66}, {}},
        {"G", 1, {65, 78}, {GLYPH_NATURAL}},
        {"Eb", 1, {63, 67, 70}, {}},
        {"Eb", 1, {63, 69}, {GLYPH_NATURAL}},
        {"Dm", 1, {62, 65, 69, 61, 71}, {GLYPH_SHARP, GLYPH_NATURAL}},
        {"G#m", 0, {67}, {GLYPH_DOUBLE_SHARP}},
        {"Cb", 1, {59, 64, 60}, {GLYPH_NATURAL}},
        {"C", 1, {61, 63, 70}, {GLYPH_SHARP, GLYPH_FLAT, GLYPH_FLAT}},
    };
    const signed_case engraved[] = {
        {"G", 1, {65, 78}, {GLYPH_NATURAL}},
        {"G", 1, {65, 66}, {GLYPH_NATURAL, GLYPH_SHARP}},
        {"G#m", 1, {68, 67}, {GLYPH_DOUBLE_SHARP}},
        {"Eb", 1, {63, 67, 70}, {}},
        {"none", 1, {65, 66}, {GLYPH_NATURAL, GLYPH_SHARP}},
    };
    for (char engrave : {char{0}, char{1}}) {
        for (const signed_case &c : engrave ? std::vector(std::begin(engraved), std::end(engraved))
                                            : std::vector(std::begin(written), std::end(written))) {
            SCOPED_TRACE(std::string(c.key) + (engrave ? " engraved" : " written") + " first " +
                         std::to_string(c.numbers[0]));
            set_key(c.key);
            view.mode = c.mode;
            view.engrave = engrave;
            linklist_clear(chord);
            for (int32_t n : c.numbers)
                add_number(n);
            note_from_number_in_key(c.numbers[0], view.key, &current);
            const staff_geometry geo = staff_geometry_for({0, 0, 200, 198});
            const double region_left = notes_region(&view, geo).left;
            std::vector<int> signs;
            for (const placed_item &item : lay_out(200))
                if (is_sign(item) && ink_left(item) >= region_left - 1e-9)
                    signs.push_back(item.slot);
            std::vector<int> expected = c.signs;
            std::sort(signs.begin(), signs.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(signs, expected);
        }
    }
}

// Beside a seven-sharp signature the notes keep to the region, in both
// layouts: at full size from a box 101 wide (written; 98 engraved), drawn
// smaller below it, never left of the region or past the box; the
// signature keeps its size from a box 96 wide, where it leaves the notes
// their reserve, and gives way below that.
TEST_F(key_signature, notes_beside_a_long_signature_keep_to_the_room_left)
{
    set_key("C#");
    view.mode = 1;
    for (int32_t n : {61, 65, 68, 48, 62})
        add_number(n);
    for (char engrave : {char{0}, char{1}}) {
        for (double width : {101.0, 100.0, 90.0, 75.0, 150.0}) {
            SCOPED_TRACE(std::string(engrave ? "engraved" : "written") + " width " +
                         std::to_string(width));
            view.engrave = engrave;
            const staff_geometry geo = staff_geometry_for({0, 0, width, 198});
            const notes_span region = notes_region(&view, geo);
            bool full_size = true;
            std::size_t heads = 0;
            std::size_t signs = 0;
            for (const placed_item &item : notes_only(width)) {
                if (item.kind == PLACED_LINE) {
                    EXPECT_GE(item.x1, region.left - 1e-9);
                    EXPECT_LE(item.x2, region.right + 1e-9);
                }
                if (item.kind != PLACED_GLYPH)
                    continue;
                EXPECT_GE(ink_left(item), region.left - 1e-9);
                EXPECT_LE(ink_right(item), width);
                EXPECT_GE(item.scale, geo.glyph_unit / 2);
                signs += is_sign(item);
                heads += item.slot == GLYPH_NOTEHEAD;
                full_size = full_size && item.scale == geo.glyph_unit;
            }
            EXPECT_EQ(heads, 5u);
            EXPECT_EQ(signs, 1u) << "D4's natural";
            if (width >= 101 || !engrave) {
                EXPECT_EQ(full_size, width >= 101) << "scale";
            }
            const std::vector<placed_item> signature = signature_signs(lay_out(width), region.left);
            ASSERT_EQ(signature.size(), 28u);
            for (const placed_item &sign : signature) {
                EXPECT_EQ(sign.scale == geo.glyph_unit, width >= 96);
                EXPECT_GE(sign.scale, geo.glyph_unit / 2);
                EXPECT_LE(ink_right(sign), region.left);
            }
        }
    }
}

}  // namespace

namespace {

// In the default box, in every key, a written chord as wide as the
// notes' reserve (a sign, a second, a ledger line: C4 D4 E4 and its signs)
// keeps at least notes_reserve_scale of its size, the signature giving way
// as far as it must, no smaller than half size and inside the box; the
// engraved chord is drawn too.
TEST_F(key_signature, the_default_box_keeps_the_notes_readable_in_every_key)
{
    view.mode = 1;
    const staff_geometry geo = staff_geometry_for({0, 0, 75, 198});
    for (int32_t key = 1; key < NOTE_KEY_COUNT; ++key) {
        for (char engrave : {char{0}, char{1}}) {
            SCOPED_TRACE(std::string(note_key_name(key)) + (engrave ? " engraved" : " written"));
            view.key = key;
            view.engrave = engrave;
            linklist_clear(chord);
            for (int32_t n : {60, 62, 64})
                add_number(n);
            std::size_t heads = 0;
            for (const placed_item &item : notes_only(75)) {
                if (item.kind != PLACED_GLYPH)
                    continue;
                heads += item.slot == GLYPH_NOTEHEAD;
                EXPECT_GE(item.scale, (engrave ? 0.5 : notes_reserve_scale) * geo.glyph_unit - 1e-12);
                EXPECT_GE(ink_left(item), notes_region(&view, geo).left - 1e-9);
                EXPECT_LE(ink_right(item), 75);
            }
            EXPECT_EQ(heads, 3u);
            for (const placed_item &sign : signature_signs(lay_out(), notes_region(&view, geo).left)) {
                EXPECT_GE(sign.scale, smallest_signature_scale * geo.glyph_unit - 1e-12);
                EXPECT_LE(ink_right(sign), geo.right);
            }
        }
    }
}

}  // namespace
