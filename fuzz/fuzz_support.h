// fuzz_support.h: what the targets that make boxes share: the module
// registered in the process once, its resources read from the source tree.
#pragma once

#include "object/pitchstaff.h"
#include "plexo/runtime/plexo_host.h"

#include <cstdlib>

inline void register_module_once() {
    static const bool registered = [] {
        if (plexo_module_register_static("pitchstaff", PITCHSTAFF_RESOURCE_DIR, ext_main) != ERR_NONE)
            std::abort();
        return true;
    }();
    (void)registered;
}
