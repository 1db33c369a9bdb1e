/*
 * plexo_host.h: the host side of PlexoAPI. The plexo program and the tests
 * use it to load modules, make boxes, deliver messages, paint, and watch what
 * boxes do. Plug-in objects never include it.
 *
 * C ABI; one host per process; one call at a time: no two calls may
 * overlap, which the caller ensures, but they need not come from one
 * thread (the page server holds one lock around every call it makes,
 * whichever thread makes it). As in the object's headers, no function
 * throws (each is declared noexcept to C++): each returns its documented
 * failure (null, an error code) when memory runs out, and a handler of the
 * object that throws fails the call that reached it.
 */
#ifndef PLEXO_HOST_H
#define PLEXO_HOST_H

#include "../../host/plexo_api.h"
#include "../../host/plexo_graphics.h"
#include "../../host/plexo_common_symbols.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status of host-side calls, beside the ERR_* values. */
enum {
    PLEXO_ERR_NO_HANDLER = -20,     /* the box's class has no such handler */
    PLEXO_ERR_NOT_UNDERSTOOD = -21, /* the message reached no handler */
    PLEXO_ERR_NO_BACKEND = -22,     /* this build cannot paint that kind */
    PLEXO_ERR_IO = -23,             /* a file could not be read or written */
};

/* ---- Words -------------------------------------------------------------- */

/* What a word reads as. There is one grammar for the words of script lines,
 * of attribute property texts (class_attr_addattr_parse) and of the tests'
 * messages, the one docs/plexo.md gives: an integer is an optional '-' and
 * digits only; a float is an optional '-' and a decimal number with a point
 * and/or an exponent ("60.", ".5", "1e3"; "1e999" is an infinity); anything
 * else ("+60", "0x10", "nan", "-") is a symbol. */
enum {
    PLEXO_WORD_SYMBOL = 0,
    PLEXO_WORD_INTEGER = 1,
    PLEXO_WORD_FLOAT = 2,
    PLEXO_WORD_TOO_LARGE = 3, /* an integer outside 64 bits: refused, not wrapped */
};
/* Reads the NUL-terminated `word` by its spelling alone: returns its
 * PLEXO_WORD_* kind and writes an integer to `integer`, a float to `real`. */
PLEXO_API int plexo_word_read(const char *word, t_atom_long *integer, double *real) PLEXO_NOEXCEPT;

/* ---- Modules ------------------------------------------------------------ */

/* The file-name suffix of modules on this platform (".so", ".dll"). */
PLEXO_API const char *plexo_module_suffix(void) PLEXO_NOEXCEPT;
/* Loads the module file and calls its ext_main with a module reference. On
 * failure writes a reason into `error` and returns ERR_GENERIC (or
 * ERR_OUT_OF_MEM). Resources are
 * served from the module's resource table (Windows; raw-data resources) and
 * otherwise from the folder "<module file without suffix>.resources" beside
 * it, whose files are named after the resource (any case), with or without
 * a suffix. Modules are never unloaded. */
PLEXO_API t_err plexo_module_load(const char *path, char *error, size_t error_size) PLEXO_NOEXCEPT;
/* Loads every module file in `dir`, in name order; stops at the first
 * failure. */
PLEXO_API t_err plexo_module_load_dir(const char *dir, char *error,
                                      size_t error_size) PLEXO_NOEXCEPT;
/* Registers a module linked into the program itself (tests): makes a module
 * reference whose resources come from `resource_dir`, then calls `entry`. */
PLEXO_API t_err plexo_module_register_static(const char *name, const char *resource_dir,
                                             void (*entry)(void *module)) PLEXO_NOEXCEPT;

/* ---- Classes ------------------------------------------------------------ */

/* The registered box class of this name or second name, or null. */
PLEXO_API t_class *plexo_class_find(const char *name) PLEXO_NOEXCEPT;
/* The registered box classes in the order of registration; null past the
 * last. */
