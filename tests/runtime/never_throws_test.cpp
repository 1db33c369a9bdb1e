// No C function of the host lets an exception out when the C++ heap refuses
// a request: each gives its documented failure (null, an error code, -1) or
// succeeds, and what failed leaves nothing half made (the ASan build sees
// a leak).
//
// This program replaces the global operator new with one that can refuse
// the Nth request from now. Where the runtime library's requests reach it
// (ELF platforms: the program's definition wins) every case is run with the
// 1st, 2nd, 3rd... request refused until a run that refuses nothing; where
// they do not (a Windows DLL keeps its own), the test is skipped.
#include "runtime/runtime_fixture.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace runtime_test;

namespace {

// It is counted down only while positive, so after a refusal it rests at 0 and later requests go
// through. One run therefore refuses at most one request.
long countdown = 0;  // 0: refuse nothing; N: refuse the Nth request from now
// Tells the sweep whether request N was ever reached: still 0 after a run means that the case made
// fewer than N requests.
long refused = 0;

// With countdown at 3, the first two requests take it to 2 and 1 and are served, the third takes
// it to 0 and throws, and the fourth finds 0 and is served uncounted.
void *allocate(std::size_t bytes) {
    if (countdown > 0 && --countdown == 0) {
        ++refused;
        throw std::bad_alloc();
    }
    // operator new must give a non-null pointer even for 0 bytes, while malloc(0) may return null,
    // so such a request asks for 1 byte.
    if (void *p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void *operator new(std::size_t bytes) { return allocate(bytes); }
void *operator new[](std::size_t bytes) { return allocate(bytes); }
// The refusal has to be caught here: an exception leaving a noexcept function would end the
// program. Nothrow requests still count towards the same N.
void *operator new(std::size_t bytes, const std::nothrow_t &) noexcept {
    try {
        return allocate(bytes);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](std::size_t bytes, const std::nothrow_t &) noexcept {
    return operator new(bytes, std::nothrow);
}
// allocate takes its memory from malloc, so each form of delete has to end in free. Leaving one to
// the library could pair malloc with a different release.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

// Work a case does to set itself up, with the heap refusing nothing.
struct Unarmed {
    // This initializer runs before the constructor body, so it saves the count before it is
    // zeroed. A nested Unarmed saves and restores 0, and the outer one puts the real count back.
    long saved = countdown;
    Unarmed() { countdown = 0; }
    ~Unarmed() { countdown = saved; }
};

enum class Outcome { done, failed, wrong };

// Neither flag set gives wrong, which is how a case reports a contradiction. If class_addmethod
// returned ERR_OUT_OF_MEM but left the method bound, both flags would be false.
Outcome outcome(bool done, bool failed) {
    return done ? Outcome::done : failed ? Outcome::failed : Outcome::wrong;
}

// A name no earlier run used, without asking the heap.
struct FreshName {
    char text[32];
    FreshName() {
        // Shared by all cases and raised on each run. With a repeated name, gensym and the class
        // calls could find what an earlier run left and skip the requests the sweep wants to
        // refuse.
        static int serial = 0;
        std::snprintf(text, sizeof text, "swept%d", ++serial);
    }
};

// ---- a box class of its own, which gives up as each call it makes fails ----

struct swept {
    // Kept first, so that a pointer to the whole object, as intin, intout and object_free receive
    // it, is also the address of its box.
    t_jbox box;
    t_outlet *out;
    t_atom_long value;
};

// Parsed on the first call and kept for the life of the program. SetUp makes that call while
// nothing is refused, so painting under a refusal only renders the document.
t_jsvg *square() {
    static t_jsvg *doc = jsvg_create_from_xmlstring(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
        "<path d='M0 0 L10 0 L10 10 Z'/></svg>");
    return doc;
}

// Declared ahead because the two need each other: swept_new allocates from this class, and the
// class is built with swept_new.
t_class *swept_class();

void *swept_new(t_symbol *, int16_t argc, t_atom *argv) {
    auto *x = static_cast<swept *>(object_alloc(swept_class()));
    if (!x) return nullptr;
    t_dictionary *d = object_dictionaryarg(argc, argv);
    // The steps run left to right and the first failure skips the rest, so x->out is assigned only
    // after jbox_new and intin succeed. Whichever step fails, the half-made box is given up
    // through object_free and the caller gets null. A null dictionary skips just the attribute
    // step.
    if (jbox_new(&x->box, 0, argc, argv) != ERR_NONE || !intin(x, 1) || !(x->out = intout(x)) ||
        (d && attr_dictionary_process(x, d) != ERR_NONE)) {
        object_free(x);
        return nullptr;
    }
    jbox_ready(&x->box);
    return x;
}
void swept_free(swept *x) { jbox_free(&x->box); }
// Makes three calls that each lead to an observer report, and those reports ask the heap too. The
// value is stored first, so a later preset records it.
void swept_in1(swept *x, t_atom_long n) {
    x->value = n;
    outlet_int(x->out, n);
    object_notify(x, gensym("modified"), nullptr);
    jbox_redraw(&x->box);
}
// Writes a record of four atoms that can replay the current value: after in1 received 5, it is the
// box, int, in1 and 5.
void swept_preset(swept *x) {
    t_atom record[4];
    atom_setobj(record, &x->box.b_ob);
    atom_setsym(record + 1, gensym("int"));
    atom_setsym(record + 2, gensym("in1"));
    atom_setlong(record + 3, x->value);
    // The method gets no buffer as an argument. It fills whatever the collector symbol's s_thing
    // points to at that moment, so that has to be set before the message is sent.
    auto *buffer = common_symbols_gettable()[COMMON_SYM_PRESET_COLLECTOR]->s_thing;
    binbuf_insert(buffer, nullptr, 4, record);
}
// Goes through layers, shapes, a rendered document, the line drawer and both console calls, so
// that a sweep over one paint can refuse a request in any of them.
void swept_paint(swept *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_jrgba red{1, 0, 0, 1};
    t_symbol *layer = gensym("layer");
    // Without a layer context, the drawing and the matching jbox_end_layer are skipped together.
    // The paint and invalidate calls below still run, so the host must bear them for a layer that
    // was not made.
    if (t_jgraphics *lg = jbox_start_layer(&x->box.b_ob, view, layer, 10, 10)) {
        jgraphics_set_source_jrgba(lg, &red);
        jgraphics_rectangle(lg, 1, 1, 5, 5);
        jgraphics_fill(lg);
        jsvg_render(square(), lg);
        jbox_end_layer(&x->box.b_ob, view, layer);
    }
    jbox_paint_layer(&x->box.b_ob, view, layer, 1, 2);
    jbox_invalidate_layer(&x->box.b_ob, nullptr, layer);
    // Save and restore bracket the translation: the rectangle at 0, 0 lands at 2, 3 and the one at
    // 5, 5 lands at 7, 8, while the line drawn after the restore is not shifted.
    jgraphics_save(g);
    jgraphics_set_source_jrgba(g, &red);
    jgraphics_translate(g, 2, 3);
    jgraphics_rectangle(g, 0, 0, 10, 20);
    jgraphics_rectangle(g, 5, 5, 10, 20);
    jgraphics_fill(g);
    jsvg_render(square(), g);
    jgraphics_restore(g);
    // The drawer is an object of its own and must be freed here, separately from the graphics
    // context. A refused one skips just the line.
    if (line_drawer *d = qd_new(g)) {
        qd_SetForeJColor(d, &red);
        qd_LineSegment(d, 0, 0, 30, 40);
        freeobject(reinterpret_cast<t_object *>(d));
    }
    object_error(nullptr, "painted %d", 1);
    post("painted");
}

t_class *swept_class() {
    // The lambda runs once, on the first call, so the class is built and registered a single time.
    // It uses `made` without a null check, which means the first call must come while nothing is
    // refused; SetUp sees to that through the_box.
    static t_class *c = [] {
        t_class *made = class_new("sweptbox", method(swept_new), method(swept_free), sizeof(swept),
                                  nullptr, ARGS_MESSAGE, 0);
        // Goes with object_dictionaryarg in swept_new: a saved dictionary, such as the one in the
        // plexo_box_new case, reaches the box through its creation arguments.
        made->c_flags |= CLASS_FLAG_DICTIONARY_ARG;
        jbox_initclass(made, 0);
        class_addmethod(made, method(swept_in1), "in1", ARGS_LONG, 0);
        class_addmethod(made, method(swept_preset), "preset", ARGS_NONE, 0);
        class_addmethod(made, method(swept_paint), "paint", ARGS_DIRECT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

// A class that is no box, for the class calls.
t_class *plain_class() {
    static t_class *c = class_new("sweptplain", nullptr, nullptr, sizeof(t_object) + 16, nullptr, 0);
    return c;
}

// One attribute of the plain class per run, added with the heap refusing
// nothing.
t_object *fresh_attribute(const FreshName &name) {
    Unarmed u;
    t_object *attr = attribute_new(name.text, gensym("long"), 0, nullptr, nullptr);
    class_addattr(plain_class(), attr);
    return attr;
}

// Checks the status against what the attribute really holds: ERR_NONE needs the property present,
// ERR_OUT_OF_MEM needs it absent, and a mixed pair is wrong. The lookup runs unarmed so that it
// cannot use up the refusal.
Outcome property_outcome(t_err status, t_object *attr, const char *property) {
    Unarmed u;
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    bool present = plexo_attr_property(attr, property, &argc, &argv) == ERR_NONE;
    return outcome(status == ERR_NONE && present, status == ERR_OUT_OF_MEM && !present);
}

double box_width(t_object *box) {
    Unarmed u;
    // Zeroed, so that a call which writes nothing gives a width of 0 and not a stray value that
    // might match.
    t_rect r{};
    jbox_get_rect_for_view(box, nullptr, &r);
    return r.width;
}

// One box serves all cases that need one, and what they do to it stays: the value from plexo_send,
// the rectangle from plexo_attr_set. A case must judge only what it has set itself.
t_object *the_box() {
    static t_object *box = plexo_box_new(swept_class(), nullptr);
    return box;
}

plexo_view *the_view() {
    static plexo_view *view = plexo_view_new(PLEXO_VIEW_RECORDING, 1);
    return view;
}

// run is a plain function pointer, so the lambdas in the table cannot capture. What they share has
// to come from the functions above.
struct Case {
    const char *name;
    Outcome (*run)();
};
// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

// Each entry runs from the start on every pass. Anything outside an Unarmed scope counts as part
// of the sweep, so preparation that must succeed belongs inside one. What a case makes and still
// owns it must free on both paths, or the leak check reports it.
const Case cases[] = {
    {"gensym", [] {
         FreshName name;
         t_symbol *s = gensym(name.text);
         return outcome(s && std::strcmp(s->s_name, name.text) == 0, !s);
     }},
    {"common_symbols_gettable", [] {
         t_symbol **table = common_symbols_gettable();
         return outcome(table && table[COMMON_SYM_INT] == gensym("int"), !table);
     }},
    {"class_new", [] {
         FreshName name;
         t_class *c = class_new(name.text, nullptr, nullptr, sizeof(t_object), nullptr,
                                ARGS_MESSAGE, 0);
         return outcome(c && std::strcmp(c->c_sym->s_name, name.text) == 0, !c);
     }},
    {"class_addmethod", [] {
         FreshName name;
         t_err status = class_addmethod(plain_class(), method(swept_free), name.text, ARGS_NONE, 0);
         // The class is asked directly, so a status that disagrees with what was stored shows up
         // as wrong. Most cases that can look at the result do the same.
         bool bound = plexo_class_method(plain_class(), name.text, nullptr) != nullptr;
         return outcome(status == ERR_NONE && bound, status == ERR_OUT_OF_MEM && !bound);
     }},
    {"class_register", [] {
         FreshName name;
         t_class *c;
         {
             Unarmed u;
             c = class_new(name.text, nullptr, nullptr, sizeof(t_object), nullptr, 0);
         }
         t_err status = class_register(gensym("box"), c);
         bool found = plexo_class_find(name.text) == c;
         return outcome(status == ERR_NONE && found, status != ERR_NONE && !found);
     }},
    {"class_extra_store", [] {
         FreshName name;
         t_symbol *key;
         t_object *value;
         {
             Unarmed u;
             key = gensym(name.text);
             value = reinterpret_cast<t_object *>(linklist_new());
         }
         t_err status = class_extra_store(plain_class(), key, value);  // takes value
         // The store takes the list whatever its status, so the case does not free it. From here
         // on, value is compared only as an address and not followed.
         bool stored = class_extra_lookup(plain_class(), key) == value;
         return outcome(status == ERR_NONE && stored, status == ERR_OUT_OF_MEM && !stored);
     }},
    {"object_alloc", [] {
         void *x = object_alloc(plain_class());
         // Freed before the outcome is worked out, which is fine because x is afterwards tested
         // only for null. Other cases that make a single object follow the same order.
         object_free(x);
         return outcome(x, !x);
     }},
    {"attr_offset_new", [] {
         t_object *a = attr_offset_new("a", gensym("long"), 0, nullptr, nullptr, 8);
         object_free(a);
         return outcome(a, !a);
     }},
    {"attr_offset_array_new", [] {
         t_object *a = attr_offset_array_new("a", gensym("float64"), 4, 0, nullptr, nullptr, 0, 8);
         object_free(a);
         return outcome(a, !a);
     }},
    {"attribute_new", [] {
         t_object *a = attribute_new("a", gensym("symbol"), 0, nullptr, nullptr);
         object_free(a);
         return outcome(a, !a);
     }},
    {"attribute_new_format", [] {
         // The format takes a symbol and then a long. A bare 3 would pass through the variadic
         // call as an int, so it is given the type t_atom_long explicitly.
         t_object *a = attribute_new_format("a", gensym("symbol"), 0, "sl", gensym("b"),
                                            t_atom_long{3});
         object_free(a);
         return outcome(a, !a);
     }},
    {"object_clone", [] {
         t_object *original;
         {
             Unarmed u;
             original = attribute_new("a", gensym("long"), 0, nullptr, nullptr);
         }
         t_object *copy = object_clone(original);
         object_free(copy);
         object_free(original);
         return outcome(copy, !copy);
     }},
    {"object_method_imp", [] {
         t_object *attr;
         {
             Unarmed u;
             attr = attribute_new("a", gensym("long"), 0, nullptr, nullptr);
         }
         void *result = object_method_imp(attr, gensym("setmethod"), gensym("get"), nullptr);
         object_free(attr);
         // On success the call answers with the attribute itself. It has been freed by now, so
         // only the two addresses are compared.
         return outcome(result == attr, !result);
     }},
    {"class_addattr", [] {
         FreshName name;
         t_object *attr;
         {
             Unarmed u;
             attr = attribute_new(name.text, gensym("long"), 0, nullptr, nullptr);
         }
         t_err status = class_addattr(plain_class(), attr);  // takes attr
         // Covers the rest of the lambda, so neither gensym nor the attribute lookup can take the
         // refusal meant for class_addattr.
         Unarmed u;
         bool added = class_attr_get(plain_class(), gensym(name.text)) == attr;
         return outcome(status == ERR_NONE && added, status == ERR_OUT_OF_MEM && !added);
     }},
    {"class_attr_addattr_parse", [] {
         FreshName name;
         t_object *attr = fresh_attribute(name);
         t_err status = class_attr_addattr_parse(plain_class(), name.text, "label",
                                                 gensym("symbol"), 0, "a label of words");
         return property_outcome(status, attr, "label");
     }},
    {"class_attr_addattr_format", [] {
         FreshName name;
         t_object *attr = fresh_attribute(name);
         t_err status = class_attr_addattr_format(plain_class(), name.text, "default",
                                                  gensym("long"), 0, "lf", t_atom_long{2}, 0.5);
         return property_outcome(status, attr, "default");
     }},
    {"class_attr_addattr_atoms", [] {
         FreshName name;
         t_object *attr = fresh_attribute(name);
         t_atom atoms[2] = {long_atom(1), float_atom(2.5)};
         t_err status = class_attr_addattr_atoms(plain_class(), name.text, "default",
                                                 gensym("long"), 0, 2, atoms);
         return property_outcome(status, attr, "default");
     }},
    {"class_attr_setstyle", [] {
         FreshName name;
         t_object *attr = fresh_attribute(name);
         return property_outcome(class_attr_setstyle(plain_class(), name.text), attr, "isstyle");
     }},
    {"class_attr_stylemap", [] {
         FreshName name;
         t_object *attr = fresh_attribute(name);
         t_err status = class_attr_stylemap(plain_class(), name.text, name.text);
         return property_outcome(status, attr, "stylemap");
     }},
    {"class_sticky", [] {
         t_object *value;
         {
             Unarmed u;
             value = attribute_new_format("category", gensym("symbol"), 0, "s", gensym("Swept"));
         }
         t_err status = class_sticky(plain_class(), gensym("category"), gensym("sticky_attr"),
                                     value);  // takes value
         Unarmed u;
         // Cleared on every run, whatever the status, so that the sticky value does not carry over
         // to attributes that later runs add to the shared plain class.
         class_sticky_clear(plain_class(), gensym("category"), gensym("sticky_attr"));
         return outcome(status == ERR_NONE, status == ERR_OUT_OF_MEM);
     }},
    {"jbox_initclass", [] {
         FreshName name;
         t_class *c;
         {
             Unarmed u;
             c = class_new(name.text, nullptr, nullptr, sizeof(swept), nullptr, 0);
         }
         t_err status = jbox_initclass(c, 0);
         Unarmed u;
         bool complete = class_attr_get(c, gensym("style")) != nullptr;
         // Success needs the style attribute as proof, but failure is judged by status alone: a
         // class left partly set up by a refused request is accepted here.
         return outcome(status == ERR_NONE && complete, status == ERR_OUT_OF_MEM);
     }},
    {"linklist_new", [] {
         t_linklist *l = linklist_new();
         object_free(l);
         return outcome(l, !l);
     }},
    {"linklist_append", [] {
         t_linklist *l;
         void *block;
         {
             Unarmed u;
             l = linklist_new();
             // Tells the list that its entries are plain memory blocks and not objects, which
             // matches the sysmem_newptr block appended below.
             linklist_flags(l, LINKLIST_FLAG_BLOCKS);
             block = sysmem_newptr(8);
         }
         // Gives the new length, 1 for the first entry, or -1 on failure. Unlike hashtab_store, a
         // failed append leaves the entry with the caller, who must then free it.
         t_atom_long size = linklist_append(l, block);
         if (size < 0) sysmem_freeptr(block);  // not taken
         object_free(l);
         return outcome(size == 1, size == -1);
     }},
    {"hashtab_new", [] {
         t_hashtab *h = hashtab_new(0);
         object_free(h);
         return outcome(h, !h);
     }},
    {"hashtab_store", [] {
         t_hashtab *h;
         t_object *value;
         t_symbol *key;
         {
             Unarmed u;
             h = hashtab_new(0);
             value = reinterpret_cast<t_object *>(linklist_new());
             key = gensym("key");
         }
         t_err status = hashtab_store(h, key, value);  // takes value
         object_free(h);
         return outcome(status == ERR_NONE, status == ERR_OUT_OF_MEM);
     }},
    {"dictionary_new", [] {
         t_dictionary *d = dictionary_new();
         object_free(d);
         return outcome(d, !d);
     }},
    {"dictionary_appendlong", [] {
         t_dictionary *d;
         {
             Unarmed u;
             d = dictionary_new();
         }
         t_err status = dictionary_appendlong(d, gensym("key"), 7);
         bool stored = plexo_dictionary_key_count(d) == 1;
         object_free(d);
         return outcome(status == ERR_NONE && stored, status == ERR_OUT_OF_MEM && !stored);
     }},
    {"dictionary_appendatoms", [] {
         t_dictionary *d;
         {
             Unarmed u;
             d = dictionary_new();
         }
         t_atom atoms[3] = {long_atom(1), float_atom(2), sym_atom("three")};
         t_err status = dictionary_appendatoms(d, gensym("key"), 3, atoms);
         bool stored = plexo_dictionary_key_count(d) == 1;
         object_free(d);
         return outcome(status == ERR_NONE && stored, status == ERR_OUT_OF_MEM && !stored);
     }},
    {"plexo_box_new", [] {
         t_dictionary *saved;
         {
             Unarmed u;
             saved = dictionary_new();
             t_atom rect[4] = {long_atom(1), long_atom(2), long_atom(40), long_atom(50)};
             dictionary_appendatoms(saved, gensym("patching_rect"), 4, rect);
         }
         t_object *box = plexo_box_new(swept_class(), saved);
         // The width of 40 comes from the third atom of the saved rectangle. A box made without
         // applying it is neither sized nor null and so counts as wrong: losing the saved state
         // has to fail the whole creation.
         bool sized = box && box_width(box) == 40;
         plexo_box_free(box);
         object_free(saved);
         return outcome(sized, !box);
     }},
    {"plexo_send", [] {
         t_atom n = long_atom(5);
         // Runs swept_in1 on the shared box, so the requests swept include those of the outlet,
         // the notification, the redraw and the observer behind them.
         t_err status = plexo_send(the_box(), 1, gensym("int"), 1, &n);
         return outcome(status == ERR_NONE, status == ERR_OUT_OF_MEM);
     }},
    {"plexo_attr_set and plexo_attr_get", [] {
         t_atom rect[4] = {long_atom(0), long_atom(0), long_atom(75), long_atom(198)};
         t_err set = plexo_attr_set(the_box(), gensym("patching_rect"), 4, rect);
         t_atom_long argc = 0;
         t_atom *argv = nullptr;
         t_err got = plexo_attr_get(the_box(), gensym("style"), &argc, &argv);
         sysmem_freeptr(argv);
         // Both calls run on every pass, but just one request is refused, so an error from either
         // is the expected failure while success needs both.
         return outcome(set == ERR_NONE && got == ERR_NONE && argc == 1,
                        set == ERR_OUT_OF_MEM || got == ERR_OUT_OF_MEM);
     }},
    {"plexo_preset_collect", [] {
         t_object *boxes[1] = {the_box()};
         plexo_preset *p = plexo_preset_collect(boxes, 1);
         bool whole = p && plexo_preset_record_count(p) == 1;
         bool partial = p && plexo_preset_record_count(p) == 0;  // the record found no memory
         plexo_preset_free(p);
         return outcome(whole, !p || partial);
     }},
    {"jsvg_create_from_xmlstring", [] {
         t_jsvg *doc = jsvg_create_from_xmlstring(
             "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'>"
             "<path d='M0 0 L4 4'/></svg>");
         jsvg_destroy(doc);
         return outcome(doc, !doc);
     }},
    {"plexo_view_new", [] {
         plexo_view *v = plexo_view_new(PLEXO_VIEW_SVG, 1);
         plexo_view_free(v);
         return outcome(v, !v);
     }},
    {"plexo_box_paint", [] {
         t_err status = plexo_box_paint(the_box(), the_view());
         // Painting reports a refusal as ERR_GENERIC and not as ERR_OUT_OF_MEM, so the latter
         // would count as wrong here.
         return outcome(status == ERR_NONE, status == ERR_GENERIC);
     }},
    {"plexo_box_paint of a picture, twice", [] {
         plexo_view *v;
         {
             Unarmed u;
             v = plexo_view_new(PLEXO_VIEW_PNG, 2);
         }
         // the second paint repeats the first, which a raster view makes
         // from what it kept of the first
         t_err first = plexo_box_paint(the_box(), v);
         t_err second = plexo_box_paint(the_box(), v);
         plexo_view_free(v);
         return outcome(first == ERR_NONE && second == ERR_NONE,
                        first == ERR_GENERIC || second == ERR_GENERIC);
     }},
    {"plexo_draw_op_format", [] {
         char line[128];
         int length = plexo_draw_op_format(plexo_view_op(the_view(), 0), line, sizeof line);
         // The returned length must equal the text actually written. On failure the line must be
         // empty as well as the length -1, so a half-written line is wrong.
         return outcome(length > 0 && std::strlen(line) == static_cast<std::size_t>(length),
                        length == -1 && line[0] == '\0');
     }},
    {"plexo_module_register_static", [] {
         // The entry does nothing but has to be there: modules_test.cpp expects ERR_INVALID_PTR
         // for a null one.
         t_err status = plexo_module_register_static("swept", "", [](void *) {});
         return outcome(status == ERR_NONE, status == ERR_OUT_OF_MEM);
     }},
};

// An observer that asks the heap for every report, so that a refusal in it
// is one more the host must not pass on.
std::vector<std::string> *console_lines() {
    // Never deleted, so a report that arrives while the program is shutting down still finds the
    // vector. The static pointer keeps it reachable for the leak check.
    static auto *lines = new std::vector<std::string>;
    return lines;
}

void install_observer() {
    // Value-initialized, so that any callback not set below is null and not a stray pointer.
    plexo_observer o{};
    o.outlet_int = [](void *, t_object *, t_atom_long, t_atom_long value) {
        console_lines()->push_back("out " + std::to_string(value));
    };
    o.notify = [](void *, t_object *, t_symbol *what) {
        console_lines()->push_back(std::string("notify ") + what->s_name);
    };
    o.redraw = [](void *, t_object *) { console_lines()->push_back("redraw"); };
    o.console = [](void *, const char *, const char *text, int) {
        console_lines()->push_back(text);
    };
    plexo_set_observer(&o);
}

// Whether the runtime's requests reach this program's operator new.
bool runtime_heap_is_ours() {
    // Arms a refusal for the very next request and makes a dictionary. If the request comes here,
    // refused is 1 and d is null. If the library uses a heap of its own, refused stays 0 and d is
    // set, so the answer is false.
    refused = 0;
    countdown = 1;
    t_dictionary *d = nullptr;
    // An exception that gets out leaves d null and refused at 1, so the answer is still true and
    // the sweep goes on to report the fault under the case's name.
    try {
        d = dictionary_new();
    } catch (const std::bad_alloc &) {  // the fault the sweep is there to find
    }
    // Disarmed before the free: if no request came here, countdown is still 1 and would strike the
    // next unrelated one.
    countdown = 0;
    object_free(d);
    return refused == 1 && !d;
}

class NeverThrows : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!runtime_heap_is_ours())
            GTEST_SKIP() << "the runtime library's heap is not this program's on this platform";
        install_observer();
        // These calls build the function-local statics while countdown is 0. If their first use
        // fell inside a sweep, the refusal could hit their construction, and a null box or view
        // would stay in the static for every later case.
        plain_class();
        the_box();
        the_view();
        square();
    }
    void TearDown() override { plexo_set_observer(nullptr); }
};

// Runs the whole case again for each n. A case that makes 3 requests is refused one of them at n =
// 1, 2 and 3; at n = 4 refused stays 0, so that run must be done and the sweep ends.
TEST_P(NeverThrows, EachRefusalGivesTheDocumentedFailure) {
    const Case &c = GetParam();
    for (long n = 1;; ++n) {
        // Stops a case whose number of requests grows with each run, which would otherwise be
        // refused something forever.
        ASSERT_LT(n, 100000) << "the sweep does not end";
        refused = 0;
        countdown = n;
        Outcome o = Outcome::wrong;
        try {
            o = c.run();
        } catch (...) {
            // Disarmed before FAIL, because building its message asks the heap and must not be
            // refused. The normal path does so for the same reason before its checks.
            countdown = 0;
            FAIL() << "an exception left " << c.name << " with request " << n << " refused";
        }
        countdown = 0;
        if (refused == 0) {
            EXPECT_EQ(o, Outcome::done) << c.name << " refusing nothing";
            return;
        }
        // Both done and failed are accepted after a refusal, since a host call may manage without
        // the request it lost.
        EXPECT_NE(o, Outcome::wrong) << c.name << " with request " << n << " refused";
    }
}

// GoogleTest allows only letters, digits and underscores here, so "plexo_box_paint of a picture,
// twice" becomes plexo_box_paint_of_a_picture__twice. Names in the table must stay distinct after
// this change. The cast is needed because isalnum is undefined for negative char values.
std::string case_name(const ::testing::TestParamInfo<Case> &info) {
    std::string name;
    for (const char *p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(HostCalls, NeverThrows, ::testing::ValuesIn(cases), case_name);

}  // namespace
