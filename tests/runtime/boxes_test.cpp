// Boxes from the host side: the constructor's arguments, inlets and
// outlets, notifications and redraws, console lines, legacy arguments, the
// direct calls, and releasing everything a box holds.
#include "runtime/runtime_fixture.h"

#include <cstddef>
#include <string>

using namespace runtime_test;

namespace {

// Records what the constructor was given and what the handlers saw, so a test can drive the box
// through the plexo_ calls and then read the fields back through as_outbox. The t_jbox must stay
// the first member, because a t_object pointer to the box is simply reinterpreted as a pointer to
// this struct.
struct outbox {
    t_jbox box;
    // The first outlet made, which ends up rightmost; the other one is reached through o_outlet.
    t_outlet *right;
    t_dictionary *saw_dictionary;
    int16_t saw_argc;
    t_symbol *saw_name;
    t_atom_long value;
    t_object *saw_view;
    t_atom_long saw_modifiers;
};

t_class *flagged_class();
t_class *unflagged_class();

// Serves both test classes, so it finds its class by the name it was called with. The saved
// dictionary is taken from the arguments first, inlets and outlets are made after jbox_new, and
// jbox_ready comes last, once the attributes have been read.
void *outbox_new(t_symbol *name, int16_t argc, t_atom *argv) {
    t_class *c = plexo_class_find(name->s_name);
    auto *x = static_cast<outbox *>(object_alloc(c));
    if (!x) return nullptr;
    x->saw_name = name;
    x->saw_argc = argc;
    // Null for the class without the flag, which is why the attribute step below is conditional.
    x->saw_dictionary = object_dictionaryarg(argc, argv);
    jbox_new(&x->box, JBOX_DRAWFIRSTIN | JBOX_GROWY, argc, argv);
    x->box.b_firstin = &x->box.b_ob;
    // Adds one inlet to the one every box starts with, giving the count of 2 the tests expect.
    intin(x, 1);
    x->right = intout(x);
    // The result needs no field: the newest outlet becomes the head of o_outlet, and outbox_int
    // sends through that.
    intout(x);
    if (x->saw_dictionary) attr_dictionary_process(x, x->saw_dictionary);
    jbox_ready(&x->box);
    return x;
}

void outbox_free(outbox *x) { jbox_free(&x->box); }

// Sends right before left, with different values so the reports can be told apart: 60 gives 61
// from outlet 1, then 60 from outlet 0. The notification and the redraw follow, each reported to
// the observer once per message.
void outbox_int(outbox *x, t_atom_long n) {
    outlet_int(x->right, n + 1);
    outlet_int(x->box.b_ob.o_outlet, n);
    object_notify(x, gensym("modified"), nullptr);
    jbox_redraw(&x->box);
}

// Writes whether a box pointer arrived into the text, so a null one would turn the expected "inlet
// 0" into "inlet 0 (no box)".
void outbox_assist(outbox *, void *box, t_atom_long which, t_atom_long index, char *text) {
    snprintf_zero(text, PLEXO_ASSIST_TEXT_SIZE, "%s %lld%s", which == 1 ? "inlet" : "outlet",
                  static_cast<long long>(index), box ? "" : " (no box)");
}
// Leaves the caller's flag untouched for inlet 0, so the caller has to initialise it.
void outbox_inletinfo(outbox *, void *, t_atom_long index, char *flag) {
    if (index) *flag = 1;
}
// The atom array is allocated here and passes to the caller, who releases it with sysmem_freeptr.
t_err outbox_getvalueof(outbox *x, int32_t *argc, t_atom **argv) {
    *argc = 1;
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    atom_setlong(*argv, x->value);
    return ERR_NONE;
}
// An empty argument list keeps the old value and still counts as success.
t_err outbox_setvalueof(outbox *x, int32_t argc, t_atom *argv) {
    if (argc) x->value = atom_getlong(argv);
    return ERR_NONE;
}
// Stores the click's height as thousandths of the box's height, which proves that the view passed
// in can be used to look up the rectangle. With y at 99 and a height of 198, 99 * 1000 / 198 gives
// 500.
void outbox_mousedown(outbox *x, t_object *view, t_pt pt, t_atom_long modifiers) {
    x->saw_modifiers = modifiers;
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    x->saw_view = view;
    x->value = static_cast<t_atom_long>(pt.y * 1000 / r.height);
}
// Turns old positional arguments into a patching_rect entry: 30 and 40 become 30 40 75 198. Fewer
// than two arguments are refused before the dictionary is touched.
t_err outbox_stdargs(t_dictionary *d, t_symbol *, int32_t argc, t_atom *argv) {
    if (argc < 2) return ERR_GENERIC;
    t_atom rect[4] = {argv[0], argv[1], long_atom(75), long_atom(198)};
    dictionary_appendatoms(d, gensym("patching_rect"), 4, rect);
    return ERR_NONE;
}

// The flag controls two things together: whether the constructor receives the dictionary, and
// whether the direct-call handlers exist. Both classes answer "int", so the bare one serves for
// the cases where a handler is missing.
t_class *make_outbox(const char *name, bool flagged) {
    t_class *c = class_new(name, method(outbox_new), method(outbox_free), sizeof(outbox), nullptr,
                           ARGS_MESSAGE, 0);
    if (flagged) c->c_flags |= CLASS_FLAG_DICTIONARY_ARG;
    jbox_initclass(c, 0);
    class_addmethod(c, method(outbox_int), "int", ARGS_LONG, 0);
    if (flagged) {
        class_addmethod(c, method(outbox_assist), "assist", ARGS_DIRECT, 0);
        class_addmethod(c, method(outbox_inletinfo), "inletinfo", ARGS_DIRECT, 0);
        class_addmethod(c, method(outbox_getvalueof), "getvalueof", ARGS_DIRECT, 0);
        class_addmethod(c, method(outbox_setvalueof), "setvalueof", ARGS_DIRECT, 0);
        class_addmethod(c, method(outbox_mousedown), "mousedown", ARGS_DIRECT, 0);
        class_addmethod(c, method(outbox_stdargs), "stdargs", ARGS_DIRECT, 0);
    }
    class_register(gensym("box"), c);
    return c;
}

// The function-local static builds and registers the class on first use, and later calls return
// the same one. Registration therefore happens before outbox_new looks the name up.
t_class *flagged_class() {
    static t_class *c = make_outbox("outbox", true);
    return c;
}
t_class *unflagged_class() {
    static t_class *c = make_outbox("bareoutbox", false);
    return c;
}

using Boxes = RuntimeTest;

std::vector<t_atom> args_of(t_atom a) { return {a}; }

outbox *as_outbox(t_object *box) { return reinterpret_cast<outbox *>(box); }

}  // namespace

