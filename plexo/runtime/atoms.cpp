// atoms.cpp: setting and reading atoms. Reading never has undefined
// behaviour: a float beyond the 64-bit range saturates, NaN gives 0.
#include "runtime.hpp"

#include <cmath>
#include <limits>

namespace {

// Sets and reads the tagged value of an atom. The setters write the tag and the value together,
// since the getters trust the tag to say which member of a_w is valid. The getters convert between
// integers and floats, and answer a null atom or any other type with zero, the nothing symbol or
// null, so callers need not test the type first.
t_atom_long truncate_float(double f) {
    if (std::isnan(f)) return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (f >= limit) return std::numeric_limits<t_atom_long>::max();
    // Exactly -2^63 fits the integer type, so it goes on to the cast, which drops the fraction:
    // -2.7 gives -2.
    if (f < -limit) return std::numeric_limits<t_atom_long>::min();
    return static_cast<t_atom_long>(f);
}

}  // namespace

extern "C" {

PLEXO_API t_err atom_setlong(t_atom *a, t_atom_long v) PLEXO_NOEXCEPT {
    if (!a) return ERR_INVALID_PTR;
    a->a_type = ATOM_LONG;
    a->a_w.w_long = v;
    return ERR_NONE;
}

PLEXO_API t_err atom_setfloat(t_atom *a, t_atom_float v) PLEXO_NOEXCEPT {
    if (!a) return ERR_INVALID_PTR;
    a->a_type = ATOM_FLOAT;
    a->a_w.w_float = v;
    return ERR_NONE;
}

PLEXO_API t_err atom_setsym(t_atom *a, t_symbol *s) PLEXO_NOEXCEPT {
    if (!a) return ERR_INVALID_PTR;
    a->a_type = ATOM_SYM;
    a->a_w.w_sym = s;
    return ERR_NONE;
}

PLEXO_API t_err atom_setobj(t_atom *a, t_object *o) PLEXO_NOEXCEPT {
    if (!a) return ERR_INVALID_PTR;
    a->a_type = ATOM_OBJ;
    a->a_w.w_obj = o;
    return ERR_NONE;
}

PLEXO_API t_atom_long atom_getlong(const t_atom *a) PLEXO_NOEXCEPT {
    if (!a) return 0;
    if (a->a_type == ATOM_LONG) return a->a_w.w_long;
    if (a->a_type == ATOM_FLOAT) return truncate_float(a->a_w.w_float);
    return 0;
}

PLEXO_API t_atom_float atom_getfloat(const t_atom *a) PLEXO_NOEXCEPT {
    if (!a) return 0;
    if (a->a_type == ATOM_FLOAT) return a->a_w.w_float;
    // Large integers may be rounded to the nearest float.
    if (a->a_type == ATOM_LONG) return static_cast<t_atom_float>(a->a_w.w_long);
    return 0;
}

PLEXO_API t_symbol *atom_getsym(const t_atom *a) PLEXO_NOEXCEPT {
    // An atom tagged as a symbol but holding null also reads as the nothing symbol.
    if (a && a->a_type == ATOM_SYM && a->a_w.w_sym) return a->a_w.w_sym;
    return plexo::nothing_symbol();
}

PLEXO_API t_object *atom_getobj(const t_atom *a) PLEXO_NOEXCEPT {
    if (a && a->a_type == ATOM_OBJ) return a->a_w.w_obj;
    return nullptr;
}

}  // extern "C"
