// boxes.cpp: boxes and their host state: jbox_initclass and the box
// attributes, jbox_new/ready/free, legacy defaults, redraws and
// notifications, the box's rectangle, inlets and outlets, the saved
// dictionary among a constructor's arguments, and making boxes from the host
// side (plexo_box_*).
#include "runtime.hpp"

#include <cstring>

namespace {

using Constructor = void *(*)(t_symbol *, int16_t, t_atom *);
using StdargsHandler = t_err (*)(t_dictionary *, t_symbol *, int32_t, t_atom *);

// Hands the caller a fresh block through argv. argc is 0 when the allocation fails, so a getter
// that returns early leaves no count that promises atoms.
t_atom *alloc_atoms(t_atom_long count, t_atom_long *argc, t_atom **argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(count * sizeof(t_atom)));
    *argc = *argv ? count : 0;
    return *argv;
}

// patching_rect lives in the box state, not in the record.
t_err rect_get(void *x, t_object *, t_atom_long *argc, t_atom **argv) {
    // An object that is not a box reads as four zeros here, since box_rect falls back to an empty
    // rectangle; only the setter refuses it.
    t_rect r = plexo::box_rect(static_cast<t_object *>(x));
    if (!alloc_atoms(4, argc, argv)) return ERR_OUT_OF_MEM;
    atom_setfloat(*argv + 0, r.x);
    atom_setfloat(*argv + 1, r.y);
    atom_setfloat(*argv + 2, r.width);
    atom_setfloat(*argv + 3, r.height);
    return ERR_NONE;
}

// Takes however many values come, in the order x, y, width, height. With argc 2 only x and y
// change and the size stays; a fifth value and those after it are ignored. It only stores the
// numbers and asks for no redraw itself.
t_err rect_set(void *x, t_object *, t_atom_long argc, t_atom *argv) {
    plexo::ObjectState *state = plexo::object_state(static_cast<t_object *>(x));
    if (!state || !state->is_box) return ERR_GENERIC;
    if (argc > 0 && !argv) return ERR_INVALID_PTR;
    double *values[4] = {&state->rect.x, &state->rect.y, &state->rect.width, &state->rect.height};
    for (t_atom_long i = 0; i < argc && i < 4; ++i) *values[i] = atom_getfloat(argv + i);
    return ERR_NONE;
}

t_err style_get(void *x, t_object *, t_atom_long *argc, t_atom **argv) {
    plexo::ObjectState *state = plexo::object_state(static_cast<t_object *>(x));
    // A style that was never set still yields one atom, so a reader gets a symbol and not an empty
    // list.
    t_symbol *style = state && state->style ? state->style : gensym("");
    if (!style || !alloc_atoms(1, argc, argv)) return ERR_OUT_OF_MEM;
    atom_setsym(*argv, style);
    return ERR_NONE;
}

t_err style_set(void *x, t_object *, t_atom_long argc, t_atom *argv) {
    plexo::ObjectState *state = plexo::object_state(static_cast<t_object *>(x));
    if (!state || !state->is_box) return ERR_GENERIC;
    if (argc > 0 && !argv) return ERR_INVALID_PTR;
    // Setting with no values clears the style, and style_get then takes its fallback again.
    state->style = argc > 0 ? atom_getsym(argv) : nullptr;
    return ERR_NONE;
}

t_err add_box_attribute(t_class *c, const char *name, const char *type, t_atom_long size,
                        t_method get, t_method set) {
    // An attribute the class already has is kept and counts as success, so jbox_initclass goes on
    // with its remaining steps and does not replace the class's own accessors.
    if (class_attr_get(c, plexo::intern(name))) return ERR_NONE;
    return class_addattr(c, plexo::host_attribute_new(name, plexo::intern(type), size, get, set));
}

