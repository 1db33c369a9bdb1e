// The recording of a paint: the host's drawing calls arrive as operations in
// call order, with their coordinates through the transform stack; the
// context, its line drawers and the view's refusals.
#include "runtime/graphics_fixture.h"

#include <cmath>
#include <limits>

using namespace graphics_test;

namespace {

const t_jrgba grey{0.5, 0.5, 0.5, 1};
const t_jrgba blue{0, 0, 1, 0.25};

class Recording : public GlyphTest {
protected:
    std::vector<std::string> record(std::function<void(t_jgraphics *)> script) {
        EXPECT_EQ(paint(view_.view, std::move(script)), ERR_NONE);
        return op_lines(view_.view);
    }
    view_holder view_{PLEXO_VIEW_RECORDING};
};

}  // namespace

// The order and numbers the object's paint relies on: a background fill,
// the line drawer's colour and segments, and glyphs placed by save,
// translate, scale, render, restore.
TEST_F(Recording, KeepsTheCallsInOrderThroughTheTransformStack) {
    std::vector<std::string> lines = record([&](t_jgraphics *g) {
        jgraphics_set_source_jrgba(g, &grey);
        jgraphics_rectangle(g, 0, 0, 75, 198);
        jgraphics_fill(g);
        line_drawer *d = qd_new(g);
        qd_SetForeJColor(d, &blue);
        qd_LineSegment(d, 6, 27, 68, 27);
        jgraphics_save(g);
        jgraphics_translate(g, 44.98, 96.14);
        jgraphics_scale(g, 0.26, 0.26);
        jsvg_render(square_.get(), g);
        jgraphics_restore(g);
        qd_LineSegment(d, 42.12, 99, 54.08, 99);
        freeobject(reinterpret_cast<t_object *>(d));
    });
    const std::vector<std::string> expected = {
        "fill 0 0 75 198 0.5 0.5 0.5 1",
        "color 0 0 1 0.25",
        "line 6 27 68 27",
        "glyph square 44.98 96.14 0.26 0.26 ff0000",
        "line 42.12 99 54.08 99",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(Recording, TransformsComposeAndRestoreToWhatWasSaved) {
    struct Case {
        const char *name;
        std::function<void(t_jgraphics *)> steps;
        const char *expected;
    };
    const Case cases[] = {
        {"translate then scale: the offset is in outer units",
         [](t_jgraphics *g) { jgraphics_translate(g, 10, 20), jgraphics_scale(g, 2, 3); },
         "glyph square 10 20 2 3 ff0000"},
        {"scale then translate: the offset is scaled",
         [](t_jgraphics *g) { jgraphics_scale(g, 2, 3), jgraphics_translate(g, 10, 20); },
         "glyph square 20 60 2 3 ff0000"},
        {"nested saves restore one level each",
         [](t_jgraphics *g) {
             jgraphics_translate(g, 1, 1);
             jgraphics_save(g);
             jgraphics_translate(g, 5, 5);
             jgraphics_save(g);
             jgraphics_scale(g, 4, 4);
             jgraphics_restore(g);
             jgraphics_translate(g, 1, 0);
             jgraphics_restore(g);
         },
         "glyph square 1 1 1 1 ff0000"},
        {"a restore with nothing saved is ignored",
         [](t_jgraphics *g) {
             jgraphics_translate(g, 3, 4);
             jgraphics_restore(g);
             jgraphics_restore(g);
         },
         "glyph square 3 4 1 1 ff0000"},
        {"a zero scale is kept, not refused",
         [](t_jgraphics *g) { jgraphics_scale(g, 0, 0); }, "glyph square 0 0 0 0 ff0000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = record([&](t_jgraphics *g) {
            c.steps(g);
            jsvg_render(square_.get(), g);
        });
        EXPECT_EQ(lines, std::vector<std::string>{c.expected});
    }
}

TEST_F(Recording, FillsEveryRectangleOfThePathAsTransformedWhenAdded) {
    std::vector<std::string> lines = record([&](t_jgraphics *g) {
        jgraphics_fill(g);  // an empty path fills nothing
        jgraphics_save(g);
        jgraphics_translate(g, 10, 10);
        jgraphics_scale(g, -2, 0.5);
        jgraphics_rectangle(g, 1, 2, 3, 4);  // a negative scale still gives a positive size
        jgraphics_restore(g);
        jgraphics_rectangle(g, 0, 0, 1, 1);
        jgraphics_set_source_jrgba(g, &blue);  // the colour at the fill counts
        jgraphics_fill(g);
        jgraphics_fill(g);  // the path was emptied
    });
    const std::vector<std::string> expected = {
        "fill 2 11 6 2 0 0 1 0.25",
        "fill 0 0 1 1 0 0 1 0.25",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(Recording, SaveAndRestoreKeepTheSourceColour) {
    std::vector<std::string> lines = record([&](t_jgraphics *g) {
        jgraphics_rectangle(g, 0, 0, 1, 1);
        jgraphics_fill(g);  // opaque black before any colour is set
        jgraphics_set_source_jrgba(g, &grey);
        jgraphics_save(g);
        jgraphics_set_source_jrgba(g, &blue);
        jgraphics_restore(g);
        jgraphics_rectangle(g, 0, 0, 1, 1);
        jgraphics_fill(g);
    });
    const std::vector<std::string> expected = {"fill 0 0 1 1 0 0 0 1", "fill 0 0 1 1 0.5 0.5 0.5 1"};
    EXPECT_EQ(lines, expected);
}

TEST_F(Recording, LinesGoThroughTheCurrentTransform) {
    std::vector<std::string> lines = record([&](t_jgraphics *g) {
        line_drawer *d = qd_new(g);
        jgraphics_translate(g, 100, 0);
        jgraphics_scale(g, 2, 2);
        qd_LineSegment(d, 1, 2, 3, 4);
        freeobject(reinterpret_cast<t_object *>(d));
    });
    EXPECT_EQ(lines, std::vector<std::string>{"line 102 4 106 8"});
}

// Each paint gets a fresh context: nothing of the last paint's transform,
// colour or unfilled path carries over, and the recording holds only the
// last paint.
TEST_F(Recording, EveryPaintStartsAfresh) {
    record([&](t_jgraphics *g) {
        jgraphics_translate(g, 50, 50);
        jgraphics_save(g);
        jgraphics_set_source_jrgba(g, &blue);
        jgraphics_rectangle(g, 0, 0, 2, 2);
        jsvg_render(square_.get(), g);
    });
    std::vector<std::string> lines = record([&](t_jgraphics *g) {
        jgraphics_restore(g);
        jgraphics_fill(g);
        jgraphics_rectangle(g, 0, 0, 1, 1);
        jgraphics_fill(g);
    });
    EXPECT_EQ(lines, std::vector<std::string>{"fill 0 0 1 1 0 0 0 1"});
}

// The object makes the drawer and the context's bookkeeping for each paint;
// none of it may come from the plug-in allocator, which a failing allocator
// shows as well as the request count.
TEST_F(Recording, PaintingAsksThePluginAllocatorForNothing) {
    const t_atom_long before = plexo_sysmem_requests();
    plexo_sysmem_fail_next(100);
    std::vector<std::string> lines = record([&](t_jgraphics *g) {
        line_drawer *d = qd_new(g);
        ASSERT_NE(d, nullptr);
        qd_LineSegment(d, 0, 0, 1, 1);
        jgraphics_save(g);
        jsvg_render(square_.get(), g);
        jgraphics_restore(g);
        freeobject(reinterpret_cast<t_object *>(d));
    });
    plexo_sysmem_fail_next(0);
    EXPECT_EQ(plexo_sysmem_requests(), before);
    EXPECT_EQ(lines.size(), 2u);
}

// A drawer the object keeps past its paint, by mistake, must not reach the
// dead context: it draws nothing, and freeing it later is safe.
TEST_F(Recording, ADrawerOutlivingItsPaintDrawsNothing) {
    line_drawer *kept = nullptr;
    record([&](t_jgraphics *g) {
        kept = qd_new(g);
        qd_LineSegment(kept, 0, 0, 1, 1);
    });
    ASSERT_NE(kept, nullptr);
    qd_SetForeJColor(kept, &grey);
    qd_LineSegment(kept, 5, 5, 6, 6);
    EXPECT_EQ(op_lines(view_.view), std::vector<std::string>{"line 0 0 1 1"});
    freeobject(reinterpret_cast<t_object *>(kept));
}

TEST_F(Recording, TheContextExistsOnlyDuringThePaint) {
    t_object *view = plexo_view_object(view_.view);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(patcherview_get_jgraphics(view), nullptr);
    t_jgraphics *during = nullptr;
    record([&](t_jgraphics *g) { during = g; });
    EXPECT_NE(during, nullptr);
    EXPECT_EQ(patcherview_get_jgraphics(view), nullptr);
    EXPECT_EQ(patcherview_get_jgraphics(nullptr), nullptr);
    EXPECT_EQ(patcherview_get_jgraphics(box_), nullptr);  // a box is no view
}

// The paint handler asks the host for its rectangle in the view it was
// handed; the view object must be one the host recognises.
TEST_F(Recording, TheHandlerSeesItsViewAndBox) {
    resize(40, 120);
    paint_script() = [](t_object *box, t_object *view, t_jgraphics *) {
        t_rect r{};
        EXPECT_EQ(jbox_get_rect_for_view(box, view, &r), ERR_NONE);
        EXPECT_EQ(r.width, 40);
        EXPECT_EQ(r.height, 120);
    };
    EXPECT_EQ(plexo_box_paint(box_, view_.view), ERR_NONE);
}

TEST_F(Recording, NullArgumentsAreIgnored) {
    record([&](t_jgraphics *g) {
        jgraphics_set_source_jrgba(g, nullptr);
        jsvg_render(nullptr, g);
        qd_SetForeJColor(nullptr, &grey);
        qd_LineSegment(nullptr, 0, 0, 1, 1);
    });
    jgraphics_set_source_jrgba(nullptr, &grey);
    jgraphics_rectangle(nullptr, 0, 0, 1, 1);
    jgraphics_fill(nullptr);
    jgraphics_save(nullptr);
    jgraphics_restore(nullptr);
    jgraphics_translate(nullptr, 1, 1);
    jgraphics_scale(nullptr, 1, 1);
    jsvg_render(square_.get(), nullptr);
    jsvg_destroy(nullptr);
    EXPECT_EQ(qd_new(nullptr), nullptr);
    EXPECT_EQ(plexo_view_op_count(view_.view), 0);
}

TEST_F(Recording, PaintRefusals) {
    static t_class *blind = make_canvas_class("graphics_blind", false);
    t_object *no_paint = plexo_box_new(blind, nullptr);
    ASSERT_NE(no_paint, nullptr);
    view_holder none(PLEXO_VIEW_NONE);
    ASSERT_NE(none.view, nullptr);
    EXPECT_NE(plexo_view_object(none.view), nullptr);  // pointer events need it

    EXPECT_EQ(plexo_box_paint(no_paint, view_.view), PLEXO_ERR_NO_HANDLER);
    EXPECT_EQ(plexo_box_paint(box_, none.view), PLEXO_ERR_NO_BACKEND);
    EXPECT_EQ(plexo_box_paint(nullptr, view_.view), ERR_INVALID_PTR);
    EXPECT_EQ(plexo_box_paint(box_, nullptr), ERR_INVALID_PTR);
    EXPECT_EQ(plexo_view_write(none.view, "unused"), PLEXO_ERR_NO_BACKEND);
    plexo_box_free(no_paint);
}

// A paint that paints its own view again would have two contexts on one
// view; the inner paint is refused and the outer goes on.
TEST_F(Recording, APaintInsideAPaintOfTheSameViewIsRefused) {
    t_err inner = ERR_NONE;
    int depth = 0;
    std::vector<std::string> lines = record([&](t_jgraphics *g) {
        if (++depth == 1) inner = plexo_box_paint(box_, view_.view);
        jgraphics_rectangle(g, 0, 0, 1, 1);
        jgraphics_fill(g);
    });
    EXPECT_EQ(inner, ERR_GENERIC);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(Recording, ViewsAreMadeOnlyOfKnownKindsAndUsableScales) {
    struct Case {
        int kind;
        double scale;
        bool made;
    };
    const Case cases[] = {
        {PLEXO_VIEW_NONE, 1, true},
        {PLEXO_VIEW_RECORDING, 1, true},
        {PLEXO_VIEW_PNG, 2.5, true},  // also where no raster back-end is built
        {PLEXO_VIEW_SVG, 1, true},
        {-1, 1, false},
        {4, 1, false},
        {PLEXO_VIEW_PNG, 0, false},
        {PLEXO_VIEW_PNG, -1, false},
        {PLEXO_VIEW_PNG, std::numeric_limits<double>::quiet_NaN(), false},
        {PLEXO_VIEW_PNG, std::numeric_limits<double>::infinity(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.scale));
        view_holder v(c.kind, c.scale);
        EXPECT_EQ(v.view != nullptr, c.made);
    }
    EXPECT_EQ(plexo_view_object(nullptr), nullptr);
    plexo_view_free(nullptr);
}

TEST_F(Recording, OpsAreReachedOnlyByValidIndex) {
    record([&](t_jgraphics *g) {
        jgraphics_rectangle(g, 0, 0, 1, 1);
        jgraphics_fill(g);
    });
    EXPECT_NE(plexo_view_op(view_.view, 0), nullptr);
    EXPECT_EQ(plexo_view_op(view_.view, 1), nullptr);
    EXPECT_EQ(plexo_view_op(view_.view, -1), nullptr);
    EXPECT_EQ(plexo_view_op(nullptr, 0), nullptr);
    EXPECT_EQ(plexo_view_op_count(nullptr), 0);
}

// A recording view writes its `.draw` lines; before any paint there is
// nothing to write.
TEST_F(Recording, WritesTheDrawLines) {
    temp_file out("recording.draw");
    EXPECT_EQ(plexo_view_write(view_.view, out.path.c_str()), ERR_GENERIC);
    record([&](t_jgraphics *g) {
        jgraphics_rectangle(g, 0, 0, 2, 3);
        jgraphics_fill(g);
        jsvg_render(square_.get(), g);
    });
    ASSERT_EQ(plexo_view_write(view_.view, out.path.c_str()), ERR_NONE);
    EXPECT_EQ(read_file(out.path), "fill 0 0 2 3 0 0 0 1\nglyph square 0 0 1 1 ff0000\n");
    const char *bytes = nullptr;
    size_t length = 0;
    ASSERT_EQ(plexo_view_document(view_.view, &bytes, &length), ERR_NONE);
    EXPECT_EQ(std::string(bytes, length), read_file(out.path));
    EXPECT_EQ(plexo_view_write(view_.view, "/nonexistent-folder/x.draw"), PLEXO_ERR_IO);
    EXPECT_EQ(plexo_view_write(view_.view, nullptr), ERR_INVALID_PTR);
}

// The view object is the host's; an object that frees it during its paint
// must not end the paint or the view under the host's feet.
TEST_F(Recording, AViewFreedByTheObjectLivesOnUntilItsOwnerFreesIt) {
    view_holder v(PLEXO_VIEW_RECORDING);
    paint_script() = [](t_object *, t_object *view, t_jgraphics *g) {
        freeobject(view);
        jgraphics_rectangle(g, 0, 0, 1, 1);
        jgraphics_fill(g);
    };
    EXPECT_EQ(plexo_box_paint(box_, v.view), ERR_NONE);
    EXPECT_EQ(plexo_view_op_count(v.view), 1);
    EXPECT_EQ(plexo_view_object(v.view), nullptr);
    EXPECT_EQ(plexo_box_paint(box_, v.view), ERR_INVALID_PTR);
}

TEST_F(Recording, AViewItsOwnerFreesDuringAPaintGoesWhenThePaintEnds) {
    plexo_view *v = plexo_view_new(PLEXO_VIEW_SVG, 1);
    ASSERT_NE(v, nullptr);
    bool drew_after = false;
    paint_script() = [&](t_object *, t_object *view, t_jgraphics *g) {
        plexo_view_free(v);
        EXPECT_EQ(patcherview_get_jgraphics(view), g);  // still painting
        jgraphics_rectangle(g, 0, 0, 1, 1);
        jgraphics_fill(g);
        drew_after = true;
    };
    EXPECT_EQ(plexo_box_paint(box_, v), ERR_NONE);
    EXPECT_TRUE(drew_after);
}
