// runtime_fixture.h: what the runtime's tests share: an observer that keeps
// every report of the host, atom helpers, and a leak check on the plug-in
// allocator around each test.
#pragma once

#include "plexo/runtime/plexo_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace runtime_test {

// A handler pointer of any signature as the host's generic t_method.
template <typename F>
t_method method(F f) {
    return reinterpret_cast<t_method>(reinterpret_cast<void (*)()>(f));
}

inline t_atom long_atom(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
inline t_atom float_atom(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}
inline t_atom sym_atom(const char *text) {
    t_atom a;
    atom_setsym(&a, gensym(text));
    return a;
}

// Atoms as text: 1 for integers, 1.5 for floats, names for symbols.
inline std::string atoms_text(t_atom_long argc, const t_atom *argv) {
    std::string text;
    for (t_atom_long i = 0; i < argc; ++i) {
        if (i) text += ' ';
        char buffer[64];
        const t_atom &a = argv[i];
        if (a.a_type == ATOM_LONG)
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(a.a_w.w_long));
        else if (a.a_type == ATOM_FLOAT)
            std::snprintf(buffer, sizeof buffer, "%g", a.a_w.w_float);
        else if (a.a_type == ATOM_SYM)
            std::snprintf(buffer, sizeof buffer, "%s", a.a_w.w_sym->s_name);
        else
            std::snprintf(buffer, sizeof buffer, "<%d>", a.a_type);
        text += buffer;
    }
    return text;
}

struct Reports {
    struct Outlet {
        t_object *box;
        t_atom_long outlet;
        t_atom_long value;
    };
    std::vector<Outlet> outlets;
    std::vector<std::string> notes;     // the notified symbols
    std::vector<t_object *> redraws;
    std::vector<std::string> console;   // "error CLASS: TEXT" or "TEXT"
};

inline plexo_observer observer_for(Reports &r) {
    plexo_observer o{};
    o.context = &r;
    o.outlet_int = [](void *c, t_object *box, t_atom_long outlet, t_atom_long value) {
        static_cast<Reports *>(c)->outlets.push_back({box, outlet, value});
    };
    o.notify = [](void *c, t_object *, t_symbol *what) {
        static_cast<Reports *>(c)->notes.emplace_back(what->s_name);
    };
    o.redraw = [](void *c, t_object *box) { static_cast<Reports *>(c)->redraws.push_back(box); };
    o.console = [](void *c, const char *class_name, const char *text, int is_error) {
        std::string line = is_error ? std::string("error ") + (class_name ? class_name : "?") + ": " + text
                                    : std::string(text);
        static_cast<Reports *>(c)->console.push_back(line);
    };
    return o;
}

// Installs the observer and checks that every plug-in block made during
// the test is released by its end.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        blocks_before_ = plexo_sysmem_live_blocks();
        bytes_before_ = plexo_sysmem_live_bytes();
        plexo_observer o = observer_for(reports_);
        plexo_set_observer(&o);
        plexo_patch_clear_modified();
    }
    void TearDown() override {
        plexo_set_observer(nullptr);
        plexo_sysmem_fail_next(0);
        EXPECT_EQ(plexo_sysmem_live_blocks(), blocks_before_) << "blocks leaked";
        EXPECT_EQ(plexo_sysmem_live_bytes(), bytes_before_) << "bytes leaked";
    }
    Reports reports_;

private:
    t_atom_long blocks_before_ = 0;
    t_atom_long bytes_before_ = 0;
};

}  // namespace runtime_test