PLEXO_API t_atom_long plexo_class_count(void) PLEXO_NOEXCEPT;
PLEXO_API t_class *plexo_class_at(t_atom_long index) PLEXO_NOEXCEPT;
/* The reference of the module whose ext_main made the class (the one
 * jgraphics_get_resource_data takes), or null for a class made outside. */
PLEXO_API void *plexo_class_module(t_class *c) PLEXO_NOEXCEPT;
/* The class's second names, in the order given; null past the last. */
PLEXO_API const char *plexo_class_alias(t_class *c, t_atom_long index) PLEXO_NOEXCEPT;
/* The class's messages in binding order: name and argument-type code. */
PLEXO_API t_atom_long plexo_class_method_count(t_class *c) PLEXO_NOEXCEPT;
PLEXO_API const char *plexo_class_method_name(t_class *c, t_atom_long index,
                                              int16_t *code) PLEXO_NOEXCEPT;
/* The handler bound to `name`, or null; writes its code when `code` is set. */
PLEXO_API t_method plexo_class_method(t_class *c, const char *name, int16_t *code) PLEXO_NOEXCEPT;
/* The class's attributes in the order they were added (box attributes
 * first). */
PLEXO_API t_atom_long plexo_class_attr_count(t_class *c) PLEXO_NOEXCEPT;
PLEXO_API t_object *plexo_class_attr_at(t_class *c, t_atom_long index) PLEXO_NOEXCEPT;
/* An attribute's name, type symbol and number of values (0: variable). */
PLEXO_API const char *plexo_attr_name(t_object *attr) PLEXO_NOEXCEPT;
PLEXO_API t_symbol *plexo_attr_type(t_object *attr) PLEXO_NOEXCEPT;
PLEXO_API t_atom_long plexo_attr_size(t_object *attr) PLEXO_NOEXCEPT;
/* A property of an attribute ("label", "style", "default", "save", ...):
 * its atoms, a pointer into the attribute; ERR_GENERIC when absent. */
PLEXO_API t_err plexo_attr_property(t_object *attr, const char *property, t_atom_long *argc,
                                    t_atom **argv) PLEXO_NOEXCEPT;
/* Every property name of the attribute, in the order given. */
PLEXO_API t_atom_long plexo_attr_property_count(t_object *attr) PLEXO_NOEXCEPT;
PLEXO_API const char *plexo_attr_property_name(t_object *attr, t_atom_long index) PLEXO_NOEXCEPT;

/* ---- Dictionaries --------------------------------------------------------- */

/* A dictionary's keys in insertion order (a key replaced keeps its place);
 * key_at gives null past the last. */
PLEXO_API t_atom_long plexo_dictionary_key_count(t_dictionary *d) PLEXO_NOEXCEPT;
PLEXO_API t_symbol *plexo_dictionary_key_at(t_dictionary *d, t_atom_long index) PLEXO_NOEXCEPT;

/* ---- Boxes -------------------------------------------------------------- */

/* Makes a box of `c` as if loaded from a patch whose saved dictionary is
 * `saved` (null: an empty one). The host passes the dictionary to the
 * constructor; the box applies it. Returns the box or null (the constructor
 * refused, or memory ran out). The host keeps no reference to `saved`. */
PLEXO_API t_object *plexo_box_new(t_class *c, t_dictionary *saved) PLEXO_NOEXCEPT;
/* Makes a box from the older argument form: the class's "stdargs" turns
 * the arguments into dictionary entries first. PLEXO_ERR_NO_HANDLER (and
 * null) when the class has no "stdargs"; otherwise *status is what
 * "stdargs" returned, or ERR_GENERIC when no box was made. `status` may be
 * null. */
PLEXO_API t_object *plexo_box_new_legacy(t_class *c, t_atom_long argc, t_atom *argv,
                                         t_err *status) PLEXO_NOEXCEPT;
/* Frees the box (object_free). */
PLEXO_API void plexo_box_free(t_object *box) PLEXO_NOEXCEPT;
/* The box's class name as the host records it. */
PLEXO_API const char *plexo_box_class_name(t_object *box) PLEXO_NOEXCEPT;
/* The number of inlets and outlets of the box. */
PLEXO_API t_atom_long plexo_box_inlet_count(t_object *box) PLEXO_NOEXCEPT;
PLEXO_API t_atom_long plexo_box_outlet_count(t_object *box) PLEXO_NOEXCEPT;

