// fuzz_support.h: what the targets that make boxes share: the module
// registered in the process once, its resources read from the source tree,
// and the playing of an input as a script.
#pragma once

#include "object/pitchstaff.h"
#include "plexo/app/session.hpp"
#include "plexo/runtime/plexo_host.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

// Each script and patch input is played twice, as written and with every
// box reading strictly (`strict 1`), whose refusals take other paths.

inline void register_module_once() {
    static const bool registered = [] {
        if (plexo_module_register_static("pitchstaff", PITCHSTAFF_RESOURCE_DIR, ext_main) != ERR_NONE)
            std::abort();
        return true;
    }();
    (void)registered;
}

// Turns the box's `strict` on, where its class has one.
inline void make_strict(t_object *box) {
    t_symbol *strict = gensym("strict");
    if (!box || !class_attr_get(box->o_class, strict)) return;
    t_atom on;
    atom_setlong(&on, 1);
    plexo_attr_set(box, strict, 1, &on);
}

// Plays the input line by line in a session of its own, as `plexo run`
// does (a bad line ends it), handing each line to `run_line`; then frees
// every box, and the host allocator's live blocks must be back where they
// were: every input is a leak check. With `strict`, the current box reads
// with `strict 1` from its first line on, whatever the script sets.
inline void play_script_input(
    const std::uint8_t *data, std::size_t size,
    const std::function<void(plexo_app::Session &, std::string_view)> &run_line,
    bool strict = false) {
    static std::FILE *nowhere = std::fopen("/dev/null", "w");
    const t_atom_long live = plexo_sysmem_live_blocks();
    {
        plexo_app::Transcript transcript(nowhere, true);
        plexo_app::Session session(transcript, 1.0);
        std::string_view script(reinterpret_cast<const char *>(data), size);
        try {
            while (!script.empty()) {
                std::size_t end = script.find('\n');
                std::string_view line = script.substr(0, end);
                script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
                run_line(session, line);
                if (strict) make_strict(session.current_box());
            }
        } catch (const plexo_app::BadLine &) {
            // a bad line ends the run, as in `plexo run`
        }
        plexo_sysmem_fail_next(0);
        session.close_patch();
    }
    if (plexo_sysmem_live_blocks() != live) {
        std::fprintf(stderr, "%ld allocator blocks still live after every box was freed\n",
                     static_cast<long>(plexo_sysmem_live_blocks() - live));
        std::abort();
    }
}
