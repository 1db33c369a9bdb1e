/*
 * plexo_api.h: the Plexo host's object runtime, as a plug-in object sees it.
 *
 * Everything here is implemented by the host's API library PlexoAPI and
 * reached through a C ABI. A plug-in includes this header (and
 * plexo_graphics.h) and nothing else of the host.
 *
 * Threading: the host calls into an object one call at a time; none of these
 * functions may be called from a thread of the object's own.
 * Ownership: unless a comment says otherwise, pointers handed to the host are
 * borrowed for the length of the call, and pointers returned by the host stay
 * the host's.
 * Failure: no function of the host throws or unwinds into the object. When
 * memory runs out each gives its documented failure: null for a function
 * that returns a pointer, ERR_OUT_OF_MEM for one that returns a status, -1
 * where the comment says so; a function that returns nothing does less (a
 * drawing call draws nothing). A function that takes an object into the
 * host's keeping (class_addattr, class_sticky, class_extra_store,
 * hashtab_store) takes it even when it fails, and frees it then;
 * linklist_append leaves a refused element the caller's.
 */
#ifndef PLEXO_API_H
#define PLEXO_API_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(PLEXO_BUILDING_RUNTIME)
#    define PLEXO_API __declspec(dllexport)
#  else
#    define PLEXO_API __declspec(dllimport)
#  endif
#  define PLEXO_MODULE_EXPORT __declspec(dllexport)
#else
#  define PLEXO_API __attribute__((visibility("default")))
#  define PLEXO_MODULE_EXPORT __attribute__((visibility("default")))
#endif
/* C++ callers see every function as noexcept, so that the compiler holds
 * the host to its rule that nothing throws across this edge. */
#ifdef __cplusplus
#  define PLEXO_NOEXCEPT noexcept
#else
#  define PLEXO_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Basic types -------------------------------------------------------- */

typedef int64_t t_atom_long; /* the host's integer: 64 bits everywhere */
typedef double t_atom_float; /* the host's float */
typedef int32_t t_err;       /* status: 0 success, negative failure */

enum {
    ERR_NONE = 0,
    ERR_GENERIC = -1,
    ERR_INVALID_PTR = -2,
    ERR_OUT_OF_MEM = -4,
};

typedef struct t_object t_object;
typedef struct t_class t_class;
typedef struct t_symbol t_symbol;
typedef struct t_outlet t_outlet;
typedef struct t_linklist t_linklist;
typedef struct t_hashtab t_hashtab;
typedef struct t_dictionary t_dictionary;

/* A generic handler pointer. The host casts it back to the exact signature
 * that the handler's argument-type code implies (see class_addmethod). */
typedef void *(*t_method)(void *, ...);

/* ---- Symbols ------------------------------------------------------------ */

/* An interned text: the same text always gives the same symbol, so symbols
 * compare by identity. Symbols live as long as the host. */
struct t_symbol {
    const char *s_name; /* the text, zero-terminated; never changes */
    t_object *s_thing;  /* the object bound to this symbol, or null */
};

/* Interns `text` (copied by the host) and returns its symbol; null when
 * memory runs out. */
PLEXO_API t_symbol *gensym(const char *text) PLEXO_NOEXCEPT;
/* The translation of a label as a symbol; this host has no translations, so
 * it is gensym(text). */
PLEXO_API t_symbol *gensym_tr(const char *text) PLEXO_NOEXCEPT;
/* The translation of a label as text; this host returns `text` itself. */
PLEXO_API const char *str_tr(const char *text) PLEXO_NOEXCEPT;

/* The host's table of predefined symbols, reached by position. Valid for the
 * life of the host; call it at load (null when memory runs out then). */
PLEXO_API t_symbol **common_symbols_gettable(void) PLEXO_NOEXCEPT;

/* ---- Atoms -------------------------------------------------------------- */

enum {
    ATOM_NOTHING = 0,
    ATOM_LONG = 1,
    ATOM_FLOAT = 2,
    ATOM_SYM = 3,
    ATOM_OBJ = 4,
};

