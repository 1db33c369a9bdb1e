// internal.hpp: what the runtime's services share among themselves and
// nothing outside plexo/runtime sees.
#pragma once

#include "plexo_host.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace plexo {

// ---- the C edge ------------------------------------------------------------
// No exception leaves a C function of the host: a C caller cannot catch one,
// and unwinding through its frames is undefined. A function whose work may
// throw (the C++ heap refusing, mostly; a handler of the object's, rarely)
// does that work inside `guarded`, which returns the function's documented
// failure instead. The work is written so that a throw leaves nothing half
// made: what it made so far is owned by a local that releases it.
template <typename Work>
std::invoke_result_t<Work &> guarded(std::invoke_result_t<Work &> failure, Work &&work) noexcept {
    try {
        return work();
    } catch (...) {
        return failure;
    }
}
// The same for a function that returns nothing: a drawing call, say, that
// runs out of memory draws nothing more.
template <typename Work>
void guarded(Work &&work) noexcept {
    try {
        work();
    } catch (...) {
    }
}

// The interned symbol of `text`, for the runtime's own use: throws
// std::bad_alloc where gensym would return null.
t_symbol *intern(const char *text);

// Host-internal objects (lists, tables, dictionaries, attributes, views, line
// drawers) are t_object records the host makes for itself. They are kept out
// of the plug-in allocator's accounting and fault injection, so that the
// counts a test reads are the object's own. object_free/freeobject call
// `destroy` (may be null) and then release the record.
t_class *internal_class(const char *name, void (*destroy)(t_object *self));
// A zero-filled record of `size` bytes (at least sizeof(t_object)) of an
// internal class. Never null (throws std::bad_alloc like new); release it
// with object_free.
t_object *internal_object_new(t_class *c, std::size_t size);

// The box's patching_rect: x, y, width, height.
t_rect box_rect(t_object *box);

// What the host reports of its boxes (observer.cpp): the installed
// observer (every member may be null) and whether the patch was modified.
// Constant-initialised, so that it is there before any code runs, and read
// inline, as every value an outlet sends reads it.
struct Reports {
    plexo_observer observer{};
    bool modified = false;
    t_atom_long svg_documents = 0;
};
extern Reports reports;

inline const plexo_observer &observer() { return reports.observer; }

// Counts a new SVG document (plexo_svg_documents_created).
void count_svg_document();
// The number of SVG documents counted so far (what
// plexo_svg_documents_created returns).
t_atom_long svg_documents_counted();

}  // namespace plexo
