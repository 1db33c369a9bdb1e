// dispatch.cpp: delivering messages to boxes (plexo_send) by the argument
// code of the bound handler, and the host's direct calls of a box's
// handlers (assist, inletinfo, getvalueof, setvalueof, mouse events).
//
// At inlet N >= 1 an "int" reaches "inN", or failing that "ftN" converted; a
// "float" reaches "ftN", or failing that "inN" truncated. A class with
// neither refuses the number as not understood, naming "inN" or "ftN" in the
// console error; any other message at such an inlet is refused too.
#include "runtime.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using NoneHandler = void (*)(void *);
using LongHandler = void (*)(void *, t_atom_long);
using FloatHandler = void (*)(void *, double);
using MessageHandler = t_err (*)(void *, t_symbol *, int16_t, t_atom *);
using AssistHandler = void (*)(void *, void *, t_atom_long, t_atom_long, char *);
using InletinfoHandler = void (*)(void *, void *, t_atom_long, char *);
using GetvalueofHandler = t_err (*)(void *, int32_t *, t_atom **);
using SetvalueofHandler = t_err (*)(void *, int32_t, t_atom *);
using MouseHandler = void (*)(void *, t_object *, t_pt, t_atom_long);

t_err not_understood(t_object *box, const char *selector) {
    object_error(box, "doesn't understand \"%s\"", selector);
    return PLEXO_ERR_NOT_UNDERSTOOD;
}

t_err call_method(t_object *box, const plexo::Method &m, t_symbol *selector, int16_t argc,
                  t_atom *argv) {
    const t_atom *first = argc > 0 ? argv : nullptr;
    switch (m.code) {
        case ARGS_NONE: plexo::method_as<NoneHandler>(m.handler)(box); return ERR_NONE;
        case ARGS_LONG:
            plexo::method_as<LongHandler>(m.handler)(box, atom_getlong(first));
            return ERR_NONE;
        case ARGS_FLOAT:
            plexo::method_as<FloatHandler>(m.handler)(box, atom_getfloat(first));
            return ERR_NONE;
        case ARGS_MESSAGE:
            return plexo::method_as<MessageHandler>(m.handler)(box, selector, argc, argv);
        default: return not_understood(box, selector->s_name);
    }
}

// The selectors the host looks for on every message, interned once.
struct DispatchSymbols {
    t_symbol *int_ = plexo::intern("int");
    t_symbol *float_ = plexo::intern("float");
    t_symbol *anything = plexo::intern("anything");
    // "inN" and "ftN" of the inlets seen so far, by N - 1
    std::vector<std::pair<t_symbol *, t_symbol *>> inlets;
};

DispatchSymbols *made_symbols = nullptr;

DispatchSymbols &make_dispatch_symbols() {
    static DispatchSymbols symbols;
    made_symbols = &symbols;
    return symbols;
}

// (a pointer, not a function-local, so that the message path reads it with
// no guard)
DispatchSymbols &dispatch_symbols() {
    return made_symbols ? *made_symbols : make_dispatch_symbols();
}

// "inN" and "ftN" for inlet N >= 1 (made once; inlet counts are small).
std::pair<t_symbol *, t_symbol *> inlet_selectors(t_atom_long inlet) {
    auto &inlets = dispatch_symbols().inlets;
    const auto n = static_cast<std::size_t>(inlet);
    while (inlets.size() < n) {
        const std::string number = std::to_string(inlets.size() + 1);
        inlets.emplace_back(plexo::intern(("in" + number).c_str()),
                            plexo::intern(("ft" + number).c_str()));
    }
    return inlets[n - 1];
}

// What an "int" and a "float" reach at `inlet` of class `c`: at inlet 0 the
// "int" or "float" method; at N >= 1 "inN" or "ftN", the kind of the number
// first, taken only if it takes a number.
plexo::ClassState::NumberMethods find_number_methods(t_class *c, t_atom_long inlet) {
    const DispatchSymbols &symbols = dispatch_symbols();
    plexo::ClassState::NumberMethods found;
    if (inlet == 0) {
        found.for_int = plexo::find_method(c, symbols.int_);
        found.for_float = plexo::find_method(c, symbols.float_);
    } else {
        auto [in, ft] = inlet_selectors(inlet);
        auto takes_number = [](const plexo::Method *m) {
            return m && (m->code == ARGS_LONG || m->code == ARGS_FLOAT) ? m : nullptr;
        };
        const plexo::Method *to_in = plexo::find_method(c, in);
        const plexo::Method *to_ft = plexo::find_method(c, ft);
        found.for_int = takes_number(to_in ? to_in : to_ft);
        found.for_float = takes_number(to_ft ? to_ft : to_in);
    }
    found.known = true;
    return found;
}

// The same, looked up once per inlet and kept in the class: a patch sends
// numbers far more often than it binds methods.
const plexo::ClassState::NumberMethods &learn_number_methods(t_class *c, t_atom_long inlet) {
    auto &known = plexo::class_state(c).number_methods;
    const auto n = static_cast<std::size_t>(inlet);
    const plexo::ClassState::NumberMethods found = find_number_methods(c, inlet);
    if (known.size() <= n) known.resize(n + 1);
    known[n] = found;
    return known[n];
}

inline const plexo::ClassState::NumberMethods &number_methods(t_class *c, t_atom_long inlet) {
    const auto &known = plexo::class_state(c).number_methods;
    const auto n = static_cast<std::size_t>(inlet);
    return n < known.size() && known[n].known ? known[n] : learn_number_methods(c, inlet);
}

