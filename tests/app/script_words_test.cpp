// The word and line rules of plexo scripts, and the messages made of them.
#include "plexo/app/script.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using plexo_app::WordKind;

// The expected value is a double for integers too, which is exact for the integer rows below; the
// ends of the 64-bit range would round, so a test of their own compares them as integers. Rows
// whose kind is too_large leave it unused as well.
struct word_case {
    const char *word;
    WordKind kind;
    double value;   // the integer or float read; unused for symbols
};

// A word spelled for a test name, which takes letters, digits and '_'.
std::string spelled(std::string_view word) {
    // Each sign gets a word of its own so that near spellings stay distinct: "-.5" becomes
    // "minuspoint5" and "60." becomes "60point". GoogleTest refuses two rows of one table with the
    // same name.
    std::string name;
    for (char c : word) {
        switch (c) {
            case '-': name += "minus"; break;
            case '+': name += "plus"; break;
            case '.': name += "point"; break;
            case '#': name += "sharp"; break;
            case '@': name += "at"; break;
            // The cast is needed because std::isalnum is undefined for a negative char.
            default: name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
    }
    return name;
}

// The table's tests run as the suite "Table/WordRules", so the plain TESTs below can share the
// name WordRules without clashing with this fixture.
class WordRules : public ::testing::TestWithParam<word_case> {};

TEST_P(WordRules, ReadsTheWordByItsSpelling) {
    const word_case &c = GetParam();
    plexo_app::WordValue v = plexo_app::classify_word(c.word);
    // A wrong kind ends the test here, since the field checked next is chosen by the expected
    // kind.
    ASSERT_EQ(v.kind, c.kind) << c.word;
    if (c.kind == WordKind::integer) {
        EXPECT_EQ(static_cast<double>(v.integer), c.value);
    }
    if (c.kind == WordKind::real) {
        EXPECT_DOUBLE_EQ(v.real, c.value);
    }
}

// The row 4294967356 is 2^32 + 60, so a reader that kept only 32 bits would give 60 and fail.
// Digits on one side of the point are enough for a real ("60.", ".5"), but a point alone is a
// symbol.
INSTANTIATE_TEST_SUITE_P(
    Table, WordRules,
    ::testing::Values(
        word_case{"60", WordKind::integer, 60}, word_case{"-60", WordKind::integer, -60},
        word_case{"0", WordKind::integer, 0}, word_case{"-0", WordKind::integer, 0},
        word_case{"007", WordKind::integer, 7},
        word_case{"4294967356", WordKind::integer, 4294967356.0},
        word_case{"-2147483648", WordKind::integer, -2147483648.0},
        word_case{"60.9", WordKind::real, 60.9}, word_case{"-60.9", WordKind::real, -60.9},
        word_case{"60.", WordKind::real, 60}, word_case{".5", WordKind::real, 0.5},
        word_case{"-.5", WordKind::real, -0.5}, word_case{"1e3", WordKind::real, 1000},
        word_case{"1E3", WordKind::real, 1000}, word_case{"2.5e-1", WordKind::real, 0.25},
        word_case{"1e+2", WordKind::real, 100},
        // symbols: not numbers by the rules, however close
        word_case{"-", WordKind::symbol, 0}, word_case{"--1", WordKind::symbol, 0},
        word_case{"+60", WordKind::symbol, 0}, word_case{"C#4", WordKind::symbol, 0},
        word_case{"E-1", WordKind::symbol, 0}, word_case{".", WordKind::symbol, 0},
        word_case{"-.", WordKind::symbol, 0}, word_case{"1e", WordKind::symbol, 0},
        word_case{"e3", WordKind::symbol, 0}, word_case{"1.2.3", WordKind::symbol, 0},
        word_case{"1e3.5", WordKind::symbol, 0}, word_case{"60x", WordKind::symbol, 0},
        word_case{"0x10", WordKind::symbol, 0}, word_case{"nan", WordKind::symbol, 0},
        word_case{"inf", WordKind::symbol, 0}, word_case{"@mode", WordKind::symbol, 0},
        // integers that do not fit 64 bits are refused, not wrapped
        word_case{"9223372036854775808", WordKind::too_large, 0},
        word_case{"-9223372036854775809", WordKind::too_large, 0}),
    [](const auto &row) { return spelled(row.param.word); });

// Only integers can be too_large: a real out of range keeps its kind and becomes an infinity.
TEST(WordRules, AnExponentBeyondTheDoubleRangeIsAnInfinity) {
    plexo_app::WordValue v = plexo_app::classify_word("1e999");
    ASSERT_EQ(v.kind, WordKind::real);
    EXPECT_TRUE(std::isinf(v.real) && v.real > 0);
    EXPECT_TRUE(std::isinf(plexo_app::classify_word("-1e999").real));
}

// Words are read by their spelling, not by the C library (whose locale may
// read "0.5" as 0), yet at the edges of the range as the C library reads
// them in its own locale: infinities, zeros and the smallest numbers.
TEST(WordRules, NumbersAtTheEdgesOfTheRangeReadAsTheCLibraryReadsThem) {
    // Some of these overflow or vanish only once digits and exponent are combined: "1000e306" is
    // 1e309, an infinity, and "0.0001e-320" is 1e-324, which rounds to zero. "3e-324" rounds up to
    // the smallest subnormal, about 4.9e-324, while "2e-324" is less than half of it and gives
    // zero. The twenty-digit exponents do not fit 64 bits themselves, and "0e999" must stay zero.
    for (const char *word : {"1e999", "-1e999", "1e-999", "-1e-999", "1e-310", "3e-324",
                             "2e-324", "1000e306", "0.0001e-320", "1.7976931348623159e308",
                             "1e99999999999999999999", "1e-99999999999999999999", "0e999",
                             "0.000000000000000000001e330"}) {
        plexo_app::WordValue v = plexo_app::classify_word(word);
        ASSERT_EQ(v.kind, WordKind::real) << word;
        // strtod follows the current locale; a program starts in the "C" locale and nothing in
        // this file changes it, so the point is read as a decimal point.
        double expected = std::strtod(word, nullptr);
        // The sign is compared apart because -0.0 == 0.0: "-1e-999" must give a negative zero,
        // which the equality below would not tell from a positive one.
        EXPECT_EQ(std::signbit(v.real), std::signbit(expected)) << word;
        EXPECT_EQ(v.real, expected) << word;
    }
}

TEST(WordRules, TheLargestIntegersFit) {
    // The range is lopsided: the magnitude 2^63 fits only with a minus. The table holds the words
    // one past each end, which are too_large.
    EXPECT_EQ(plexo_app::classify_word("9223372036854775807").integer, INT64_MAX);
    EXPECT_EQ(plexo_app::classify_word("-9223372036854775808").integer, INT64_MIN);
}

TEST(LineRules, SplitsOnBlanksAndTabsAndDropsCarriageReturns) {
    using v = std::vector<std::string>;
    // Runs of blanks make no empty words. The parentheses around the braced list keep the macro
    // from splitting it at its commas.
    EXPECT_EQ(plexo_app::split_words("  C#4\t100   7\r"), (v{"C#4", "100", "7"}));
    EXPECT_EQ(plexo_app::split_words(""), v{});
    EXPECT_EQ(plexo_app::split_words(" \t "), v{});
}

TEST(LineRules, TellsCommandsMessagesAndSkippedLines) {
    using plexo_app::LineKind;
    // Blanks may come before the '#' of a comment but not before a command's dot, and a '#' later
    // in the line, as in "#7", is part of a word.
    struct {
        const char *line;
        LineKind kind;
    } cases[] = {
        {"", LineKind::skip},          {"   ", LineKind::skip},
        {"# a note", LineKind::skip},  {"  # indented", LineKind::skip},
        {".new pitchstaff", LineKind::command}, {"60", LineKind::message},
        {"  .new", LineKind::message},  // a command's dot must come first
        {"C#4 100 #7", LineKind::message},
    };
    for (const auto &c : cases) EXPECT_EQ(plexo_app::classify_line(c.line), c.kind) << c.line;
}

// Messages as a message box makes them from atoms.
struct message_case {
    // argument_count leaves out the first word when that word itself became the selector.
    std::vector<std::string> words;
    const char *selector;
    size_t argument_count;
};

class MessageRules : public ::testing::TestWithParam<message_case> {};

TEST_P(MessageRules, PicksTheSelector) {
    const message_case &c = GetParam();
    std::vector<t_atom> atoms;
    std::string bad;
    // The 0 is the index of the first word to convert, so the selector word is converted as well.
    ASSERT_TRUE(plexo_app::atoms_from_words(c.words, 0, atoms, bad));
    plexo_app::Message m = plexo_app::message_from_atoms(atoms);
    ASSERT_NE(m.selector, nullptr);
    EXPECT_STREQ(m.selector->s_name, c.selector);
    EXPECT_EQ(m.arguments.size(), c.argument_count);
}

// The first atom decides. A lone number gets "int" or "float" and stays an argument; a number with
// more after it gets "list" and all of them are arguments; a leading symbol is taken off as the
// selector, so "list 60" leaves one argument, not two.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageRules,
    ::testing::Values(message_case{{"60"}, "int", 1}, message_case{{"60.5"}, "float", 1},
                      message_case{{"60", "100"}, "list", 2},
                      message_case{{"60.5", "foo"}, "list", 2},
                      message_case{{"list", "60"}, "list", 1}, message_case{{"set"}, "set", 0},
                      message_case{{"C#4", "100", "7"}, "C#4", 2},
                      message_case{{"-"}, "-", 0}),
    [](const auto &row) {
        std::string name;
        for (const std::string &w : row.param.words) name += (name.empty() ? "" : "_") + spelled(w);
        return name;
    });