/* Delivers a message to inlet `inlet` of the box as the host does: "int",
 * "float", "list", "bang" and other selectors by their bound handler (at
 * inlet 1 and up "int" reaches "inN" and "float" "ftN"); a selector naming an
 * attribute sets it; any other selector reaches "anything". A selector bound
 * for direct calls only is refused with the console error
 * doesn't understand "SELECTOR" and PLEXO_ERR_NOT_UNDERSTOOD, as is a
 * message that reaches no handler. A message to an inlet the box lacks is
 * refused with the console error no inlet N and ERR_GENERIC; a null box or
 * selector, a negative count or atoms missing give ERR_INVALID_PTR.
 * Otherwise returns the handler's status (0 for handlers without one). */
PLEXO_API t_err plexo_send(t_object *box, t_atom_long inlet, t_symbol *selector, int16_t argc,
                           t_atom *argv) PLEXO_NOEXCEPT;
/* Sets an attribute as the inspector does, through its setter (a second
 * name reaches the attribute it names): the setter's status, ERR_GENERIC
 * when the class has no such attribute, or ERR_INVALID_PTR (and no setter
 * called) for a null box, a negative count or atoms missing. */
PLEXO_API t_err plexo_attr_set(t_object *box, t_symbol *name, t_atom_long argc,
                               t_atom *argv) PLEXO_NOEXCEPT;
/* Reads an attribute through its getter; the caller frees *argv with
 * sysmem_freeptr. ERR_GENERIC when the class has no such attribute. */
PLEXO_API t_err plexo_attr_get(t_object *box, t_symbol *name, t_atom_long *argc,
                               t_atom **argv) PLEXO_NOEXCEPT;

/* Direct calls to a box's handlers; PLEXO_ERR_NO_HANDLER when absent.
 * `text` must hold PLEXO_ASSIST_TEXT_SIZE bytes; getvalueof returns the
 * handler's status, and an array it allocates is the caller's. */
PLEXO_API t_err plexo_box_assist(t_object *box, t_atom_long which, t_atom_long index,
                                 char *text) PLEXO_NOEXCEPT;
PLEXO_API t_err plexo_box_inletinfo(t_object *box, t_atom_long index, char *flag) PLEXO_NOEXCEPT;
PLEXO_API t_err plexo_box_getvalueof(t_object *box, int32_t *argc, t_atom **argv) PLEXO_NOEXCEPT;
PLEXO_API t_err plexo_box_setvalueof(t_object *box, int32_t argc, t_atom *argv) PLEXO_NOEXCEPT;
/* `kind` is "mousedown", "mousedrag" or "mouseup" (ERR_GENERIC for any
 * other); x, y in box coordinates; `modifiers` the MODIFIER_* bits of the
 * keys held (0 for none), handed to the handler as they are. The handler
 * gets a view that draws nothing. */
PLEXO_API t_err plexo_box_mouse(t_object *box, const char *kind, double x, double y,
                                t_atom_long modifiers) PLEXO_NOEXCEPT;

/* ---- Presets ------------------------------------------------------------ */

/* A collected preset: one record per box that contributed one. */
typedef struct plexo_preset plexo_preset;
/* Sends "preset" to each of the boxes, collecting their records. Boxes
 * freed already, and boxes without a "preset" handler of ARGS_NONE, are
 * passed over. While it runs the preset collector (COMMON_SYM_PRESET_COLLECTOR)
 * is bound to the buffer; its binding before is restored. The caller frees
 * the preset with plexo_preset_free. */
PLEXO_API plexo_preset *plexo_preset_collect(t_object **boxes, t_atom_long count) PLEXO_NOEXCEPT;
PLEXO_API t_atom_long plexo_preset_record_count(plexo_preset *p) PLEXO_NOEXCEPT;
/* Record `index`: atom 0 the box, atom 1 its class name, atom 2 the
 * selector, then the arguments. A pointer into the preset. */
