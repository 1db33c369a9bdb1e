// attributes.cpp: attribute objects (attr_offset_new, attribute_new, ...),
// their properties and sticky properties, the class's list of them, the
// obsolete and colour accessors, and the setting of attributes as an object
// asks for it (attr_dictionary_process, object_attr_setlong). How values are
// read and written is attribute_codec.cpp's; what the host's program asks of
// them, attribute_queries.cpp's.
#include "runtime.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Keeps attributes as host objects, each a t_object header with a pointer to a C++
// plexo::Attribute that holds its name, type, accessors, values and properties. The creating
// functions fill an Attribute and wrap it; class_addattr then gives it to a class, and
// class_attr_get finds it by name through an index that is rebuilt when the shared change counter
// has moved. Values are set through attribute_set_values, which follows an alias before calling
// the setter. Work that may allocate runs inside plexo::guarded, whose first argument is the
// result when memory runs out.
struct AttributeRecord {
    // Has to stay the first member: the record and its header are turned into each other by
    // reinterpret_cast.
    t_object ob;
    plexo::Attribute *impl;
};

// Deletes the Attribute that wrap_attribute released into the record, and with it the values and
// properties.
void destroy_attribute(t_object *self) { delete reinterpret_cast<AttributeRecord *>(self)->impl; }

// Made on first use and then kept; as_attribute recognises an attribute by this one class pointer.
t_class *attribute_class() {
    static t_class *c = plexo::internal_class("attribute", destroy_attribute);
    return c;
}

t_object *wrap_attribute(std::unique_ptr<plexo::Attribute> impl) {
    // The unique_ptr still owns the Attribute here, so it is freed if making the object throws;
    // release comes only afterwards.
    auto *record = reinterpret_cast<AttributeRecord *>(
        plexo::internal_object_new(attribute_class(), sizeof(AttributeRecord)));
    record->impl = impl.release();
    return &record->ob;
}

// Throws std::bad_alloc; callers are guarded.
std::unique_ptr<plexo::Attribute> new_attribute(const char *name, t_symbol *type, t_atom_long flags,
                                                t_method get, t_method set) {
    auto impl = std::make_unique<plexo::Attribute>();
    impl->name = plexo::intern(name);
    impl->type = type;
    impl->flags = flags;
    impl->get = get;
    impl->set = set;
    return impl;
}

// Interns the name because class_attr_get compares symbols by pointer, not by text.
t_object *class_attribute(t_class *c, const char *name) {
    return name ? class_attr_get(c, plexo::intern(name)) : nullptr;
}

// The attribute must already be in the class: an unknown name gives ERR_GENERIC and nothing is
// kept for later.
t_err give_property(t_class *c, const char *attr, const char *prop, std::vector<t_atom> atoms) {
    t_object *a = class_attribute(c, attr);
    if (!a || !prop) return ERR_GENERIC;
    plexo::set_property(a, plexo::intern(prop), std::move(atoms));
    return ERR_NONE;
}

// Copies the atoms of each sticky value into the attribute, replacing a property of the same name.
// class_sticky admits only attribute objects, so as_attribute cannot give null here.
void apply_sticky(t_class *c, t_object *attr) {
    for (auto &[kind, value] : plexo::class_state(c).sticky)
        plexo::set_property(attr, kind, plexo::as_attribute(value)->values);
}

}  // namespace

