// classes.cpp: classes and objects: class_new and its message table,
// registration and second names, per-class extras, object_alloc and
// object_free, the runtime's internal classes, and the host-side class
// queries (plexo_class_*).
#include "runtime.hpp"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

namespace {

// Classes live as long as the host (handlers of a module stay callable).
std::vector<t_class *> &registered_classes() {
    // Held by a pointer that is never deleted, so the list outlasts the destructors of static
    // objects at exit. Entries are only appended: an index keeps its class, and back() is the
    // latest one registered, which alias relies on.
    static auto *classes = new std::vector<t_class *>;
    return *classes;
}

// Maps the address of each living plugin object to its serial. Numbering starts at 1, which leaves
// 0 free for live_serial to mean "not alive".
struct LiveObjects {
    std::unordered_map<const t_object *, std::uint64_t> serials;
    std::uint64_t next_serial = 1;
};

LiveObjects &live_objects() {
    static auto *live = new LiveObjects;
    return *live;
}

// Every class ever made, registered or not: a class lives as long as the
// host, whatever became of the module that made it.
std::vector<t_class *> &all_classes() {
    static auto *classes = new std::vector<t_class *>;
    return *classes;
}

// Both blocks stay with their unique_ptr until the class is in the list, so a failed push_back
// frees them. Nothing after it can throw, and from then on the class holds its state through a
// plain pointer.
t_class *make_class(const char *name) {
    auto state = std::make_unique<plexo::ClassState>();
    state->module = plexo::loading_module();
    auto c = std::make_unique<t_class>(t_class{plexo::intern(name), 0, state.get()});
    all_classes().push_back(c.get());
    state.release();
    return c.release();
}

// A second name given through alias counts just like the class's own.
bool names_class(t_class *c, const char *name) {
    if (std::strcmp(c->c_sym->s_name, name) == 0) return true;
    for (const std::string &alias : plexo::class_state(c).aliases)
        if (alias == name) return true;
    return false;
}

// Pairs with internal_object_new: the block came from calloc, so it goes back through free and not
// through sysmem_freeptr.
void free_internal(t_object *x, plexo::ClassState &state) {
    if (state.internal_destroy) state.internal_destroy(x);
    std::free(x);
}

void free_plugin_object(t_object *x, plexo::ClassState &state) {
    // Taken out first, so live_serial already answers 0 for this object while its destructor runs.
    live_objects().serials.erase(x);
    if (state.destroy) plexo::method_as<void (*)(void *)>(state.destroy)(x);
    // A destructor that forgot jbox_free must not leak the box's inlets.
    plexo::release_object_state(x);
    sysmem_freeptr(x);
}

}  // namespace

namespace plexo {

// Compares the text of each method in turn. The result points into the class's method list, so it
// must not be kept across a class_addmethod that adds a name.
const Method *find_method(t_class *c, const char *name) {
    if (!c || !name) return nullptr;
    for (const Method &m : class_state(c).methods)
        if (m.name == name) return &m;
    return nullptr;
}

// Looks the symbol up in an index of positions, so no text is compared. The same limit on keeping
// the pointer applies.
const Method *find_method(t_class *c, const t_symbol *name) {
    if (!c) return nullptr;
    const ClassState &state = class_state(c);
    const std::size_t *index = state.method_index.find(name);
    return index ? &state.methods[*index] : nullptr;
}

// Tells whether an address still belongs to the same object. If an object with serial 5 is freed
// and a new one lands at its address, the new one has a higher serial, so a holder that remembered
// 5 sees the difference. Internal objects are not entered and give 0.
std::uint64_t live_serial(const t_object *x) {
    auto &serials = live_objects().serials;
    auto found = serials.find(x);
    return found == serials.end() ? 0 : found->second;
}

// Each call makes a class of its own, even under a name used before, so
// that two services can never share (and mix up) one another's records.
t_class *internal_class(const char *name, void (*destroy)(t_object *self)) {
    t_class *c = make_class(name);
    // This mark makes object_alloc refuse the class and sends object_free to free_internal.
    class_state(c).internal = true;
    class_state(c).internal_destroy = destroy;
    return c;
}

t_object *internal_object_new(t_class *c, std::size_t size) {
    // The header must fit whatever size was asked for, as o_class is written just below.
    if (size < sizeof(t_object)) size = sizeof(t_object);
    auto *x = static_cast<t_object *>(std::calloc(1, size));
    // Throws where object_alloc would return null, so callers need no check but must be ready for
    // the exception. The rest of the object is zero.
    if (!x) throw std::bad_alloc();
    x->o_class = c;
    return x;
}

}  // namespace plexo

