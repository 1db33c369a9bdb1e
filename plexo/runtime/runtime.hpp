// runtime.hpp: the records behind the runtime's C handles (classes, object
// state, attributes) and the calls the services make on one another. Private
// to plexo/runtime; internal.hpp is the part the drawing services share.
#pragma once

#include "internal.hpp"
#include "pointer_map.hpp"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An outlet: a node of its owner's o_outlet list, leftmost first.
struct t_outlet {
    t_object *owner;
    t_outlet *next;
    t_atom_long index;  // from the left, kept as outlets are added
};

namespace plexo {

// A handler pointer as the exact signature its code implies, and back. The
// detour through void (*)() says the cast is meant.
template <typename F>
F method_as(t_method m) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(m));
}
template <typename F>
t_method to_method(F f) {
    return reinterpret_cast<t_method>(reinterpret_cast<void (*)()>(f));
}

// ---- classes (classes.cpp) -------------------------------------------------

struct Method {
    std::string name;
    t_method handler;
    int16_t code;
    t_symbol *symbol;  // the name, interned
};

// What the host keeps of a class (t_class::c_host).
struct ClassState {
    t_method construct = nullptr;                    // plug-in classes
    t_method destroy = nullptr;                      // void destroy(x)
    void (*internal_destroy)(t_object *) = nullptr;  // internal classes
    std::size_t size = 0;
    std::vector<int16_t> arg_types;
    std::vector<Method> methods;           // binding order
    PointerMap<std::size_t> method_index;  // a method's place in `methods`
    // by inlet (0 first): the methods an "int" and a "float" reach there, or
    // null, found on the first number at that inlet (every message of a
    // patch is mostly numbers); forgotten whenever a method is bound
    struct NumberMethods {
        const Method *for_int = nullptr;
        const Method *for_float = nullptr;
        bool known = false;
    };
    std::vector<NumberMethods> number_methods;
    std::vector<t_object *> attributes;  // owned, in the order added
    // each of `attributes` by name, the first of a name; made again when the
    // attributes or any attribute's name changed since
    PointerMap<t_object *> attribute_index;
    std::uint64_t attribute_index_made = 0;                 // attribute_changes() then; 0: never
    std::vector<std::pair<t_symbol *, t_object *>> extras;  // owned
    std::vector<std::pair<t_symbol *, t_object *>> sticky;  // owned value objects
    std::vector<std::string> aliases;
    void *module = nullptr;  // the module whose ext_main made the class
    bool internal = false;
    bool box = false;
    bool registered = false;
};

// (inline: the message path asks for it at every message)
inline ClassState &class_state(t_class *c) { return *static_cast<ClassState *>(c->c_host); }
// Counts changes that can make a class's attribute index stale: attributes
// added or replaced, attributes renamed (never 0).
std::uint64_t attribute_changes();
void count_attribute_change();
// The module whose ext_main is running (modules.cpp), or null: classes made
// meanwhile are that module's.
void *loading_module();
// The method bound to `name`, or null.
const Method *find_method(t_class *c, const char *name);
// The same by interned name, without comparing texts (the message path).
const Method *find_method(t_class *c, const t_symbol *name);
// The serial number of a live plug-in object (made by object_alloc and not
// freed yet), 0 otherwise. Serials are never reused, so a record that names
// a freed object is told from one that names a new object at the same place.
std::uint64_t live_serial(const t_object *x);

// ---- per-object host state (boxes.cpp) -------------------------------------

struct Inlet {
    t_object *owner;
    int16_t index;
};

// A new box's place and size unless its class's "patching_rect" default
// says otherwise: 75 units wide, 198 high.
constexpr t_rect default_box_rect{0, 0, 75, 198};

// What the host keeps of a plug-in object (t_object::o_host; boxes also
// point b_host at it): inlets, outlets and, for boxes, the box state.
struct ObjectState {
    std::vector<std::unique_ptr<Inlet>> inlets;  // made by intin
    t_atom_long inlet_count = 1;                 // inlet 0 always exists
    bool is_box = false;
    t_atom_long box_flags = 0;
    t_rect rect = default_box_rect;
    t_symbol *style = nullptr;
    bool ready = false;
    std::string class_name;
    unsigned long long serial = 0;  // never another object's, of this process
};

ObjectState *object_state(const t_object *x);  // null when none
ObjectState &ensure_object_state(t_object *x);
// Releases the inlets, the outlets and the state; safe to repeat.
void release_object_state(t_object *x);

// ---- attributes (attributes.cpp, attribute_codec.cpp) ---------------------

struct Property {
    t_symbol *name;
    std::vector<t_atom> atoms;
};

// An attribute, or the plain value object of attribute_new_format.
struct Attribute {
    t_symbol *name = nullptr;
    t_symbol *type = nullptr;
    t_atom_long flags = 0;
    t_method get = nullptr;  // null: the host's default accessor
    t_method set = nullptr;
    bool stored = false;  // kept in a field of the record at `offset`
    t_atom_long offset = 0;
    t_atom_long size = 1;  // values; 0 for a variable count
    t_atom_long count_offset = 0;
    std::vector<Property> properties;  // in the order given
    std::vector<t_atom> values;        // value objects only
};

// The attribute behind `x`, or null when x is no attribute object.
Attribute *as_attribute(t_object *x);
// An attribute record with host accessors (box attributes).
t_object *host_attribute_new(const char *name, t_symbol *type, t_atom_long size, t_method get,
                             t_method set);
// Sets or replaces a property.
void set_property(t_object *attr, t_symbol *name, std::vector<t_atom> atoms);
const Property *find_property(t_object *attr, const char *name);
// The attribute whose field `attr` stands for: its "alias" target, else attr.
t_object *attribute_target(t_class *c, t_object *attr);
// Sets the values through the target's setter (alias resolved).
t_err attribute_set_values(void *x, t_object *attr, t_atom_long argc, t_atom *argv);

// The attribute's own getter or setter, else the host's default accessor of
// its field (attribute_codec.cpp).
t_err attribute_call_getter(void *x, t_object *attr, t_atom_long *argc, t_atom **argv);
t_err attribute_call_setter(void *x, t_object *attr, t_atom_long argc, t_atom *argv);
// Parses a property text in `type` (see class_attr_addattr_parse); false
// on an integer outside 64 bits.
bool parse_atoms(t_symbol *type, const char *text, std::vector<t_atom> &atoms);
// Reads atoms of the letters "s" (t_symbol *), "l" (t_atom_long), "i" (int)
// and "f" (double) from the variadic list; false on an unknown letter.
bool atoms_from_format(const char *format, va_list values, std::vector<t_atom> &out);

// ---- containers ------------------------------------------------------------

bool is_dictionary(const t_object *x);
bool is_linklist(const t_object *x);

// ---- symbols, console, observer --------------------------------------------

// The predefined "nothing": empty text, never returned by gensym.
t_symbol *nothing_symbol();
// One console line; class_name null for lines of no object.
void console_line(const char *class_name, const char *text, bool is_error);
// The class name the console shows for x.
const char *object_class_name(const t_object *x);
inline void set_patch_modified() { reports.modified = true; }

// ---- allocator (sysmem.cpp) ------------------------------------------------

// Zero-filled counted block (object_alloc), null on failure or injection.
void *counted_zero_block(std::size_t bytes);

}  // namespace plexo
