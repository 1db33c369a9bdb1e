// backend_cairo.cpp: the raster back-end on cairo. A paint draws into an
// image of the box's size times the view's scale (at least one pixel each
// way, at most cairo's 32767); fills and lines are drawn by cairo itself,
// glyphs by librsvg from the document's private copy of its text (parsed on
// the glyph's first render and kept with the document), so that a raster
// picture shows exactly what the document says. Written as PNG.
#include "backend.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

namespace plexo::graphics {
namespace {

// How far beyond the picture a fill may reach (box units): far enough for
// any antialiasing, near enough for cairo's 24.8 fixed-point coordinates.
constexpr double margin = 16;

// The librsvg handle of a document, or null when librsvg refused its text.
struct RsvgCache {
    RsvgHandle *handle = nullptr;
    ~RsvgCache() {
        if (handle) g_object_unref(handle);
    }
};

RsvgHandle *rsvg_handle_of(const t_jsvg &doc) {
    if (!doc.renderer_cache) {
        auto cache = std::make_shared<RsvgCache>();
        cache->handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8 *>(doc.text.data()),
                                                  doc.text.size(), nullptr);
        doc.renderer_cache = cache;
    }
    return static_cast<RsvgCache *>(doc.renderer_cache.get())->handle;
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
        RsvgHandle *handle = rsvg_handle_of(doc);
        if (!handle) return;
        cairo_save(cr_);
        cairo_translate(cr_, t.tx, t.ty);
        cairo_scale(cr_, t.sx, t.sy);
        RsvgRectangle viewport{0, 0, doc.view_box.width, doc.view_box.height};
        rsvg_handle_render_document(handle, cr_, &viewport, nullptr);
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
