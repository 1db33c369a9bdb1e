// `strict`: every input that the lenient reading takes as something else,
// played on a box with `strict 0` (the transcript of the written behaviour)
// and on its twin with `strict 1` (one console line, and nothing changed).
#include "object_test_support.h"

using namespace box_test;

namespace {

const std::string refused_name = " is not a note name in the strict form (strict)";
const std::string no_message = ": no such message, and not a note name in the strict form (strict)";

struct strict_row {
    const char *title;
    bool polyphonic;
    std::string message;
    lines_t lenient; /* with strict 0 */
    std::string refusal; /* the console line with strict 1 */
};

std::ostream &operator<<(std::ostream &out, const strict_row &r)
{
    return out << r.title;
}

std::string error(const std::string &text)
{
    return "error pitchstaff: " + text;
}

/* The polyphonic boxes hold one note first, so that a refused chord would
 * show by its note-off; every box has one mark. */
const std::vector<strict_row> rows = {
    {"a name whose octave is no number", false, "Cx4", {out(1, 64), out(0, 12), N, R},
     error("Cx4" + no_message)},
    {"a name with two accidentals", false, "C##4", {out(1, 64), out(0, 13), N, R},
     error("C##4" + no_message)},
    {"a name with something after its octave", false, "C4x", {out(1, 64), out(0, 60), N, R},
     error("C4x" + no_message)},
    {"a plus sign before the octave", false, "C+4", {out(1, 64), out(0, 60), N, R},
     error("C+4" + no_message)},
    {"a message in the wrong case", false, "Flush", {out(1, 64), out(0, 17), N, R},
     error("Flush" + no_message)},
    {"a message in the wrong case with a number", false, "Engrave 1",
     {out(1, 1), out(0, 16), N, R}, error("Engrave" + no_message)},
    {"a name as a message with a word for velocity", false, "C4 abc",
     {out(1, 0), out(0, 60), N, R}, error("C4: the velocity \"abc\" is not a number (strict)")},
    {"a list with a loose name", false, "list Cx4 100", {N, out(1, 100), out(0, 12), R},
     error("list: \"Cx4\"" + refused_name)},
    {"a word that reads as a name", false, "list abc", {N, out(1, 64), out(0, 20), R},
     error("list: \"abc\"" + refused_name)},
    {"a list with a word for velocity", false, "61 abc", {N, out(1, 0), out(0, 61), R},
     error("list: the velocity \"abc\" is not a number (strict)")},
    {"an empty list", false, "list", {N, out(1, 64), out(0, 0), R},
     error("list: no note (strict)")},
    {"an empty set", false, "set", {N, R}, error("set: no note (strict)")},
    {"set with a loose name", false, "set Cx4 30", {N, R}, error("set: \"Cx4\"" + refused_name)},
    {"a chord with a loose name", true, "chord 60 100 Cx4 100",
     {out(1, 0), out(0, 62), out(1, 100), out(0, 60), out(1, 100), out(0, 12), N, R},
     error("chord: \"Cx4\"" + refused_name)},
    {"a chord with a word for velocity", true, "chord 60 abc",
     {out(1, 0), out(0, 62), out(1, 0), out(0, 60), N, R},
     error("chord: the velocity \"abc\" is not a number (strict)")},
    {"a chord is checked whole before its note-offs", true, "chord 60 100 H4 100",
     {out(1, 0), out(0, 62), out(1, 100), out(0, 60), error("(H) wrong note name (H4)")},
     error("(H) wrong note name (H4)")},
    {"setchord with a loose name", true, "setchord 64 100 C##4 100", {N, R},
     error("setchord: \"C##4\"" + refused_name)},
    {"highlight with a loose name", false, "highlight 60 Cx4", {R},
     error("highlight: \"Cx4\"" + refused_name)},
};

/* What a refusal must leave as it was. */
std::string state_text(t_object *box)
{
    pitchstaff_instance *x = reinterpret_cast<pitchstaff_instance *>(box);
    std::string marks;
    for (uint64_t bits : x->marks.bits)
        marks += " " + std::to_string(bits);
    return note_text(x->note) + " v" + std::to_string(x->velocity) + " [" + chord_text(x) + "]" +
           marks;
}

class strict_rows : public box_fixture, public ::testing::WithParamInterface<strict_row> {
protected:
    t_object *make(bool polyphonic, bool strict)
    {
        t_object *box = make_box({{"mode", polyphonic ? "1" : "0"}, {"strict", strict ? "1" : "0"}});
        if (box && polyphonic)
            send(box, "chord 62 80");
        if (box)
            send(box, "highlight 62");
        clear_lines();
        return box;
    }
};

TEST_P(strict_rows, are_read_leniently_with_strict_0)
{
    const strict_row &r = GetParam();
    t_object *box = make(r.polyphonic, false);
    ASSERT_NE(box, nullptr);
    send(box, r.message);
    EXPECT_EQ(lines(), r.lenient);
}

TEST_P(strict_rows, are_refused_with_strict_1_and_change_nothing)
{
    const strict_row &r = GetParam();
    t_object *box = make(r.polyphonic, true);
    ASSERT_NE(box, nullptr);
    const std::string before = state_text(box);
    EXPECT_NE(send(box, r.message), 0);
    EXPECT_EQ(lines(), lines_t{r.refusal});
    EXPECT_EQ(state_text(box), before);
}

INSTANTIATE_TEST_SUITE_P(strict, strict_rows, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<strict_row> &row_info) {
                             return title_as_test_name(row_info.param.title);
                         });

