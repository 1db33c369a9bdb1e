// backend_cairo.cpp: the raster back-end on cairo. A paint draws into an
// image of the box's size times the view's scale (at least one pixel each
// way, at most cairo's 32767); fills, lines and glyphs are drawn by cairo
// itself. A glyph is the document's parsed outlines, filled with the nonzero
// rule as an SVG renderer fills them; each outline becomes a cairo path once,
// on its first paint, and is kept with the document, so that a paint parses
// nothing. Written as PNG.
//
// A box is repainted far more often than it changes, and what changes (the
// notes) is drawn after what does not (background, staves, clefs). So a
// paint keeps its list of operations, and a snapshot of the picture at the
// point where it first differed from the paint before. The next paint draws
// nothing while its operations repeat the last one's up to that point; then
// it starts from the snapshot. Operations are compared whole (kind, numbers,
// colour, document), and cairo draws the same operations on the same pixels
// the same way, so the picture is exactly the one a paint from nothing
// makes.
#include "backend.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace plexo::graphics {
namespace {

// How far beyond the picture a fill or glyph may reach (box units): far
// enough for any antialiasing, near enough for cairo's 24.8 fixed-point
// coordinates.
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
            case Segment::close: append_header(out.data, CAIRO_PATH_CLOSE_PATH, 1); break;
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

// One drawing operation as the back-end was handed it.
struct Operation {
    enum Kind { fill, line, glyph } kind = fill;
    // fill: x y w h, line: x1 y1 x2 y2, glyph: tx ty sx sy; then the colour
    double v[8] = {};
    const t_jsvg *document = nullptr;
    unsigned long long serial = 0;  // the document's

    bool operator==(const Operation &o) const {
        if (kind != o.kind || serial != o.serial || document != o.document) return false;
        for (int i = 0; i < 8; ++i)
            if (!(v[i] == o.v[i]) && !(std::isnan(v[i]) && std::isnan(o.v[i]))) return false;
        return true;
    }
};

void set_colour(cairo_t *cr, const t_jrgba &c) {
    cairo_set_source_rgba(cr, colour_unit(c.red), colour_unit(c.green), colour_unit(c.blue),
                          colour_unit(c.alpha));
}

class CairoBackend final : public Backend {
public:
    explicit CairoBackend(double scale) : scale_(scale) {}
    ~CairoBackend() override { release(); }

    bool begin(double width, double height) override {
        finish();
        int w = 0, h = 0;
        if (!raster_size(width, height, scale_, w, h)) {
            release();
            return false;
        }
        width_ = width;
        height_ = height;
        last_.swap(current_);
        current_.clear();
        // a picture of another size shares nothing with the last one
        if (!surface_ || w != cairo_image_surface_get_width(surface_) ||
            h != cairo_image_surface_get_height(surface_)) {
            release();
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cr_ = cairo_create(surface_);
            if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
                release();
                return false;
            }
            cairo_scale(cr_, scale_, scale_);
            last_.clear();
        }
        repeating_ = !last_.empty();
        return true;
    }

    void fill(double x, double y, double w, double h, const t_jrgba &c) override {
        submit({Operation::fill, {x, y, w, h, c.red, c.green, c.blue, c.alpha}});
    }

    void line(Point a, Point b, const t_jrgba &c) override {
        submit({Operation::line, {a.x, a.y, b.x, b.y, c.red, c.green, c.blue, c.alpha}});
    }

    void glyph(const t_jsvg &doc, const Transform &t) override {
        submit({Operation::glyph, {t.tx, t.ty, t.sx, t.sy}, &doc, doc.serial});
    }

    void end() override { finish(); }

    t_err document(std::string &bytes) const override {
        if (!surface_) return ERR_GENERIC;
        cairo_surface_flush(surface_);
        bytes.clear();
        cairo_write_func_t append = [](void *closure, const unsigned char *data,
                                       unsigned int length) {
            auto *to = static_cast<std::string *>(closure);
            try {
                to->append(reinterpret_cast<const char *>(data), length);
            } catch (const std::bad_alloc &) {
                return CAIRO_STATUS_NO_MEMORY;
            }
            return CAIRO_STATUS_SUCCESS;
        };
        cairo_status_t status = cairo_surface_write_to_png_stream(surface_, append, &bytes);
        if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
        if (status != CAIRO_STATUS_SUCCESS) return PLEXO_ERR_IO;
        return ERR_NONE;
    }

private:
    // Takes the next operation of the paint: passed over while the paint
    // repeats the last one, drawn once it goes its own way.
    void submit(const Operation &op) {
        if (!cr_) return;
        if (repeating_) {
            const std::size_t i = current_.size();
            if (i < snapshot_at_ && i < last_.size() && op == last_[i]) {
                current_.push_back(op);
                return;
            }
            catch_up();
        }
        current_.push_back(op);
        draw(op);
    }