// The rectangle a new box starts with: the class's "default" of
// patching_rect when it has four values, else the host's default.
t_rect default_rect(t_class *c) {
    t_rect r = plexo::default_box_rect;
    const plexo::Property *p =
        plexo::find_property(class_attr_get(c, plexo::intern("patching_rect")), "default");
    // A shorter "default" is ignored as a whole, never mixed with the host's values; of a longer
    // one the first four count.
    if (p && p->atoms.size() >= 4)
        r = {atom_getfloat(&p->atoms[0]), atom_getfloat(&p->atoms[1]), atom_getfloat(&p->atoms[2]),
             atom_getfloat(&p->atoms[3])};
    return r;
}

// Whether `d` sets `attr`, under its own name or under an alias of it.
bool dictionary_sets(t_class *c, t_dictionary *d, t_object *attr) {
    for (t_atom_long i = 0; i < plexo_dictionary_key_count(d); ++i) {
        // A key that names no attribute of the class is passed over, so extra entries in a saved
        // dictionary do not hold back any default.
        t_object *named = class_attr_get(c, plexo_dictionary_key_at(d, i));
        if (named && plexo::attribute_target(c, named) == attr) return true;
    }
    return false;
}

bool listed_as_legacy(t_class *c, t_object *attr) {
    auto *table =
        reinterpret_cast<t_hashtab *>(class_extra_lookup(c, plexo::intern("legacydefaults")));
    t_object *value = nullptr;
    // Only the presence of the name in the table matters; the value found with it is not used.
    return table && hashtab_lookup(table, plexo::as_attribute(attr)->name, &value) == ERR_NONE;
}

// A listed attribute tries "legacydefault" first and falls back to "default" when it has none.
// With neither property the setter is not called and the field keeps what the constructor gave it.
void apply_default(t_object *x, t_object *attr, bool legacy) {
    const plexo::Property *p = nullptr;
    if (legacy) p = plexo::find_property(attr, "legacydefault");
    if (!p) p = plexo::find_property(attr, "default");
    if (!p) return;
    std::vector<t_atom> values = p->atoms;  // a setter may not change the property
    plexo::attribute_set_values(x, attr, static_cast<t_atom_long>(values.size()), values.data());
}

// Calls the class's constructor with its own name and either one atom holding the dictionary or no
// arguments at all, depending on the class flag. The atom lives on this stack frame, so a
// constructor must not keep argv after it returns.
t_object *construct_box(t_class *c, t_dictionary *saved) {
    plexo::ClassState &state = plexo::class_state(c);
    if (!state.construct) return nullptr;
    t_atom dictionary_atom;
    atom_setobj(&dictionary_atom, reinterpret_cast<t_object *>(saved));
    bool pass_dictionary = (c->c_flags & CLASS_FLAG_DICTIONARY_ARG) != 0;
    void *made = plexo::method_as<Constructor>(state.construct)(
        c->c_sym, pass_dictionary ? 1 : 0, pass_dictionary ? &dictionary_atom : nullptr);
    return static_cast<t_object *>(made);
}

}  // namespace

namespace plexo {

// Null for a null object and for one that has no host state yet, so callers must test the result
// before using it.
ObjectState *object_state(const t_object *x) {
    return x ? static_cast<ObjectState *>(x->o_host) : nullptr;
}

// Creates the state on first need, whoever comes first: jbox_new, intin, intout or the naming step
// in plexo_box_new. Later calls return the same block, so pointers to it hold until
// release_object_state. The object must not be null. Serials start at 1 and are not reused.
ObjectState &ensure_object_state(t_object *x) {
    if (!x->o_host) {
        static unsigned long long serials = 0;
        auto *state = new ObjectState;
        state->serial = ++serials;
        x->o_host = state;
    }
    return *static_cast<ObjectState *>(x->o_host);
}

// Frees the outlets, which hang on the object itself, and then the state with the inlets it owns.
// Both pointers end up null, so a second call does nothing; that matters because jbox_free and
// object_free both come through here for the same box.
void release_object_state(t_object *x) {
    for (t_outlet *o = x->o_outlet; o;) {
        // Read before the delete, as the link is part of the outlet being freed.
        t_outlet *next = o->next;
        delete o;
        o = next;
    }
    x->o_outlet = nullptr;
    delete static_cast<ObjectState *>(x->o_host);
    x->o_host = nullptr;
}

t_rect box_rect(t_object *box) {
    const ObjectState *state = object_state(box);
    return state && state->is_box ? state->rect : t_rect{0, 0, 0, 0};
}

}  // namespace plexo

