// svg_documents.cpp: SVG documents as the object sees them (jsvg_*). A
// document is parsed once, when it is made, and owns everything it keeps;
// rendering hands it to the back-ends of the paint with the current
// transform. Documents come from the C++ heap, not from the plug-in
// allocator, and each one made is counted for plexo_svg_documents_created.
#include "context.hpp"

#include <cstring>
#include <new>

extern "C" {

PLEXO_API t_jsvg *jsvg_create_from_xmlstring(const char *text) {
    if (!text) return nullptr;
    try {
        std::unique_ptr<t_jsvg> doc = plexo::graphics::parse_svg_document(text);
        if (!doc) return nullptr;
        plexo::count_svg_document();
        return doc.release();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

PLEXO_API void jsvg_render(t_jsvg *svg, t_jgraphics *g) {
    if (!svg || !g) return;
    for (plexo::graphics::Backend *b : g->backends) b->glyph(*svg, g->transform);
}

PLEXO_API void jsvg_destroy(t_jsvg *svg) { delete svg; }

PLEXO_API t_atom_long plexo_svg_documents_created(void) { return plexo::svg_documents_counted(); }

}  // extern "C"
