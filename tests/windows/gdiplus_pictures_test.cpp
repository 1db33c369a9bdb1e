// Raster pictures on Windows: boxes painted through GDI+ under Wine look
// like the reference pictures that the native raster back-end made, within
// the antialiasing differences of two renderers.
#ifdef _WIN32

#include "support/box_fixture.h"
#include "windows/gdiplus_png.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace box_test;

namespace {

// An unset variable gives the current folder, so the paths built from it become relative ones such
// as ./gdiplus_doubled.png.
std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : ".";
}

// The largest difference among the four 8-bit channels, alpha included. For 0xff102030 and
// 0xff142060 the differences are 0, 4, 0 and 48, so the result is 48, which a tolerance of 48
// still accepts.
int channel_distance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int d = std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
        most = d > most ? d : most;
    }
    return most;
}

// The share of pixels where some channel differs by more than `tolerance`.
double differing_share(const gdiplus_png::picture &a, const gdiplus_png::picture &b, int tolerance)
{
    // Both pictures must have the same size: the loops run over a's width and height and read b at
    // the same places without a check.
    std::size_t differing = 0;
    for (unsigned y = 0; y < a.height; ++y)
        for (unsigned x = 0; x < a.width; ++x)
            if (channel_distance(a.at(x, y), b.at(x, y)) > tolerance) ++differing;
    return static_cast<double>(differing) / (double(a.width) * a.height);
}

// One box to paint: `saved` is given to make_box when the box is made, then `messages` are sent to
// it in order. `reference` names both the golden picture and the file written for comparison.
struct picture_case {
    const char *reference;   // tests/display/golden/NAME.png
    std::vector<std::pair<std::string, std::string>> saved;
    std::vector<std::string> messages;
};

const picture_case picture_cases[] = {
    {"default_c4", {}, {}},
    {"coloured_sharp", {{"bgcolor", "0.92 0.95 1. 1."}, {"fgcolor", "0.1 0.25 0.6 1."}}, {"61"}},
    {"chord_c4_to_g4", {{"mode", "1"}}, {"60", "62", "64", "65", "67"}},
};

class GdiplusPictures : public box_fixture {
protected:
    // The base fixture is set up before the view is made, and TearDown goes the other way round,
    // freeing the view first.
    void SetUp() override
    {
        box_fixture::SetUp();
        view_ = plexo_view_new(PLEXO_VIEW_PNG, 1);
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override
    {
        plexo_view_free(view_);
        box_fixture::TearDown();
    }
    plexo_view *view_ = nullptr;
};

TEST_F(GdiplusPictures, BoxesLookLikeTheNativeReferencePictures)
{
    // All cases share one view, so each picture must be written before the next box is painted. A
    // failed ASSERT ends the whole test, leaving later cases unrun.
    for (const picture_case &c : picture_cases) {
        SCOPED_TRACE(c.reference);
        t_object *box = make_box(c.saved);
        ASSERT_NE(box, nullptr);
        for (const std::string &m : c.messages) send(box, m);
        ASSERT_EQ(plexo_box_paint(box, view_), 0);
        // The picture stays in the build folder after the test, and the failure messages print its
        // path so that it can be looked at.
        std::string rendered = environment("PLEXO_BUILD_DIR") + "/gdiplus_" + c.reference + ".png";
        ASSERT_EQ(plexo_view_write(view_, rendered.c_str()), 0);

        gdiplus_png::picture ours, reference;
        ASSERT_TRUE(gdiplus_png::read(rendered, ours)) << rendered;
        std::string reference_path =
            environment("PLEXO_SOURCE_DIR") + "/tests/display/golden/" + c.reference + ".png";
        ASSERT_TRUE(gdiplus_png::read(reference_path, reference)) << reference_path;
        // Equal sizes are a precondition of differing_share, so a mismatch has to stop the test
        // here. With the limit of 0.005 below, a picture of 75 by 198 pixels (14850) may have at
        // most 74 that differ.
        ASSERT_EQ(ours.width, reference.width);
        ASSERT_EQ(ours.height, reference.height);
        // Edges are antialiased differently; shapes, places and colours
        // must agree.
        EXPECT_LE(differing_share(ours, reference, 48), 0.005) << rendered;
    }
}

TEST_F(GdiplusPictures, WritingBeforeAnyPaintOrToAMissingFolderFails)
{
    // The view holds no painting yet, which gives a different error from the file failure below.
    // Painting the box first makes sure that the second write can fail only for its folder.
    EXPECT_EQ(plexo_view_write(view_, "never.png"), ERR_GENERIC);
    t_object *box = make_box();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(plexo_box_paint(box, view_), 0);
    std::string missing = environment("PLEXO_BUILD_DIR") + "/no-such-folder/box.png";
    EXPECT_EQ(plexo_view_write(view_, missing.c_str()), PLEXO_ERR_IO);
}

TEST_F(GdiplusPictures, ScaleMultipliesThePixelSize)
{
    // The fixture's view has scale 1, so this test makes its own and must free it itself.
    plexo_view *doubled = plexo_view_new(PLEXO_VIEW_PNG, 2);
    ASSERT_NE(doubled, nullptr);
    t_object *box = make_box();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(plexo_box_paint(box, doubled), 0);
    std::string rendered = environment("PLEXO_BUILD_DIR") + "/gdiplus_doubled.png";
    ASSERT_EQ(plexo_view_write(doubled, rendered.c_str()), 0);
    plexo_view_free(doubled);
    gdiplus_png::picture p;
    ASSERT_TRUE(gdiplus_png::read(rendered, p));
    // At scale 2 the picture is 150 by 396, so the default box measures 75 by 198 at scale 1.
    EXPECT_EQ(p.width, 150u);
    EXPECT_EQ(p.height, 396u);
}

}  // namespace

#endif
