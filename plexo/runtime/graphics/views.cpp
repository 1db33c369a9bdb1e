// views.cpp: patcher views and box painting (plexo_view_*, plexo_box_paint,
// patcherview_get_jgraphics). A view is a host object, so that the object can
// hand it back to the host (jbox_get_rect_for_view). Every drawing view
// records its last paint; a PNG or SVG view also makes a picture of it. A
// view of kind PLEXO_VIEW_NONE only stands for pointer events and cannot be
// painted.
#include "../runtime.hpp"
#include "view.hpp"

#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace {

struct ViewRecord {
    t_object ob;
    plexo_view *view;
};

// The view object may be freed by its owner (plexo_view_free) or, wrongly,
// by the object it was handed to. Only the owner's call ends the view, and
// never in the middle of a paint (the object still holds the view then); a
// view whose object is gone paints no more.
void destroy_view(t_object *self) {
    plexo_view *v = reinterpret_cast<ViewRecord *>(self)->view;
    v->object = nullptr;
    if (v->owner_freed) delete v;
}

void end_view(plexo_view *v) {
    if (v->object)
        freeobject(v->object);  // destroy_view deletes v
    else
        delete v;
}

t_class *view_class() {
    static t_class *c = plexo::internal_class("patcherview", destroy_view);
    return c;
}

}  // namespace

plexo_view *plexo::graphics::view_of(t_object *x) {
    return x && x->o_class == view_class() ? reinterpret_cast<ViewRecord *>(x)->view : nullptr;
}

namespace {

std::unique_ptr<plexo::graphics::Backend> make_picture(int kind, [[maybe_unused]] double scale) {
    if (kind == PLEXO_VIEW_SVG) return plexo::graphics::make_svg_backend();
#if defined(PLEXO_HAVE_CAIRO)
    if (kind == PLEXO_VIEW_PNG) return plexo::graphics::make_cairo_backend(scale);
#elif defined(PLEXO_HAVE_GDIPLUS)
    if (kind == PLEXO_VIEW_PNG) return plexo::graphics::make_gdiplus_backend(scale);
#endif
    return nullptr;
}

// The boxes painted at each size since the pictures kept were last
// forgotten, by their serials (a witness for benchmarks; at most 64 are
// told apart).
struct PaintedBox {
    double width, height;
    unsigned long long serial;
};
std::vector<PaintedBox> &painted_boxes() {
    static std::vector<PaintedBox> boxes;
    return boxes;
}

void note_painted(t_object *box, const t_rect &rect) {
    const plexo::ObjectState *state = plexo::object_state(box);
    if (!state) return;
    std::vector<PaintedBox> &boxes = painted_boxes();
    // the latest first: a box is mostly painted again
    for (auto b = boxes.rbegin(); b != boxes.rend(); ++b)
        if (b->serial == state->serial && b->width == rect.width && b->height == rect.height)
            return;
    if (boxes.size() < 64) boxes.push_back({rect.width, rect.height, state->serial});
}

using PaintHandler = void (*)(t_object *x, t_object *view);

PaintHandler find_paint(t_object *box) {
    int16_t code = 0;
    t_method m = box->o_class ? plexo_class_method(box->o_class, "paint", &code) : nullptr;
    if (!m || code != ARGS_DIRECT) return nullptr;
    return reinterpret_cast<PaintHandler>(reinterpret_cast<void (*)()>(m));
}

// Starts a paint on every back-end of the view; false when one cannot.
bool begin_paint(plexo_view &v, t_jgraphics &g) {
    g.backends.push_back(&v.recording);
    if (v.picture) g.backends.push_back(v.picture.get());
    for (plexo::graphics::Backend *b : g.backends)
        if (!b->begin(g.width, g.height)) return false;
    return true;
}

}  // namespace

