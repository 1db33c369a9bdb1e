// The class as the host sees it after the load: its messages, its attributes
// with their properties, its second name, and the "mode" setter.
#include "object_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace box_test;

namespace {

// Lists the class's methods by index as name and type code pairs. The order is the one the class
// reports, which binds_the_message_table_in_order relies on, so the list must not be sorted or
// stripped of duplicates here.
std::vector<std::pair<std::string, int16_t>> class_messages(t_class *c)
{
    std::vector<std::pair<std::string, int16_t>> out;
    for (t_atom_long i = 0; i < plexo_class_method_count(c); ++i) {
        // Starting at -1 makes a code that was not filled in stand out, since the expected table
        // holds no negative code.
        int16_t code = -1;
        const char *name = plexo_class_method_name(c, i, &code);
        // A std::string cannot be built from a null pointer, so a nameless method gets a text of
        // its own and shows up as a mismatch instead of a crash.
        out.emplace_back(name ? name : "<null>", code);
    }
    return out;
}

// Attribute names in class order, the host's box attributes included. Callers look for "mode" and
// treat what stands before it as the host's.
std::vector<std::string> class_attributes(t_class *c)
{
    std::vector<std::string> out;
    for (t_atom_long i = 0; i < plexo_class_attr_count(c); ++i)
        out.emplace_back(plexo_attr_name(plexo_class_attr_at(c, i)));
    return out;
}

/* A property as text ("Display Mode", "1", "0 0 75 198"); "<absent>" when
 * the attribute or the property is missing. */
std::string property(t_class *c, const char *attr, const char *name)
{
    // A name the class does not have gives null here. The test of a below comes first in the
    // condition, so the property lookup is not reached without an attribute.
    t_object *a = class_attr_get(c, gensym(attr));
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (!a || plexo_attr_property(a, name, &argc, &argv) != 0)
        return "<absent>";
    return atoms_text(argc, argv);
}

/* The attribute's property names in the order given, leaving out any the
 * host keeps of its own. */
std::vector<std::string> property_names(t_class *c, const char *attr)
{
    // This list is a filter: a property whose name is missing from it is dropped without a word.
    // "introduced", which the style attribute carries, is one such name. A property newly used by
    // the class has to be added here before the order test can see it.
    static const std::vector<std::string> ours = {
        "category", "label",         "style", "enumvals", "default",  "save",     "paint",
        "basic",    "preview",       "isstyle", "stylemap", "legacydefault", "alias",
        "obsolete", "invisible"};
    std::vector<std::string> out;
    t_object *a = class_attr_get(c, gensym(attr));
    // The check of a stands in the loop condition, so a missing attribute yields an empty list,
    // which then fails against the expected names.
    for (t_atom_long i = 0; a && i < plexo_attr_property_count(a); ++i) {
        const std::string name = plexo_attr_property_name(a, i);
        if (std::find(ours.begin(), ours.end(), name) != ours.end())
            out.push_back(name);
    }
    return out;
}

}  // namespace

class class_setup : public box_fixture {};

// The host may register methods of its own ahead of the class's. The comparison therefore starts
// at the first expected entry and runs to the end of the table, so an extra message after
// "highlight" fails as surely as a missing or moved one.
TEST_F(class_setup, binds_the_message_table_in_order)
{
    const std::vector<std::pair<std::string, int16_t>> expected = {
        {"paint", 9},   {"mousedown", 9}, {"mousedrag", 9},  {"bang", 0},       {"int", 1},
        {"in1", 1},     {"float", 2},     {"ft1", 2},        {"set", 8},        {"list", 8},
        {"anything", 8}, {"chord", 8},    {"clear", 0},      {"flush", 0},      {"assist", 9},
        {"inletinfo", 9}, {"preset", 0},  {"info", 9},       {"stdargs", 9},    {"getvalueof", 9},
        {"setvalueof", 9}, {"mouseup", 9},    {"setchord", 8},  {"highlight", 8},
    };
    const auto messages = class_messages(box_class());
    // The search is for the whole pair. If "paint" were bound with a code other than 9, nothing
    // would be found, and the assertion below stops the test before an empty range is compared.
    const auto first = std::find(messages.begin(), messages.end(), expected.front());
    ASSERT_NE(first, messages.end());
    // The parentheses matter: they build a vector from the range of pairs, while braces would make
    // a vector holding the two iterators.
    EXPECT_EQ(std::vector(first, messages.end()), expected);
    // The table above checks names and codes but not which function is bound, so two entries are
    // checked by address. The cast pointers are compared here, not called.
    EXPECT_EQ(plexo_class_method(box_class(), "info", nullptr),
              reinterpret_cast<t_method>(reinterpret_cast<void (*)()>(&inspector_open)));
    EXPECT_EQ(plexo_class_method(box_class(), "int", nullptr),
              reinterpret_cast<t_method>(reinterpret_cast<void (*)()>(&pitchstaff_int)));
}