TEST_F(Boxes, TheFlagDecidesWhetherTheConstructorGetsTheDictionary) {
    t_dictionary *saved = dictionary_new();
    t_object *with = plexo_box_new(flagged_class(), saved);
    ASSERT_NE(with, nullptr);
    EXPECT_EQ(as_outbox(with)->saw_dictionary, saved);
    EXPECT_EQ(as_outbox(with)->saw_name, gensym("outbox"));

    t_object *empty = plexo_box_new(flagged_class(), nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(as_outbox(empty)->saw_dictionary, nullptr) << "an empty one stands in for none";

    // Given the same dictionary as the first box, but a class without the flag sees no arguments
    // at all.
    t_object *without = plexo_box_new(unflagged_class(), saved);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(as_outbox(without)->saw_argc, 0);
    EXPECT_EQ(as_outbox(without)->saw_dictionary, nullptr);

    EXPECT_STREQ(plexo_box_class_name(with), "outbox");
    EXPECT_STREQ(plexo_box_class_name(without), "bareoutbox");
    for (t_object *box : {with, empty, without}) plexo_box_free(box);
    // The caller still owns the dictionary after passing it to two boxes, so it is released here
    // once.
    object_free(saved);
}

TEST_F(Boxes, OnlyADictionaryAtomIsTheSavedDictionary) {
    t_linklist *list = linklist_new();
    t_dictionary *d = dictionary_new();
    t_atom atoms[3] = {long_atom(1), {}, {}};
    atom_setobj(&atoms[1], reinterpret_cast<t_object *>(list));
    // A count of 2 stops the search before the third atom, leaving a number and a list. The list
    // is an object too, so being an object atom is not enough.
    EXPECT_EQ(object_dictionaryarg(2, atoms), nullptr);
    atom_setobj(&atoms[2], reinterpret_cast<t_object *>(d));
    EXPECT_EQ(object_dictionaryarg(3, atoms), d);
    EXPECT_EQ(object_dictionaryarg(0, nullptr), nullptr);
    object_free(list);
    object_free(d);
}

TEST_F(Boxes, OutletsAreCountedFromTheLeftAndEachNewOneGoesLeft) {
    t_object *box = plexo_box_new(flagged_class(), nullptr);
    outbox *x = as_outbox(box);
    EXPECT_EQ(plexo_box_outlet_count(box), 2);
    EXPECT_EQ(plexo_box_inlet_count(box), 2);
    EXPECT_NE(box->o_outlet, x->right) << "the first outlet made is the rightmost";
    EXPECT_EQ(x->box.b_firstin, box);

    t_atom n = long_atom(60);
    plexo_send(box, 0, gensym("int"), 1, &n);
    // Reports are kept in the order of sending, so the right outlet, index 1, comes first.
    ASSERT_EQ(reports_.outlets.size(), 2u);
    EXPECT_EQ(reports_.outlets[0].outlet, 1);
    EXPECT_EQ(reports_.outlets[0].value, 61);
    EXPECT_EQ(reports_.outlets[1].outlet, 0);
    EXPECT_EQ(reports_.outlets[1].value, 60);
    EXPECT_EQ(reports_.outlets[1].box, box);
    plexo_box_free(box);
}

TEST_F(Boxes, NotificationsAndRedrawsReachTheObserver) {
    t_object *box = plexo_box_new(flagged_class(), nullptr);
    EXPECT_EQ(plexo_patch_modified(), 0);
    object_notify(box, gensym("attr_modified"), nullptr);
    EXPECT_EQ(plexo_patch_modified(), 0) << "only \"modified\" marks the patch";
    t_atom n = long_atom(1);
    plexo_send(box, 0, gensym("int"), 1, &n);
    EXPECT_EQ(plexo_patch_modified(), 1);
    // Both notifications reach the observer, although only the second one raised the patch's
    // count.
    EXPECT_EQ(reports_.notes, (std::vector<std::string>{"attr_modified", "modified"}));
    ASSERT_EQ(reports_.redraws.size(), 1u);
    EXPECT_EQ(reports_.redraws[0], box);
    plexo_patch_clear_modified();
    EXPECT_EQ(plexo_patch_modified(), 0);
    plexo_box_free(box);
}

TEST_F(Boxes, TheRectangleComesFromPatchingRectWithOrWithoutAView) {
    t_dictionary *saved = dictionary_new();
    t_atom rect[4] = {long_atom(10), long_atom(20), float_atom(80.5), long_atom(200)};
    dictionary_appendatoms(saved, gensym("patching_rect"), 4, rect);
    t_object *box = plexo_box_new(flagged_class(), saved);
    // Released before the rectangle is read, so the box cannot depend on the caller's dictionary
    // staying alive.
    object_free(saved);
    t_rect r{};
    EXPECT_EQ(jbox_get_rect_for_view(box, nullptr, &r), ERR_NONE);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.width, 80.5);
    EXPECT_EQ(r.height, 200);
    plexo_box_free(box);
}

