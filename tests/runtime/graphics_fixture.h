// graphics_fixture.h: what the drawing services' tests share: a box class
// whose paint runs whatever the test hands it, views of each kind, the
// recorded operations as `.draw` lines, and temporary files.
#pragma once

#include "runtime/runtime_fixture.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace graphics_test {

using runtime_test::method;

struct canvas_box {
    t_jbox box;
};

// What the next paint of a canvas box does: (box, view, graphics context).
inline std::function<void(t_object *, t_object *, t_jgraphics *)> &paint_script() {
    static std::function<void(t_object *, t_object *, t_jgraphics *)> script;
    return script;
}

inline void canvas_paint(canvas_box *x, t_object *view) {
    if (paint_script()) paint_script()(&x->box.b_ob, view, patcherview_get_jgraphics(view));
}

inline void *canvas_new(t_symbol *name, int16_t, t_atom *) {
    auto *x = static_cast<canvas_box *>(object_alloc(plexo_class_find(name->s_name)));
    if (x) jbox_new(&x->box, 0, 0, nullptr);
    return x;
}

inline void canvas_free(canvas_box *x) { jbox_free(&x->box); }

// A registered box class "name"; with `paint` false it has no paint handler.
inline t_class *make_canvas_class(const char *name, bool paint) {
    t_class *c = class_new(name, method(canvas_new), method(canvas_free), sizeof(canvas_box),
                           nullptr, ARGS_MESSAGE, 0);
    jbox_initclass(c, 0);
    if (paint) class_addmethod(c, method(canvas_paint), "paint", ARGS_DIRECT, 0);
    class_register(gensym("box"), c);
    return c;
}

inline t_class *canvas_class() {
    static t_class *c = make_canvas_class("graphics_canvas", true);
    return c;
}

struct svg_deleter {
    void operator()(t_jsvg *svg) const { jsvg_destroy(svg); }
};
using svg_ptr = std::unique_ptr<t_jsvg, svg_deleter>;

inline svg_ptr make_svg(const std::string &text) { return svg_ptr(jsvg_create_from_xmlstring(text.c_str())); }

// A red square of 10 x 10 units, its root's id "square".
constexpr const char *red_square_text =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"square\" width=\"10px\" height=\"10px\" "
    "viewBox=\"0 0 10 10\"><path style=\"fill:#ff0000\" d=\"M 0 0 H 10 V 10 H 0 Z\"/></svg>";

// A view that is freed with the object holding it.
struct view_holder {
    plexo_view *view;
    explicit view_holder(int kind, double scale = 1) : view(plexo_view_new(kind, scale)) {}
    ~view_holder() { plexo_view_free(view); }
    view_holder(const view_holder &) = delete;
    view_holder &operator=(const view_holder &) = delete;
};

inline std::string op_line(const plexo_draw_op *op) {
    char line[256];
    plexo_draw_op_format(op, line, sizeof line);
    return line;
}

// The recorded operations of the view's last paint, as `.draw` lines.
inline std::vector<std::string> op_lines(plexo_view *v) {
    std::vector<std::string> lines;
    for (t_atom_long i = 0; i < plexo_view_op_count(v); ++i) lines.push_back(op_line(plexo_view_op(v, i)));
    return lines;
}

inline std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file name in the test's temporary folder, removed at the end of the test.
struct temp_file {
    std::string path;
    explicit temp_file(const std::string &name)
        : path(::testing::TempDir() + "graphics_" + name) {}
    ~temp_file() { std::remove(path.c_str()); }
};

// A canvas box of `width` x `height`, a fresh script per test, the leak
// check of the runtime's tests.
class GraphicsTest : public runtime_test::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        paint_script() = nullptr;
        box_ = plexo_box_new(canvas_class(), nullptr);
        ASSERT_NE(box_, nullptr);
    }
    void TearDown() override {
        plexo_box_free(box_);
        paint_script() = nullptr;
        RuntimeTest::TearDown();
    }
    void resize(double width, double height) {
        t_atom rect[4];
        atom_setfloat(rect + 0, 0);
        atom_setfloat(rect + 1, 0);
        atom_setfloat(rect + 2, width);
        atom_setfloat(rect + 3, height);
        ASSERT_EQ(plexo_attr_set(box_, gensym("patching_rect"), 4, rect), ERR_NONE);
    }
    // Paints the box on `v` with `script`; returns plexo_box_paint's status.
    t_err paint(plexo_view *v, std::function<void(t_jgraphics *)> script) {
        paint_script() = [script](t_object *, t_object *, t_jgraphics *g) { script(g); };
        return plexo_box_paint(box_, v);
    }
    t_object *box_ = nullptr;
};

// The same with the red square document at hand.
class GlyphTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_NE(square_, nullptr);
    }
    svg_ptr square_ = make_svg(red_square_text);
};

}  // namespace graphics_test