// Everything from "mode" to the end must be exactly this list, so a new attribute of the class has
// to be added at its place here too.
TEST_F(class_setup, adds_its_attributes_after_the_box_ones)
{
    const auto names = class_attributes(box_class());
    const std::vector<std::string> own = {"mode",    "key",     "bgcolor", "fgcolor", "hicolor",
                                          "clefs",   "staffs",  "staves",  "engrave", "labels",
                                          "snap",    "noteoffs", "strict", "bordercolor",
                                          "rounded"};
    const auto first = std::find(names.begin(), names.end(), "mode");
    ASSERT_NE(first, names.end());
    EXPECT_EQ(std::vector(first, names.end()), own);
    // Both searches stop at first, so they succeed only if the name stands before "mode". Getting
    // first back means that it was not found there.
    EXPECT_NE(std::find(names.begin(), first, "patching_rect"), first);
    EXPECT_NE(std::find(names.begin(), first, "style"), first);
}

// The size is the number of values: 4 for the colours, which hold their four components, and 1 for
// the switches and numbers.
TEST_F(class_setup, gives_each_attribute_its_type_and_size)
{
    struct row {
        const char *name;
        const char *type;
        t_atom_long size;
    };
    for (const row &r : {row{"mode", "long", 1}, row{"bgcolor", "float64", 4},
                         row{"fgcolor", "float64", 4}, row{"hicolor", "float64", 4}, row{"clefs", "char", 1},
                         row{"staffs", "char", 1}, row{"staves", "char", 1},
                         row{"engrave", "char", 1}, row{"labels", "long", 1}, row{"snap", "char", 1}, row{"noteoffs", "char", 1},
                         row{"strict", "char", 1},
                         row{"bordercolor", "atom", 1}, row{"rounded", "atom", 1}}) {
        SCOPED_TRACE(r.name);
        t_object *a = class_attr_get(box_class(), gensym(r.name));
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(plexo_attr_type(a)->s_name, r.type);
        // The obsolete attributes have type "atom" and their size is not checked, so the 1 in
        // their rows is a filler. Making one side a std::string compares the characters, not two
        // pointers.
        if (r.type != std::string("atom")) {
            EXPECT_EQ(plexo_attr_size(a), r.size);
        }
    }
}