namespace plexo {

namespace {
// One counter for all classes: a change in one class also makes the indexes of the others stale,
// which costs them a rebuild at their next lookup.
std::uint64_t changes = 1;
}

std::uint64_t attribute_changes() { return changes; }
// To be called after any change to a class's attribute list or to an attribute's name; without it
// class_attr_get could return a replaced, already freed attribute.
void count_attribute_change() { ++changes; }

// Doubles as the type check for object pointers from outside: null or an object of another class
// gives null.
Attribute *as_attribute(t_object *x) {
    if (!x || x->o_class != attribute_class()) return nullptr;
    return reinterpret_cast<AttributeRecord *>(x)->impl;
}

// Not guarded itself, so an allocation failure reaches the caller as an exception.
t_object *host_attribute_new(const char *name, t_symbol *type, t_atom_long size, t_method get,
                             t_method set) {
    std::unique_ptr<Attribute> impl = new_attribute(name, type, 0, get, set);
    impl->size = size;
    return wrap_attribute(std::move(impl));
}

// Names are matched by symbol pointer, so they must be interned. Replacing keeps the property's
// place in the list; adding may move the list, so a pointer from find_property holds only until
// the next new property.
void set_property(t_object *attr, t_symbol *name, std::vector<t_atom> atoms) {
    Attribute *a = as_attribute(attr);
    if (!a || !name) return;
    for (Property &p : a->properties) {
        if (p.name == name) {
            p.atoms = std::move(atoms);
            return;
        }
    }
    a->properties.push_back({name, std::move(atoms)});
}

// Compares the text instead of interning the name, so a lookup allocates nothing.
const Property *find_property(t_object *attr, const char *name) {
    Attribute *a = as_attribute(attr);
    if (!a || !name) return nullptr;
    for (const Property &p : a->properties)
        if (std::strcmp(p.name->s_name, name) == 0) return &p;
    return nullptr;
}

// Gives the attribute that really holds the value. If "a" has the property alias with the symbol
// "b", the result is the class's attribute "b"; when the class has no "b", it is "a" itself.
t_object *attribute_target(t_class *c, t_object *attr) {
    const Property *alias = find_property(attr, "alias");
    if (!alias || alias->atoms.empty() || alias->atoms[0].a_type != ATOM_SYM) return attr;
    t_object *target = class_attr_get(c, alias->atoms[0].a_w.w_sym);
    // one hop only: an alias of an alias, or of itself, stands for itself
    return target && !find_property(target, "alias") ? target : attr;
}

// Passes argc and argv on unchecked, and a setter may throw, so callers check the array and guard
// the call.
t_err attribute_set_values(void *x, t_object *attr, t_atom_long argc, t_atom *argv) {
    auto *ob = static_cast<t_object *>(x);
    if (!ob || !attr) return ERR_INVALID_PTR;
    return plexo::attribute_call_setter(x, attribute_target(ob->o_class, attr), argc, argv);
}

}  // namespace plexo

