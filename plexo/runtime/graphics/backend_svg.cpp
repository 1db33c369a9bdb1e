// backend_svg.cpp: the vector back-end. It writes the paint as an SVG
// document of the box's size: a rect per fill, a line per segment (1 unit
// wide, butt caps), and per glyph a `use` carrying the glyph's transform.
// What a `use` draws is defined once per picture: a group, in `defs`, that
// moves the document's viewBox origin to 0 0 and holds the document's
// paths, their outlines rewritten in absolute commands. A document's group
// is formatted on the first paint that draws it and kept while the paints
// go on drawing it, so a repaint formats only the transforms; the group's
// text is formatted once for the process, for every view.
// Operations with coordinates that are not numbers are left out.
//
// Numbers are written as "%.9g" writes them (-0 as 0; svg_numbers.hpp),
// into one buffer per paint.
#include "backend.hpp"
#include "svg_numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plexo::graphics {
namespace {

void put(std::string &out, std::string_view text) { out.append(text); }

void put_number(std::string &out, double v) {
    char text[number_text_size];
    out.append(text, format_number(text, v));
}

void put_count(std::string &out, int n) {
    char text[16];
    out.append(text, std::to_chars(text, text + sizeof text, n).ptr);
}

void put_hex(std::string &out, int r, int g, int b) {
    constexpr char digits[] = "0123456789abcdef";
    char text[7] = {'#'};
    int k = 1;
    for (int c : {r, g, b}) {
        text[k++] = digits[(c >> 4) & 15];
        text[k++] = digits[c & 15];
    }
    out.append(text, sizeof text);
}

// ` name="number"` for each.
void put_attributes(std::string &out,
                    std::initializer_list<std::pair<std::string_view, double>> attributes) {
    for (auto [name, value] : attributes) {
        out += ' ';
        put(out, name);
        put(out, "=\"");
        put_number(out, value);
        out += '"';
    }
}

// ` fill="#rrggbb" fill-opacity="A"` (or stroke).
void put_paint(std::string &out, std::string_view what, const t_jrgba &c) {
    double alpha = colour_unit(c.alpha);
    put(out, " ");
    put(out, what);
    put(out, "=\"");
    put_hex(out, colour_byte(c.red), colour_byte(c.green), colour_byte(c.blue));
    put(out, "\" ");
    put(out, what);
    put(out, "-opacity=\"");
    put_number(out, alpha);
    put(out, "\"");
}

// The length of the well-formed UTF-8 sequence that starts at text[i]
// (shortest form, no surrogates, at most U+10FFFF), or 0.
std::size_t utf8_length(const std::string &text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    unsigned char second = byte(i + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return n;
}

// Text for an attribute value of a UTF-8 document. Control characters, which
// no XML document may hold (and blanks other than the space, which would
// read as one), and bytes that are no UTF-8 are written as "_".
std::string escape(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            std::size_t n = utf8_length(text, i);
            out += n ? text.substr(i, n) : "_";
            if (n) i += n - 1;
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += static_cast<unsigned char>(c) < ' ' || c == '\x7f' ? '_' : c;
        }
    }
    return out;
}

void put_point(std::string &out, Point p) {
    put_number(out, p.x);
    out += ' ';
    put_number(out, p.y);
}

void put_path_data(std::string &out, const PathData &outline) {
    bool first = true;
    for (const Segment &s : outline.segments) {
        if (!first) out += ' ';
        first = false;
        switch (s.kind) {
            case Segment::move:
                put(out, "M ");
                put_point(out, s.p[0]);
                break;
            case Segment::line:
                put(out, "L ");
                put_point(out, s.p[0]);
                break;
            case Segment::cubic:
                put(out, "C ");
                put_point(out, s.p[0]);
                out += ' ';
                put_point(out, s.p[1]);
                out += ' ';
                put_point(out, s.p[2]);
                break;
            case Segment::close: out += 'Z'; break;
        }
    }
}

// What a document's group says after its id: the move of the viewBox
// origin and the paths, up to and with the group's end.
std::string group_text(const t_jsvg &doc) {
    std::string out = "\"";
    if (doc.view_box.x != 0 || doc.view_box.y != 0) {
        put(out, " transform=\"translate(");
        put_point(out, {-doc.view_box.x, -doc.view_box.y});
        put(out, ")\"");
    }
    put(out, ">\n");
    for (const GlyphPath &p : doc.paths) {
        put(out, "      <path d=\"");
        put_path_data(out, p.outline);
        put(out, "\" fill=\"");
        if (p.fill)
            put_hex(out, p.fill->r, p.fill->g, p.fill->b);
        else
            put(out, "none");
        put(out, "\"/>\n");
    }
    put(out, "    </g>\n");
    return out;
}