typedef union t_word {
    t_atom_long w_long;
    t_atom_float w_float;
    t_symbol *w_sym;
    t_object *w_obj;
} t_word;

/* A 16-bit type and an 8-byte value; atoms travel in contiguous arrays. */
typedef struct t_atom {
    int16_t a_type;
    t_word a_w;
} t_atom;

PLEXO_API t_err atom_setlong(t_atom *a, t_atom_long v) PLEXO_NOEXCEPT;
PLEXO_API t_err atom_setfloat(t_atom *a, t_atom_float v) PLEXO_NOEXCEPT;
PLEXO_API t_err atom_setsym(t_atom *a, t_symbol *s) PLEXO_NOEXCEPT;
PLEXO_API t_err atom_setobj(t_atom *a, t_object *o) PLEXO_NOEXCEPT;
/* An integer as is; a float truncated toward zero (NaN gives 0, values
 * beyond the 64-bit range saturate); anything else 0. */
PLEXO_API t_atom_long atom_getlong(const t_atom *a) PLEXO_NOEXCEPT;
/* A float as is; an integer converted; anything else 0. */
PLEXO_API t_atom_float atom_getfloat(const t_atom *a) PLEXO_NOEXCEPT;
/* A symbol as is; anything else the host's "nothing" symbol, which is the
 * predefined symbol at position 921. */
PLEXO_API t_symbol *atom_getsym(const t_atom *a) PLEXO_NOEXCEPT;
/* An object as is; anything else null. */
PLEXO_API t_object *atom_getobj(const t_atom *a) PLEXO_NOEXCEPT;

/* ---- Objects and classes ------------------------------------------------ */

/* The header every host object begins with. */
struct t_object {
    t_class *o_class;   /* the object's class */
    t_outlet *o_outlet; /* the object's outlets, leftmost first */
    void *o_host;       /* the host's own per-object state; never touch */
};

/* A class, as far as an object may see it. */
struct t_class {
    t_symbol *c_sym; /* the class name */
    int32_t c_flags; /* CLASS_FLAG_* bits; an object may OR bits in */
    void *c_host;    /* the host's own class state; never touch */
};

/* With this flag the host passes each new box's saved dictionary among the
 * constructor's arguments, as an object atom (see object_dictionaryarg). */
#define CLASS_FLAG_DICTIONARY_ARG 4

/* Argument-type codes of class_addmethod and class_new. Handler signatures,
 * by code, with the object first:
 *   ARGS_NONE     void h(x)
 *   ARGS_LONG     void h(x, t_atom_long n)    a float argument is truncated
 *   ARGS_FLOAT    void h(x, double f)         an integer argument is converted
 *   ARGS_MESSAGE  t_err h(x, t_symbol *selector, int16_t argc, t_atom *argv)
 *   ARGS_DIRECT   called by the host only, with the arguments of that message
 *                 name below; a user's message of that name is refused.
 * Direct calls of a box class, by message name:
 *   "paint"      void h(x, t_object *view)
 *   "mousedown"  void h(x, t_object *view, t_pt point, t_atom_long modifiers)
 *                modifiers: the MODIFIER_* bits of the keys held
 *   "mousedrag"  as "mousedown"
 *   "mouseup"    as "mousedown", when the button is released
 *   "assist"     void h(x, void *box, t_atom_long which, t_atom_long index, char *text)
 *                which is 1 for an inlet; text holds
 *                PLEXO_ASSIST_TEXT_SIZE bytes
 *   "inletinfo"  void h(x, void *box, t_atom_long index, char *flag)
 *   "getvalueof" t_err h(x, int32_t *argc, t_atom **argv)
 *   "setvalueof" t_err h(x, int32_t argc, t_atom *argv)
 *   "stdargs"    t_err h(t_dictionary *d, t_symbol *s, int32_t argc, t_atom *argv)
 *                called for the class, before the box exists
 *   "info"       inspector_open's signature
 * A module's entry point is PLEXO_MODULE_EXPORT void ext_main(void *module). */