// Each row names an attribute, a property and its value as text. A row with "<absent>" asserts
// that the property was not set. It would also pass if the attribute itself were missing or
// misspelt, so an attribute given such a row needs another row with a real value, as those here
// have.
TEST_F(class_setup, gives_each_attribute_its_properties)
{
    struct row {
        const char *attr;
        const char *name;
        const char *value;
    };
    // Values are compared as joined text. "Monophonic Polyphonic" therefore does not show where
    // one atom ends and the next begins, and numbers must be written the way atoms_text prints
    // them, as in "0.9 0.4 0 1".
    const std::vector<row> rows = {
        {"mode", "category", "Value"},
        {"mode", "label", "Display Mode"},
        {"mode", "style", "enumindex"},
        {"mode", "enumvals", "Monophonic Polyphonic"},
        {"mode", "default", "0"},
        {"mode", "save", "1"},
        {"mode", "paint", "1"},
        {"mode", "basic", "1"},
        {"bgcolor", "category", "Color"},
        {"bgcolor", "label", "Background Color"},
        {"bgcolor", "style", "rgba"},
        {"bgcolor", "preview", "rect_fill"},
        {"bgcolor", "legacydefault", "1 1 1 1"},
        {"bgcolor", "default", "<absent>"},
        {"bgcolor", "save", "1"},
        {"bgcolor", "paint", "1"},
        {"bgcolor", "basic", "1"},
        {"bgcolor", "isstyle", "1"},
        {"bgcolor", "stylemap", "<absent>"},
        {"fgcolor", "category", "Color"},
        {"fgcolor", "label", "Foreground Color"},
        {"fgcolor", "style", "rgba"},
        {"fgcolor", "preview", "<absent>"},
        {"fgcolor", "legacydefault", "0 0 0 1"},
        {"fgcolor", "basic", "1"},
        {"fgcolor", "save", "1"},
        {"fgcolor", "paint", "1"},
        {"fgcolor", "isstyle", "1"},
        {"fgcolor", "stylemap", "color"},
        {"fgcolor", "default", "<absent>"},
        {"hicolor", "category", "Color"},
        {"hicolor", "label", "Highlight Color"},
        {"hicolor", "style", "rgba"},
        {"hicolor", "default", "0.9 0.4 0 1"},
        {"hicolor", "legacydefault", "<absent>"},
        {"hicolor", "save", "1"},
        {"hicolor", "paint", "1"},
        {"hicolor", "basic", "1"},
        {"hicolor", "stylemap", "<absent>"},
        {"clefs", "category", "Appearance"},
        {"clefs", "label", "Display Clefs"},
        {"clefs", "style", "onoff"},
        {"clefs", "default", "1"},
        {"clefs", "save", "1"},
        {"clefs", "paint", "1"},
        {"clefs", "basic", "<absent>"},
        {"staffs", "category", "Appearance"},
        {"staffs", "label", "Display Staffs"},
        {"staffs", "style", "onoff"},
        {"staffs", "default", "1"},
        {"staves", "label", "Display Staffs"},
        {"staves", "default", "1"},
        {"staves", "alias", "staffs"},
        {"staffs", "alias", "<absent>"},
        {"engrave", "category", "Appearance"},
        {"engrave", "label", "Engrave Chords"},
        {"engrave", "style", "onoff"},
        {"engrave", "default", "0"},
        {"engrave", "save", "1"},
        {"engrave", "paint", "1"},
        {"engrave", "basic", "<absent>"},
        {"labels", "category", "Appearance"},
        {"labels", "label", "Note Labels"},
        {"labels", "style", "enumindex"},
        {"labels", "enumvals", "None Name Name and Octave MIDI Number"},
        {"labels", "default", "0"},
        {"labels", "save", "1"},
        {"labels", "paint", "1"},
        {"snap", "category", "Behavior"},
        {"snap", "label", "Pick Drawn Notes"},
        {"snap", "style", "onoff"},
        {"snap", "default", "0"},
        {"snap", "save", "1"},
        {"snap", "paint", "<absent>"},
        {"noteoffs", "category", "Behavior"},
        {"noteoffs", "label", "End Each Note"},
        {"noteoffs", "style", "onoff"},
        {"noteoffs", "default", "0"},
        {"noteoffs", "save", "1"},
        {"noteoffs", "paint", "<absent>"},
        {"noteoffs", "basic", "<absent>"},
        {"strict", "category", "Behavior"},
        {"strict", "label", "Refuse Unclear Input"},
        {"strict", "style", "onoff"},
        {"strict", "default", "0"},
        {"strict", "save", "1"},
        {"strict", "paint", "<absent>"},
        {"bordercolor", "obsolete", "1"},
        {"bordercolor", "invisible", "1"},
        {"rounded", "obsolete", "1"},
        {"rounded", "invisible", "1"},
        {"patching_rect", "default", "0 0 75 198"},
        {"style", "introduced", "7.0.0"},
    };
    // A non-fatal check, with attribute and property in the message, reports all wrong rows in one
    // run.
    for (const row &r : rows)
        EXPECT_EQ(property(box_class(), r.attr, r.name), r.value) << r.attr << " " << r.name;
}

