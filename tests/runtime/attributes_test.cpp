// Attributes of a small box class set up as a plug-in would: default
// accessors by type, custom setters, sticky categories, defaults and legacy
// defaults, a second name made by cloning, obsolete attributes and colours.
#include "runtime/runtime_fixture.h"

#include <cstddef>
#include <string>

using namespace runtime_test;

namespace {

struct staffbox {
    t_jbox box;
    int32_t mode;
    char clefs;
    char staffs;
    double bgcolor[4];
    double fgcolor[4];
    t_symbol *label;
    int32_t mode_sets;
};

t_class *staffbox_class();

void *staffbox_new(t_symbol *, int16_t argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    auto *x = static_cast<staffbox *>(object_alloc(staffbox_class()));
    if (!x) return nullptr;
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_firstin = &x->box.b_ob;
    jbox_processlegacydefaults(&x->box, d, 0);
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void staffbox_free(staffbox *x) { jbox_free(&x->box); }

t_err staffbox_mode_set(staffbox *x, t_object *, t_atom_long argc, t_atom *argv) {
    if (!argc || !argv) return ERR_NONE;
    x->mode = atom_getlong(argv) != 0;
    ++x->mode_sets;
    return ERR_NONE;
}

t_symbol *type_of(t_class *c, const char *attr) {
    return static_cast<t_symbol *>(
        object_method_imp(class_attr_get(c, gensym(attr)), gensym("gettype"), nullptr, nullptr));
}

void sticky_category(t_class *c, const char *category) {
    class_sticky(c, gensym("category"), gensym("sticky_attr"),
                 attribute_new_format("category", nullptr, 0, "s", gensym_tr(category)));
}

void add_colour(t_class *c, const char *name, std::size_t offset, const char *legacy) {
    class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, 0, offset));
    object_method_imp(class_attr_get(c, gensym(name)), gensym("setmethod"), gensym("set"),
                      reinterpret_cast<void *>(jgraphics_attr_setrgba));
    class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
    class_attr_setstyle(c, name);
    class_attr_addattr_parse(c, name, "legacydefault", type_of(c, name), 0, legacy);
    t_hashtab *table = reinterpret_cast<t_hashtab *>(class_extra_lookup(c, gensym("legacydefaults")));
    if (!table) {
        table = hashtab_new(0);
        hashtab_flags(table, HASHTAB_FLAG_REFERENCES);
        class_extra_store(c, gensym("legacydefaults"), reinterpret_cast<t_object *>(table));
    }
    hashtab_store(table, gensym(name), reinterpret_cast<t_object *>(gensym(name)));
}

void add_switch(t_class *c, const char *name, std::size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym("char"), 0, nullptr, nullptr, offset));
    class_attr_addattr_parse(c, name, "default", type_of(c, name), 0, "1");
    class_attr_addattr_parse(c, name, "category", gensym("symbol"), 0, str_tr("Appearance"));
}

void add_obsolete(t_class *c, const char *name) {
    if (!class_attr_get(c, gensym(name)))
        class_addattr(c, attribute_new(name, gensym("atom"), 0, method(object_attr_obsolete_getter),
                                       method(object_attr_obsolete_setter)));
    class_attr_addattr_parse(c, name, "obsolete", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "invisible", gensym("long"), 0, "1");
}

