/*
 * plexo_graphics.h: the Plexo host's drawing services, as a plug-in object
 * sees them: graphics contexts, colours, SVG documents, module resources and
 * a line drawer. Implemented by PlexoAPI.
 *
 * Coordinates in a box's paint are the box's own: origin at its top-left
 * corner, x to the right, y downward. A graphics context exists only during
 * the paint that handed it out. As everywhere in the host, no function
 * throws (see plexo_api.h); a drawing call that finds no memory draws
 * nothing.
 */
#ifndef PLEXO_GRAPHICS_H
#define PLEXO_GRAPHICS_H

#include "plexo_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A colour: four components from 0 to 1. */
typedef struct t_jrgba {
    double red, green, blue, alpha;
} t_jrgba;

typedef struct t_jgraphics t_jgraphics; /* a graphics context */
typedef struct t_jsvg t_jsvg;           /* a parsed SVG document */
typedef struct line_drawer line_drawer; /* a host object that draws lines */

/* The graphics context of the paint under way in `view`; the host keeps
 * ownership and the object never releases it. Null outside a paint. */
PLEXO_API t_jgraphics *patcherview_get_jgraphics(t_object *view) PLEXO_NOEXCEPT;

/* Reads a colour attribute of `x` through the attribute's getter (a second
 * name reaches the attribute it names). Components the getter does not give
 * stay as they were. ERR_GENERIC when x's class has no such attribute, else
 * the getter's status (the colour is then untouched). With the host's own
 * getter it asks nothing of the plug-in allocator. */
PLEXO_API t_err object_attr_getjrgba(void *x, t_symbol *attr, t_jrgba *colour) PLEXO_NOEXCEPT;
/* The setter the host offers for colour attributes of four float64 values:
 * stores the atoms (missing components stay as they were, a fifth and more
 * go nowhere). ERR_GENERIC for an attribute kept in no field. */
PLEXO_API t_err jgraphics_attr_setrgba(void *x, t_object *attr, t_atom_long argc,
                                       t_atom *argv) PLEXO_NOEXCEPT;

/* Filling: set a source colour, add a rectangle to the path, fill it (the
 * path is then empty). */
PLEXO_API void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *colour) PLEXO_NOEXCEPT;
PLEXO_API void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width,
                                   double height) PLEXO_NOEXCEPT;
PLEXO_API void jgraphics_fill(t_jgraphics *g) PLEXO_NOEXCEPT;

/* The transform stack: save pushes the current transform and source colour,
 * restore pops them (a restore with nothing saved is ignored); translate and
 * scale change the current transform. */
PLEXO_API void jgraphics_save(t_jgraphics *g) PLEXO_NOEXCEPT;
PLEXO_API void jgraphics_restore(t_jgraphics *g) PLEXO_NOEXCEPT;
PLEXO_API void jgraphics_translate(t_jgraphics *g, double dx, double dy) PLEXO_NOEXCEPT;
PLEXO_API void jgraphics_scale(t_jgraphics *g, double sx, double sy) PLEXO_NOEXCEPT;

/* Parses a zero-terminated SVG text into a document, which the caller owns
 * and releases with jsvg_destroy. The document keeps nothing of the text,
 * which the caller may free at once. Null when the text is no SVG document
 * or memory runs out. Documents do not come from the plug-in allocator. */
PLEXO_API t_jsvg *jsvg_create_from_xmlstring(const char *text) PLEXO_NOEXCEPT;
/* Draws the document, its viewBox origin at the current origin, through the
 * current transform. */
PLEXO_API void jsvg_render(t_jsvg *svg, t_jgraphics *g) PLEXO_NOEXCEPT;
/* Releases a document; null is ignored. */
PLEXO_API void jsvg_destroy(t_jsvg *svg) PLEXO_NOEXCEPT;

/* Finds the resource `name` (any case) of the module whose reference the host
 * passed to ext_main. `types` holds `ntypes` symbol atoms naming the resource
 * types to search (the predefined resource-type symbol; this host has one
 * kind of resource and does not look at them). On success (ERR_NONE) *data
 * points at the bytes, which stay the host's and live as long as the module
 * (never release them), and *size holds their count; when not found, or the
 * resource is empty, *data is null, *size 0 and the result ERR_GENERIC. */
PLEXO_API t_err jgraphics_get_resource_data(void *module, const char *name, t_atom_long ntypes,
                                            t_atom *types, void **data,
                                            uint32_t *size) PLEXO_NOEXCEPT;

/* Layers: a picture of part of a box, named, that the host keeps per box
 * and view between paints. During the box's paint in `view`,
 * jbox_start_layer gives a context of `width` x `height` to draw the layer
 * in when the host holds no valid one of that name and size (then draw it
 * and call jbox_end_layer), or null when it holds one; jbox_paint_layer
 * then draws the layer at (x, y) of the paint, through its current
 * transform (ERR_GENERIC when there is no valid layer of that name).
 * jbox_invalidate_layer makes the layer be drawn again at the next paint,
 * in `view`, or in every view for a null view (every layer of the box for
 * a null name); call it when what the layer shows changes. A layer's
 * context lives until jbox_end_layer or the paint's end, whichever comes
 * first. */
PLEXO_API t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width,
                                        double height) PLEXO_NOEXCEPT;
PLEXO_API t_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name) PLEXO_NOEXCEPT;
PLEXO_API t_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x,
                                 double y) PLEXO_NOEXCEPT;
PLEXO_API t_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name) PLEXO_NOEXCEPT;

/* The layer calls as a module holds them when it has looked them up: a
 * host that keeps no layers exports none of the four, so a module meant to
 * load in any host finds them by name at its load instead of importing
 * them, and draws everything at each paint without them. */
typedef t_jgraphics *(*t_jbox_start_layer)(t_object *, t_object *, t_symbol *, double,
                                           double)PLEXO_NOEXCEPT;
typedef t_err (*t_jbox_end_layer)(t_object *, t_object *, t_symbol *) PLEXO_NOEXCEPT;
typedef t_err (*t_jbox_paint_layer)(t_object *, t_object *, t_symbol *, double,
                                    double) PLEXO_NOEXCEPT;
typedef t_err (*t_jbox_invalidate_layer)(t_object *, t_object *, t_symbol *) PLEXO_NOEXCEPT;
typedef struct t_layer_calls {
    t_jbox_start_layer start;
    t_jbox_end_layer end;
    t_jbox_paint_layer paint;
    t_jbox_invalidate_layer invalidate;
} t_layer_calls;

/* A line drawer for one paint: make it on the paint's context (null for a
 * null context), set its colour (opaque black at first), draw segments
 * through the context's current transform, release it with freeobject
 * before the paint ends. A drawer kept past its paint draws nothing. */
PLEXO_API line_drawer *qd_new(t_jgraphics *g) PLEXO_NOEXCEPT;
PLEXO_API void qd_SetForeJColor(line_drawer *d, const t_jrgba *colour) PLEXO_NOEXCEPT;
PLEXO_API void qd_LineSegment(line_drawer *d, double x1, double y1, double x2,
                              double y2) PLEXO_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
