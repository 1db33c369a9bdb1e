// observer.cpp: what the host reports of its boxes: the installed observer,
// the patch-modified flag, and the count of SVG documents made.
#include "runtime.hpp"

namespace plexo {

constinit Reports reports;

void count_svg_document() { ++reports.svg_documents; }

t_atom_long svg_documents_counted() { return reports.svg_documents; }

}  // namespace plexo

extern "C" {

PLEXO_API void plexo_set_observer(const plexo_observer *observer) PLEXO_NOEXCEPT {
    plexo::reports.observer = observer ? *observer : plexo_observer{};
}

PLEXO_API int plexo_patch_modified(void) PLEXO_NOEXCEPT { return plexo::reports.modified ? 1 : 0; }

PLEXO_API void plexo_patch_clear_modified(void) PLEXO_NOEXCEPT { plexo::reports.modified = false; }

}  // extern "C"
