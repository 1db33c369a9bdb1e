// svg_document.hpp: an SVG document as the drawing services keep it (the
// record behind t_jsvg). The text is parsed once, when the document is made,
// into what every back-end needs; nothing points back into the caller's text.
#pragma once

#include "path_data.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plexo::graphics {

struct Rgb {
    unsigned char r = 0, g = 0, b = 0;
};

// One `path` element of the document: its outline in document units and its
// fill (none when the fill is "none").
struct GlyphPath {
    PathData outline;
    std::optional<Rgb> fill;
};

struct ViewBox {
    double x = 0, y = 0, width = 0, height = 0;
};

}  // namespace plexo::graphics

struct t_jsvg {
    std::string id;                                 // the root element's id ("" when it has none)
    double width = 0, height = 0;                   // the root's width and height (0 when absent)
    plexo::graphics::ViewBox view_box;              // the root's viewBox, else 0 0 width height
    std::string fill_marker;                        // up to six characters after the first "fill:#"
    std::vector<plexo::graphics::GlyphPath> paths;  // in document order
    // Which document this is: unique for the host's life (an address may be
    // reused by a later document; a serial number is not).
    unsigned long long serial = 0;
    // The serial of the first document made from the same text (this one's
    // when it is the first): documents of one text draw the same.
    unsigned long long text_serial = 0;
    // What a back-end made of the outlines for its own drawing (the cairo
    // back-end's paths), kept for the document's life so that a paint does
    // it once. Made on first use by a renderer of a const document, hence
    // mutable.
    mutable std::shared_ptr<void> renderer_cache;
};

namespace plexo::graphics {

// Parses an SVG text: a well-formed element tree (comments, processing
// instructions, CDATA and a doctype allowed around and inside it) whose root
// is `svg`. Returns nothing when the text is no such document. Throws
// std::bad_alloc when memory runs out.
std::unique_ptr<t_jsvg> parse_svg_document(std::string_view text);

}  // namespace plexo::graphics
