// The raster back-end: a paint written as PNG at the box's size times the
// view's scale, read back with cairo to look at a few pixels. Where this
// build has no raster back-end, writing reports so and the test stops there.
#include "display/glyph_metrics.h"
#include "runtime/graphics_fixture.h"

#include <cstdint>

#if !defined(_WIN32) && __has_include(<cairo/cairo.h>)
#include <cairo/cairo.h>
#include <dlfcn.h>
#define GRAPHICS_TEST_READS_PNG 1
#endif

using namespace graphics_test;

namespace {

struct picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
    // 0x01020304 (no colour drawn here) outside the picture
    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0x01020304;
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
};

#if defined(GRAPHICS_TEST_READS_PNG)
// cairo is loaded with the runtime; its functions are found at run time so
// that the test needs no link of its own.
template <typename F>
F cairo_function(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

bool read_png(const std::string &path, picture &p) {
    auto load = cairo_function<decltype(&cairo_image_surface_create_from_png)>("cairo_image_surface_create_from_png");
    auto status = cairo_function<decltype(&cairo_surface_status)>("cairo_surface_status");
    auto width = cairo_function<decltype(&cairo_image_surface_get_width)>("cairo_image_surface_get_width");
    auto height = cairo_function<decltype(&cairo_image_surface_get_height)>("cairo_image_surface_get_height");
    auto stride = cairo_function<decltype(&cairo_image_surface_get_stride)>("cairo_image_surface_get_stride");
    auto data = cairo_function<decltype(&cairo_image_surface_get_data)>("cairo_image_surface_get_data");
    auto destroy = cairo_function<decltype(&cairo_surface_destroy)>("cairo_surface_destroy");
    if (!load || !status || !width || !height || !stride || !data || !destroy) return false;
    cairo_surface_t *s = load(path.c_str());
    bool ok = status(s) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        p.width = width(s);
        p.height = height(s);
        const unsigned char *bytes = data(s);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.pixels.push_back(reinterpret_cast<const std::uint32_t *>(bytes + y * stride(s))[x]);
    }
    destroy(s);
    return ok;
}
#endif

constexpr std::uint32_t white = 0xffffffff, red = 0xffff0000, blue = 0xff0000ff;

class Raster : public GlyphTest {
protected:
    // Paints on a PNG view of `scale`, writes and reads the picture back;
    // false (the test skipped) where there is no raster back-end or no cairo
    // to read the picture with (the Windows tree checks its own pictures).
    bool render(double scale, std::function<void(t_jgraphics *)> script, picture &p) {
        view_holder v(PLEXO_VIEW_PNG, scale);
        EXPECT_EQ(paint(v.view, std::move(script)), ERR_NONE);
        temp_file out("raster.png");
        t_err status = plexo_view_write(v.view, out.path.c_str());
        if (status == PLEXO_ERR_NO_BACKEND) return false;
        EXPECT_EQ(status, ERR_NONE);
        // the picture in memory, which a save writes, is the written one
        const char *bytes = nullptr;
        size_t length = 0;
        EXPECT_EQ(plexo_view_document(v.view, &bytes, &length), ERR_NONE);
        EXPECT_EQ(std::string(bytes, length), read_file(out.path));
#if defined(GRAPHICS_TEST_READS_PNG)
        EXPECT_TRUE(read_png(out.path, p)) << "cannot read " << out.path;
#endif
        return !p.pixels.empty();
    }
};

}  // namespace