extern "C" {

PLEXO_API t_object *attr_offset_new(const char *name, t_symbol *type, t_atom_long flags,
                                    t_method get, t_method set, t_atom_long offset) PLEXO_NOEXCEPT {
    // A size of 1 and a count offset of 0, which the default accessors read as a field without a
    // stored count.
    return attr_offset_array_new(name, type, 1, flags, get, set, 0, offset);
}

PLEXO_API t_object *attr_offset_array_new(const char *name, t_symbol *type, t_atom_long size,
                                          t_atom_long flags, t_method get, t_method set,
                                          t_atom_long count_offset,
                                          t_atom_long offset) PLEXO_NOEXCEPT {
    if (!name || !type || size < 1 || offset < 0) return nullptr;
    return plexo::guarded(nullptr, [&] {
        std::unique_ptr<plexo::Attribute> a = new_attribute(name, type, flags, get, set);
        a->stored = true;
        a->offset = offset;
        a->size = size;
        a->count_offset = count_offset;
        return wrap_attribute(std::move(a));
    });
}

PLEXO_API t_object *attribute_new(const char *name, t_symbol *type, t_atom_long flags, t_method get,
                                  t_method set) PLEXO_NOEXCEPT {
    if (!name || !type) return nullptr;
    return plexo::guarded(nullptr, [&] {
        std::unique_ptr<plexo::Attribute> a = new_attribute(name, type, flags, get, set);
        // No field in the object's record is described, so reading and writing rest on the
        // accessors given here.
        a->size = 0;
        return wrap_attribute(std::move(a));
    });
}

PLEXO_API t_object *attribute_new_format(const char *name, t_symbol *type, t_atom_long flags,
                                         const char *format, ...) PLEXO_NOEXCEPT {
    if (!name) return nullptr;
    va_list args;
    va_start(args, format);
    t_object *value = plexo::guarded(nullptr, [&]() -> t_object * {
        std::vector<t_atom> values;
        // The letters decide how the arguments are read: "sl" takes a t_symbol pointer and then a
        // t_atom_long. An unknown letter gives null instead of an attribute.
        if (!plexo::atoms_from_format(format, args, values)) return nullptr;
        std::unique_ptr<plexo::Attribute> a = new_attribute(name, type, flags, nullptr, nullptr);
        // These are the atoms apply_sticky copies when the attribute serves as a sticky value.
        a->values = std::move(values);
        return wrap_attribute(std::move(a));
    });
    // Outside the guarded call, so it is reached on failure as well.
    va_end(args);
    return value;
}

PLEXO_API t_err class_addattr(t_class *c, t_object *attr) PLEXO_NOEXCEPT {
    plexo::Attribute *a = plexo::as_attribute(attr);
    if (!c || !a) return ERR_INVALID_PTR;
    auto &attributes = plexo::class_state(c).attributes;
    // Found out before anything can fail: an attribute already in the list belongs to the class
    // and must not be freed below.
    bool present = std::find(attributes.begin(), attributes.end(), attr) != attributes.end();
    t_err status = plexo::guarded(ERR_OUT_OF_MEM, [&] {
        // Comes before the list is touched, so a failure here leaves the list as it was. Adding an
        // attribute again just applies the sticky properties once more.
        apply_sticky(c, attr);
        if (present) return ERR_NONE;
        for (t_object *&existing : attributes) {
            if (plexo::as_attribute(existing)->name != a->name) continue;
            // The newcomer takes the slot of the attribute with the same name, so the order of the
            // list stays; pointers to the old one are no longer valid.
            object_free(existing);
            existing = attr;
            plexo::count_attribute_change();
            return ERR_NONE;
        }
        attributes.push_back(attr);
        plexo::count_attribute_change();
        return ERR_NONE;
    });
    if (status != ERR_NONE && !present) object_free(attr);  // taken all the same
    return status;
}

PLEXO_API t_object *class_attr_get(t_class *c, t_symbol *name) PLEXO_NOEXCEPT {
    if (!c || !name) return nullptr;
    plexo::ClassState &state = plexo::class_state(c);
    bool indexed = plexo::guarded(false, [&] {
        if (state.attribute_index_made != plexo::attribute_changes()) {
            // the first attribute of a name is the one, as in a walk in order
            state.attribute_index.clear();
            // Walks backwards so that the earliest attribute is assigned last and wins. Two of one
            // name can arise when setname renames an attribute already in the list.
            for (auto it = state.attributes.rbegin(); it != state.attributes.rend(); ++it)
                state.attribute_index.assign(plexo::as_attribute(*it)->name, *it);
            // Noted only once the index is complete; if memory runs out halfway, the next lookup
            // builds it afresh.
            state.attribute_index_made = plexo::attribute_changes();
        }
        return true;
    });
    if (!indexed) {
        // no memory for the index: the walk in order finds the same
        for (t_object *attr : state.attributes)
            if (plexo::as_attribute(attr)->name == name) return attr;
        return nullptr;
    }
    t_object *const *attr = state.attribute_index.find(name);
    return attr ? *attr : nullptr;
}

PLEXO_API t_err class_attr_addattr_parse(t_class *c, const char *attr, const char *prop,
                                         t_symbol *type, t_atom_long,
                                         const char *text) PLEXO_NOEXCEPT {
    return plexo::guarded(ERR_OUT_OF_MEM, [&]() -> t_err {
        std::vector<t_atom> atoms;
        // The type shapes the atoms: "1 2.7" as long gives 1 and 2, while as symbol the whole text
        // is one atom.
        if (!plexo::parse_atoms(type, text, atoms)) return ERR_GENERIC;
        return give_property(c, attr, prop, std::move(atoms));
    });
}

PLEXO_API t_err class_attr_addattr_format(t_class *c, const char *attr, const char *prop,
                                          t_symbol *, t_atom_long, const char *format,
                                          ...) PLEXO_NOEXCEPT {
    va_list args;
    va_start(args, format);
    t_err status = plexo::guarded(ERR_OUT_OF_MEM, [&]() -> t_err {
        std::vector<t_atom> atoms;
        // The symbol argument is ignored; each atom's type comes from its format letter, which
        // must match the argument actually passed.
        if (!plexo::atoms_from_format(format, args, atoms)) return ERR_GENERIC;
        return give_property(c, attr, prop, std::move(atoms));
    });
    va_end(args);
    return status;
}

PLEXO_API t_err class_attr_addattr_atoms(t_class *c, const char *attr, const char *prop, t_symbol *,
                                         t_atom_long, t_atom_long argc,
                                         t_atom *argv) PLEXO_NOEXCEPT {
    if (argc < 0 || (argc > 0 && !argv)) return ERR_INVALID_PTR;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        // The atoms are copied, so the caller keeps its array. A null argv with a count of 0 gives
        // an empty property.
        return give_property(c, attr, prop, std::vector<t_atom>(argv, argv + argc));
    });
}