// The table of values above cannot notice a property that was added twice or in another place.
// These lists can, since they compare the names in sequence, limited to those property_names()
// lets through.
TEST_F(class_setup, gives_the_properties_in_the_order_of_the_set_up)
{
    // the sticky category comes with the attribute itself
    EXPECT_EQ(property_names(box_class(), "mode"),
              (std::vector<std::string>{"category", "label", "style", "enumvals", "default",
                                        "save", "paint", "basic"}));
    EXPECT_EQ(property_names(box_class(), "bgcolor"),
              (std::vector<std::string>{"category", "paint", "style", "label", "isstyle", "save",
                                        "preview", "basic", "legacydefault"}));
    // the foreground follows the style's "color" once it is a basic setting
    EXPECT_EQ(property_names(box_class(), "fgcolor"),
              (std::vector<std::string>{"category", "paint", "style", "label", "isstyle", "save",
                                        "basic", "stylemap", "legacydefault"}));
    // Here the category comes last, not first as for the three attributes above, because it is set
    // on its own after the other properties.
    EXPECT_EQ(property_names(box_class(), "clefs"),
              (std::vector<std::string>{"style", "label", "default", "save", "paint",
                                        "category"}));
}

// Each entry is keyed by the attribute's name and holds that same name as its value, so the stored
// pointer is cast back to a symbol. Other entries in the table would go unnoticed.
TEST_F(class_setup, lists_both_colours_among_the_legacy_defaults)
{
    auto *table = reinterpret_cast<t_hashtab *>(
        class_extra_lookup(box_class(), gensym("legacydefaults")));
    ASSERT_NE(table, nullptr);
    for (const char *name : {"bgcolor", "fgcolor"}) {
        // Reset for each name, so a lookup that left it untouched could not pass with the value
        // found for the name before.
        t_object *value = nullptr;
        EXPECT_EQ(hashtab_lookup(table, gensym(name), &value), 0);
        EXPECT_EQ(reinterpret_cast<t_symbol *>(value), gensym(name));
    }
}

TEST_F(class_setup, is_known_by_its_second_name)
{
    EXPECT_STREQ(plexo_class_alias(box_class(), 0), "chord");
    // Null at index 1 shows that "chord" is the one alias the class has.
    EXPECT_EQ(plexo_class_alias(box_class(), 1), nullptr);
    EXPECT_EQ(plexo_class_find("chord"), box_class());
    t_dictionary *d = dictionary_new();
    t_object *box = adopt(plexo_box_new(plexo_class_find("chord"), d));
    // The dictionary is released before the assertion, because a failing ASSERT leaves the test at
    // once and would skip the release.
    object_free(d);
    ASSERT_NE(box, nullptr);
    // The alias serves to find the class; a box made through it still carries the main class name.
    EXPECT_STREQ(plexo_box_class_name(box), "pitchstaff");
}

// The globals are compared by pointer with what the host hands out now. Symbols are unique for
// their text, so gensym() of the same text must give the very pointer that was stored at load.
TEST_F(class_setup, stores_the_module_wide_state)
{
    t_symbol **table = common_symbols_gettable();
    EXPECT_EQ(pitchstaff_globals.common_symbols, table);
    EXPECT_EQ(pitchstaff_globals.preset_collector, table[COMMON_SYM_PRESET_COLLECTOR]);
    EXPECT_EQ(pitchstaff_globals.empty_symbol, gensym("<empty>"));
    EXPECT_EQ(pitchstaff_globals.modified_symbol, gensym("modified"));
    EXPECT_EQ(pitchstaff_globals.pitchstaff_class, box_class());
    EXPECT_NE(pitchstaff_globals.module, nullptr);
    // Tests a single bit, leaving the other class flags free to change.
    EXPECT_NE(box_class()->c_flags & CLASS_FLAG_DICTIONARY_ARG, 0);
}

TEST_F(class_setup, reads_the_glyph_texts_in_slot_order)
{
    // The position in this array is the slot number. Add an id here whenever GLYPH_COUNT grows: a
    // shorter list still compiles, but its last entries are null and cannot be made into a
    // std::string below.
    const char *ids[GLYPH_COUNT] = {
        "pitchstaff-gclef",       "pitchstaff-fclef",       "pitchstaff-notehead",
        "pitchstaff-sharp",       "pitchstaff-flat",        "pitchstaff-natural",
        "pitchstaff-doublesharp", "pitchstaff-label-A",     "pitchstaff-label-B",
        "pitchstaff-label-C",     "pitchstaff-label-D",     "pitchstaff-label-E",
        "pitchstaff-label-F",     "pitchstaff-label-G",     "pitchstaff-label-0",
        "pitchstaff-label-1",     "pitchstaff-label-2",     "pitchstaff-label-3",
        "pitchstaff-label-4",     "pitchstaff-label-5",     "pitchstaff-label-6",
        "pitchstaff-label-7",     "pitchstaff-label-8",     "pitchstaff-label-9",
        "pitchstaff-label-minus", "pitchstaff-label-sharp", "pitchstaff-label-flat"};
    for (int slot = 0; slot < GLYPH_COUNT; ++slot) {
        const char *text = pitchstaff_globals.glyph_texts[slot];
        // Fatal, since the search that follows must not be given a null text.
        ASSERT_NE(text, nullptr) << slot;
        // The quotes are part of the searched text, so the whole id has to match and not just its
        // beginning. Two glyphs loaded into each other's slots fail here, though both texts are
        // present.
        EXPECT_NE(std::strstr(text, (std::string("id=\"") + ids[slot] + "\"").c_str()), nullptr)
            << slot;
    }
}

