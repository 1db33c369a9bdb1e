// backend.hpp: the one interface through which a paint reaches a picture.
// A graphics context turns the host's drawing calls into device-space
// operations (coordinates already through the current transform) and hands
// each to the back-ends of its view: the recording (always), and one that
// makes a picture (cairo raster, SVG vector, GDI+ raster).
#pragma once

#include "../internal.hpp"
#include "svg_document.hpp"
#include "transform.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace plexo::graphics {

class Backend {
public:
    virtual ~Backend() = default;
    // A fresh paint of a box `width` x `height` units: forget the last one.
    // False when the picture cannot be made (too large, no memory).
    virtual bool begin(double width, double height) = 0;
    // A rectangle in device units, filled with `colour`.
    virtual void fill(double x, double y, double width, double height, const t_jrgba &colour) = 0;
    // The line drawer's colour changed (only the recording cares).
    virtual void colour(const t_jrgba &) {}
    // A segment in device units, in the line drawer's colour.
    virtual void line(Point from, Point to, const t_jrgba &colour) = 0;
    // A document drawn with its viewBox origin at (t.tx, t.ty), one document
    // unit becoming (t.sx, t.sy) device units.
    virtual void glyph(const t_jsvg &document, const Transform &t) = 0;
    // The operations between these two come from a layer the box drew
    // once (jbox_paint_layer): the list `layer` (a number no other list of
    // operations has) through `at`. A back-end may keep what they make.
    virtual void layer_begin(unsigned long long /*layer*/, const Transform & /*at*/) {}
    virtual void layer_end() {}
    // Just after layer_begin, the layer's `count` operations: a back-end
    // whose last paint had the same layer, through the same transform, at
    // this same place (counted in what it keeps of operations) may repeat
    // what it made of them then and return true; otherwise it is handed
    // them one by one.
    virtual bool layer_again(std::size_t /*count*/) { return false; }
    // The paint begun last is complete: nothing more will be drawn until the
    // next begin.
    virtual void end() {}
    // Writes the last paint to `path`: ERR_NONE, PLEXO_ERR_IO, or ERR_GENERIC
    // when nothing has been painted.
    virtual t_err write(const char *path) const;
    // The last paint as the bytes of its file: ERR_NONE, PLEXO_ERR_IO when
    // the picture cannot be encoded, ERR_GENERIC when nothing has been
    // painted.
    virtual t_err document(std::string &bytes) const = 0;
};

// Keeps the operations of the last paint as plexo_draw_op records; writes
// them as `.draw` lines. A line colour is recorded when it changes: a second
// line drawer of a paint set to the colour of the first records nothing.
class RecordingBackend final : public Backend {
public:
    bool begin(double width, double height) override;
    void fill(double x, double y, double width, double height, const t_jrgba &colour) override;
    void colour(const t_jrgba &colour) override;
    void line(Point from, Point to, const t_jrgba &colour) override;
    void glyph(const t_jsvg &document, const Transform &t) override;
    t_err document(std::string &text) const override;
    void layer_begin(unsigned long long layer, const Transform &at) override;
    void layer_end() override;
    bool layer_again(std::size_t count) override;

    std::size_t op_count() const { return count_; }
    const plexo_draw_op &op(std::size_t i) const { return ops_[i]; }

private:
    // Where a paint's first layer lay in it, and the line colour before it.
    struct LayerMark {
        unsigned long long layer = 0;  // 0: none
        Transform at;
        std::size_t start = 0, count = 0;
        t_jrgba colour_before{}, colour_after{};
        bool had_colour_before = false, has_colour_after = false;
    };
    plexo_draw_op &add(int kind, std::initializer_list<double> values);

    // This paint's first count_ operations, then what is left of the ones
    // before: a paint writes over the last one's in place, so that a layer
    // it repeats at the same place is there already.
    std::vector<plexo_draw_op> ops_;
    std::size_t count_ = 0, last_count_ = 0;
    LayerMark mark_, last_mark_, pending_;
    t_jrgba line_colour_{};  // the last colour recorded in this paint
    bool has_colour_ = false;
    bool painted_ = false;
};

