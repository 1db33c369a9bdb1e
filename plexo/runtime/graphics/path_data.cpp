// path_data.cpp: the parser of SVG path data. A Reader walks the text one
// token at a time and never looks past its end; the command loop keeps the
// current point, the start of the subpath and the last control points that
// the smooth commands reflect.
#include "path_data.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstddef>

namespace plexo::graphics {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Holds a view of the text, not a copy, so the characters must outlive the reader. `i_` is the
// next unread character. Each reading method skips what separates tokens before it looks, so
// callers need not do so between arguments.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    void skip_blanks() {
        while (i_ < s_.size() && is_blank(s_[i_])) ++i_;
    }
    // Blanks with at most one comma among them.
    void skip_separator() {
        // One comma at most is taken: in "1,,2" the second comma stays unread, and the number
        // expected there fails.
        skip_blanks();
        if (i_ < s_.size() && s_[i_] == ',') {
            ++i_;
            skip_blanks();
        }
    }
    // Only blanks are skipped here, so a trailing comma does not count as the end and leaves the
    // path incomplete.
    bool at_end() {
        skip_blanks();
        return i_ >= s_.size();
    }
    // Past the end this gives '\0', which is no digit, sign, flag or command letter, so callers
    // can test the result without a bounds check of their own.
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    // Does not check the end; the parser calls it only after `peek` has returned a command letter.
    void advance() { ++i_; }
    // Tells whether another set of arguments may start here. It consumes the separator even when
    // the answer is no.
    bool number_follows() {
        skip_separator();
        char c = peek();
        return is_digit(c) || c == '.' || c == '-' || c == '+';
    }

    // Reads one number, which ends at the first character that cannot belong to it: "10-5" is 10
    // then -5, and "1.5.5" is 1.5 then .5. On failure the position goes back to the number's first
    // character, after any separator.
    bool number(double &out) {
        skip_separator();
        std::size_t begin = i_;
        const bool negative = peek() == '-';
        if (peek() == '+' || peek() == '-') ++i_;
        std::uint64_t mantissa = 0;
        std::size_t digits = take_digits(mantissa);
        std::size_t decimals = 0;
        if (peek() == '.') {
            ++i_;
            // The same mantissa goes on across the point, and `decimals` remembers how far to
            // shift it back: "-12.50" gives mantissa 1250 and 2 decimals, so 1250 / 100 = 12.5,
            // then negated.
            decimals = take_digits(mantissa);
            digits += decimals;
        }
        if (digits == 0) return fail_at(begin);
        const std::size_t before_exponent = i_;
        take_exponent();
        // Most outline numbers have few digits and no exponent: a whole
        // number below 2^53 divided by an exact power of ten is one
        // correctly rounded operation, the value from_chars gives.
        constexpr double tens[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // Fifteen digits stay below 2^53 and keep `decimals` within the table. Leading zeros count
        // as digits too, which at worst sends a number down the slower way.
        if (digits <= 15 && i_ == before_exponent) {
            const double value = static_cast<double>(mantissa) / tens[decimals];
            out = negative ? -value : value;
            return true;
        }
        // from_chars accepts a leading minus but not a plus, so a plus is stepped over.
        std::size_t from = s_[begin] == '+' ? begin + 1 : begin;
        auto [end, error] = std::from_chars(s_.data() + from, s_.data() + i_, out);
        // The conversion must use exactly the characters scanned above; a value out of a double's
        // range is refused as well.
        if (error != std::errc() || end != s_.data() + i_ || !std::isfinite(out))
            return fail_at(begin);
        return true;
    }

    // An arc flag: one character, 0 or 1, which needs no separator after it.
    bool flag(bool &out) {
        skip_separator();
        char c = peek();
        if (c != '0' && c != '1') return false;
        out = c == '1';
        ++i_;
        return true;
    }

private:
    std::size_t take_digits() {
        std::size_t n = 0;
        while (i_ < s_.size() && is_digit(s_[i_])) ++i_, ++n;
        return n;
    }
    // The same, the digits also added to `value` (which may wrap when there
    // are too many for it: it is then not used).
    std::size_t take_digits(std::uint64_t &value) {
        std::size_t n = 0;
        while (i_ < s_.size() && is_digit(s_[i_])) {
            value = value * 10 + static_cast<std::uint64_t>(s_[i_] - '0');
            ++i_, ++n;
        }
        return n;
    }
    // An exponent only counts when digits follow it ("2e" is 2 and an "e").
    void take_exponent() {
        if (peek() != 'e' && peek() != 'E') return;
        std::size_t mark = i_++;
        if (peek() == '+' || peek() == '-') ++i_;
        // Going back to the "e" leaves it for the next token, and the number then counts as having
        // no exponent.
        if (take_digits() == 0) i_ = mark;
    }
    bool fail_at(std::size_t position) {
        i_ = position;
        return false;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Mirrors `control` through `about`: (2,3) about (5,5) gives (8,7).
Point reflect(Point control, Point about) {
    return {2 * about.x - control.x, 2 * about.y - control.y};
}

// Collects the segments in absolute coordinates and keeps the state later commands depend on. The
// drawing methods change that state only after their segment has been accepted, so a refused one
// leaves the current point where it was.
class Builder {
public:
    PathData result;
    Point current, start;
    // Arcs and quadratics also end in `cubic_to` and overwrite the cubic control, so these two
    // mean something only together with `last_command`.
    Point last_cubic_control, last_quad_control;
    // 0 until a first command has succeeded; set by the parse loop, not by the drawing methods.
    char last_command = 0;

    bool move_to(Point p) {
        if (!emit({Segment::move, {p}})) return false;
        current = start = p;
        return true;
    }
    bool line_to(Point p) {
        if (!emit({Segment::line, {p}})) return false;
        current = p;
        return true;
    }
    bool cubic_to(Point c1, Point c2, Point p) {
        if (!emit({Segment::cubic, {c1, c2, p}})) return false;
        current = p;
        last_cubic_control = c2;
        return true;
    }
    // Raises the quadratic to an equal cubic, each control two thirds of the way from an end to
    // `q`: from (0,0) with q (3,3) to (6,0) they are (2,2) and (4,2). `c1` needs the old current
    // point, so it is worked out before `cubic_to` moves it.
    bool quad_to(Point q, Point p) {
        Point c1{current.x + 2.0 / 3.0 * (q.x - current.x),
                 current.y + 2.0 / 3.0 * (q.y - current.y)};
        Point c2{p.x + 2.0 / 3.0 * (q.x - p.x), p.y + 2.0 / 3.0 * (q.y - p.y)};
        if (!cubic_to(c1, c2, p)) return false;
        last_quad_control = q;
        return true;
    }
    void close() {
        result.segments.push_back({Segment::close, {}});
        // `start` stays, since a command that follows without a move begins there again.
        current = start;
    }
    bool arc_to(double rx, double ry, double degrees, bool large, bool sweep, Point p);

private:
    // Finite arguments can still overflow once they are added to the current point or reflected,
    // so the check is made here on the final points.
    bool emit(const Segment &s) {
        int points = s.kind == Segment::cubic ? 3 : 1;
        for (int k = 0; k < points; ++k)
            if (!finite(s.p[k])) return false;
        result.segments.push_back(s);
        return true;
    }
};

// The elliptical arc from the current point to p, by the endpoint-to-centre
// conversion of SVG, drawn as at most four cubics of a quarter turn or less.
bool Builder::arc_to(double rx, double ry, double degrees, bool large, bool sweep, Point p) {
    constexpr double pi = 3.14159265358979323846;
    Point from = current;
    if (from.x == p.x && from.y == p.y) return true;  // no arc at all
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) return line_to(p);
    double phi = std::fmod(degrees, 360.0) * pi / 180.0;
    double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
    double hx = (from.x - p.x) / 2, hy = (from.y - p.y) / 2;
    // Half the chord, turned into the ellipse's own axes; there the endpoints are (x1, y1) and
    // (-x1, -y1) about the chord's middle.
    double x1 = cos_phi * hx + sin_phi * hy;
    double y1 = -sin_phi * hx + cos_phi * hy;
    double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // The radii are too small to span the chord, so both grow by the same factor until they just
    // do. For a chord of 20 with radii of 5, lambda is 100 / 25 = 4 and the radii become 10, a
    // half circle.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can take the quotient just below zero, notably after the radii were scaled, and the
    // root would then be NaN. The sign picks one of the two possible centres.
    double coef = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
    double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
    double cx = cos_phi * cxp - sin_phi * cyp + (from.x + p.x) / 2;
    double cy = sin_phi * cxp + cos_phi * cyp + (from.y + p.y) / 2;
    double theta = std::atan2((y1 - cyp) / ry, (x1 - cxp) / rx);
    double end_theta = std::atan2((-y1 - cyp) / ry, (-x1 - cxp) / rx);
    double delta = end_theta - theta;
    // atan2 leaves the turn ambiguous by a full circle; `sweep` demands a positive angle, its
    // absence a negative one. With `sweep`, -pi/2 becomes 3pi/2, drawn in three pieces.
    if (!sweep && delta > 0) delta -= 2 * pi;
    if (sweep && delta < 0) delta += 2 * pi;
    // Must come before the conversion to int below, which is undefined for a value that is not
    // finite.
    if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) return line_to(p);
    // The small subtraction keeps a quarter turn that rounding made slightly too long from
    // becoming two pieces; the lower bound keeps a tiny arc from having none.
    int pieces = std::clamp(static_cast<int>(std::ceil(std::fabs(delta) / (pi / 2) - 1e-9)), 1, 4);
    double step = delta / pieces;
    // Length of the control arms relative to the slope, about 0.5523 for a quarter turn. It is
    // negative when the arc runs backwards, which turns the arms round as well.
    double t = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](double a) {
        return Point{cx + rx * cos_phi * std::cos(a) - ry * sin_phi * std::sin(a),
                     cy + rx * sin_phi * std::cos(a) + ry * cos_phi * std::sin(a)};
    };
    auto slope = [&](double a) {
        return Point{-rx * cos_phi * std::sin(a) - ry * sin_phi * std::cos(a),
                     -rx * sin_phi * std::sin(a) + ry * cos_phi * std::cos(a)};
    };
    for (int k = 0; k < pieces; ++k) {
        double a = theta + k * step, b = a + step;
        Point pa = at(a), da = slope(a), db = slope(b);
        // The last piece ends on `p` itself, so rounding does not build up into the next segment.
        Point pb = k + 1 == pieces ? p : at(b);
        Point c1{pa.x + t * da.x, pa.y + t * da.y};
        Point c2{pb.x - t * db.x, pb.y - t * db.y};
        if (!cubic_to(c1, c2, pb)) return false;
    }
    return true;
}

