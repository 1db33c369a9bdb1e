/*
 * main.cpp: the module's entry (ext_main), the class with its message table
 * and attributes, the "mode" setter, and the module-wide state made at load.
 */
#include "../display/glyph_metrics.h"
#include "pitchstaff.h"

#include <array>
#include <cstddef>

pitchstaff_module pitchstaff_globals;

namespace {

/* The host casts each handler back to the signature its argument code
 * implies; going through a plain function pointer keeps the casts quiet. */
template <typename Function>
t_method as_method(Function *f)
{
    return reinterpret_cast<t_method>(reinterpret_cast<void (*)()>(f));
}

/* ---- messages ---- */

struct message_row {
    const char *name;
    t_method handler;
    int16_t code;
};

void bind_messages(t_class *c)
{
    const std::array<message_row, 24> rows = {{
        {"paint", as_method(&pitchstaff_paint), ARGS_DIRECT},
        {"mousedown", as_method(&pitchstaff_mousedown), ARGS_DIRECT},
        {"mousedrag", as_method(&pitchstaff_mousedrag), ARGS_DIRECT},
        {"bang", as_method(&pitchstaff_bang), ARGS_NONE},
        {"int", as_method(&pitchstaff_int), ARGS_LONG},
        {"in1", as_method(&pitchstaff_in1), ARGS_LONG},
        {"float", as_method(&pitchstaff_float), ARGS_FLOAT},
        {"ft1", as_method(&pitchstaff_ft1), ARGS_FLOAT},
        {"set", as_method(&pitchstaff_set), ARGS_MESSAGE},
        {"list", as_method(&pitchstaff_list), ARGS_MESSAGE},
        {"anything", as_method(&pitchstaff_anything), ARGS_MESSAGE},
        {"chord", as_method(&pitchstaff_chord), ARGS_MESSAGE},
        {"clear", as_method(&pitchstaff_clear), ARGS_NONE},
        {"flush", as_method(&pitchstaff_flush), ARGS_NONE},
        {"assist", as_method(&pitchstaff_assist), ARGS_DIRECT},
        {"inletinfo", as_method(&pitchstaff_inletinfo), ARGS_DIRECT},
        {"preset", as_method(&pitchstaff_preset), ARGS_NONE},
        {"info", as_method(&inspector_open), ARGS_DIRECT},
        {"stdargs", as_method(&pitchstaff_stdargs), ARGS_DIRECT},
        {"getvalueof", as_method(&pitchstaff_getvalueof), ARGS_DIRECT},
        {"setvalueof", as_method(&pitchstaff_setvalueof), ARGS_DIRECT},
        {"mouseup", as_method(&pitchstaff_mouseup), ARGS_DIRECT},
        {"setchord", as_method(&pitchstaff_setchord), ARGS_MESSAGE},
        {"highlight", as_method(&pitchstaff_highlight), ARGS_MESSAGE},
    }};
    for (const message_row &row : rows)
        class_addmethod(c, row.handler, row.name, row.code, 0);
}

/* ---- attribute properties: one host call each ---- */

t_object *attribute(t_class *c, const char *name)
{
    return class_attr_get(c, gensym(name));
}

void add_stored_attribute(t_class *c, const char *name, const char *type, std::size_t offset)
{
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr,
                                     static_cast<t_atom_long>(offset)));
}

void add_color_attribute(t_class *c, const char *name, std::size_t offset)
{
    class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           static_cast<t_atom_long>(offset)));
}

/* The host's getter, and `setter`. */
void set_accessors(t_class *c, const char *name, t_method setter)
{
    t_object *attr = attribute(c, name);
    object_method_imp(attr, gensym("setmethod"), gensym("get"), nullptr);
    object_method_imp(attr, gensym("setmethod"), gensym("set"), reinterpret_cast<void *>(setter));
}

