// svg_documents.cpp: SVG documents as the object sees them (jsvg_*). A
// document is parsed once, when it is made, and owns everything it keeps;
// rendering hands it to the back-ends of the paint with the current
// transform. Documents come from the C++ heap, not from the plug-in
// allocator, and each one made is counted for plexo_svg_documents_created.
#include "view.hpp"

#include <cstring>
#include <vector>

namespace {

struct HeldDocuments {
    int paints = 0;                // paints under way
    std::vector<t_jsvg *> doomed;  // destroyed during them
};

HeldDocuments &held() {
    static HeldDocuments h;
    return h;
}

}  // namespace

namespace plexo::graphics {

void hold_documents() { ++held().paints; }

void release_documents() {
    HeldDocuments &h = held();
    if (--h.paints > 0) return;
    for (t_jsvg *doc : h.doomed) {
        forget_layers_drawing(doc);
        forget_svg_group(*doc);
        delete doc;
    }
    h.doomed.clear();
}

}  // namespace plexo::graphics

extern "C" {

PLEXO_API t_jsvg *jsvg_create_from_xmlstring(const char *text) PLEXO_NOEXCEPT {
    if (!text) return nullptr;
    return plexo::guarded(nullptr, [&]() -> t_jsvg * {
        std::unique_ptr<t_jsvg> doc = plexo::graphics::parse_svg_document(text);
        if (!doc) return nullptr;
        plexo::count_svg_document();
        doc->serial = static_cast<unsigned long long>(plexo::svg_documents_counted());
        return doc.release();
    });
}

PLEXO_API void jsvg_render(t_jsvg *svg, t_jgraphics *g) PLEXO_NOEXCEPT {
    if (!svg || !g) return;
    plexo::guarded([&] {
        for (plexo::graphics::Backend *b : g->backends) b->glyph(*svg, g->transform);
    });
}

PLEXO_API void jsvg_destroy(t_jsvg *svg) PLEXO_NOEXCEPT {
    if (!svg) return;
    HeldDocuments &h = held();
    if (h.paints > 0) {
        // with no memory to remember it, the document is left to leak rather
        // than freed under a back-end that may still draw it
        plexo::guarded([&] { h.doomed.push_back(svg); });
        return;
    }
    plexo::graphics::forget_layers_drawing(svg);
    plexo::graphics::forget_svg_group(*svg);
    delete svg;
}

PLEXO_API t_atom_long plexo_svg_documents_created(void) PLEXO_NOEXCEPT {
    return plexo::svg_documents_counted();
}

}  // extern "C"