bool read_point(Reader &r, Point &p) { return r.number(p.x) && r.number(p.y); }

Point relative_to(Point p, Point origin, bool relative) {
    return relative ? Point{p.x + origin.x, p.y + origin.y} : p;
}

// Reads the arguments of one command and draws it.
bool run_command(Reader &r, Builder &b, char command) {
    bool rel = command >= 'a' && command <= 'z';
    // Taken once before anything is drawn: all points of a relative command are offsets from where
    // the command began, not from each other. The && chains below read arguments in text order,
    // and draw only when all were read.
    Point cur = b.current, a, c, e;
    double v = 0;
    switch (command) {
        case 'M':
        case 'm': return read_point(r, e) && b.move_to(relative_to(e, cur, rel));
        case 'L':
        case 'l': return read_point(r, e) && b.line_to(relative_to(e, cur, rel));
        case 'H':
        case 'h': return r.number(v) && b.line_to({rel ? cur.x + v : v, cur.y});
        case 'V':
        case 'v': return r.number(v) && b.line_to({cur.x, rel ? cur.y + v : v});
        case 'C':
        case 'c':
            return read_point(r, a) && read_point(r, c) && read_point(r, e) &&
                   b.cubic_to(relative_to(a, cur, rel), relative_to(c, cur, rel),
                              relative_to(e, cur, rel));
        case 'S':
        case 's': {
            // After any other command there is no control to reflect, and the current point serves
            // as the first control.
            bool smooth = std::string_view("CcSs").find(b.last_command) != std::string_view::npos;
            Point first = smooth ? reflect(b.last_cubic_control, cur) : cur;
            return read_point(r, c) && read_point(r, e) &&
                   b.cubic_to(first, relative_to(c, cur, rel), relative_to(e, cur, rel));
        }
        case 'Q':
        case 'q':
            return read_point(r, a) && read_point(r, e) &&
                   b.quad_to(relative_to(a, cur, rel), relative_to(e, cur, rel));
        case 'T':
        case 't': {
            bool smooth = std::string_view("QqTt").find(b.last_command) != std::string_view::npos;
            // The control is stored by `quad_to` even when it was itself reflected, so a run of T
            // commands keeps reflecting from one to the next.
            Point control = smooth ? reflect(b.last_quad_control, cur) : cur;
            return read_point(r, e) && b.quad_to(control, relative_to(e, cur, rel));
        }
        case 'A':
        case 'a': {
            double rx = 0, ry = 0, rotation = 0;
            bool large = false, sweep = false;
            return r.number(rx) && r.number(ry) && r.number(rotation) && r.flag(large) &&
                   r.flag(sweep) && read_point(r, e) &&
                   b.arc_to(rx, ry, rotation, large, sweep, relative_to(e, cur, rel));
        }
        default: return false;
    }
}

