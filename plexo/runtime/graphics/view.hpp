// view.hpp: a patcher view (the record behind plexo_view) and the layers
// the host keeps for the boxes painted in it (layers.cpp).
#pragma once

#include "context.hpp"

#include <memory>
#include <string>
#include <vector>

namespace plexo::graphics {

// One operation drawn into a layer, in the layer's device units; a glyph
// keeps its document (a layer drawing a document that is destroyed is
// drawn again).
struct LayerOp {
    enum Kind { fill, colour, line, glyph } kind = fill;
    // fill: x y w h, line: x1 y1 x2 y2, glyph: tx ty sx sy; then the colour
    double v[8] = {};
    const t_jsvg *document = nullptr;
};

// Takes a layer's operations as it is drawn.
class LayerRecorder final : public Backend {
public:
    explicit LayerRecorder(std::vector<LayerOp> &ops) : ops_(ops) {}
    bool begin(double, double) override { return true; }
    void fill(double x, double y, double w, double h, const t_jrgba &c) override;
    void colour(const t_jrgba &c) override;
    void line(Point from, Point to, const t_jrgba &c) override;
    void glyph(const t_jsvg &document, const Transform &t) override;
    t_err document(std::string &) const override { return ERR_GENERIC; }

private:
    std::vector<LayerOp> &ops_;
};

// A layer being drawn: its context and where its operations go.
struct LayerDrawing {
    unsigned long long box = 0;
    t_symbol *name = nullptr;
    double width = 0, height = 0;
    std::vector<LayerOp> ops;
    LayerRecorder recorder{ops};
    t_jgraphics g;
};

// The view a host object stands for, or null.
plexo_view *view_of(t_object *object);

// The view is being freed: its layers go.
void forget_layers_of(const plexo_view *view);
// The document is being freed: every layer that draws it is drawn again.
void forget_layers_drawing(const t_jsvg *document);
// The view's paint ends: a layer still being drawn is dropped.
void end_layer_drawing(plexo_view &view);

}  // namespace plexo::graphics

struct plexo_view {
    int kind = PLEXO_VIEW_NONE;
    double scale = 1;
    t_object *object = nullptr;  // the host object that stands for the view
    plexo::graphics::RecordingBackend recording;
    std::unique_ptr<plexo::graphics::Backend> picture;     // null: none in this build
    t_jgraphics *painting = nullptr;                       // the context of a paint under way
    std::unique_ptr<plexo::graphics::LayerDrawing> layer;  // jbox_start_layer to jbox_end_layer
    std::string document;      // what plexo_view_document last handed out
    bool owner_freed = false;  // plexo_view_free was called
    ~plexo_view() { plexo::graphics::forget_layers_of(this); }
};
