// hashtab.cpp: the table from symbols to objects (hashtab_*). Without
// HASHTAB_FLAG_REFERENCES the table owns its values and frees them with
// object_free when they are replaced or the table is freed.
#include "runtime.hpp"

#include <memory>
#include <vector>

namespace {

// Maps symbols to objects by a linear scan that compares key pointers, so the cost of a store or
// lookup grows with the number of entries. hashtab_store overwrites the value of a key it finds,
// so a key stands once and keeps its first place.
struct Table {
    t_atom_long flags = 0;
    std::vector<std::pair<t_symbol *, t_object *>> entries;
};

struct TableRecord {
    t_object ob;
    Table *table;
};

// Read at each release, so a change of flags also governs values stored earlier.
bool owns_values(const Table &t) { return (t.flags & HASHTAB_FLAG_REFERENCES) == 0; }

void destroy_table(t_object *self) {
    Table *t = reinterpret_cast<TableRecord *>(self)->table;
    if (owns_values(*t))
        for (auto &[key, value] : t->entries) object_free(value);
    delete t;
}

t_class *table_class() {
    static t_class *c = plexo::internal_class("hashtab", destroy_table);
    return c;
}

// Null for a null handle or an object of another class; the class pointer is compared before the
// record is cast.
Table *table_of(t_hashtab *h) {
    auto *ob = reinterpret_cast<t_object *>(h);
    if (!ob || ob->o_class != table_class()) return nullptr;
    return reinterpret_cast<TableRecord *>(ob)->table;
}

}  // namespace

extern "C" {

// `slots` is a sizing hint this host does not need.
PLEXO_API t_hashtab *hashtab_new(t_atom_long) PLEXO_NOEXCEPT {
    return plexo::guarded(nullptr, [] {
        auto table = std::make_unique<Table>();
        auto *record = reinterpret_cast<TableRecord *>(
            plexo::internal_object_new(table_class(), sizeof(TableRecord)));
        // Ownership passes only once the record exists: if internal_object_new throws, the
        // unique_ptr still frees the table.
        record->table = table.release();
        return reinterpret_cast<t_hashtab *>(record);
    });
}

PLEXO_API void hashtab_flags(t_hashtab *h, t_atom_long flags) PLEXO_NOEXCEPT {
    if (Table *t = table_of(h)) t->flags = flags;
}

PLEXO_API t_err hashtab_store(t_hashtab *h, t_symbol *key, t_object *value) PLEXO_NOEXCEPT {
    Table *t = table_of(h);
    // The value is not taken on this path and stays the caller's.
    if (!t || !key) return ERR_INVALID_PTR;
    for (auto &[k, stored] : t->entries) {
        if (k != key) continue;
        // Storing the same object again must not free it, since the entry goes on pointing to it.
        if (owns_values(*t) && stored != value) object_free(stored);
        stored = value;
        return ERR_NONE;
    }
    t_err status = plexo::guarded(ERR_OUT_OF_MEM, [&] {
        t->entries.emplace_back(key, value);
        return ERR_NONE;
    });
    if (status != ERR_NONE && owns_values(*t)) object_free(value);  // taken all the same
    return status;
}

PLEXO_API t_err hashtab_lookup(t_hashtab *h, t_symbol *key, t_object **value) PLEXO_NOEXCEPT {
    Table *t = table_of(h);
    // Cleared first, so every failure leaves null; a null `value` just tests whether the key is
    // present.
    if (value) *value = nullptr;
    if (!t) return ERR_INVALID_PTR;
    for (auto &[k, stored] : t->entries) {
        if (k != key) continue;
        if (value) *value = stored;
        return ERR_NONE;
    }
    return ERR_GENERIC;
}

}  // extern "C"