#define PLEXO_ASSIST_TEXT_SIZE 512

/* The keys held during a pointer event, ORed together in the mouse
 * handlers' `modifiers`. */
enum {
    MODIFIER_SHIFT = 1,
    MODIFIER_CONTROL = 2,
    MODIFIER_ALT = 4, /* Option */
    MODIFIER_COMMAND = 8,
};

enum {
    ARGS_NONE = 0,
    ARGS_LONG = 1,
    ARGS_FLOAT = 2,
    ARGS_MESSAGE = 8,
    ARGS_DIRECT = 9,
};

/* Makes a class, which lives as long as the host; null when `name` is null
 * or `size` is smaller than t_object. `construct` is called as
 *   void *construct(t_symbol *name, int16_t argc, t_atom *argv)
 * when the argument list is ARGS_MESSAGE (the only form this host offers to
 * boxes), `destroy` as void destroy(x) before the host releases the record.
 * `size` is the size of the instance record. `argtype` and the variadic
 * list hold the argument-type codes as ints, ending with 0 (an int, so that
 * the list is read without undefined behaviour). */
PLEXO_API t_class *class_new(const char *name, t_method construct, t_method destroy,
                             t_atom_long size, t_method unused, int argtype, ...) PLEXO_NOEXCEPT;
/* Binds `handler` to the message `name` with the argument-type code `code`;
 * `unused` must be 0. A later binding of the same name replaces the earlier.
 * ERR_GENERIC for a code not listed above, and nothing is bound. */
PLEXO_API t_err class_addmethod(t_class *c, t_method handler, const char *name, int16_t code,
                                t_atom_long unused) PLEXO_NOEXCEPT;
/* Registers the class in the name space `name_space` (gensym("box") for box
 * classes). After this, boxes of the class can be made. */
PLEXO_API t_err class_register(t_symbol *name_space, t_class *c) PLEXO_NOEXCEPT;
/* Gives the class registered last the second name `name`; ERR_GENERIC when
 * no class is registered yet. */
PLEXO_API t_err alias(const char *name) PLEXO_NOEXCEPT;
/* Per-class storage of host objects under a key. The class owns what is
 * stored: storing under a key again frees the object stored before. Lookup
 * gives null for a key never stored. */
PLEXO_API t_object *class_extra_lookup(t_class *c, t_symbol *key) PLEXO_NOEXCEPT;
PLEXO_API t_err class_extra_store(t_class *c, t_symbol *key, t_object *value) PLEXO_NOEXCEPT;

/* A zero-filled record of the class, or null when memory runs out. */
PLEXO_API void *object_alloc(t_class *c) PLEXO_NOEXCEPT;
/* Calls the class's destructor, then releases the record. Null is ignored. */
PLEXO_API void object_free(void *x) PLEXO_NOEXCEPT;
/* The same as object_free. */
PLEXO_API void freeobject(t_object *x) PLEXO_NOEXCEPT;
/* A copy of a host object that supports copying (attributes); null if not.
 * The copy is the caller's until class_addattr takes it. */
PLEXO_API t_object *object_clone(t_object *x) PLEXO_NOEXCEPT;
/* Sends the host-defined message `selector` to a host object with up to two
 * pointer arguments (null for those not used) and returns its result. The
 * attribute objects understand "setmethod" (gensym("get") or gensym("set")
 * and the method; null as the method restores the host's own accessor),
 * "gettype" and "getname" (return the symbol) and "setname" (a symbol);
 * "setmethod" and "setname" return `x`. Anything not understood gives null
 * and changes nothing. */
PLEXO_API void *object_method_imp(void *x, t_symbol *selector, void *p1, void *p2) PLEXO_NOEXCEPT;
/* Tells the host, and every client attached to `x`, that `x` changed in the
 * way `what` names (gensym("modified") marks the patch as changed). */