extern "C" {

// The box attributes are "patching_rect" (four float64 values kept in the
// box state; "default" default_box_rect, 0 0 75 198, which the class may
// override, and "save" 1) and "style" (a symbol). "bordercolor" and
// "rounded" are not box attributes of this host: a class that wants them
// makes them itself.
PLEXO_API t_err jbox_initclass(t_class *c, t_atom_long) PLEXO_NOEXCEPT {
    if (!c) return ERR_INVALID_PTR;
    // Set ahead of the attributes, so the class counts as a box even if one of the steps below
    // reports an error.
    plexo::class_state(c).box = true;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        t_err status = add_box_attribute(c, "patching_rect", "float64", 4,
                                         plexo::to_method(rect_get), plexo::to_method(rect_set));
        const t_rect &r = plexo::default_box_rect;
        t_atom rect[4];
        // The order must match the one rect_get and rect_set use, since the four atoms go through
        // the same setter when the default is applied.
        for (int i = 0; double v : {r.x, r.y, r.width, r.height}) atom_setfloat(&rect[i++], v);
        if (status == ERR_NONE)
            status = class_attr_addattr_atoms(c, "patching_rect", "default",
                                              plexo::intern("float64"), 0, 4, rect);
        if (status == ERR_NONE)
            status =
                class_attr_addattr_parse(c, "patching_rect", "save", plexo::intern("long"), 0, "1");
        if (status == ERR_NONE)
            status = add_box_attribute(c, "style", "symbol", 1, plexo::to_method(style_get),
                                       plexo::to_method(style_set));
        return status;
    });
}

PLEXO_API t_err jbox_new(t_jbox *b, t_atom_long flags, t_atom_long, t_atom *) PLEXO_NOEXCEPT {
    if (!b) return ERR_INVALID_PTR;
    t_object *x = &b->b_ob;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        // Worked out before the state is touched, so a failure here leaves the object as it was.
        t_rect rect = default_rect(x->o_class);
        plexo::ObjectState &state = plexo::ensure_object_state(x);
        state.is_box = true;
        state.box_flags = flags;
        state.rect = rect;
        // A plain pointer to the state, which the object owns through o_host; jbox_free clears it
        // when the state goes.
        b->b_host = &state;
        b->b_firstin = x;
        return ERR_NONE;
    });
}

// Gives a new box the defaults of those attributes that its dictionary leaves open; with a null
// dictionary that means all of them. It does not read the dictionary's values into the box. Call
// it after jbox_new, because the setters of patching_rect and style refuse an object whose state
// is not yet marked as a box.
PLEXO_API t_err jbox_processlegacydefaults(t_jbox *b, t_dictionary *d, t_atom_long) PLEXO_NOEXCEPT {
    if (!b) return ERR_INVALID_PTR;
    t_object *x = &b->b_ob;
    t_class *c = x->o_class;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        // a copy: a setter must not change the list being walked
        std::vector<t_object *> attributes = plexo::class_state(c).attributes;
        for (t_object *attr : attributes) {
            // Without this, an alias would apply a default a second time to a field that its
            // target already covers.
            if (plexo::attribute_target(c, attr) != attr) continue;  // aliases share the field
            if (d && dictionary_sets(c, d, attr)) continue;
            apply_default(x, attr, listed_as_legacy(c, attr));
        }
        return ERR_NONE;
    });
}

PLEXO_API t_err jbox_ready(t_jbox *b) PLEXO_NOEXCEPT {
    // A box without host state gets the same error as a null box, so jbox_new has to come first.
    plexo::ObjectState *state = b ? plexo::object_state(&b->b_ob) : nullptr;
    if (!state) return ERR_INVALID_PTR;
    state->ready = true;
    return ERR_NONE;
}

// Meant for the class's destructor. It drops the inlets, outlets and rectangle but not the memory
// of the box, which object_free releases afterwards.
PLEXO_API void jbox_free(t_jbox *b) PLEXO_NOEXCEPT {
    if (!b) return;
    plexo::release_object_state(&b->b_ob);
    b->b_host = nullptr;
}

