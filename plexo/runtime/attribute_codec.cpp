// attribute_codec.cpp: how an attribute's values pass between atoms and
// the rest: the host's default accessors, which read and write a field of
// the object's record, the call of an attribute's getter or setter (its own
// or the default), and the reading of values from a property text or from a
// format letter list.
//
// The default accessors know these field types: "long" is a 32-bit signed
// int in the record (the host's "long" attribute field is int32_t, whatever
// the width of t_atom_long), "char" one unsigned byte, "float64" a double,
// "float32" a float, "symbol" a t_symbol *, "atom" a t_atom. An attribute of
// attribute_new has no field and works only through its own accessors.
#include "runtime.hpp"

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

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
// A field of no symbol reads as `empty`, the symbol of "".
void read_field(const char *p, Field f, t_symbol *empty, t_atom *out) {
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
            atom_setsym(out, v ? v : empty);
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
    t_symbol *empty = gensym("");  // before the array, so that nothing is left to free
    if (!empty) return ERR_OUT_OF_MEM;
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
        read_field(record + a->offset + i * width, f, empty, *argv + i);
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

// A token as the typed atom it reads as, by the host's word grammar; an
// integer outside 64 bits is refused.
bool typed_atom(const std::string &token, t_atom &a) {
    t_atom_long n = 0;
    double f = 0;
    switch (plexo_word_read(token.c_str(), &n, &f)) {
        case PLEXO_WORD_INTEGER: atom_setlong(&a, n); return true;
        case PLEXO_WORD_FLOAT: atom_setfloat(&a, f); return true;
        case PLEXO_WORD_SYMBOL: atom_setsym(&a, plexo::intern(token.c_str())); return true;
        default: return false;
    }
}

}  // namespace

namespace plexo {

using Getter = t_err (*)(void *, t_object *, t_atom_long *, t_atom **);
using Setter = t_err (*)(void *, t_object *, t_atom_long, t_atom *);

t_err attribute_call_getter(void *x, t_object *attr, t_atom_long *argc, t_atom **argv) {
    plexo::Attribute *a = plexo::as_attribute(attr);
    if (!a) return ERR_GENERIC;
    if (a->get) return plexo::method_as<Getter>(a->get)(x, attr, argc, argv);
    return default_get(x, attr, argc, argv);
}

t_err attribute_call_setter(void *x, t_object *attr, t_atom_long argc, t_atom *argv) {
    plexo::Attribute *a = plexo::as_attribute(attr);
    if (!a) return ERR_GENERIC;
    if (a->set) return plexo::method_as<Setter>(a->set)(x, attr, argc, argv);
    return default_set(x, attr, argc, argv);
}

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

bool parse_atoms(t_symbol *type, const char *text, std::vector<t_atom> &atoms) {
    atoms.clear();
    const char *t = type ? type->s_name : "atom";
    if (std::strcmp(t, "symbol") == 0) {
        t_atom a;
        atom_setsym(&a, plexo::intern(text ? text : ""));
        atoms.push_back(a);
        return true;
    }
    Field f = field_of(type);
    for (const std::string &token : split_blanks(text)) {
        t_atom a;
        if (!typed_atom(token, a)) return false;
        if (f == Field::long32 || f == Field::byte)
            atom_setlong(&a, a.a_type == ATOM_SYM ? 0 : atom_getlong(&a));
        else if (f == Field::float64 || f == Field::float32)
            atom_setfloat(&a, atom_getfloat(&a));
        atoms.push_back(a);
    }
    return true;
}

}  // namespace plexo
