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
    {"72 100"},    {".attr key Eb"}, {"63 100"},      {".attr key C#"}, {".attr key none"},
    {".size 75 198"}, {"clear"},     {"mode 0"},       {"E4 100"},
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

// A box taken into a key and back paints, at every step, the picture of a
// box that was never in one: the notes that came as numbers are spelled
// again without the key, and nothing of the signature stays.
TEST_F(repaint, a_key_taken_back_leaves_the_picture_of_no_key)
{
    t_object *keyed = make_box({{"mode", "1"}, {"key", "Eb"}});
    t_object *plain = make_box({{"mode", "1"}});
    for (t_object *box : {keyed, plain})
        for (const char *note : {"63 100", "-68 100", "70 100", "Gb4 100"})
            send(box, note);
    plexo_view *kept = plexo_view_new(PLEXO_VIEW_PNG, 1.0);
    if (plexo_box_paint(keyed, kept) == PLEXO_ERR_NO_BACKEND) {
        plexo_view_free(kept);
        GTEST_SKIP() << "this build has no raster pictures";
    }
    plexo_view *fresh = plexo_view_new(PLEXO_VIEW_PNG, 1.0);
    ASSERT_EQ(plexo_box_paint(plain, fresh), 0);
    ASSERT_EQ(plexo_view_write(kept, picture_path("kept").c_str()), 0);
    ASSERT_EQ(plexo_view_write(fresh, picture_path("fresh").c_str()), 0);
    EXPECT_FALSE(read_file(picture_path("kept")) == read_file(picture_path("fresh")))
        << "in E-flat major the picture differs";
    std::vector<t_atom> none = atoms("none");
    ASSERT_EQ(plexo_attr_set(keyed, gensym("key"), 1, none.data()), 0);
    ASSERT_EQ(plexo_box_paint(keyed, kept), 0);
    ASSERT_EQ(plexo_box_paint(plain, fresh), 0);
    ASSERT_EQ(plexo_view_write(kept, picture_path("kept").c_str()), 0);
    ASSERT_EQ(plexo_view_write(fresh, picture_path("fresh").c_str()), 0);
    plexo_view_free(fresh);
    plexo_view_free(kept);
    EXPECT_TRUE(read_file(picture_path("kept")) == read_file(picture_path("fresh")));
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

// The process keeps the static part of pictures of each size for every
// view. Boxes of different sizes and colours (two of one size), each on a
// kept view and painted in turn, with a fresh view of each that shares what
// is kept, give after every change the pictures each gives alone, drawn
// from nothing.
TEST_F(repaint, views_of_different_boxes_painted_in_turn_paint_each_as_alone)
{
    const std::vector<std::pair<std::string, std::string>> saved[3] = {
        {{"mode", "1"}},
        {{"mode", "1"},
         {"fgcolor", "0.1 0.2 0.7 1."},
         {"bgcolor", "0.95 0.9 0.8 1."},
         {"patching_rect", "0. 0. 90. 240."}},
        {{"mode", "1"}, {"fgcolor", "0.1 0.2 0.7 1."}, {"bgcolor", "0.95 0.9 0.8 1."}},
    };
    // each line: what the boxes are sent before the paints
    const std::vector<std::vector<const char *>> changes = {
        {"", "", ""},
        {"60 100", "60 100", "60 100"},
        {"64 100", "61 100", "64 100"},
        {"", "64 100", "67 100"},
        {"60 0", "", "60 0"},
        {"flush", "60 0", ""},
        {"72 100", "clear", "flush"},
        {"72 100", "48 100", "72 100"},
        {"chord 40 90 41 90 42 90", "chord 40 90 41 90 42 90", "chord 40 90 41 90"},
        {"clear", "", "clear"},
    };
    auto picture = [&](plexo_view *v, const char *name) {
        EXPECT_EQ(plexo_view_write(v, picture_path(name).c_str()), 0) << name;
        return read_file(picture_path(name));
    };
    // Plays the changes on new boxes; per change and box, the pictures of
    // the kept view and of a fresh view, or (`alone`) of a view painting
    // with nothing kept.
    auto play = [&](bool alone) {
        std::vector<std::vector<std::string>> pictures;
        t_object *boxes[3];
        plexo_view *kept[3];
        for (int b = 0; b < 3; ++b) {
            boxes[b] = make_box(saved[b]);
            kept[b] = plexo_view_new(PLEXO_VIEW_PNG, 2.0);
        }
        plexo_pictures_forget_kept();
        for (const auto &change : changes) {
            pictures.emplace_back();
            for (int b = 0; b < 3; ++b) {
                if (*change[static_cast<std::size_t>(b)])
                    send(boxes[b], change[static_cast<std::size_t>(b)]);
            }
            for (int b = 0; b < 3 && !alone; ++b) {
                EXPECT_EQ(plexo_box_paint(boxes[b], kept[b]), 0);
                pictures.back().push_back(picture(kept[b], "kept"));
            }
            for (int b = 0; b < 3; ++b) {
                if (alone)
                    plexo_pictures_forget_kept();
                plexo_view *fresh = plexo_view_new(PLEXO_VIEW_PNG, 2.0);
                EXPECT_EQ(plexo_box_paint(boxes[b], fresh), 0);
                pictures.back().push_back(picture(fresh, "fresh"));
                plexo_view_free(fresh);
            }
        }
        for (plexo_view *v : kept)
            plexo_view_free(v);
        return pictures;
    };
    {
        plexo_view *probe = plexo_view_new(PLEXO_VIEW_PNG, 1.0);
        const t_err status = plexo_box_paint(make_box(), probe);
        plexo_view_free(probe);
        if (status == PLEXO_ERR_NO_BACKEND)
            GTEST_SKIP() << "this build has no raster pictures";
    }
    const auto shared = play(false), own = play(true);
    for (std::size_t c = 0; c < changes.size(); ++c) {
        for (std::size_t b = 0; b < 3; ++b) {
            EXPECT_TRUE(shared[c][b] == own[c][b])
                << "box " << b << "'s kept view differs after: '" << changes[c][b] << "'";
            EXPECT_TRUE(shared[c][3 + b] == own[c][b])
                << "box " << b << "'s fresh view differs after: '" << changes[c][b] << "'";
        }
    }
}

// A kept view knows how far each of the process's recent paints and static
// parts goes with its picture, and compares them with the next paint only
// from there; what it knows must follow its picture. Chords whose notes
// change in turn, one, then the other (so that a part kept after one change
// would wrongly fit a later paint if what the view knew of it were old),
// painted in turn on two kept views of one size, give each time the picture
// a view gives with nothing kept.
TEST_F(repaint, chords_changing_note_by_note_on_views_of_one_size)
{
    constexpr int changes = 8;
    const char *chords[2][changes] = {
        {"chord 48 90 72 90", "chord 48 90 74 90", "chord 50 90 74 90", "chord 50 90 76 90",
         "chord 48 90 76 90", "chord 48 90 72 90", "chord 50 90 72 90", "chord 50 90 72 90 60 90"},
        {"chord 48 90 72 90", "chord 50 90 72 90", "chord 50 90 74 90", "chord 52 90 74 90",
         "chord 52 90 72 90", "chord 48 90 72 90", "chord 48 90 74 90", "chord 48 90"},
    };
    plexo_view *kept[2] = {plexo_view_new(PLEXO_VIEW_PNG, 1.0), plexo_view_new(PLEXO_VIEW_PNG, 1.0)};
    t_object *boxes[2] = {make_box({{"mode", "1"}}), make_box({{"mode", "1"}})};
    if (plexo_box_paint(boxes[0], kept[0]) == PLEXO_ERR_NO_BACKEND) {
        for (plexo_view *v : kept)
            plexo_view_free(v);
        GTEST_SKIP() << "this build has no raster pictures";
    }
    // each chord's picture from nothing: a fresh view, nothing kept
    std::string alone[2][changes];
    for (int b = 0; b < 2; ++b) {
        for (int step = 0; step < changes; ++step) {
            plexo_pictures_forget_kept();
            t_object *box = make_box({{"mode", "1"}});
            send(box, chords[b][step]);
            plexo_view *fresh = plexo_view_new(PLEXO_VIEW_PNG, 1.0);
            ASSERT_EQ(plexo_box_paint(box, fresh), 0);
            ASSERT_EQ(plexo_view_write(fresh, picture_path("fresh").c_str()), 0);
            plexo_view_free(fresh);
            alone[b][step] = read_file(picture_path("fresh"));
        }
    }
    plexo_pictures_forget_kept();
    for (int step = 0; step < changes; ++step) {
        for (int b = 0; b < 2; ++b) {
            send(boxes[b], chords[b][step]);
            ASSERT_EQ(plexo_box_paint(boxes[b], kept[b]), 0);
            ASSERT_EQ(plexo_view_write(kept[b], picture_path("kept").c_str()), 0);
            EXPECT_TRUE(read_file(picture_path("kept")) == alone[b][step])
                << "box " << b << "'s kept view differs at step " << step << ": "
                << chords[b][step];
        }
    }
    for (plexo_view *v : kept)
        plexo_view_free(v);
}

}  // namespace