PLEXO_API t_err object_notify(void *x, t_symbol *what, void *data) PLEXO_NOEXCEPT;
/* Writes a console error attributed to `x`: printf format and values. */
PLEXO_API void object_error(t_object *x, const char *format, ...) PLEXO_NOEXCEPT;
/* Writes a console line that belongs to no object. */
PLEXO_API void post(const char *format, ...) PLEXO_NOEXCEPT;
/* Opens the host's inspector for `x`; bound directly as a handler. This host
 * has no inspector: the call does nothing. */
PLEXO_API void inspector_open(t_object *x, t_object *view, t_atom_long unused) PLEXO_NOEXCEPT;

/* ---- Attributes --------------------------------------------------------- */

/* Attribute accessor signatures:
 *   t_err get(x, t_object *attr, t_atom_long *argc, t_atom **argv)
 *     the host passes *argc 0 and *argv null; the getter allocates the array
 *     with sysmem_newptr and the caller frees it.
 *   t_err set(x, t_object *attr, t_atom_long argc, t_atom *argv)
 * A null getter or setter means the host's own, which copies values between
 * atoms and the field at the attribute's offset in the record. */

/* An attribute of one value of `type` ("long", "char", "float64", "symbol",
 * "atom") kept at byte `offset` of the instance record. Null for a null name
 * or type or a negative offset. A new attribute (of these three makers too)
 * is the caller's until class_addattr takes it. */
PLEXO_API t_object *attr_offset_new(const char *name, t_symbol *type, t_atom_long flags,
                                    t_method get, t_method set, t_atom_long offset) PLEXO_NOEXCEPT;
/* An attribute of `size` values (1 or more) kept from byte `offset`; with
 * `count_offset` 0 the count is fixed at `size`, else the int32_t at that
 * byte of the record holds the count in use. */
PLEXO_API t_object *attr_offset_array_new(const char *name, t_symbol *type, t_atom_long size,
                                          t_atom_long flags, t_method get, t_method set,
                                          t_atom_long count_offset,
                                          t_atom_long offset) PLEXO_NOEXCEPT;
/* An attribute kept by its own accessors, with no field. */
PLEXO_API t_object *attribute_new(const char *name, t_symbol *type, t_atom_long flags, t_method get,
                                  t_method set) PLEXO_NOEXCEPT;
/* A plain value object, named `name`, holding the values that `format`
 * describes ("s": a symbol, "l": an integer, "f": a double, one per letter),
 * used for sticky properties; null for a letter not listed. The caller owns
 * it until class_sticky takes it. */
PLEXO_API t_object *attribute_new_format(const char *name, t_symbol *type, t_atom_long flags,
                                         const char *format, ...) PLEXO_NOEXCEPT;
/* Adds an attribute to the class, which owns it from then on (also when
 * adding fails). The sticky properties in force are given to it. An
 * attribute of the same name is replaced. */
PLEXO_API t_err class_addattr(t_class *c, t_object *attr) PLEXO_NOEXCEPT;
/* The class's attribute of that name, or null; the class's own object. */
PLEXO_API t_object *class_attr_get(t_class *c, t_symbol *name) PLEXO_NOEXCEPT;

/* Properties of attributes (label, style, default, save, ...). Each gives the
 * attribute `attr` of the class the property `prop` of type `type`,
 * replacing a property of that name; ERR_GENERIC when the class has no such
 * attribute. A text is parsed in `type`: one symbol for "symbol", else
 * blank-separated numbers and words, read as a message box reads them
 * ("60", "0.5", "1e3" numbers; "+60", "0x10", "inf" words); "long" and
 * "char" make every one an integer and "float64" a float (a word reads as
 * 0), other types keep each as it reads. ERR_GENERIC, and no property, for
 * an integer outside 64 bits. */
PLEXO_API t_err class_attr_addattr_parse(t_class *c, const char *attr, const char *prop,
                                         t_symbol *type, t_atom_long flags,
                                         const char *text) PLEXO_NOEXCEPT;
PLEXO_API t_err class_attr_addattr_format(t_class *c, const char *attr, const char *prop,
                                          t_symbol *type, t_atom_long flags, const char *format,
                                          ...) PLEXO_NOEXCEPT;