// A white box with a red square glyph of 5 x 5 units at (5, 5) and a blue
// line across at y = 15, at twice the size.
TEST_F(Raster, DrawsFillsGlyphsAndLinesAtTheViewScale) {
    resize(20, 20);
    picture p;
    bool drawn = render(2, [&](t_jgraphics *g) {
        t_jrgba paper{1, 1, 1, 1}, ink{0, 0, 1, 1};
        jgraphics_set_source_jrgba(g, &paper);
        jgraphics_rectangle(g, 0, 0, 20, 20);
        jgraphics_fill(g);
        jgraphics_save(g);
        jgraphics_translate(g, 5, 5);
        jgraphics_scale(g, 0.5, 0.5);
        jsvg_render(square_.get(), g);
        jgraphics_restore(g);
        line_drawer *d = qd_new(g);
        qd_SetForeJColor(d, &ink);
        qd_LineSegment(d, 0, 15, 20, 15);
        freeobject(reinterpret_cast<t_object *>(d));
    }, p);
    if (!drawn) GTEST_SKIP() << "no raster back-end or PNG reader in this build";
    ASSERT_EQ(p.width, 40);
    ASSERT_EQ(p.height, 40);
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    const Probe probes[] = {
        {2, 2, white},   {10, 10, red},  {19, 19, red},   {21, 21, white}, {9, 9, white},
        {5, 29, blue},   {35, 30, blue}, {5, 27, white},  {5, 32, white},
    };
    for (const Probe &probe : probes) {
        SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
        EXPECT_EQ(p.at(probe.x, probe.y), probe.colour) << std::hex << p.at(probe.x, probe.y);
    }
}