class strict_box : public box_fixture {};

/* Names in the strict form, numbers and numeric velocities read as they
 * always did. */
TEST_F(strict_box, takes_what_is_written_in_full_as_strict_0_does)
{
    const std::vector<std::pair<bool, std::string>> messages = {
        {false, "C04"},      {false, "db4 90"},        {false, "B#3"},
        {false, "c-1"},      {false, "list G9 100"},   {false, "60 99.5"},
        {false, "set Eb4 7"}, {false, "list 61"},      {false, "1e10"},
        {true, "chord 60 100 Bb3 0 -61 90"}, {true, "setchord C-1 1"}, {true, "chord 60 100 64"},
        {true, "chord"},
    };
    for (const auto &[polyphonic, message] : messages) {
        SCOPED_TRACE(message);
        lines_t seen[2];
        std::string state[2];
        for (int strict = 0; strict < 2; ++strict) {
            t_object *box =
                make_box({{"mode", polyphonic ? "1" : "0"}, {"strict", strict ? "1" : "0"}});
            clear_lines();
            send(box, message);
            seen[strict] = take_lines();
            state[strict] = state_text(box);
        }
        EXPECT_EQ(seen[1], seen[0]);
        EXPECT_EQ(state[1], state[0]);
        for (const std::string &line : seen[1])
            EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
    }
}

TEST_F(strict_box, refuses_a_colour_component_that_is_no_number_or_beyond_0_to_1)
{
    struct row {
        const char *name;
        const char *value;
        const char *lenient;
        const char *refusal;
    };
    const std::vector<row> colour_rows = {
        {"bgcolor", "red", "0 1 1 1", "bgcolor: the red component \"red\" is not a number (strict)"},
        {"bgcolor", "0.5 2 0.5 1", "0.5 2 0.5 1",
         "bgcolor: the green component lies outside 0 to 1 (strict)"},
        {"fgcolor", "0 0 -0.25 1", "0 0 -0.25 1",
         "fgcolor: the blue component lies outside 0 to 1 (strict)"},
        {"fgcolor", "0 0 0 1e999", "0 0 0 inf",
         "fgcolor: the alpha component lies outside 0 to 1 (strict)"},
        {"fgcolor", "0.5 0.5 0.5 nan", "0.5 0.5 0.5 0",
         "fgcolor: the alpha component \"nan\" is not a number (strict)"},
        {"hicolor", "1 0 0 2", "1 0 0 2", "hicolor: the alpha component lies outside 0 to 1 (strict)"},
    };
    for (const row &r : colour_rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.value);
        std::vector<t_atom> value = atoms(r.value);
        t_object *lenient = make_box();
        plexo_attr_set(lenient, gensym(r.name), static_cast<t_atom_long>(value.size()),
                       value.data());
        EXPECT_EQ(attribute_value(lenient, r.name), r.lenient);
        t_object *strict = make_box({{"strict", "1"}});
        const std::string before = attribute_value(strict, r.name);
        clear_lines();
        EXPECT_NE(plexo_attr_set(strict, gensym(r.name), static_cast<t_atom_long>(value.size()),
                                 value.data()),
                  0);
        EXPECT_EQ(take_lines(), lines_t{error(r.refusal)});
        EXPECT_EQ(attribute_value(strict, r.name), before);
        /* a saved patch that turns strict on is read strictly whole, even
         * where its colours come first; a refused colour keeps the default */
        t_object *loaded = make_box({{r.name, r.value}, {"strict", "1"}});
        EXPECT_EQ(take_lines(), lines_t{error(r.refusal)});
        EXPECT_EQ(attribute_value(loaded, r.name), before);
    }
    t_object *box = make_box({{"strict", "1"}});
    std::vector<t_atom> edges = atoms("0 1 0. 1.");
    EXPECT_EQ(plexo_attr_set(box, gensym("fgcolor"), 4, edges.data()), 0);
    EXPECT_EQ(attribute_value(box, "fgcolor"), "0 1 0 1");
}