// A style attribute carries the property "isstyle" 1; its style entry, the
// property "stylemap".
PLEXO_API t_err class_attr_setstyle(t_class *c, const char *attr) PLEXO_NOEXCEPT {
    t_atom on;
    atom_setlong(&on, 1);
    return plexo::guarded(ERR_OUT_OF_MEM, [&] { return give_property(c, attr, "isstyle", {on}); });
}

PLEXO_API t_err class_attr_stylemap(t_class *c, const char *attr,
                                    const char *entry) PLEXO_NOEXCEPT {
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        t_atom name;
        atom_setsym(&name, plexo::intern(entry));
        return give_property(c, attr, "stylemap", {name});
    });
}

// Takes over the value object. It affects just the attributes added to the class, or added again,
// after this call, because apply_sticky runs in class_addattr.
PLEXO_API t_err class_sticky(t_class *c, t_symbol *kind, t_symbol *,
                             t_object *value) PLEXO_NOEXCEPT {
    if (!c || !kind || !plexo::as_attribute(value)) return ERR_INVALID_PTR;
    for (auto &[k, stored] : plexo::class_state(c).sticky) {
        if (k != kind) continue;
        // The same object may be given twice; freeing it then would leave the list with a dead
        // pointer.
        if (stored != value) object_free(stored);
        stored = value;
        return ERR_NONE;
    }
    t_err status = plexo::guarded(ERR_OUT_OF_MEM, [&] {
        plexo::class_state(c).sticky.emplace_back(kind, value);
        return ERR_NONE;
    });
    if (status != ERR_NONE) object_free(value);  // taken all the same
    return status;
}

PLEXO_API t_err class_sticky_clear(t_class *c, t_symbol *kind, t_symbol *) PLEXO_NOEXCEPT {
    if (!c) return ERR_INVALID_PTR;
    auto &sticky = plexo::class_state(c).sticky;
    // There is at most one entry a kind, so the loop ends at the first match, which also avoids
    // using the iterator after erase. Properties already copied to attributes stay, and an unknown
    // kind is no error.
    for (auto it = sticky.begin(); it != sticky.end(); ++it) {
        if (it->first != kind) continue;
        object_free(it->second);
        sticky.erase(it);
        return ERR_NONE;
    }
    return ERR_NONE;
}

// Answers a few messages to an attribute object: the getters return a symbol, the setters return x
// when done, and null means failure or an unknown selector.
PLEXO_API void *object_method_imp(void *x, t_symbol *selector, void *p1, void *p2) PLEXO_NOEXCEPT {
    plexo::Attribute *a = plexo::as_attribute(static_cast<t_object *>(x));
    if (!a || !selector) return nullptr;
    const char *s = selector->s_name;
    if (std::strcmp(s, "gettype") == 0) return a->type;
    if (std::strcmp(s, "getname") == 0) return a->name;
    if (std::strcmp(s, "setname") == 0) {
        if (!p1) return nullptr;
        a->name = static_cast<t_symbol *>(p1);
        // The class index is keyed by name, so a rename makes it stale. The setmethod branch needs
        // no such call, since the index holds no accessors.
        plexo::count_attribute_change();
        return x;
    }
    if (std::strcmp(s, "setmethod") == 0) {
        // A null method brings back the host's default accessor, which is used whenever get or set
        // is null.
        auto method = reinterpret_cast<t_method>(p2);
        t_symbol *get = gensym("get"), *set = gensym("set");
        // Without this test a null p1 would match a symbol that could not be made.
        if (!get || !set) return nullptr;
        if (p1 == get)
            a->get = method;
        else if (p1 == set)
            a->set = method;
        else
            return nullptr;
        return x;
    }
    return nullptr;
}

// The copy has its own values and properties and belongs to no class yet. It keeps the name, so
// adding it to the same class without a setname first would replace the original.
PLEXO_API t_object *object_clone(t_object *x) PLEXO_NOEXCEPT {
    plexo::Attribute *a = plexo::as_attribute(x);
    if (!a) return nullptr;
    return plexo::guarded(nullptr,
                          [&] { return wrap_attribute(std::make_unique<plexo::Attribute>(*a)); });
}

// Reads as an empty list and reports success, so callers need no special case.
PLEXO_API t_err object_attr_obsolete_getter(void *, t_object *, t_atom_long *argc,
                                            t_atom **argv) PLEXO_NOEXCEPT {
    if (argc) *argc = 0;
    if (argv) *argv = nullptr;
    return ERR_NONE;
}

