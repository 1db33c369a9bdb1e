// layers.cpp: the layers a box draws once and paints at each paint
// (jbox_start_layer, jbox_end_layer, jbox_paint_layer, jbox_invalidate_layer).
// A layer is kept per view, box and name as the operations it was drawn
// with; painting it hands those operations to the paint's back-ends, moved
// to where it is painted, so that a paint with a layer records, writes and
// rasterises the same operations as one that draws them itself. The raster
// back-end is told where a layer painted first in a paint ends: what comes
// before that point does not depend on anything the layer does not show,
// so its picture is kept for every view (see backend_cairo.cpp).
//
// This host's choices: a layer is drawn where it is painted, not cut to its
// width and height; a layer of another size than the one asked for is drawn
// again; a layer that draws a document being destroyed is drawn again; at
// most `most_layers` are kept, the oldest given up first (it is then drawn
// again, which is always right).
#include "../runtime.hpp"
#include "view.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace plexo::graphics {
namespace {

using LayerOps = std::vector<LayerOp>;

// A layer's operations, with a number no other list has, so that a
// back-end can tell the same list again (an address may be reused).
struct KeptOps {
    unsigned long long serial;
    LayerOps ops;
};

struct Layer {
    const plexo_view *view;
    unsigned long long box;
    t_symbol *name;
    double width, height;
    // shared by the box's layers that hold the same operations (one box
    // open in many views)
    std::shared_ptr<const KeptOps> ops;
};

bool same_ops(const LayerOps &a, const LayerOps &b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const LayerOp &x, const LayerOp &y) {
               return x.kind == y.kind && x.document == y.document &&
                      std::memcmp(x.v, y.v, sizeof x.v) == 0;
           });
}

constexpr std::size_t most_layers = 1024;

// The valid layers of every view, the oldest first (a vector: made without
// memory, so that a document's destruction, which may not fail, can look
// at it). The host calls from one thread.
std::vector<Layer> &layers() {
    static std::vector<Layer> kept;
    return kept;
}

unsigned long long box_serial(t_object *box) {
    const ObjectState *state = object_state(box);
    return state ? state->serial : 0;
}

Layer *find_layer(const plexo_view *view, unsigned long long box, t_symbol *name) {
    for (Layer &l : layers())
        if (l.view == view && l.box == box && l.name == name) return &l;
    return nullptr;
}

template <typename Match>
void forget_where(Match match) {
    std::vector<Layer> &kept = layers();
    kept.erase(std::remove_if(kept.begin(), kept.end(), match), kept.end());
}

LayerOp make_op(LayerOp::Kind kind, std::initializer_list<double> values,
                const t_jsvg *document = nullptr) {
    LayerOp op;
    op.kind = kind;
    std::copy(values.begin(), values.end(), op.v);
    op.document = document;
    return op;
}

// The view painting `box` now, or null.
plexo_view *painting_view(t_object *box, t_object *view) {
    plexo_view *v = view_of(view);
    return box && v && v->painting ? v : nullptr;
}

// The operations as a list to keep: another layer's of the box when it
// holds the same.
std::shared_ptr<const KeptOps> kept_ops(unsigned long long box, const LayerOps &ops) {
    static unsigned long long serials = 0;
    for (const Layer &l : layers())
        if (l.box == box && same_ops(l.ops->ops, ops)) return l.ops;
    return std::make_shared<const KeptOps>(KeptOps{++serials, ops});
}

// Hands the layer's operations to the paint's back-ends, through `at`: the
// paint's transform moved to where the layer goes.
void replay(const Layer &layer, t_jgraphics &g, const Transform &at) {
    const LayerOps &ops = layer.ops->ops;
    for (Backend *b : g.backends) {
        b->layer_begin(layer.ops->serial, at);
        if (!b->layer_again(ops.size())) {
            for (const LayerOp &op : ops) {
                const double *v = op.v;
                const t_jrgba c{v[4], v[5], v[6], v[7]};
                switch (op.kind) {
                    case LayerOp::fill: {
                        Point a = at.apply({v[0], v[1]});
                        const double w = std::fabs(at.sx) * v[2], h = std::fabs(at.sy) * v[3];
                        if (at.sx < 0) a.x -= w;
                        if (at.sy < 0) a.y -= h;
                        b->fill(a.x, a.y, w, h, c);
                        break;
                    }
                    case LayerOp::colour: b->colour({v[0], v[1], v[2], v[3]}); break;
                    case LayerOp::line:
                        b->line(at.apply({v[0], v[1]}), at.apply({v[2], v[3]}), c);
                        break;
                    case LayerOp::glyph:
                        b->glyph(*op.document, {at.sx * v[2], at.sy * v[3], at.sx * v[0] + at.tx,
                                                at.sy * v[1] + at.ty});
                        break;
                }
            }
        }
        b->layer_end();
    }
}

}  // namespace