// A number at inlet N >= 1: "inN" or "ftN", the kind of the number first.
t_err send_to_inlet(t_object *box, t_atom_long inlet, t_symbol *selector, int16_t argc,
                    t_atom *argv) {
    const DispatchSymbols &symbols = dispatch_symbols();
    const bool is_int = selector == symbols.int_;
    if (!is_int && selector != symbols.float_) return not_understood(box, selector->s_name);
    const auto &methods = number_methods(box->o_class, inlet);
    const plexo::Method *m = is_int ? methods.for_int : methods.for_float;
    if (!m) {
        auto [in, ft] = inlet_selectors(inlet);
        return not_understood(box, (is_int ? in : ft)->s_name);
    }
    return call_method(box, *m, m->symbol, argc, argv);
}

const plexo::Method *direct_method(t_object *box, const char *name) {
    const plexo::Method *m = box ? plexo::find_method(box->o_class, name) : nullptr;
    return m && m->code == ARGS_DIRECT ? m : nullptr;
}

// Pointer events happen in one view that draws nothing, made on first use
// (tried again when memory ran out) and kept for the life of the host: a
// handler may ask it for the box's rectangle, and gets no graphics context
// from it.
t_object *pointer_view() {
    static plexo_view *view = nullptr;
    if (!view) view = plexo_view_new(PLEXO_VIEW_NONE, 1);
    return plexo_view_object(view);
}

}  // namespace

extern "C" {

PLEXO_API t_err plexo_send(t_object *box, t_atom_long inlet, t_symbol *selector, int16_t argc,
                           t_atom *argv) PLEXO_NOEXCEPT {
    if (!box || !selector || argc < 0 || (argc > 0 && !argv)) return ERR_INVALID_PTR;
    const plexo::ObjectState *state = plexo::object_state(box);
    if (inlet < 0 || inlet >= (state ? state->inlet_count : 1)) {
        object_error(box, "no inlet %lld", static_cast<long long>(inlet));
        return ERR_GENERIC;
    }
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        if (inlet > 0) return send_to_inlet(box, inlet, selector, argc, argv);
        const DispatchSymbols &symbols = dispatch_symbols();
        const plexo::Method *m = nullptr;
        if (selector == symbols.int_)
            m = number_methods(box->o_class, 0).for_int;
        else if (selector == symbols.float_)
            m = number_methods(box->o_class, 0).for_float;
        else
            m = plexo::find_method(box->o_class, selector);
        if (m) return call_method(box, *m, selector, argc, argv);
        if (class_attr_get(box->o_class, selector))
            return plexo_attr_set(box, selector, argc, argv);
        const plexo::Method *anything = plexo::find_method(box->o_class, symbols.anything);
        if (anything && anything->code == ARGS_MESSAGE)
            return call_method(box, *anything, selector, argc, argv);
        return not_understood(box, selector->s_name);
    });
}

// The direct calls run guarded as plexo_send's handlers do: a handler that
// throws (a C++ object whose heap refused it) fails its call, with
// ERR_OUT_OF_MEM, rather than the host.
PLEXO_API t_err plexo_box_assist(t_object *box, t_atom_long which, t_atom_long index,
                                 char *text) PLEXO_NOEXCEPT {
    const plexo::Method *m = direct_method(box, "assist");
    if (!m) return PLEXO_ERR_NO_HANDLER;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        plexo::method_as<AssistHandler>(m->handler)(box, box, which, index, text);
        return ERR_NONE;
    });
}

PLEXO_API t_err plexo_box_inletinfo(t_object *box, t_atom_long index, char *flag) PLEXO_NOEXCEPT {
    const plexo::Method *m = direct_method(box, "inletinfo");
    if (!m) return PLEXO_ERR_NO_HANDLER;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        plexo::method_as<InletinfoHandler>(m->handler)(box, box, index, flag);
        return ERR_NONE;
    });
}

PLEXO_API t_err plexo_box_getvalueof(t_object *box, int32_t *argc, t_atom **argv) PLEXO_NOEXCEPT {
    const plexo::Method *m = direct_method(box, "getvalueof");
    if (!m) return PLEXO_ERR_NO_HANDLER;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        return plexo::method_as<GetvalueofHandler>(m->handler)(box, argc, argv);
    });
}

PLEXO_API t_err plexo_box_setvalueof(t_object *box, int32_t argc, t_atom *argv) PLEXO_NOEXCEPT {
    const plexo::Method *m = direct_method(box, "setvalueof");
    if (!m) return PLEXO_ERR_NO_HANDLER;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        return plexo::method_as<SetvalueofHandler>(m->handler)(box, argc, argv);
    });
}

PLEXO_API t_err plexo_box_mouse(t_object *box, const char *kind, double x, double y,
                                t_atom_long modifiers) PLEXO_NOEXCEPT {
    if (!kind) return ERR_INVALID_PTR;
    if (std::strcmp(kind, "mousedown") != 0 && std::strcmp(kind, "mousedrag") != 0 &&
        std::strcmp(kind, "mouseup") != 0)
        return ERR_GENERIC;
    const plexo::Method *m = direct_method(box, kind);
    if (!m) return PLEXO_ERR_NO_HANDLER;
    t_object *view = pointer_view();
    if (!view) return ERR_OUT_OF_MEM;
    return plexo::guarded(ERR_OUT_OF_MEM, [&] {
        plexo::method_as<MouseHandler>(m->handler)(box, view, t_pt{x, y}, modifiers);
        return ERR_NONE;
    });
}

}  // extern "C"
