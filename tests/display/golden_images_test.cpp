// Whole boxes rendered to PNG by the raster back-end and compared with the
// reference pictures in tests/display/golden/. Run with PLEXO_UPDATE_GOLDEN=1
// to write the references anew (then look at them before committing).
#include "display_test_support.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#if PLEXO_HAVE_CAIRO
#include <cairo.h>
#endif

using namespace box_test;

namespace {

struct golden_case {
    const char *name;
    saved_entries saved;
    std::vector<std::string> messages;
};

const golden_case golden_cases[] = {
    {"default_c4", {}, {}},
    {"coloured_sharp",
     {{"bgcolor", "0.92 0.95 1. 1."}, {"fgcolor", "0.1 0.25 0.6 1."}},
     {"61"}},
    {"chord_c4_to_g4", {{"mode", "1"}}, {"60", "62", "64", "65", "67"}},
    {"extreme_notes", {{"mode", "1"}}, {"5", "-37", "-85", "115"}},
    {"bare_flat_without_staves", {{"staffs", "0"}, {"clefs", "0"}}, {"-85"}},
    /* heads and accidentals millions of units above the box stay out of it */
    {"far_off_notes", {{"mode", "1"}}, {"67108868", "-33554434", "60"}},
};

#if PLEXO_HAVE_CAIRO
/* Only a build that paints PNG pictures compares them. */
std::string source_dir()
{
    const char *root = std::getenv("PLEXO_SOURCE_DIR");
    return root ? root : ".";
}

std::string build_dir()
{
    const char *build = std::getenv("PLEXO_BUILD_DIR");
    return build ? build : ".";
}

bool updating() { return std::getenv("PLEXO_UPDATE_GOLDEN") != nullptr; }

/* The glyph artwork must be real for the pictures to mean anything. */
bool glyph_artwork_present()
{
    for (int slot = 0; slot < GLYPH_COUNT; ++slot) {
        const char *text = pitchstaff_globals.glyph_texts[slot];
        if (!text || !std::strstr(text, glyph_colour_marker) || !std::strstr(text, " d=\""))
            return false;
    }
    return true;
}

bool copy_file(const std::string &from, const std::string &to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() && out.good();
}

/* Pixels that differ in some channel by more than `channel_tolerance`, out
 * of all; -1 when the pictures cannot be read or differ in size. */
double differing_share(const std::string &a, const std::string &b, int channel_tolerance)
{
    cairo_surface_t *sa = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t *sb = cairo_image_surface_create_from_png(b.c_str());
    double share = -1;
    const bool readable = cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS &&
                          cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS;
    if (readable) {
        cairo_surface_flush(sa);
        cairo_surface_flush(sb);
    }
    if (readable && cairo_image_surface_get_width(sa) == cairo_image_surface_get_width(sb) &&
        cairo_image_surface_get_height(sa) == cairo_image_surface_get_height(sb) &&
        cairo_image_surface_get_format(sa) == cairo_image_surface_get_format(sb)) {
        const int width = cairo_image_surface_get_width(sa);
        const int height = cairo_image_surface_get_height(sa);
        const int stride_a = cairo_image_surface_get_stride(sa);
        const int stride_b = cairo_image_surface_get_stride(sb);
        const unsigned char *pa = cairo_image_surface_get_data(sa);
        const unsigned char *pb = cairo_image_surface_get_data(sb);
        long differing = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char *ca = pa + y * stride_a + 4 * x;
                const unsigned char *cb = pb + y * stride_b + 4 * x;
                for (int channel = 0; channel < 4; ++channel) {
                    if (std::abs(ca[channel] - cb[channel]) > channel_tolerance) {
                        ++differing;
                        break;
                    }
                }
            }
        }
        share = width * height > 0 ? static_cast<double>(differing) / (width * height) : 0;
    }
    cairo_surface_destroy(sa);
    cairo_surface_destroy(sb);
    return share;
}
#endif

class golden_images : public box_fixture {};

TEST_F(golden_images, boxes_look_like_their_reference_pictures)
{
#if !PLEXO_HAVE_CAIRO
    GTEST_SKIP() << "this build has no raster back-end";
#else
    if (!glyph_artwork_present())
        GTEST_SKIP() << "the glyph documents are placeholders or absent";
    const std::unique_ptr<plexo_view, void (*)(plexo_view *)> owned(
        plexo_view_new(PLEXO_VIEW_PNG, 1), plexo_view_free);
    plexo_view *view = owned.get();
    if (!view)
        GTEST_SKIP() << "no raster view in this build";
    for (const golden_case &c : golden_cases) {
        SCOPED_TRACE(c.name);
        t_object *box = make_box(c.saved);
        ASSERT_NE(box, nullptr);
        for (const std::string &m : c.messages)
            send(box, m);
        ASSERT_EQ(plexo_box_paint(box, view), 0);
        const std::string rendered = build_dir() + "/golden_" + c.name + ".png";
        ASSERT_EQ(plexo_view_write(view, rendered.c_str()), 0);
        const std::string reference = source_dir() + "/tests/display/golden/" + c.name + ".png";
        if (updating()) {
            EXPECT_TRUE(copy_file(rendered, reference)) << reference;
            continue;
        }
        const double share = differing_share(rendered, reference, 24);
        ASSERT_GE(share, 0) << "cannot compare " << rendered << " with " << reference
                            << " (regenerate with PLEXO_UPDATE_GOLDEN=1)";
        EXPECT_LE(share, 0.005) << rendered << " differs from " << reference;
    }
#endif
}

/* cairo's fixed-point coordinates wrap some millions of units out: a head
 * and sharp recorded far above the box once came back at its bottom edge,
 * too small a share of the picture for the comparison above to see. */
TEST_F(golden_images, notes_far_above_the_box_leave_the_space_below_the_staves_blank)
{
#if !PLEXO_HAVE_CAIRO
    GTEST_SKIP() << "this build has no raster back-end";
#else
    const std::unique_ptr<plexo_view, void (*)(plexo_view *)> owned(
        plexo_view_new(PLEXO_VIEW_PNG, 1), plexo_view_free);
    if (!owned)
        GTEST_SKIP() << "no raster view in this build";
    for (const char *far_off : {"67108868", "-67108868", "33554433", "-16777218"}) {
        SCOPED_TRACE(far_off);
        t_object *box = make_box({});
        ASSERT_NE(box, nullptr);
        send(box, far_off);
        ASSERT_EQ(plexo_box_paint(box, owned.get()), 0);
        const std::string rendered = build_dir() + "/far_off_note.png";
        ASSERT_EQ(plexo_view_write(owned.get(), rendered.c_str()), 0);
        cairo_surface_t *s = cairo_image_surface_create_from_png(rendered.c_str());
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(s);
        const int width = cairo_image_surface_get_width(s);
        const int height = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char *data = cairo_image_surface_get_data(s);
        int inked = 0;
        /* below the lowest staff line (171 units down in a 198-unit box) */
        for (int y = 176; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (reinterpret_cast<const uint32_t *>(data + y * stride)[x] != 0xffffffffu)
                    ++inked;
        cairo_surface_destroy(s);
        EXPECT_EQ(inked, 0);
        free_box(box);
    }
#endif
}

}  // namespace