// The object's own glyph document, recoloured as the object does it, drawn
// at the staff's scale: the note head's middle is in the new colour.
TEST_F(Raster, DrawsAModuleGlyphInItsFill) {
    const char *source = std::getenv("PLEXO_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "PLEXO_SOURCE_DIR is not set";
    std::string text = read_file(std::string(source) + "/resources/pitchstaff-notehead.svg");
    const std::string marker = glyph_colour_marker;
    std::size_t at = text.find(marker);
    ASSERT_NE(at, std::string::npos);
    text.replace(at + marker.size() - 6, 6, "0000ff");   // the marker's colour digits
    t_jsvg *head = jsvg_create_from_xmlstring(text.c_str());
    ASSERT_NE(head, nullptr);
    resize(20, 20);
    picture p;
    bool drawn = render(1, [&](t_jgraphics *g) {
        jgraphics_save(g);
        jgraphics_translate(g, 2, 2);
        jgraphics_scale(g, 0.5, 0.5);
        jsvg_render(head, g);
        jgraphics_restore(g);
    }, p);
    jsvg_destroy(head);
    if (!drawn) GTEST_SKIP() << "no raster back-end or PNG reader in this build";
    EXPECT_EQ(p.at(2 + 7, 2 + 6), blue);   // the head's middle (13.6, 12.1 units)
    EXPECT_EQ(p.at(1, 1), 0u);             // untouched pixels stay transparent
    EXPECT_EQ(p.at(18, 18), 0u);
}

// A glyph at zero size draws nothing and must not stop what follows.
TEST_F(Raster, AZeroSizedGlyphLeavesTheRestOfThePaint) {
    resize(4, 4);
    picture p;
    bool drawn = render(1, [&](t_jgraphics *g) {
        jgraphics_save(g);
        jgraphics_scale(g, 0, 0);
        jsvg_render(square_.get(), g);
        jgraphics_restore(g);
        t_jrgba ink{0, 0, 1, 1};
        jgraphics_set_source_jrgba(g, &ink);
        jgraphics_rectangle(g, 0, 0, 4, 4);
        jgraphics_fill(g);
    }, p);
    if (!drawn) GTEST_SKIP() << "no raster back-end or PNG reader in this build";
    EXPECT_EQ(p.at(2, 2), blue);
}

// Numbers far beyond any pixel, in a transform, a line or a fill, draw
// what falls inside the picture and must not stop the drawing that
// follows.
TEST_F(Raster, CoordinatesBeyondAnyPixelLeaveTheRestOfThePaint) {
    struct Case {
        const char *name;
        std::function<void(t_jgraphics *)> draw;
        std::uint32_t corner = 0;  // the colour left at (3, 3)
    };
    auto glyph_scaled = [&](double scale) {
        return [&, scale](t_jgraphics *g) {
            jgraphics_save(g);
            jgraphics_scale(g, scale, scale);
            jsvg_render(square_.get(), g);
            jgraphics_restore(g);
        };
    };
    auto glyph_moved = [&](t_jgraphics *g, double x, double y) {
        jgraphics_save(g);
        jgraphics_translate(g, x, y);
        jsvg_render(square_.get(), g);
        jgraphics_restore(g);
    };
    svg_ptr vast = make_svg(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1e300px\" height=\"1e300px\" "
        "viewBox=\"0 0 1e300 1e300\"><path style=\"fill:#ff0000\" d=\"M 1e299 1e299 H 1e300 V 1e300 Z\"/></svg>");
    ASSERT_NE(vast, nullptr);
    const Case cases[] = {
        {"a glyph document larger than any picture",
         [&](t_jgraphics *g) { jsvg_render(vast.get(), g); }},
        {"a glyph scaled beyond any size", glyph_scaled(1e200)},
        {"a glyph scaled near the largest size", glyph_scaled(1e150), red},
        {"a glyph shrunk below any size", glyph_scaled(1e-200)},
        {"a glyph moved beyond any place",
         [&](t_jgraphics *g) {
             jgraphics_save(g);
             jgraphics_translate(g, 1e300, -1e300);
             jsvg_render(square_.get(), g);
             jgraphics_restore(g);
         }},
        // cairo keeps coordinates in 24.8 fixed point, which wraps a few
        // million pixels out: a far-off glyph must not come back inside
        {"a glyph moved far above the picture",
         [&](t_jgraphics *g) { glyph_moved(g, 0, -1.6777214e7); }},
        {"a glyph moved far below the picture",
         [&](t_jgraphics *g) { glyph_moved(g, 0, 3.3554434e7); }},
        {"a glyph moved far to the left of the picture",
         [&](t_jgraphics *g) { glyph_moved(g, -3.3554434e7, 0); }},
        {"a glyph moved far to the right of the picture",
         [&](t_jgraphics *g) { glyph_moved(g, 1.6777218e7, 0); }},
        {"a line beyond any place",
         [&](t_jgraphics *g) {
             line_drawer *d = qd_new(g);
             qd_LineSegment(d, -1e300, 1e300, 1e300, 1e300);
             qd_LineSegment(d, 1e10, 1e10, 2e10, 3e10);
             freeobject(reinterpret_cast<t_object *>(d));
         }},
        {"a line from far outside across the picture",
         [&](t_jgraphics *g) {
             line_drawer *d = qd_new(g);
             qd_LineSegment(d, -1e10, 3.5, 1e10, 3.5);
             freeobject(reinterpret_cast<t_object *>(d));
         },
         0xff000000},
        {"a fill beyond any place",
         [&](t_jgraphics *g) {
             jgraphics_rectangle(g, 1e300, 1e300, 1e300, 1e300);
             jgraphics_rectangle(g, 1e10, 1e10, 1, 1);
             jgraphics_fill(g);
         }},
        {"a fill from far outside over the picture",
         [&](t_jgraphics *g) {
             jgraphics_rectangle(g, -1e10, -1e10, 1e10 + 4, 1e10 + 4);
             jgraphics_fill(g);
         },
         0xff000000},
    };
    resize(4, 4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        picture p;
        bool drawn = render(1, [&](t_jgraphics *g) {
            c.draw(g);
            t_jrgba ink{0, 0, 1, 1};
            jgraphics_set_source_jrgba(g, &ink);
            jgraphics_rectangle(g, 0, 0, 2, 2);
            jgraphics_fill(g);
        }, p);
        if (!drawn) GTEST_SKIP() << "no raster back-end or PNG reader in this build";
        EXPECT_EQ(p.at(1, 1), blue) << std::hex << p.at(1, 1);
        EXPECT_EQ(p.at(3, 3), c.corner) << std::hex << p.at(3, 3);
    }
}

TEST_F(Raster, PicturesBeyondTheRasterLimitAreRefused) {
    view_holder huge(PLEXO_VIEW_PNG, 1000);
    resize(75, 198);
    t_err status = paint(huge.view, [](t_jgraphics *) {});
    temp_file out("huge.png");
    if (plexo_view_write(huge.view, out.path.c_str()) == PLEXO_ERR_NO_BACKEND)
        GTEST_SKIP() << "no raster back-end in this build";
    EXPECT_EQ(status, ERR_GENERIC);
}

TEST_F(Raster, AnEmptyBoxStillGivesAPicture) {
    resize(0, 0);
    picture p;
    if (!render(1, [](t_jgraphics *) {}, p)) GTEST_SKIP() << "no raster back-end or PNG reader in this build";
    EXPECT_EQ(p.width, 1);
    EXPECT_EQ(p.height, 1);
}
