// attribute_queries.cpp: what the host's program asks of a box's
// attributes (plexo_host.h): setting and reading them by name, the class's
// list of them, and each attribute's name, type, size and properties.
#include "runtime.hpp"

extern "C" {

PLEXO_API t_err plexo_attr_set(t_object *box, t_symbol *name, t_atom_long argc,
                               t_atom *argv) PLEXO_NOEXCEPT {
    // a setter may read the first atom of any count but 0
    if (!box || argc < 0 || (argc > 0 && !argv)) return ERR_INVALID_PTR;
    t_object *attr = class_attr_get(box->o_class, name);
    if (!attr) return ERR_GENERIC;
    // The host repaints a box after a change of a "paint" attribute on its
    // own drawing path. That is not the box asking for a repaint, so it is
    // not reported as one: a trace shows only what the object itself does.
    return plexo::guarded(ERR_OUT_OF_MEM,
                          [&] { return plexo::attribute_set_values(box, attr, argc, argv); });
}

PLEXO_API t_err plexo_attr_get(t_object *box, t_symbol *name, t_atom_long *argc,
                               t_atom **argv) PLEXO_NOEXCEPT {
    if (!box || !argc || !argv) return ERR_INVALID_PTR;
    t_object *attr = class_attr_get(box->o_class, name);
    *argc = 0;
    *argv = nullptr;
    if (!attr) return ERR_GENERIC;
    t_object *target = plexo::attribute_target(box->o_class, attr);
    return plexo::guarded(ERR_OUT_OF_MEM,
                          [&] { return plexo::attribute_call_getter(box, target, argc, argv); });
}

PLEXO_API t_atom_long plexo_class_attr_count(t_class *c) PLEXO_NOEXCEPT {
    return c ? static_cast<t_atom_long>(plexo::class_state(c).attributes.size()) : 0;
}

PLEXO_API t_object *plexo_class_attr_at(t_class *c, t_atom_long index) PLEXO_NOEXCEPT {
    if (index < 0 || index >= plexo_class_attr_count(c)) return nullptr;
    return plexo::class_state(c).attributes[index];
}

PLEXO_API const char *plexo_attr_name(t_object *attr) PLEXO_NOEXCEPT {
    plexo::Attribute *a = plexo::as_attribute(attr);
    return a ? a->name->s_name : nullptr;
}

PLEXO_API t_symbol *plexo_attr_type(t_object *attr) PLEXO_NOEXCEPT {
    plexo::Attribute *a = plexo::as_attribute(attr);
    return a ? a->type : nullptr;
}

PLEXO_API t_atom_long plexo_attr_size(t_object *attr) PLEXO_NOEXCEPT {
    plexo::Attribute *a = plexo::as_attribute(attr);
    return a ? a->size : 0;
}

PLEXO_API t_err plexo_attr_property(t_object *attr, const char *property, t_atom_long *argc,
                                    t_atom **argv) PLEXO_NOEXCEPT {
    const plexo::Property *p = plexo::find_property(attr, property);
    if (!p) return ERR_GENERIC;
    if (argc) *argc = static_cast<t_atom_long>(p->atoms.size());
    if (argv) *argv = const_cast<t_atom *>(p->atoms.data());
    return ERR_NONE;
}

PLEXO_API t_atom_long plexo_attr_property_count(t_object *attr) PLEXO_NOEXCEPT {
    plexo::Attribute *a = plexo::as_attribute(attr);
    return a ? static_cast<t_atom_long>(a->properties.size()) : 0;
}

PLEXO_API const char *plexo_attr_property_name(t_object *attr, t_atom_long index) PLEXO_NOEXCEPT {
    if (index < 0 || index >= plexo_attr_property_count(attr)) return nullptr;
    return plexo::as_attribute(attr)->properties[index].name->s_name;
}

}  // extern "C"