    // Brings the picture to what the operations passed over would have made:
    // the snapshot when they reach it, else a fresh picture with them drawn.
    // The picture as it then is becomes the snapshot for the next paint.
    void catch_up() {
        repeating_ = false;
        const std::size_t done = current_.size();
        unsigned char *pixels = cairo_image_surface_get_data(surface_);
        const std::size_t bytes = picture_bytes();
        cairo_surface_flush(surface_);
        if (done == snapshot_at_ && snapshot_.size() == bytes) {
            std::copy(snapshot_.begin(), snapshot_.end(), pixels);
            cairo_surface_mark_dirty(surface_);
            return;
        }
        std::fill(pixels, pixels + bytes, 0);
        cairo_surface_mark_dirty(surface_);
        for (const Operation &op : current_) draw(op);
        take_snapshot(done);
    }

    std::size_t picture_bytes() const {
        return static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) *
               static_cast<std::size_t>(cairo_image_surface_get_height(surface_));
    }

    // The picture as it is, after the first `done` operations of the paint.
    void take_snapshot(std::size_t done) {
        const unsigned char *pixels = cairo_image_surface_get_data(surface_);
        cairo_surface_flush(surface_);
        forget_snapshot();  // until the new one is whole
        snapshot_.assign(pixels, pixels + picture_bytes());
        snapshot_at_ = done;
    }

    // No snapshot: the next paint draws from nothing. The array keeps its
    // room, so that taking the next snapshot seldom asks for memory.
    void forget_snapshot() {
        snapshot_.clear();
        snapshot_at_ = 0;
    }

    // The paint under way is complete: if it only repeated the last one, the
    // picture is made now; a first paint is kept whole as the snapshot.
    void finish() {
        if (!cr_) return;
        if (repeating_) {
            catch_up();
        } else if (last_.empty() && snapshot_at_ != current_.size()) {
            take_snapshot(current_.size());
        }
    }

    void draw(const Operation &op) {
        const double *v = op.v;
        const t_jrgba c{v[4], v[5], v[6], v[7]};
        switch (op.kind) {
            case Operation::fill: draw_fill(v[0], v[1], v[2], v[3], c); break;
            case Operation::line: draw_line({v[0], v[1]}, {v[2], v[3]}, c); break;
            case Operation::glyph: draw_glyph(*op.document, {v[2], v[3], v[0], v[1]}); break;
        }
    }

    void draw_fill(double x, double y, double w, double h, const t_jrgba &c) {
        if (!all_finite({x, y, w, h})) return;
        if (!clip_rectangle(x, y, w, h, width_, height_, margin)) return;
        cairo_new_path(cr_);
        cairo_rectangle(cr_, x, y, w, h);
        set_colour(cr_, c);
        cairo_fill(cr_);
    }

    void draw_line(Point a, Point b, const t_jrgba &c) {
        if (!all_finite({a.x, a.y, b.x, b.y})) return;
        cairo_new_path(cr_);
        cairo_move_to(cr_, a.x, a.y);
        cairo_line_to(cr_, b.x, b.y);
        cairo_set_line_width(cr_, 1);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
        set_colour(cr_, c);
        cairo_stroke(cr_);
    }

    void draw_glyph(const t_jsvg &doc, const Transform &t) {
        // a scale of zero, or one so small or large that its square leaves
        // the doubles, would leave cairo's matrix singular, which stops it
        // for good; such a glyph covers nothing or everything anyway
        if (!all_finite({t.sx, t.sy, t.tx, t.ty}) || !invertible_scale(t, scale_)) return;
        if (doc.view_box.width <= 0 || doc.view_box.height <= 0) return;
        if (!glyph_meets_picture(doc.view_box, t, width_, height_, margin)) return;
        const std::vector<CairoOutline> &outlines = outlines_of(doc);
        if (outlines.empty()) return;
        cairo_save(cr_);
        cairo_translate(cr_, t.tx, t.ty);
        cairo_scale(cr_, t.sx, t.sy);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        for (const CairoOutline &outline : outlines) {
            cairo_new_path(cr_);
            cairo_path_t path{CAIRO_STATUS_SUCCESS,
                              const_cast<cairo_path_data_t *>(outline.data.data()),
                              static_cast<int>(outline.data.size())};
            cairo_append_path(cr_, &path);
            cairo_set_source_rgb(cr_, outline.red, outline.green, outline.blue);
            cairo_fill(cr_);
        }
        cairo_restore(cr_);
    }

    void release() {
        if (cr_) cairo_destroy(cr_);
        if (surface_) cairo_surface_destroy(surface_);
        cr_ = nullptr;
        surface_ = nullptr;
        last_.clear();
        current_.clear();
        forget_snapshot();
        repeating_ = false;
    }

    double scale_;
    double width_ = 0, height_ = 0;  // the box's size, of the paint under way
    cairo_surface_t *surface_ = nullptr;
    cairo_t *cr_ = nullptr;
    std::vector<Operation> last_, current_;  // of the last paint, of this one
    std::vector<unsigned char> snapshot_;    // the picture after snapshot_at_ operations
    std::size_t snapshot_at_ = 0;
    bool repeating_ = false;  // this paint has only repeated the last so far
};

}  // namespace

std::unique_ptr<Backend> make_cairo_backend(double scale) {
    return std::make_unique<CairoBackend>(scale);
}

}  // namespace plexo::graphics
