// backend_svg.cpp: the vector back-end. It writes the paint as an SVG
// document of the box's size: a rect per fill, a line per segment (1 unit
// wide, butt caps), and per glyph a group carrying the glyph's transform
// with the document's paths, their outlines rewritten in absolute commands.
// Operations with coordinates that are not numbers are left out.
#include "backend.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plexo::graphics {
namespace {

std::string num(double v) {
    if (v == 0) v = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

int channel(double c) {
    if (!(c > 0)) return 0;
    return c >= 1 ? 255 : static_cast<int>(std::lround(c * 255));
}

std::string hex(int r, int g, int b) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
    return text;
}

std::string paint_attributes(const char *what, const t_jrgba &c) {
    double alpha = std::clamp(std::isnan(c.alpha) ? 0.0 : c.alpha, 0.0, 1.0);
    return std::string(" ") + what + "=\"" + hex(channel(c.red), channel(c.green), channel(c.blue)) +
           "\" " + what + "-opacity=\"" + num(alpha) + "\"";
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

std::string point(Point p) { return num(p.x) + ' ' + num(p.y); }

std::string path_text(const PathData &outline) {
    std::string d;
    for (const Segment &s : outline.segments) {
        if (!d.empty()) d += ' ';
        switch (s.kind) {
        case Segment::move: d += "M " + point(s.p[0]); break;
        case Segment::line: d += "L " + point(s.p[0]); break;
        case Segment::cubic:
            d += "C " + point(s.p[0]) + ' ' + point(s.p[1]) + ' ' + point(s.p[2]);
            break;
        case Segment::close: d += 'Z'; break;
        }
    }
    return d;
}

class SvgBackend final : public Backend {
public:
    // A box whose size is no number has no picture; SVG reads a negative
    // size as an error, so one below 0 is written as 0.
    bool begin(double width, double height) override {
        body_.clear();
        painted_ = all_finite({width, height});
        width_ = std::max(width, 0.0);
        height_ = std::max(height, 0.0);
        return painted_;
    }

    void fill(double x, double y, double w, double h, const t_jrgba &c) override {
        if (!all_finite({x, y, w, h})) return;
        body_ += "  <rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) +
                 "\" height=\"" + num(h) + "\"" + paint_attributes("fill", c) + "/>\n";
    }

    void line(Point a, Point b, const t_jrgba &c) override {
        if (!all_finite({a.x, a.y, b.x, b.y})) return;
        body_ += "  <line x1=\"" + num(a.x) + "\" y1=\"" + num(a.y) + "\" x2=\"" + num(b.x) +
                 "\" y2=\"" + num(b.y) + "\"" + paint_attributes("stroke", c) +
                 " stroke-width=\"1\" stroke-linecap=\"butt\"/>\n";
    }

    void glyph(const t_jsvg &doc, const Transform &t) override {
        if (!all_finite({t.sx, t.sy, t.tx, t.ty})) return;
        body_ += "  <g class=\"" + escape(doc.id) + "\" transform=\"matrix(" + num(t.sx) + " 0 0 " +
                 num(t.sy) + ' ' + num(t.tx) + ' ' + num(t.ty) + ") translate(" +
                 num(-doc.view_box.x) + ' ' + num(-doc.view_box.y) + ")\">\n";
        for (const GlyphPath &p : doc.paths) {
            std::string fill = p.fill ? hex(p.fill->r, p.fill->g, p.fill->b) : "none";
            body_ += "    <path d=\"" + path_text(p.outline) + "\" fill=\"" + fill + "\"/>\n";
        }
        body_ += "  </g>\n";
    }

    t_err write(const char *path) const override {
        std::string text;
        t_err status = document(text);
        return status == ERR_NONE ? write_file(path, text) : status;
    }

    t_err document(std::string &text) const override {
        if (!painted_) return ERR_GENERIC;
        std::string w = num(width_), h = num(height_);
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
               w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + ' ' + h + "\">\n" + body_ +
               "</svg>\n";
        return ERR_NONE;
    }

private:
    double width_ = 0, height_ = 0;
    std::string body_;
    bool painted_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_svg_backend() { return std::make_unique<SvgBackend>(); }

}  // namespace plexo::graphics