extern "C" {

// A view of `kind`; `scale` (finite, above 0) multiplies the pixel size of
// raster pictures. Null for an unknown kind or a bad scale.
PLEXO_API plexo_view *plexo_view_new(int kind, double scale) PLEXO_NOEXCEPT {
    if (kind < PLEXO_VIEW_NONE || kind > PLEXO_VIEW_SVG || !std::isfinite(scale) || scale <= 0)
        return nullptr;
    return plexo::guarded(nullptr, [&] {
        auto v = std::make_unique<plexo_view>();
        v->kind = kind;
        v->scale = scale;
        v->picture = make_picture(kind, scale);
        auto *record = reinterpret_cast<ViewRecord *>(
            plexo::internal_object_new(view_class(), sizeof(ViewRecord)));
        record->view = v.get();
        v->object = &record->ob;
        return v.release();
    });
}

PLEXO_API void plexo_view_free(plexo_view *v) PLEXO_NOEXCEPT {
    if (!v) return;
    v->owner_freed = true;
    if (!v->painting) end_view(v);  // else when the paint ends
}

PLEXO_API t_object *plexo_view_object(plexo_view *v) PLEXO_NOEXCEPT {
    return v ? v->object : nullptr;
}

// The context lives only while the box's paint handler runs.
PLEXO_API t_jgraphics *patcherview_get_jgraphics(t_object *view) PLEXO_NOEXCEPT {
    plexo_view *v = plexo::graphics::view_of(view);
    return v ? v->painting : nullptr;
}

// ERR_INVALID_PTR for a null box or view (or one whose object is gone), PLEXO_ERR_NO_BACKEND for a
// view that draws nothing, ERR_GENERIC while the view is painting already or when its picture
// cannot be made at the box's size, PLEXO_ERR_NO_HANDLER when the class has no direct-call "paint".
PLEXO_API t_err plexo_box_paint(t_object *box, plexo_view *v) PLEXO_NOEXCEPT {
    if (!box || !v || !v->object) return ERR_INVALID_PTR;
    if (v->kind == PLEXO_VIEW_NONE) return PLEXO_ERR_NO_BACKEND;
    if (v->painting) return ERR_GENERIC;
    PaintHandler paint = find_paint(box);
    if (!paint) return PLEXO_ERR_NO_HANDLER;
    t_rect rect = plexo::box_rect(box);
    t_jgraphics g;
    g.width = rect.width;
    g.height = rect.height;
    if (!plexo::guarded(false, [&] { return begin_paint(*v, g); })) return ERR_GENERIC;
    v->painting = &g;
    plexo::guarded([&] { note_painted(box, rect); });
    plexo::graphics::hold_documents();
    paint(box, v->object);
    plexo::guarded([&] {
        for (plexo::graphics::Backend *b : g.backends) b->end();
    });
    plexo::graphics::end_layer_drawing(*v);
    plexo::graphics::release_documents();
    v->painting = nullptr;
    plexo::graphics::detach_line_drawers(g);
    if (v->owner_freed) end_view(v);
    return ERR_NONE;
}

// A recording view writes its `.draw` lines, a PNG view a PNG picture, an
// SVG view an SVG document.
PLEXO_API t_err plexo_view_write(plexo_view *v, const char *path) PLEXO_NOEXCEPT {
    if (!v || !path) return ERR_INVALID_PTR;
    if (v->kind != PLEXO_VIEW_RECORDING && !v->picture) return PLEXO_ERR_NO_BACKEND;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        return v->kind == PLEXO_VIEW_RECORDING ? v->recording.write(path) : v->picture->write(path);
    });
}

// The document is kept in the view, so that a caller needs no allocator of
// ours to free it.
PLEXO_API t_err plexo_view_document(plexo_view *v, const char **bytes,
                                    size_t *length) PLEXO_NOEXCEPT {
    if (!v || !bytes || !length) return ERR_INVALID_PTR;
    *bytes = nullptr;
    *length = 0;
    if (v->kind != PLEXO_VIEW_RECORDING && !v->picture) return PLEXO_ERR_NO_BACKEND;
    try {
        const plexo::graphics::Backend &from =
            v->kind == PLEXO_VIEW_RECORDING ? v->recording : *v->picture;
        t_err status = from.document(v->document);
        if (status != ERR_NONE) return status;
    } catch (const std::bad_alloc &) {
        return ERR_OUT_OF_MEM;
    }
    *bytes = v->document.data();
    *length = v->document.size();
    return ERR_NONE;
}

PLEXO_API void plexo_pictures_forget_kept(void) PLEXO_NOEXCEPT {
    painted_boxes().clear();
#if defined(PLEXO_HAVE_CAIRO)
    plexo::graphics::forget_cairo_static_parts();
#endif
}

PLEXO_API t_atom_long plexo_boxes_painted_at(double width, double height) PLEXO_NOEXCEPT {
    t_atom_long count = 0;
    for (const PaintedBox &b : painted_boxes())
        if (b.width == width && b.height == height) ++count;
    return count;
}

PLEXO_API t_atom_long plexo_view_op_count(plexo_view *v) PLEXO_NOEXCEPT {
    return v ? static_cast<t_atom_long>(v->recording.op_count()) : 0;
}

PLEXO_API const plexo_draw_op *plexo_view_op(plexo_view *v, t_atom_long index) PLEXO_NOEXCEPT {
    if (!v || index < 0 || index >= plexo_view_op_count(v)) return nullptr;
    return &v->recording.op(static_cast<std::size_t>(index));
}

}  // extern "C"
