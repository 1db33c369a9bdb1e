// line_drawer.cpp: the line drawer (qd_*), a host object made for one paint.
// Segments go through the context's current transform to the back-ends.
// How they look is this host's choice: 1 unit wide (so `scale` pixels in a
// raster view), butt caps, coordinates as given (no snapping to pixels),
// antialiased. The drawer starts in opaque black.
#include "context.hpp"

#include <algorithm>

struct line_drawer {
    t_object ob;
    t_jgraphics *g;  // null once the paint has ended
    t_jrgba colour;
};

namespace {

void forget_drawer(t_object *self) {
    auto *d = reinterpret_cast<line_drawer *>(self);
    if (!d->g) return;
    auto &drawers = d->g->drawers;
    drawers.erase(std::remove(drawers.begin(), drawers.end(), d), drawers.end());
}

t_class *drawer_class() {
    static t_class *c = plexo::internal_class("line_drawer", forget_drawer);
    return c;
}

}  // namespace

namespace plexo::graphics {

void detach_line_drawers(t_jgraphics &g) {
    for (line_drawer *d : g.drawers) d->g = nullptr;
    g.drawers.clear();
}

}  // namespace plexo::graphics

extern "C" {

// A drawer for the paint of `g`, released by the object with freeobject; an
// internal host object, so the plug-in allocator neither counts nor refuses
// it. Null for a null context.
PLEXO_API line_drawer *qd_new(t_jgraphics *g) PLEXO_NOEXCEPT {
    if (!g) return nullptr;
    return plexo::guarded(nullptr, [&] {
        g->drawers.reserve(g->drawers.size() + 1);  // so that the push cannot fail
        auto *d = reinterpret_cast<line_drawer *>(
            plexo::internal_object_new(drawer_class(), sizeof(line_drawer)));
        d->g = g;
        d->colour = {0, 0, 0, 1};
        g->drawers.push_back(d);
        return d;
    });
}

PLEXO_API void qd_SetForeJColor(line_drawer *d, const t_jrgba *colour) PLEXO_NOEXCEPT {
    if (!d || !colour || !d->g) return;
    d->colour = *colour;
    plexo::guarded([&] {
        for (plexo::graphics::Backend *b : d->g->backends) b->colour(*colour);
    });
}

PLEXO_API void qd_LineSegment(line_drawer *d, double x1, double y1, double x2,
                              double y2) PLEXO_NOEXCEPT {
    if (!d || !d->g) return;
    plexo::graphics::Point from = d->g->transform.apply({x1, y1});
    plexo::graphics::Point to = d->g->transform.apply({x2, y2});
    plexo::guarded([&] {
        for (plexo::graphics::Backend *b : d->g->backends) b->line(from, to, d->colour);
    });
}

}  // extern "C"
