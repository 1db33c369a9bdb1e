// svg_documents_fuzz.cpp: the text the drawing services read from plug-ins,
// SVG documents and the path data inside them. Each input is read both as a
// whole document and as bare path data, and the document a second time: its
// outlines, given again by the runtime's cache of parsed path data, must be
// the ones read first. Every segment read must be of a kind the back-ends
// know.
#include "plexo/runtime/graphics/svg_document.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // a copy of exactly `size` bytes, so that the sanitizer sees any read past it
    std::string text(reinterpret_cast<const char *>(data), size);
    std::string_view view(text.data(), text.size());
    plexo::graphics::parse_path_data(view);
    auto doc = plexo::graphics::parse_svg_document(view);
    auto again = plexo::graphics::parse_svg_document(view);
    if (!doc != !again) __builtin_trap();
    if (!doc) return 0;
    if (doc->paths.size() != again->paths.size()) __builtin_trap();
    for (std::size_t k = 0; k < doc->paths.size(); ++k) {
        const auto &first = doc->paths[k].outline, &second = again->paths[k].outline;
        if (first.complete != second.complete || first.segments.size() != second.segments.size())
            __builtin_trap();
        for (std::size_t i = 0; i < first.segments.size(); ++i) {
            const auto &s = first.segments[i], &t = second.segments[i];
            if (s.kind > plexo::graphics::Segment::close || s.kind != t.kind) __builtin_trap();
            for (int p = 0; p < 3; ++p)
                if (std::memcmp(&s.p[p], &t.p[p], sizeof s.p[p]) != 0) __builtin_trap();
        }
    }
    return 0;
}
