// modules.cpp: loading modules and calling their ext_main
// (plexo_module_*), and serving their resources
// (jgraphics_get_resource_data): from the module's own resource table where
// the platform has one, else from the folder "<module without
// suffix>.resources" beside it, whose files are matched by name or by stem,
// without regard to case. Resource bytes live as long as the module.
#include "platform.hpp"
#include "runtime.hpp"
#include "utf8_names.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;

namespace {

struct Module {
    std::string name;
    fs::path resource_dir;
    void *library = nullptr;                             // null for modules linked into the program
    std::map<std::string, std::vector<char>> resources;  // by lower-case name
};

// Modules are never unloaded: their classes stay registered.
std::map<void *, Module *> &modules() {
    static auto *table = new std::map<void *, Module *>;
    return *table;
}

void write_reason(char *error, size_t size, const char *reason) {
    if (error && size > 0) strncpy_zero(error, reason, static_cast<t_atom_long>(size));
}

void write_error(char *error, size_t size, const std::string &reason) {
    write_reason(error, size, reason.c_str());
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The module's reference for ext_main, its record registered under it. A
// library loaded again keeps its first record (and the resource bytes handed
// out from it).
void *register_module(std::unique_ptr<Module> m) {
    void *reference = m->library ? plexo::platform::native_module_reference(m->library) : nullptr;
    if (!reference) reference = m.get();
    auto [place, added] = modules().emplace(reference, m.get());
    if (added) m.release();
    return reference;
}

void *&current_module() {
    static void *module = nullptr;
    return module;
}

// Calls ext_main with the module marked as loading, so that the classes it
// makes know their module.
void run_entry(void (*entry)(void *), void *reference) {
    void *outer = current_module();
    current_module() = reference;
    entry(reference);
    current_module() = outer;
}

bool names_resource(const fs::path &file, const std::string &wanted) {
    return lower(plexo::names::utf8_of(file.filename())) == wanted ||
           lower(plexo::names::utf8_of(file.stem())) == wanted;
}

// The first file, in name order, that the resource name matches.
fs::path find_resource_file(const fs::path &dir, const std::string &wanted) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry &e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file(ec) && names_resource(e.path(), wanted)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files.empty() ? fs::path() : files.front();
}

const std::vector<char> *folder_resource(Module &m, const char *name) {
    std::string wanted = lower(name);
    auto cached = m.resources.find(wanted);
    if (cached != m.resources.end()) return &cached->second;
    fs::path file = find_resource_file(m.resource_dir, wanted);
    if (file.empty()) return nullptr;
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return &m.resources.emplace(wanted, std::move(bytes)).first->second;
}

fs::path resources_beside(const fs::path &module_file) {
    fs::path dir = module_file;
    dir.replace_extension(".resources");
    return dir;
}

// Writes a reason into `error` on failure; throws std::bad_alloc.
t_err load_module(const char *path, char *error, size_t error_size) {
    std::string reason;
    void *library = plexo::platform::open_library(path, reason);
    if (!library) {
        write_error(error, error_size, reason);
        return ERR_GENERIC;
    }
    auto entry =
        reinterpret_cast<void (*)(void *)>(plexo::platform::find_symbol(library, "ext_main"));
    if (!entry) {
        write_error(error, error_size, std::string(path) + ": no ext_main");
        return ERR_GENERIC;
    }
    auto m =
        std::make_unique<Module>(Module{plexo::names::utf8_of(plexo::names::path_of(path).stem()),
                                        resources_beside(plexo::names::path_of(path)),
                                        library,
                                        {}});
    run_entry(entry, register_module(std::move(m)));
    return ERR_NONE;
}

t_err load_module_dir(const char *dir, char *error, size_t error_size) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry &e :
         fs::directory_iterator(plexo::names::path_of(dir ? dir : ""), ec))
        if (e.is_regular_file(ec) && e.path().extension() == plexo_module_suffix())
            files.push_back(e.path());
    if (ec) {
        write_error(error, error_size,
                    std::string("cannot read ") + (dir ? dir : "") + ": " + ec.message());
        return ERR_GENERIC;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        t_err status = plexo_module_load(plexo::names::utf8_of(file).c_str(), error, error_size);
        if (status != ERR_NONE) return status;
    }
    return ERR_NONE;
}

}  // namespace

namespace plexo {
void *loading_module() { return current_module(); }
}  // namespace plexo

extern "C" {

PLEXO_API const char *plexo_module_suffix(void) PLEXO_NOEXCEPT {
    return plexo::platform::module_suffix();
}

PLEXO_API t_err plexo_module_load(const char *path, char *error, size_t error_size) PLEXO_NOEXCEPT {
    if (!path) {
        write_error(error, error_size, "no module path");
        return ERR_GENERIC;
    }
    t_err status =
        plexo::guarded(ERR_OUT_OF_MEM, [&] { return load_module(path, error, error_size); });
    if (status == ERR_OUT_OF_MEM) write_reason(error, error_size, "out of memory");
    return status;
}

PLEXO_API t_err plexo_module_load_dir(const char *dir, char *error,
                                      size_t error_size) PLEXO_NOEXCEPT {
    t_err status =
        plexo::guarded(ERR_OUT_OF_MEM, [&] { return load_module_dir(dir, error, error_size); });
    if (status == ERR_OUT_OF_MEM) write_reason(error, error_size, "out of memory");
    return status;
}

PLEXO_API t_err plexo_module_register_static(const char *name, const char *resource_dir,
                                             void (*entry)(void *module)) PLEXO_NOEXCEPT {
    if (!entry) return ERR_INVALID_PTR;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        auto m =
            std::make_unique<Module>(Module{name ? name : "",
                                            plexo::names::path_of(resource_dir ? resource_dir : ""),
                                            nullptr,
                                            {}});
        run_entry(entry, register_module(std::move(m)));
        return ERR_NONE;
    });
}

// The resource types are not looked at: a module has one kind of resource.
PLEXO_API t_err jgraphics_get_resource_data(void *module, const char *name, t_atom_long, t_atom *,
                                            void **data, uint32_t *size) PLEXO_NOEXCEPT {
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!name || !data || !size) return ERR_INVALID_PTR;
    auto found = modules().find(module);
    if (found == modules().end()) return ERR_GENERIC;
    Module &m = *found->second;
    const void *native = nullptr;
    uint32_t native_size = 0;
    // an empty resource is no resource, wherever it is kept
    if (m.library &&
        plexo::platform::find_native_resource(m.library, name, &native, &native_size) &&
        native_size > 0) {
        *data = const_cast<void *>(native);
        *size = native_size;
        return ERR_NONE;
    }
    const std::vector<char> *bytes =
        plexo::guarded(nullptr, [&] { return folder_resource(m, name); });
    if (!bytes || bytes->empty()) return ERR_GENERIC;
    *data = const_cast<char *>(bytes->data());
    *size = static_cast<uint32_t>(bytes->size());
    return ERR_NONE;
}

}  // extern "C"