t_class *make_staffbox_class() {
    t_class *c = class_new("staffbox", method(staffbox_new), method(staffbox_free), sizeof(staffbox),
                           nullptr, ARGS_MESSAGE, 0);
    c->c_flags |= CLASS_FLAG_DICTIONARY_ARG;
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", type_of(c, "patching_rect"), 0,
                             "0. 0. 75. 198.");

    sticky_category(c, "Value");
    class_addattr(c, attr_offset_new("mode", gensym("long"), 0, nullptr, nullptr, offsetof(staffbox, mode)));
    t_object *mode = class_attr_get(c, gensym("mode"));
    object_method_imp(mode, gensym("setmethod"), gensym("get"), nullptr);
    object_method_imp(mode, gensym("setmethod"), gensym("set"),
                      reinterpret_cast<void *>(staffbox_mode_set));
    class_attr_addattr_format(c, "mode", "label", gensym("symbol"), 0, "s", gensym_tr("Display Mode"));
    t_atom names[2] = {sym_atom("Monophonic"), sym_atom("Polyphonic")};
    class_attr_addattr_atoms(c, "mode", "enumvals", gensym("atom"), 0, 2, names);
    class_attr_addattr_parse(c, "mode", "default", type_of(c, "mode"), 0, "0");
    class_attr_addattr_parse(c, "mode", "paint", gensym("long"), 0, "1");
    class_sticky_clear(c, gensym("category"), gensym("sticky_attr"));

    sticky_category(c, "Color");
    add_colour(c, "bgcolor", offsetof(staffbox, bgcolor), "1. 1. 1. 1.");
    add_colour(c, "fgcolor", offsetof(staffbox, fgcolor), "0. 0. 0. 1.");
    class_attr_stylemap(c, "fgcolor", "color");
    class_sticky_clear(c, gensym("category"), gensym("sticky_attr"));

    add_switch(c, "clefs", offsetof(staffbox, clefs));
    add_switch(c, "staffs", offsetof(staffbox, staffs));
    t_object *staves = object_clone(class_attr_get(c, gensym("staffs")));
    object_method_imp(staves, gensym("setname"), gensym("staves"), nullptr);
    class_addattr(c, staves);
    class_attr_addattr_parse(c, "staves", "alias", gensym("symbol"), 0, "staffs");

    class_addattr(c, attr_offset_new("label", gensym("symbol"), 0, nullptr, nullptr,
                                     offsetof(staffbox, label)));
    add_obsolete(c, "bordercolor");
    class_register(gensym("box"), c);
    return c;
}

t_class *staffbox_class() {
    static t_class *c = make_staffbox_class();
    return c;
}

std::string property(t_class *c, const char *attr, const char *prop) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (plexo_attr_property(class_attr_get(c, gensym(attr)), prop, &argc, &argv) != ERR_NONE)
        return "<absent>";
    return atoms_text(argc, argv);
}

std::string value(t_object *box, const char *attr) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (plexo_attr_get(box, gensym(attr), &argc, &argv) != ERR_NONE) return "<error>";
    std::string text = atoms_text(argc, argv);
    sysmem_freeptr(argv);
    return text;
}

class Attributes : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        c_ = staffbox_class();
    }
    void TearDown() override {
        for (t_object *box : boxes_) plexo_box_free(box);
        RuntimeTest::TearDown();
    }
    staffbox *make(t_dictionary *saved = nullptr) {
        t_object *box = plexo_box_new(c_, saved);
        if (box) boxes_.push_back(box);
        return reinterpret_cast<staffbox *>(box);
    }
    t_object *ob(staffbox *x) { return &x->box.b_ob; }
    t_err set(staffbox *x, const char *attr, std::vector<t_atom> atoms) {
        return plexo_attr_set(ob(x), gensym(attr), static_cast<t_atom_long>(atoms.size()), atoms.data());
    }
    t_class *c_ = nullptr;
    std::vector<t_object *> boxes_;
};

}  // namespace

TEST_F(Attributes, ANewBoxGetsEveryDefaultAndLegacyDefault) {
    staffbox *x = make();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(value(ob(x), "mode"), "0");
    EXPECT_EQ(value(ob(x), "clefs"), "1");
    EXPECT_EQ(value(ob(x), "staffs"), "1");
    EXPECT_EQ(value(ob(x), "bgcolor"), "1 1 1 1");
    EXPECT_EQ(value(ob(x), "fgcolor"), "0 0 0 1");
    EXPECT_EQ(value(ob(x), "patching_rect"), "0 0 75 198");
    EXPECT_EQ(x->mode_sets, 1) << "the default goes through the setter";
    EXPECT_EQ(value(ob(x), "bordercolor"), "");
}

