// The text form of recorded operations, which plexo's `.draw` prints and
// other tools read: the kind's word, then the fields, numbers with %.6g.
#include "plexo/runtime/plexo_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

plexo_draw_op make(int kind, std::initializer_list<double> values, const char *id = "",
                   const char *fill = "") {
    plexo_draw_op op{};
    op.kind = kind;
    int k = 0;
    for (double v : values) op.v[k++] = v;
    std::strncpy(op.id, id, sizeof op.id - 1);
    std::strncpy(op.fill, fill, sizeof op.fill - 1);
    return op;
}

std::string format(const plexo_draw_op &op) {
    char line[256];
    plexo_draw_op_format(&op, line, sizeof line);
    return line;
}

}  // namespace

TEST(DrawFormat, EachKindPrintsItsFields) {
    struct Case {
        plexo_draw_op op;
        const char *expected;
    };
    const Case cases[] = {
        {make(PLEXO_OP_FILL, {0, 0, 75, 198, 1, 1, 1, 1}), "fill 0 0 75 198 1 1 1 1"},
        {make(PLEXO_OP_COLOR, {0, 0.05, 0.5, 1}), "color 0 0.05 0.5 1"},
        {make(PLEXO_OP_LINE, {6, 27, 68, 27}), "line 6 27 68 27"},
        {make(PLEXO_OP_GLYPH, {6.52, 59.44, 0.26, 0.26}, "pitchstaff-gclef", "782121"),
         "glyph pitchstaff-gclef 6.52 59.44 0.26 0.26 782121"},
        // six significant digits, exponents where %.6g uses them
        {make(PLEXO_OP_LINE, {1.0 / 3, 123456789, 1e-7, -2.5}), "line 0.333333 1.23457e+08 1e-07 -2.5"},
        // a negative zero prints as 0
        {make(PLEXO_OP_LINE, {-0.0, 0, -0.0, 1}), "line 0 0 0 1"},
        // an empty id or fill keeps its place
        {make(PLEXO_OP_GLYPH, {1, 2, 3, 4}), "glyph - 1 2 3 4 -"},
        // a document's id may hold blanks and line ends, which would split
        // the line's fields or the line itself
        {make(PLEXO_OP_GLYPH, {1, 2, 3, 4}, "a b\nc\x7f", "7\t1"), "glyph a_b_c_ 1 2 3 4 7_1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(format(c.op), c.expected);
    }
}

TEST(DrawFormat, ReturnsTheFullLengthAndNeverOverrunsTheBuffer) {
    plexo_draw_op op = make(PLEXO_OP_LINE, {6, 27, 68, 27});
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(plexo_draw_op_format(&op, small, 5), 15);
    EXPECT_STREQ(small, "line");
    EXPECT_EQ(small[5], 'x');
    EXPECT_EQ(plexo_draw_op_format(&op, nullptr, 0), 15);
}

// Fields that a caller filled to the brim, without a terminator, are read
// only within the record.
TEST(DrawFormat, UnterminatedTextFieldsStayInsideTheRecord) {
    plexo_draw_op op = make(PLEXO_OP_GLYPH, {0, 0, 1, 1});
    std::memset(op.id, 'i', sizeof op.id);
    std::memset(op.fill, 'f', sizeof op.fill);
    std::string line = format(op);
    EXPECT_EQ(line, "glyph " + std::string(sizeof op.id, 'i') + " 0 0 1 1 " + std::string(sizeof op.fill, 'f'));
}

TEST(DrawFormat, UnknownOrMissingOperationsGiveNoLine) {
    char line[32] = "untouched";
    plexo_draw_op op = make(99, {});
    EXPECT_EQ(plexo_draw_op_format(&op, line, sizeof line), -1);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(plexo_draw_op_format(nullptr, line, sizeof line), -1);
}
