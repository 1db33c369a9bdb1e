// Collecting and recalling presets: the collector is bound only while
// collecting, records are copies, recall sends each record's message back,
// and records of boxes freed since are skipped.
#include "runtime/runtime_fixture.h"

#include <string>
#include <vector>

using namespace runtime_test;

namespace {

// Runs presets end to end with a small box class whose state is one integer. plexo_preset_collect
// makes a box's preset handler run while the collector symbol's s_thing points at the preset, and
// the handler inserts a record there. plexo_preset_recall then turns each record whose box is
// still alive into an "int" message, which lands in keeper_int and sets the value again. The tests
// own both sides: they free the preset and the boxes themselves, because the fixture compares live
// blocks and bytes at teardown.
struct keeper {
    t_jbox box;
    t_atom_long value;
    bool contributes;
};

// Declared ahead because keeper_new allocates from this class while the class definition needs the
// address of keeper_new.
t_class *keeper_class();

// Leaves value unset and relies on object_alloc handing out zeroed memory, so a new keeper starts
// at 0.
void *keeper_new(t_symbol *, int16_t, t_atom *) {
    auto *x = static_cast<keeper *>(object_alloc(keeper_class()));
    if (!x) return nullptr;
    jbox_new(&x->box, 0, 0, nullptr);
    x->contributes = true;
    return x;
}

void keeper_free(keeper *x) { jbox_free(&x->box); }

// The target of recall: a record ends in "int VALUE", so sending it back calls this with the saved
// number.
void keeper_int(keeper *x, t_atom_long n) { x->value = n; }

// Writes "<box> keeper int VALUE" to the bound collector, from a local
// array that is gone once the handler returns.
void keeper_preset(keeper *x) {
    // Outside collecting s_thing is null, so a stray "preset" message does nothing. A box that
    // does not contribute leaves without a record, which makes record indexes differ from box
    // indexes.
    t_object *collector = common_symbols_gettable()[COMMON_SYM_PRESET_COLLECTOR]->s_thing;
    if (!collector || !x->contributes) return;
    t_atom record[4];
    atom_setobj(&record[0], &x->box.b_ob);
    atom_setsym(&record[1], gensym(plexo_box_class_name(&x->box.b_ob)));
    atom_setsym(&record[2], common_symbols_gettable()[COMMON_SYM_INT]);
    atom_setlong(&record[3], x->value);
    binbuf_insert(collector, nullptr, 4, record);
}

t_class *keeper_class() {
    // The static local builds and registers the class on the first call, and later calls return
    // the same pointer.
    static t_class *c = [] {
        t_class *k = class_new("keeper", method(keeper_new), method(keeper_free), sizeof(keeper),
                               nullptr, ARGS_MESSAGE, 0);
        jbox_initclass(k, 0);
        class_addmethod(k, method(keeper_int), "int", ARGS_LONG, 0);
        class_addmethod(k, method(keeper_preset), "preset", ARGS_NONE, 0);
        class_register(gensym("box"), k);
        return k;
    }();
    return c;
}

// Valid because box is the first member of keeper, so the object pointer and the keeper pointer
// are the same address. Moving another field in front of it would break this cast.
keeper *as_keeper(t_object *box) { return reinterpret_cast<keeper *>(box); }

using Presets = RuntimeTest;

}  // namespace

TEST_F(Presets, CollectingGathersOneRecordPerContributingBox) {
    t_object *boxes[3] = {plexo_box_new(keeper_class(), nullptr), plexo_box_new(keeper_class(), nullptr),
                          plexo_box_new(keeper_class(), nullptr)};
    as_keeper(boxes[0])->value = 61;
    as_keeper(boxes[1])->contributes = false;
    as_keeper(boxes[2])->value = -3;
    t_symbol *collector = common_symbols_gettable()[COMMON_SYM_PRESET_COLLECTOR];

    plexo_preset *p = plexo_preset_collect(boxes, 3);
    EXPECT_EQ(collector->s_thing, nullptr) << "unbound after collecting";
    ASSERT_EQ(plexo_preset_record_count(p), 2);
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    // Index 1 is the second record, not the second box: boxes[1] declined, so the records are
    // those of boxes[0] and boxes[2].
    ASSERT_EQ(plexo_preset_record(p, 1, &argc, &argv), ERR_NONE);
    ASSERT_EQ(argc, 4);
    EXPECT_EQ(atom_getobj(&argv[0]), boxes[2]);
    EXPECT_EQ(atoms_text(3, argv + 1), "keeper int -3");
    // Two records have indexes 0 and 1, so index 2 is the first one out of range.
    EXPECT_EQ(plexo_preset_record(p, 2, &argc, &argv), ERR_GENERIC);

    plexo_preset_free(p);
    for (t_object *box : boxes) plexo_box_free(box);
}