TEST_F(Attributes, SavedValuesWinOverDefaultsUnderEitherName) {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("mode"), 2);
    dictionary_appendlong(d, gensym("staves"), 0);
    t_atom grey[4] = {float_atom(0.5), float_atom(0.5), float_atom(0.5), long_atom(1)};
    dictionary_appendatoms(d, gensym("bgcolor"), 4, grey);
    t_atom rect[4] = {long_atom(10), long_atom(20), long_atom(30), long_atom(40)};
    dictionary_appendatoms(d, gensym("patching_rect"), 4, rect);
    dictionary_appendlong(d, gensym("newfromargs"), 0);  // names no attribute: left alone
    staffbox *x = make(d);
    object_free(d);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->mode, 1);
    EXPECT_EQ(x->staffs, 0) << "the dictionary set staffs through its second name";
    EXPECT_EQ(x->clefs, 1);
    EXPECT_EQ(value(ob(x), "bgcolor"), "0.5 0.5 0.5 1");
    EXPECT_EQ(value(ob(x), "fgcolor"), "0 0 0 1");
    t_rect r{};
    jbox_get_rect_for_view(ob(x), nullptr, &r);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.height, 40);
}

TEST_F(Attributes, DefaultAccessorsByFieldType) {
    staffbox *x = make();
    struct Case {
        const char *attr;
        std::vector<t_atom> atoms;
        const char *expected;
    };
    const Case cases[] = {
        {"mode", {long_atom(-1)}, "1"},  // through the class's setter
        {"clefs", {long_atom(0)}, "0"},
        {"clefs", {float_atom(1.9)}, "1"},
        {"label", {sym_atom("Treble")}, "Treble"},
        {"bgcolor", {long_atom(1), long_atom(0), float_atom(0.25), long_atom(1)}, "1 0 0.25 1"},
        {"bgcolor", {float_atom(0.5)}, "0.5 0 0.25 1"},  // missing values stay
        {"patching_rect", {long_atom(5), long_atom(6), long_atom(100), long_atom(50)}, "5 6 100 50"},
        {"style", {sym_atom("dark")}, "dark"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(set(x, c.attr, c.atoms), ERR_NONE) << c.attr;
        EXPECT_EQ(value(ob(x), c.attr), c.expected) << c.attr;
    }
    EXPECT_EQ(x->bgcolor[2], 0.25);
}

TEST_F(Attributes, LongFieldsAreThirtyTwoBitsWide) {
    struct wide {
        t_object ob;
        int32_t level;
        int32_t after;
    };
    t_class *c = class_new("widebox", nullptr, nullptr, sizeof(wide), nullptr, 0);
    class_addattr(c, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(wide, level)));
    auto *x = static_cast<wide *>(object_alloc(c));
    x->after = 77;
    t_atom big = long_atom((t_atom_long{1} << 32) + 5);
    ASSERT_EQ(plexo_attr_set(&x->ob, gensym("level"), 1, &big), ERR_NONE);
    EXPECT_EQ(x->level, 5) << "the low 32 bits";
    EXPECT_EQ(x->after, 77) << "the next field is untouched";
    object_free(x);
}

TEST_F(Attributes, TheSecondNameActsOnTheSameField) {
    staffbox *x = make();
    set(x, "staves", {long_atom(0)});
    EXPECT_EQ(x->staffs, 0);
    EXPECT_EQ(value(ob(x), "staffs"), "0");
    set(x, "staffs", {long_atom(1)});
    EXPECT_EQ(value(ob(x), "staves"), "1");
    EXPECT_EQ(property(c_, "staves", "alias"), "staffs");
    EXPECT_EQ(property(c_, "staffs", "alias"), "<absent>");
}