void add_label(t_class *c, const char *name, const char *label)
{
    class_attr_addattr_format(c, name, "label", gensym("symbol"), 0, "s", gensym_tr(label));
}

/* A property of one symbol: style, "preview", "alias". */
void add_symbol_property(t_class *c, const char *name, const char *property, const char *text)
{
    class_attr_addattr_parse(c, name, property, gensym("symbol"), 0, text);
}

/* A property switched on: "save", "paint", "basic", "obsolete", "invisible". */
void add_flag_property(t_class *c, const char *name, const char *property)
{
    class_attr_addattr_parse(c, name, property, gensym("long"), 0, "1");
}

/* "default" or "legacydefault", parsed in the attribute's own type. */
void add_default(t_class *c, const char *name, const char *property, const char *text)
{
    auto *type = static_cast<t_symbol *>(
        object_method_imp(attribute(c, name), gensym("gettype"), nullptr, nullptr));
    class_attr_addattr_parse(c, name, property, type, 0, text);
}

void add_category(t_class *c, const char *name, const char *category)
{
    class_attr_addattr_parse(c, name, "category", gensym("symbol"), 0, str_tr(category));
}

/* Every attribute created until the matching sticky_category_off gets
 * `category`. */
void sticky_category_on(t_class *c, const char *category)
{
    t_object *value = attribute_new_format("category", nullptr, 0, "s", gensym_tr(category));
    class_sticky(c, gensym("category"), gensym("sticky_attr"), value);
}

void sticky_category_off(t_class *c)
{
    class_sticky_clear(c, gensym("category"), gensym("sticky_attr"));
}

/* Lists the attribute in the class's table of legacy defaults, made on
 * first use; the table holds symbols, which it never frees. */
void add_legacy_defaults_entry(t_class *c, const char *name)
{
    t_symbol *key = gensym("legacydefaults");
    auto *table = reinterpret_cast<t_hashtab *>(class_extra_lookup(c, key));
    if (!table) {
        table = hashtab_new(0);
        hashtab_flags(table, HASHTAB_FLAG_REFERENCES);
        class_extra_store(c, key, reinterpret_cast<t_object *>(table));
    }
    hashtab_store(table, gensym(name), reinterpret_cast<t_object *>(gensym(name)));
}

/* ---- the class's attributes ---- */

/* An attribute holding one of `names` by its index, 0 by default, saved
 * and shown: `mode` and `labels`. */
template <std::size_t count>
void add_choice_attribute(t_class *c, const char *name, std::size_t offset, t_method setter,
                          const char *label, const std::array<const char *, count> &choices)
{
    add_stored_attribute(c, name, "long", offset);
    set_accessors(c, name, setter);
    add_label(c, name, label);
    add_symbol_property(c, name, "style", "enumindex");
    std::array<t_atom, count> names{};
    for (std::size_t i = 0; i < count; ++i)
        atom_setsym(&names[i], gensym_tr(choices[i]));
    class_attr_addattr_atoms(c, name, "enumvals", gensym("atom"), 0, count, names.data());
    add_default(c, name, "default", "0");
    add_flag_property(c, name, "save");
    add_flag_property(c, name, "paint");
}

void add_mode_attribute(t_class *c)
{
    add_choice_attribute<2>(c, "mode", offsetof(pitchstaff_instance, mode),
                            as_method(&pitchstaff_mode_set), "Display Mode",
                            {"Monophonic", "Polyphonic"});
    add_flag_property(c, "mode", "basic");
}

/* The key the numbers are spelled in and the signature drawn: a menu of
 * "none" and the thirty keys, majors then minors. */
