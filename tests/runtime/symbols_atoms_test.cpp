// Interned symbols, the predefined table, and reading atoms of every type.
#include "runtime/runtime_fixture.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace runtime_test;

// Checks that symbols are unique per text and that atoms convert predictably between types.
// Symbols are compared by pointer throughout, since two calls of gensym with equal text must
// return the same object. The table is shared by the whole process, so a test that binds s_thing
// has to clear it again before freeing the bound object. The later tests cover the predefined
// table, indexed by the COMMON_SYM positions, and the atom getters, which return a fallback value
// when the atom has another type.
TEST(Symbols, TheSameTextGivesTheSameSymbol) {
    std::string built = std::string("sta") + "ves";
    EXPECT_EQ(gensym("staves"), gensym(built.c_str()));
    EXPECT_NE(gensym("staves"), gensym("Staves"));
    EXPECT_STREQ(gensym("staves")->s_name, "staves");
    EXPECT_NE(gensym("staves")->s_name, built.c_str()) << "the host keeps its own copy";
}

// The table grows many times over while these are made; every symbol made
// before a growth must still be found, and be the very one made.
TEST(Symbols, SymbolsSurviveTheTableGrowing) {
    std::vector<t_symbol *> made;
    for (int i = 0; i < 50000; ++i) made.push_back(gensym(("grow-" + std::to_string(i)).c_str()));
    // A set of pointers as large as the vector means that no two of the 50000 texts were given the
    // same symbol.
    std::set<t_symbol *> distinct(made.begin(), made.end());
    EXPECT_EQ(distinct.size(), made.size());
    // Steps of 997 sample 51 symbols from the first to number 49850, so both early and late ones
    // are looked up after all the growth.
    for (int i = 0; i < 50000; i += 997) {
        const std::string text = "grow-" + std::to_string(i);
        EXPECT_EQ(gensym(text.c_str()), made[static_cast<std::size_t>(i)]) << text;
        EXPECT_STREQ(made[static_cast<std::size_t>(i)]->s_name, text.c_str());
    }
    EXPECT_EQ(gensym(""), gensym(nullptr)) << "no text is the empty text";
}

// A text of up to eight bytes is known by its bytes alone, a longer one by
// its name too: texts around that length, and longer texts that share their
// first eight bytes, are each a symbol of their own.
TEST(Symbols, TextsAroundEightBytesAreTold) {
    // "patching" has exactly eight bytes and "patchin" seven, while "patching_rect", "patching_x"
    // and "patchingx" differ only after the eighth. The control bytes check that length and
    // non-letter bytes count too: "\x01" and "\x01\x01" must not meet.
    const char *texts[] = {"",          "i",          "in",         "int",      "int1",
                           "patching",  "patchin",    "patching_",  "patching_rect",
                           "patching_x", "patchingx", "\x01",       "\x01\x01", "abcdefg\x7f",
                           "abcdefgh\x7f", "abcdefghi"};
    std::vector<t_symbol *> made;
    for (const char *text : texts) made.push_back(gensym(text));
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_STREQ(made[i]->s_name, texts[i]);
        // The lookup goes through a fresh copy of the text, so a match cannot come from comparing
        // the address of the literal.
        EXPECT_EQ(gensym(std::string(texts[i]).c_str()), made[i]) << texts[i];
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(made[i], made[j]) << texts[i] << " " << texts[j];
    }
}

TEST(Symbols, TranslationsGiveTheTextAsItIs) {
    EXPECT_EQ(gensym_tr("Display Mode"), gensym("Display Mode"));
    const char *label = "Appearance";
    // Compares pointers, not characters: the very same string comes back, with no copy to free.
    EXPECT_EQ(str_tr(label), label);
}

TEST(Symbols, ABoundObjectStaysWithTheSymbol) {
    t_symbol *s = gensym("binding-test");
    EXPECT_EQ(s->s_thing, nullptr);
    t_dictionary *d = dictionary_new();
    s->s_thing = reinterpret_cast<t_object *>(d);
    EXPECT_EQ(gensym("binding-test")->s_thing, reinterpret_cast<t_object *>(d));
    // Unbound before the dictionary is freed, because the symbol stays in the table and later
    // lookups would find the dead object.
    s->s_thing = nullptr;
    object_free(d);
}