TEST_F(Presets, RecallSendsEachRecordBack) {
    t_object *boxes[2] = {plexo_box_new(keeper_class(), nullptr), plexo_box_new(keeper_class(), nullptr)};
    as_keeper(boxes[0])->value = 60;
    as_keeper(boxes[1])->value = 64;
    plexo_preset *p = plexo_preset_collect(boxes, 2);
    // Zeroing the values after collecting means that 60 and 64 can come back only from the preset,
    // which also shows that the records are copies.
    as_keeper(boxes[0])->value = 0;
    as_keeper(boxes[1])->value = 0;
    EXPECT_EQ(plexo_preset_recall(p), ERR_NONE);
    EXPECT_EQ(as_keeper(boxes[0])->value, 60);
    EXPECT_EQ(as_keeper(boxes[1])->value, 64);
    plexo_preset_free(p);
    for (t_object *box : boxes) plexo_box_free(box);
}

TEST_F(Presets, RecordsOfFreedBoxesAreSkipped) {
    t_object *boxes[2] = {plexo_box_new(keeper_class(), nullptr), plexo_box_new(keeper_class(), nullptr)};
    as_keeper(boxes[1])->value = 67;
    plexo_preset *p = plexo_preset_collect(boxes, 2);
    plexo_box_free(boxes[0]);
    // a new box may take the freed one's place in memory; it is not the same box
    t_object *newcomer = plexo_box_new(keeper_class(), nullptr);
    as_keeper(boxes[1])->value = 0;
    // A record whose box is gone is passed over without turning the recall into an error.
    EXPECT_EQ(plexo_preset_recall(p), ERR_NONE);
    EXPECT_EQ(as_keeper(boxes[1])->value, 67);
    EXPECT_EQ(as_keeper(newcomer)->value, 0);
    plexo_preset_free(p);
    plexo_box_free(boxes[1]);
    plexo_box_free(newcomer);
}

TEST_F(Presets, ABindingMadeBeforeCollectingIsRestored) {
    t_symbol *collector = common_symbols_gettable()[COMMON_SYM_PRESET_COLLECTOR];
    t_dictionary *other = dictionary_new();
    collector->s_thing = reinterpret_cast<t_object *>(other);
    plexo_preset *p = plexo_preset_collect(nullptr, 0);
    EXPECT_EQ(plexo_preset_record_count(p), 0);
    EXPECT_EQ(collector->s_thing, reinterpret_cast<t_object *>(other));
    // Cleared before the dictionary is freed, since the symbol outlives this test and would
    // otherwise keep a dangling pointer.
    collector->s_thing = nullptr;
    binbuf_insert(other, nullptr, 1, nullptr);  // not a preset buffer: ignored
    plexo_preset_free(p);
    object_free(other);
}

TEST_F(Presets, ABoxFreedBeforeCollectingIsPassedOver) {
    t_object *gone = plexo_box_new(keeper_class(), nullptr);
    t_object *kept = plexo_box_new(keeper_class(), nullptr);
    plexo_box_free(gone);
    // The array still holds the stale pointer, so collecting has to tell that the box is gone
    // without reading through it.
    t_object *boxes[2] = {gone, kept};
    plexo_preset *p = plexo_preset_collect(boxes, 2);  // the sanitizer sees no use of `gone`
    ASSERT_EQ(plexo_preset_record_count(p), 1);
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    plexo_preset_record(p, 0, &argc, &argv);
    EXPECT_EQ(atom_getobj(&argv[0]), kept);
    plexo_preset_free(p);
    plexo_box_free(kept);
}