// A document's group as every SVG view writes it: formatted once for the
// process (a document never changes; its serial is never another's), kept
// until the document is destroyed.
struct GroupText {
    std::string id;    // the document's id, escaped: the uses' class
    std::string text;  // after the group's id
};

std::unordered_map<unsigned long long, std::shared_ptr<const GroupText>> &group_texts() {
    static std::unordered_map<unsigned long long, std::shared_ptr<const GroupText>> texts;
    return texts;
}

std::shared_ptr<const GroupText> group_text_of(const t_jsvg &doc) {
    auto &texts = group_texts();
    auto found = texts.find(doc.serial);
    if (found != texts.end()) return found->second;
    auto made = std::make_shared<const GroupText>(GroupText{escape(doc.id), group_text(doc)});
    // documents a host forgot to destroy must not hold memory without end
    if (texts.size() >= 4096) texts.clear();
    texts.emplace(doc.serial, made);
    return made;
}

class SvgBackend final : public Backend {
public:
    // A box whose size is no number has no picture; SVG reads a negative
    // size as an error, so one below 0 is written as 0.
    bool begin(double width, double height) override {
        forget_unused_groups();
        used_.clear();
        finish();
        last_mark_ = in_step_ ? LayerMark{} : mark_;
        if (in_step_) forget_body();  // a step that threw left the body and its notes apart
        mark_ = pending_ = {};
        next_ = 0;
        repeating_ = true;
        painted_ = all_finite({width, height});
        width_ = std::max(width, 0.0);
        height_ = std::max(height, 0.0);
        return painted_;
    }

    void fill(double x, double y, double w, double h, const t_jrgba &c) override {
        const Noted op{Noted::fill_op, {x, y, w, h, c.red, c.green, c.blue, c.alpha}, 0};
        if (repeated(op)) return;
        in_step_ = true;
        if (all_finite({x, y, w, h})) {
            put(body_, "  <rect");
            put_attributes(body_, {{"x", x}, {"y", y}, {"width", w}, {"height", h}});
            put_paint(body_, "fill", c);
            put(body_, "/>\n");
        }
        note(op);
    }

    void line(Point a, Point b, const t_jrgba &c) override {
        const Noted op{Noted::line_op, {a.x, a.y, b.x, b.y, c.red, c.green, c.blue, c.alpha}, 0};
        if (repeated(op)) return;
        in_step_ = true;
        if (all_finite({a.x, a.y, b.x, b.y})) {
            put(body_, "  <line");
            put_attributes(body_, {{"x1", a.x}, {"y1", a.y}, {"x2", b.x}, {"y2", b.y}});
            put_paint(body_, "stroke", c);
            put(body_, " stroke-width=\"1\" stroke-linecap=\"butt\"/>\n");
        }
        note(op);
    }

    void glyph(const t_jsvg &doc, const Transform &t) override {
        const bool drawn = all_finite({t.sx, t.sy, t.tx, t.ty});
        const Noted op{Noted::glyph_op, {t.sx, t.sy, t.tx, t.ty}, doc.serial};
        if (repeated(op)) {
            if (drawn) group_of(doc);  // numbered in the same order as in the text kept
            return;
        }
        in_step_ = true;
        if (drawn) {
            Group &group = group_of(doc);
            put(body_, "  <use xlink:href=\"#glyph");
            put_count(body_, group.number);
            put(body_, "\" class=\"");
            put(body_, group.text->id);
            put(body_, "\" transform=\"matrix(");
            put_number(body_, t.sx);
            put(body_, " 0 0 ");
            put_number(body_, t.sy);
            body_ += ' ';
            put_number(body_, t.tx);
            body_ += ' ';
            put_number(body_, t.ty);
            put(body_, ")\"/>\n");
        }
        note(op);
    }

    void end() override { finish(); }

    void layer_begin(unsigned long long layer, const Transform &at) override {
        pending_ = {layer, at, handed(), 0};
    }

    void layer_end() override {
        if (mark_.layer || !pending_.layer) return;  // the paint's first layer only
        mark_ = pending_;
        mark_.count = handed() - pending_.start;
    }

    // A layer the last paint had at the same place, while this paint
    // repeats the last one, is its text there again: its glyphs' groups
    // are numbered as they were, and nothing is compared or written.
    bool layer_again(std::size_t) override {
        const LayerMark &m = last_mark_;
        if (!repeating_ || !pending_.layer || m.layer != pending_.layer || m.start != next_ ||
            std::memcmp(&m.at, &pending_.at, sizeof m.at) != 0 || noted_.size() < m.start + m.count)
            return false;
        for (std::size_t i = m.start; i < m.start + m.count; ++i)
            if (drawn_glyph(noted_[i]) && groups_.find(noted_[i].serial) == groups_.end())
                return false;
        for (std::size_t i = m.start; i < m.start + m.count; ++i) {
            if (!drawn_glyph(noted_[i])) continue;
            Group &group = groups_.find(noted_[i].serial)->second;
            if (group.number == 0) {
                used_.push_back(&group);
                group.number = static_cast<int>(used_.size());
            }
        }
        next_ += m.count;
        return true;
    }

