// The linked list (both ownership flags), the hash table and the
// dictionary.
#include "runtime/runtime_fixture.h"

#include <string>
#include <vector>

using namespace runtime_test;

namespace {

// Elements come from sysmem_newptr because a list with the blocks flag releases them itself. Once
// appended, a block belongs to the list and the test must not free it.
t_atom_long *block_of(t_atom_long value) {
    auto *b = static_cast<t_atom_long *>(sysmem_newptr(sizeof(t_atom_long)));
    *b = value;
    return b;
}

t_atom_long value_of(void *element) { return *static_cast<t_atom_long *>(element); }

// Match function for linklist_findfirst: nonzero means a match, and data is the pointer the caller
// passed along with it.
t_atom_long equals(void *element, void *data) {
    return value_of(element) == *static_cast<t_atom_long *>(data);
}

// The list's contents, walked as its readers do: index 0, then next.
std::string walk(t_linklist *l) {
    std::string text;
    // linklist_next writes null after the last element, which ends the loop. An empty list gives
    // null at index 0, so the walk returns an empty string.
    for (void *e = linklist_getindex(l, 0); e;) {
        text += std::to_string(value_of(e)) + " ";
        linklist_next(l, e, &e);
    }
    return text;
}

// A plug-in class whose destructor counts, for lists of objects.
int freed_objects = 0;
void counted_free(void *) { ++freed_objects; }
// The class is made once and used directly with object_alloc, without registration. The counter is
// shared by several tests, so each sets it to 0 before counting.
t_class *counted_class() {
    static t_class *c = class_new("counted", nullptr, method(counted_free), sizeof(t_object),
                                  nullptr, 0);
    return c;
}

}  // namespace

using Linklist = RuntimeTest;

// Elements leaving from the front, the back and the middle: the walk, the
// indices (read from either end) and the deletion's index stay right.
TEST_F(Linklist, DeletionsAnywhereKeepTheWalkAndTheIndices) {
    t_linklist *l = linklist_new();
    // Set before anything is appended: without this flag the list treats its elements as objects
    // and frees them with object_free.
    linklist_flags(l, LINKLIST_FLAG_BLOCKS);
    std::vector<void *> held;
    for (t_atom_long v = 0; v < 7; ++v) {
        held.push_back(block_of(v));
        linklist_append(l, held.back());
    }
    // Each result is the index at the moment of deletion, after earlier removals have shifted the
    // rest: with 0 gone, 6 sits at index 5, and 3 sits at index 2.
    EXPECT_EQ(linklist_deleteobject(l, held[0]), 0);
    EXPECT_EQ(linklist_deleteobject(l, held[6]), 5);
    EXPECT_EQ(linklist_deleteobject(l, held[3]), 2);
    EXPECT_EQ(walk(l), "1 2 4 5 ");
    // What remains is 1 2 4 5, so index 3 holds the 5 and index 1 the 2.
    EXPECT_EQ(linklist_getindex(l, 3), held[5]);
    EXPECT_EQ(linklist_getindex(l, 1), held[2]);
    EXPECT_EQ(linklist_getindex(l, 4), nullptr);
    void *next = nullptr;
    // Looked up before the next block is allocated, because a new block could be given the
    // released one's address and would then be found.
    EXPECT_EQ(linklist_next(l, held[3], &next), -1) << "a deleted element is not found";
    linklist_append(l, block_of(9));
    EXPECT_EQ(walk(l), "1 2 4 5 9 ");
    object_free(l);
}