PLEXO_API t_err class_attr_addattr_atoms(t_class *c, const char *attr, const char *prop,
                                         t_symbol *type, t_atom_long flags, t_atom_long argc,
                                         t_atom *argv) PLEXO_NOEXCEPT;
/* Marks the attribute as a style attribute: the box's style may supply it. */
PLEXO_API t_err class_attr_setstyle(t_class *c, const char *attr) PLEXO_NOEXCEPT;
/* Maps the attribute to the style entry `entry`. */
PLEXO_API t_err class_attr_stylemap(t_class *c, const char *attr, const char *entry) PLEXO_NOEXCEPT;
/* While a sticky property is on, every attribute that the class is given
 * gets it: `kind` is gensym("category"), `slot` gensym("sticky_attr") and
 * `value` an object of attribute_new_format, which the class takes. */
PLEXO_API t_err class_sticky(t_class *c, t_symbol *kind, t_symbol *slot,
                             t_object *value) PLEXO_NOEXCEPT;
PLEXO_API t_err class_sticky_clear(t_class *c, t_symbol *kind, t_symbol *slot) PLEXO_NOEXCEPT;

/* The accessors of an obsolete attribute: the getter gives no values, the
 * setter accepts anything and stores nothing. */
PLEXO_API t_err object_attr_obsolete_getter(void *x, t_object *attr, t_atom_long *argc,
                                            t_atom **argv) PLEXO_NOEXCEPT;
PLEXO_API t_err object_attr_obsolete_setter(void *x, t_object *attr, t_atom_long argc,
                                            t_atom *argv) PLEXO_NOEXCEPT;
/* Sets an attribute of `x` to one integer, through its setter (a second
 * name reaches the attribute it names); ERR_GENERIC when x's class has no
 * such attribute, else the setter's status. */
PLEXO_API t_err object_attr_setlong(void *x, t_symbol *attr, t_atom_long value) PLEXO_NOEXCEPT;
/* Applies every entry of `d` that names an attribute of x's class, in the
 * dictionary's order, through the attribute's setter; other entries are
 * left alone. `d` stays the caller's. */
PLEXO_API t_err attr_dictionary_process(void *x, t_dictionary *d) PLEXO_NOEXCEPT;

/* ---- Boxes -------------------------------------------------------------- */

typedef struct t_rect {
    double x, y, width, height;
} t_rect;

typedef struct t_pt {
    double x, y;
} t_pt;

/* The header a box record begins with (after it come the object's fields). */
typedef struct t_jbox {
    t_object b_ob;       /* the object header */
    t_object *b_firstin; /* the object that owns the box's left inlet */
    void *b_host;        /* the host's own box state; never touch */
} t_jbox;

/* Makes `c` a box class: adds the box attributes "patching_rect" (x, y, width,
 * height; "default" 0 0 75 198 and "save" 1) and "style" (a symbol), unless
 * the class has them already. "bordercolor" and "rounded" are not among
 * them: a class that wants them makes them. `flags` must be 0. */
PLEXO_API t_err jbox_initclass(t_class *c, t_atom_long flags) PLEXO_NOEXCEPT;
/* Sets up the box header of a new record, from the constructor's arguments;
 * call it in the constructor right after object_alloc. The box's rectangle
 * starts at the class's "patching_rect" default, and b_firstin at the box.
 * `flags` are the box's drawing flags (JBOX_*). */
PLEXO_API t_err jbox_new(t_jbox *b, t_atom_long flags, t_atom_long argc,
                         t_atom *argv) PLEXO_NOEXCEPT;
/* Applies the class's legacy defaults, through the setters: every attribute
 * listed in the class's "legacydefaults" table gets its "legacydefault"
 * value, and every other attribute with a "default" its default. An
 * attribute that `d` sets (under either of its names) is left for
 * attr_dictionary_process; a second name is not set on its own. */
PLEXO_API t_err jbox_processlegacydefaults(t_jbox *b, t_dictionary *d,
                                           t_atom_long flags) PLEXO_NOEXCEPT;