TEST(MessageRules, AtomsKeepTheirKindsAndValues) {
    std::vector<t_atom> atoms;
    std::string bad;
    // Starting at index 1 passes over "chord", so four words give three atoms.
    ASSERT_TRUE(plexo_app::atoms_from_words({"chord", "-61", "80.5", "Db4"}, 1, atoms, bad));
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_EQ(atoms[0].a_type, ATOM_LONG);
    EXPECT_EQ(atoms[0].a_w.w_long, -61);
    EXPECT_EQ(atoms[1].a_type, ATOM_FLOAT);
    EXPECT_EQ(atoms[1].a_w.w_float, 80.5);
    EXPECT_EQ(atoms[2].a_type, ATOM_SYM);
    // gensym gives one pointer per name, so comparing pointers compares names.
    EXPECT_EQ(atoms[2].a_w.w_sym, gensym("Db4"));
}

TEST(MessageRules, ATooLargeIntegerIsNamed) {
    std::vector<t_atom> atoms;
    std::string bad;
    // The word handed back is the one that failed, not the first of the line.
    EXPECT_FALSE(plexo_app::atoms_from_words({"60", "99999999999999999999"}, 0, atoms, bad));
    EXPECT_EQ(bad, "99999999999999999999");
}

bool same_atom(const t_atom &a, const t_atom &b) {
    // The kinds must agree first, because a_w is a union and only the member that a_type names may
    // be read.
    if (a.a_type != b.a_type) return false;
    switch (a.a_type) {
        case ATOM_LONG: return a.a_w.w_long == b.a_w.w_long;
        case ATOM_FLOAT: return a.a_w.w_float == b.a_w.w_float;
        default: return a.a_w.w_sym == b.a_w.w_sym;
    }
}