TEST_F(class_setup, a_new_box_has_the_defaults)
{
    t_object *box = make_box();
    ASSERT_NE(box, nullptr);
    // Checked first, while the log can hold nothing but what creating the box caused.
    EXPECT_TRUE(lines().empty()) << "a new box sends and notifies nothing";
    const std::vector<std::pair<const char *, const char *>> rows = {
        {"mode", "0"},           {"clefs", "1"},          {"staffs", "1"},
        {"staves", "1"},         {"bgcolor", "1 1 1 1"}, {"fgcolor", "0 0 0 1"},
        {"hicolor", "0.9 0.4 0 1"}, {"labels", "0"},
        {"snap", "0"},           {"noteoffs", "0"},       {"strict", "0"},
        {"patching_rect", "0 0 75 198"},
    };
    for (const auto &[name, value] : rows)
        EXPECT_EQ(attribute_value(box, name), value) << name;
    pitchstaff_instance *x = instance(box);
    EXPECT_EQ(note_text(x->note), "C4 60");
    // The starting note counts as given by number, not by name, a difference the fields of the
    // record keep even where the spelling is the same.
    EXPECT_EQ(x->note.kind, NOTE_KIND_NUMBER);
    EXPECT_EQ(x->velocity, 64);
    EXPECT_EQ(linklist_getsize(x->chord), 0);
    // Kind 0 with no name is an empty record, so a new box has no last note, although its current
    // note is already C4.
    EXPECT_EQ(x->last_note.kind, 0);
    EXPECT_EQ(x->last_note.name, nullptr);
    // NaN is unequal to every number and to itself, so a colour with such an alpha cannot equal a
    // real one. For the same reason the check has to use isnan(): comparing with EXPECT_EQ would
    // fail even when the value is right.
    for (const t_jrgba &built : {x->glyphs.color, x->glyphs.marked_color, x->glyphs.label_color,
                                 x->glyphs.marked_label_color})
        EXPECT_TRUE(std::isnan(built.alpha)) << "nothing built yet, in any colour";
    for (t_jsvg *glyph : x->glyphs.documents)
        EXPECT_EQ(glyph, nullptr);
    EXPECT_EQ(x->box.b_firstin, box);
    EXPECT_EQ(plexo_box_inlet_count(box), 2);
    EXPECT_EQ(plexo_box_outlet_count(box), 2);
}

// The saved values differ from the defaults, so each check below shows that the dictionary was
// read and not that the default was left in place.
TEST_F(class_setup, a_saved_dictionary_is_applied)
{
    t_object *box = make_box({{"mode", "1"},
                              {"clefs", "0"},
                              {"staffs", "0"},
                              {"bgcolor", "0.5 0.25 0. 1."},
                              {"fgcolor", "1. 0. 0. 0.5"},
                              {"patching_rect", "10. 20. 100. 300."}});
    ASSERT_NE(box, nullptr);
    // The mode goes from its default 0 to 1, which is a change and gives one line. The other five
    // entries change values too, but must add none.
    EXPECT_EQ(lines(), (lines_t{"notify modified"})) << "only the mode notifies";
    pitchstaff_instance *x = instance(box);
    EXPECT_EQ(x->mode, 1);
    EXPECT_EQ(x->clefs, 0);
    EXPECT_EQ(x->staffs, 0);
    EXPECT_EQ(attribute_value(box, "bgcolor"), "0.5 0.25 0 1");
    EXPECT_EQ(attribute_value(box, "fgcolor"), "1 0 0 0.5");
    EXPECT_EQ(attribute_value(box, "patching_rect"), "10 20 100 300");
    EXPECT_EQ(linklist_getsize(x->chord), 0) << "a polyphonic box starts with no chord";
    EXPECT_EQ(note_text(x->note), "C4 60");
}