void add_key_attribute(t_class *c)
{
    add_stored_attribute(c, "key", "symbol", offsetof(pitchstaff_instance, key_name));
    set_accessors(c, "key", as_method(&pitchstaff_key_set));
    add_label(c, "key", "Key");
    add_symbol_property(c, "key", "style", "enum");
    std::array<t_atom, NOTE_KEY_COUNT> names{};
    for (int32_t key = 0; key < NOTE_KEY_COUNT; ++key)
        atom_setsym(&names[static_cast<std::size_t>(key)], gensym(note_key_name(key)));
    class_attr_addattr_atoms(c, "key", "enumvals", gensym("atom"), 0, NOTE_KEY_COUNT, names.data());
    add_default(c, "key", "default", "none");
    add_flag_property(c, "key", "save");
    add_flag_property(c, "key", "paint");
    add_flag_property(c, "key", "basic");
}

/* The colour attributes; only the background has a preview, only the
 * foreground follows the style's "color". */
void add_color(t_class *c, const char *name, std::size_t offset, const char *label,
               bool with_preview, const char *legacy_default)
{
    add_color_attribute(c, name, offset);
    set_accessors(c, name, as_method(&pitchstaff_color_set));
    add_flag_property(c, name, "paint");
    add_symbol_property(c, name, "style", "rgba");
    add_label(c, name, label);
    class_attr_setstyle(c, name);
    add_flag_property(c, name, "save");
    if (with_preview)
        add_symbol_property(c, name, "preview", "rect_fill");
    add_flag_property(c, name, "basic");
    if (!with_preview)
        class_attr_stylemap(c, name, "color");
    add_default(c, name, "legacydefault", legacy_default);
    add_legacy_defaults_entry(c, name);
}

/* "labels": what each head shows beside it, chosen from four. */
void add_labels_attribute(t_class *c)
{
    add_choice_attribute<4>(c, "labels", offsetof(pitchstaff_instance, labels),
                            as_method(&pitchstaff_labels_set), "Note Labels",
                            {"None", "Name", "Name and Octave", "MIDI Number"});
    add_category(c, "labels", "Appearance");
}

/* The colour marked notes are drawn in: a colour like the others, but new,
 * so that it has a default of its own rather than a legacy one, and no
 * style sets it. */
void add_highlight_color(t_class *c)
{
    constexpr const char *name = "hicolor";
    add_color_attribute(c, name, offsetof(pitchstaff_instance, hicolor));
    set_accessors(c, name, as_method(&pitchstaff_color_set));
    add_flag_property(c, name, "paint");
    add_symbol_property(c, name, "style", "rgba");
    add_label(c, name, "Highlight Color");
    add_flag_property(c, name, "save");
    add_flag_property(c, name, "basic");
    add_default(c, name, "default", default_hicolor);
}

/* ---- switches ---- */

/* The byte of every switch of the project's own, found by its attribute's
 * name when the setter is called. */
struct project_switch {
    t_symbol *name;
    std::size_t offset;
};
constexpr std::size_t project_switch_slots = 16;
std::array<project_switch, project_switch_slots> project_switches{};
std::size_t project_switch_count = 0;

/* A switch of the project's own stores 0 for 0 and 1 for any other whole
 * number (a fraction is cut toward zero first, so 0.5 is off), whatever its
 * byte would keep: 256 and -1 are on and read back as 1. */
t_err project_switch_set(pitchstaff_instance *x, t_object *attr, t_atom_long argc, t_atom *argv)
{
    if (argc <= 0 || !argv)
        return ERR_NONE;
    auto *name = static_cast<t_symbol *>(
        object_method_imp(attr, gensym("getname"), nullptr, nullptr));
    for (std::size_t i = 0; i < project_switch_count; ++i) {
        if (project_switches[i].name == name) {
            reinterpret_cast<char *>(x)[project_switches[i].offset] = atom_getlong(argv) != 0 ? 1
                                                                                              : 0;
            return ERR_NONE;
        }
    }
    return ERR_GENERIC;
}

/* How a switch stores what it is given. The two written ones, clefs and
 * staffs, keep the host's own setter, which stores the number's lowest
 * byte (256 is off and reads 0, -1 is on and reads 255); every switch the
 * project adds holds 0 or 1. */