/* Tells the host that the new box is complete; last in the constructor. */
PLEXO_API t_err jbox_ready(t_jbox *b) PLEXO_NOEXCEPT;
/* Releases the box's inlets, outlets and host state; called by the object's
 * destructor. The record itself is released by object_free afterwards. */
PLEXO_API void jbox_free(t_jbox *b) PLEXO_NOEXCEPT;
/* Asks for a repaint of the box; the host paints later, on its own path.
 * This host reports the request to its observer (plexo_set_observer). */
PLEXO_API void jbox_redraw(t_jbox *b) PLEXO_NOEXCEPT;
/* The box's rectangle in `view` (the host fills all four values). This
 * host shows every box at its "patching_rect" in every view; for an object
 * that is no box it writes zeros and returns ERR_GENERIC. */
PLEXO_API t_err jbox_get_rect_for_view(t_object *box, t_object *view, t_rect *r) PLEXO_NOEXCEPT;
/* The saved dictionary among a constructor's arguments, or null. It stays
 * the host's and lives only until the constructor returns. */
PLEXO_API t_dictionary *object_dictionaryarg(t_atom_long argc, t_atom *argv) PLEXO_NOEXCEPT;

enum {
    JBOX_DRAWFIRSTIN = 0x1,
    JBOX_NODRAWBOX = 0x2,
    JBOX_DRAWINLAST = 0x4,
    JBOX_GROWY = 0x20,
    JBOX_HILITE = 0x10000,
};

/* ---- Inlets and outlets ------------------------------------------------- */

/* Adds an integer inlet at position `index` (1 and up): an int arriving
 * there reaches "in1", "in2", ... and a float "ft1", "ft2", ... The inlet
 * belongs to the box and goes with jbox_free; null for an index below 1. */
PLEXO_API void *intin(void *x, int16_t index) PLEXO_NOEXCEPT;
/* Adds an integer outlet to the left of the outlets made before it and
 * returns it for outlet_int. It belongs to the box and goes with jbox_free,
 * after which it must not be used. */
PLEXO_API t_outlet *intout(void *x) PLEXO_NOEXCEPT;
/* Sends an integer out of the outlet to whatever the host has connected; in
 * this host that is its observer (plexo_set_observer). Returns null. */
PLEXO_API void *outlet_int(t_outlet *o, t_atom_long value) PLEXO_NOEXCEPT;

/* ---- Containers --------------------------------------------------------- */

/* A linked list of pointers; an object (release it with object_free). */
PLEXO_API t_linklist *linklist_new(void) PLEXO_NOEXCEPT;
/* LINKLIST_FLAG_BLOCKS: the list owns its elements as sysmem blocks and
 * releases each one when it leaves the list or the list is freed. Without
 * it, elements are host objects that the list frees with object_free. */
enum { LINKLIST_FLAG_OBJECTS = 0, LINKLIST_FLAG_BLOCKS = 4 };
PLEXO_API void linklist_flags(t_linklist *l, t_atom_long flags) PLEXO_NOEXCEPT;
/* Appends an element; returns the new size, or -1 when memory runs out or
 * the element is null (the element is then not taken). */
PLEXO_API t_atom_long linklist_append(t_linklist *l, void *element) PLEXO_NOEXCEPT;
/* The element at `index`, or null. */
PLEXO_API void *linklist_getindex(t_linklist *l, t_atom_long index) PLEXO_NOEXCEPT;
/* Writes the element after `element` into *next (null after the last);
 * returns 0, or -1 when `element` is not in the list. */
PLEXO_API t_atom_long linklist_next(t_linklist *l, void *element, void **next) PLEXO_NOEXCEPT;
/* A match function: non-zero when `element` matches `data`. */
typedef t_atom_long (*t_linklist_match)(void *element, void *data);
/* Writes into *found the first element, in list order, that matches; leaves
 * *found as it was when nothing matches. Returns the element's index or -1. */
PLEXO_API t_atom_long linklist_findfirst(t_linklist *l, void **found, t_linklist_match match,
                                         void *data) PLEXO_NOEXCEPT;
