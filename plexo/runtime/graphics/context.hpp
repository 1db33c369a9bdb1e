// context.hpp: the graphics context of one paint (the record behind
// t_jgraphics) and the line drawers made on it. A context lives exactly as
// long as the paint; its drawers are detached when it ends, so a drawer used
// or freed late draws nothing and touches nothing.
#pragma once

#include "backend.hpp"

#include <vector>

struct line_drawer;

struct t_jgraphics {
    struct Saved {
        plexo::graphics::Transform transform;
        t_jrgba source;
    };
    struct Rect {
        double x, y, width, height;  // device units, width and height >= 0
    };

    std::vector<plexo::graphics::Backend *> backends;  // the view's, borrowed
    double width = 0, height = 0;                      // the box's size
    plexo::graphics::Transform transform;
    t_jrgba source{0, 0, 0, 1};          // opaque black at first
    std::vector<Saved> saved;            // jgraphics_save
    std::vector<Rect> path;              // rectangles not filled yet
    std::vector<line_drawer *> drawers;  // made by qd_new, not freed
};

namespace plexo::graphics {

// Ends the paint for the context's drawers: each forgets the context.
void detach_line_drawers(t_jgraphics &g);

// While a paint runs, documents the object destroys are kept until it ends:
// a back-end may draw again, later in the same paint, what it was handed.
void hold_documents();
void release_documents();

}  // namespace plexo::graphics
