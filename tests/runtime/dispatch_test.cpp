// Delivering messages to a box: conversion by the handler's argument code,
// the inlets beyond the first, attributes by name, the "anything" fallback
// and the refusals.
#include "runtime/runtime_fixture.h"

#include <cstddef>
#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace runtime_test;

namespace {

// Sends messages to small test boxes and checks which handler runs, with which converted
// arguments, and which status or console line comes back. The noting handlers append a line of
// text to the shared calls list, which the tests then compare; a refused message must leave that
// list empty. make_probe_class builds a full class with second-inlet handlers and "anything", or a
// plain one without them, and registers it, because probe_new finds its class by name. Tests that
// change bindings or need throwing handlers build classes of their own, and the Classes tests
// query the class table without sending anything.
struct probe {
    // Must stay the first member: the host deals in t_object pointers, and the attribute test
    // casts one straight back to a probe.
    t_jbox box;
    // Written by the host through the offset given to attr_offset_new, as the attribute has
    // neither getter nor setter here.
    int32_t level;
};

// Shared by the free-function handlers, which have no access to the fixture; Dispatch::SetUp
// empties it so that one test's calls don't show in the next.
std::vector<std::string> calls;

void note(const std::string &text) { calls.push_back(text); }
// %g drops trailing zeros and keeps six significant digits, so 61.0 reads "61" and 2.5 reads
// "2.5"; an expected value with more digits would come out rounded.
std::string num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

void probe_bang(probe *) { note("bang"); }
void probe_int(probe *, t_atom_long n) { note("int " + num(static_cast<double>(n))); }
void probe_float(probe *, double f) { note("float " + num(f)); }
void probe_in1(probe *, t_atom_long n) { note("in1 " + num(static_cast<double>(n))); }
void probe_ft1(probe *, double f) { note("ft1 " + num(f)); }
// The text holds the handler's word and then the selector it was given, hence "list list [60 100]"
// for a list of 60 and 100.
t_err probe_list(probe *, t_symbol *s, int16_t argc, t_atom *argv) {
    note(std::string("list ") + s->s_name + " [" + atoms_text(argc, argv) + "]");
    return ERR_NONE;
}
t_err probe_anything(probe *, t_symbol *s, int16_t argc, t_atom *argv) {
    note(std::string("anything ") + s->s_name + " [" + atoms_text(argc, argv) + "]");
    return -7;  // a status of its own, handed back by plexo_send
}
void probe_paint(probe *, t_object *) { note("paint"); }

// Declared ahead because make_probe_class takes its address.
void *probe_new(t_symbol *, int16_t, t_atom *);
void probe_free(probe *x) { jbox_free(&x->box); }

// The five common bindings come first and `full` adds three more; the message table test relies on
// this order and on the total of 8.
t_class *make_probe_class(const char *name, bool full) {
    t_class *c = class_new(name, method(probe_new), method(probe_free), sizeof(probe), nullptr,
                           ARGS_MESSAGE, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, method(probe_bang), "bang", ARGS_NONE, 0);
    class_addmethod(c, method(probe_int), "int", ARGS_LONG, 0);
    class_addmethod(c, method(probe_float), "float", ARGS_FLOAT, 0);
    class_addmethod(c, method(probe_list), "list", ARGS_MESSAGE, 0);
    class_addmethod(c, method(probe_paint), "paint", ARGS_DIRECT, 0);
    // Without these three, a number at inlet 1 or an unknown selector has nowhere to go, which is
    // what the refusal tests need.
    if (full) {
        class_addmethod(c, method(probe_in1), "in1", ARGS_LONG, 0);
        class_addmethod(c, method(probe_ft1), "ft1", ARGS_FLOAT, 0);
        class_addmethod(c, method(probe_anything), "anything", ARGS_MESSAGE, 0);
    }
    class_addattr(c, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(probe, level)));
    // Has to come before a box is made: an unregistered class isn't found by name, and probe_new
    // would get null for it.
    class_register(gensym("box"), c);
    return c;
}

t_class *probe_class() {
    // Built once, on the first call, and then shared by later tests, so a test that rebinds
    // methods must not use this class.
    static t_class *c = make_probe_class("probe", true);
    return c;
}
t_class *plain_class() {
    static t_class *c = make_probe_class("plain", false);
    return c;
}

void *probe_new(t_symbol *name, int16_t, t_atom *) {
    // Looks the class up by the name it is created under, so one constructor serves "probe",
    // "plain", "late" and "thrower".
    t_class *c = plexo_class_find(name->s_name);
    auto *x = static_cast<probe *>(object_alloc(c));
    if (!x) return nullptr;
    jbox_new(&x->box, 0, 0, nullptr);
    // Adds inlet 1 to the inlet 0 that a box already has, which makes inlet 2 the first one out of
    // range.
    intin(x, 1);
    return x;
}

