// svg_documents_fuzz.cpp: the text the drawing services read from plug-ins,
// SVG documents and the path data inside them. Each input is read both as a
// whole document and as bare path data; every segment read must be of a
// kind the back-ends know.
#include "plexo/runtime/graphics/svg_document.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // a copy of exactly `size` bytes, so that the sanitizer sees any read past it
    std::string text(reinterpret_cast<const char *>(data), size);
    std::string_view view(text.data(), text.size());
    plexo::graphics::parse_path_data(view);
    if (auto doc = plexo::graphics::parse_svg_document(view)) {
        for (const auto &path : doc->paths)
            for (const auto &segment : path.outline.segments)
                if (segment.kind > plexo::graphics::Segment::close) __builtin_trap();
    }
    return 0;
}