    t_err write(const char *path) const override {
        std::string text;
        t_err status = document(text);
        return status == ERR_NONE ? write_file(path, text) : status;
    }

    t_err document(std::string &text) const override {
        if (!painted_) return ERR_GENERIC;
        text.clear();
        put(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"");
        put_number(text, width_);
        put(text, "\" height=\"");
        put_number(text, height_);
        put(text, "\" viewBox=\"0 0 ");
        put_point(text, {width_, height_});
        put(text, "\">\n");
        if (!used_.empty()) {
            put(text, "  <defs>\n");
            for (const Group *group : used_) {
                put(text, "    <g id=\"glyph");
                put_count(text, group->number);
                put(text, group->text->text);
            }
            put(text, "  </defs>\n");
        }
        put(text, body_);
        put(text, "</svg>\n");
        return ERR_NONE;
    }

private:
    // A document's group: formatted once, numbered in the order of the
    // picture's first use of it.
    struct Group {
        std::shared_ptr<const GroupText> text;
        int number = 0;  // in this paint; 0 while unused
    };

    Group &group_of(const t_jsvg &doc) {
        auto [at, made] = groups_.try_emplace(doc.serial);
        Group &group = at->second;
        if (made) {
            try {
                group.text = group_text_of(doc);
            } catch (...) {
                groups_.erase(at);
                throw;
            }
        }
        if (group.number == 0) {
            used_.push_back(&group);
            group.number = static_cast<int>(used_.size());
        }
        return group;
    }

    // Documents the last paint did not draw may be gone (a document's serial
    // is never reused, so a kept group never stands for another document);
    // the others are likely drawn again.
    void forget_unused_groups() {
        for (auto at = groups_.begin(); at != groups_.end();) {
            if (at->second.number == 0) {
                at = groups_.erase(at);
            } else {
                at->second.number = 0;
                ++at;
            }
        }
    }

    // An operation as it was handed over, compared bit for bit: the same
    // bits give the same text.
    struct Noted {
        enum : std::uint64_t { fill_op, line_op, glyph_op } kind;
        double v[8];
        unsigned long long serial;  // a glyph's document
    };

    // Whether the paint's next operation is the one the last paint had at
    // that place, whose text the body holds already. At the first that is
    // not, the body is cut back to what went before it.
    bool repeated(const Noted &op) {
        if (repeating_) {
            if (next_ < noted_.size() && std::memcmp(&noted_[next_], &op, sizeof op) == 0) {
                ++next_;
                return true;
            }
            repeating_ = false;
            cut_to(next_);
        }
        return false;
    }

    void note(const Noted &op) {
        noted_.push_back(op);
        ends_.push_back(body_.size());
        in_step_ = false;
    }

    // A paint that repeated the last one's first operations and then ended
    // keeps only their text.
    void finish() {
        if (repeating_ && next_ < noted_.size()) cut_to(next_);
        repeating_ = false;
    }

    // A glyph that was written (its transform all numbers).
    static bool drawn_glyph(const Noted &op) {
        return op.kind == Noted::glyph_op && all_finite({op.v[0], op.v[1], op.v[2], op.v[3]});
    }

    // The operations handed in this paint so far.
    std::size_t handed() const { return repeating_ ? next_ : noted_.size(); }

    void cut_to(std::size_t count) {
        body_.resize(count ? ends_[count - 1] : 0);
        noted_.resize(count);
        ends_.resize(count);
    }

    void forget_body() {
        body_.clear();
        noted_.clear();
        ends_.clear();
        in_step_ = false;
    }

    double width_ = 0, height_ = 0;
    std::string body_;               // the text of the operations noted
    std::vector<Noted> noted_;       // this paint's so far, then the rest of the last one's
    std::vector<std::size_t> ends_;  // where each one's text ends in the body
    // Where a paint's first layer lay in it (layer 0: none): this paint's,
    // the one being handed, and the last paint's.
    struct LayerMark {
        unsigned long long layer = 0;
        Transform at;
        std::size_t start = 0, count = 0;
    };
    LayerMark mark_, pending_, last_mark_;
    std::size_t next_ = 0;                                  // the operations of this paint so far
    bool repeating_ = false;                                // they are all the last paint's
    bool in_step_ = false;                                  // an operation being written
    std::unordered_map<unsigned long long, Group> groups_;  // by document serial
    std::vector<Group *> used_;                             // by number, from 1
    bool painted_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_svg_backend() { return std::make_unique<SvgBackend>(); }

void forget_svg_group(const t_jsvg &document) { group_texts().erase(document.serial); }

}  // namespace plexo::graphics