class Dispatch : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        calls.clear();
        box_ = plexo_box_new(probe_class(), nullptr);
        plain_ = plexo_box_new(plain_class(), nullptr);
        ASSERT_NE(box_, nullptr);
        ASSERT_NE(plain_, nullptr);
    }
    void TearDown() override {
        // The boxes go before the base TearDown, so that its leak check doesn't find them still
        // alive.
        plexo_box_free(box_);
        plexo_box_free(plain_);
        RuntimeTest::TearDown();
    }
    t_object *box_ = nullptr;
    t_object *plain_ = nullptr;
};

}  // namespace

TEST_F(Dispatch, HandlersGetTheirArgumentsConvertedByCode) {
    struct Case {
        t_atom_long inlet;
        const char *selector;
        std::vector<t_atom> atoms;
        const char *expected;
    };
    // A float sent to a long handler is cut towards zero, not rounded: 61.9 gives 61 and -61.9
    // gives -61. A bang drops its arguments. At inlet 1, "int" and "float" become in1 and ft1.
    const std::vector<Case> cases = {
        {0, "int", {long_atom(61)}, "int 61"},
        {0, "int", {float_atom(61.9)}, "int 61"},
        {0, "int", {float_atom(-61.9)}, "int -61"},
        {0, "float", {long_atom(5)}, "float 5"},
        {0, "float", {float_atom(2.5)}, "float 2.5"},
        {0, "bang", {long_atom(1), long_atom(2)}, "bang"},
        {0, "list", {long_atom(60), long_atom(100)}, "list list [60 100]"},
        {0, "Db4", {}, "anything Db4 []"},
        {0, "chord", {long_atom(60), sym_atom("E4")}, "anything chord [60 E4]"},
        {1, "int", {long_atom(90)}, "in1 90"},
        {1, "int", {float_atom(90.7)}, "in1 90"},
        {1, "float", {float_atom(0.5)}, "ft1 0.5"},
        {1, "float", {long_atom(3)}, "ft1 3"},
    };
    for (const Case &c : cases) {
        calls.clear();
        // plexo_send takes atoms it could write to, while the case is const, so it gets a copy.
        std::vector<t_atom> atoms = c.atoms;
        plexo_send(box_, c.inlet, gensym(c.selector), static_cast<int16_t>(atoms.size()), atoms.data());
        // Stops the test here if nothing was called, since calls[0] below would then read past the
        // end.
        ASSERT_EQ(calls.size(), 1u) << c.selector;
        EXPECT_EQ(calls[0], c.expected);
    }
    EXPECT_TRUE(reports_.console.empty());
}

TEST_F(Dispatch, MessageHandlersReturnTheirStatus) {
    // "Db4" has no binding and lands in probe_anything, whose -7 must come through unchanged.
    EXPECT_EQ(plexo_send(box_, 0, gensym("Db4"), 0, nullptr), -7);
    t_atom n = long_atom(1);
    EXPECT_EQ(plexo_send(box_, 0, gensym("list"), 1, &n), ERR_NONE);
    // probe_int returns nothing, so the host supplies ERR_NONE itself.
    EXPECT_EQ(plexo_send(box_, 0, gensym("int"), 1, &n), ERR_NONE);
}

TEST_F(Dispatch, ASelectorNamingAnAttributeSetsIt) {
    t_atom n = long_atom(12);
    EXPECT_EQ(plexo_send(box_, 0, gensym("level"), 1, &n), ERR_NONE);
    EXPECT_EQ(reinterpret_cast<probe *>(box_)->level, 12);
    EXPECT_TRUE(calls.empty()) << "attributes come before anything";
}

TEST_F(Dispatch, DirectCallsAreRefusedAsNotUnderstood) {
    // The class binds both "paint" and "anything", yet the message reaches neither: a method bound
    // with ARGS_DIRECT is refused and doesn't fall through to the fallback.
    EXPECT_EQ(plexo_send(box_, 0, gensym("paint"), 0, nullptr), PLEXO_ERR_NOT_UNDERSTOOD);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(reports_.console.size(), 1u);
    EXPECT_EQ(reports_.console[0], "error probe: doesn't understand \"paint\"");
}