TEST_F(class_setup, the_mode_setter_stores_0_or_1_and_notifies_only_a_change)
{
    struct row {
        t_atom value;
        int32_t mode;
        bool notifies;
    };
    // The rows form a sequence on one box: whether a row notifies depends on the mode the row
    // before it left. For example 2 is stored as 1, so it is silent after 1 but notifies after 0.
    // Floats lose their fraction first, so 0.5 gives 0 and 3.5 gives 1, and a symbol counts as 0.
    // Moving or inserting a row means working out the notifies column again.
    const std::vector<row> rows = {
        {long_atom(0), 0, false}, {long_atom(1), 1, true},  {long_atom(1), 1, false},
        {long_atom(2), 1, false}, {long_atom(0), 0, true},  {long_atom(2), 1, true},
        {long_atom(0), 0, true},  {long_atom(-1), 1, true}, {float_atom(0.5), 0, true},
        {float_atom(3.5), 1, true}, {sym_atom("foo"), 0, true},
        // the whole integer counts: 2^32 is not 0, though its low 32 bits are
        {long_atom(1LL << 32), 1, true},
    };
    t_object *box = make_box();
    // The box gets a note and velocity before the log is emptied, so a mode change that sent
    // something for them would appear as an extra line.
    send(box, "60 100");
    clear_lines();
    pitchstaff_instance *x = instance(box);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // A copy, because rows is const while the attribute call is given a pointer to the atom.
        t_atom value = rows[i].value;
        EXPECT_EQ(plexo_attr_set(box, gensym("mode"), 1, &value), 0);
        EXPECT_EQ(x->mode, rows[i].mode);
        // the setter only notifies; it asks for no repaint
        lines_t seen = take_lines();
        // The whole log is compared, so taking the lines must also empty it; otherwise the
        // notification of the second row would still be seen in the third.
        EXPECT_EQ(seen, rows[i].notifies ? lines_t{"notify modified"} : lines_t{});
    }
}

TEST_F(class_setup, the_mode_setter_ignores_a_call_without_atoms)
{
    // The box is in mode 1 and the atom passed below is 0, so a call that was wrongly carried out
    // would change the mode and add a notification.
    t_object *box = make_box({{"mode", "1"}});
    clear_lines();
    pitchstaff_instance *x = instance(box);
    t_atom zero = long_atom(0);
    // The setter is called directly, past the attribute, to reach it with a zero count, a null
    // vector and a negative count. Each call must return 0, the same result as a call that was
    // carried out.
    EXPECT_EQ(pitchstaff_mode_set(x, nullptr, 0, &zero), 0);
    EXPECT_EQ(pitchstaff_mode_set(x, nullptr, 1, nullptr), 0);
    EXPECT_EQ(pitchstaff_mode_set(x, nullptr, -1, &zero), 0);
    EXPECT_EQ(x->mode, 1);
    EXPECT_TRUE(lines().empty());
}

TEST_F(class_setup, staves_and_staffs_set_the_same_field)
{
    // The default is 1, so the switch goes off first to make the change visible. Each name is
    // written once and read back through the other.
    t_object *box = make_box();
    t_atom off = long_atom(0), on = long_atom(1);
    EXPECT_EQ(plexo_attr_set(box, gensym("staves"), 1, &off), 0);
    EXPECT_EQ(instance(box)->staffs, 0);
    EXPECT_EQ(attribute_value(box, "staffs"), "0");
    EXPECT_EQ(plexo_attr_set(box, gensym("staffs"), 1, &on), 0);
    EXPECT_EQ(attribute_value(box, "staves"), "1");
}

