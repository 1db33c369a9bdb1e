// backend_gdiplus.cpp: the raster back-end on Windows, where there is no
// cairo. A paint draws with the system's GDI+ into an image of the
// box's size times the view's scale (at least one pixel each way, at most
// 32767): fills and lines as cairo draws them (pixel edges on whole
// coordinates, one-unit lines with butt ends), glyphs from the outlines that
// the runtime parsed once out of each document, filled with the document's
// own colours by the non-zero rule. Not every GDI+ antialiases (Wine's does
// not), so the paint is drawn sharp at `oversampling` times the size and
// each block of pixels averaged into one when the PNG is written: the edges
// come out the same on every system, and like cairo's.
#if defined(_WIN32) && defined(PLEXO_HAVE_GDIPLUS)

#include "backend.hpp"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace plexo::graphics {
namespace {

// How far beyond the picture a fill may reach (box units).
constexpr double margin = 16;
constexpr int oversampling = 4;
// Pictures larger than this are drawn at their own size, without smoothing.
constexpr double largest_oversampled_side = 8192;
// The PNG encoder's class id, as GDI+ registers it.
constexpr CLSID png_encoder = {
    0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

// GDI+ is started once, on the first raster view, and left running until
// the process ends (it must not be shut down from a DLL's unloading).
bool gdiplus_started() {
    static const bool started = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

BYTE channel(double c) { return static_cast<BYTE>(colour_byte(c)); }

Gdiplus::Color gdiplus_colour(const t_jrgba &c) {
    return Gdiplus::Color(channel(c.alpha), channel(c.red), channel(c.green), channel(c.blue));
}

// GDI+ works in floats; a double beyond their range does not convert, so it
// is held at the largest float.
Gdiplus::REAL real(double v) {
    constexpr double largest = std::numeric_limits<Gdiplus::REAL>::max();
    return static_cast<Gdiplus::REAL>(std::clamp(v, -largest, largest));
}

Gdiplus::PointF point_f(Point p) { return {real(p.x), real(p.y)}; }

// The outline of one path, mapped from document units to device units by
// `place`.
template <typename Place>
void add_outline(Gdiplus::GraphicsPath &path, const PathData &outline, Place place) {
    Point current, start;
    for (const Segment &s : outline.segments) {
        switch (s.kind) {
            case Segment::move:
                path.StartFigure();
                current = start = s.p[0];
                break;
            case Segment::line:
                path.AddLine(point_f(place(current)), point_f(place(s.p[0])));
                current = s.p[0];
                break;
            case Segment::cubic:
                path.AddBezier(point_f(place(current)), point_f(place(s.p[0])),
                               point_f(place(s.p[1])), point_f(place(s.p[2])));
                current = s.p[2];
                break;
            case Segment::close:
                path.CloseFigure();
                current = start;
                break;
        }
    }
}

// Copies premultiplied 32-bit pixels, row by row, out of the bitmap
// (ImageLockModeRead) or into it (ImageLockModeWrite); false when GDI+
// refuses.
bool transfer_pixels(Gdiplus::Bitmap &bitmap, std::vector<UINT32> &pixels, UINT width, UINT height,
                     Gdiplus::ImageLockMode direction) {
    Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data{};
    data.Width = width;
    data.Height = height;
    data.Stride = static_cast<INT>(width * 4);
    data.PixelFormat = PixelFormat32bppPARGB;
    data.Scan0 = pixels.data();
    if (bitmap.LockBits(&all, direction | Gdiplus::ImageLockModeUserInputBuf, PixelFormat32bppPARGB,
                        &data) != Gdiplus::Ok)
        return false;
    return bitmap.UnlockBits(&data) == Gdiplus::Ok;
}

class GdiplusBackend final : public Backend {
public:
    explicit GdiplusBackend(double scale) : scale_(scale) {}
    ~GdiplusBackend() override { release(); }

    bool begin(double width, double height) override {
        release();
        int pixels_wide = 0, pixels_high = 0;
        if (!raster_size(width, height, scale_, pixels_wide, pixels_high) || !gdiplus_started())
            return false;
        const double w = pixels_wide, h = pixels_high;
        factor_ = w * oversampling <= largest_oversampled_side &&
                          h * oversampling <= largest_oversampled_side
                      ? oversampling
                      : 1;
        auto bitmap = std::make_unique<Gdiplus::Bitmap>(
            static_cast<INT>(w) * factor_, static_cast<INT>(h) * factor_, PixelFormat32bppPARGB);
        if (bitmap->GetLastStatus() != Gdiplus::Ok) return false;
        auto graphics = std::make_unique<Gdiplus::Graphics>(bitmap.get());
        if (graphics->GetLastStatus() != Gdiplus::Ok) return false;
        graphics->Clear(Gdiplus::Color(0, 0, 0, 0));
        graphics->SetSmoothingMode(Gdiplus::SmoothingModeNone);
        // whole coordinates lie on pixel edges, as in cairo
        graphics->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        auto device_scale = real(scale_ * factor_);
        graphics->ScaleTransform(device_scale, device_scale);
        width_ = static_cast<UINT>(w);
        height_ = static_cast<UINT>(h);
        box_width_ = width;
        box_height_ = height;
        bitmap_ = std::move(bitmap);
        graphics_ = std::move(graphics);
        return true;
    }

    void fill(double x, double y, double w, double h, const t_jrgba &c) override {
        if (!graphics_ || !all_finite({x, y, w, h})) return;
        if (!clip_rectangle(x, y, w, h, box_width_, box_height_, margin)) return;
        Gdiplus::SolidBrush brush(gdiplus_colour(c));
        graphics_->FillRectangle(&brush, Gdiplus::RectF(real(x), real(y), real(w), real(h)));
    }

    // A one-unit line with butt ends is the rectangle around the segment,
    // filled (a pen of a fraction of a unit may be widened to a pixel); a
    // segment of no length covers nothing.
    void line(Point a, Point b, const t_jrgba &c) override {
        if (!graphics_ || !all_finite({a.x, a.y, b.x, b.y})) return;
        double dx = b.x - a.x, dy = b.y - a.y;
        double length = std::hypot(dx, dy);
        if (!(length > 0) || !std::isfinite(length)) return;
        Point half{-dy / length * 0.5, dx / length * 0.5};
        const Gdiplus::PointF corners[] = {
            point_f({a.x + half.x, a.y + half.y}), point_f({b.x + half.x, b.y + half.y}),
            point_f({b.x - half.x, b.y - half.y}), point_f({a.x - half.x, a.y - half.y})};
        Gdiplus::SolidBrush brush(gdiplus_colour(c));
        graphics_->FillPolygon(&brush, corners, 4);
    }

    void glyph(const t_jsvg &doc, const Transform &t) override {
        // a zero scale covers nothing, and GDI+ would refuse the degenerate
        // path; nor can it place a glyph whose scale leaves the doubles
        if (!graphics_ || !all_finite({t.sx, t.sy, t.tx, t.ty}) || !invertible_scale(t, scale_))
            return;
        if (doc.view_box.width <= 0 || doc.view_box.height <= 0) return;
        if (!glyph_meets_picture(doc.view_box, t, box_width_, box_height_, margin)) return;
        auto place = [&](Point p) { return t.apply({p.x - doc.view_box.x, p.y - doc.view_box.y}); };
        for (const GlyphPath &glyph_path : doc.paths) {
            if (!glyph_path.fill) continue;
            Gdiplus::GraphicsPath path(Gdiplus::FillModeWinding);
            add_outline(path, glyph_path.outline, place);
            const Rgb &rgb = *glyph_path.fill;
            Gdiplus::SolidBrush brush(Gdiplus::Color(255, rgb.r, rgb.g, rgb.b));
            graphics_->FillPath(&brush, &path);
        }
    }

    // The PNG is encoded into a stream in memory, whose bytes are copied out.
    t_err document(std::string &bytes) const override {
        if (!bitmap_) return ERR_GENERIC;
        graphics_->Flush(Gdiplus::FlushIntentionSync);
        std::unique_ptr<Gdiplus::Bitmap> picture = factor_ == 1 ? nullptr : averaged();
        Gdiplus::Bitmap *written = factor_ == 1 ? bitmap_.get() : picture.get();
        if (!written) return PLEXO_ERR_IO;
        IStream *stream = nullptr;
        if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) return PLEXO_ERR_IO;
        std::unique_ptr<IStream, void (*)(IStream *)> owned(stream,
                                                            [](IStream *s) { s->Release(); });
        if (written->Save(stream, &png_encoder, nullptr) != Gdiplus::Ok) return PLEXO_ERR_IO;
        HGLOBAL memory = nullptr;
        if (GetHGlobalFromStream(stream, &memory) != S_OK) return PLEXO_ERR_IO;
        STATSTG stat{};
        if (stream->Stat(&stat, STATFLAG_NONAME) != S_OK) return PLEXO_ERR_IO;
        const void *data = GlobalLock(memory);
        if (!data) return PLEXO_ERR_IO;
        try {
            bytes.assign(static_cast<const char *>(data),
                         static_cast<size_t>(stat.cbSize.QuadPart));
        } catch (...) {
            GlobalUnlock(memory);
            throw;
        }
        GlobalUnlock(memory);
        return ERR_NONE;
    }

private:
    void release() {
        graphics_.reset();
        bitmap_.reset();
    }

    // The picture at its own size: each factor_ x factor_ block of the
    // drawing averaged, in premultiplied colour so that edges over
    // transparency keep their colour. Null when GDI+ refuses.
    std::unique_ptr<Gdiplus::Bitmap> averaged() const {
        std::vector<UINT32> big(std::size_t{width_} * factor_ * height_ * factor_);
        if (!transfer_pixels(*bitmap_, big, width_ * factor_, height_ * factor_,
                             Gdiplus::ImageLockModeRead))
            return nullptr;
        std::vector<UINT32> small(std::size_t{width_} * height_);
        const UINT big_width = width_ * factor_;
        const UINT count = static_cast<UINT>(factor_ * factor_);
        for (UINT y = 0; y < height_; ++y)
            for (UINT x = 0; x < width_; ++x) {
                UINT sums[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < factor_; ++dy)
                    for (int dx = 0; dx < factor_; ++dx) {
                        UINT32 p =
                            big[std::size_t{y * factor_ + dy} * big_width + x * factor_ + dx];
                        for (int c = 0; c < 4; ++c) sums[c] += (p >> (8 * c)) & 0xff;
                    }
                UINT32 average = 0;
                for (int c = 0; c < 4; ++c) average |= ((sums[c] + count / 2) / count) << (8 * c);
                small[std::size_t{y} * width_ + x] = average;
            }
        auto picture = std::make_unique<Gdiplus::Bitmap>(
            static_cast<INT>(width_), static_cast<INT>(height_), PixelFormat32bppPARGB);
        if (picture->GetLastStatus() != Gdiplus::Ok ||
            !transfer_pixels(*picture, small, width_, height_, Gdiplus::ImageLockModeWrite))
            return nullptr;
        return picture;
    }

    double scale_;
    int factor_ = 1;
    UINT width_ = 0, height_ = 0;            // of the picture written
    double box_width_ = 0, box_height_ = 0;  // the box's size, of the paint under way
    std::unique_ptr<Gdiplus::Bitmap> bitmap_;
    std::unique_ptr<Gdiplus::Graphics> graphics_;  // draws into bitmap_; released first
};

}  // namespace

std::unique_ptr<Backend> make_gdiplus_backend(double scale) {
    return std::make_unique<GdiplusBackend>(scale);
}

}  // namespace plexo::graphics

#endif