/* The labels' choice takes its four indices; a word or an index beyond them,
 * which it reads as 0 or the nearest, is refused. */
TEST_F(strict_box, refuses_a_labels_choice_it_would_read_as_another)
{
    struct row {
        const char *value;
        const char *lenient;
        const char *refusal;
    };
    const std::vector<row> choices = {
        {"7", "3", "labels: the value lies outside 0 to 3 (strict)"},
        {"-1", "0", "labels: the value lies outside 0 to 3 (strict)"},
        {"names", "0", "labels: the value \"names\" is not a number (strict)"},
    };
    for (const row &r : choices) {
        SCOPED_TRACE(r.value);
        std::vector<t_atom> value = atoms(r.value);
        t_object *lenient = make_box({{"labels", "2"}});
        plexo_attr_set(lenient, gensym("labels"), 1, value.data());
        EXPECT_EQ(attribute_value(lenient, "labels"), r.lenient);
        t_object *strict = make_box({{"labels", "2"}, {"strict", "1"}});
        clear_lines();
        EXPECT_NE(plexo_attr_set(strict, gensym("labels"), 1, value.data()), 0);
        EXPECT_EQ(take_lines(), lines_t{error(r.refusal)});
        EXPECT_EQ(attribute_value(strict, "labels"), "2");
    }
    t_object *box = make_box({{"strict", "1"}});
    for (const char *value : {"0", "3", "1.5"}) {
        std::vector<t_atom> v = atoms(value);
        EXPECT_EQ(plexo_attr_set(box, gensym("labels"), 1, v.data()), 0) << value;
    }
    EXPECT_EQ(attribute_value(box, "labels"), "1");
}

/* A stored value written back is input too; it names the host's call. A
 * value of pairs, which would turn a monophonic box polyphonic first, is
 * refused before the mode changes. */
struct stored_value_row {
    const char *value;
    std::string refusal;
    lines_t lenient;
};

TEST_F(strict_box, refuses_a_loose_stored_value)
{
    const stored_value_row values[] = {
        {"Cx4 100", "\"Cx4\"" + refused_name, {out(1, 100), out(0, 12), R}},
        {"60 100 Cx4 100",
         "\"Cx4\"" + refused_name,
         {N, out(1, 100), out(0, 60), out(1, 100), out(0, 12), R}},
        {"60 abc 62 100",
         "the velocity \"abc\" is not a number (strict)",
         {N, out(1, 64), out(0, 60), out(1, 100), out(0, 62), R}},
    };
    for (const stored_value_row &r : values) {
        SCOPED_TRACE(r.value);
        t_object *box = make_box({{"strict", "1"}});
        pitchstaff_instance *x = instance(box);
        send(box, "62 90");
        clear_lines();
        std::vector<t_atom> value = atoms(r.value);
        const int32_t count = static_cast<int32_t>(value.size());
        EXPECT_EQ(pitchstaff_setvalueof(x, count, value.data()), 0);
        EXPECT_EQ(take_lines(), lines_t{error("setvalueof: " + r.refusal)});
        EXPECT_EQ(state_text(box), "D4 62 v90 [] 0 0");
        EXPECT_EQ(x->mode, 0);
        t_object *lenient = make_box();
        clear_lines();
        EXPECT_EQ(pitchstaff_setvalueof(instance(lenient), count, value.data()), 0);
        EXPECT_EQ(take_lines(), r.lenient);
    }
}

}  // namespace
