// platform.cpp: the platform calls behind platform.hpp: LoadLibraryW,
// GetProcAddress and the RCDATA resource table on Windows; dlopen and dlsym
// elsewhere, where resources come from a folder beside the module.
#include "platform.hpp"

#ifdef _WIN32
#include "utf8_names.hpp"

#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace plexo::platform {

#ifdef _WIN32

const char *module_suffix() { return ".dll"; }

void *open_library(const std::string &path, std::string &error) {
    // the path is UTF-8: the module's folder may be named in any script
    HMODULE library = LoadLibraryW(plexo::names::wide(path).c_str());
    if (!library) error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void *>(library);
}

void *find_symbol(void *library, const char *name) {
    FARPROC symbol = GetProcAddress(static_cast<HMODULE>(library), name);
    return reinterpret_cast<void *>(reinterpret_cast<std::uintptr_t>(symbol));
}

void *native_module_reference(void *library) { return library; }

bool find_native_resource(void *library, const char *name, const void **data, std::uint32_t *size) {
    auto module = static_cast<HMODULE>(library);
    // resource names are matched without regard to case by the system
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    if (!found) return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void *bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return false;
    *data = bytes;
    *size = static_cast<std::uint32_t>(SizeofResource(module, found));
    return true;
}

#else

const char *module_suffix() { return ".so"; }

void *open_library(const std::string &path, std::string &error) {
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        error = reason ? reason : "cannot load " + path;
    }
    return library;
}

void *find_symbol(void *library, const char *name) { return dlsym(library, name); }

void *native_module_reference(void *) { return nullptr; }

bool find_native_resource(void *, const char *, const void **, std::uint32_t *) { return false; }

#endif

}  // namespace plexo::platform
