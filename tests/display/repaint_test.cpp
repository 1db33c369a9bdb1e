// A raster view that paints the same box again and again starts each paint
// from what the last one left where they agree; the pictures must be
// exactly those of a view that paints once from nothing, whatever changed in
// between: notes, chords, colours, staves, the box's size.
#include "../support/box_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace box_test;

namespace {

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string picture_path(const char *name)
{
    const char *build = std::getenv("PLEXO_BUILD_DIR");
    return std::string(build ? build : ".") + "/repaint_" + name + ".png";
}

// One step: a message line to the box, or ".attr NAME VALUES" / ".size W H".
struct step {
    const char *what;
};

const step steps[] = {
    {"61"},        {"61"},          {"-61"},         {"mode 1"},       {"60 100"},
    {"64 100"},    {"67 100"},      {"64 0"},        {".attr fgcolor 0.8 0.1 0.1 1."},
    {"62 100"},    {".attr staffs 0"}, {".attr staffs 1"}, {".size 90 240"},
    {"72 100"},    {".size 75 198"}, {"clear"},       {"mode 0"},       {"E4 100"},
};

class repaint : public box_fixture {};

TEST_F(repaint, a_kept_view_paints_what_a_fresh_view_paints)
{
    plexo_view *kept = plexo_view_new(PLEXO_VIEW_PNG, 2.0);
    t_object *box = make_box();
    if (plexo_box_paint(box, kept) == PLEXO_ERR_NO_BACKEND) {
        plexo_view_free(kept);
        GTEST_SKIP() << "this build has no raster pictures";
    }
    for (const step &s : steps) {
        const std::string what = s.what;
        if (what.rfind(".attr ", 0) == 0) {
            const std::string rest = what.substr(6);
            const std::string name = rest.substr(0, rest.find(' '));
            std::vector<t_atom> v = atoms(rest.substr(rest.find(' ') + 1));
            ASSERT_EQ(plexo_attr_set(box, gensym(name.c_str()), static_cast<t_atom_long>(v.size()),
                                     v.data()),
                      0)
                << what;
        } else if (what.rfind(".size ", 0) == 0) {
            std::vector<t_atom> size = atoms(what.substr(6));
            t_atom rect[4];
            atom_setfloat(&rect[0], 0);
            atom_setfloat(&rect[1], 0);
            rect[2] = size[0];
            rect[3] = size[1];
            ASSERT_EQ(plexo_attr_set(box, gensym("patching_rect"), 4, rect), 0) << what;
        } else {
            send(box, what);
        }
        plexo_view *fresh = plexo_view_new(PLEXO_VIEW_PNG, 2.0);
        ASSERT_EQ(plexo_box_paint(box, kept), 0) << what;
        ASSERT_EQ(plexo_box_paint(box, fresh), 0) << what;
        ASSERT_EQ(plexo_view_write(kept, picture_path("kept").c_str()), 0) << what;
        ASSERT_EQ(plexo_view_write(fresh, picture_path("fresh").c_str()), 0) << what;
        plexo_view_free(fresh);
        EXPECT_TRUE(read_file(picture_path("kept")) == read_file(picture_path("fresh")))
            << "the kept view's picture differs after: " << what;
    }
    plexo_view_free(kept);
}

// The same picture twice on a kept view, then a paint that differs only at
// its very end, and one that stops early: each as from nothing.
TEST_F(repaint, repeated_and_shortened_paints)
{
    plexo_view *kept = plexo_view_new(PLEXO_VIEW_PNG, 1.0);
    t_object *box = make_box({{"mode", "1"}});
    if (plexo_box_paint(box, kept) == PLEXO_ERR_NO_BACKEND) {
        plexo_view_free(kept);
        GTEST_SKIP() << "this build has no raster pictures";
    }
    for (const char *what : {"60 100", "", "62 100", "62 0", "", "flush", "60 100"}) {
        if (*what)
            send(box, what);
        plexo_view *fresh = plexo_view_new(PLEXO_VIEW_PNG, 1.0);
        ASSERT_EQ(plexo_box_paint(box, kept), 0);
        ASSERT_EQ(plexo_box_paint(box, fresh), 0);
        ASSERT_EQ(plexo_view_write(kept, picture_path("kept").c_str()), 0);
        ASSERT_EQ(plexo_view_write(fresh, picture_path("fresh").c_str()), 0);
        plexo_view_free(fresh);
        EXPECT_TRUE(read_file(picture_path("kept")) == read_file(picture_path("fresh")))
            << "the kept view's picture differs after: '" << what << "'";
    }
    plexo_view_free(kept);
}

}  // namespace