// Draws nothing itself: it passes the request to the observer, and without a redraw callback the
// call has no effect.
PLEXO_API void jbox_redraw(t_jbox *b) PLEXO_NOEXCEPT {
    const plexo_observer &o = plexo::observer();
    if (b && o.redraw) plexo::guarded([&] { o.redraw(o.context, &b->b_ob); });
}

// This host's views show every box at its patching_rect; `view` may be null.
PLEXO_API t_err jbox_get_rect_for_view(t_object *box, t_object *, t_rect *r) PLEXO_NOEXCEPT {
    if (!r) return ERR_INVALID_PTR;
    *r = plexo::box_rect(box);
    // The rectangle has been written by now even for an object that is not a box, as zeros. The
    // result code is what tells that case from a box whose rectangle really is empty.
    const plexo::ObjectState *state = plexo::object_state(box);
    return state && state->is_box ? ERR_NONE : ERR_GENERIC;
}

// The host passes the saved dictionary as an object atom whose object is a
// dictionary; the first such atom is the one.
PLEXO_API t_dictionary *object_dictionaryarg(t_atom_long argc, t_atom *argv) PLEXO_NOEXCEPT {
    for (t_atom_long i = 0; argv && i < argc; ++i) {
        t_object *o = atom_getobj(argv + i);
        if (plexo::is_dictionary(o)) return reinterpret_cast<t_dictionary *>(o);
    }
    return nullptr;
}

PLEXO_API t_err object_notify(void *x, t_symbol *what, void *) PLEXO_NOEXCEPT {
    if (!x || !what) return ERR_INVALID_PTR;
    // interned on the first notification that finds the memory for it
    static t_symbol *modified = nullptr;
    if (!modified) modified = gensym("modified");
    if (!modified) return ERR_OUT_OF_MEM;
    // Symbols are compared by address, which works because gensym returns one symbol for each
    // text. The patch is marked before the observer is called, so a callback that looks at the
    // mark finds it set.
    if (what == modified) plexo::set_patch_modified();
    const plexo_observer &o = plexo::observer();
    if (o.notify) plexo::guarded([&] { o.notify(o.context, static_cast<t_object *>(x), what); });
    return ERR_NONE;
}

// Makes an extra inlet and returns it as the handle the object keeps. Index 0 is refused because
// the leftmost inlet exists without being made.
PLEXO_API void *intin(void *x, int16_t index) PLEXO_NOEXCEPT {
    auto *ob = static_cast<t_object *>(x);
    if (!ob || index < 1) return nullptr;
    return plexo::guarded(nullptr, [&] {
        plexo::ObjectState &state = plexo::ensure_object_state(ob);
        state.inlets.push_back(std::make_unique<plexo::Inlet>(plexo::Inlet{ob, index}));
        // The count covers the leftmost inlet too, so index 2 raises it to at least 3. Making
        // index 1 after that leaves it alone, which lets a constructor create its inlets in any
        // order.
        if (index + 1 > state.inlet_count) state.inlet_count = index + 1;
        // The vector holds owning pointers, so this address stays good when more inlets are added
        // and the vector moves its storage.
        return static_cast<void *>(state.inlets.back().get());
    });
}

// Puts the new outlet at the head of the list with index 0 and moves the others up by one. After
// making A, B and C in turn, C has index 0, B 1 and A 2, so a constructor makes its rightmost
// outlet first.
PLEXO_API t_outlet *intout(void *x) PLEXO_NOEXCEPT {
    auto *ob = static_cast<t_object *>(x);
    if (!ob) return nullptr;
    return plexo::guarded(nullptr, [&] {
        plexo::ensure_object_state(ob);
        ob->o_outlet = new t_outlet{ob, ob->o_outlet, 0};  // each new one goes left
        for (t_outlet *o = ob->o_outlet->next; o; o = o->next) ++o->index;
        return ob->o_outlet;
    });
}

