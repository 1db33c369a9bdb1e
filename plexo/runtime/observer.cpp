// observer.cpp: what the host reports of its boxes: the installed observer,
// the patch-modified flag, and the count of SVG documents made.
#include "runtime.hpp"

namespace {

struct Reports {
    plexo_observer observer{};
    bool modified = false;
    t_atom_long svg_documents = 0;
};

Reports &reports() {
    static Reports r;
    return r;
}

}  // namespace

namespace plexo {

const plexo_observer &observer() { return reports().observer; }

void set_patch_modified() { reports().modified = true; }

void count_svg_document() { ++reports().svg_documents; }

t_atom_long svg_documents_counted() { return reports().svg_documents; }

}  // namespace plexo

extern "C" {

PLEXO_API void plexo_set_observer(const plexo_observer *observer) PLEXO_NOEXCEPT {
    reports().observer = observer ? *observer : plexo_observer{};
}

PLEXO_API int plexo_patch_modified(void) PLEXO_NOEXCEPT { return reports().modified ? 1 : 0; }

PLEXO_API void plexo_patch_clear_modified(void) PLEXO_NOEXCEPT { reports().modified = false; }

}  // extern "C"