TEST(CommonSymbols, NamedPositionsHoldTheirSymbols) {
    t_symbol **table = common_symbols_gettable();
    ASSERT_EQ(table, common_symbols_gettable());
    struct Case {
        int position;
        const char *text;
    };
    const Case cases[] = {{COMMON_SYM_BGCOLOR, "bgcolor"},
                          {COMMON_SYM_CHORD, "chord"},
                          {COMMON_SYM_FGCOLOR, "fgcolor"},
                          {COMMON_SYM_INT, "int"},
                          {COMMON_SYM_MODE, "mode"},
                          {COMMON_SYM_PATCHING_RECT, "patching_rect"},
                          {COMMON_SYM_LEGACY_MARKER, "newfromargs"},
                          {COMMON_SYM_RESOURCE_TYPE, "resource"}};
    // Equality with gensym shows that the table holds the ordinary interned symbols, so a selector
    // can be compared with a table entry by pointer.
    for (const Case &c : cases) EXPECT_EQ(table[c.position], gensym(c.text)) << c.text;
}

TEST(CommonSymbols, NoPositionIsNullOrShared) {
    t_symbol **table = common_symbols_gettable();
    std::set<t_symbol *> seen;
    for (int i = 0; i < COMMON_SYM_COUNT; ++i) {
        ASSERT_NE(table[i], nullptr) << i;
        // insert reports false in second when the pointer is already in the set, so two positions
        // sharing a symbol are caught at the later one.
        EXPECT_TRUE(seen.insert(table[i]).second) << "position " << i << " repeats a symbol";
    }
}

TEST(CommonSymbols, NothingHasEmptyTextButIsNotTheEmptySymbol) {
    t_symbol *nothing = common_symbols_gettable()[COMMON_SYM_NOTHING];
    EXPECT_STREQ(nothing->s_name, "");
    // Two symbols have empty text, so code that looks for "nothing" must compare the pointer;
    // comparing s_name would also accept gensym("").
    EXPECT_NE(nothing, gensym(""));
    t_atom a = long_atom(3);
    EXPECT_EQ(atom_getsym(&a), nothing);
}

TEST(CommonSymbols, ThePresetCollectorIsNoUserWord) {
    t_symbol *collector = common_symbols_gettable()[COMMON_SYM_PRESET_COLLECTOR];
    EXPECT_NE(collector, gensym("preset"));
    // Expects no binding to be left over, so it depends on collecting and on other tests restoring
    // s_thing to null.
    EXPECT_EQ(collector->s_thing, nullptr);
}

TEST(Atoms, GetlongTruncatesTowardZeroAndSaturates) {
    constexpr t_atom_long max = std::numeric_limits<t_atom_long>::max();
    constexpr t_atom_long min = std::numeric_limits<t_atom_long>::min();
    struct Case {
        t_atom atom;
        t_atom_long expected;
    };
    // The edges are the doubles around 64 bits. 9223372036854775808.0 is 2^63, one more than the
    // largest integer, and must saturate to max, as a plain cast would be undefined. -2^63 is
    // exactly min and fits. NaN gives 0, and the symbol "61" also gives 0 because its text is not
    // parsed.
    const Case cases[] = {
        {long_atom(-61), -61},
        {long_atom(max), max},
        {float_atom(61.9), 61},
        {float_atom(-61.9), -61},
        {float_atom(-0.5), 0},
        {float_atom(std::nan("")), 0},
        {float_atom(1e300), max},
        {float_atom(-1e300), min},
        {float_atom(std::numeric_limits<double>::infinity()), max},
        {float_atom(-std::numeric_limits<double>::infinity()), min},
        {float_atom(9223372036854775808.0), max},
        {float_atom(-9223372036854775808.0), min},
        {sym_atom("61"), 0},
    };
    for (const Case &c : cases) EXPECT_EQ(atom_getlong(&c.atom), c.expected) << atoms_text(1, &c.atom);
    EXPECT_EQ(atom_getlong(nullptr), 0);
}

TEST(Atoms, GettersOfOtherTypes) {
    t_atom i = long_atom(-7), f = float_atom(2.5), s = sym_atom("C4"), o;
    t_dictionary *d = dictionary_new();
    // Gives o its type and value; until this call it is uninitialized and must not be read.
    atom_setobj(&o, reinterpret_cast<t_object *>(d));
    EXPECT_EQ(atom_getfloat(&i), -7.0);
    EXPECT_EQ(atom_getfloat(&f), 2.5);
    EXPECT_EQ(atom_getfloat(&s), 0.0);
    EXPECT_EQ(atom_getsym(&s), gensym("C4"));
    EXPECT_EQ(atom_getobj(&o), reinterpret_cast<t_object *>(d));
    // An atom of another type gives null, not its integer reinterpreted as a pointer.
    EXPECT_EQ(atom_getobj(&i), nullptr);
    EXPECT_EQ(o.a_type, ATOM_OBJ);
    // A setter reports a null atom as an error, whereas atom_getlong reads one as 0.
    EXPECT_EQ(atom_setlong(nullptr, 1), ERR_INVALID_PTR);
    object_free(d);
}