TEST_F(Dispatch, WithoutAnythingOrInletHandlersMessagesAreRefused) {
    struct Case {
        t_atom_long inlet;
        const char *selector;
        const char *console;
    };
    // Numbers at inlet 1 are reported under the inlet's own method name, "in1" or "ft1". A list
    // there keeps its name and is refused even though the class binds "list", which serves inlet
    // 0.
    const Case cases[] = {
        {0, "Db4", "error plain: doesn't understand \"Db4\""},
        {1, "int", "error plain: doesn't understand \"in1\""},
        {1, "float", "error plain: doesn't understand \"ft1\""},
        {1, "list", "error plain: doesn't understand \"list\""},
    };
    for (const Case &c : cases) {
        reports_.console.clear();
        t_atom n = long_atom(3);
        EXPECT_EQ(plexo_send(plain_, c.inlet, gensym(c.selector), 1, &n), PLEXO_ERR_NOT_UNDERSTOOD);
        ASSERT_EQ(reports_.console.size(), 1u);
        EXPECT_EQ(reports_.console[0], c.console);
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(Dispatch, BadTargetsAreRefused) {
    t_atom n = long_atom(3);
    EXPECT_EQ(plexo_send(box_, 2, gensym("int"), 1, &n), ERR_GENERIC) << "the probe has 2 inlets";
    EXPECT_EQ(plexo_send(box_, -1, gensym("int"), 1, &n), ERR_GENERIC);
    EXPECT_EQ(plexo_send(box_, 0, nullptr, 1, &n), ERR_INVALID_PTR);
    // Null atoms are refused here because the count is 2; with a count of 0, null is accepted, as
    // other tests do.
    EXPECT_EQ(plexo_send(box_, 0, gensym("list"), 2, nullptr), ERR_INVALID_PTR);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Dispatch, NumbersWithoutArgumentsReadAsZero) {
    plexo_send(box_, 0, gensym("int"), 0, nullptr);
    plexo_send(box_, 0, gensym("float"), 0, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"int 0", "float 0"}));
}

// The host keeps what a number reaches at each inlet once it has looked:
// a method bound after numbers came must still be the one they reach.
TEST_F(Dispatch, NumbersReachMethodsBoundAfterThemAtEveryInlet) {
    // A class of its own, because the bindings added below would otherwise show up in the tests
    // that share the plain class.
    t_class *c = make_probe_class("late", false);
    t_object *box = plexo_box_new(c, nullptr);
    ASSERT_NE(box, nullptr);
    t_atom n = long_atom(61);
    // Gives the handler's line if one ran, otherwise the first console line, or an empty string if
    // neither came. Both records are cleared first, so the result belongs to this send alone.
    auto send = [&](t_atom_long inlet, const char *selector) {
        calls.clear();
        reports_.console.clear();
        plexo_send(box, inlet, gensym(selector), 1, &n);
        return calls.empty() ? reports_.console.empty() ? "" : reports_.console[0] : calls[0];
    };
    EXPECT_EQ(send(0, "int"), "int 61");
    // This refusal and the next make the host look up inlet 1 while nothing is bound there; a
    // remembered miss must not outlive the bindings that follow.
    EXPECT_EQ(send(1, "int"), "error late: doesn't understand \"in1\"");
    EXPECT_EQ(send(1, "float"), "error late: doesn't understand \"ft1\"");
    class_addmethod(c, method(probe_ft1), "ft1", ARGS_FLOAT, 0);
    EXPECT_EQ(send(1, "int"), "ft1 61") << "an int falls back on ftN";
    class_addmethod(c, method(probe_in1), "in1", ARGS_LONG, 0);
    // Once in1 exists it wins over ft1 for ints, while floats go on reaching ft1.
    EXPECT_EQ(send(1, "int"), "in1 61");
    EXPECT_EQ(send(1, "float"), "ft1 61");
    class_addmethod(c, method(probe_list), "ft1", ARGS_MESSAGE, 0);
    EXPECT_EQ(send(1, "float"), "error late: doesn't understand \"ft1\"")
        << "an ftN bound to take no number refuses numbers";
    // The new binding changes the argument code as well as the function, so the same long atom now
    // arrives as a float.
    class_addmethod(c, method(probe_float), "int", ARGS_FLOAT, 0);
    EXPECT_EQ(send(0, "int"), "float 61") << "a rebinding of int";
    plexo_box_free(box);
}

TEST(Classes, TheMessageTableKeepsBindingOrderAndCodes) {
    t_class *c = probe_class();
    // Starts at a value that is none of the expected codes, so the checks show that the lookup
    // really wrote it.
    int16_t code = -1;
    EXPECT_EQ(plexo_class_method(c, "paint", &code), method(probe_paint));
    EXPECT_EQ(code, ARGS_DIRECT);
    EXPECT_EQ(plexo_class_method(c, "nothing-bound", &code), nullptr);
    ASSERT_EQ(plexo_class_method_count(c), 8);
    EXPECT_STREQ(plexo_class_method_name(c, 0, &code), "bang");
    EXPECT_EQ(code, ARGS_NONE);
    // With 8 methods the valid indexes are 0 to 7, so 8 is the first past the end and gives null.
    EXPECT_EQ(plexo_class_method_name(c, 8, &code), nullptr);
    EXPECT_EQ(class_addmethod(c, method(probe_paint), "odd", 3, 0), ERR_GENERIC);
}