TEST_F(Attributes, ACloneIsADeepCopy) {
    t_object *original = class_attr_get(c_, gensym("clefs"));
    t_object *copy = object_clone(original);
    ASSERT_NE(copy, nullptr);
    object_method_imp(copy, gensym("setname"), gensym("clefs"), nullptr);
    t_class *other = class_new("clonebox", nullptr, nullptr, sizeof(staffbox), nullptr, 0);
    class_addattr(other, copy);
    class_attr_addattr_parse(other, "clefs", "default", gensym("char"), 0, "0");
    object_method_imp(copy, gensym("setname"), gensym("clefs-copy"), nullptr);
    EXPECT_STREQ(plexo_attr_name(original), "clefs");
    EXPECT_STREQ(plexo_attr_name(copy), "clefs-copy");
    EXPECT_EQ(property(c_, "clefs", "default"), "1");
    EXPECT_EQ(property(other, "clefs-copy", "default"), "0");
    EXPECT_EQ(property(other, "clefs-copy", "category"), "Appearance");
    EXPECT_EQ(plexo_attr_type(copy), gensym("char"));
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(object_clone(reinterpret_cast<t_object *>(d)), nullptr) << "only attributes copy";
    object_free(d);
}

struct PropertyCase {
    const char *attr;
    const char *prop;
    const char *expected;
};

TEST_F(Attributes, StickyCategoryReachesOnlyAttributesMadeWhileOn) {
    const PropertyCase cases[] = {
        {"mode", "category", "Value"},          {"bgcolor", "category", "Color"},
        {"fgcolor", "category", "Color"},       {"clefs", "category", "Appearance"},
        {"staves", "category", "Appearance"},   {"label", "category", "<absent>"},
        {"patching_rect", "category", "<absent>"},
    };
    for (const PropertyCase &c : cases) EXPECT_EQ(property(c_, c.attr, c.prop), c.expected) << c.attr;
}

TEST_F(Attributes, PropertiesAreKeptAsAtomsInOrder) {
    const PropertyCase cases[] = {
        {"mode", "label", "Display Mode"},   {"mode", "enumvals", "Monophonic Polyphonic"},
        {"fgcolor", "stylemap", "color"},    {"fgcolor", "isstyle", "1"},
        {"bordercolor", "obsolete", "1"},    {"patching_rect", "save", "1"},
    };
    for (const PropertyCase &c : cases)
        EXPECT_EQ(property(c_, c.attr, c.prop), c.expected) << c.attr << " " << c.prop;
    t_object *mode = class_attr_get(c_, gensym("mode"));
    ASSERT_EQ(plexo_attr_property_count(mode), 5);
    EXPECT_STREQ(plexo_attr_property_name(mode, 0), "category");
    EXPECT_STREQ(plexo_attr_property_name(mode, 1), "label");
    EXPECT_EQ(plexo_attr_property_name(mode, 5), nullptr);
    EXPECT_EQ(class_attr_addattr_parse(c_, "no-such-attr", "label", gensym("symbol"), 0, "x"),
              ERR_GENERIC);
}

TEST_F(Attributes, PropertyTextsAreParsedInTheGivenType) {
    struct Case {
        const char *type;
        const char *text;
        const char *expected;
        std::vector<int16_t> types;
    };
    const Case cases[] = {
        {"long", "1", "1", {ATOM_LONG}},
        {"long", "2.9 -3", "2 -3", {ATOM_LONG, ATOM_LONG}},
        {"float64", "0. 0. 75. 198.", "0 0 75 198", {ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT}},
        {"float64", "1", "1", {ATOM_FLOAT}},
        {"symbol", "Display Clefs", "Display Clefs", {ATOM_SYM}},
        {"atom", "C4  60 0.5", "C4 60 0.5", {ATOM_SYM, ATOM_LONG, ATOM_FLOAT}},
        {"atom", "1e3 -2", "1000 -2", {ATOM_FLOAT, ATOM_LONG}},
        {"atom", "inf nan 0x10 -", "inf nan 0x10 -", {ATOM_SYM, ATOM_SYM, ATOM_SYM, ATOM_SYM}},
        // words as a script reads them: a sign other than '-' or a base makes a word
        {"atom", "+60 0x10 -.5 1e999", "+60 0x10 -0.5 inf", {ATOM_SYM, ATOM_SYM, ATOM_FLOAT, ATOM_FLOAT}},
        {"long", "+60", "0", {ATOM_LONG}},
    };
    t_object *label = class_attr_get(c_, gensym("label"));
    for (const Case &c : cases) {
        ASSERT_EQ(class_attr_addattr_parse(c_, "label", "parsed", gensym(c.type), 0, c.text), ERR_NONE);
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        plexo_attr_property(label, "parsed", &argc, &argv);
        EXPECT_EQ(atoms_text(argc, argv), c.expected) << c.type;
        ASSERT_EQ(argc, static_cast<t_atom_long>(c.types.size())) << c.type;
        for (t_atom_long i = 0; i < argc; ++i) EXPECT_EQ(argv[i].a_type, c.types[i]) << c.type << " " << i;
    }
}

