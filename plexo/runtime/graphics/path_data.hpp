// path_data.hpp: the outline language of an SVG path's `d` attribute, turned
// into absolute move, line, cubic and close segments that every back-end can
// draw without knowing the language.
#pragma once

#include "transform.hpp"

#include <string_view>
#include <vector>

namespace plexo::graphics {

struct Segment {
    enum Kind { move, line, cubic, close };
    Kind kind = move;
    // move, line: p[0] is the end point; cubic: p[0], p[1] the control
    // points, p[2] the end point; close: unused.
    Point p[3];
};

struct PathData {
    std::vector<Segment> segments;
    // False when the text held an error; the segments up to it are kept, as
    // an SVG renderer draws a path up to its first error.
    bool complete = true;
};

// Parses path data: M m L l H h V v C c S s Q q T t A a Z z, numbers with
// signs, fractions and exponents, separated by blanks or commas. Quadratic
// curves and elliptical arcs come out as cubics. Reads nothing outside
// `text`; a number that overflows to infinity is an error.
PathData parse_path_data(std::string_view text);

}  // namespace plexo::graphics
