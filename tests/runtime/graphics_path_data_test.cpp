// The outline language of SVG paths, turned into absolute segments: each
// command, relative and absolute, the implicit repetitions, the smooth
// reflections, curves made cubic, and what is kept of broken text.
// The parser is private to the runtime; the test is built with its source.
#include "plexo/runtime/graphics/path_data.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using plexo::graphics::parse_path_data;
using plexo::graphics::PathData;
using plexo::graphics::Segment;

namespace {

std::string num(double v) {
    if (std::fabs(v) < 1e-9) v = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

std::string text_of(const PathData &path) {
    std::string out;
    for (const Segment &s : path.segments) {
        if (!out.empty()) out += ' ';
        switch (s.kind) {
        case Segment::move: out += "M" + num(s.p[0].x) + "," + num(s.p[0].y); break;
        case Segment::line: out += "L" + num(s.p[0].x) + "," + num(s.p[0].y); break;
        case Segment::cubic:
            out += "C";
            for (int k = 0; k < 3; ++k) out += (k ? " " : "") + num(s.p[k].x) + "," + num(s.p[k].y);
            break;
        case Segment::close: out += "Z"; break;
        }
    }
    return out;
}

struct Case {
    const char *d;
    const char *expected;
    bool complete;
};

void check(const Case &c) {
    SCOPED_TRACE(c.d);
    PathData path = parse_path_data(c.d);
    EXPECT_EQ(text_of(path), c.expected);
    EXPECT_EQ(path.complete, c.complete);
}

}  // namespace

TEST(PathData, CommandsBecomeAbsoluteSegments) {
    const Case cases[] = {
        {"M 1 2 L 3 4", "M1,2 L3,4", true},
        {"m 1 2 l 3 4", "M1,2 L4,6", true},
        {"M1,2L3,4", "M1,2 L3,4", true},
        {"M 1 2 H 5 V 7", "M1,2 L5,2 L5,7", true},
        {"M 1 2 h 5 v 7", "M1,2 L6,2 L6,9", true},
        {"M 0 0 C 1 1 2 2 3 3", "M0,0 C1,1 2,2 3,3", true},
        {"M 1 1 c 1 1 2 2 3 3", "M1,1 C2,2 3,3 4,4", true},
        {"M 0 0 Q 3 3 6 0", "M0,0 C2,2 4,2 6,0", true},
        {"M 0 0 q 3 3 6 0", "M0,0 C2,2 4,2 6,0", true},
        {"M 0 0 L 1 1 Z", "M0,0 L1,1 Z", true},
        {"M 0 0 L 1 1 z", "M0,0 L1,1 Z", true},
    };
    for (const Case &c : cases) check(c);
}

TEST(PathData, BareNumbersRepeatTheLastCommand) {
    const Case cases[] = {
        {"M 1 1 2 2 3 3", "M1,1 L2,2 L3,3", true},      // after a move: lines
        {"m 1 1 2 2 3 3", "M1,1 L3,3 L6,6", true},
        {"M 0 0 L 1 1 2 2", "M0,0 L1,1 L2,2", true},
        {"M 0 0 h 1 2 3", "M0,0 L1,0 L3,0 L6,0", true},
        {"M 0 0 c 1 0 1 0 1 0 1 0 1 0 1 0", "M0,0 C1,0 1,0 1,0 C2,0 2,0 2,0", true},
    };
    for (const Case &c : cases) check(c);
}

TEST(PathData, SmoothCommandsReflectTheLastControlPoint) {
    const Case cases[] = {
        {"M 0 0 C 0 1 2 1 2 0 S 4 -1 4 0", "M0,0 C0,1 2,1 2,0 C2,-1 4,-1 4,0", true},
        {"M 0 0 C 0 1 2 1 2 0 s 2 -1 2 0", "M0,0 C0,1 2,1 2,0 C2,-1 4,-1 4,0", true},
        // with no cubic before it, the first control point is the current point
        {"M 0 0 L 1 0 S 2 1 3 0", "M0,0 L1,0 C1,0 2,1 3,0", true},
        {"M 0 0 Q 3 3 6 0 T 12 0", "M0,0 C2,2 4,2 6,0 C8,-2 10,-2 12,0", true},
        {"M 0 0 L 6 0 T 12 0", "M0,0 L6,0 C6,0 8,0 12,0", true},
        // a quadratic control point is not reflected by S, nor a cubic one by T
        {"M 0 0 Q 3 3 6 0 S 7 1 8 0", "M0,0 C2,2 4,2 6,0 C6,0 7,1 8,0", true},
    };
    for (const Case &c : cases) check(c);
}

TEST(PathData, NumbersInEveryWrittenForm) {
    const Case cases[] = {
        {"M.5.5", "M0.5,0.5", true},
        {"M-1-2", "M-1,-2", true},
        {"M+1 +2", "M1,2", true},
        {"M1e1 2E-1", "M10,0.2", true},
        {"M 1e+1,2", "M10,2", true},
        {"M1.5e1.5 0", "M15,0.5", false},  // ".5" starts the next number, "0" lacks its pair
        {"M 1,,2", "", false},                    // two commas
        {"M 1 2e", "M1,2", false},                // "2e" is 2 and an unknown command
        {"M 1e999 0", "", false},                 // overflow is an error
        {"\t\r\n M 1 2 \n", "M1,2", true},
    };
    for (const Case &c : cases) check(c);
}

// An error ends the path where it stands: what came before is kept.
TEST(PathData, AnErrorKeepsTheSegmentsBeforeIt) {
    const Case cases[] = {
        {"", "", true},
        {"   ", "", true},
        {"L 1 1", "", false},                 // must start with a move
        {"Z", "", false},
        {"M 0 0 L 1", "M0,0", false},         // a missing coordinate
        {"M 0 0 L 1 1 X 2 2", "M0,0 L1,1", false},
        {"M 0 0 Z 1 1", "M0,0 Z", false},     // no numbers after a close
        {"M 0 0 C 1 1 2 2", "M0,0", false},
        {"M 0 0 L nan 1", "M0,0", false},
        {"M 0 0 L inf 1", "M0,0", false},
        {"M 1e308 0 l 1e308 0", "M1e+308,0", false},  // an end point that overflows
    };
    for (const Case &c : cases) check(c);
}

// After a close, drawing goes on from the start of the closed subpath.
TEST(PathData, ACloseReturnsToTheSubpathStart) {
    const Case cases[] = {
        {"M 1 1 L 5 1 Z L 1 5", "M1,1 L5,1 Z M1,1 L1,5", true},
        {"M 1 1 L 5 1 z l 0 4", "M1,1 L5,1 Z M1,1 L1,5", true},
        {"M 1 1 L 5 1 Z M 9 9", "M1,1 L5,1 Z M9,9", true},
        {"M 1 1 L 5 1 Z Z", "M1,1 L5,1 Z Z", true},
    };
    for (const Case &c : cases) check(c);
}

TEST(PathData, ArcsBecomeCubicsEndingWhereTheArcEnds) {
    const Case cases[] = {
        // a quarter of the unit circle, clockwise on screen (sweep 1)
        {"M 1 0 A 1 1 0 0 1 0 1", "M1,0 C1,0.5523 0.5523,1 0,1", true},
        {"M 1 0 a 1 1 0 0 1 -1 1", "M1,0 C1,0.5523 0.5523,1 0,1", true},
        // a zero radius draws a line; the same end point draws nothing
        {"M 0 0 A 0 5 0 0 1 3 4", "M0,0 L3,4", true},
        {"M 2 2 A 5 5 0 0 1 2 2", "M2,2", true},
        // flags need no separator
        {"M 1 0 A 1 1 0 010 1", "M1,0 C1,0.5523 0.5523,1 0,1", true},
        {"M 0 0 A 1 1 0 2 1 1 1", "M0,0", false},  // a flag is 0 or 1
    };
    for (const Case &c : cases) check(c);
}

TEST(PathData, ArcRadiiTooSmallAreScaledUpToReachTheEnd) {
    PathData path = parse_path_data("M 0 0 A 1 1 0 0 1 10 0");
    ASSERT_TRUE(path.complete);
    ASSERT_EQ(path.segments.size(), 3u);  // a half circle of radius 5: two quarters
    const Segment &mid = path.segments[1];
    EXPECT_NEAR(mid.p[2].x, 5, 1e-9);
    EXPECT_NEAR(std::fabs(mid.p[2].y), 5, 1e-9);
    EXPECT_NEAR(path.segments[2].p[2].x, 10, 1e-12);
    EXPECT_NEAR(path.segments[2].p[2].y, 0, 1e-12);
}

// From (0, 0) to (5, 5) with radius 5 there are two circles, centred at
// (5, 0) and (0, 5), and on each a short and a long way round.
TEST(PathData, LargeArcAndSweepChooseAmongTheFourArcs) {
    struct ArcCase {
        const char *d;
        std::size_t cubics;
        double cx, cy;
    };
    const ArcCase cases[] = {
        {"M 0 0 A 5 5 0 0 1 5 5", 1, 0, 5},
        {"M 0 0 A 5 5 0 0 0 5 5", 1, 5, 0},
        {"M 0 0 A 5 5 0 1 1 5 5", 3, 5, 0},
        {"M 0 0 A 5 5 0 1 0 5 5", 3, 0, 5},
    };
    for (const ArcCase &c : cases) {
        SCOPED_TRACE(c.d);
        PathData path = parse_path_data(c.d);
        ASSERT_TRUE(path.complete);
        ASSERT_EQ(path.segments.size(), 1 + c.cubics);
        for (std::size_t k = 1; k < path.segments.size(); ++k) {
            plexo::graphics::Point end = path.segments[k].p[2];
            EXPECT_NEAR(std::hypot(end.x - c.cx, end.y - c.cy), 5, 1e-9);
        }
        EXPECT_NEAR(path.segments.back().p[2].x, 5, 1e-12);
        EXPECT_NEAR(path.segments.back().p[2].y, 5, 1e-12);
    }
}

// A number is the double the standard conversion reads from its text, to
// the last bit, in every form: few digits or many, with a point or an
// exponent, signed, the glyph documents' usual coordinates among them.
TEST(PathData, NumbersReadAsTheStandardConversionReadsThem) {
    std::vector<std::string> texts = {"0",         "-0",          "+7",       "7.",
                                      ".5",        "-.25",        "0.1",      "123.456",
                                      "-987.6543", "0.000001",    "1e3",      "-2.5E-2",
                                      "99999999999999.9", "999999999999999", "1234567890123456",
                                      "0.30000000000000004", "12345678901234567890", "007.50"};
    unsigned seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const unsigned whole = (seed >> 8) % 100000, fraction = (seed >> 3) % 1000;
        const int places = static_cast<int>(seed % 4);
        std::string text = (seed & 1 ? "-" : "") + std::to_string(whole);
        if (places) text += "." + std::to_string(fraction + 1000).substr(1, places);
        texts.push_back(text);
    }
    for (const std::string &text : texts) {
        PathData path = parse_path_data("M " + text + " 0");
        ASSERT_EQ(path.segments.size(), 1u) << text;
        const std::string plain = text[0] == '+' ? text.substr(1) : text;
        double expected = 0;
        std::from_chars(plain.data(), plain.data() + plain.size(), expected);
        EXPECT_EQ(std::memcmp(&path.segments[0].p[0].x, &expected, sizeof expected), 0)
            << text << " read as " << path.segments[0].p[0].x;
    }
}