PLEXO_API t_err plexo_preset_record(plexo_preset *p, t_atom_long index, t_atom_long *argc,
                                    t_atom **argv) PLEXO_NOEXCEPT;
/* Sends each record's message to its box, in record order. Records of boxes
 * freed since are skipped. Returns the first failing status of plexo_send,
 * after every record has been sent. */
PLEXO_API t_err plexo_preset_recall(plexo_preset *p) PLEXO_NOEXCEPT;
PLEXO_API void plexo_preset_free(plexo_preset *p) PLEXO_NOEXCEPT;

/* ---- Painting ----------------------------------------------------------- */

/* A patcher view: where boxes are painted and where pointer events happen. */
typedef struct plexo_view plexo_view;
enum {
    PLEXO_VIEW_NONE = 0,      /* no drawing (pointer events only) */
    PLEXO_VIEW_RECORDING = 1, /* keeps the list of drawing operations */
    PLEXO_VIEW_PNG = 2,       /* cairo raster; not in every build */
    PLEXO_VIEW_SVG = 3,       /* vector */
};
/* A view of `kind`; `scale` multiplies the pixel size of raster pictures.
 * Null for an unknown kind or a scale that is no finite number above 0. */
PLEXO_API plexo_view *plexo_view_new(int kind, double scale) PLEXO_NOEXCEPT;
/* Frees the view; one that is being painted goes when its paint ends. */
PLEXO_API void plexo_view_free(plexo_view *v) PLEXO_NOEXCEPT;
/* The view as the object sees it (the `view` argument of paint); the view
 * owns it, and an object that frees it wrongly only stops the view's
 * painting. */
PLEXO_API t_object *plexo_view_object(plexo_view *v) PLEXO_NOEXCEPT;
/* Calls the box's "paint" on the view, with a fresh graphics context of the
 * box's size. PLEXO_ERR_NO_BACKEND for a view of kind none,
 * PLEXO_ERR_NO_HANDLER when the class has no direct-call "paint",
 * ERR_GENERIC while the view is painting already or when its picture cannot
 * be made at the box's size (a size that is no number; in a raster view more
 * than 32767 pixels a side or 64 million in all), and the view then holds no
 * picture; ERR_INVALID_PTR for a null box or view. */
PLEXO_API t_err plexo_box_paint(t_object *box, plexo_view *v) PLEXO_NOEXCEPT;
/* Writes the last paint by the view's kind: a recording view its `.draw`
 * lines, a PNG view a PNG picture, an SVG view an SVG document.
 * PLEXO_ERR_NO_BACKEND where this build cannot make that kind of picture,
 * ERR_GENERIC before any paint, PLEXO_ERR_IO when the file cannot be
 * written. */
PLEXO_API t_err plexo_view_write(plexo_view *v, const char *path) PLEXO_NOEXCEPT;
/* The last paint as the bytes plexo_view_write would write (the `.draw`
 * lines, the PNG picture, the SVG document), in memory: *bytes points into
 * the view (not terminated; valid until the next call or paint), *length is
 * its size. PLEXO_ERR_NO_BACKEND where this build cannot make that kind of
 * picture, ERR_GENERIC before any paint, PLEXO_ERR_IO when the picture
 * cannot be encoded, ERR_OUT_OF_MEM, ERR_INVALID_PTR for a null argument. */
PLEXO_API t_err plexo_view_document(plexo_view *v, const char **bytes,
                                    size_t *length) PLEXO_NOEXCEPT;

/* A recorded drawing operation (the last paint of a recording view). */
enum {
    PLEXO_OP_FILL = 1,  /* v: x y w h r g b a */
    PLEXO_OP_COLOR = 2, /* v: r g b a */
    PLEXO_OP_LINE = 3,  /* v: x1 y1 x2 y2 */
    PLEXO_OP_GLYPH = 4, /* v: x y sx sy; id and fill */
};
typedef struct plexo_draw_op {
    int kind;
    double v[8];
    char id[64];  /* glyph: the id of the document's root element */
    char fill[8]; /* glyph: six characters after "fill:#" */
} plexo_draw_op;
/* The operations of the view's last paint; an operation is a pointer into
 * the view, valid until its next paint; null past the last. */