TEST_F(Attributes, AnIntegerOutside64BitsIsRefusedNotClamped) {
    ASSERT_EQ(class_attr_addattr_parse(c_, "label", "parsed", gensym("long"), 0, "7"), ERR_NONE);
    EXPECT_EQ(class_attr_addattr_parse(c_, "label", "parsed", gensym("long"), 0,
                                       "1 99999999999999999999"),
              ERR_GENERIC);
    EXPECT_EQ(property(c_, "label", "parsed"), "7");
}

TEST_F(Attributes, FormatsTakeSymbolsIntegersAndFloats) {
    ASSERT_EQ(class_attr_addattr_format(c_, "label", "probe", gensym("atom"), 0, "slf", gensym("a"),
                                        t_atom_long{-2}, 0.5),
              ERR_NONE);
    EXPECT_EQ(property(c_, "label", "probe"), "a -2 0.5");
    EXPECT_EQ(class_attr_addattr_format(c_, "label", "probe", gensym("atom"), 0, "q", 1), ERR_GENERIC);
}

TEST_F(Attributes, AccessorsCanBeSetAndResetByName) {
    t_object *label = class_attr_get(c_, gensym("label"));
    EXPECT_EQ(object_method_imp(label, gensym("gettype"), nullptr, nullptr), gensym("symbol"));
    staffbox *x = make();
    object_method_imp(label, gensym("setmethod"), gensym("set"),
                      reinterpret_cast<void *>(object_attr_obsolete_setter));
    set(x, "label", {sym_atom("ignored")});
    EXPECT_EQ(x->label, nullptr);
    object_method_imp(label, gensym("setmethod"), gensym("set"), nullptr);  // the default again
    set(x, "label", {sym_atom("kept")});
    EXPECT_EQ(x->label, gensym("kept"));
    EXPECT_EQ(object_method_imp(label, gensym("setmethod"), gensym("other"), nullptr), nullptr);
}

TEST_F(Attributes, ObsoleteAttributesAcceptAnythingAndKeepNothing) {
    staffbox *x = make();
    staffbox before = *x;
    EXPECT_EQ(set(x, "bordercolor", {float_atom(1), float_atom(0)}), ERR_NONE);
    EXPECT_EQ(std::memcmp(&before, x, sizeof before), 0);
    EXPECT_EQ(plexo_attr_size(class_attr_get(c_, gensym("bordercolor"))), 0);
}

TEST_F(Attributes, AddingAnAttributeOfTheSameNameReplacesIt) {
    t_class *c = class_new("replacebox", nullptr, nullptr, sizeof(staffbox), nullptr, 0);
    class_addattr(c, attr_offset_new("clefs", gensym("char"), 0, nullptr, nullptr, offsetof(staffbox, clefs)));
    class_addattr(c, attr_offset_new("clefs", gensym("long"), 0, nullptr, nullptr, offsetof(staffbox, mode)));
    ASSERT_EQ(plexo_class_attr_count(c), 1);
    EXPECT_EQ(plexo_attr_type(plexo_class_attr_at(c, 0)), gensym("long"));
}

