// Layers: a box draws a named layer when the host asks for it and paints it
// at every paint; what a paint with a layer records and rasterises is what
// the same drawing done directly gives. The host asks again after an
// invalidation, at another size, in another view, for another box, and once
// a document the layer draws is destroyed.
#include "runtime/graphics_fixture.h"

using namespace graphics_test;

namespace {

const t_jrgba grey{0.5, 0.5, 0.5, 1};
const t_jrgba blue{0, 0, 1, 0.25};

// A background, a line and a glyph on `g`, as a box's fixed part.
void draw_fixed(t_jgraphics *g, t_jsvg *glyph) {
    jgraphics_set_source_jrgba(g, &grey);
    jgraphics_rectangle(g, 0, 0, 75, 198);
    jgraphics_fill(g);
    line_drawer *d = qd_new(g);
    qd_SetForeJColor(d, &blue);
    qd_LineSegment(d, 6, 27.5, 68, 27.5);
    jgraphics_save(g);
    jgraphics_translate(g, 6.52, 59.44);
    jgraphics_scale(g, 0.26, 0.26);
    jsvg_render(glyph, g);
    jgraphics_restore(g);
    freeobject(reinterpret_cast<t_object *>(d));
}

// A note after it, with its own line drawer.
void draw_note(t_jgraphics *g, t_jsvg *glyph) {
    line_drawer *d = qd_new(g);
    qd_SetForeJColor(d, &blue);
    qd_LineSegment(d, 42.12, 99, 54.08, 99);
    freeobject(reinterpret_cast<t_object *>(d));
    jgraphics_save(g);
    jgraphics_translate(g, 44.98, 96.14);
    jgraphics_scale(g, 0.26, 0.26);
    jsvg_render(glyph, g);
    jgraphics_restore(g);
}

class Layers : public GlyphTest {
protected:
    // Paints the box on `v` through the layer "staves" at (x, y), the note
    // drawn after it; counts the paints that drew the layer.
    void paint_layered(plexo_view *v, double x = 0, double y = 0, double width = 75) {
        ASSERT_EQ(paint(v,
                        [&](t_jgraphics *g) {
                            t_object *view = plexo_view_object(v);
                            if (t_jgraphics *lg = jbox_start_layer(box_, view, staves_, width, 198)) {
                                ++drawn_;
                                draw_fixed(lg, square_.get());
                                EXPECT_EQ(jbox_end_layer(box_, view, staves_), ERR_NONE);
                            }
                            EXPECT_EQ(jbox_paint_layer(box_, view, staves_, x, y), ERR_NONE);
                            draw_note(g, square_.get());
                        }),
                  ERR_NONE);
    }
    // The same drawing done directly, moved by (x, y).
    void paint_direct(plexo_view *v, double x = 0, double y = 0) {
        ASSERT_EQ(paint(v,
                        [&](t_jgraphics *g) {
                            jgraphics_save(g);
                            jgraphics_translate(g, x, y);
                            draw_fixed(g, square_.get());
                            jgraphics_restore(g);
                            draw_note(g, square_.get());
                        }),
                  ERR_NONE);
    }
    std::string picture(plexo_view *v) {
        const char *bytes = nullptr;
        size_t length = 0;
        EXPECT_EQ(plexo_view_document(v, &bytes, &length), ERR_NONE);
        return std::string(bytes, length);
    }
    t_symbol *staves_ = gensym("staves");
    int drawn_ = 0;
};

}  // namespace

// The layer's operations, moved to where it is painted, then the note's; the
// note's drawer, set to the colour the layer's left, records no colour.
TEST_F(Layers, APaintedLayerRecordsWhatDrawingItDirectlyWould) {
    for (auto [x, y] : {std::pair{0.0, 0.0}, std::pair{3.0, -4.5}}) {
        view_holder layered(PLEXO_VIEW_RECORDING), direct(PLEXO_VIEW_RECORDING);
        for (int paint = 0; paint < 2; ++paint) {
            paint_layered(layered.view, x, y);
            paint_direct(direct.view, x, y);
            EXPECT_EQ(op_lines(layered.view), op_lines(direct.view)) << x << " " << y;
        }
    }
    EXPECT_EQ(drawn_, 2) << "each view's layer drawn once";
    // one view painting the layer at one place, then another, then the first
    view_holder moved(PLEXO_VIEW_RECORDING), direct(PLEXO_VIEW_RECORDING);
    for (auto [x, y] : {std::pair{0.0, 0.0}, std::pair{3.0, -4.5}, std::pair{0.0, 0.0}}) {
        paint_layered(moved.view, x, y);
        paint_direct(direct.view, x, y);
        EXPECT_EQ(op_lines(moved.view), op_lines(direct.view)) << "moved to " << x << " " << y;
    }
    view_holder v(PLEXO_VIEW_RECORDING);
    paint_layered(v.view);
    const std::vector<std::string> expected = {
        "fill 0 0 75 198 0.5 0.5 0.5 1",
        "color 0 0 1 0.25",
        "line 6 27.5 68 27.5",
        "glyph square 6.52 59.44 0.26 0.26 ff0000",
        "line 42.12 99 54.08 99",
        "glyph square 44.98 96.14 0.26 0.26 ff0000",
    };
    EXPECT_EQ(op_lines(v.view), expected);
}