PLEXO_API void *outlet_int(t_outlet *o, t_atom_long value) PLEXO_NOEXCEPT {
    const plexo_observer &obs = plexo::observer();
    // The observer learns the sender as owner and position, which is why intout must keep every
    // index up to date. The value goes nowhere else from here.
    if (o && obs.outlet_int)
        plexo::guarded([&] { obs.outlet_int(obs.context, o->owner, o->index, value); });
    return nullptr;
}

// Runs the constructor with the given dictionary, or with an empty one made for the call, so that
// it always has a dictionary to receive. A dictionary passed in stays the caller's to free.
PLEXO_API t_object *plexo_box_new(t_class *c, t_dictionary *saved) PLEXO_NOEXCEPT {
    if (!c) return nullptr;
    t_dictionary *empty = saved ? nullptr : dictionary_new();
    if (!saved && !empty) return nullptr;
    t_object *box =
        plexo::guarded(nullptr, [&] { return construct_box(c, saved ? saved : empty); });
    // The stand-by dictionary goes as soon as the constructor is done, whether or not it made a
    // box, so the constructor must copy what it wants to keep. With a given dictionary this is
    // null and does nothing.
    object_free(empty);
    if (!box) return nullptr;
    bool named = plexo::guarded(false, [&] {
        // May be the first use of the state, for a class whose constructor never called jbox_new.
        plexo::ensure_object_state(box).class_name = c->c_sym->s_name;
        return true;
    });
    if (named) return box;
    // A box whose name could not be stored is taken down through the normal path, destructor
    // included, and is not handed out half set up.
    object_free(box);
    return nullptr;
}

// Makes a box from an old-style argument list: the class's "stdargs" handler turns the arguments
// into dictionary entries, and plexo_box_new then builds the box from that dictionary.
PLEXO_API t_object *plexo_box_new_legacy(t_class *c, t_atom_long argc, t_atom *argv,
                                         t_err *status) PLEXO_NOEXCEPT {
    int16_t code = 0;
    t_method stdargs = plexo_class_method(c, "stdargs", &code);
    // The cast to StdargsHandler below fits only a handler registered as ARGS_DIRECT, so any other
    // code is treated as no handler.
    if (!stdargs || code != ARGS_DIRECT) {
        if (status) *status = PLEXO_ERR_NO_HANDLER;
        return nullptr;
    }
    t_dictionary *d = dictionary_new();
    if (!d) {
        if (status) *status = ERR_GENERIC;
        return nullptr;
    }
    t_err result =
        plexo::method_as<StdargsHandler>(stdargs)(d, c->c_sym, static_cast<int32_t>(argc), argv);
    t_object *box = plexo_box_new(c, d);
    object_free(d);
    // The handler's own result is passed on next to the box, so a caller can get a box together
    // with an error status. Only a missing box is reported as ERR_GENERIC.
    if (status) *status = box ? result : ERR_GENERIC;
    return box;
}

PLEXO_API void plexo_box_free(t_object *box) PLEXO_NOEXCEPT { object_free(box); }

PLEXO_API const char *plexo_box_class_name(t_object *box) PLEXO_NOEXCEPT {
    const plexo::ObjectState *state = plexo::object_state(box);
    // The text belongs to the box and is good only until the box is freed. An object that has not
    // been named yet falls back to its class's symbol.
    if (state && !state->class_name.empty()) return state->class_name.c_str();
    return box && box->o_class ? box->o_class->c_sym->s_name : nullptr;
}

PLEXO_API t_atom_long plexo_box_inlet_count(t_object *box) PLEXO_NOEXCEPT {
    const plexo::ObjectState *state = plexo::object_state(box);
    // Without host state no intin was ever called, so just the leftmost inlet counts; a null box
    // has none.
    return state ? state->inlet_count : (box ? 1 : 0);
}

PLEXO_API t_atom_long plexo_box_outlet_count(t_object *box) PLEXO_NOEXCEPT {
    t_atom_long count = 0;
    for (const t_outlet *o = box ? box->o_outlet : nullptr; o; o = o->next) ++count;
    return count;
}

}  // extern "C"
