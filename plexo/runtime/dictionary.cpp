// dictionary.cpp: the dictionary (dictionary_*): keys in insertion order,
// each with a copy of its atoms. A key stored again keeps its place. Atoms
// that hold objects are references: the dictionary frees none of them.
#include "runtime.hpp"

#include <memory>
#include <vector>

namespace {

struct Entry {
    t_symbol *key;
    std::vector<t_atom> atoms;
};

// The object header comes first because the code casts between t_object, t_dictionary and this
// record. The record owns the vector, which destroy_dictionary deletes.
struct DictionaryRecord {
    t_object ob;
    std::vector<Entry> *entries;
};

void destroy_dictionary(t_object *self) {
    delete reinterpret_cast<DictionaryRecord *>(self)->entries;
}

// The static makes the class once, so is_dictionary can recognise a dictionary by comparing class
// pointers.
t_class *dictionary_class() {
    static t_class *c = plexo::internal_class("dictionary", destroy_dictionary);
    return c;
}

// Gives null for a null pointer or an object of another class, so callers test the result before
// using it.
std::vector<Entry> *entries_of(t_dictionary *d) {
    auto *ob = reinterpret_cast<t_object *>(d);
    if (!plexo::is_dictionary(ob)) return nullptr;
    return reinterpret_cast<DictionaryRecord *>(ob)->entries;
}

// Scans linearly and compares symbol pointers, not their text. The result points into the vector,
// so adding an entry may invalidate it.
Entry *find_entry(std::vector<Entry> &entries, t_symbol *key) {
    for (Entry &e : entries)
        if (e.key == key) return &e;
    return nullptr;
}

// Replaces the atoms of a key already present rather than extending them: storing 1 and then 2
// under one key leaves a single entry holding 2.
t_err store(t_dictionary *d, t_symbol *key, std::vector<t_atom> atoms) {
    std::vector<Entry> *entries = entries_of(d);
    if (!entries || !key) return ERR_INVALID_PTR;
    if (Entry *e = find_entry(*entries, key))
        e->atoms = std::move(atoms);
    else
        entries->push_back({key, std::move(atoms)});
    return ERR_NONE;
}

}  // namespace

namespace plexo {

bool is_dictionary(const t_object *x) { return x && x->o_class == dictionary_class(); }

}  // namespace plexo

extern "C" {

PLEXO_API t_dictionary *dictionary_new(void) PLEXO_NOEXCEPT {
    return plexo::guarded(nullptr, [] {
        // The unique_ptr frees the vector if making the record throws; ownership passes to the
        // record only afterwards.
        auto entries = std::make_unique<std::vector<Entry>>();
        auto *record = reinterpret_cast<DictionaryRecord *>(
            plexo::internal_object_new(dictionary_class(), sizeof(DictionaryRecord)));
        record->entries = entries.release();
        return reinterpret_cast<t_dictionary *>(record);
    });
}

PLEXO_API t_err dictionary_appendlong(t_dictionary *d, t_symbol *key,
                                      t_atom_long value) PLEXO_NOEXCEPT {
    t_atom a;
    atom_setlong(&a, value);
    return plexo::guarded(ERR_OUT_OF_MEM, [&] { return store(d, key, {a}); });
}

PLEXO_API t_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, t_atom_long argc,
                                       const t_atom *argv) PLEXO_NOEXCEPT {
    // A count of 0 with a null argv is accepted and stores the key with no atoms.
    if (argc < 0 || (argc > 0 && !argv)) return ERR_INVALID_PTR;
    return plexo::guarded(ERR_OUT_OF_MEM,
                          [&] { return store(d, key, std::vector<t_atom>(argv, argv + argc)); });
}

PLEXO_API t_err dictionary_getatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc,
                                    t_atom **argv) PLEXO_NOEXCEPT {
    std::vector<Entry> *entries = entries_of(d);
    // Cleared before any check, so a failed call leaves a count of 0 and a null pointer.
    if (argc) *argc = 0;
    if (argv) *argv = nullptr;
    if (!entries) return ERR_INVALID_PTR;
    Entry *e = find_entry(*entries, key);
    if (!e) return ERR_GENERIC;
    if (argc) *argc = static_cast<t_atom_long>(e->atoms.size());
    // Lends the dictionary's own storage, not a copy: storing under this key again or destroying
    // the dictionary ends its validity.
    if (argv) *argv = e->atoms.data();
    return ERR_NONE;
}

PLEXO_API t_atom_long plexo_dictionary_key_count(t_dictionary *d) PLEXO_NOEXCEPT {
    std::vector<Entry> *entries = entries_of(d);
    return entries ? static_cast<t_atom_long>(entries->size()) : 0;
}

PLEXO_API t_symbol *plexo_dictionary_key_at(t_dictionary *d, t_atom_long index) PLEXO_NOEXCEPT {
    std::vector<Entry> *entries = entries_of(d);
    // With three keys, indexes 0 to 2 are valid, 0 being the key first stored.
    if (!entries || index < 0 || index >= static_cast<t_atom_long>(entries->size())) return nullptr;
    return (*entries)[index].key;
}

}  // extern "C"