TEST_F(Layers, PicturesWithALayerAreThoseDrawnDirectly) {
    for (int kind : {PLEXO_VIEW_PNG, PLEXO_VIEW_SVG}) {
        view_holder direct(kind);
        paint_direct(direct.view, 3, -4.5);
        const std::string moved = picture(direct.view);
        paint_direct(direct.view);
        const std::string expected = picture(direct.view);
        plexo_pictures_forget_kept();
        // the first view draws the layer and paints it again; the second,
        // new, draws its picture once more and keeps it; the third copies it
        view_holder first(kind), second(kind), third(kind);
        paint_layered(first.view);
        EXPECT_EQ(picture(first.view), expected) << kind;
        paint_layered(first.view);
        EXPECT_EQ(picture(first.view), expected) << kind;
        paint_layered(second.view);
        EXPECT_EQ(picture(second.view), expected) << kind;
        paint_layered(third.view);
        EXPECT_EQ(picture(third.view), expected) << kind;
        // a kept view whose layer moves, and comes back
        paint_layered(first.view, 3, -4.5);
        EXPECT_EQ(picture(first.view), moved) << kind;
        paint_layered(first.view);
        EXPECT_EQ(picture(first.view), expected) << kind;
    }
}

TEST_F(Layers, TheHostAsksForTheLayerAgainWhenItMayHaveChanged) {
    view_holder v(PLEXO_VIEW_RECORDING), other(PLEXO_VIEW_RECORDING);
    const struct {
        const char *name;
        std::function<void()> change;
        int drawn;
    } cases[] = {
        {"nothing", [] {}, 0},
        {"invalidated in the view", [&] { jbox_invalidate_layer(box_, plexo_view_object(v.view), staves_); }, 1},
        {"invalidated in every view", [&] { jbox_invalidate_layer(box_, nullptr, staves_); }, 1},
        {"every layer of the box", [&] { jbox_invalidate_layer(box_, nullptr, nullptr); }, 1},
        {"another view's", [&] { jbox_invalidate_layer(box_, plexo_view_object(other.view), staves_); }, 0},
        {"another name's", [&] { jbox_invalidate_layer(box_, nullptr, gensym("notes")); }, 0},
    };
    paint_layered(v.view);
    for (const auto &c : cases) {
        drawn_ = 0;
        c.change();
        paint_layered(v.view);
        EXPECT_EQ(drawn_, c.drawn) << c.name;
    }
    drawn_ = 0;
    paint_layered(v.view, 0, 0, 80);
    EXPECT_EQ(drawn_, 1) << "another size";
    paint_layered(other.view);
    EXPECT_EQ(drawn_, 2) << "another view";
    t_object *second = plexo_box_new(canvas_class(), nullptr);
    std::swap(box_, second);
    paint_layered(v.view);
    std::swap(box_, second);
    plexo_box_free(second);
    EXPECT_EQ(drawn_, 3) << "another box";
}

// The layer would draw a document that no longer exists: it is drawn again,
// with the document the box has now.
TEST_F(Layers, ADestroyedDocumentIsNotDrawnFromALayer) {
    view_holder v(PLEXO_VIEW_PNG);
    paint_layered(v.view);
    square_ = make_svg(red_square_text);
    drawn_ = 0;
    paint_layered(v.view);
    EXPECT_EQ(drawn_, 1);
}

TEST_F(Layers, CallsOutOfPlaceAreRefused) {
    view_holder v(PLEXO_VIEW_RECORDING);
    t_object *view = plexo_view_object(v.view);
    EXPECT_EQ(jbox_start_layer(box_, view, staves_, 75, 198), nullptr) << "outside a paint";
    EXPECT_EQ(jbox_paint_layer(box_, view, staves_, 0, 0), ERR_GENERIC);
    EXPECT_EQ(jbox_invalidate_layer(nullptr, view, staves_), ERR_INVALID_PTR);
    EXPECT_EQ(jbox_invalidate_layer(box_, box_, staves_), ERR_INVALID_PTR) << "no view";
    ASSERT_EQ(paint(v.view,
                    [&](t_jgraphics *) {
                        EXPECT_EQ(jbox_paint_layer(box_, view, staves_, 0, 0), ERR_GENERIC)
                            << "never drawn";
                        EXPECT_EQ(jbox_end_layer(box_, view, staves_), ERR_GENERIC) << "not begun";
                        EXPECT_EQ(jbox_start_layer(box_, view, nullptr, 75, 198), nullptr);
                        t_jgraphics *lg = jbox_start_layer(box_, view, staves_, 75, 198);
                        ASSERT_NE(lg, nullptr);
                        EXPECT_EQ(jbox_start_layer(box_, view, gensym("notes"), 75, 198), nullptr)
                            << "one layer at a time";
                        EXPECT_EQ(jbox_end_layer(box_, view, gensym("notes")), ERR_GENERIC);
                        // left unended: the paint's end drops it
                    }),
              ERR_NONE);
    drawn_ = 0;
    paint_layered(v.view);
    EXPECT_EQ(drawn_, 1) << "a layer never ended is drawn at the next paint";
}

TEST_F(Layers, TheRecordingNotesALineColourWhenItChanges) {
    view_holder v(PLEXO_VIEW_RECORDING);
    ASSERT_EQ(paint(v.view,
                    [&](t_jgraphics *g) {
                        for (const t_jrgba *c : {&blue, &blue, &grey, &blue}) {
                            line_drawer *d = qd_new(g);
                            qd_SetForeJColor(d, c);
                            freeobject(reinterpret_cast<t_object *>(d));
                        }
                    }),
              ERR_NONE);
    const std::vector<std::string> expected = {"color 0 0 1 0.25", "color 0.5 0.5 0.5 1",
                                               "color 0 0 1 0.25"};
    EXPECT_EQ(op_lines(v.view), expected);
}