PLEXO_API t_atom_long plexo_view_op_count(plexo_view *v) PLEXO_NOEXCEPT;
PLEXO_API const plexo_draw_op *plexo_view_op(plexo_view *v, t_atom_long index) PLEXO_NOEXCEPT;
/* One line of plexo's `.draw` output for the operation, without newline,
 * always terminated within `size`; an empty id or fill prints as "-", and
 * blanks or control characters in one as "_". Returns the line's full
 * length as snprintf does, or -1 (and an empty line) for a null or unknown
 * operation or when memory runs out. */
PLEXO_API int plexo_draw_op_format(const plexo_draw_op *op, char *buffer,
                                   size_t size) PLEXO_NOEXCEPT;
/* How many SVG documents have been created since the start (a test counts
 * glyph rebuilds with it). */
PLEXO_API t_atom_long plexo_svg_documents_created(void) PLEXO_NOEXCEPT;
/* Forgets what raster views share of earlier paints (the static parts of
 * pictures kept per size for every view): the next paint of each size is
 * drawn from nothing. The pictures stay the same; a test compares with it. */
PLEXO_API void plexo_pictures_forget_kept(void) PLEXO_NOEXCEPT;
/* How many different boxes have been painted at `width` x `height` since the
 * start or the last plexo_pictures_forget_kept (a benchmark shows with it
 * that a box was painted alone at its size); at most 64 are counted. */
PLEXO_API t_atom_long plexo_boxes_painted_at(double width, double height) PLEXO_NOEXCEPT;

/* ---- Observing ---------------------------------------------------------- */

/* What the host reports of the boxes. Every member may be null. A callback
 * must not throw; the host cuts one that does short there and goes on. */
typedef struct plexo_observer {
    void *context;
    void (*outlet_int)(void *context, t_object *box, t_atom_long outlet, t_atom_long value);
    void (*notify)(void *context, t_object *box, t_symbol *what);
    void (*redraw)(void *context, t_object *box);
    /* class_name is null for a line that belongs to no object */
    void (*console)(void *context, const char *class_name, const char *text, int is_error);
} plexo_observer;
/* Installs the observer (copied); null removes it. */
PLEXO_API void plexo_set_observer(const plexo_observer *observer) PLEXO_NOEXCEPT;
/* Whether a box notified "modified" since the flag was last cleared. */
PLEXO_API int plexo_patch_modified(void) PLEXO_NOEXCEPT;
PLEXO_API void plexo_patch_clear_modified(void) PLEXO_NOEXCEPT;

/* ---- The allocator ------------------------------------------------------ */

/* Live blocks and bytes handed out by sysmem_newptr and object_alloc. */
PLEXO_API t_atom_long plexo_sysmem_live_blocks(void) PLEXO_NOEXCEPT;
PLEXO_API t_atom_long plexo_sysmem_live_bytes(void) PLEXO_NOEXCEPT;
/* Requests made so far (a test shows that a path allocates nothing). */
PLEXO_API t_atom_long plexo_sysmem_requests(void) PLEXO_NOEXCEPT;
/* Refuses the next `count` requests of sysmem_newptr and object_alloc. */
PLEXO_API void plexo_sysmem_fail_next(t_atom_long count) PLEXO_NOEXCEPT;
/* Refuses the `n`-th request from now on (n >= 1), and with `from_then_on`
 * every request after it too, until called again; n <= 0 refuses none.
 * Independent of plexo_sysmem_fail_next: a request either refuses is
 * refused. */
PLEXO_API void plexo_sysmem_fail_at(t_atom_long n, int from_then_on) PLEXO_NOEXCEPT;
/* The requests refused so far, by either kind of fault injection. */
PLEXO_API t_atom_long plexo_sysmem_refusals(void) PLEXO_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