// Accepts any value and drops it.
PLEXO_API t_err object_attr_obsolete_setter(void *, t_object *, t_atom_long,
                                            t_atom *) PLEXO_NOEXCEPT {
    return ERR_NONE;
}

PLEXO_API t_err object_attr_setlong(void *x, t_symbol *attr, t_atom_long value) PLEXO_NOEXCEPT {
    auto *ob = static_cast<t_object *>(x);
    if (!ob) return ERR_INVALID_PTR;
    t_object *a = class_attr_get(ob->o_class, attr);
    if (!a) return ERR_GENERIC;
    t_atom v;
    atom_setlong(&v, value);
    // The atom lives on this stack frame, so a setter must copy what it wants to keep.
    return plexo::guarded(ERR_OUT_OF_MEM, [&] { return plexo::attribute_set_values(x, a, 1, &v); });
}

PLEXO_API t_err attr_dictionary_process(void *x, t_dictionary *d) PLEXO_NOEXCEPT {
    auto *ob = static_cast<t_object *>(x);
    if (!ob || !d) return ERR_INVALID_PTR;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        // Goes in key order, so where two keys reach the same attribute through an alias the later
        // one wins. Keys without an attribute are skipped, and a refused value does not stop the
        // rest: the setters' results are not passed on.
        for (t_atom_long i = 0; i < plexo_dictionary_key_count(d); ++i) {
            t_symbol *key = plexo_dictionary_key_at(d, i);
            t_object *attr = class_attr_get(ob->o_class, key);
            t_atom_long argc = 0;
            t_atom *argv = nullptr;
            if (attr && dictionary_getatoms(d, key, &argc, &argv) == ERR_NONE)
                plexo::attribute_set_values(x, attr, argc, argv);
        }
        return ERR_NONE;
    });
}

PLEXO_API t_err jgraphics_attr_setrgba(void *x, t_object *attr, t_atom_long argc,
                                       t_atom *argv) PLEXO_NOEXCEPT {
    plexo::Attribute *a = plexo::as_attribute(attr);
    // The components are written straight at the attribute's offset, so one without a stored field
    // cannot be used.
    if (!x || !a || !a->stored) return ERR_GENERIC;
    if (argc > 0 && !argv) return ERR_INVALID_PTR;
    char *field = static_cast<char *>(x) + a->offset;
    // The field must have room for four doubles in a row. Missing components keep their old
    // values: three atoms leave the fourth double alone; atoms beyond the fourth are ignored.
    for (t_atom_long i = 0; i < argc && i < 4; ++i) {
        double component = atom_getfloat(argv + i);
        std::memcpy(field + i * sizeof(double), &component, sizeof component);
    }
    return ERR_NONE;
}

// A colour is read during every paint: with the host's own getter it is
// read into a local array, so that painting asks the allocator for nothing.
PLEXO_API t_err object_attr_getjrgba(void *x, t_symbol *attr, t_jrgba *colour) PLEXO_NOEXCEPT {
    auto *ob = static_cast<t_object *>(x);
    if (!ob || !colour) return ERR_INVALID_PTR;
    t_object *a = class_attr_get(ob->o_class, attr);
    if (!a) return ERR_GENERIC;
    // Resolved before the getter is looked at, since the alias and its target may have different
    // accessors.
    a = plexo::attribute_target(ob->o_class, a);
    t_atom local[4];
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    bool own_getter = plexo::as_attribute(a)->get != nullptr;
    if (!own_getter) {
        // Tells default_get that the array has four places, and it cuts a longer field to fit. The
        // zero count and null pointer kept for an own getter leave the array for that getter to
        // supply.
        argc = 4;
        argv = local;
    }
    t_err status = plexo::guarded(ERR_OUT_OF_MEM,
                                  [&] { return plexo::attribute_call_getter(x, a, &argc, &argv); });
    // On failure the colour is left untouched; on success, components the getter did not supply
    // keep what the caller put there.
    if (status != ERR_NONE) return status;
    double *components[4] = {&colour->red, &colour->green, &colour->blue, &colour->alpha};
    for (t_atom_long i = 0; i < argc && i < 4; ++i) *components[i] = atom_getfloat(argv + i);
    // Just the array from an own getter is freed; otherwise argv points at local on the stack.
    if (own_getter) sysmem_freeptr(argv);
    return ERR_NONE;
}

}  // extern "C"