/* Removes the element and releases it as the flags say; returns the index
 * it had, or -1 (and releases nothing) if absent. */
PLEXO_API t_atom_long linklist_deleteobject(t_linklist *l, void *element) PLEXO_NOEXCEPT;
/* Removes and releases every element. */
PLEXO_API void linklist_clear(t_linklist *l) PLEXO_NOEXCEPT;
PLEXO_API t_atom_long linklist_getsize(t_linklist *l) PLEXO_NOEXCEPT;

/* A table from symbols to objects; an object (release it with object_free). */
PLEXO_API t_hashtab *hashtab_new(t_atom_long slots) PLEXO_NOEXCEPT;
/* HASHTAB_FLAG_REFERENCES: values are references (symbols, say) that the
 * table never frees. Without it, values are host objects it frees. */
enum { HASHTAB_FLAG_OBJECTS = 0, HASHTAB_FLAG_REFERENCES = 2 };
PLEXO_API void hashtab_flags(t_hashtab *h, t_atom_long flags) PLEXO_NOEXCEPT;
/* Stores a value under a key, replacing (and, per the flags, freeing) the
 * value stored before. */
PLEXO_API t_err hashtab_store(t_hashtab *h, t_symbol *key, t_object *value) PLEXO_NOEXCEPT;
/* Writes the value into *value; -1 and null when the key is absent. */
PLEXO_API t_err hashtab_lookup(t_hashtab *h, t_symbol *key, t_object **value) PLEXO_NOEXCEPT;

/* A dictionary: keys in insertion order, each with a list of atoms; an
 * object (release it with object_free). */
PLEXO_API t_dictionary *dictionary_new(void) PLEXO_NOEXCEPT;
/* Stores one integer under `key`, replacing an entry of that key. */
PLEXO_API t_err dictionary_appendlong(t_dictionary *d, t_symbol *key,
                                      t_atom_long value) PLEXO_NOEXCEPT;
/* Stores a copy of `argc` atoms under `key`, replacing an entry of that key. */
PLEXO_API t_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, t_atom_long argc,
                                       const t_atom *argv) PLEXO_NOEXCEPT;
/* The atoms stored under `key`: a pointer into the dictionary, valid until
 * it changes, and their count; -1 when the key is absent. */
PLEXO_API t_err dictionary_getatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc,
                                    t_atom **argv) PLEXO_NOEXCEPT;

/* Adds one record to a preset buffer: the atoms of one object's state. The
 * selector argument must be null. */
PLEXO_API void binbuf_insert(void *buffer, t_symbol *unused, int16_t argc,
                             t_atom *argv) PLEXO_NOEXCEPT;

/* ---- Memory and text ---------------------------------------------------- */

/* A block of `bytes` bytes (uninitialised; 0 bytes gives a block too), or
 * null when memory runs out or `bytes` is negative. The caller owns it and
 * releases it with sysmem_freeptr. */
PLEXO_API void *sysmem_newptr(t_atom_long bytes) PLEXO_NOEXCEPT;
/* Releases a block of sysmem_newptr; null is ignored. */
PLEXO_API void sysmem_freeptr(void *block) PLEXO_NOEXCEPT;
/* Copies `bytes` bytes from `source` to `destination` (which may overlap);
 * nothing for null pointers or a count of 0 or less. */
PLEXO_API void sysmem_copyptr(const void *source, void *destination,
                              t_atom_long bytes) PLEXO_NOEXCEPT;
/* Copies at most size - 1 characters and always terminates (size > 0; with
 * size 0 or less nothing is written). A null source copies as "". Returns
 * `destination`. */
PLEXO_API char *strncpy_zero(char *destination, const char *source,
                             t_atom_long size) PLEXO_NOEXCEPT;
/* snprintf that always terminates within `size` (size > 0; with size 0
 * nothing is written); returns the number of characters written, without
 * the terminator, which is less than the full length when it was cut. */
PLEXO_API int snprintf_zero(char *buffer, size_t size, const char *format, ...) PLEXO_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