extern "C" {

PLEXO_API t_class *class_new(const char *name, t_method construct, t_method destroy,
                             t_atom_long size, t_method, int argtype, ...) PLEXO_NOEXCEPT {
    // An object starts with a t_object, and object_alloc writes the class into it, so a smaller
    // size is refused.
    if (!name || size < static_cast<t_atom_long>(sizeof(t_object))) return nullptr;
    // The codes are read before anything can fail, so that va_end is reached.
    // At most a handful: a missing 0 must not run off the list.
    constexpr int most_codes = 16;
    int16_t codes[most_codes];
    int count = 0;
    va_list rest;
    va_start(rest, argtype);
    // Each code is read as int because smaller integers are widened when passed through the dots.
    // An argtype of 0 means no arguments, and the list is then not read at all.
    for (int code = argtype; code != 0 && count < most_codes; code = va_arg(rest, int))
        codes[count++] = static_cast<int16_t>(code);
    va_end(rest);
    return plexo::guarded(nullptr, [&] {
        // a class that fails half way stays among all classes, unused
        t_class *c = make_class(name);
        plexo::ClassState &state = plexo::class_state(c);
        state.arg_types.assign(codes, codes + count);
        state.construct = construct;
        state.destroy = destroy;
        state.size = static_cast<std::size_t>(size);
        return c;
    });
}

// Adds a message handler, or replaces the handler and code of a name already there. Replacing
// happens in place, so the position kept in method_index stays right.
PLEXO_API t_err class_addmethod(t_class *c, t_method handler, const char *name, int16_t code,
                                t_atom_long) PLEXO_NOEXCEPT {
    if (!c || !handler || !name) return ERR_INVALID_PTR;
    if (code != ARGS_NONE && code != ARGS_LONG && code != ARGS_FLOAT && code != ARGS_MESSAGE &&
        code != ARGS_DIRECT)
        return ERR_GENERIC;
    auto &methods = plexo::class_state(c).methods;
    plexo::class_state(c).number_methods.clear();  // a number may reach another now
    for (plexo::Method &m : methods) {
        if (m.name == name) {
            m.handler = handler;
            m.code = code;
            return ERR_NONE;
        }
    }
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        t_symbol *symbol = plexo::intern(name);
        plexo::Method method{name, handler, code, symbol};
        methods.reserve(methods.size() + 1);  // so that the push below cannot fail
        // The index entry is the position the method is about to take: with three methods present
        // it is 3. It is written while the push is already sure to succeed, so it cannot be left
        // pointing past the end.
        plexo::class_state(c).method_index.assign(symbol, methods.size());
        methods.push_back(std::move(method));
        return ERR_NONE;
    });
}

PLEXO_API t_err class_register(t_symbol *name_space, t_class *c) PLEXO_NOEXCEPT {
    if (!name_space || !c) return ERR_INVALID_PTR;
    plexo::ClassState &state = plexo::class_state(c);
    // Registering twice is harmless and does not list the class again. The namespace is only
    // checked for null and plays no other part.
    if (state.registered) return ERR_NONE;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        registered_classes().push_back(c);
        // Set after the push, so a registration that ran out of memory can be tried again.
        state.registered = true;
        return ERR_NONE;
    });
}

// Gives another name to the class registered last, as it takes no class argument. After
// registering A and then B, the name goes to B, so a module must call it before it registers its
// next class.
PLEXO_API t_err alias(const char *name) PLEXO_NOEXCEPT {
    auto &classes = registered_classes();
    if (!name || classes.empty()) return ERR_GENERIC;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        plexo::class_state(classes.back()).aliases.emplace_back(name);
        return ERR_NONE;
    });
}

// Keys match by address, so they must be interned symbols. A key stored with a null value looks
// the same as a missing one.
PLEXO_API t_object *class_extra_lookup(t_class *c, t_symbol *key) PLEXO_NOEXCEPT {
    if (!c) return nullptr;
    for (auto &[k, value] : plexo::class_state(c).extras)
        if (k == key) return value;
    return nullptr;
}