enum class switch_rule { written_byte, zero_or_one };

/* An on/off switch kept in a char field and saved with the box. */
void add_switch(t_class *c, const char *name, std::size_t offset, const char *label,
                const char *default_value, switch_rule rule)
{
    add_stored_attribute(c, name, "char", offset);
    if (rule == switch_rule::zero_or_one && project_switch_count < project_switch_slots) {
        project_switches[project_switch_count++] = {gensym(name), offset};
        set_accessors(c, name, as_method(&project_switch_set));
    }
    add_symbol_property(c, name, "style", "onoff");
    add_label(c, name, label);
    add_default(c, name, "default", default_value);
    add_flag_property(c, name, "save");
}

/* A switch of how the box looks: the host repaints after a change. A new
 * one is off by default and holds 0 or 1. */
void add_onoff_attribute(t_class *c, const char *name, std::size_t offset, const char *label,
                         const char *default_value = "0",
                         switch_rule rule = switch_rule::zero_or_one)
{
    add_switch(c, name, offset, label, default_value, rule);
    add_flag_property(c, name, "paint");
    add_category(c, name, "Appearance");
}

/* A switch of what the box does, off by default, holding 0 or 1; nothing
 * shows it. */
void add_behavior_attribute(t_class *c, const char *name, std::size_t offset, const char *label)
{
    add_switch(c, name, offset, label, "0", switch_rule::zero_or_one);
    add_category(c, name, "Behavior");
}

/* "staves": a second name for "staffs", setting the same field. */
void add_staves_alias(t_class *c)
{
    t_object *copy = object_clone(attribute(c, "staffs"));
    object_method_imp(copy, gensym("setname"), gensym("staves"), nullptr);
    class_addattr(c, copy);
    add_symbol_property(c, "staves", "alias", "staffs");
}

/* Accepted for old patches, stored nowhere and never shown. */
void add_obsolete_attribute(t_class *c, const char *name)
{
    if (!attribute(c, name)) {
        class_addattr(c, attribute_new(name, gensym("atom"), 0,
                                       as_method(&object_attr_obsolete_getter),
                                       as_method(&object_attr_obsolete_setter)));
    }
    add_flag_property(c, name, "obsolete");
    add_flag_property(c, name, "invisible");
}

void add_attributes(t_class *c)
{
    char rect[64];
    snprintf_zero(rect, sizeof rect, "0. 0. %lld. %lld.", static_cast<long long>(default_box_width),
                  static_cast<long long>(default_box_height));
    add_default(c, "patching_rect", "default", rect);
    project_switch_count = 0; /* a class made anew names its switches anew */

    sticky_category_on(c, "Value");
    add_mode_attribute(c);
    add_key_attribute(c);
    sticky_category_off(c);

    sticky_category_on(c, "Color");
    add_color(c, "bgcolor", offsetof(pitchstaff_instance, bgcolor), "Background Color", true,
              "1. 1. 1. 1.");
    add_color(c, "fgcolor", offsetof(pitchstaff_instance, fgcolor), "Foreground Color", false,
              "0. 0. 0. 1.");
    add_highlight_color(c);
    sticky_category_off(c);

    add_onoff_attribute(c, "clefs", offsetof(pitchstaff_instance, clefs), "Display Clefs", "1",
                        switch_rule::written_byte);
    add_onoff_attribute(c, "staffs", offsetof(pitchstaff_instance, staffs), "Display Staffs", "1",
                        switch_rule::written_byte);
    add_staves_alias(c);
    add_onoff_attribute(c, "engrave", offsetof(pitchstaff_instance, engrave), "Engrave Chords");
    add_labels_attribute(c);
    add_behavior_attribute(c, "snap", offsetof(pitchstaff_instance, snap), "Pick Drawn Notes");
    add_behavior_attribute(c, "noteoffs", offsetof(pitchstaff_instance, noteoffs), "End Each Note");
    add_behavior_attribute(c, "strict", offsetof(pitchstaff_instance, strict),
                           "Refuse Unclear Input");

    add_obsolete_attribute(c, "bordercolor");
    add_obsolete_attribute(c, "rounded");
    class_attr_addattr_parse(c, "style", "introduced", gensym("symbol"), 0, str_tr("7.0.0"));
}

