// attributes.cpp: attribute objects (attr_offset_new, attribute_new, ...),
// their properties and sticky properties, the host's default accessors, the
// obsolete and colour accessors, and setting or reading attributes of an
// object (plexo_attr_set/get, attr_dictionary_process, object_attr_*).
//
// The default accessors know these field types: "long" is a 32-bit signed
// int in the record (the host's "long" attribute field is int32_t, whatever
// the width of t_atom_long), "char" one unsigned byte, "float64" a double,
// "float32" a float, "symbol" a t_symbol *, "atom" a t_atom. An attribute of
// attribute_new has no field and works only through its own accessors.
#include "runtime.hpp"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct AttributeRecord {
    t_object ob;
    plexo::Attribute *impl;
};

void destroy_attribute(t_object *self) { delete reinterpret_cast<AttributeRecord *>(self)->impl; }

t_class *attribute_class() {
    static t_class *c = plexo::internal_class("attribute", destroy_attribute);
    return c;
}

t_object *wrap_attribute(plexo::Attribute *impl) {
    auto *record = reinterpret_cast<AttributeRecord *>(
        plexo::internal_object_new(attribute_class(), sizeof(AttributeRecord)));
    record->impl = impl;
    return &record->ob;
}

t_object *new_attribute(const char *name, t_symbol *type, t_atom_long flags, t_method get,
                        t_method set) {
    auto *impl = new plexo::Attribute;
    impl->name = gensym(name);
    impl->type = type;
    impl->flags = flags;
    impl->get = get;
    impl->set = set;
    return wrap_attribute(impl);
}

// ---- fields of the default accessors ----------------------------------------

enum class Field { none, long32, byte, float64, float32, symbol, atom };

Field field_of(const t_symbol *type) {
    if (!type) return Field::none;
    const char *t = type->s_name;
    if (std::strcmp(t, "long") == 0) return Field::long32;
    if (std::strcmp(t, "char") == 0) return Field::byte;
    if (std::strcmp(t, "float64") == 0) return Field::float64;
    if (std::strcmp(t, "float32") == 0) return Field::float32;
    if (std::strcmp(t, "symbol") == 0) return Field::symbol;
    if (std::strcmp(t, "atom") == 0) return Field::atom;
    return Field::none;
}

std::size_t field_width(Field f) {
    switch (f) {
        case Field::long32: return sizeof(int32_t);
        case Field::byte: return 1;
        case Field::float64: return sizeof(double);
        case Field::float32: return sizeof(float);
        case Field::symbol: return sizeof(t_symbol *);
        case Field::atom: return sizeof(t_atom);
        case Field::none: break;
    }
    return 0;
}

// Fields are read and written with memcpy: a record's layout is the
// object's, and nothing guarantees their alignment.
void read_field(const char *p, Field f, t_atom *out) {
    switch (f) {
        case Field::long32: {
            int32_t v;
            std::memcpy(&v, p, sizeof v);
            atom_setlong(out, v);
            break;
        }
        case Field::byte: atom_setlong(out, static_cast<unsigned char>(*p)); break;
        case Field::float64: {
            double v;
            std::memcpy(&v, p, sizeof v);
            atom_setfloat(out, v);
            break;
        }
        case Field::float32: {
            float v;
            std::memcpy(&v, p, sizeof v);
            atom_setfloat(out, v);
            break;
        }
        case Field::symbol: {
            t_symbol *v;
            std::memcpy(&v, p, sizeof v);
            atom_setsym(out, v ? v : gensym(""));
            break;
        }
        case Field::atom: std::memcpy(out, p, sizeof(t_atom)); break;
        case Field::none: break;
    }
}