TEST_F(Attributes, ReadingAValueCanRunOutOfMemory) {
    staffbox *x = make();
    plexo_sysmem_fail_next(1);
    t_atom_long argc = 9;
    t_atom *argv = nullptr;
    EXPECT_EQ(plexo_attr_get(ob(x), gensym("bgcolor"), &argc, &argv), ERR_OUT_OF_MEM);
    EXPECT_EQ(argv, nullptr);
    EXPECT_EQ(argc, 0);
    plexo_sysmem_fail_next(1);
    EXPECT_EQ(plexo_attr_get(ob(x), gensym("patching_rect"), &argc, &argv), ERR_OUT_OF_MEM);
}

// Every getter the host supplies allocates the caller's array: each one
// must report a refused block without handing out a half-made array, and
// read normally at the next request.
TEST_F(Attributes, EveryHostGetterReportsARefusedBlock) {
    staffbox *x = make();
    struct Case {
        const char *attr;
        const char *value;
    };
    const Case cases[] = {{"mode", "0"},         {"fgcolor", "0 0 0 1"}, {"clefs", "1"},
                          {"staves", "1"},       {"label", ""},          {"style", ""},
                          {"patching_rect", "0 0 75 198"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attr);
        plexo_sysmem_fail_next(1);
        t_atom_long argc = 9;
        t_atom *argv = nullptr;
        EXPECT_EQ(plexo_attr_get(ob(x), gensym(c.attr), &argc, &argv), ERR_OUT_OF_MEM);
        EXPECT_EQ(argv, nullptr);
        EXPECT_EQ(argc, 0);
        EXPECT_EQ(value(ob(x), c.attr), c.value);
    }
}

TEST_F(Attributes, ColoursAreReadWithoutAskingTheAllocator) {
    staffbox *x = make();
    t_jrgba colour{};
    t_atom_long requests = plexo_sysmem_requests();
    ASSERT_EQ(object_attr_getjrgba(x, gensym("fgcolor"), &colour), ERR_NONE);
    EXPECT_EQ(plexo_sysmem_requests(), requests);
    EXPECT_EQ(colour.alpha, 1.0);
    EXPECT_EQ(colour.red, 0.0);
    EXPECT_EQ(object_attr_getjrgba(x, gensym("nocolor"), &colour), ERR_GENERIC);
    t_atom five[5] = {long_atom(1), long_atom(1), long_atom(0), long_atom(1), long_atom(9)};
    EXPECT_EQ(jgraphics_attr_setrgba(x, class_attr_get(c_, gensym("fgcolor")), 5, five), ERR_NONE);
    EXPECT_EQ(value(ob(x), "fgcolor"), "1 1 0 1");
    EXPECT_EQ(x->bgcolor[3], 1.0) << "a fifth value goes nowhere";
}

TEST_F(Attributes, ColoursOfAnOwnGetterAreReadThroughIt) {
    staffbox *x = make();
    t_object *bg = class_attr_get(c_, gensym("bgcolor"));
    auto half = [](void *, t_object *, t_atom_long *argc, t_atom **argv) -> t_err {
        *argv = static_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
        if (!*argv) return ERR_OUT_OF_MEM;
        *argc = 2;
        atom_setfloat(*argv, 0.5);
        atom_setlong(*argv + 1, 1);
        return ERR_NONE;
    };
    object_method_imp(bg, gensym("setmethod"), gensym("get"),
                      reinterpret_cast<void *>(+half));
    t_jrgba colour{0.1, 0.2, 0.3, 0.4};
    EXPECT_EQ(object_attr_getjrgba(x, gensym("bgcolor"), &colour), ERR_NONE);
    EXPECT_EQ(colour.red, 0.5);
    EXPECT_EQ(colour.green, 1.0);
    EXPECT_EQ(colour.blue, 0.3) << "components the getter does not give stay as they were";
    plexo_sysmem_fail_next(1);
    colour = {0.1, 0.2, 0.3, 0.4};
    EXPECT_EQ(object_attr_getjrgba(x, gensym("bgcolor"), &colour), ERR_OUT_OF_MEM);
    EXPECT_EQ(colour.red, 0.1) << "left as it was";
    object_method_imp(bg, gensym("setmethod"), gensym("get"), nullptr);
}