TEST_F(class_setup, the_obsolete_attributes_are_accepted_and_change_nothing)
{
    t_object *box = make_box();
    pitchstaff_instance *x = instance(box);
    // A plain copy of the structure, whose pointers still refer to the live box's data. It serves
    // for comparing fields and must not be freed or used as a box.
    const pitchstaff_instance before = *x;
    std::vector<t_atom> colour = atoms("1. 0. 0. 1.");
    EXPECT_EQ(plexo_attr_set(box, gensym("bordercolor"), 4, colour.data()), 0);
    t_atom one = long_atom(1);
    EXPECT_EQ(plexo_attr_set(box, gensym("rounded"), 1, &one), 0);
    EXPECT_EQ(note_text(x->note), note_text(before.note));
    EXPECT_EQ(x->velocity, before.velocity);
    EXPECT_EQ(x->mode, before.mode);
    EXPECT_EQ(x->clefs, before.clefs);
    EXPECT_EQ(x->staffs, before.staffs);
    // Compares the bytes of all four components at once, so even a change too small to show in
    // printed text would be found. The fields are compared one by one here, so a field added to
    // the box is not covered until it gets its own line.
    EXPECT_EQ(std::memcmp(&x->bgcolor, &before.bgcolor, sizeof(t_jrgba)), 0);
    EXPECT_EQ(std::memcmp(&x->fgcolor, &before.fgcolor, sizeof(t_jrgba)), 0);
    EXPECT_TRUE(lines().empty());
}

/* Every on/off attribute of the class, found by its style, so that a switch
 * added later is held to the rule here too. The written ones (clefs, staffs
 * and its second name) keep the byte the host's own setter stores; the
 * project's own store 0 or 1. */
TEST_F(class_setup, switches_read_back_0_or_1_and_the_written_ones_their_byte)
{
    struct row {
        t_atom value;
        const char *project;
        const char *written;
    };
    // The written switches keep the low byte of the integer: 256 and 2^32 become 0, -1 becomes
    // 255, and 3.7 is first cut to 3. The project's own look at the whole integer, so those same
    // values all give 1. Both cut -0.5 to 0 and read a symbol as 0.
    const std::vector<row> rows = {
        {long_atom(0), "0", "0"},           {long_atom(1), "1", "1"},
        {long_atom(2), "1", "2"},           {long_atom(256), "1", "0"},
        {long_atom(-1), "1", "255"},        {long_atom(1LL << 32), "1", "0"},
        {float_atom(0.5), "0", "0"},        {float_atom(3.7), "1", "3"},
        {float_atom(-0.5), "0", "0"},       {sym_atom("on"), "0", "0"},
    };
    // Kept by hand: an on/off attribute not named here is expected to store 0 or 1.
    const std::vector<std::string> written = {"clefs", "staffs", "staves"};
    std::vector<std::string> project;
    // This walks all attributes of the class, the host's included, with the style as the only
    // filter.
    for (t_atom_long i = 0; i < plexo_class_attr_count(box_class()); ++i) {
        const std::string name = plexo_attr_name(plexo_class_attr_at(box_class(), i));
        if (property(box_class(), name.c_str(), "style") != "onoff")
            continue;
        const bool is_written =
            std::find(written.begin(), written.end(), name) != written.end();
        if (!is_written)
            project.push_back(name);
        // One box serves all rows of an attribute; each row overwrites the value before it.
        t_object *box = make_box();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            SCOPED_TRACE(name + " row " + std::to_string(r));
            t_atom value = rows[r].value;
            EXPECT_EQ(plexo_attr_set(box, gensym(name.c_str()), 1, &value), 0);
            EXPECT_EQ(attribute_value(box, name.c_str()),
                      is_written ? rows[r].written : rows[r].project);
        }
        /* a saved patch goes through the same setter */
        t_object *loaded = make_box({{name, "255"}});
        // 255 tells the two rules apart: it fits in a byte and is kept as it is by the written
        // switches, while the others turn it into 1.
        EXPECT_EQ(attribute_value(loaded, name.c_str()), is_written ? "255" : "1") << name;
        // For clefs and staffs, which default to 1, reading 0 shows that the saved value was
        // applied.
        t_object *off = make_box({{name, "0"}});
        EXPECT_EQ(attribute_value(off, name.c_str()), "0") << name;
    }
    // Without this the test could pass having checked nothing, for instance if the style property
    // were lost and the loop skipped every attribute.
    for (const char *name : {"engrave", "snap", "noteoffs", "strict"})
        EXPECT_NE(std::find(project.begin(), project.end(), name), project.end()) << name;
}