void write_field(char *p, Field f, const t_atom *in) {
    switch (f) {
        case Field::long32: {
            // the low 32 bits, as the host's integers are used everywhere
            auto v = static_cast<int32_t>(atom_getlong(in));
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case Field::byte: *p = static_cast<char>(atom_getlong(in)); break;
        case Field::float64: {
            double v = atom_getfloat(in);
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case Field::float32: {
            auto v = static_cast<float>(atom_getfloat(in));
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case Field::symbol: {
            t_symbol *v = atom_getsym(in);
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case Field::atom: std::memcpy(p, in, sizeof(t_atom)); break;
        case Field::none: break;
    }
}

t_atom_long stored_count(const char *record, const plexo::Attribute &a) {
    t_atom_long size = a.size > 0 ? a.size : 1;
    if (a.count_offset == 0) return size;
    int32_t count;
    std::memcpy(&count, record + a.count_offset, sizeof count);
    return count < 0 ? 0 : (count > size ? size : count);
}

t_err default_get(void *x, t_object *attr, t_atom_long *argc, t_atom **argv) {
    plexo::Attribute *a = plexo::as_attribute(attr);
    if (!a || !a->stored || !x) return ERR_GENERIC;
    Field f = field_of(a->type);
    if (f == Field::none) return ERR_GENERIC;
    const char *record = static_cast<const char *>(x);
    t_atom_long count = stored_count(record, *a);
    if (*argc > 0 && *argv) {
        // the caller's array: fill what fits
        if (count > *argc) count = *argc;
    } else {
        *argv = count ? static_cast<t_atom *>(sysmem_newptr(count * sizeof(t_atom))) : nullptr;
        if (count && !*argv) {
            *argc = 0;
            return ERR_OUT_OF_MEM;
        }
    }
    std::size_t width = field_width(f);
    for (t_atom_long i = 0; i < count; ++i)
        read_field(record + a->offset + i * width, f, *argv + i);
    *argc = count;
    return ERR_NONE;
}

t_err default_set(void *x, t_object *attr, t_atom_long argc, t_atom *argv) {
    plexo::Attribute *a = plexo::as_attribute(attr);
    if (!a || !a->stored || !x) return ERR_GENERIC;
    if (argc > 0 && !argv) return ERR_INVALID_PTR;
    Field f = field_of(a->type);
    if (f == Field::none) return ERR_GENERIC;
    char *record = static_cast<char *>(x);
    t_atom_long size = a->size > 0 ? a->size : 1;
    t_atom_long n = argc < 0 ? 0 : (argc > size ? size : argc);
    std::size_t width = field_width(f);
    for (t_atom_long i = 0; i < n; ++i) write_field(record + a->offset + i * width, f, argv + i);
    if (a->count_offset != 0) {
        auto count = static_cast<int32_t>(n);
        std::memcpy(record + a->count_offset, &count, sizeof count);
    }
    return ERR_NONE;
}

using t_getter = t_err (*)(void *, t_object *, t_atom_long *, t_atom **);
using t_setter = t_err (*)(void *, t_object *, t_atom_long, t_atom *);

t_err call_getter(void *x, t_object *attr, t_atom_long *argc, t_atom **argv) {
    plexo::Attribute *a = plexo::as_attribute(attr);
    if (!a) return ERR_GENERIC;
    if (a->get) return plexo::method_as<t_getter>(a->get)(x, attr, argc, argv);
    return default_get(x, attr, argc, argv);
}

t_err call_setter(void *x, t_object *attr, t_atom_long argc, t_atom *argv) {
    plexo::Attribute *a = plexo::as_attribute(attr);
    if (!a) return ERR_GENERIC;
    if (a->set) return plexo::method_as<t_setter>(a->set)(x, attr, argc, argv);
    return default_set(x, attr, argc, argv);
}

// ---- texts and formats ------------------------------------------------------

std::vector<std::string> split_blanks(const char *text) {
    std::vector<std::string> tokens;
    std::string token;
    for (const char *p = text; p && *p; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += *p;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

// Whether a token is written as a decimal number: digits with at most a
// sign, a point and an exponent, so that "inf", "nan" or "0x10" stay words.
bool looks_numeric(const std::string &token) {
    bool digit = false;
    for (char ch : token) {
        if (std::isdigit(static_cast<unsigned char>(ch))) digit = true;
        else if (std::isalpha(static_cast<unsigned char>(ch)) && ch != 'e' && ch != 'E') return false;
    }
    return digit;
}

// A token as the typed atom it reads as: integer, float, else symbol.
t_atom typed_atom(const std::string &token) {
    t_atom a;
    if (!looks_numeric(token)) {
        atom_setsym(&a, gensym(token.c_str()));
        return a;
    }
    char *end = nullptr;
    long long n = std::strtoll(token.c_str(), &end, 10);
    if (end && *end == '\0') {
        atom_setlong(&a, n);
        return a;
    }
    double f = std::strtod(token.c_str(), &end);
    if (end && *end == '\0')
        atom_setfloat(&a, f);
    else
        atom_setsym(&a, gensym(token.c_str()));
    return a;
}

// Reads atoms of the letters "s" (t_symbol *), "l" (t_atom_long), "i" (int)
// and "f" (double) from the variadic list; false on an unknown letter.
bool atoms_from_format(const char *format, va_list values, std::vector<t_atom> &out) {
    for (const char *p = format; p && *p; ++p) {
        t_atom a;
        switch (*p) {
            case 's': atom_setsym(&a, va_arg(values, t_symbol *)); break;
            case 'l': atom_setlong(&a, va_arg(values, t_atom_long)); break;
            case 'i': atom_setlong(&a, va_arg(values, int)); break;
            case 'f': atom_setfloat(&a, va_arg(values, double)); break;
            default: return false;
        }
        out.push_back(a);
    }
    return true;
}

t_object *class_attribute(t_class *c, const char *name) {
    return name ? class_attr_get(c, gensym(name)) : nullptr;
}

t_err give_property(t_class *c, const char *attr, const char *prop, std::vector<t_atom> atoms) {
    t_object *a = class_attribute(c, attr);
    if (!a || !prop) return ERR_GENERIC;
    plexo::set_property(a, gensym(prop), std::move(atoms));
    return ERR_NONE;
}

void apply_sticky(t_class *c, t_object *attr) {
    for (auto &[kind, value] : plexo::class_state(c).sticky)
        plexo::set_property(attr, kind, plexo::as_attribute(value)->values);
}

}  // namespace

namespace plexo {

Attribute *as_attribute(t_object *x) {
    if (!x || x->o_class != attribute_class()) return nullptr;
    return reinterpret_cast<AttributeRecord *>(x)->impl;
}

t_object *host_attribute_new(const char *name, t_symbol *type, t_atom_long size, t_method get,
                             t_method set) {
    t_object *attr = new_attribute(name, type, 0, get, set);
    as_attribute(attr)->size = size;
    return attr;
}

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

const Property *find_property(t_object *attr, const char *name) {
    Attribute *a = as_attribute(attr);
    if (!a || !name) return nullptr;
    for (const Property &p : a->properties)
        if (std::strcmp(p.name->s_name, name) == 0) return &p;
    return nullptr;
}

t_object *attribute_target(t_class *c, t_object *attr) {
    const Property *alias = find_property(attr, "alias");
    if (!alias || alias->atoms.empty() || alias->atoms[0].a_type != ATOM_SYM) return attr;
    t_object *target = class_attr_get(c, alias->atoms[0].a_w.w_sym);
    // one hop only: an alias of an alias, or of itself, stands for itself
    return target && !find_property(target, "alias") ? target : attr;
}

t_err attribute_set_values(void *x, t_object *attr, t_atom_long argc, t_atom *argv) {
    auto *ob = static_cast<t_object *>(x);
    if (!ob || !attr) return ERR_INVALID_PTR;
    return call_setter(x, attribute_target(ob->o_class, attr), argc, argv);
}

std::vector<t_atom> parse_atoms(t_symbol *type, const char *text) {
    std::vector<t_atom> atoms;
    const char *t = type ? type->s_name : "atom";
    if (std::strcmp(t, "symbol") == 0) {
        t_atom a;
        atom_setsym(&a, gensym(text ? text : ""));
        atoms.push_back(a);
        return atoms;
    }
    Field f = field_of(type);
    for (const std::string &token : split_blanks(text)) {
        t_atom a = typed_atom(token);
        if (f == Field::long32 || f == Field::byte)
            atom_setlong(&a, a.a_type == ATOM_SYM ? 0 : atom_getlong(&a));
        else if (f == Field::float64 || f == Field::float32)
            atom_setfloat(&a, atom_getfloat(&a));
        atoms.push_back(a);
    }
    return atoms;
}

}  // namespace plexo

extern "C" {

PLEXO_API t_object *attr_offset_new(const char *name, t_symbol *type, t_atom_long flags,
                                    t_method get, t_method set, t_atom_long offset) {
    return attr_offset_array_new(name, type, 1, flags, get, set, 0, offset);
}

PLEXO_API t_object *attr_offset_array_new(const char *name, t_symbol *type, t_atom_long size,
                                          t_atom_long flags, t_method get, t_method set,
                                          t_atom_long count_offset, t_atom_long offset) {
    if (!name || !type || size < 1 || offset < 0) return nullptr;
    t_object *attr = new_attribute(name, type, flags, get, set);
    plexo::Attribute *a = plexo::as_attribute(attr);
    a->stored = true;
    a->offset = offset;
    a->size = size;
    a->count_offset = count_offset;
    return attr;
}

PLEXO_API t_object *attribute_new(const char *name, t_symbol *type, t_atom_long flags,
                                  t_method get, t_method set) {
    if (!name || !type) return nullptr;
    t_object *attr = new_attribute(name, type, flags, get, set);
    plexo::as_attribute(attr)->size = 0;
    return attr;
}

PLEXO_API t_object *attribute_new_format(const char *name, t_symbol *type, t_atom_long flags,
                                         const char *format, ...) {
    if (!name) return nullptr;
    std::vector<t_atom> values;
    va_list args;
    va_start(args, format);
    bool ok = atoms_from_format(format, args, values);
    va_end(args);
    if (!ok) return nullptr;
    t_object *value = new_attribute(name, type, flags, nullptr, nullptr);
    plexo::as_attribute(value)->values = std::move(values);
    return value;
}

PLEXO_API t_err class_addattr(t_class *c, t_object *attr) {
    plexo::Attribute *a = plexo::as_attribute(attr);
    if (!c || !a) return ERR_INVALID_PTR;
    apply_sticky(c, attr);
    for (t_object *&existing : plexo::class_state(c).attributes) {
        if (existing == attr) return ERR_NONE;
        if (plexo::as_attribute(existing)->name != a->name) continue;
        object_free(existing);
        existing = attr;
        return ERR_NONE;
    }
    plexo::class_state(c).attributes.push_back(attr);
    return ERR_NONE;
}

PLEXO_API t_object *class_attr_get(t_class *c, t_symbol *name) {
    if (!c || !name) return nullptr;
    for (t_object *attr : plexo::class_state(c).attributes)
        if (plexo::as_attribute(attr)->name == name) return attr;
    return nullptr;
}

PLEXO_API t_err class_attr_addattr_parse(t_class *c, const char *attr, const char *prop,
                                         t_symbol *type, t_atom_long, const char *text) {
    return give_property(c, attr, prop, plexo::parse_atoms(type, text));
}

PLEXO_API t_err class_attr_addattr_format(t_class *c, const char *attr, const char *prop,
                                          t_symbol *, t_atom_long, const char *format, ...) {
    std::vector<t_atom> atoms;
    va_list args;
    va_start(args, format);
    bool ok = atoms_from_format(format, args, atoms);
    va_end(args);
    if (!ok) return ERR_GENERIC;
    return give_property(c, attr, prop, std::move(atoms));
}

PLEXO_API t_err class_attr_addattr_atoms(t_class *c, const char *attr, const char *prop,
                                         t_symbol *, t_atom_long, t_atom_long argc,
                                         t_atom *argv) {
    if (argc < 0 || (argc > 0 && !argv)) return ERR_INVALID_PTR;
    return give_property(c, attr, prop, std::vector<t_atom>(argv, argv + argc));
}

// A style attribute carries the property "isstyle" 1; its style entry, the
// property "stylemap".
PLEXO_API t_err class_attr_setstyle(t_class *c, const char *attr) {
    t_atom on;
    atom_setlong(&on, 1);
    return give_property(c, attr, "isstyle", {on});
}

PLEXO_API t_err class_attr_stylemap(t_class *c, const char *attr, const char *entry) {
    t_atom name;
    atom_setsym(&name, gensym(entry));
    return give_property(c, attr, "stylemap", {name});
}

PLEXO_API t_err class_sticky(t_class *c, t_symbol *kind, t_symbol *, t_object *value) {
    if (!c || !kind || !plexo::as_attribute(value)) return ERR_INVALID_PTR;
    for (auto &[k, stored] : plexo::class_state(c).sticky) {
        if (k != kind) continue;
        if (stored != value) object_free(stored);
        stored = value;
        return ERR_NONE;
    }
    plexo::class_state(c).sticky.emplace_back(kind, value);
    return ERR_NONE;
}

PLEXO_API t_err class_sticky_clear(t_class *c, t_symbol *kind, t_symbol *) {
    if (!c) return ERR_INVALID_PTR;
    auto &sticky = plexo::class_state(c).sticky;
    for (auto it = sticky.begin(); it != sticky.end(); ++it) {
        if (it->first != kind) continue;
        object_free(it->second);
        sticky.erase(it);
        return ERR_NONE;
    }
    return ERR_NONE;
}

PLEXO_API void *object_method_imp(void *x, t_symbol *selector, void *p1, void *p2) {
    plexo::Attribute *a = plexo::as_attribute(static_cast<t_object *>(x));
    if (!a || !selector) return nullptr;
    const char *s = selector->s_name;
    if (std::strcmp(s, "gettype") == 0) return a->type;
    if (std::strcmp(s, "getname") == 0) return a->name;
    if (std::strcmp(s, "setname") == 0) {
        if (!p1) return nullptr;
        a->name = static_cast<t_symbol *>(p1);
        return x;
    }
    if (std::strcmp(s, "setmethod") == 0) {
        auto method = reinterpret_cast<t_method>(p2);
        if (p1 == gensym("get"))
            a->get = method;
        else if (p1 == gensym("set"))
            a->set = method;
        else
            return nullptr;
        return x;
    }
    return nullptr;
}

PLEXO_API t_object *object_clone(t_object *x) {
    plexo::Attribute *a = plexo::as_attribute(x);
    return a ? wrap_attribute(new plexo::Attribute(*a)) : nullptr;
}

PLEXO_API t_err object_attr_obsolete_getter(void *, t_object *, t_atom_long *argc,
                                            t_atom **argv) {
    if (argc) *argc = 0;
    if (argv) *argv = nullptr;
    return ERR_NONE;
}

PLEXO_API t_err object_attr_obsolete_setter(void *, t_object *, t_atom_long, t_atom *) {
    return ERR_NONE;
}

PLEXO_API t_err object_attr_setlong(void *x, t_symbol *attr, t_atom_long value) {
    auto *ob = static_cast<t_object *>(x);
    if (!ob) return ERR_INVALID_PTR;
    t_object *a = class_attr_get(ob->o_class, attr);
    if (!a) return ERR_GENERIC;
    t_atom v;
    atom_setlong(&v, value);
    return plexo::attribute_set_values(x, a, 1, &v);
}

PLEXO_API t_err attr_dictionary_process(void *x, t_dictionary *d) {
    auto *ob = static_cast<t_object *>(x);
    if (!ob || !d) return ERR_INVALID_PTR;
    for (t_atom_long i = 0; i < plexo_dictionary_key_count(d); ++i) {
        t_symbol *key = plexo_dictionary_key_at(d, i);
        t_object *attr = class_attr_get(ob->o_class, key);
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        if (attr && dictionary_getatoms(d, key, &argc, &argv) == ERR_NONE)
            plexo::attribute_set_values(x, attr, argc, argv);
    }
    return ERR_NONE;
}

PLEXO_API t_err jgraphics_attr_setrgba(void *x, t_object *attr, t_atom_long argc,
                                       t_atom *argv) {
    plexo::Attribute *a = plexo::as_attribute(attr);
    if (!x || !a || !a->stored) return ERR_GENERIC;
    if (argc > 0 && !argv) return ERR_INVALID_PTR;
    char *field = static_cast<char *>(x) + a->offset;
    for (t_atom_long i = 0; i < argc && i < 4; ++i) {
        double component = atom_getfloat(argv + i);
        std::memcpy(field + i * sizeof(double), &component, sizeof component);
    }
    return ERR_NONE;
}

// A colour is read during every paint: with the host's own getter it is
// read into a local array, so that painting asks the allocator for nothing.
PLEXO_API t_err object_attr_getjrgba(void *x, t_symbol *attr, t_jrgba *colour) {
    auto *ob = static_cast<t_object *>(x);
    if (!ob || !colour) return ERR_INVALID_PTR;
    t_object *a = class_attr_get(ob->o_class, attr);
    if (!a) return ERR_GENERIC;
    a = plexo::attribute_target(ob->o_class, a);
    t_atom local[4];
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    bool own_getter = plexo::as_attribute(a)->get != nullptr;
    if (!own_getter) {
        argc = 4;
        argv = local;
    }
    t_err status = call_getter(x, a, &argc, &argv);
    if (status != ERR_NONE) return status;
    double *components[4] = {&colour->red, &colour->green, &colour->blue, &colour->alpha};
    for (t_atom_long i = 0; i < argc && i < 4; ++i) *components[i] = atom_getfloat(argv + i);
    if (own_getter) sysmem_freeptr(argv);
    return ERR_NONE;
}

PLEXO_API t_err plexo_attr_set(t_object *box, t_symbol *name, t_atom_long argc, t_atom *argv) {
    // a setter may read the first atom of any count but 0
    if (!box || argc < 0 || (argc > 0 && !argv)) return ERR_INVALID_PTR;
    t_object *attr = class_attr_get(box->o_class, name);
    if (!attr) return ERR_GENERIC;
    // The host repaints a box after a change of a "paint" attribute on its
    // own drawing path. That is not the box asking for a repaint, so it is
    // not reported as one: a trace shows only what the object itself does.
    return plexo::attribute_set_values(box, attr, argc, argv);
}

PLEXO_API t_err plexo_attr_get(t_object *box, t_symbol *name, t_atom_long *argc,
                               t_atom **argv) {
    if (!box || !argc || !argv) return ERR_INVALID_PTR;
    t_object *attr = class_attr_get(box->o_class, name);
    *argc = 0;
    *argv = nullptr;
    if (!attr) return ERR_GENERIC;
    return call_getter(box, plexo::attribute_target(box->o_class, attr), argc, argv);
}

PLEXO_API t_atom_long plexo_class_attr_count(t_class *c) {
    return c ? static_cast<t_atom_long>(plexo::class_state(c).attributes.size()) : 0;
}

PLEXO_API t_object *plexo_class_attr_at(t_class *c, t_atom_long index) {
    if (index < 0 || index >= plexo_class_attr_count(c)) return nullptr;
    return plexo::class_state(c).attributes[index];
}

PLEXO_API const char *plexo_attr_name(t_object *attr) {
    plexo::Attribute *a = plexo::as_attribute(attr);
    return a ? a->name->s_name : nullptr;
}

PLEXO_API t_symbol *plexo_attr_type(t_object *attr) {
    plexo::Attribute *a = plexo::as_attribute(attr);
    return a ? a->type : nullptr;
}

PLEXO_API t_atom_long plexo_attr_size(t_object *attr) {
    plexo::Attribute *a = plexo::as_attribute(attr);
    return a ? a->size : 0;
}

PLEXO_API t_err plexo_attr_property(t_object *attr, const char *property, t_atom_long *argc,
                                    t_atom **argv) {
    const plexo::Property *p = plexo::find_property(attr, property);
    if (!p) return ERR_GENERIC;
    if (argc) *argc = static_cast<t_atom_long>(p->atoms.size());
    if (argv) *argv = const_cast<t_atom *>(p->atoms.data());
    return ERR_NONE;
}

PLEXO_API t_atom_long plexo_attr_property_count(t_object *attr) {
    plexo::Attribute *a = plexo::as_attribute(attr);
    return a ? static_cast<t_atom_long>(a->properties.size()) : 0;
}

PLEXO_API const char *plexo_attr_property_name(t_object *attr, t_atom_long index) {
    if (index < 0 || index >= plexo_attr_property_count(attr)) return nullptr;
    return plexo::as_attribute(attr)->properties[index].name->s_name;
}

}  // extern "C"