TEST_F(Linklist, BlocksKeepArrivalOrderAndAreReleasedWhenTheyLeave) {
    // Taken before the list exists, yet four appended blocks later the count is exactly 4 higher,
    // so it covers the blocks but not the list itself.
    t_atom_long live = plexo_sysmem_live_blocks();
    t_linklist *l = linklist_new();
    linklist_flags(l, LINKLIST_FLAG_BLOCKS);
    EXPECT_EQ(linklist_getindex(l, 0), nullptr);
    // The result is the list's size after the append, not the new element's index.
    EXPECT_EQ(linklist_append(l, block_of(60)), 1);
    EXPECT_EQ(linklist_append(l, block_of(64)), 2);
    void *middle = block_of(60);
    linklist_append(l, middle);
    linklist_append(l, block_of(67));
    EXPECT_EQ(walk(l), "60 64 60 67 ");
    EXPECT_EQ(plexo_sysmem_live_blocks(), live + 4);

    // Deletion goes by address, not by value: the earlier 60 at index 0 stays and the one at index
    // 2 leaves.
    EXPECT_EQ(linklist_deleteobject(l, middle), 2);
    EXPECT_EQ(walk(l), "60 64 67 ");
    EXPECT_EQ(linklist_getsize(l), 3);
    EXPECT_EQ(plexo_sysmem_live_blocks(), live + 3);

    linklist_clear(l);
    EXPECT_EQ(linklist_getsize(l), 0);
    EXPECT_EQ(plexo_sysmem_live_blocks(), live);
    // Leaves one element behind on purpose, so that freeing the list has something to release.
    linklist_append(l, block_of(1));
    object_free(l);  // the fixture checks that its last block went too
}

TEST_F(Linklist, FindfirstGivesTheFirstMatchAndLeavesFoundAloneOtherwise) {
    t_linklist *l = linklist_new();
    linklist_flags(l, LINKLIST_FLAG_BLOCKS);
    // Allocated first but appended second, so the match is expected at index 1. The later block
    // with the same value shows that the search stops at the first one.
    void *first = block_of(60);
    linklist_append(l, block_of(64));
    linklist_append(l, first);
    linklist_append(l, block_of(60));

    t_atom_long wanted = 60;
    void *found = nullptr;
    EXPECT_EQ(linklist_findfirst(l, &found, equals, &wanted), 1);
    EXPECT_EQ(found, first);

    wanted = 61;
    // A known address outside the list makes any write to found visible when nothing matches.
    int sentinel = 0;
    found = &sentinel;
    EXPECT_EQ(linklist_findfirst(l, &found, equals, &wanted), -1);
    EXPECT_EQ(found, &sentinel);
    object_free(l);
}

TEST_F(Linklist, AbsentElementsAreRefused) {
    t_linklist *l = linklist_new();
    linklist_flags(l, LINKLIST_FLAG_BLOCKS);
    void *last = block_of(1);
    linklist_append(l, last);
    int stranger = 0;
    // Starts out non-null so that the null after the last element is proven to have been written.
    void *next = &stranger;
    EXPECT_EQ(linklist_next(l, last, &next), 0);
    EXPECT_EQ(next, nullptr) << "nothing after the last";
    EXPECT_EQ(linklist_next(l, &stranger, &next), -1);
    EXPECT_EQ(linklist_deleteobject(l, &stranger), -1);
    // Null can never become an element, so a null from linklist_getindex always means there is
    // nothing at that index.
    EXPECT_EQ(linklist_append(l, nullptr), -1);
    EXPECT_EQ(linklist_getindex(l, 1), nullptr);
    EXPECT_EQ(linklist_getindex(l, -1), nullptr);
    object_free(l);
}

// No flags are set here, so the list owns its elements as objects. The count goes to 1 after the
// single deletion, 3 after the clear and 4 when the list is freed with a new element in it.
TEST_F(Linklist, ObjectElementsAreFreedWithObjectFree) {
    freed_objects = 0;
    t_linklist *l = linklist_new();
    void *a = object_alloc(counted_class());
    linklist_append(l, a);
    linklist_append(l, object_alloc(counted_class()));
    linklist_append(l, object_alloc(counted_class()));
    linklist_deleteobject(l, a);
    EXPECT_EQ(freed_objects, 1);
    linklist_clear(l);
    EXPECT_EQ(freed_objects, 3);
    linklist_append(l, object_alloc(counted_class()));
    object_free(l);
    EXPECT_EQ(freed_objects, 4);
}

using Hashtab = RuntimeTest;

TEST_F(Hashtab, ReferencesAreKeptAndNeverFreed) {
    t_hashtab *h = hashtab_new(0);
    hashtab_flags(h, HASHTAB_FLAG_REFERENCES);
    // A symbol is not a t_object and the table does not own it; the cast only works because the
    // references flag keeps the table from freeing it.
    auto *name = reinterpret_cast<t_object *>(gensym("bgcolor"));
    EXPECT_EQ(hashtab_store(h, gensym("bgcolor"), name), ERR_NONE);
    t_object *value = nullptr;
    EXPECT_EQ(hashtab_lookup(h, gensym("bgcolor"), &value), ERR_NONE);
    EXPECT_EQ(value, name);
    // A failed lookup clears the output, whereas linklist_findfirst leaves it alone.
    EXPECT_EQ(hashtab_lookup(h, gensym("fgcolor"), &value), ERR_GENERIC);
    EXPECT_EQ(value, nullptr);
    object_free(h);  // must not free the symbol
    EXPECT_STREQ(gensym("bgcolor")->s_name, "bgcolor");
}