// A message line's words are read where they lie in the line: the atoms,
// the too-large word and the selector are those its split words give, for
// short words, blanks of every kind, and a word longer than a short copy.
TEST(MessageRules, ALineReadInPlaceGivesWhatItsWordsGive) {
    const std::string long_word(300, 'w');
    const std::string lines[] = {
        "60",
        "  C#4\t100 7\r",
        "list 60.5 -3 1e3 x",
        "chord 60 100 64 100 " + long_word + " 67 100",
        long_word,
        "-",
        "60 99999999999999999999 61",
        long_word + "9 99999999999999999999",
    };
    for (const std::string &line : lines) {
        std::vector<t_atom> from_words, from_line;
        // Both start as "?" so that, on a line with no too-large word, the comparison below also
        // shows whether just one of the two readers wrote to its string.
        std::string bad_words = "?", bad_line = "?";
        const bool words_read =
            plexo_app::atoms_from_words(plexo_app::split_words(line), 0, from_words, bad_words);
        EXPECT_EQ(plexo_app::atoms_from_line(line, from_line, bad_line), words_read) << line;
        EXPECT_EQ(bad_line, bad_words) << line;
        // After a refusal only the result and the named word must agree; the atoms gathered until
        // then are not compared.
        if (!words_read) continue;
        ASSERT_EQ(from_line.size(), from_words.size()) << line;
        for (size_t i = 0; i < from_line.size(); ++i)
            EXPECT_TRUE(same_atom(from_line[i], from_words[i])) << line << " atom " << i;
        // 9 is more than the atoms of any line here (the chord line has 8), so if message_selector
        // left it unset the unsigned subtraction below would wrap and fail. For "60" it must
        // become 0, leaving one argument; for "list 60.5 -3 1e3 x" it must become 1, leaving four.
        size_t first = 9;
        t_symbol *selector = plexo_app::message_selector(from_line, first);
        plexo_app::Message m = plexo_app::message_from_atoms(from_words);
        EXPECT_EQ(selector, m.selector) << line;
        EXPECT_EQ(from_line.size() - first, m.arguments.size()) << line;
    }
}

// A null selector is how an empty message is told, so it has to be checked before s_name is read.
TEST(MessageRules, NoAtomsMakeNoMessage) {
    EXPECT_EQ(plexo_app::message_from_atoms({}).selector, nullptr);
}

}  // namespace