void LayerRecorder::fill(double x, double y, double w, double h, const t_jrgba &c) {
    ops_.push_back(make_op(LayerOp::fill, {x, y, w, h, c.red, c.green, c.blue, c.alpha}));
}

void LayerRecorder::colour(const t_jrgba &c) {
    ops_.push_back(make_op(LayerOp::colour, {c.red, c.green, c.blue, c.alpha}));
}

void LayerRecorder::line(Point a, Point b, const t_jrgba &c) {
    ops_.push_back(make_op(LayerOp::line, {a.x, a.y, b.x, b.y, c.red, c.green, c.blue, c.alpha}));
}

void LayerRecorder::glyph(const t_jsvg &document, const Transform &t) {
    ops_.push_back(make_op(LayerOp::glyph, {t.tx, t.ty, t.sx, t.sy}, &document));
}

void forget_layers_of(const plexo_view *view) {
    forget_where([&](const Layer &l) { return l.view == view; });
}

void forget_layers_drawing(const t_jsvg *document) {
    forget_where([&](const Layer &l) {
        return std::any_of(l.ops->ops.begin(), l.ops->ops.end(),
                           [&](const LayerOp &op) { return op.document == document; });
    });
}

void end_layer_drawing(plexo_view &view) {
    if (!view.layer) return;
    detach_line_drawers(view.layer->g);
    view.layer.reset();
}

}  // namespace plexo::graphics

using plexo::graphics::Layer;

extern "C" {

PLEXO_API t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width,
                                        double height) PLEXO_NOEXCEPT {
    plexo_view *v = plexo::graphics::painting_view(box, view);
    if (!v || !name || v->layer) return nullptr;
    const unsigned long long serial = plexo::graphics::box_serial(box);
    if (const Layer *l = plexo::graphics::find_layer(v, serial, name))
        if (l->width == width && l->height == height) return nullptr;
    return plexo::guarded(nullptr, [&]() -> t_jgraphics * {
        auto drawing = std::make_unique<plexo::graphics::LayerDrawing>();
        drawing->box = serial;
        drawing->name = name;
        drawing->width = width;
        drawing->height = height;
        drawing->g.width = width;
        drawing->g.height = height;
        drawing->g.backends.push_back(&drawing->recorder);
        v->layer = std::move(drawing);
        return &v->layer->g;
    });
}

PLEXO_API t_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name) PLEXO_NOEXCEPT {
    plexo_view *v = plexo::graphics::painting_view(box, view);
    if (!v || !v->layer || v->layer->name != name ||
        v->layer->box != plexo::graphics::box_serial(box))
        return ERR_GENERIC;
    plexo::graphics::LayerDrawing &drawing = *v->layer;
    const t_err status = plexo::guarded(ERR_OUT_OF_MEM, [&] {
        auto &kept = plexo::graphics::layers();
        plexo::graphics::forget_where(
            [&](const Layer &l) { return l.view == v && l.box == drawing.box && l.name == name; });
        auto ops = plexo::graphics::kept_ops(drawing.box, drawing.ops);
        if (kept.size() >= plexo::graphics::most_layers) kept.erase(kept.begin());
        kept.push_back({v, drawing.box, name, drawing.width, drawing.height, std::move(ops)});
        return ERR_NONE;
    });
    plexo::graphics::end_layer_drawing(*v);
    return status;
}

PLEXO_API t_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x,
                                 double y) PLEXO_NOEXCEPT {
    plexo_view *v = plexo::graphics::painting_view(box, view);
    if (!v) return ERR_GENERIC;
    const Layer *layer = plexo::graphics::find_layer(v, plexo::graphics::box_serial(box), name);
    if (!layer) return ERR_GENERIC;
    plexo::graphics::Transform at = v->painting->transform;
    at.translate(x, y);
    plexo::guarded([&] { plexo::graphics::replay(*layer, *v->painting, at); });
    return ERR_NONE;
}

PLEXO_API t_err jbox_invalidate_layer(t_object *box, t_object *view,
                                      t_symbol *name) PLEXO_NOEXCEPT {
    if (!box) return ERR_INVALID_PTR;
    const plexo_view *v = view ? plexo::graphics::view_of(view) : nullptr;
    if (view && !v) return ERR_INVALID_PTR;
    const unsigned long long serial = plexo::graphics::box_serial(box);
    plexo::guarded([&] {
        plexo::graphics::forget_where([&](const Layer &l) {
            return l.box == serial && (!name || l.name == name) && (!v || l.view == v);
        });
    });
    return ERR_NONE;
}

}  // extern "C"