// Writes an SVG document of the paint.
std::unique_ptr<Backend> make_svg_backend();
// The document is being destroyed: SVG views forget its formatted group.
void forget_svg_group(const t_jsvg &document);
#if defined(PLEXO_HAVE_CAIRO)
// Renders into a cairo image of the box's size times `scale` pixels; writes
// PNG.
std::unique_ptr<Backend> make_cairo_backend(double scale);
// Forgets the static parts of pictures the cairo views share.
void forget_cairo_static_parts();
#endif
#if defined(PLEXO_HAVE_GDIPLUS)
// Renders with GDI+ from the documents' parsed outlines; writes PNG.
std::unique_ptr<Backend> make_gdiplus_backend(double scale);
#endif

// Whether all the values are finite numbers (picture back-ends leave out
// operations that are not).
inline bool all_finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// A colour component as every picture takes it: NaN is 0, and a value
// outside 0..1 is held at the nearer end.
inline double colour_unit(double c) { return std::isnan(c) ? 0 : std::clamp(c, 0.0, 1.0); }
// The same component as a byte of 0..255, rounded.
inline int colour_byte(double c) { return static_cast<int>(std::lround(colour_unit(c) * 255)); }

// The pixel size of a raster picture of a box `width` x `height` at `scale`:
// rounded up, at least 1 each way; false beyond 32767 pixels a side (what
// both raster libraries take) or 64 million pixels in all.
inline bool raster_size(double width, double height, double scale, int &pixels_wide,
                        int &pixels_high) {
    constexpr double largest = 32767;
    double w = width * scale, h = height * scale;
    if (!all_finite({w, h})) return false;
    w = w < 1 ? 1 : std::ceil(w);
    h = h < 1 ? 1 : std::ceil(h);
    // A picture of more than 64 million pixels (256 MiB of image) is refused:
    // a box stretched by mistake must not take the machine's memory.
    constexpr double largest_area = 64.0 * 1024 * 1024;
    if (w > largest || h > largest || w * h > largest_area) return false;
    pixels_wide = static_cast<int>(w);
    pixels_high = static_cast<int>(h);
    return true;
}

// Cuts a rectangle (width and height >= 0) to the part that can touch a
// picture of `width` x `height` units, `margin` units around it included;
// false when nothing is left. Raster libraries keep coordinates in a narrow
// fixed-point or float range, which numbers far outside the picture would
// leave, and then draw in the wrong place.
inline bool clip_rectangle(double &x, double &y, double &w, double &h, double width, double height,
                           double margin) {
    double left = std::max(x, -margin), top = std::max(y, -margin);
    double right = std::min(x + w, width + margin), bottom = std::min(y + h, height + margin);
    if (!(right > left) || !(bottom > top)) return false;
    x = left;
    y = top;
    w = right - left;
    h = bottom - top;
    return true;
}

// Whether a glyph whose viewBox is drawn through `t` (as Backend::glyph
// places it) can touch a picture of `width` x `height` units, `margin` units
// around it included. Like a fill beyond the picture, a glyph far outside it
// is left out: raster libraries would wrap its coordinates back inside.
inline bool glyph_meets_picture(const ViewBox &box, const Transform &t, double width, double height,
                                double margin) {
    double x0 = t.tx, x1 = t.tx + t.sx * box.width;
    double y0 = t.ty, y1 = t.ty + t.sy * box.height;
    return std::max(x0, x1) > -margin && std::min(x0, x1) < width + margin &&
           std::max(y0, y1) > -margin && std::min(y0, y1) < height + margin;
}

// Whether a glyph drawn through `t`, and then scaled by `scale` into the
// picture, has a transform that a raster library can invert: a scale that
// is a finite number whose square is neither zero nor beyond the doubles.
inline bool invertible_scale(const Transform &t, double scale) {
    double sx = t.sx * scale, sy = t.sy * scale;
    double determinant = sx * sy;
    return std::isfinite(determinant) && determinant != 0;
}

// Writes `bytes` to the file at `path`, replacing it: ERR_NONE or
// PLEXO_ERR_IO.
t_err write_file(const char *path, const std::string &bytes);

}  // namespace plexo::graphics