TEST_F(Boxes, ObjectErrorsNameTheBoxClass) {
    t_object *box = plexo_box_new(flagged_class(), nullptr);
    object_error(box, "wrong note name (%s)", "H4");
    post("loaded %d", 3);
    ASSERT_EQ(reports_.console.size(), 2u);
    EXPECT_EQ(reports_.console[0], "error outbox: wrong note name (H4)");
    EXPECT_EQ(reports_.console[1], "loaded 3");

    // With no observer set, the console line goes to stderr with a newline added. Capture has to
    // start before the error is raised.
    plexo_set_observer(nullptr);
    ::testing::internal::CaptureStderr();
    object_error(box, "couldn't find the octave (%s)", "C");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error outbox: couldn't find the octave (C)\n");
    plexo_box_free(box);
}

TEST_F(Boxes, LegacyArgumentsBecomeDictionaryEntriesFirst) {
    t_atom args[2] = {long_atom(30), long_atom(40)};
    // A value no expected status has, so the check below shows that the call really wrote one.
    t_err status = -99;
    t_object *box = plexo_box_new_legacy(flagged_class(), 2, args, &status);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(status, ERR_NONE);
    t_rect r{};
    jbox_get_rect_for_view(box, nullptr, &r);
    EXPECT_EQ(r.x, 30);
    EXPECT_EQ(r.y, 40);
    // The height was not among the arguments; 198 comes from outbox_stdargs, so the handler ran
    // before the box read its rectangle.
    EXPECT_EQ(r.height, 198);
    plexo_box_free(box);

    // This class has no "stdargs" handler, so no box is made and the status says why.
    EXPECT_EQ(plexo_box_new_legacy(unflagged_class(), 2, args, &status), nullptr);
    EXPECT_EQ(status, PLEXO_ERR_NO_HANDLER);
}

