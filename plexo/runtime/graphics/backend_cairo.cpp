// backend_cairo.cpp: the raster back-end on cairo. A paint draws into an
// image of the box's size times the view's scale (at least one pixel each
// way, at most cairo's 32767); fills, lines and glyphs are drawn by cairo
// itself. A glyph is the document's parsed outlines, filled with the nonzero
// rule as an SVG renderer fills them; each outline becomes a cairo path once,
// on its first paint, and is kept with the document, so that a paint parses
// nothing. Written as PNG.
#include "backend.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace plexo::graphics {
namespace {

// How far beyond the picture a fill may reach (box units): far enough for
// any antialiasing, near enough for cairo's 24.8 fixed-point coordinates.
constexpr double margin = 16;

// One filled outline of a document as cairo path data, in document units
// with the viewBox origin at 0 0.
struct CairoOutline {
    std::vector<cairo_path_data_t> data;
    double red = 0, green = 0, blue = 0;
};

void append_point(std::vector<cairo_path_data_t> &data, Point p) {
    cairo_path_data_t point;
    point.point.x = p.x;
    point.point.y = p.y;
    data.push_back(point);
}

void append_header(std::vector<cairo_path_data_t> &data, cairo_path_data_type_t type, int length) {
    cairo_path_data_t header;
    header.header.type = type;
    header.header.length = length;
    data.push_back(header);
}

// The outline as cairo path data: a close returns to its subpath's start,
// as cairo's own close_path does, so that a following line starts there.
CairoOutline cairo_outline(const GlyphPath &glyph_path, const ViewBox &box) {
    CairoOutline out;
    const Rgb &rgb = *glyph_path.fill;
    out.red = rgb.r / 255.0;
    out.green = rgb.g / 255.0;
    out.blue = rgb.b / 255.0;
    auto local = [&](Point p) { return Point{p.x - box.x, p.y - box.y}; };
    for (const Segment &s : glyph_path.outline.segments) {
        switch (s.kind) {
        case Segment::move:
            append_header(out.data, CAIRO_PATH_MOVE_TO, 2);
            append_point(out.data, local(s.p[0]));
            break;
        case Segment::line:
            append_header(out.data, CAIRO_PATH_LINE_TO, 2);
            append_point(out.data, local(s.p[0]));
            break;
        case Segment::cubic:
            append_header(out.data, CAIRO_PATH_CURVE_TO, 4);
            for (const Point &p : s.p) append_point(out.data, local(p));
            break;
        case Segment::close:
            append_header(out.data, CAIRO_PATH_CLOSE_PATH, 1);
            break;
        }
    }
    return out;
}

// The document's filled outlines as cairo paths, made on its first paint.
const std::vector<CairoOutline> &outlines_of(const t_jsvg &doc) {
    if (!doc.renderer_cache) {
        auto outlines = std::make_shared<std::vector<CairoOutline>>();
        for (const GlyphPath &glyph_path : doc.paths)
            if (glyph_path.fill) outlines->push_back(cairo_outline(glyph_path, doc.view_box));
        doc.renderer_cache = outlines;
    }
    return *static_cast<const std::vector<CairoOutline> *>(doc.renderer_cache.get());
}

double unit(double c) { return std::isnan(c) ? 0 : std::clamp(c, 0.0, 1.0); }

void set_colour(cairo_t *cr, const t_jrgba &c) {
    cairo_set_source_rgba(cr, unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha));
}

class CairoBackend final : public Backend {
public:
    explicit CairoBackend(double scale) : scale_(scale) {}
    ~CairoBackend() override { release(); }

    bool begin(double width, double height) override {
        release();
        int w = 0, h = 0;
        if (!raster_size(width, height, scale_, w, h)) return false;
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr_ = cairo_create(surface_);
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
            release();
            return false;
        }
        cairo_scale(cr_, scale_, scale_);
        width_ = width;
        height_ = height;
        return true;
    }

    void fill(double x, double y, double w, double h, const t_jrgba &c) override {
        if (!cr_ || !all_finite({x, y, w, h})) return;
        if (!clip_rectangle(x, y, w, h, width_, height_, margin)) return;
        cairo_new_path(cr_);
        cairo_rectangle(cr_, x, y, w, h);
        set_colour(cr_, c);
        cairo_fill(cr_);
    }

    void line(Point a, Point b, const t_jrgba &c) override {
        if (!cr_ || !all_finite({a.x, a.y, b.x, b.y})) return;
        cairo_new_path(cr_);
        cairo_move_to(cr_, a.x, a.y);
        cairo_line_to(cr_, b.x, b.y);
        cairo_set_line_width(cr_, 1);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        set_colour(cr_, c);
        cairo_stroke(cr_);
    }

    void glyph(const t_jsvg &doc, const Transform &t) override {
        // a scale of zero, or one so small or large that its square leaves
        // the doubles, would leave cairo's matrix singular, which stops it
        // for good; such a glyph covers nothing or everything anyway
        if (!cr_ || !all_finite({t.sx, t.sy, t.tx, t.ty}) || !invertible_scale(t, scale_)) return;
        if (doc.view_box.width <= 0 || doc.view_box.height <= 0) return;
        const std::vector<CairoOutline> &outlines = outlines_of(doc);
        if (outlines.empty()) return;
        cairo_save(cr_);
        cairo_translate(cr_, t.tx, t.ty);
        cairo_scale(cr_, t.sx, t.sy);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        for (const CairoOutline &outline : outlines) {
            cairo_new_path(cr_);
            cairo_path_t path{CAIRO_STATUS_SUCCESS, const_cast<cairo_path_data_t *>(outline.data.data()),
                              static_cast<int>(outline.data.size())};
            cairo_append_path(cr_, &path);
            cairo_set_source_rgb(cr_, outline.red, outline.green, outline.blue);
            cairo_fill(cr_);
        }
        cairo_restore(cr_);
    }

    t_err write(const char *path) const override {
        if (!surface_) return ERR_GENERIC;
        cairo_surface_flush(surface_);
        if (cairo_surface_write_to_png(surface_, path) != CAIRO_STATUS_SUCCESS) return PLEXO_ERR_IO;
        return ERR_NONE;
    }

private:
    void release() {
        if (cr_) cairo_destroy(cr_);
        if (surface_) cairo_surface_destroy(surface_);
        cr_ = nullptr;
        surface_ = nullptr;
    }

    double scale_;
    double width_ = 0, height_ = 0;  // the box's size, of the paint under way
    cairo_surface_t *surface_ = nullptr;
    cairo_t *cr_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> make_cairo_backend(double scale) { return std::make_unique<CairoBackend>(scale); }

}  // namespace plexo::graphics
