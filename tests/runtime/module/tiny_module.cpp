// A tiny module for the runtime's module tests. Its ext_main announces
// itself on the console and registers a box class named after the module,
// whose "assist" writes a resource of the module into the help text:
// "GREETING" for inlets, "absent" for outlets ("none" when not found).
#include "host/plexo_api.h"
#include "host/plexo_common_symbols.h"
#include "host/plexo_graphics.h"

#include <cstring>

#ifndef TINY_NAME
#define TINY_NAME "tiny"
#endif

namespace {

void *module_reference = nullptr;
t_class *tiny_class = nullptr;

struct tiny {
    t_jbox box;
};

template <typename F>
t_method as_method(F f) {
    return reinterpret_cast<t_method>(reinterpret_cast<void (*)()>(f));
}

void *tiny_new(t_symbol *, int16_t, t_atom *) {
    auto *x = static_cast<tiny *>(object_alloc(tiny_class));
    if (x) jbox_new(&x->box, 0, 0, nullptr);
    return x;
}

void tiny_free(tiny *x) { jbox_free(&x->box); }

void tiny_assist(tiny *, void *, t_atom_long which, t_atom_long, char *text) {
    t_atom type;
    atom_setsym(&type, common_symbols_gettable()[COMMON_SYM_RESOURCE_TYPE]);
    void *data = nullptr;
    uint32_t size = 0;
    jgraphics_get_resource_data(module_reference, which == 1 ? "GREETING" : "absent", 1, &type,
                                &data, &size);
    if (!data || size == 0) {
        strncpy_zero(text, "none", PLEXO_ASSIST_TEXT_SIZE);
        return;
    }
    std::size_t n = size < PLEXO_ASSIST_TEXT_SIZE - 1 ? size : PLEXO_ASSIST_TEXT_SIZE - 1;
    std::memcpy(text, data, n);
    text[n] = '\0';
}

}  // namespace

extern "C" PLEXO_MODULE_EXPORT void ext_main(void *module) {
    module_reference = module;
    post("loaded %s", TINY_NAME);
    tiny_class = class_new(TINY_NAME, as_method(tiny_new), as_method(tiny_free), sizeof(tiny),
                           nullptr, ARGS_MESSAGE, 0);
    jbox_initclass(tiny_class, 0);
    class_addmethod(tiny_class, as_method(tiny_assist), "assist", ARGS_DIRECT, 0);
    class_register(gensym("box"), tiny_class);
}
