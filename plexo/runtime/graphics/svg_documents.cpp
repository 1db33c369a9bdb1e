// svg_documents.cpp: SVG documents as the object sees them (jsvg_*). A
// document is parsed once, when it is made, and owns everything it keeps;
// rendering hands it to the back-ends of the paint with the current
// transform. A text read shortly before is not read again: its document is
// copied. Documents come from the C++ heap, not from the plug-in
// allocator, and each one made is counted for plexo_svg_documents_created.
#include "view.hpp"

#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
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

// The documents of the texts read last, copied for another document of
// the same text: a box builds its glyphs from the module's texts, the same
// for every box of a colour, so most documents are made again from a text
// read before. At most 32 texts and 1 MiB of them are kept, the oldest
// given up first.
struct Template {
    std::string text;
    std::unique_ptr<const t_jsvg> document;
};

std::deque<Template> &templates() {
    static std::deque<Template> kept;
    return kept;
}

std::unique_ptr<t_jsvg> copy_of_template(std::string_view text) {
    for (const Template &t : templates()) {
        if (t.text.size() != text.size() || std::memcmp(t.text.data(), text.data(), text.size()))
            continue;
        auto copy = std::make_unique<t_jsvg>(*t.document);
        copy->renderer_cache = nullptr;  // a renderer makes its own, or finds the text's
        return copy;
    }
    return nullptr;
}

void keep_template(std::string_view text, const t_jsvg &document) {
    constexpr std::size_t most = 32, most_bytes = 1u << 20;
    if (text.size() > most_bytes) return;
    std::deque<Template> &kept = templates();
    std::size_t bytes = text.size();
    for (const Template &t : kept) bytes += t.text.size();
    while (!kept.empty() && (kept.size() >= most || bytes > most_bytes)) {
        bytes -= kept.front().text.size();
        kept.pop_front();
    }
    kept.push_back({std::string(text), std::make_unique<const t_jsvg>(document)});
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
        const std::string_view source(text);
        std::unique_ptr<t_jsvg> doc = copy_of_template(source);
        const bool copied = doc != nullptr;
        if (!copied) doc = plexo::graphics::parse_svg_document(source);
        if (!doc) return nullptr;
        plexo::count_svg_document();
        doc->serial = static_cast<unsigned long long>(plexo::svg_documents_counted());
        if (!copied) {
            doc->text_serial = doc->serial;
            try {
                keep_template(source, *doc);
            } catch (const std::bad_alloc &) {
                // not kept: the next document of this text is read again
            }
        }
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