// Takes over the value: it is freed when another one replaces it. A call refused for a null class
// or key has not taken it, and it stays with the caller.
PLEXO_API t_err class_extra_store(t_class *c, t_symbol *key, t_object *value) PLEXO_NOEXCEPT {
    if (!c || !key) return ERR_INVALID_PTR;
    for (auto &[k, stored] : plexo::class_state(c).extras) {
        if (k != key) continue;
        // Storing the same object again must not free it, or the table would keep a dangling
        // pointer.
        if (stored != value) object_free(stored);
        stored = value;
        return ERR_NONE;
    }
    t_err status = plexo::guarded(ERR_OUT_OF_MEM, [&] {
        plexo::class_state(c).extras.emplace_back(key, value);
        return ERR_NONE;
    });
    if (status != ERR_NONE) object_free(value);  // taken all the same
    return status;
}

PLEXO_API void *object_alloc(t_class *c) PLEXO_NOEXCEPT {
    // Internal objects come from internal_object_new and are freed another way, so their classes
    // cannot be used here.
    if (!c || plexo::class_state(c).internal) return nullptr;
    auto *x = static_cast<t_object *>(plexo::counted_zero_block(plexo::class_state(c).size));
    if (!x) return nullptr;
    x->o_class = c;
    bool counted = plexo::guarded(false, [&] {
        LiveObjects &live = live_objects();
        live.serials[x] = live.next_serial++;
        return true;
    });
    if (counted) return x;
    // Frees the bare block and not through object_free, which would run the class's destructor on
    // an object that was never constructed.
    sysmem_freeptr(x);
    return nullptr;
}

// The one way out for both kinds of object; the class decides which path fits the allocation.
// Null, or a block with no class in it, is ignored, so callers can pass the result of a failed
// step.
PLEXO_API void object_free(void *p) PLEXO_NOEXCEPT {
    auto *x = static_cast<t_object *>(p);
    if (!x || !x->o_class) return;
    plexo::ClassState &state = plexo::class_state(x->o_class);
    if (state.internal)
        free_internal(x, state);
    else
        free_plugin_object(x, state);
}

PLEXO_API void freeobject(t_object *x) PLEXO_NOEXCEPT { object_free(x); }

// This host has no inspector; opening one does nothing.
PLEXO_API void inspector_open(t_object *, t_object *, t_atom_long) PLEXO_NOEXCEPT {}

// Searches in order of registration, so when two classes share a name or second name the earlier
// one is found.
PLEXO_API t_class *plexo_class_find(const char *name) PLEXO_NOEXCEPT {
    if (!name) return nullptr;
    for (t_class *c : registered_classes())
        if (names_class(c, name)) return c;
    return nullptr;
}

PLEXO_API t_atom_long plexo_class_count(void) PLEXO_NOEXCEPT {
    return static_cast<t_atom_long>(registered_classes().size());
}

PLEXO_API t_class *plexo_class_at(t_atom_long index) PLEXO_NOEXCEPT {
    if (index < 0 || index >= plexo_class_count()) return nullptr;
    return registered_classes()[static_cast<std::size_t>(index)];
}

PLEXO_API void *plexo_class_module(t_class *c) PLEXO_NOEXCEPT {
    // The module noted when the class was made, not when it was registered.
    return c ? plexo::class_state(c).module : nullptr;
}

PLEXO_API const char *plexo_class_alias(t_class *c, t_atom_long index) PLEXO_NOEXCEPT {
    if (!c || index < 0) return nullptr;
    auto &aliases = plexo::class_state(c).aliases;
    // The pointer leads into the alias list, so copy the text if another alias may be added to
    // this class.
    return index < static_cast<t_atom_long>(aliases.size()) ? aliases[index].c_str() : nullptr;
}

PLEXO_API t_atom_long plexo_class_method_count(t_class *c) PLEXO_NOEXCEPT {
    return c ? static_cast<t_atom_long>(plexo::class_state(c).methods.size()) : 0;
}

PLEXO_API const char *plexo_class_method_name(t_class *c, t_atom_long index,
                                              int16_t *code) PLEXO_NOEXCEPT {
    // A null class has a count of 0, so this test turns it away too and the line below can rely on
    // c.
    if (index < 0 || index >= plexo_class_method_count(c)) return nullptr;
    const plexo::Method &m = plexo::class_state(c).methods[index];
    if (code) *code = m.code;
    return m.name.c_str();
}

// When the method is missing, code is left untouched, so the caller should set it beforehand, as
// plexo_box_new_legacy does with 0.
PLEXO_API t_method plexo_class_method(t_class *c, const char *name, int16_t *code) PLEXO_NOEXCEPT {
    const plexo::Method *m = plexo::find_method(c, name);
    if (!m) return nullptr;
    if (code) *code = m->code;
    return m->handler;
}

}  // extern "C"