TEST(Classes, ALaterBindingReplacesTheEarlier) {
    // Never registered or instantiated, so it can do without constructor and destructor; only its
    // message table is examined.
    t_class *c = class_new("rebind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, method(probe_int), "int", ARGS_LONG, 0);
    class_addmethod(c, method(probe_float), "int", ARGS_FLOAT, 0);
    int16_t code = 0;
    EXPECT_EQ(plexo_class_method(c, "int", &code), method(probe_float));
    EXPECT_EQ(code, ARGS_FLOAT);
    // The second "int" takes the place of the first rather than adding an entry.
    EXPECT_EQ(plexo_class_method_count(c), 1);
}

TEST(Classes, RegisteredClassesAreFoundByNameAndSecondName) {
    t_class *c = class_new("aliased", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    EXPECT_EQ(plexo_class_find("aliased"), nullptr) << "not registered yet";
    class_register(gensym("box"), c);
    // alias names no class: it applies to the one just registered, so it has to follow
    // class_register directly.
    alias("second");
    EXPECT_EQ(plexo_class_find("aliased"), c);
    EXPECT_EQ(plexo_class_find("second"), c);
    EXPECT_STREQ(plexo_class_alias(c, 0), "second");
    EXPECT_EQ(plexo_class_alias(c, 1), nullptr);
}

namespace {

// A C++ object whose heap refuses it mid-handler.
[[noreturn]] void refuse() { throw std::bad_alloc(); }
void thrower_assist(probe *, void *, t_atom_long, t_atom_long, char *) { refuse(); }
void thrower_inletinfo(probe *, void *, t_atom_long, char *) { refuse(); }
// Needs no return statement, since refuse is declared never to return.
t_err thrower_getvalueof(probe *, int32_t *, t_atom **) { refuse(); }
t_err thrower_setvalueof(probe *, int32_t, t_atom *) { refuse(); }
void thrower_mouse(probe *, t_object *, t_pt, t_atom_long) { refuse(); }
void thrower_bang(probe *) { refuse(); }

}  // namespace

// A handler that throws fails its call, whichever way the host calls it:
// the direct calls once let the exception out of the C edge.
TEST_F(Dispatch, AHandlerThatThrowsFailsItsCallAlone) {
    t_class *c = class_new("thrower", method(probe_new), method(probe_free), sizeof(probe), nullptr,
                           ARGS_MESSAGE, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, method(thrower_bang), "bang", ARGS_NONE, 0);
    // These are bound with ARGS_DIRECT and reached through the host's plexo_box_ functions,
    // whereas "bang" goes through plexo_send; both routes must stop the exception.
    const std::pair<t_method, const char *> direct[] = {
        {method(thrower_assist), "assist"},         {method(thrower_inletinfo), "inletinfo"},
        {method(thrower_getvalueof), "getvalueof"}, {method(thrower_setvalueof), "setvalueof"},
        {method(thrower_mouse), "mousedown"}};
    for (const auto &[handler, name] : direct) class_addmethod(c, handler, name, ARGS_DIRECT, 0);
    class_register(gensym("box"), c);
    t_object *box = plexo_box_new(c, nullptr);
    ASSERT_NE(box, nullptr);
    char text[PLEXO_ASSIST_TEXT_SIZE] = "";
    char flag = 0;
    int32_t argc = 0;
    t_atom *argv = nullptr;
    t_err status = ERR_NONE;
    // The std::bad_alloc thrown in the handler has to come back as ERR_OUT_OF_MEM, here and in the
    // five calls below, all made on the same box.
    EXPECT_NO_THROW(status = plexo_send(box, 0, gensym("bang"), 0, nullptr));
    EXPECT_EQ(status, ERR_OUT_OF_MEM) << "bang";
    EXPECT_NO_THROW(status = plexo_box_assist(box, 1, 0, text));
    EXPECT_EQ(status, ERR_OUT_OF_MEM) << "assist";
    EXPECT_NO_THROW(status = plexo_box_inletinfo(box, 0, &flag));
    EXPECT_EQ(status, ERR_OUT_OF_MEM) << "inletinfo";
    EXPECT_NO_THROW(status = plexo_box_getvalueof(box, &argc, &argv));
    EXPECT_EQ(status, ERR_OUT_OF_MEM) << "getvalueof";
    EXPECT_NO_THROW(status = plexo_box_setvalueof(box, 0, nullptr));
    EXPECT_EQ(status, ERR_OUT_OF_MEM) << "setvalueof";
    EXPECT_NO_THROW(status = plexo_box_mouse(box, "mousedown", 1, 2, 0));
    EXPECT_EQ(status, ERR_OUT_OF_MEM) << "mousedown";
    plexo_box_free(box);
}
