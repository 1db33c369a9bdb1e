// transform.hpp: the current transform of a graphics context. The host's
// drawing calls offer only translate and scale, so a transform is a scale and
// a translation: device = scale * user + translation.
#pragma once

namespace plexo::graphics {

struct Point {
    double x = 0, y = 0;
};

struct Transform {
    double sx = 1, sy = 1;  // scale
    double tx = 0, ty = 0;  // translation: where the user origin lands

    Point apply(Point p) const { return {sx * p.x + tx, sy * p.y + ty}; }
    // Moves the user origin by (dx, dy) user units.
    void translate(double dx, double dy) {
        tx += sx * dx;
        ty += sy * dy;
    }
    // Scales user units from here on.
    void scale(double fx, double fy) {
        sx *= fx;
        sy *= fy;
    }
};

}  // namespace plexo::graphics