/* ---- the load ---- */

static_assert(glyph_table.size() == GLYPH_COUNT, "one glyph document per slot");

/* The class carries no words for the reference page: what each message
 * and attribute means, for a patcher, is written in resources/
 * pitchstaff-docs.md, which the module ships as a resource of its own (a
 * new message or attribute gets its paragraph there). */
t_class *make_class()
{
    t_class *c = class_new("pitchstaff", as_method(&pitchstaff_new), as_method(&pitchstaff_free),
                           static_cast<t_atom_long>(sizeof(pitchstaff_instance)), nullptr,
                           ARGS_MESSAGE, 0);
    c->c_flags |= CLASS_FLAG_DICTIONARY_ARG; /* the constructor needs the saved dictionary */
    jbox_initclass(c, 0);
    bind_messages(c);
    add_attributes(c);
    return c;
}

void register_class(t_class *c)
{
    pitchstaff_globals.pitchstaff_class = c;
    class_register(gensym("box"), c);
    alias("chord");
}

/* A glyph that cannot be read stays absent; painting reports it. */
void load_glyph_texts(void *module)
{
    for (std::size_t slot = 0; slot < glyph_table.size(); ++slot)
        pitchstaff_globals.glyph_texts[slot] = glyph_load_resource(module, glyph_table[slot].id);
}

}  // namespace

/* Called once by the host after loading the module, before any box exists.
 * Everything made here lives as long as the module. */
extern "C" PLEXO_MODULE_EXPORT void ext_main(void *module)
{
    pitchstaff_globals.module = module;
    pitchstaff_globals.common_symbols = common_symbols_gettable();
    pitchstaff_globals.empty_symbol = gensym("<empty>");
    pitchstaff_globals.modified_symbol = gensym("modified");
    pitchstaff_globals.preset_collector =
        pitchstaff_globals.common_symbols[COMMON_SYM_PRESET_COLLECTOR];
    register_class(make_class());
    load_glyph_texts(module);
    pitchstaff_globals.layer_calls = host_layer_calls_find();
}

/* A number below 0 is 0 and one above 3 is 3 (a fraction is cut toward
 * zero first); the host repaints by itself. */
t_err pitchstaff_labels_set(pitchstaff_instance *x, t_object *, t_atom_long argc, t_atom *argv)
{
    if (argc <= 0 || !argv)
        return ERR_NONE;
    if (!strict_accepts_choice(x, "labels", argc, argv, 4))
        return ERR_GENERIC;
    const t_atom_long value = atom_getlong(argv);
    x->labels = value < 0 ? 0 : value > 3 ? 3 : static_cast<int32_t>(value);
    return ERR_NONE;
}

/* Any non-zero value is polyphonic. Only a real change is told to the host;
 * the host repaints by itself, and the chord is left as it is. */
t_err pitchstaff_mode_set(pitchstaff_instance *x, t_object *, t_atom_long argc, t_atom *argv)
{
    if (argc <= 0 || !argv)
        return ERR_NONE;
    const int32_t mode = atom_getlong(argv) != 0 ? 1 : 0;
    if (mode != x->mode) {
        x->mode = mode;
        pitchstaff_notify_modified(x);
    }
    return ERR_NONE;
}

t_err pitchstaff_color_set(pitchstaff_instance *x, t_object *attr, t_atom_long argc, t_atom *argv)
{
    if (!strict_accepts_color(x, attr, argc, argv))
        return ERR_GENERIC;
    return jgraphics_attr_setrgba(x, attr, argc, argv);
}