TEST_F(Hashtab, OwnedValuesAreFreedWhenReplacedAndWithTheTable) {
    freed_objects = 0;
    t_hashtab *h = hashtab_new(0);
    auto *first = static_cast<t_object *>(object_alloc(counted_class()));
    hashtab_store(h, gensym("k"), first);
    // Freeing the old value before storing the new one would leave the table holding a dead
    // pointer here.
    hashtab_store(h, gensym("k"), first);  // the same value again is kept
    EXPECT_EQ(freed_objects, 0);
    // A different object under the same key does free the old one, so the count reads 1 now and 2
    // once the table is gone.
    hashtab_store(h, gensym("k"), static_cast<t_object *>(object_alloc(counted_class())));
    EXPECT_EQ(freed_objects, 1);
    object_free(h);
    EXPECT_EQ(freed_objects, 2);
}

using Dictionary = RuntimeTest;

TEST_F(Dictionary, KeepsKeysInInsertionOrderAndCopiesAtoms) {
    t_dictionary *d = dictionary_new();
    t_atom rect[4] = {long_atom(10), long_atom(20), long_atom(75), long_atom(198)};
    EXPECT_EQ(dictionary_appendatoms(d, gensym("patching_rect"), 4, rect), ERR_NONE);
    dictionary_appendlong(d, gensym("mode"), 1);
    dictionary_appendlong(d, gensym("newfromargs"), 0);
    rect[0] = long_atom(99);  // the dictionary holds its own copy

    t_atom_long argc = 0;
    // The atoms handed back still belong to the dictionary, so the test never frees them.
    t_atom *argv = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("patching_rect"), &argc, &argv), ERR_NONE);
    EXPECT_EQ(atoms_text(argc, argv), "10 20 75 198");

    // Four atoms give way to one, but the key keeps position 0 and the count stays at 3.
    dictionary_appendlong(d, gensym("patching_rect"), 5);  // replaced in place
    ASSERT_EQ(plexo_dictionary_key_count(d), 3);
    EXPECT_EQ(plexo_dictionary_key_at(d, 0), gensym("patching_rect"));
    EXPECT_EQ(plexo_dictionary_key_at(d, 1), gensym("mode"));
    EXPECT_EQ(plexo_dictionary_key_at(d, 2), gensym("newfromargs"));
    EXPECT_EQ(plexo_dictionary_key_at(d, 3), nullptr);
    // Fetched again because the earlier pointer referred to the atoms that were just replaced.
    dictionary_getatoms(d, gensym("patching_rect"), &argc, &argv);
    EXPECT_EQ(atoms_text(argc, argv), "5");
    object_free(d);
}

TEST_F(Dictionary, AnAbsentKeyGivesNoAtoms) {
    t_dictionary *d = dictionary_new();
    // Both outputs start with junk so that the zero and the null below are proven to have been
    // written.
    t_atom_long argc = 7;
    t_atom *argv = reinterpret_cast<t_atom *>(d);
    EXPECT_EQ(dictionary_getatoms(d, gensym("mode"), &argc, &argv), ERR_GENERIC);
    EXPECT_EQ(argc, 0);
    EXPECT_EQ(argv, nullptr);
    // A count of 2 with no atoms is refused, and the key is not added either.
    EXPECT_EQ(dictionary_appendatoms(d, gensym("x"), 2, nullptr), ERR_INVALID_PTR);
    EXPECT_EQ(plexo_dictionary_key_count(d), 0);
    t_linklist *list = linklist_new();
    EXPECT_EQ(dictionary_appendlong(reinterpret_cast<t_dictionary *>(list), gensym("x"), 1),
              ERR_INVALID_PTR)
        << "a list is no dictionary";
    object_free(list);
    object_free(d);
}