TEST_F(Boxes, DirectCallsReachTheirHandlers) {
    t_object *box = plexo_box_new(flagged_class(), nullptr);
    char text[PLEXO_ASSIST_TEXT_SIZE] = "";
    EXPECT_EQ(plexo_box_assist(box, 1, 0, text), ERR_NONE);
    EXPECT_STREQ(text, "inlet 0");
    char flag = 0;
    plexo_box_inletinfo(box, 1, &flag);
    EXPECT_EQ(flag, 1);
    std::vector<t_atom> value = args_of(long_atom(72));
    EXPECT_EQ(plexo_box_setvalueof(box, 1, value.data()), ERR_NONE);
    int32_t argc = 0;
    t_atom *argv = nullptr;
    EXPECT_EQ(plexo_box_getvalueof(box, &argc, &argv), ERR_NONE);
    EXPECT_EQ(atoms_text(argc, argv), "72");
    // Ownership of the atoms came with the call, unlike atoms read from a dictionary.
    sysmem_freeptr(argv);
    EXPECT_EQ(plexo_box_mouse(box, "mousedown", 10, 99, 0), ERR_NONE);
    EXPECT_EQ(as_outbox(box)->value, 500) << "the handler saw the box's height";
    ASSERT_NE(as_outbox(box)->saw_view, nullptr);
    EXPECT_EQ(patcherview_get_jgraphics(as_outbox(box)->saw_view), nullptr) << "no paint under way";
    EXPECT_EQ(as_outbox(box)->saw_modifiers, 0);
    EXPECT_EQ(plexo_box_mouse(box, "mousedown", 10, 99, MODIFIER_SHIFT | MODIFIER_COMMAND),
              ERR_NONE);
    EXPECT_EQ(as_outbox(box)->saw_modifiers, MODIFIER_SHIFT | MODIFIER_COMMAND)
        << "the keys reach the handler as they are";
    // Two different failures: "mousedrag" is a message this class has no handler for, while
    // "wheel" is refused with a general error.
    EXPECT_EQ(plexo_box_mouse(box, "mousedrag", 10, 99, 0), PLEXO_ERR_NO_HANDLER);
    EXPECT_EQ(plexo_box_mouse(box, "wheel", 10, 99, 0), ERR_GENERIC);
    plexo_box_free(box);

    t_object *bare = plexo_box_new(unflagged_class(), nullptr);
    EXPECT_EQ(plexo_box_assist(bare, 1, 0, text), PLEXO_ERR_NO_HANDLER);
    EXPECT_EQ(plexo_box_inletinfo(bare, 1, &flag), PLEXO_ERR_NO_HANDLER);
    EXPECT_EQ(plexo_box_getvalueof(bare, &argc, &argv), PLEXO_ERR_NO_HANDLER);
    EXPECT_EQ(plexo_box_setvalueof(bare, 0, nullptr), PLEXO_ERR_NO_HANDLER);
    plexo_box_free(bare);
}

TEST_F(Boxes, NoMemoryMeansNoBoxAndNothingHeld) {
    plexo_sysmem_fail_next(1);
    EXPECT_EQ(plexo_box_new(flagged_class(), nullptr), nullptr);
    // Switches the forced failure off again so that later allocations are not affected.
    plexo_sysmem_fail_next(0);
}

TEST_F(Boxes, FreeingReleasesTheRecordAndItsOutletsEvenWithoutJboxFree) {
    // A bare t_object with no constructor and no free function, so object_free alone has to
    // release the inlet and the outlet added below.
    struct leaky {
        t_object ob;
    };
    t_class *c = class_new("leaky", nullptr, nullptr, sizeof(leaky), nullptr, 0);
    auto *x = static_cast<leaky *>(object_alloc(c));
    intout(x);
    // Asking for inlet 3 makes the count 4, because inlets are numbered from 0.
    intin(x, 3);
    EXPECT_EQ(plexo_box_inlet_count(&x->ob), 4);
    object_free(x);  // the fixture and the sanitizer see nothing left
    // Both ways of freeing must accept null.
    object_free(nullptr);
    freeobject(nullptr);
}