TEST_F(Attributes, SetlongGoesThroughTheSetter) {
    staffbox *x = make();
    int32_t sets = x->mode_sets;
    EXPECT_EQ(object_attr_setlong(x, gensym("mode"), 5), ERR_NONE);
    EXPECT_EQ(x->mode, 1);
    EXPECT_EQ(x->mode_sets, sets + 1);
    EXPECT_EQ(object_attr_setlong(x, gensym("nothing"), 5), ERR_GENERIC);
}

TEST_F(Attributes, SettingAnAttributeReportsNoRedrawOfTheBox) {
    // the host's own repaint after a "paint" attribute is not the box asking
    staffbox *x = make();
    reports_.redraws.clear();
    set(x, "clefs", {long_atom(0)});
    set(x, "mode", {long_atom(1)});
    EXPECT_TRUE(reports_.redraws.empty());
    EXPECT_EQ(set(x, "no-such", {long_atom(1)}), ERR_GENERIC);
}

// The host refuses a value list that is no list before any setter sees it:
// a setter may read the first atom of any count that is not 0.
TEST_F(Attributes, ABrokenValueListReachesNoSetter) {
    staffbox *x = make();
    int32_t sets = x->mode_sets;
    t_atom one = long_atom(1);
    EXPECT_EQ(plexo_attr_set(ob(x), gensym("mode"), -1, &one), ERR_INVALID_PTR);
    EXPECT_EQ(plexo_attr_set(ob(x), gensym("mode"), 1, nullptr), ERR_INVALID_PTR);
    EXPECT_EQ(plexo_attr_set(nullptr, gensym("mode"), 1, &one), ERR_INVALID_PTR);
    EXPECT_EQ(x->mode_sets, sets);
    EXPECT_EQ(x->mode, 0);
}

TEST_F(Attributes, BoxAttributesComeFirstInTheClass) {
    ASSERT_GE(plexo_class_attr_count(c_), 2);
    EXPECT_STREQ(plexo_attr_name(plexo_class_attr_at(c_, 0)), "patching_rect");
    EXPECT_STREQ(plexo_attr_name(plexo_class_attr_at(c_, 1)), "style");
    EXPECT_EQ(plexo_attr_size(plexo_class_attr_at(c_, 0)), 4);
    EXPECT_EQ(class_attr_get(c_, gensym("rounded")), nullptr) << "not a box attribute of this host";
    EXPECT_EQ(plexo_class_attr_at(c_, plexo_class_attr_count(c_)), nullptr);
}

TEST_F(Attributes, ALegacyDefaultWinsOnlyForListedAttributes) {
    struct two {
        t_jbox box;
        int32_t listed;
        int32_t unlisted;
    };
    t_class *c = class_new("legacybox", nullptr, nullptr, sizeof(two), nullptr, 0);
    jbox_initclass(c, 0);
    for (const char *name : {"listed", "unlisted"}) {
        std::size_t offset = std::string(name) == "listed" ? offsetof(two, listed) : offsetof(two, unlisted);
        class_addattr(c, attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, offset));
        class_attr_addattr_parse(c, name, "default", gensym("long"), 0, "1");
        class_attr_addattr_parse(c, name, "legacydefault", gensym("long"), 0, "2");
    }
    t_hashtab *table = hashtab_new(0);
    hashtab_flags(table, HASHTAB_FLAG_REFERENCES);
    hashtab_store(table, gensym("listed"), reinterpret_cast<t_object *>(gensym("listed")));
    class_extra_store(c, gensym("legacydefaults"), reinterpret_cast<t_object *>(table));
    EXPECT_EQ(class_extra_lookup(c, gensym("legacydefaults")), reinterpret_cast<t_object *>(table));

    auto *x = static_cast<two *>(object_alloc(c));
    jbox_new(&x->box, 0, 0, nullptr);
    jbox_processlegacydefaults(&x->box, nullptr, 0);
    EXPECT_EQ(x->listed, 2);
    EXPECT_EQ(x->unlisted, 1);
    object_free(x);
}