bool is_command(char c) {
    return std::string_view("MmLlHhVvCcSsQqTtAaZz").find(c) != std::string_view::npos;
}

// The command a bare number continues: the same one, except that the points
// after a move are lines.
char repeated(char command) { return command == 'M' ? 'L' : command == 'm' ? 'l' : command; }

}  // namespace

// Stops at the first thing it cannot read, clears `complete` and returns the segments made up to
// there. Text that is empty or blank gives no segments.
PathData parse_path_data(std::string_view text) {
    Reader r(text);
    Builder b;
    bool closed_last = false;
    while (!r.at_end()) {
        char command = r.peek();
        if (is_command(command)) {
            // A close takes no arguments, so a number after it is an error; repeating the close
            // would consume nothing and never end the loop.
            r.advance();
        } else if (b.last_command && b.last_command != 'Z' && b.last_command != 'z' &&
                   r.number_follows()) {
            command = repeated(b.last_command);
        } else {
            b.result.complete = false;
            break;
        }
        bool starts_with_move = command == 'M' || command == 'm';
        if (!b.last_command && !starts_with_move) {
            b.result.complete = false;
            break;
        }
        if (command == 'Z' || command == 'z') {
            b.close();
            b.last_command = command;
            closed_last = true;
            continue;
        }
        // After a close, drawing goes on from the start of the closed subpath.
        if (closed_last && !starts_with_move) b.move_to(b.start);
        closed_last = false;
        if (!run_command(r, b, command)) {
            b.result.complete = false;
            break;
        }
        b.last_command = command;
    }
    return b.result;
}

}  // namespace plexo::graphics
