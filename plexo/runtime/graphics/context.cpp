// context.cpp: filling and the transform stack of a graphics context
// (jgraphics_*). Rectangles go into the path in device units as they are
// added, as the transform stands then; a fill hands each to the back-ends in
// the source colour and empties the path. A save keeps the transform and the
// source colour; a restore with nothing saved is ignored.
#include "context.hpp"

#include <algorithm>
#include <cmath>

extern "C" {

PLEXO_API void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *colour) PLEXO_NOEXCEPT {
    if (g && colour) g->source = *colour;
}

PLEXO_API void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width,
                                   double height) PLEXO_NOEXCEPT {
    if (!g) return;
    plexo::graphics::Point a = g->transform.apply({x, y});
    plexo::graphics::Point b = g->transform.apply({x + width, y + height});
    plexo::guarded([&] {
        g->path.push_back(
            {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
    });
}

PLEXO_API void jgraphics_fill(t_jgraphics *g) PLEXO_NOEXCEPT {
    if (!g) return;
    plexo::guarded([&] {
        for (const t_jgraphics::Rect &r : g->path)
            for (plexo::graphics::Backend *b : g->backends)
                b->fill(r.x, r.y, r.width, r.height, g->source);
    });
    g->path.clear();
}

PLEXO_API void jgraphics_save(t_jgraphics *g) PLEXO_NOEXCEPT {
    // a save that finds no memory is not made, and its restore is ignored
    if (g) plexo::guarded([&] { g->saved.push_back({g->transform, g->source}); });
}

PLEXO_API void jgraphics_restore(t_jgraphics *g) PLEXO_NOEXCEPT {
    if (!g || g->saved.empty()) return;
    g->transform = g->saved.back().transform;
    g->source = g->saved.back().source;
    g->saved.pop_back();
}

PLEXO_API void jgraphics_translate(t_jgraphics *g, double dx, double dy) PLEXO_NOEXCEPT {
    if (g) g->transform.translate(dx, dy);
}

PLEXO_API void jgraphics_scale(t_jgraphics *g, double sx, double sy) PLEXO_NOEXCEPT {
    if (g) g->transform.scale(sx, sy);
}

}  // extern "C"
