// platform.hpp: the few platform calls the runtime makes (loading a module
// file, finding its entry point, reading its resource table).
#pragma once

#include <cstdint>
#include <string>

namespace plexo::platform {

// The module-file suffix of this platform.
const char *module_suffix();
// Loads a library; null (with a reason in `error`) on failure. Never closed:
// the classes a module registers keep pointing into it.
void *open_library(const std::string &path, std::string &error);
// The named export of a library, or null.
void *find_symbol(void *library, const char *name);
// The module reference ext_main gets for a library: its handle where the
// platform serves resources from the library itself, else null (the host
// makes its own reference).
void *native_module_reference(void *library);
// Reads a resource from the library's own resource table (where the
// platform has one). The bytes stay valid as long as the library.
bool find_native_resource(void *library, const char *name, const void **data, std::uint32_t *size);

}  // namespace plexo::platform
